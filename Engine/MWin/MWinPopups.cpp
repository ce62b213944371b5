// MWinPopups.cpp - the popups (see MWinPopups.h): opening and closing, the sizing and buttons every
// kind shares, the kinds, timed popups, and the settings of the next popup.
//
//   1. Opening, completing, closing
//   2. Window, message and buttons
//   3. The kinds
//   4. Text entry and list
//   5. Timed popups, auto-close, alpha
//   6. Settings and the engine's hand-off
#include "MWin.h"

#include "EngDebug.h"
#include "EngFont.h"
#include "EngGoOnline.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "EngWindow.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinFonts.h"
#include "MWinKeyboard.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kCollectionId = "MWIN_POPUP";
constexpr const char* kWindowId = "MWIN_POPUP_WIN";
constexpr unsigned char kNothingSaved = 255;
constexpr size_t kMaxTitleLength = 256;

// The popup's buttons in the order of their custom texts.
enum
{
  kOk = 0,
  kCancel = 1,
  kNo = 2,
  kExtra = 3
};
const char* const kButtonIds[4] = {"OK", "CANCEL", "NO", "EXTRA"};
const int kButtonResults[4] = {MWIN_POPUP_RESULT_OK, MWIN_POPUP_RESULT_CANCEL, MWIN_POPUP_RESULT_NO,
                               MWIN_POPUP_RESULT_EXTRA};

// A language text when the language has the token, else the built-in text.
const char* LanguageOr(const char* token, const char* fallback)
{
  return EngLanguagesIsSetup() && EngLangTokenExists(token) ? EngLanguagesGetString(token) : fallback;
}

void PopupButtonCallback(MWin* mwin, _MWinButtonCallbackInfo*, int result, int) { mwin->PopupButtonPressed(result); }

// The text entry's edit: Enter presses OK (through the queue, after this press has been delivered).
void TextEntryCallback(MWin* mwin, _MWinButtonCallbackInfo* info, int, int)
{
  if (info->textEditEvent != 1)
    return;
  MWinWindow* window = mwin->GetPopupWindow();
  MWinButton* ok = window ? window->GetButtonFromID("OK", 0) : nullptr;
  if (ok)
    window->SendButtonCallCallbackMessage(ok, 1);
}

// The popup list: an activated entry presses OK, any other event goes to the panel callback.
void PanelCallback(MWin* mwin, _MWinButtonCallbackInfo* info, int, int)
{
  if (info->panelEvent == 1)
  {
    mwin->PopupButtonPressed(MWIN_POPUP_RESULT_OK);
    return;
  }
  const _MWinPopupState& state = mwin->GetPopupState();
  if (state.panelCallback && info->button)
    state.panelCallback(mwin, info->button->PanelGetPos(), state.user);
}

// The on-screen keyboard reports without the root: the done callback waits here.
MWinPopupDoneCallback g_keyboardDone = nullptr;
void* g_keyboardUser = nullptr;
MWin* g_keyboardRoot = nullptr;
void KeyboardDone(char result, void*)
{
  const MWinPopupDoneCallback done = g_keyboardDone;
  g_keyboardDone = nullptr;
  if (done)
    done(g_keyboardRoot, result, g_keyboardUser);
}

// The engine's browser hand-off borrows the OK/Cancel question and the flash message.
void (*g_askDone)(int result) = nullptr;
void AskDone(MWin*, char result, void*)
{
  if (void (*done)(int) = g_askDone)
  {
    g_askDone = nullptr;
    done(result);
  }
}
bool AskOkCancel(MWin* root, const char* question, void (*done)(int result))
{
  if (!root)
    return false;
  g_askDone = done;
  if (root->PopupOkCancel(nullptr, question, AskDone, nullptr))
    return true;
  g_askDone = nullptr;
  return false;
}
void Flash(MWin* root, const char* text)
{
  if (root && root->IsOn() && !root->IsPopupOn())
    root->PopupFlashMessage(nullptr, text);
}
}  // namespace

// ================================================================================================
// 1. Opening, completing, closing
// ================================================================================================
const char* MWinPopupErrorTitle() { return LanguageOr("Common_Error", "Error"); }

MWinCollection* MWin::GetPopupCollection() const
{
  return popupOn ? desktop->GetCollectionFromID(popupCollectionId, 0) : nullptr;
}

MWinWindow* MWin::GetPopupWindow() const
{
  MWinCollection* collection = GetPopupCollection();
  return collection ? collection->GetWindowFromID(kWindowId, 0) : nullptr;
}

