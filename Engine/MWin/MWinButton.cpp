// MWinButton.cpp - the core every button kind shares.
//
//   1. Construction and destruction
//   2. Geometry and layout
//   3. Texts, font, colours and looks
//   4. Visibility and focus
//   5. Press path
//   6. Input operations
//   7. Drawing
#include "EngMisc.h"
#include "MWinButton.h"

#include "EngFont.h"
#include "EngLanguages.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinCollection.h"
#include "MWinCollectionController.h"
#include "MWinDraw.h"
#include "MWinFonts.h"
#include "MWinGroup.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Texts longer than this are kept but reported.
constexpr size_t kMaxTextLength = 511;

// Where a button was when a delivery began: its root and ids (slots 0 keys, 1 panel keys, 2 presses).
struct StillExistsSlot
{
  char collectionId[MWIN_ID_SIZE];
  char windowId[MWIN_ID_SIZE];
  char buttonId[MWIN_ID_SIZE];
  MWin* mwin;
};
StillExistsSlot g_stillExists[4];

// The standard texture button each kind is drawn with by default.
int DefaultStdTexBut(int type)
{
  switch (type)
  {
  case MWIN_BUTTON_PUSH:
  case MWIN_BUTTON_CHECKBOX: return MWIN_STD_TEX_PUSH_BUTTON;
  case MWIN_BUTTON_LABEL:
  case MWIN_BUTTON_PLAIN6:
  case MWIN_BUTTON_TABPANEL: return MWIN_STD_TEX_BUTTON_BACK2;
  case MWIN_BUTTON_TEXTEDIT: return MWIN_STD_TEX_TEXT_EDIT;
  case MWIN_BUTTON_HORZ_SCROLLBAR:
  case MWIN_BUTTON_COLOUR:
  case MWIN_BUTTON_RANGE_SLIDER: return MWIN_STD_TEX_SCROLL_BACK;
  case MWIN_BUTTON_VERT_SCROLLBAR: return MWIN_STD_TEX_VSCROLL_BACK;
  case MWIN_BUTTON_LIST:
  case MWIN_BUTTON_CHOICE: return MWIN_STD_TEX_CHOICE;
  case MWIN_BUTTON_PANEL: return MWIN_STD_TEX_PANEL;
  default: return MWIN_STD_TEX_BUTTON_BACK;
  }
}

// Kinds whose own classes must take the controller operations.
bool OwnControllerKind(int type)
{
  return type == MWIN_BUTTON_HORZ_SCROLLBAR || type == MWIN_BUTTON_VERT_SCROLLBAR || type == MWIN_BUTTON_SCRIPT ||
         type == MWIN_BUTTON_TABPANEL;
}

bool PushKind(int type) { return type == MWIN_BUTTON_PUSH || type == MWIN_BUTTON_TITLEBAR; }

char g_insideEnable = 0;
}  // namespace

// ================================================================================================
// 1. Construction and destruction
// ================================================================================================
MWinButton::MWinButton(MWin* mwin_, const char* id_, MWinGroup* group_, int type_, const char* texButId_,
                       const char* text, float x, float y, float w, float h)
{
  DebugAssert(mwin_ != nullptr, ENG_FN, "No mw");
  MWinCopyID(id, id_ ? id_ : "");
  mwin = mwin_;
  DebugAssert(group_ != nullptr, ENG_FN, "No Group");
  DebugAssert(group_->GetWindow() != nullptr, ENG_FN, "No Window");
  group = group_;
  window = group->GetWindow();
  type = type_;
  enabled = visible = navigable = 1;
  shrinkToFit = mwin->GetGeneralSettings().shrinkToFit;
  SetBackTexButToTexBut(texButId_);
  if (type != MWIN_BUTTON_TITLEBAR)
  {
    const _MWinLayoutSettings* layout = GetLayoutSettings();
    if (!layout)
      return;
    if (w < 0.0f)
      w = layout->defaultButtonWidth;
    if (h < 0.0f)
      h = layout->defaultButtonHeight;
  }
  // A negative position centres the button in its window.
  const float areaW = window->GetVirtualWidth() > 0.0f ? window->GetVirtualWidth() : window->GetDimensionP()->width;
  const float areaH =
    window->GetVirtualHeight() > 0.0f ? window->GetVirtualHeight() : window->GetDimensionP()->height;
  if (x < 0.0f)
    x = areaW * 0.5f - w * 0.5f;
  if (y < 0.0f)
    y = areaH * 0.5f - h * 0.5f;
  SetDimension(x, y, w, h);
  SetFont(MWIN_FONT_DEFAULT);
  if (type == MWIN_BUTTON_TITLEBAR || type == MWIN_BUTTON_PUSH || type == MWIN_BUTTON_LABEL ||
      type == MWIN_BUTTON_CHECKBOX)
    active = 1;
  aliveMarker = 1;
  stamp = (unsigned short)(EngMiscRand() % 65533 + 1);
  stampCheck = (unsigned short)(stamp + 1);
  SetText(text);
}

