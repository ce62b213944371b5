// GetFileButtons.cpp - the file chooser on its widgets: binding, filling, the picture preview, and the edit
// menu's buttons and popups (the operations themselves are in GetFile.cpp).
//
// Index: 1. Binding and filling  2. Preview  3. Edit menu buttons  4. Edit menu popups
#include "GetFile.h"

#include "EngDebug.h"
#include "EngMiscSystem.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinGroup.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace
{
// Both lists divide their height by this to get the number of visible rows, with a floor of one.
constexpr float kRowHeight = 20.0f;  // rows of the files panel and quick-folder list on a desktop

// The edit menu, in the order of the index its buttons hand to EditButtonPressed.
struct MenuButton
{
  const char* id;
  const char* text;
};
// The position is the contract: SwitchEditModeButtons hands it to the button's callback,
// EditButtonPressed switches on it, and GetEditButtonStates fills its array in the same order.
// Moving an entry means changing all of them together.
constexpr MenuButton kMenu[6] = {
  {"GF_EB_CUT", "Move"},      {"GF_EB_COPY", "Copy"},     {"GF_EB_PASTE", "Paste"},
  {"GF_EB_DELETE", "Delete"}, {"GF_EB_RENAME", "Rename"}, {"GF_EB_NEWDIR", "Create Dir."},
};

// A popup's done callback may run after its chooser was reset or deleted: it carries the chooser's
// token, never its address, and finds the chooser again here (null once the chooser is gone).
GetFile* ChooserOf(void* user, const char* where)
{
  // A null user is logged as an error here and left out of the info line below, so each case is
  // logged once.
  if (!user)
    DebugError(where, "No popup user data");
  GetFile* chooser = GetFile::FromPopupToken(user);
  if (user && !chooser)
    DebugInfoFn(where, "The chooser is gone");
  return chooser;
}

// Button callbacks carry the chooser's own address, unlike the popups with their token, so the
// chooser has to be alive whenever its buttons can be pressed.
void GetFileEditCB(MWin*, _MWinButtonCallbackInfo*, int, int, void* user)
{
  if (!user)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  static_cast<GetFile*>(user)->SwitchEditMode();
}

void GetFileEditButtonsCB(MWin*, _MWinButtonCallbackInfo*, int index, int, void* user)
{
  if (!user)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  static_cast<GetFile*>(user)->EditButtonPressed(index);
}

// Compares what follows the last dot, ignoring case, so "a.PNG" passes. A slash after that dot
// means it belongs to a folder name: "/a.png/photo" has no extension and is refused.
bool IsPictureName(const char* path)
{
  static const char* const kExtensions[] = {"jpg", "gif", "bmp", "tga", "png"};
  const char* dot = path ? strrchr(path, '.') : nullptr;
  if (!dot || strchr(dot, '/'))
    return false;
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char* e) { return strcasecmp(dot + 1, e) == 0; });
}

// Takes null because a menu slot stays empty outside edit mode or when its button could not be
// made.
void SetEnabled(MWinButton* button, bool on)
{
  if (!button)
    return;
  if (on)
    button->Enable();
  else
    button->Disable();
}
}  // namespace

// ================================================================================================
// 1. Binding and filling
// ================================================================================================
char GetFile::SetupButtons(MWinButton* titleLabel_, MWinButton* folderLabel_, MWinButton* quickList_,
                           MWinButton* files_, MWinButton* ok_, MWinButton* cancel_, MWinButton* preview_,
                           MWinButton* edit_)
{
  if (!files_)
  {
    DebugError(ENG_FN, "Must at least have a files button");
    return 0;
  }
  MWinWindow* window = files_->GetWindow();
  MWinCollection* collection = window ? window->GetCollection() : nullptr;
  if (!collection || !collection->GetDesktop() || !files_->GetMWin() || collection->GetMWin() != files_->GetMWin())
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  // Comes after the checks, so a refused call leaves the earlier binding as it was, and before the
  // assignments, because it closes the popup and detaches the picture through the old pointers.
  ReleaseButtons();
  mwin = files_->GetMWin();
  titleLabel = titleLabel_;
  folderLabel = folderLabel_;
  quickList = quickList_;
  files = files_;
  ok = ok_;
  cancel = cancel_;
  preview = preview_;
  editButton = edit_;
  editMode = 0;
  return 1;
}