MWinCollection* MWin::PopupCreateCollection()
{
  if (!IsOn())
  {
    DebugError(ENG_FN, "MWin is not on");
    return nullptr;
  }
  if (popupOn)
  {
    DebugError(ENG_FN, "Popup already on");
    return nullptr;
  }
  if (!desktop)
  {
    DebugError(ENG_FN, "No desktop");
    return nullptr;
  }
  MWinCollection* collection = PopupBegin(kCollectionId);
  if (!collection)
    DebugError(ENG_FN, "Could not create new collection");
  return collection;
}

MWinCollection* MWin::PopupBegin(const char* collectionId)
{
  if (popupOn)
  {
    DebugError(ENG_FN, "Popup already on");
    return nullptr;
  }
  // The popup collection's id must begin with M (RenderPopupCollection draws only such a collection).
  if (MWinIsIDEmpty(collectionId) || collectionId[0] != 'M')
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  popup.currentWindows.clear();
  for (MWinCollection* c : desktop->GetCollections())
  {
    for (MWinWindow* w : c->GetWindows())
      if (w->IsActive())
        popup.currentWindows.emplace_back(c->GetID(), w->GetID());
    c->SetPopupSavedActive(c->IsActive());
    c->Deactivate();
  }
  MWinCollection* collection = desktop->AddCollection(collectionId);
  if (!collection)
  {
    for (MWinCollection* c : desktop->GetCollections())
      if (c->GetPopupSavedActive())
        c->Activate();
    return nullptr;
  }
  MWinCopyID(popupCollectionId, collectionId);
  popupOn = 1;
  desktop->SetDim(1, 0.5f);
  // A pointer move must not make a collection under the popup the active one.
  _MWinGeneralSettings& g = settings.general;
  if (popup.savedCollectionUnderPointer != kNothingSaved)
    DebugError(ENG_FN, "Internal Error (mwp_save_mouse_over_collections)");
  popup.savedCollectionUnderPointer = (unsigned char)g.collectionUnderPointer;
  g.collectionUnderPointer = 0;
  return collection;
}

char MWin::PopupCompleteSetup(MWinPopupDoneCallback done, void* user)
{
  popup.done = done;
  popup.user = user;
  popupOn = 1;
  ButtonsChanged();
  MoveMouseToFocusButton();
  return 1;
}

char MWin::PopupCloseCollection()
{
  if (!desktop)
  {
    DebugError(ENG_FN, "No desktop");
    return 0;
  }
  DispatchGuard guard(this);
  if (popupCollectionId[0] && desktop->CollectionExists(popupCollectionId))
    desktop->RemoveCollection(popupCollectionId);
  popupCollectionId[0] = 0;
  MWinKeyboardPopupClosed(this);
  popup.panelCallback = nullptr;
  popup.autoCloseTime = 0;
  desktop->SetDim(0, 0.5f);
  if (popup.savedCollectionUnderPointer == kNothingSaved)
    DebugError(ENG_FN, "Internal Error (mwp_save_mouse_over_collections)");
  else
    settings.general.collectionUnderPointer = char(popup.savedCollectionUnderPointer);
  popup.savedCollectionUnderPointer = kNothingSaved;
  popupOn = 0;
  for (MWinCollection* c : desktop->GetCollections())
    if (c->GetPopupSavedActive())
    {
      c->SetPopupSavedActive(0);
      c->Activate();
    }
  for (const auto& [collectionId, windowId] : popup.currentWindows)
    if (MWinWindow* w = GetWindowFromIDs(collectionId.c_str(), windowId.c_str(), 0))
      w->Activate();
  popup.currentWindows.clear();
  popup.done = nullptr;
  popup.user = nullptr;
  MoveMouseToFocusButton();
  RequestRender();
  return 1;
}

char MWin::PopupCloseIfOn()
{
  if (!popupOn)
    return 0;
  PopupCloseCollection();
  return 1;
}

void MWin::PopupButtonPressed(int result)
{
  // The text entry's field gives its text to the caller's buffer before the popup goes.
  if (MWinWindow* window = GetPopupWindow())
    if (MWinButton* edit = window->GetButtonFromID("TEXTEDIT", 0); edit && edit->TextEditIsEditing())
      edit->TextEditTurnOffEditing(0);
  MWinPopupDoneCallback done = popup.done;
  void* user = popup.user;
  if (PopupCloseCollection() && done)
    done(this, char(result), user);
}