MWinButton::~MWinButton()
{
  MWinCollection* collection = window ? window->GetCollection() : nullptr;
  if (mwin->IsOn() && collection && IsAlive() && active)
    mwin->RemoveAnyQueuedMessagesForButton(this, window, collection);
  if (mwin->GetHighlightButton() == this)
    mwin->ClearHighlightButton();
  if (window)
    window->ForgetButton(this);
  DestroyGraphics();
  aliveMarker = 0;
  stamp = stampCheck = 0;
}

char MWinButton::IsAlive() const { return aliveMarker == 1 && stampCheck == (unsigned short)(stamp + 1); }

// ================================================================================================
// 2. Geometry and layout
// ================================================================================================
const _MWinLayoutSettings* MWinButton::GetLayoutSettings() const
{
  if (!mwin)
    return nullptr;
  return window ? window->GetScreenLayout() : mwin->GetScreenLayout();
}

void MWinButton::SetDimension(float x, float y, float w, float h)
{
  if (const _MWinLayoutSettings* layout = GetLayoutSettings(); layout && type != MWIN_BUTTON_TITLEBAR)
  {
    if (w < 0.0f)
      w = std::max(2.0f, layout->defaultButtonWidth);
    if (h < 0.0f)
      h = std::max(2.0f, layout->defaultButtonHeight);
  }
  layoutRect = {x, y, w, h};
  Relayout();
}

void MWinButton::SetDimensionP(const _Dimension* rect)
{
  if (rect)
    SetDimension(rect->x, rect->y, rect->width, rect->height);
}

void MWinButton::SetPos(float x, float y) { SetDimension(x, y, layoutRect.width, layoutRect.height); }
void MWinButton::SetY(float y) { SetDimension(layoutRect.x, y, layoutRect.width, layoutRect.height); }
void MWinButton::SetHeight(float h) { SetDimension(layoutRect.x, layoutRect.y, layoutRect.width, h); }

