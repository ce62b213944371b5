// GetFileWin.cpp - the file chooser screen: its generated layout, opening, widget binding and closing.
//
// Index: 1. Generated layout  2. Opening and closing  3. Widget callbacks
#include "GetFileWin.h"

#include "MWinKeyboardLayout.h"

#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"

#include <cstring>

// ================================================================================================
// 1. Generated layout
// ================================================================================================
char GetFileCollectionController::CreateCollection(MWin* mwin_)
{
  if (!mwin_)
  {
    DebugError(ENG_FN, "No mwinp");
    return 0;
  }
  return AddCollectionToDesktop(mwin_, mwin_->GetDesktop()) != nullptr;
}

// Only forgets the pointers. Nothing is deleted here, so the collection has to be removed through
// the desktop.
void GetFileCollectionController::RemoveVars()
{
  collection = nullptr;
  window = nullptr;
  Frame1 = Title = Drives = Files = Ok = Dir = Preview = Cancel = nullptr;
}

// Builds the collection first and the window inside it. The result is non-null even when the
// window could not be made, which is why StartGetFile tests window and Files separately.
MWinCollection* GetFileCollectionController::AddCollectionToDesktop(MWin* mwin_, MWinDesktop* desktop)
{
  // Cleared before the attempt, so a failed build leaves null here instead of the collection of an
  // earlier run.
  collection = nullptr;
  MWinCollection* made = MWinLayoutAddCollection(mwin_, desktop, "GetFile");
  if (made)
    AddGetFileWindowToCollectionNormal(made);
  collection = made;
  return made;
}

MWinWindow* GetFileCollectionController::AddGetFileWindowToCollectionNormal(MWinCollection* target)
{
  window = nullptr;
  MWinWindow* made = MWinLayoutAddFullScreenWindow(target, "GetFile");
  if (!made)
    return nullptr;
  // Missing buttons are reported but the window is still kept and recorded, so a caller must check
  // the widgets it needs.
  if (!AddGetFileWindowButtonsToWindowNormal(made))
    DebugError(ENG_FN, "Could not add buttons to window");
  made->SetController(this);
  window = made;
  return made;
}

char GetFileCollectionController::AddGetFileWindowButtonsToWindowNormal(MWinWindow* target)
{
  // The frame's own look is see-through (a translucent panel), and the chooser stands over a designer
  // screen whose widgets would show through its lists: a dark backing under the frame keeps it readable
  // over whatever is behind.
  static const _MWinLayoutButton kButtons[] = {
    {"Backing", MWIN_BUTTON_LABEL, "Black", "", nullptr, 40, 30, 560, 420, 1, 0.8f, MWIN_ALIGN_CENTRE},
    {"Frame1", MWIN_BUTTON_FRAME, MWIN_TEXBUT_DEFAULT, "", nullptr, 40, 30, 560, 420, 1, 0.8f, MWIN_ALIGN_CENTRE},
    {"Title", MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "Choose File", "GetFile_Title", 170, 40, 300, 20, 1.3f, 0.8f,
     MWIN_ALIGN_CENTRE},
    {"Drives", MWIN_BUTTON_PANEL, MWIN_TEXBUT_DEFAULT, "", nullptr, 55, 105, 85, 295, 1, 0.8f, MWIN_ALIGN_LEFT},
    {"Files", MWIN_BUTTON_PANEL, MWIN_TEXBUT_DEFAULT, "", nullptr, 145, 105, 305, 295, 1, 0.8f, MWIN_ALIGN_LEFT},
    {"Ok", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "OK", "Common_ButtonOk", 235, 410, 70, 25, 1, 0.8f,
     MWIN_ALIGN_CENTRE},
    {"Dir", MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "unset", nullptr, 55, 75, 400, 25, 1, 0.8f, MWIN_ALIGN_LEFT},
    {"Preview", MWIN_BUTTON_LABEL, "Black", "", nullptr, 460, 170, 125, 140, 1, 0.8f, MWIN_ALIGN_CENTRE},
    {"Cancel", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "Cancel", "Popup_Cancel", 335, 410, 70, 25, 1, 0.8f,
     MWIN_ALIGN_CENTRE},
  };
  // Nothing addresses the backing after it is made, so it has no member. The local exists to keep
  // the two arrays the same length.
  MWinButton* backing = nullptr;
  // Runs parallel to kButtons: the nth slot receives the nth row. A widget inserted into one list
  // must go in at the same place in the other, or the members end up pointing at the wrong
  // widgets.
  MWinButton** slots[] = {&backing, &Frame1, &Title, &Drives, &Files, &Ok, &Dir, &Preview, &Cancel};
  return MWinLayoutAddButtons(target, kButtons, int(std::size(kButtons)), slots);
}