// ================================================================================================
// 2. Window, message and buttons
// ================================================================================================
void MWin::PopupStyleButton(MWinButton* button)
{
  if (!button)
    return;
  button->SetFont(popup.style.buttonFont);
  button->SetTextColourRGBA(&popup.style.buttonTextColour);
  button->SetTextScale(popup.style.buttonScaleX, popup.style.buttonScaleY);
}

namespace
{
// The room the message's label gives its lines beyond the widest of them.
constexpr float kMessagePadding = 20.0f;

// The popup buttons' font at a scale (times the layout's font scale), as a label styled for the popup
// draws with; the font's own scale is restored with the object. font is null without a font.
struct PopupFontAtScale
{
  PopupFontAtScale(MWin* mwin, const _MWinPopupStyle& style, float scaleX, float scaleY)
  {
    const int number = mwin->GetFonts()->GetFontNumFromID(style.buttonFont);
    font = number >= -1 ? mwin->GetFonts()->GetFont(number) : nullptr;
    if (!font)
      return;
    const _MWinLayoutSettings* layout = mwin->GetScreenLayout();
    if (layout->fontScaleX > 0.0f && layout->fontScaleY > 0.0f)
    {
      scaleX *= layout->fontScaleX;
      scaleY *= layout->fontScaleY;
    }
    font->GetScale(&oldX, &oldY);
    font->SetScale(scaleX, scaleY);
  }
  ~PopupFontAtScale()
  {
    if (font)
      font->SetScale(oldX, oldY);
  }
  PopupFontAtScale(const PopupFontAtScale&) = delete;
  PopupFontAtScale& operator=(const PopupFontAtScale&) = delete;
  EngFont* font = nullptr;
  float oldX = 1, oldY = 1;
};

// A text word-wrapped at width, given back with a line break at every place the wrap broke a line (the
// blank a line was wrapped at dropped), so that it is laid out in the same lines at any width that holds
// its widest line; that widest line as drawn (blanks and all).
std::string BreakIntoLines(EngFont* font, const char* text, float width, float* widest)
{
  struct Lines
  {
    EngFont* font;
    const char* text;
    std::string out;
    size_t end = 0;  // where the last line drawn ended in text
    bool first = true;
    float widest = 0;
  } lines = {font, text};
  font->LayoutMultilineText(0, width, 100000.0f, text, 1, 0, nullptr, nullptr, nullptr, nullptr,
                            [](void* data, std::string_view line, float) {
                              auto* l = static_cast<Lines*>(data);
                              const size_t start = size_t(line.data() - l->text);
                              // Before a line: the newlines given, or one where the wrap broke the line.
                              const std::string_view gap(l->text + l->end, start - l->end);
                              const auto given = size_t(std::count(gap.begin(), gap.end(), '\n'));
                              l->end = start + line.size();
                              if (given > 0)
                                l->out.append(given, '\n');
                              else if (!l->first)
                              {
                                l->out += '\n';
                                if (EngFont::IsBlank(line.front()))
                                  line.remove_prefix(1);
                              }
                              l->first = false;
                              const std::string drawn(line);
                              l->widest = std::max(l->widest, l->font->GetStringWidth(drawn.c_str()));
                              l->out += drawn;
                            },
                            &lines);
  // Newlines after the last line drawn stay.
  const std::string_view rest(text + lines.end);
  lines.out.append(size_t(std::count(rest.begin(), rest.end(), '\n')), '\n');
  *widest = lines.widest;
  return lines.out;
}

// The width and height of a title in the popup's font at a scale.
void MeasureLine(MWin* mwin, const _MWinPopupStyle& style, const char* text, float scaleX, float scaleY, float* width,
                 float* height)
{
  *width = *height = 0.0f;
  PopupFontAtScale at(mwin, style, scaleX, scaleY);
  if (!at.font || !text || !text[0])
    return;
  *width = at.font->GetStringWidth(text);
  *height = at.font->GetHeight(1);
}

// A message laid out for its label in the popup's font at a scale: word-wrapped at most maxWidth wide,
// with a line break wherever the wrap broke a line (the text the label shows), the widest line as drawn
// and the height of the lines. The label's own wrap leaves blanks out of its fit while a line is drawn
// with them, so the label is given lines it keeps whole (at the width of the widest plus its padding)
// rather than lines to wrap again; a line whose blanks make it wider than maxWidth wraps narrower.
std::string LayOutMessage(MWin* mwin, const _MWinPopupStyle& style, const char* text, float maxWidth, float padding,
                          float* width, float* height)
{
  *width = *height = 0.0f;
  PopupFontAtScale at(mwin, style, style.buttonScaleX, style.buttonScaleY);
  if (!at.font || !text || !text[0])
    return text ? text : "";
  std::string lines;
  float wrap = maxWidth, widest = 0;
  for (int round = 0; round < 8; ++round)
  {
    lines = BreakIntoLines(at.font, text, wrap, &widest);
    if (widest <= maxWidth || wrap <= 1.0f)
      break;
    wrap = std::max(1.0f, wrap * maxWidth / widest - 1.0f);
  }
  at.font->LayoutMultilineText(0, widest + padding, 100000.0f, lines.c_str(), 0, 0, nullptr, height, nullptr, nullptr,
                               nullptr, nullptr);
  *width = widest;
  return lines;
}
}  // namespace