void MWinButton::Relayout()
{
  if (!mwin || !mwin->GetTextures())
    return;
  const bool titleButton = window && (window->GetHideButton() == this || window->GetExtraButton() == this ||
                                      type == MWIN_BUTTON_TITLEBAR);
  if (window)
  {
    const _Dimension* client = window->GetDimensionP();
    const float vw = window->GetVirtualWidth(), vh = window->GetVirtualHeight();
    const _Dimension& l = layoutRect;
    if (vw > 0.0f)
    {
      screenRect.x = client->x + l.x / vw * client->width;
      screenRect.width = (l.x + l.width) / vw * client->width + client->x - screenRect.x;
    }
    else
    {
      screenRect.x = client->x + l.x;
      screenRect.width = l.width;
    }
    if (vh > 0.0f && !titleButton)
    {
      screenRect.y = client->y + l.y / vh * client->height;
      screenRect.height = (l.y + l.height) / vh * client->height + client->y - screenRect.y;
    }
    else
    {
      screenRect.y = client->y + l.y;
      screenRect.height = l.height;
    }
  }
  else
    screenRect = layoutRect;
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return;
  if (window)
  {
    screenRect.width = std::max(screenRect.width, 2.0f);
    screenRect.height = std::max(screenRect.height, 2.0f);
  }
  drawRect = screenRect;
  float ex = 0, et = 0, eb = 0;
  if (texBut >= 0 && type != MWIN_BUTTON_PANEL && type != MWIN_BUTTON_SCRIPT &&
      mwin->GetTextures()->GetTexButDrawExtra(texBut, &ex, &et, &eb))
  {
    drawRect.x -= ex;
    drawRect.width += 2.0f * ex;
    drawRect.y -= et;
    drawRect.height += et + eb;
  }
  // The title-bar buttons sit above the window's rectangle and are drawn without crop.
  if (window && !titleButton)
  {
    const _Dimension* clip = window->GetDimensionP();
    if (drawRect.y < clip->y)
    {
      drawRect.height -= clip->y - drawRect.y;
      drawRect.y = clip->y;
    }
    if (drawRect.y + drawRect.height > clip->y + clip->height)
      drawRect.height = clip->y + clip->height - drawRect.y;
    if (drawRect.width > 0.0f && drawRect.x < clip->x)
    {
      drawRect.width -= clip->x - drawRect.x;
      drawRect.x = clip->x;
    }
    if (drawRect.width > 0.0f && drawRect.x + drawRect.width > clip->x + clip->width)
      drawRect.width = clip->x + clip->width - drawRect.x;
    if (drawRect.width <= 0.0f || drawRect.height <= 0.0f)
      drawRect.width = drawRect.height = 0.0f;
  }
  textInset = layout->textInset;
  if ((type == MWIN_BUTTON_PUSH || type == MWIN_BUTTON_LABEL || type == MWIN_BUTTON_HORZ_SCROLLBAR) && texBut >= 0)
    textInset = layout->textInsetFactor * screenRect.width + layout->textInset;
  const _Dimension& s = screenRect;
  onScreen = !(s.y + s.height < 0.0f || s.y > MWIN_VIRTUAL_HEIGHT || s.x + s.width < 0.0f || s.x > MWIN_VIRTUAL_WIDTH);
  DimensionChanged();
}

void MWinButton::DimensionChanged() { RequestRender(); }

bool MWinButton::GetDimension(_Dimension* out) const
{
  if (!out)
    return false;
  *out = layoutRect;
  return true;
}

bool MWinButton::GetScreenDimension(_Dimension* out) const
{
  if (!out)
    return false;
  *out = screenRect;
  return true;
}

bool MWinButton::IsPointerOver() const
{
  return MWinPointInArea(screenRect, mwin->GetPointerX(), mwin->GetPointerY());
}

void MWinButton::MoveMouseToButton()
{
  if (window)
    window->MoveMouseToButton(this);
}

int MWinButton::GetTextureState() const
{
  if (!enabled)
    return MWIN_TEXSTATE_DISABLED;
  if (pressed)
    return MWIN_TEXSTATE_PRESSED;
  return focused ? MWIN_TEXSTATE_MOUSE_OVER : MWIN_TEXSTATE_NORMAL;
}

bool MWinButton::CanTakeFocus()
{
  if (!enabled || !visible || !navigable || type == MWIN_BUTTON_LABEL || type == MWIN_BUTTON_FRAME)
    return false;
  return type != MWIN_BUTTON_PUSH || HasCallback();
}

// ================================================================================================
// 3. Texts, font, colours and looks
// ================================================================================================
void MWinButton::RequestRender() const
{
  if (mwin)
    mwin->RequestRender();
}

void MWinButton::SetText(const char* text)
{
  textFromToken = 0;
  texts[0] = text ? text : "";
  if (texts[0].size() > kMaxTextLength)
    DebugError(ENG_FN, "String too long");
  RequestRender();
}

void MWinButton::SetText2(const char* text)
{
  texts[1] = text ? text : "";
  if (texts[1].size() > kMaxTextLength)
    DebugError(ENG_FN, "String too long");
  RequestRender();
}

void MWinButton::SetTexts(const char* first, const char* second)
{
  SetText(first);
  SetText2(second);
}

char MWinButton::SetTextf(const char* format, ...)
{
  char buffer[611];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
  va_end(args);
  buffer[510] = 0;
  SetText(buffer);
  return 1;
}