// ================================================================================================
// 2. Opening and closing
// ================================================================================================
GetFileWin::~GetFileWin() { End(); }

// Ends any earlier run, builds the layout, hands its widgets to a new chooser, wires the callbacks
// and starts it. Returns 1 only when the chooser is running; the failures after the null check go
// through End, so nothing half built stays in the members.
char GetFileWin::StartGetFile(MWin* mwin_, const char* title, const char* startDir, char browse, char chooseFolders,
                              FinishCallback finish_, void* user_, const char* const filters[10])
{
  if (!mwin_)
  {
    DebugError(ENG_FN, "No mwinp");
    return 0;
  }
  mwin = mwin_;
  End();
  // An interface that was already running belongs to someone else. The flag makes Close shut it
  // down only when it was started here.
  if (!mwin->IsOn())
  {
    mwin->Startup();
    startedInterface = 1;
  }
  // Set before the layout exists because Close removes the collection only while open is set. A
  // collection whose window or Files widget is missing is thus still taken off the desktop by End.
  open = 1;
  controller = std::make_unique<GetFileCollectionController>();
  collection = controller->AddCollectionToDesktop(mwin, mwin->GetDesktop());
  GetFileCollectionController* c = controller.get();
  if (!collection || !c->window || !c->Files)
  {
    DebugError(ENG_FN, "Could not add collection");
    End();
    return 0;
  }
  chooser = std::make_unique<GetFile>();
  finish = finish_;
  user = user_;
  // From here until FinishCB stores a new result, GetFilename and GetLastDir return empty strings.
  filename.clear();
  lastDir.clear();
  chooser->SetTitle(title);
  chooser->SetStartDir(startDir);
  chooser->SetBrowse(browse);
  chooser->SetChooseFolders(chooseFolders);
  chooser->SetUserData(this);
  chooser->SetFinishCallback(FinishCB);
  chooser->SetFilters(filters);
  if (!chooser->SetupButtons(c->Title, c->Dir, c->Drives, c->Files, c->Ok, c->Cancel, c->Preview, nullptr))
  {
    End();
    return 0;
  }
  // The widgets' own callbacks take the presses.
  c->window->SetController(nullptr);
  // The callbacks are static, so each one gets this object back through its user pointer.
  c->Files->SetCallback(FilesPressed, 0, 0, this, 0);
  c->Drives->SetCallback(DrivesPressed, 0, 0, this, 0);
  if (c->Ok)
    c->Ok->SetCallback(OkPressed, 0, 0, this, 0);
  if (c->Cancel)
    c->Cancel->SetCallback(CancelPressed, 0, 0, this, 0);
  // The quick-folder list narrows to 90 and the files panel starts 5 to its right.
  const _Dimension drives = *c->Drives->GetDimensionP(), files = *c->Files->GetDimensionP();
  // With the layout's own numbers, Drives keeps x 55 and becomes 90 wide, up to 145. Files moves
  // from 145 to 150 and its width becomes 145 + 305 - 150 = 300, so its right edge stays at 450.
  c->Drives->SetDimension(drives.x, drives.y, 90.0f, drives.height);
  c->Files->SetDimension(drives.x + 95, files.y, files.x + files.width - (drives.x + 95), files.height);
  if (!browse)
    c->Drives->Hide();
  if (!chooser->Start())
  {
    End();
    return 0;
  }
  // Saved only once the chooser has started. Until then the field holds 255, meaning nothing to
  // restore, and End leaves key input alone on the failure paths above.
  savedKeyInput = (unsigned char)mwin->IsKeyInputAllowed();
  mwin->AllowKeyInput(0);
  return 1;
}