void GetFile::ReleaseButtons()
{
  // The popup is closed through mwin and the picture detached through preview, so both steps must
  // run before the pointers are cleared.
  ClosePopup();
  DropPreview();
  mwin = nullptr;
  titleLabel = folderLabel = quickList = files = ok = cancel = preview = editButton = nullptr;
  // The menu buttons are only forgotten here; SwitchEditModeButtons is what takes them out of
  // their group.
  std::fill(std::begin(editMenu), std::end(editMenu), nullptr);
  previewState = 0;
}

void GetFile::StartButtons()
{
  if (files)
  {
    files->PanelAllowNoSelection();
    files->PanelSetMultiSelection(0, 0);
  }
  if (editButton)
    editButton->SetCallback(GetFileEditCB, 0, 0, this, 0);
  if (titleLabel)
    titleLabel->SetText(title.c_str());
  if (quickList)
  {
    // The list shrinks to its entries (it keeps its top), so no empty rows show below them.
    const _Dimension d = *quickList->GetDimensionP();
    // As many rows as there are folders, but no more than fit, and at least one. With 5 folders in
    // a height of 130, 6 rows would fit, so 5 are used and the list shrinks to 100; with 8 folders
    // it shows 6 rows at height 120.
    const int rows = std::max(1, std::min(int(quickFolders.size()), int(d.height / kRowHeight)));
    if (float(rows) * kRowHeight < d.height)
      quickList->SetDimension(d.x, d.y, d.width, float(rows) * kRowHeight);
    quickList->PanelSetStringsCallback(int(quickFolders.size()), rows, GetFileDriveFillCB, this);
  }
  if (files)
  {
    // Backspace in the files panel goes up a folder.
    files->SetKeyCallback([](int key, MWinButton* button) -> char {
      // The key callback gets only the button, so the chooser is looked up by its files panel;
      // without an open one the key is reported as not handled.
      GetFile* self = GetFile::FromFilesButton(button);
      return self ? self->HandleKey(key) : 0;
    });
    // The edit menu's buttons and the panel report to their own callbacks, not to a screen controller.
    if (MWinWindow* window = files->GetWindow())
      window->SetController(nullptr);
  }
}

const char* GetFile::GetFileFilesFillCB(int entry, MWinButton*, void* user)
{
  if (!user)
  {
    DebugError(ENG_FN, "No button data");
    return "XX2";
  }
  return static_cast<GetFile*>(user)->GetEntryText(entry);
}

const char* GetFile::GetFileDriveFillCB(int entry, MWinButton*, void* user)
{
  if (!user)
  {
    DebugError(ENG_FN, "No button data");
    return "XX2";
  }
  const auto& folders = static_cast<GetFile*>(user)->quickFolders;
  // An entry outside the list gives an empty text, not an out-of-range read.
  return entry >= 0 && entry < int(folders.size()) ? QuickFolderName(folders[size_t(entry)]) : "";
}

void GetFile::ColourEntries()
{
  // Files and folders apart, and a different pair in edit mode so the mode shows.
  const _ColourRGBA file = editMode ? _ColourRGBA{0.7f, 1, 1, -1} : _ColourRGBA{1, 1, 1, -1};
  const _ColourRGBA folder = editMode ? _ColourRGBA{1, 0.8f, 0.5f, -1} : _ColourRGBA{1, 1, 0.4f, -1};
  // Bounded by both counts, since the panel may hold a different number of rows than the entry
  // list. The Up entry takes the folder colour. Callers make sure that files is bound.
  for (int n = 0; n < int(entries.size()) && n < files->PanelGetNumEntries(); ++n)
    files->PanelSetEntryColour(n, entries[size_t(n)].type == GETFILE_FILE ? &file : &folder);
}

