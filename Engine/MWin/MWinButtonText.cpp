// MWinButtonText.cpp - what a button shows apart from its kind's content: texts and language tokens,
// font, text colour and scale, the colour multiplier, texture buttons and custom state textures, and
// visibility, enabled state and the window's default, escape and focus buttons.
//
// Every setter that changes what is shown asks the root for a redraw (the program renders on demand).
//
//   1. Texts and language tokens
//   2. Font, colour, scale
//   3. Texture buttons and custom textures
//   4. Visibility and the window's buttons
#include "MWinButton.h"

#include "EngFont.h"
#include "EngLanguages.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Texts longer than this are kept but reported.
constexpr size_t kMaxTextLength = 511;

// Set while Enable runs on one button and shared by all of them: an Enable called from inside that
// run, on this or another button, returns at once and changes nothing.
char g_insideEnable = 0;

// The standard texture button each kind is drawn with by default.
int DefaultStdTexBut(int type)
{
  // The result is a standard texture number, which SetBackTexButToTexBut still has to turn into a
  // texture button number. Kinds not listed take the plain button back.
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

bool EntryKind(int type)
{
  return type == MWIN_BUTTON_LIST || type == MWIN_BUTTON_CHOICE || type == MWIN_BUTTON_PANEL;
}
}  // namespace

// ================================================================================================
// 1. Texts and language tokens
// ================================================================================================
void MWinButton::RequestRender() const
{
  // Setters may run on a button that has no root; the redraw request is then dropped.
  if (mwin)
    mwin->RequestRender();
}

void MWinButton::SetText(const char* text)
{
  // From here GetShownText returns texts[0] instead of the token's string. The token itself stays
  // stored, so ReloadLanguageToken can switch back to it; SetTextLanguageToken(nullptr) drops it
  // for good.
  textFromToken = 0;
  texts[0] = text ? text : "";
  if (texts[0].size() > kMaxTextLength)
    DebugError(ENG_FN, "String too long");
  RequestRender();
}