// A finished run is torn down before the test, so its chooser does not tick again.
char GetFileWin::Tick()
{
  FinishPendingEnd();
  return open && chooser ? chooser->Tick() : 0;
}

// Takes the screen away but keeps the chooser, which the owner's callback may still read. Runs
// twice in a normal finish, from FinishCB and then from End; the second time open is 0 and the
// removal is skipped.
void GetFileWin::Close()
{
  if (chooser)
    chooser->ReleaseButtons();  // before its widgets go
  if (open && mwin && mwin->IsOn() && collection)
  {
    mwin->GetDesktop()->RemoveCollection("GetFile");
    if (startedInterface)
      mwin->Shutdown();
    mwin->ButtonsChanged();
  }
  collection = nullptr;
  startedInterface = 0;
  open = 0;
}

// Close goes first because the chooser has to let go of its widgets while both still exist.
// Calling this with nothing open is allowed, and StartGetFile relies on that.
void GetFileWin::End()
{
  Close();
  if (savedKeyInput != 255 && mwin)
    mwin->AllowKeyInput(char(savedKeyInput));
  // Back to the marker, so a second End does not overwrite a key setting that was changed in the
  // meantime.
  savedKeyInput = 255;
  if (chooser)
    chooser->Reset();
  chooser.reset();
  controller.reset();
  finish = nullptr;
  user = nullptr;
  pendingEnd = 0;
}

void GetFileWin::FinishPendingEnd()
{
  if (pendingEnd)
    End();
}

// ================================================================================================
// 3. Widget callbacks
// ================================================================================================
void GetFileWin::FinishCB(int event, void* user_)
{
  auto* self = static_cast<GetFileWin*>(user_);
  if (!self)
  {
    DebugError(ENG_FN, "No user data set");
    return;
  }
  // A changed selection is passed on and nothing else happens: the screen stays open and no result
  // is stored.
  if (event == 2)
  {
    if (self->finish)
      self->finish(self->chooser.get(), 2, self->user);
    return;
  }
  if (event != 0 && event != 1)
    return;
  // Copied before Close and before the owner is told, so the getters already answer inside the
  // owner's callback.
  self->filename = event == 1 ? self->chooser->GetSelectedFileWithPath() : "";
  self->lastDir = self->chooser->GetCurrentDir();
  self->Close();
  if (self->finish)
    self->finish(self->chooser.get(), char(event), self->user);
  // The chooser is still on the call stack: it goes once its caller has returned.
  self->pendingEnd = 1;
}

void GetFileWin::FilesPressed(MWin*, _MWinButtonCallbackInfo* info, int, int, void* user_)
{
  auto* self = static_cast<GetFileWin*>(user_);
  if (!self || !self->chooser || !info)
    return;
  const char activated = info->panelEvent == 1;
  // Gives 2 for an activated entry or for panelHow 2, otherwise 1. A panelEvent of 0 with panelHow
  // 2 therefore still counts as 2.
  const char cause = activated || info->panelHow == 2 ? 2 : 1;
  self->chooser->EntryChosen(info->panelEntry, 1, cause);
  // EntryChosen may have finished the run through FinishCB. Its call has returned by now, so the
  // chooser can be destroyed here without waiting for Tick.
  self->FinishPendingEnd();
}

void GetFileWin::DrivesPressed(MWin*, _MWinButtonCallbackInfo* info, int, int, void* user_)
{
  auto* self = static_cast<GetFileWin*>(user_);
  if (!self || !self->chooser || !info)
    return;
  self->chooser->ChooseQuickFolder(info->panelEntry);
}

void GetFileWin::OkPressed(MWin*, _MWinButtonCallbackInfo*, int, int, void* user_)
{
  auto* self = static_cast<GetFileWin*>(user_);
  if (!self || !self->chooser)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  self->chooser->Ok();
  self->FinishPendingEnd();
}

void GetFileWin::CancelPressed(MWin*, _MWinButtonCallbackInfo*, int, int, void* user_)
{
  auto* self = static_cast<GetFileWin*>(user_);
  if (!self || !self->chooser)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  self->chooser->Cancel();
  self->FinishPendingEnd();
}