void GetFile::RefreshButtons()
{
  if (!files)
    return;
  // Filling comes before colouring, because ColourEntries goes by the number of entries the panel
  // reports. The visible rows are the whole ones that fit: a height of 310 gives 15.
  files->PanelSetStringsCallback(int(entries.size()), std::max(1, int(files->GetDimensionP()->height / kRowHeight)),
                                 GetFileFilesFillCB, this);
  if (editMode)
    files->PanelSetMultiSelection(1, 1);
  ColourEntries();
  std::string label;
  const int quick = GetQuickFolderMatch(&label);
  if (folderLabel)
    folderLabel->SetText(label.c_str());
  // With no matching quick folder the list is placed on its first row.
  if (quickList)
    quickList->PanelSetPos(quick >= 0 ? quick : 0, 0, 0);
  UpdateEditButtons();
}

void GetFile::UpdateEditButtons()
{
  if (!editMode)
  {
    // OK is left alone unless Cancel is bound as well.
    if (ok && cancel)
      SetEnabled(ok, OkEnabled());
    return;
  }
  if (!editButton)
    return;
  editButton->Enable();
  bool states[6];
  GetEditButtonStates(states);
  for (int i = 0; i < 6; ++i)
    SetEnabled(editMenu[i], states[i]);
}

// Copies the panel's selected rows into the chooser's own selection, which is what the edit menu
// works on; without this step the two would differ.
void GetFile::SyncEditSelection()
{
  if (!files)
    return;
  std::vector<int> rows;
  for (int n = 0; n < files->PanelGetNumSelected(); ++n)
    rows.push_back(files->PanelGetNthSelected(n));
  SetEditSelection(rows);
}

// ================================================================================================
// 2. Preview
// ================================================================================================
void GetFile::DropPreview()
{
  // The button was given a bare pointer to the texture, so it must let go before the texture is
  // freed.
  if (preview)
    preview->PictureDetach();
  previewTexture.reset();
}

// Undoes what Tick did for the load, the "Loading" text and the disabled files panel, and is
// reached after success, failure and a selection that is no picture alike.
void GetFile::EndPreview()
{
  if (files)
    files->Enable();
  if (preview)
    preview->SetText("");
  previewState = 0;
}

// Needs both preview and previewTexture, which Tick checks before calling.
void GetFile::SetPreviewMargins()
{
  // The picture at its own proportions on the screen, as large as fits inside a 5 % margin, worked out
  // in pixels.
  const _Dimension* box = preview->GetDimensionP();
  const float pixelsX = EngScreenRatioX, pixelsY = EngScreenRatioY;
  const float width = box->width * 0.9f * pixelsX, height = box->height * 0.9f * pixelsY;
  const int pictureWidth = previewTexture->GetWidth(), pictureHeight = previewTexture->GetHeight();
  // Guards the divisions below; a picture or box without size just gets the plain 5 % margins.
  if (pictureWidth <= 0 || pictureHeight <= 0 || width <= 0.0f || height <= 0.0f)
  {
    preview->PictureSetMarginsPercent(5, 5, 5, 5);
    return;
  }
  // The smaller ratio makes both sides fit. For a 200 x 100 box at 2 pixels per unit, the room is
  // 360 x 180 pixels; a 400 x 400 picture gets the scale min(0.9, 0.45) = 0.45 and is shown 90 x
  // 90 units large.
  const float scale = std::min(width / float(pictureWidth), height / float(pictureHeight));
  const float shownWidth = float(pictureWidth) * scale / pixelsX, shownHeight = float(pictureHeight) * scale / pixelsY;
  // Half of the unused share on each side, in percent, which centres the picture: in the example
  // above 50 * (1 - 90/200) = 27.5 left and right, and 50 * (1 - 90/100) = 5 above and below.
  const float sideX = 50.0f * (1.0f - shownWidth / box->width), sideY = 50.0f * (1.0f - shownHeight / box->height);
  preview->PictureSetMarginsPercent(sideX, sideY, sideX, sideY);
}