char MWin::PopupSetupDefaultButtons(const char* title, const char* message, char okKind, char cancelKind, char third,
                                    char fourth, float extraWidth, float extraHeight)
{
  MWinCollection* collection = GetPopupCollection();
  if (!collection)
  {
    DebugError(ENG_FN, "No popup collection");
    return 0;
  }
  const _MWinPopupStyle& style = popup.style;
  const float sh = scaleLayouts ? EngInterfaceScaleX : 1.0f, sv = scaleLayouts ? EngInterfaceScaleY : 1.0f;
  const float w = popup.buttonWidth, h = 0.9f * popup.buttonHeightBase;
  float minWidth = std::min(MWIN_VIRTUAL_WIDTH, popup.minBoxWidth + extraWidth);
  const float maxWidth = std::max(popup.maxBoxWidth, minWidth);
  const bool hasTitle = title && title[0] && strlen(title) < kMaxTitleLength;
  const bool hasMessage = message && message[0];

  // 1. Measure the title and the message.
  if (hasTitle)
  {
    float titleWidth = 0, titleHeight = 0;
    MeasureLine(this, style, title, style.titleScaleX, style.titleScaleY, &titleWidth, &titleHeight);
    minWidth = std::max(minWidth, std::min(maxWidth, titleWidth + extraWidth + 40.0f));
  }
  // The message's label keeps the buttons' text margin on each side of its lines (as it draws them).
  const float textMargin = GetScreenLayout()->textInset * EngInterfaceScaleX;
  float messageWidth = 0, messageHeight = 0;
  std::string shown;  // the message in the lines its label shows
  if (hasMessage)
  {
    shown = LayOutMessage(this, style, message, maxWidth - 60.0f - extraWidth - 2.0f * textMargin, kMessagePadding,
                          &messageWidth, &messageHeight);
    messageHeight += 3.0f;
    if (messageWidth > maxWidth)
    {
      DebugError(ENG_FN, "msg_w %.0f > max_box_w %.0f", messageWidth, maxWidth);
      messageWidth = maxWidth;
    }
  }
  float boxWidth = std::max(messageWidth, minWidth) + (hasTitle || hasMessage ? 40.0f : 5.0f);
  if (boxWidth > maxWidth)
  {
    DebugInfoFn(ENG_FN, "box_w %.0f > max_box_w %0.f", boxWidth, maxWidth);
    messageWidth -= boxWidth - maxWidth;
    // The narrower label wraps its lines again: measured again at that width.
    if (hasMessage)
    {
      shown = LayOutMessage(this, style, message, std::max(1.0f, messageWidth), kMessagePadding, &messageWidth,
                            &messageHeight);
      messageHeight += 3.0f;
    }
  }
  const float labelWidth = (messageWidth + kMessagePadding + (hasMessage ? 2.0f * textMargin : 0.0f)) / sh;

  // 2. Which buttons, by the kinds (see MWinPopups.h): ids in order left to right.
  std::vector<int> buttons;
  int defaultButton = -1, escapeButton = -1;
  if (okKind && !cancelKind)
  {
    buttons = {kOk};
    if (okKind == 1)
      defaultButton = escapeButton = kOk;
  }
  else if (okKind && cancelKind && !third)
  {
    buttons = {kOk, kCancel};
    if (okKind == 1)
      defaultButton = kOk;
    if (cancelKind == 1)
      escapeButton = kCancel;
  }
  else if (okKind && cancelKind)
  {
    buttons = fourth ? std::vector<int>{kOk, kNo, kCancel, kExtra} : std::vector<int>{kOk, kNo, kCancel};
    if (!fourth && cancelKind == 1)
      escapeButton = kCancel;
  }
  else if (cancelKind)
  {
    buttons = {kCancel};
    if (cancelKind == 1)
      defaultButton = escapeButton = kCancel;
  }
  const int n = int(buttons.size());
  const float gaps = n > 0 ? 12.0f + 6.0f * float(n - 1) : 0.0f;
  const float rowWidth = n > 0 ? float(n) * w + gaps : 0.0f;
  boxWidth = std::max(boxWidth, rowWidth);
  float height = extraHeight;
  if (hasMessage)
    height += messageHeight + 10.0f;
  if (n > 0)
    height += h + 20.0f;

  // 3. The window.
  const float windowWidth = 20.0f + std::max({rowWidth, minWidth, boxWidth, labelWidth});
  const float windowHeight = height * (1.0f + 1.0f / sv) * 0.5f;
  _MWinWindowCreateInfo info;
  memset(&info, 0, sizeof(info));
  info.userValue = MWIN_WINDOW_MODAL;
  info.x = info.y = MWIN_CENTRE;
  info.width = windowWidth;
  info.height = windowHeight;
  info.hasTitleBar = hasTitle ? 1 : 0;
  if (hasTitle)
    EngSafeStrcpy(info.title, title, sizeof(info.title));
  MWinCopyID(info.titleTexBut, style.titleTexBut);
  MWinCopyID(info.backTexBut, style.windowTexBut);
  MWinCopyID(info.font, style.titleFont);
  MWinWindow* window = collection->AddWindow(kWindowId, &info);
  if (!window)
  {
    DebugError(ENG_FN, "Could not create popup window");
    return 0;
  }
  const bool error = popup.nextIsError != 0;
  popup.nextIsError = 0;
  static const _ColourRGBA kErrorColour = {1.0f, 0.25f, 0.25f, 0.8f};
  if (hasTitle)
  {
    window->SetColour(error ? &kErrorColour : &style.windowColour);
    window->SetTextScale(style.titleScaleX, style.titleScaleY);
    window->SetTitleAlign(style.titleAlign);
  }

  // 4. The message.
  if (hasMessage)
  {
    const float y = (n > 0 ? 10.0f : 6.0f) / sv;
    MWinButton* label = window->AddButton("MSG", MWIN_BUTTON_PUSH, MWIN_TEXBUT_NONE, shown.c_str(), -1, y,
                                          labelWidth, (messageHeight + 3.0f) / sv);
    if (label)
    {
      label->SetWordWrap(1);
      PopupStyleButton(label);
      if (error)
        label->SetTextColourRGBA(&kErrorColour);
    }
  }

  // 5. The buttons: texts, widths fitted to the box, side by side and centred.
  std::vector<MWinButton*> made;
  for (int b : buttons)
  {
    const char* text;
    if (!popup.customTexts[b].empty())
      text = popup.customTexts[b].c_str();
    else if (b == kOk)
      text = okKind == 2 ? LanguageOr("Popup_Yes", "Yes") : LanguageOr("Popup_OK", "OK");
    else if (b == kCancel)
      text = cancelKind == 2 ? LanguageOr("Popup_No", "No") : LanguageOr("Popup_Cancel", "Cancel");
    else if (b == kNo)
      text = LanguageOr("Popup_No", "No");
    else
      text = "";
    MWinButton* button =
      window->AddButton(kButtonIds[b], MWIN_BUTTON_PUSH, style.buttonTexBut, text, 0, windowHeight - h - 10.0f, w, h);
    if (!button)
      continue;
    PopupStyleButton(button);
    button->SetTextScale(style.buttonScaleX * 0.8f, style.buttonScaleY * 0.8f);
    button->SetCallback(PopupButtonCallback, kButtonResults[b], 0, 0);
    if (b == defaultButton)
      button->SetDefaultButtonForParentWindow();
    if (b == escapeButton)
      button->SetEscapeButtonForParentWindow();
    made.push_back(button);
  }
  for (std::string& text : popup.customTexts)
    text.clear();
  if (made.empty())
    return 1;
  std::vector<float> widths;
  float sum = 0.0f;
  for (MWinButton* b : made)
  {
    widths.push_back(std::max(0.9f * w, b->GetTextWidth() / sh + 15.0f));
    sum += widths.back();
  }
  const float available = boxWidth / sh - gaps;
  if (sum + gaps > boxWidth / sh && sum > 0.0f)
    for (float& width : widths)
      width = std::max(0.9f * w, width * available / sum);
  float x = 6.0f / sh;
  made.push_back(nullptr);
  for (size_t i = 0; i + 1 < made.size(); ++i)
  {
    const _Dimension* d = made[i]->GetDimensionP();
    made[i]->SetDimension(x, d->y, widths[i], d->height);
    x += widths[i] + 6.0f / sh;
  }
  window->CenterGroupOfButtons(made.data(), 1, 0);
  return 1;
}