const char* MWinButton::GetTextP(int n) const
{
  if (n < 0 || n > 1)
  {
    DebugError(ENG_FN, "Invalid text number %d", n);
    return nullptr;
  }
  if (texts[n].empty())
  {
    DebugError(ENG_FN, n == 0 ? "No text present. Ensure call HasText() first."
                              : "No text present. Ensure call HasText2() first.");
    return nullptr;
  }
  return texts[n].c_str();
}

bool MWinButton::HasText(int n) const
{
  if (n < 0 || n > 1)
  {
    DebugError(ENG_FN, "Invalid text number %d", n);
    return false;
  }
  return !texts[n].empty();
}

char MWinButton::SetTextLanguageToken(const char* newToken)
{
  int subTexts = 0;
  int number = -1;
  if (EngLanguagesIsSetup() && !MWinIsIDEmpty(newToken) && strlen(newToken) < sizeof(token))
    number = EngLanguagesGetTokenNumAndNumSubTextsForToken(newToken, &subTexts);
  if (number < 0)
  {
    textFromToken = 0;
    token[0] = 0;
    tokenNum = -1;
    subTextCount = 0;
    return 0;
  }
  snprintf(token, sizeof(token), "%s", newToken);
  tokenNum = number;
  subTextCount = subTexts;
  textFromToken = 1;
  RequestRender();
  return 1;
}

void MWinButton::ReloadLanguageToken()
{
  if (!token[0])
    return;
  char copy[sizeof(token)];
  snprintf(copy, sizeof(copy), "%s", token);
  SetTextLanguageToken(copy);
  RequestRender();
}

char MWinButton::SetFont(const char* font)
{
  if (MWinIsIDEmpty(font))
  {
    DebugError(ENG_FN, "Font id is empty");
    SetFont(MWIN_FONT_DEFAULT);
    return 0;
  }
  if (font != fontId)
    MWinCopyID(fontId, font);
  if (strcmp(font, MWIN_FONT_DEFAULT) == 0)
    fontNum = -1;
  else if (strcmp(font, MWIN_FONT_NONE) == 0)
    fontNum = -2;
  else
  {
    fontNum = mwin->GetFonts()->GetFontNumFromID(font);
    if (fontNum == -2)
    {
      DebugError(ENG_FN, "User font <%s> not found", font);
      SetFont(MWIN_FONT_DEFAULT);
      return 0;
    }
  }
  RequestRender();
  return 1;
}

EngFont* MWinButton::GetFont() const { return mwin && fontNum >= -1 ? mwin->GetFonts()->GetFont(fontNum) : nullptr; }

void MWinButton::SetTextColour(float red, float green, float blue, float alpha)
{
  if (red >= 0.0f)
    textColour.red = red;
  if (green >= 0.0f)
    textColour.green = green;
  if (blue >= 0.0f)
    textColour.blue = blue;
  if (alpha >= 0.0f)
    textColour.alpha = alpha;
  if (multiplierMode == 1)
    multiplierMode = 2;
  RequestRender();
}

void MWinButton::SetTextColourRGBA(const _ColourRGBA* colour)
{
  if (!colour)
    return;
  textColour = *colour;
  if (multiplierMode == 1)
    multiplierMode = 2;
  RequestRender();
}

void MWinButton::SetTextScale(float x, float y)
{
  textScaleX = x;
  textScaleY = y;
  RequestRender();
}

void MWinButton::SetTextScaleRelative(char relative, char check)
{
  if (check)
    DebugError(ENG_FN, "Check call.");
  textScaleRelative = relative;
}

void MWinButton::SetColourMultiplier(float red, float green, float blue, float alpha)
{
  multiplierMode = 1;
  multiplier = {red, green, blue, alpha};
  RequestRender();
}

void MWinButton::SetColourMultiplierP(const _ColourRGBA* colour)
{
  if (!colour)
  {
    multiplierMode = 0;
    return;
  }
  SetColourMultiplier(colour->red, colour->green, colour->blue, colour->alpha);
}