char GetFile::Tick()
{
  if (!open)
    return 0;
  if (previewState == 1)
  {
    // The old picture goes first, whatever is selected now, so selecting a folder or another kind
    // of file empties the preview.
    DropPreview();
    const std::string path = GetSelectedFileWithPath();
    if (preview && !chooseFolders && IsPictureName(path.c_str()))
    {
      // The load blocks this thread: two frames put "Loading" on the screen first.
      preview->SetText("Loading");
      // The panel stays disabled until EndPreview, which after a successful load runs only on the
      // next Tick.
      if (files)
        files->Disable();
      EngMiscRenderFrameNow(1, 0, 0);
      EngMiscRenderFrameNow(1, 0, 0);
      auto texture = std::make_unique<EngTexture>();
      // The texture is held locally until it has loaded, so a failed load frees it and
      // previewTexture stays null.
      if (texture->LoadFromFile(path.c_str(), 1, 9, 0))
      {
        previewTexture = std::move(texture);
        previewState = 2;
        return 1;
      }
      DebugError(ENG_FN, "Could not load preview <%s>", path.c_str());
    }
    EndPreview();
    return 1;
  }
  if (previewState == 2)
  {
    if (preview && previewTexture)
    {
      preview->PictureAttachTextureToButton(previewTexture.get(), 0);
      SetPreviewMargins();
    }
    else
      DropPreview();
    EndPreview();
  }
  return 1;
}

// ================================================================================================
// 3. Edit menu buttons
// ================================================================================================
MWinButton* GetFile::GetEditMenuButton(int index) const { return index >= 0 && index < 6 ? editMenu[index] : nullptr; }

void GetFile::SwitchEditModeButtons()
{
  if (!editButton || !files || !editButton->GetWindow())
    return;
  MWinWindow* window = editButton->GetWindow();
  if (editMode)
  {
    if (ok)
      ok->Hide();
    if (cancel)
      cancel->Hide();
    const _Dimension& r = *editButton->GetDimensionP();
    savedEditRect[0] = r.x, savedEditRect[1] = r.y, savedEditRect[2] = r.width, savedEditRect[3] = r.height;
    editButton->SetText("Done");
    // Read before the panel changes to multi-selection, so the row highlighted until now can be
    // selected again as the first one to edit.
    const int highlighted = files->PanelGetPos();
    files->PanelSetMultiSelection(1, 1);
    if (highlighted >= 0)
      files->PanelSetSelected(highlighted, 1);
    SyncEditSelection();
  }
  else
  {
    if (ok)
      ok->Show();
    if (cancel)
      cancel->Show();
    // A saved width of 0 means no rectangle was stored, and the button then keeps its present
    // place.
    if (savedEditRect[2] > 0)
      editButton->SetDimension(savedEditRect[0], savedEditRect[1], savedEditRect[2], savedEditRect[3]);
    std::fill(std::begin(savedEditRect), std::end(savedEditRect), 0.0f);
    editButton->SetText("Edit");
    files->PanelSetMultiSelection(0, 0);
    files->PanelAllowNoSelection();
    files->PanelSetPos(-1, 0, 0);
  }
  ColourEntries();
  // The menu is made anew on entering; a button whose press is running stays in memory until the
  // toolkit's dispatch has ended.
  for (MWinButton*& b : editMenu)
  {
    if (b && b->GetGroup())
      b->GetGroup()->RemoveButton(b);
    b = nullptr;
  }
  if (editMode)
  {
    const float x = savedEditRect[0], y = savedEditRect[1], w = savedEditRect[2], h = savedEditRect[3];
    const bool portrait = EngMainIsPortrait(), mobile = EngUtilsIsMobileDevice();
    // Seven places for six menu buttons: the last one goes to the edit button itself, now reading
    // "Done".
    for (int i = 0; i <= 6; ++i)
    {
      // Steps of h + 10 around 250: with h = 30 the first button is at y = -3.5 * 40 + 250 = 110
      // and "Done" at 350.
      _Dimension at = {x, float(i - 3.5) * (h + 10) + 250, w, h};  // landscape: a column on the saved x
      // One row of seven across the saved y: with w = 80 it starts at x = -3.5 * 90 + 330 = 15 and
      // "Done" is at 555.
      if (portrait && mobile)
        at = {float(i - 3.5) * (w + 10) + 330, y, w, h};
      else if (portrait && i < 4)
        at = {float(i - 2) * (0.75f * w + 10) + 330, y, 0.75f * w, h};
      else if (portrait)
        at = {float(i - 5.5) * (w + 10) + 330, y + h + 5, w, h};
      if (i == 6)
      {
        editButton->SetDimension(at.x, at.y, at.width, at.height);
        break;
      }
      MWinButton* b = window->AddButton(kMenu[i].id, MWIN_BUTTON_PUSH, editButton->GetTexButID(), kMenu[i].text,
                                        at.x, at.y, at.width, at.height);
      // The slot stays null when the button could not be added, which the users of editMenu allow
      // for.
      if (!b)
        continue;
      if (editButton->GetFontID()[0])
        b->SetFont(editButton->GetFontID());
      b->SetTextColourRGBA(&editButton->GetTextColour());
      b->SetCallback(GetFileEditButtonsCB, i, 0, this, 0);
      editMenu[i] = b;
    }
  }
  // Last, because the enabled states go to the menu buttons just made, or to OK once edit mode has
  // ended.
  UpdateEditButtons();
}