// ================================================================================================
// 3. The kinds
// ================================================================================================
namespace
{
const char* ErrorTitle(const char* title) { return title ? title : MWinPopupErrorTitle(); }
}  // namespace

char MWin::PopupMessage(const char* title, const char* message) { return PopupMessageWithCB(title, message, nullptr, nullptr); }

char MWin::PopupMessageNoTitle(const char* message) { return PopupMessageWithCB(nullptr, message, nullptr, nullptr); }

char MWin::PopupMessageWithCB(const char* title, const char* message, MWinPopupDoneCallback done, void* user)
{
  if (!PopupCreateCollection())
    return 0;
  if (!PopupSetupDefaultButtons(title, message, 1, 0, 0, 0, 0, 0))
  {
    PopupCloseCollection();
    return 0;
  }
  return PopupCompleteSetup(done, user);
}

char MWin::PopupError(const char* message) { return PopupErrorWithCB(nullptr, message, nullptr, nullptr); }

char MWin::PopupErrorWithTitle(const char* title, const char* message)
{
  return PopupErrorWithCB(title, message, nullptr, nullptr);
}

char MWin::PopupErrorWithCB(const char* title, const char* message, MWinPopupDoneCallback done, void* user)
{
  popup.nextIsError = 1;
  const char r = PopupMessageWithCB(ErrorTitle(title), message, done, user);
  popup.nextIsError = 0;
  return r;
}

