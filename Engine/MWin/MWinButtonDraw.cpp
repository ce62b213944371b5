// MWinButtonDraw.cpp - how a button draws itself: background, the kind's content, text, then the extra
// render callback, all inside the crop of its draw rectangle; and the plain kinds (push button, label,
// title-bar button and the kinds without content of their own), which are only a background and one or
// two lines of text.
#include "MWinButton.h"

#include "EngDevice.h"
#include "EngFont.h"
#include "EngLanguages.h"
#include "EngTexture.h"
#include "MWin.h"
#include "MWinDraw.h"
#include "MWinWindow.h"

#include <algorithm>

char MWinButton::TurnOnCrop()
{
  if (!MWinCanDraw() || drawRect.height <= 0.0f)
    return 0;
  // A bare label is not cut at its rectangle: a long text may run past it.
  if (type == MWIN_BUTTON_LABEL && texBut < 0 && !customTexturesOn && picture.kind == 0)
    return 1;
  if (mwin->IsCropOn())
    MWinCropOn(drawRect);
  return 1;
}

void MWinButton::TurnOffCrop()
{
  if (!MWinCanDraw() || drawRect.height <= 0.0f)
    return;
  if (type == MWIN_BUTTON_LABEL && texBut < 0 && !customTexturesOn && picture.kind == 0)
    return;
  if (mwin->IsCropOn())
    MWinCropOff();
}

char MWinButton::TurnOnCropRect(const _Dimension* rect)
{
  if (!MWinCanDraw() || !window)
    return 0;
  if (!mwin->IsCropOn())
    return 1;
  const _Dimension* client = window->GetDimensionP();
  _Dimension crop = rect ? *rect : *client;
  // Clipped at the top left to the window's client area.
  if (crop.x < client->x)
  {
    crop.width -= client->x - crop.x;
    crop.x = client->x;
  }
  if (crop.y < client->y)
  {
    crop.height -= client->y - crop.y;
    crop.y = client->y;
  }
  crop.width = std::max(crop.width, 0.0f);
  crop.height = std::max(crop.height, 0.0f);
  MWinCropOn(crop);
  return 1;
}

char MWinButton::TurnOnCropRect(float x, float y, float w, float h)
{
  const _Dimension rect = {x, y, w, h};
  return TurnOnCropRect(&rect);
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

void MWinButton::RenderBack(int state)
{
  switch (type)
  {
  case MWIN_BUTTON_LIST: ListRenderBack(state); return;
  case MWIN_BUTTON_CHOICE: ChoiceRenderBack(state); return;
  case MWIN_BUTTON_PANEL: PanelRenderBack(state); return;
  default: break;
  }
  DrawBack(state, &screenRect);
  if (type == MWIN_BUTTON_CHECKBOX)
    CheckboxRenderBox(state);
  PictureRender(state);
}

void MWinButton::RenderText(int state)
{
  EngFont* font = GetFont();
  if (!font)
    return;
  PrepareFont(font);
  switch (type)
  {
  case MWIN_BUTTON_TEXTEDIT: TextEditRenderText(); return;
  case MWIN_BUTTON_LIST: ListRenderText(); return;
  case MWIN_BUTTON_CHECKBOX: CheckboxRenderText(); return;
  case MWIN_BUTTON_CHOICE: ChoiceRenderText(); return;
  case MWIN_BUTTON_PANEL: PanelRenderText(); return;
  default: break;
  }
  if (wordWrap && HasText(0))
    mwin->DrawMultilineTextInArea(fontNum, textAlign, textInset, &screenRect, nullptr, texts[0].c_str(), 0);
  else
    DrawTextLines();
}

void MWinButton::DrawTextLines(const _Dimension* rect)
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return;
  if (!rect)
    rect = &screenRect;
  const char* first = nullptr;
  const char* second = nullptr;
  if (textFromToken)
  {
    if (subTextCount == 1 || subTextCount == 2)
      first = GetSubText(0);
    if (subTextCount == 2)
      second = GetSubText(1);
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
    mwin->DrawTextInDimension(fontNum, textAlign, textInset, rect, nullptr, first, 0, 0, shrinkToFit);
    return;
  }
  // The first line above the centre, the second as far below it.
  float d = -layout->twoLineOffset * textScaleY;
  if (layout->fontScaleY > 0.0f)
    d *= layout->fontScaleY;
  _Dimension upper = *rect, lower = *rect;
  upper.y += d;
  lower.y -= d;
  mwin->DrawTextInDimension(fontNum, textAlign, textInset, &upper, nullptr, first, 0, 0, shrinkToFit);
  mwin->DrawTextInDimension(fontNum, textAlign, textInset, &lower, nullptr, second, 0, 0, shrinkToFit);
}

void MWinButton::DrawTexture(EngTexture* texture, const _Dimension& rect, const float* uv, const _ColourRGBA& colour,
                             int state)
{
  if (!texture)
    return;
  if (MWinDrawRecorder* recorder = MWinGetDrawRecorder())
  {
    recorder->Quad(-1, state, -1, rect, {uv[0], uv[1], uv[2], uv[3]}, colour);
    return;
  }
  if (!MWinGetDrawDevice() || !texture->IsCreated())
    return;
  texture->PositionRatioed(&rect);
  texture->DrawPartWithColour(uv[0], uv[1], uv[2], uv[3], &colour);
}