void GetFile::EditButtonPressed(int index)
{
  switch (index)
  {
    case 0: return CutOrCopyCB(0);
    case 1: return CutOrCopyCB(1);
    case 2: return PasteCB();
    // With 0 this only asks; the Yes of the popup comes back as DeleteCB(1).
    case 3: return DeleteCB(0);
    case 4: return RenameCB();
    case 5: return NewDirCB();
    default: DebugError(ENG_FN, "Bad edit button %d", index);
  }
}

// ================================================================================================
// 4. Edit menu popups
// ================================================================================================
void GetFile::AskDelete(const char* heading, const char* question)
{
  // On this path the question is only told and no answer is awaited, so whoever shows it has to
  // call DeleteCB(1) to delete.
  if (message || !mwin)
    return Tell(heading, question, kTellWithOk);
  mwin->PopupYesNo(
    heading, question,
    [](MWin*, char answer, void* user) {
      if (GetFile* self = ChooserOf(user, "void GetFile::AfterDeletePopupCB()"); self && answer == 1)
        self->DeleteCB(1);
    },
    PopupToken());
  // Taken from the toolkit rather than set to 1, so a popup that did not come up is not counted as
  // opened.
  popupOpened = mwin->IsPopupOn();
}

void GetFile::RenameCB()
{
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwin");
    return;
  }
  if (editSelection.empty())
    return;
  const _GetFileEntry& entry = entries[size_t(editSelection[0])];
  // The Up entry stands for no item of this folder, so it cannot be renamed.
  if ((entry.type != GETFILE_FILE && entry.type != GETFILE_FOLDER) || entry.name.empty())
    return;
  snprintf(nameBuffer, sizeof(nameBuffer), "%s", entry.name.c_str());
  AskName(1);
}

void GetFile::NewDirCB()
{
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwin");
    return;
  }
  nameBuffer[0] = 0;
  AskName(0);
}

void GetFile::AskName(char rename)
{
  // The lambdas capture nothing, so they convert to the plain callback type; the chooser comes
  // from the token and the text from its nameBuffer. That buffer is a member because the answer
  // may arrive after this function has returned.
  MWinPopupDoneCallback after = [](MWin*, char answer, void* user) {
    if (GetFile* self = ChooserOf(user, "void GetFile::AfterRenamePopupCB()"); self && answer == 1)
      self->Rename(self->nameBuffer);
  };
  if (!rename)
    after = [](MWin*, char answer, void* user) {
      if (GetFile* self = ChooserOf(user, "void GetFile::AfterNewDirPopupCB()"); self && answer == 1)
        self->NewDir(self->nameBuffer);
    };
  mwin->PopupGetTextSetOptions(0, 0, 0);
  // The length given is one less than the buffer, 127, which keeps room for the terminating zero.
  mwin->PopupGetText(nullptr, "Enter name:", nameBuffer, int(sizeof(nameBuffer)) - 1, after, PopupToken());
  popupOpened = mwin->IsPopupOn();
}

void GetFile::ClosePopup()
{
  // Only the popup this chooser opened, and only while it is still the one shown: its text field is
  // bound to nameBuffer.
  if (popupOpened && mwin && mwin->IsPopupOn() && mwin->GetPopupState().user == PopupToken())
    mwin->PopupCloseIfOn();
  // Cleared even when nothing was closed, since a popup that is no longer the one shown is not
  // this chooser's to close.
  popupOpened = 0;
}