namespace
{
// The shared body of the question kinds.
char Question(MWin* mwin, const char* title, const char* message, char okKind, char cancelKind, char third,
              MWinPopupDoneCallback done, void* user)
{
  if (!mwin->PopupCreateCollection())
    return 0;
  if (!mwin->PopupSetupDefaultButtons(title, message, okKind, cancelKind, third, 0, 0, 0))
  {
    mwin->PopupCloseCollection();
    return 0;
  }
  return mwin->PopupCompleteSetup(done, user);
}
}  // namespace

char MWin::PopupOkCancel(const char* title, const char* message, MWinPopupDoneCallback done, void* user)
{
  return Question(this, title, message, 1, 1, 0, done, user);
}

char MWin::PopupYesNo(const char* title, const char* message, MWinPopupDoneCallback done, void* user)
{
  return Question(this, title, message, 2, 2, 0, done, user);
}

char MWin::PopupYesNoCancel(const char* title, const char* message, MWinPopupDoneCallback done, void* user)
{
  return Question(this, title, message, 2, 1, 1, done, user);
}

char MWin::PopupMessageNoButtons(const char* title, const char* message)
{
  return Question(this, title, message, 0, 0, 0, nullptr, nullptr);
}

// ================================================================================================
// 4. Text entry and list
// ================================================================================================
char MWin::PopupGetText(const char* title, const char* message, char* buffer, int maxLength,
                        MWinPopupDoneCallback done, void* user)
{
  if (!buffer)
  {
    DebugError(ENG_FN, "No text var.");
    return 0;
  }
  if (maxLength <= 0)
  {
    DebugError(ENG_FN, "No max len.");
    return 0;
  }
  // The width by what is to be entered: a long message or a short entry needs no room of its own.
  const size_t messageLength = message ? strlen(message) : 0, titleLength = title ? strlen(title) : 0;
  float extraWidth = 0, margin = 20;
  if (messageLength > 19)
    extraWidth = 0, margin = 20;
  else if (titleLength <= 19 && maxLength >= 21)
    extraWidth = 180, margin = 10;
  else if (messageLength >= 10)
    extraWidth = 0, margin = 20;
  else if (titleLength > 9 || maxLength < 11)
    extraWidth = 0, margin = 20;
  else
    extraWidth = 120, margin = 10;
  // With a controller the text is typed on the on-screen keyboard.
  if (IsControllerInUse() || !EngUtilsIsDesktop())
  {
    if (!IsOn() || popupOn)
    {
      DebugError(ENG_FN, popupOn ? "Popup already on" : "MWin is not on");
      return 0;
    }
    MWinPopupGetTextSetOptions(popup.textInputKind, popup.textPassword, popup.textCapitals);
    popup.textInputKind = 0;
    popup.textPassword = popup.textCapitals = 0;
    g_keyboardDone = done;
    g_keyboardUser = user;
    g_keyboardRoot = this;
    if (MWinPopupGetText_Mobile(this, title, message, buffer, maxLength, KeyboardDone, nullptr))
    {
      // The caller's user data names the popup, as for the desktop's text popup: an owner going away
      // finds and closes the keyboard that writes into its buffer.
      popup.user = user;
      return 1;
    }
    g_keyboardDone = nullptr;
    PopupCloseIfOn();
    return 0;
  }
  const float base = popup.buttonHeightBase;
  if (!PopupCreateCollection())
    return 0;
  if (!PopupSetupDefaultButtons(title, message, 1, 1, 0, 0, extraWidth, 2.0f * base))
  {
    PopupCloseCollection();
    return 0;
  }
  MWinWindow* window = GetPopupWindow();
  const float y = (message && message[0] ? 20.0f + base : 20.0f) - (title && title[0] ? 0.0f : 10.0f);
  MWinButton* edit = window->AddButton("TEXTEDIT", MWIN_BUTTON_TEXTEDIT, MWIN_TEXBUT_DEFAULT, "", -1, y,
                                       window->GetDimensionP()->width - 2.0f * margin, base);
  if (!edit)
  {
    PopupCloseCollection();
    return 0;
  }
  PopupStyleButton(edit);
  edit->TextEditRegisterCharVariable(buffer, maxLength + 1);
  edit->TextEditSetInputKind(popup.textInputKind);
  if (popup.textPassword)
    edit->TextEditSetPassword();
  popup.textInputKind = 0;
  popup.textPassword = popup.textCapitals = 0;
  edit->SetCallback(TextEntryCallback, 0, 0, 0);
  edit->TextEditMoveCursorToButtonAndTurnOnEditing();
  return PopupCompleteSetup(done, user);
}