void MWinButton::SetAlpha(float alpha)
{
  if (alpha == 1.0f && multiplierMode == 0)
  {
    if (multiplier.alpha != 1.0f)
    {
      multiplier.alpha = 1.0f;
      RequestRender();
    }
    return;
  }
  multiplierMode = 1;
  if (multiplier.alpha != alpha)
  {
    multiplier.alpha = alpha;
    RequestRender();
  }
}

char MWinButton::SetBackTexButToTexBut(const char* id_)
{
  MWinTextures* textures = mwin->GetTextures();
  if (MWinIsIDEmpty(id_))
  {
    DebugError(ENG_FN, "No id");
    ClearTexBut();
    return 0;
  }
  defaultTexBut = 0;
  if (strcmp(id_, MWIN_TEXBUT_NONE) == 0)
  {
    ClearTexBut();
    return 1;
  }
  if (id_ != texButId)
    MWinCopyID(texButId, id_);
  if (strcmp(id_, MWIN_TEXBUT_DEFAULT) == 0)
  {
    defaultTexBut = 1;
    texBut = textures->GetStandardTexButNum(DefaultStdTexBut(type));
  }
  else
    texBut = textures->GetTexButNumFromID(id_);
  Relayout();
  return texBut >= 0 || defaultTexBut;
}

void MWinButton::ClearTexBut()
{
  defaultTexBut = 0;
  MWinCopyID(texButId, MWIN_TEXBUT_NONE);
  texBut = -1;
}

_ColourRGBA MWinButton::TextColourForDrawing() const
{
  _ColourRGBA c = textColour;
  if (multiplierMode == 1)
    c = {c.red * multiplier.red, c.green * multiplier.green, c.blue * multiplier.blue, c.alpha * multiplier.alpha};
  if (!enabled)
    c.alpha *= mwin->GetGeneralSettings().disabledTextAlpha;
  return c;
}

void MWinButton::PrepareFont(EngFont* font)
{
  if (!font)
    return;
  float sx = textScaleX, sy = textScaleY;
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (layout && layout->fontScaleX > 0.0f && layout->fontScaleY > 0.0f)
  {
    sx *= layout->fontScaleX;
    sy *= layout->fontScaleY;
  }
  if (textScaleRelative)
  {
    sx *= EngScreenInvRatioX;
    sy *= EngScreenInvRatioY;
  }
  if (window && window->GetVirtualWidth() > 0.0f && window->GetVirtualHeight() > 0.0f)
  {
    sx *= EngInterfaceScaleX;
    sy *= EngInterfaceScaleY;
  }
  font->SetScale(sx, sy);
  const _ColourRGBA c = TextColourForDrawing();
  font->SetColour(&c);
}

// ================================================================================================
// 4. Visibility and focus
// ================================================================================================
void MWinButton::Hide()
{
  if (focused)
    LoseFocus();
  if (visible)
  {
    visible = 0;
    RequestRender();
  }
}

void MWinButton::Enable()
{
  if (enabled || g_insideEnable)
    return;
  g_insideEnable = 1;
  enabled = 1;
  if (visible && window && IsPointerOver())
    window->HandleMouseMove();
  RequestRender();
  g_insideEnable = 0;
}

void MWinButton::Disable()
{
  if (!enabled)
    return;
  if (focused)
    LoseFocus();
  enabled = 0;
  RequestRender();
}

char MWinButton::SetDefaultButtonForParentWindow()
{
  if (!window)
  {
    DebugError(ENG_FN, "No parent");
    return 0;
  }
  window->SetDefaultButton(this);
  return 1;
}

char MWinButton::SetEscapeButtonForParentWindow()
{
  if (!window)
  {
    DebugError(ENG_FN, "No parent");
    return 0;
  }
  window->SetEscapeButton(this);
  return 1;
}

char MWinButton::SetFocusButtonForParentWindow()
{
  if (!window)
  {
    DebugError(ENG_FN, "No parent");
    return 0;
  }
  window->SetFocusButton(this);
  return 1;
}

char MWinButton::IsHideButtonOfParentWindow() const
{
  if (!window)
  {
    DebugError(ENG_FN, "No parent");
    return 0;
  }
  return window->GetHideButton() == this;
}