void MWinButton::SetText2(const char* text)
{
  // Unlike SetText this leaves textFromToken alone: while a token is on, the second text is stored
  // but the token's second string is shown.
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
  // The text is cut at 510 characters whatever the buffer could hold, so SetText never reports a
  // length from here. A 700 character result is first cut to 610 by vsnprintf and then to 510.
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
  // Only the button's own texts are looked at. With a token on, GetShownText can return a string
  // while this returns null.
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

const char* MWinButton::GetSubText(int n) const
{
  // tokenNum and subTextCount are set together by SetTextLanguageToken, and n must stay below that
  // count: a token with one string gives null for n = 1.
  if (!textFromToken || tokenNum < 0 || n < 0 || n >= subTextCount)
    return nullptr;
  return EngLanguagesGetString(tokenNum, n);
}

const char* MWinButton::GetShownText(int n) const
{
  // The result is never null: a wrong number or an absent token string becomes "". Callers rely on
  // this and read the first character without a test.
  if (n < 0 || n > 1)
    return "";
  if (textFromToken)
  {
    const char* sub = GetSubText(n);
    return sub ? sub : "";
  }
  return texts[n].c_str();
}

char MWinButton::SetTextLanguageToken(const char* newToken)
{
  int subTexts = 0;
  int number = -1;
  // The empty test must stay ahead of strlen, because callers such as ChoiceSetStrings pass null
  // to drop a token. The length must leave room for the terminator; a token that does not fit ends
  // up like an unknown one, with number still -1.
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
  // The caller may pass the button's own token buffer, and snprintf must not copy a buffer onto
  // itself.
  if (newToken != token)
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
  // Entries taken from a token keep showing the chosen entry as the button's own text.
  const bool entries = EntryKind(type) && (list.tokenMode || choice.tokenMode);
  char copy[sizeof(token)];
  snprintf(copy, sizeof(copy), "%s", token);
  SetTextLanguageToken(copy);
  if (entries)
  {
    // SetTextLanguageToken has just turned token display on, which would show the first string
    // instead of the chosen entry. A list and an arrow choice then refresh their text from the
    // reloaded token; a segment choice needs nothing, as it asks for its entries at each draw.
    textFromToken = 0;
    if (type == MWIN_BUTTON_LIST)
      ListSetPos(list.position, 0);
    else if (type == MWIN_BUTTON_CHOICE && choice.arrowMode)
      SetText(ChoiceGetEntryText(choice.selected));
  }
  RequestRender();
}

float MWinButton::GetTextWidth()
{
  EngFont* font = GetFont();
  if (wordWrap || fontNum == -2 || !font)
    return 0.0f;
  const char* text = GetShownText(0);
  if (!text[0])
    return 0.0f;
  // The font comes from the root's fonts and carries its own scale, so this button's scale has to
  // be set before measuring. Wrapped text has no single width and has already returned 0.
  PrepareFont(font);
  return font->GetStringWidth(text);
}

char MWinButton::GetMultilineTextSize(int* lines, float* height)
{
  // Both results are cleared first, so a caller who ignores the return value still reads zero.
  if (lines)
    *lines = 0;
  if (height)
    *height = 0.0f;
  EngFont* font = GetFont();
  const char* text = GetShownText(0);
  if (!wordWrap || !font || !text[0])
    return 0;
  PrepareFont(font);
  // The wrapping width loses the inset on both sides: a 200 wide button with inset 5 at interface
  // scale 2 wraps at 180. Line count and height are filled in by the same font routine that lays
  // out wrapped text.
  font->DrawMultilineText(screenRect.x, screenRect.y, screenRect.width - 2.0f * textInset * EngInterfaceScaleX,
                          screenRect.height, textAlign, 0, text, 0, 0, nullptr, height, lines, nullptr);
  return 1;
}

// ================================================================================================
// 2. Font, colour, scale
// ================================================================================================
char MWinButton::SetFont(const char* font)
{
  if (MWinIsIDEmpty(font))
  {
    DebugError(ENG_FN, "Font id is empty");
    SetFont(MWIN_FONT_DEFAULT);
    return 0;
  }
  // A caller may hand in fontId itself, which needs no copy.
  if (font != fontId)
    MWinCopyID(fontId, font);
  if (strcmp(font, MWIN_FONT_DEFAULT) == 0)
    fontNum = -1;
  else if (strcmp(font, MWIN_FONT_NONE) == 0)
    fontNum = -2;
  else
  {
    fontNum = mwin->GetFonts()->GetFontNumFromID(font);
    // The lookup answers -2 for an unknown id, the same number that means "no font" here. The
    // fallback matches the default id and does no lookup, so it does not come back to this point;
    // the return value still tells the caller that the font was refused.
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

// -1 is the default font and is passed on; -2 means no font and gives null, which callers must
// test.
EngFont* MWinButton::GetFont() const { return mwin && fontNum >= -1 ? mwin->GetFonts()->GetFont(fontNum) : nullptr; }

void MWinButton::SetTextColour(float red, float green, float blue, float alpha)
{
  // A negative component keeps the present value: (-1, -1, -1, 0.5) changes only the alpha.
  if (red >= 0.0f)
    textColour.red = red;
  if (green >= 0.0f)
    textColour.green = green;
  if (blue >= 0.0f)
    textColour.blue = blue;
  if (alpha >= 0.0f)
    textColour.alpha = alpha;
  // Mode 2 frees the text from the multiplier: TextColourForDrawing applies it in mode 1 only,
  // while DrawBack and PictureRender apply it in any non-zero mode. A colour set after the
  // multiplier is thus drawn as given.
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

void MWinButton::SetTextAlpha(float alpha)
{
  // The multiplier mode is kept, so in mode 1 both alphas count: 0.5 here under a multiplier alpha
  // of 0.5 draws at 0.25.
  textColour.alpha = alpha;
  RequestRender();
}

void MWinButton::SetTextScale(float x, float y)
{
  textScaleX = x;
  textScaleY = y;
  RequestRender();
}

void MWinButton::SetTextScaleP(const _Vector2d* scale)
{
  if (scale)
    SetTextScale(scale->x, scale->y);
  else
    SetTextScale(1.0f, 1.0f);
}

void MWinButton::GetTextScale(float* x, float* y) const
{
  if (x)
    *x = textScaleX;
  if (y)
    *y = textScaleY;
}

void MWinButton::SetTextScaleRelative(char relative, char check)
{
  if (check)
    DebugError(ENG_FN, "Check call.");
  textScaleRelative = relative;
}

void MWinButton::SetTextAlign(int align)
{
  textAlign = char(align);
  RequestRender();
}

void MWinButton::SetWordWrap(char on)
{
  wordWrap = on;
  RequestRender();
}

void MWinButton::SetColourMultiplier(float red, float green, float blue, float alpha)
{
  // Mode 1 tints the text as well as the background, and undoes the exemption an earlier
  // SetTextColour gave the text.
  multiplierMode = 1;
  multiplier = {red, green, blue, alpha};
  RequestRender();
}

void MWinButton::SetColourMultiplierP(const _ColourRGBA* colour)
{
  if (!colour)
  {
    // Only the mode is reset. The stored multiplier keeps its values, and SetAlpha later replaces
    // just its alpha.
    multiplierMode = 0;
    return;
  }
  SetColourMultiplier(colour->red, colour->green, colour->blue, colour->alpha);
}

void MWinButton::SetAlpha(float alpha)
{
  // Full alpha on a button without a multiplier must not switch one on. Once a multiplier is on,
  // alpha 1 takes the lower path and the mode stays 1.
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
  // An unchanged alpha asks for no redraw, so repeated calls with one value do not keep the
  // program rendering.
  if (multiplier.alpha != alpha)
  {
    multiplier.alpha = alpha;
    RequestRender();
  }
}

_ColourRGBA MWinButton::TextColourForDrawing() const
{
  // Works on a copy, so the stored colour survives. The factors add up: text alpha 1 under a
  // multiplier alpha of 0.5, on a disabled button with disabledTextAlpha 0.4, is drawn at 0.2.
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
  // Both layout factors must be positive or neither is used. All scales multiply: text scale 1.5,
  // layout 2 and interface 0.5 give 1.5.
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
  sx *= InterfaceScaleX();
  sy *= InterfaceScaleY();
  font->SetScale(sx, sy);
  const _ColourRGBA c = TextColourForDrawing();
  font->SetColour(&c);
}

// ================================================================================================
// 3. Texture buttons and custom textures
// ================================================================================================
char MWinButton::SetBackTexButToTexBut(const char* id_)
{
  MWinTextures* textures = mwin->GetTextures();
  if (MWinIsIDEmpty(id_))
  {
    DebugError(ENG_FN, "No id");
    ClearTexBut();
    return 0;
  }
  // Cleared before the cases are told apart; only the default id sets it again below.
  defaultTexBut = 0;
  if (strcmp(id_, MWIN_TEXBUT_NONE) == 0)
  {
    ClearTexBut();
    return 1;
  }
  // DrawBack prefers custom textures while this flag is on, so the texture button would stay
  // hidden without the reset.
  customTexturesOn = 0;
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
  // An unknown id leaves a negative number and returns 0. The default counts as success even when
  // its standard texture button was not found.
  return texBut >= 0 || defaultTexBut;
}

void MWinButton::ClearTexBut()
{
  customTexturesOn = 0;
  defaultTexBut = 0;
  MWinCopyID(texButId, MWIN_TEXBUT_NONE);
  // -1 makes DrawBack draw no background.
  texBut = -1;
}

char MWinButton::SetCustomTexture(int state, EngTexture* texture, char, float left, float top, float right,
                                  float bottom, float red, float green, float blue, float alpha)
{
  if (state == -1)
    state = MWIN_TEXSTATE_NORMAL;
  if (state < 0 || state >= MWIN_NUM_TEXTURE_STATES)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // Must come before the flag is set below, since it turns customTexturesOn off. It leaves
  // customStates alone, so textures given for other states in earlier calls stay in use.
  ClearTexBut();
  CustomState& s = customStates[state];
  s.texture = texture;
  s.uv[0] = left;
  s.uv[1] = top;
  s.uv[2] = right;
  s.uv[3] = bottom;
  s.colour = {red, green, blue, alpha};
  customTexturesOn = 1;
  Relayout();
  return 1;
}

void MWinButton::SetCustomTextureWhole(EngTexture* texture)
{
  SetCustomTexture(MWIN_TEXSTATE_NORMAL, texture, 0, 0, 0, 1, 1, 1, 1, 1, 1);
}

void MWinButton::DrawBack(int state, const _Dimension* rect)
{
  if (!rect)
    return;
  // The background has one source at a time: the texture button, or the custom state textures once
  // customTexturesOn is set.
  if (!customTexturesOn)
  {
    if (texBut >= 0)
      mwin->GetTextures()->DrawTexButArea(texBut, state, rect, multiplierMode ? &multiplier : nullptr);
    return;
  }
  // A state the program left unset takes state 0's texture.
  const CustomState* s = state >= 0 && state < MWIN_NUM_TEXTURE_STATES ? &customStates[state] : nullptr;
  // The whole record of state 0 is borrowed, with its coordinates and colour, not just the
  // texture.
  if (!s || !s->texture)
    s = &customStates[MWIN_TEXSTATE_NORMAL];
  if (!s->texture)
    return;
  _ColourRGBA colour = s->colour;
  if (multiplierMode)
    colour = {colour.red * multiplier.red, colour.green * multiplier.green, colour.blue * multiplier.blue,
              colour.alpha * multiplier.alpha};
  DrawTexture(s->texture, *rect, s->uv, colour, state);
}

// ================================================================================================
// 4. Visibility and the window's buttons
// ================================================================================================
bool MWinButton::LoseFocusAndSurvive()
{
  // Losing the focus ends an edit or closes a list, which reports; the report may remove the button.
  IdRecord record;
  // The ids are recorded while the button surely exists, to look it up again after the report.
  // When the result is false the caller must return without touching a member.
  CaptureIds(&record);
  MWin::DispatchGuard guard(mwin);
  LoseFocus();
  return StillExists(record);
}

void MWinButton::Hide()
{
  if (focused && !LoseFocusAndSurvive())
    return;
  // Tested only now because the report sent on losing the focus may already have hidden the
  // button.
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
  // Must precede ChoiceUpdateArrows, which shows arrows only on an enabled button.
  enabled = 1;
  if (type == MWIN_BUTTON_CHOICE)
    ChoiceUpdateArrows();
  // A pointer already resting on the button sends no move of its own, so one is replayed for the
  // window to notice the button.
  if (visible && window && IsPointerOver())
    window->HandleMouseMove();
  RequestRender();
  g_insideEnable = 0;
}

void MWinButton::Disable()
{
  if (!enabled)
    return;
  // The focus goes while the button is still enabled, so an edit or open list ends in its normal
  // state.
  if (focused && !LoseFocusAndSurvive())
    return;
  enabled = 0;
  if (type == MWIN_BUTTON_CHOICE)
    ChoiceUpdateArrows();
  RequestRender();
}

bool MWinButton::HasParentWindow(const char* fn) const
{
  // fn is the calling method's name, so the error points at the setter and not at this helper.
  if (!window)
    DebugError(fn, "No parent");
  return window != nullptr;
}

char MWinButton::SetDefaultButtonForParentWindow()
{
  if (!HasParentWindow(ENG_FN))
    return 0;
  window->SetDefaultButton(this);
  return 1;
}

char MWinButton::SetEscapeButtonForParentWindow()
{
  if (!HasParentWindow(ENG_FN))
    return 0;
  window->SetEscapeButton(this);
  return 1;
}

char MWinButton::SetFocusButtonForParentWindow()
{
  if (!HasParentWindow(ENG_FN))
    return 0;
  window->SetFocusButton(this);
  return 1;
}

char MWinButton::IsHideButtonOfParentWindow() const
{
  // Without a parent the first test fails and the window is not read.
  return HasParentWindow(ENG_FN) && window->GetHideButton() == this;
}