char MWin::PopupPanel(const char* title, const char* message, int entries, int rows, float width, float height,
                      MWinFillCallback fill, char withOk, int** selection, MWinPopupPanelCallback panelCallback,
                      MWinPopupDoneCallback done, void* user)
{
  if (!selection || !*selection)
  {
    DebugError(ENG_FN, "No panel sel val");
    return 0;
  }
  if (!PopupCreateCollection())
    return 0;
  const float minBox = popup.minBoxWidth;
  popup.minBoxWidth = width + 10.0f;
  const char ok = PopupSetupDefaultButtons(title, message, withOk ? 1 : 0, 1, 0, 0, 0, height + 10.0f);
  popup.minBoxWidth = minBox;
  if (!ok)
  {
    PopupCloseCollection();
    return 0;
  }
  MWinWindow* window = GetPopupWindow();
  // Below the message when there is one.
  float y = 10.0f;
  if (MWinButton* label = window->GetButtonFromID("MSG", 0))
    y = label->GetDimensionP()->y + label->GetDimensionP()->height + 10.0f;
  MWinButton* panel = window->AddButton("PANEL", MWIN_BUTTON_PANEL, MWIN_TEXBUT_DEFAULT, "", -1, y, width, height);
  if (!panel)
  {
    PopupCloseCollection();
    return 0;
  }
  PopupStyleButton(panel);
  panel->SetFillCallbackData(user);
  panel->PanelSetStringsCallback(entries, rows, fill, user);
  panel->PanelRegisterIntVariable(*selection, 0);
  panel->SetCallback(PanelCallback, 0, 0, 0);
  popup.panelCallback = panelCallback;
  return PopupCompleteSetup(done, user);
}

// ================================================================================================
// 5. Timed popups, auto-close, alpha
// ================================================================================================
void MWin::PopupSetAlpha(float alpha)
{
  MWinWindow* window = GetPopupWindow();
  if (!window)
    return;
  window->SetAlpha(alpha);
  for (int i = 0; i < window->GetNumButtons(); ++i)
    if (MWinButton* b = window->GetNthButton(i))
      b->SetAlpha(alpha);
}

char MWin::PopupFlashMessage(const char* title, const char* message)
{
  if (!PopupMessageNoButtons(title, message))
    return 0;
  EngMiscRenderFrameNow(1, 0, 0);
  EngMiscRenderFrameNow(1, 0, 0);
  PopupCloseIfOn();
  return 1;
}