void MWinButton::GainFocus()
{
  if (focused)
    return;
  focused = 1;
  RequestRender();
}

void MWinButton::LoseFocus()
{
  if (type == MWIN_BUTTON_TEXTEDIT)
    textEditing = 0;
  if (type == MWIN_BUTTON_LIST)
    listOpen = 0;
  CancelPress();
  captureState = 0;
  if (focused)
  {
    focused = 0;
    RequestRender();
  }
}

char MWinButton::IsCapturingInput()
{
  if (!active || !focused)
    return 0;
  switch (type)
  {
  case MWIN_BUTTON_TEXTEDIT: return textEditing;
  case MWIN_BUTTON_LIST: return listOpen;
  case MWIN_BUTTON_PANEL: return captureState != 0;
  default: return 0;
  }
}

// ================================================================================================
// 5. Press path
// ================================================================================================
char MWinButton::SetCallback(MWinButtonCallback callback, int a, int b, char check)
{
  if (check && callback && window && window->GetController(0))
  {
    DebugError(ENG_FN, "Use controller");
    return 0;
  }
  ClearCallbacks();
  callbackA = callback;
  callbackArgA = a;
  callbackArgB = b;
  callbackSet = 1;
  return 1;
}

char MWinButton::SetCallback(MWinButtonCallbackB callback, int a, int b, void* data, char check)
{
  if (check && callback && window && window->GetController(0))
  {
    DebugError(ENG_FN, "Use controller");
    return 0;
  }
  ClearCallbacks();
  callbackB = callback;
  callbackArgA = a;
  callbackArgB = b;
  callbackData = data;
  callbackSet = 1;
  return 1;
}

char MWinButton::SetPlainCallback(MWinPlainDataCallback callback, void* data)
{
  if (callback && window && window->GetController(0))
  {
    DebugError(ENG_FN, "Use controller");
    return 0;
  }
  ClearCallbacks();
  callbackPlainData = callback;
  callbackData = data;
  callbackSet = 1;
  return 1;
}

char MWinButton::SetPlainCallback(MWinPlainCallback callback)
{
  if (callback && window && window->GetController(0))
  {
    DebugError(ENG_FN, "Use controller");
    return 0;
  }
  ClearCallbacks();
  callbackPlain = callback;
  callbackSet = 1;
  return 1;
}

void MWinButton::ClearCallbacks()
{
  callbackA = nullptr;
  callbackPlain = nullptr;
  callbackPlainData = nullptr;
  callbackB = nullptr;
  callbackData = nullptr;
  callbackArgA = callbackArgB = 0;
  callbackSet = 0;
}

void MWinButton::SetExtraRenderCallback(MWinExtraRenderCallback callback, int value, void* context)
{
  extraRender = callback;
  extraRenderValue = value;
  extraRenderContext = context;
}

void MWinButton::FillCallbackInfo(_MWinButtonCallbackInfo* info) const
{
  if (!info)
    return;
  memset(info, 0, sizeof(*info));
  MWinCopyID(info->buttonId, id);
  if (window)
    MWinCopyID(info->windowId, window->GetID());
  info->button = const_cast<MWinButton*>(this);
}

char MWinButton::HasCallback() const
{
  return (window && window->GetController(0)) || callbackA || callbackPlain || callbackPlainData || callbackB;
}

char MWinButton::CallCallbacks(_MWinButtonCallbackInfo* info)
{
  // The callback may remove this button's screen: the guard keeps it in memory until the outermost
  // dispatch ends, and the ids remembered in slot 2 tell whether it still exists afterwards.
  MWin::DispatchGuard guard(mwin);
  const int kind = type;
  _MWinButtonCallbackInfo local;
  if (!info)
  {
    FillCallbackInfo(&local);
    info = &local;
  }
  FillStillExistsCheckInfo(2);
  if (MWinCollectionController* controller = window ? window->GetController(0) : nullptr)
  {
    if (controller->ButtonsCallback(this, info) && kind == MWIN_BUTTON_PUSH)
      MWinPlaySound(MWIN_SOUND_PRESS);
  }
  else
  {
    if (callbackA)
      callbackA(mwin, info, callbackArgA, callbackArgB);
    else if (callbackPlain)
      callbackPlain();
    else if (callbackPlainData)
      callbackPlainData(callbackData);
    else if (callbackB)
      callbackB(mwin, info, callbackArgA, callbackArgB, callbackData);
    else
      return 0;
    if (kind == MWIN_BUTTON_PUSH)
      MWinPlaySound(MWIN_SOUND_PRESS);
  }
  if (!DoWeStillExist(2))
    return 0;
  RequestRender();
  return 1;
}