namespace
{
// The popup's alpha from 0 to 1 (or back) over 0.1 s, a frame per step.
void Fade(MWin* mwin, bool in)
{
  constexpr double kFadeTime = 0.1;
  const double start = EngMainUpdateTime();
  for (;;)
  {
    const double t = (EngMainUpdateTime() - start) / kFadeTime;
    if (t >= 1.0)
      break;
    mwin->PopupSetAlpha(float(in ? t : 1.0 - t));
    EngMiscRenderFrameNow(1, 0, 0);
    EngMainSleepMs(5);
  }
  mwin->PopupSetAlpha(in ? 1.0f : 0.0f);
}
}  // namespace

char MWin::PopupMessageForTime(const char* title, const char* message, double seconds, char fade)
{
  PopupCloseIfOn();
  if (!PopupMessageNoButtons(title, message))
    return 0;
  if (!fade || seconds <= 0.2)
  {
    EngMiscRenderFrameNow(1, 0, 0);
    EngMiscRenderFrameNow(1, 0, 0);
    EngMiscSleepWithTimeUpdates(seconds);
  }
  else
  {
    desktop->SetDim(0, 0.5f);
    Fade(this, true);
    EngMiscSleepWithTimeUpdates(seconds - 0.2);
    Fade(this, false);
  }
  PopupCloseIfOn();
  RequestRender();
  RequestRender();
  return 1;
}

void MWin::PopupSetAutoClose(double seconds) { popup.autoCloseTime = seconds > 0.0 ? EngMainTime + seconds : 0.0; }

void MWin::PopupCheckAutoClose()
{
  if (popup.autoCloseTime == 0.0)
    return;
  if (!popupOn)
    popup.autoCloseTime = 0.0;
  else if (EngMainTime >= popup.autoCloseTime)
  {
    popup.autoCloseTime = 0.0;
    PopupCloseIfOn();
  }
}

// ================================================================================================
// 6. Settings and the engine's hand-off
// ================================================================================================
void MWin::PopupSetButtonTexts(const char* ok, const char* cancel)
{
  if (ok)
    popup.customTexts[kOk] = ok;
  if (cancel)
    popup.customTexts[kCancel] = cancel;
}

void MWin::PopupSetButtonTexts3(const char* ok, const char* no, const char* cancel)
{
  PopupSetButtonTexts(ok, cancel);
  if (no)
    popup.customTexts[kNo] = no;
}

void MWin::PopupSetLargeButtons() { popup.buttonWidth = 90.0f; }

void MWin::PopupSetStyle(const char* windowTexBut, const char* titleTexBut, const char* titleFont,
                         const char* buttonTexBut, const char* buttonFont, float buttonRed, float buttonBlue,
                         float buttonGreen, float buttonAlpha, float buttonScaleX, float buttonScaleY, float windowRed,
                         float windowBlue, float windowGreen, float windowAlpha, float titleScaleX, float titleScaleY,
                         int titleAlign)
{
  _MWinPopupStyle& s = popup.style;
  auto id = [](char* field, const char* value) {
    if (!MWinIsIDEmpty(value))
      MWinCopyID(field, value);
  };
  auto value = [](float* field, float v) {
    if (v >= 0.0f)
      *field = v;
  };
  id(s.windowTexBut, windowTexBut);
  id(s.titleTexBut, titleTexBut);
  id(s.titleFont, titleFont);
  id(s.buttonTexBut, buttonTexBut);
  id(s.buttonFont, buttonFont);
  value(&s.buttonTextColour.red, buttonRed);
  value(&s.buttonTextColour.blue, buttonBlue);
  value(&s.buttonTextColour.green, buttonGreen);
  value(&s.buttonTextColour.alpha, buttonAlpha);
  value(&s.buttonScaleX, buttonScaleX);
  value(&s.buttonScaleY, buttonScaleY);
  value(&s.windowColour.red, windowRed);
  value(&s.windowColour.blue, windowBlue);
  value(&s.windowColour.green, windowGreen);
  value(&s.windowColour.alpha, windowAlpha);
  value(&s.titleScaleX, titleScaleX);
  value(&s.titleScaleY, titleScaleY);
  if (titleAlign >= 0)
    s.titleAlign = titleAlign;
}

void MWin::PopupGetTextSetOptions(int inputKind, char password, char capitals)
{
  popup.textInputKind = inputKind;
  popup.textPassword = password;
  popup.textCapitals = capitals;
}

void MWin::PopupRegisterWithEngine(char on)
{
  static const EngGoOnlineToolkit kToolkit = {AskOkCancel, Flash};
  VariousSetToolkit(on ? &kToolkit : nullptr);
}