void MWinButton::FillStillExistsCheckInfo(int slot)
{
  if (slot < 0 || slot > 3)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  StillExistsSlot& s = g_stillExists[slot];
  memset(&s, 0, sizeof(s));
  s.mwin = mwin;
  MWinCopyID(s.buttonId, id);
  if (window)
  {
    MWinCopyID(s.windowId, window->GetID());
    if (window->GetCollection())
      MWinCopyID(s.collectionId, window->GetCollection()->GetID());
  }
}

char MWinButton::DoWeStillExist(int slot)
{
  if (slot < 0 || slot > 3)
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  const StillExistsSlot& s = g_stillExists[slot];
  if (!s.mwin || MWinIsIDEmpty(s.collectionId) || MWinIsIDEmpty(s.windowId) || MWinIsIDEmpty(s.buttonId))
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  return s.mwin->IsOn() && s.mwin->GetButtonFromIDs(s.collectionId, s.windowId, s.buttonId, 0) == this && IsAlive();
}

// ================================================================================================
// 6. Input operations
// ================================================================================================
char MWinButton::Tick()
{
  if (!active || !enabled || !visible)
    return 0;
  if (focused && CanTakeFocus())
    mwin->SetControllerHighlight(this, &screenRect);
  return 0;
}

char MWinButton::CreateGraphics()
{
  Relayout();
  return 1;
}

char MWinButton::HandleMouseButton(int button, char down, int unused)
{
  if (!active)
    return 0;
  if (!focused || !enabled || !visible)
  {
    pressed = 0;
    captureState = 0;
    return 0;
  }
  if (button != 0)
    return 0;
  RequestRender();
  if (captureState && !down)
  {
    captureState = 0;
    return 0;
  }
  if (down)
  {
    pressed = 1;
    if (pressOnDown)
      CallCallbacks(nullptr);
    return 1;
  }
  if (pressed)
  {
    pressed = 0;
    if (type == MWIN_BUTTON_TEXTEDIT)
      textEditing = 1;
    else
      CallCallbacks(nullptr);
  }
  return 1;
}

char MWinButton::HandleDoubleClick(int button) { return 0; }

void MWinButton::CancelPress()
{
  if (!active)
    return;
  pressed = 0;
  captureState = 0;
}

char MWinButton::HandleMouseMove()
{
  if (!active || !visible)
    return 0;
  if (type != MWIN_BUTTON_PANEL)
    captureState = 0;
  return 0;
}

char MWinButton::HandleMouseWheel(int steps)
{
  if (!active || !focused || !visible)
    return 0;
  return wheelCallback ? wheelCallback(steps) : 0;
}

char MWinButton::HandleKeyDown(int key)
{
  if (!active || !focused || !visible)
    return 0;
  FillStillExistsCheckInfo(0);
  char handled = 0;
  if (PushKind(type) && (key == MWIN_KEY_ENTER || key == MWIN_KEY_SPACE))
  {
    _MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    handled = CallCallbacks(&info);
  }
  if (!DoWeStillExist(0))
    return handled;
  if (handled)
    return 1;
  return keyCallback ? keyCallback(key, this) : 0;
}

char MWinButton::HandleChar(unsigned char character) { return 0; }

char MWinButton::HandleKeyUp(int key) { return 0; }

char MWinButton::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (!data || !active || !focused || !visible)
    return 0;
  if (OwnControllerKind(type))
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  if (!PushKind(type))
    return 0;
  const bool press = data->kind == MWIN_CI_A || data->kind == MWIN_CI_X;
  if (data->pressed)
  {
    if (data->repeated)
      return data->kind == MWIN_CI_Y;
    if (press)
      return HandleKeyDown(MWIN_KEY_ENTER);
    if (data->kind == MWIN_CI_Y)
      return HandleKeyDown(MWIN_KEY_ESCAPE);
    return 0;
  }
  if (press)
    return HandleKeyUp(MWIN_KEY_ENTER);
  if (data->kind == MWIN_CI_Y)
    return HandleKeyUp(MWIN_KEY_ESCAPE);
  return 0;
}

char MWinButton::HandleControllerRightStickInput(const _Vector2d* stick)
{
  if (!stick || !active || !focused || !visible)
    return 0;
  if (OwnControllerKind(type))
    DebugErrorCode(ENG_FN, IERR);
  return 0;
}

// ================================================================================================
// 7. Drawing
// ================================================================================================
char MWinButton::TurnOnCrop()
{
  if (!MWinCanDraw() || drawRect.height <= 0.0f)
    return 0;
  if (type == MWIN_BUTTON_LABEL && texBut < 0)
    return 1;
  if (mwin->IsCropOn())
    MWinCropOn(drawRect);
  return 1;
}

void MWinButton::TurnOffCrop()
{
  if (!MWinCanDraw() || drawRect.height <= 0.0f || (type == MWIN_BUTTON_LABEL && texBut < 0))
    return;
  if (mwin->IsCropOn())
    MWinCropOff();
}

void MWinButton::Render()
{
  if (!onScreen || !visible || (multiplierMode && multiplier.alpha == 0.0f))
    return;
  if (!TurnOnCrop())
    return;
  const int state = GetTextureState();
  RenderBack(state);
  RenderText(state);
  if (extraRender && type != MWIN_BUTTON_PANEL)
    extraRender(this, &screenRect, state, extraRenderValue, extraRenderContext);
  TurnOffCrop();
}

void MWinButton::RenderNoCrop()
{
  if (!onScreen)
    return;
  const int state = GetTextureState();
  RenderBack(state);
  RenderText(state);
  if (extraRender)
    extraRender(this, &screenRect, state, extraRenderValue, extraRenderContext);
}

void MWinButton::RenderBack(int state) { DrawBack(state, &screenRect); }

void MWinButton::DrawBack(int state, const _Dimension* rect)
{
  if (texBut >= 0)
    mwin->GetTextures()->DrawTexButArea(texBut, state, rect, multiplierMode ? &multiplier : nullptr);
}

void MWinButton::RenderText(int state)
{
  EngFont* font = GetFont();
  if (!font)
    return;
  PrepareFont(font);
  if (wordWrap && HasText(0))
    mwin->DrawMultilineTextInArea(fontNum, textAlign, textInset, &screenRect, nullptr, texts[0].c_str(), 0);
  else
    DrawTextLines();
}

void MWinButton::DrawTextLines()
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return;
  const char* first = nullptr;
  const char* second = nullptr;
  if (textFromToken)
  {
    if (subTextCount >= 1 && subTextCount <= 2)
      first = EngLanguagesGetString(tokenNum, 0);
    if (subTextCount == 2)
      second = EngLanguagesGetString(tokenNum, 1);
  }
  else
  {
    if (!texts[0].empty())
      first = texts[0].c_str();
    if (first && !texts[1].empty())
      second = texts[1].c_str();
  }
  if (!first)
    return;
  if (!second)
  {
    mwin->DrawTextInDimension(fontNum, textAlign, textInset, &screenRect, nullptr, first, 0, 0, shrinkToFit);
    return;
  }
  float d = -layout->twoLineOffset * textScaleY;
  if (layout->fontScaleY > 0.0f)
    d *= layout->fontScaleY;
  _Dimension upper = screenRect, lower = screenRect;
  upper.y += d;
  lower.y -= d;
  mwin->DrawTextInDimension(fontNum, textAlign, textInset, &upper, nullptr, first, 0, 0, shrinkToFit);
  mwin->DrawTextInDimension(fontNum, textAlign, textInset, &lower, nullptr, second, 0, 0, shrinkToFit);
}
