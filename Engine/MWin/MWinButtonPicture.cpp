// MWinButtonPicture.cpp - a layered picture or an engine texture attached to a button and drawn over its
// background (every kind drawn by the plain path: not lists, choices or panels), inside optional margins
// and, for a texture, with a blending type and texture coordinates. Neither is owned by the button.
#include "MWinButton.h"

#include "EngDevice.h"
#include "EngPicture.h"
#include "EngTexture.h"
#include "MWinDraw.h"

namespace
{
constexpr int kPictureKindPicture = 2;
constexpr int kPictureKindTexture = 4;  // + the blending type
constexpr int kNumBlendingTypes = 19;
}  // namespace

char MWinButton::PictureAttachPictureToButton(EngPicture* picture_, char animate)
{
  if (!picture_)
  {
    DebugError(ENG_FN, "No picture");
    PictureDetach();
    return 0;
  }
  picture.picture = picture_;
  picture.animate = animate;
  picture.kind = kPictureKindPicture;
  picture.texture = nullptr;
  picture.uvOn = 0;
  RequestRender();
  return 1;
}

char MWinButton::PictureAttachTextureToButton(EngTexture* texture, char blendingType)
{
  if (!texture)
  {
    DebugError(ENG_FN, "No texture");
    PictureDetach();
    return 0;
  }
  if (blendingType < 0 || blendingType >= kNumBlendingTypes)
  {
    DebugError(ENG_FN, "Invalid blending type %d", blendingType);
    return 0;
  }
  // It draws as soon as the program creates it.
  if (!texture->IsCreated())
    DebugError(ENG_FN, "Warning: texture is not loaded");
  picture.texture = texture;
  picture.kind = kPictureKindTexture + blendingType;
  picture.picture = nullptr;
  picture.uvOn = 0;
  RequestRender();
  return 1;
}

void MWinButton::PictureDetach()
{
  picture.texture = nullptr;
  picture.picture = nullptr;
  picture.animate = 0;
  picture.kind = 0;
  picture.uvOn = 0;
  picture.marginsOn = 0;
  for (int i = 0; i < 4; ++i)
  {
    picture.uv[i] = 0;
    picture.margins[i] = 0;
  }
  RequestRender();
}

void MWinButton::PictureSetMarginsPercent(float left, float top, float right, float bottom)
{
  // Fixed in units now: a later resize keeps these sizes.
  picture.marginsOn = 1;
  picture.margins[0] = screenRect.width * left / 100.0f;
  picture.margins[1] = screenRect.height * top / 100.0f;
  picture.margins[2] = screenRect.width * right / 100.0f;
  picture.margins[3] = screenRect.height * bottom / 100.0f;
  RequestRender();
}

char MWinButton::PictureSetTextureCoordinates(float left, float top, float right, float bottom)
{
  if (picture.kind < kPictureKindTexture || !picture.texture || !picture.texture->IsCreated())
  {
    DebugError(ENG_FN, "Texture Not Ok");
    return 0;
  }
  picture.uv[0] = left;
  picture.uv[1] = top;
  picture.uv[2] = right;
  picture.uv[3] = bottom;
  picture.uvOn = 1;
  RequestRender();
  return 1;
}

char MWinButton::PictureSetTextureCoordinatesP(const _Dimension* coords)
{
  if (!coords)
    return PictureSetTextureCoordinates(0, 0, 1, 1);
  return PictureSetTextureCoordinates(coords->x, coords->y, coords->width, coords->height);
}

char MWinButton::PictureTick()
{
  if (picture.kind != kPictureKindPicture || !picture.animate || !picture.picture)
    return 0;
  picture.picture->Tick(1.0f);
  return 0;
}

void MWinButton::PictureRender(int state)
{
  if (picture.kind == 0 || !MWinCanDraw())
    return;
  _Dimension area = screenRect;
  if (picture.marginsOn)
    area = {screenRect.x + picture.margins[0], screenRect.y + picture.margins[1],
            screenRect.width - picture.margins[0] - picture.margins[2],
            screenRect.height - picture.margins[1] - picture.margins[3]};
  const _ColourRGBA colour = multiplierMode ? multiplier : _ColourRGBA{1, 1, 1, 1};
  MWinDrawRecorder* recorder = MWinGetDrawRecorder();
  EngDevice* device = MWinGetDrawDevice();
  // The blending state is kept here rather than in the device's single save slot, which a caller
  // around this draw may be holding already.
  char blendOn = 0;
  int blendSource = 0, blendDestination = 0;
  if (device)
    device->GetBlendingState(&blendOn, &blendSource, &blendDestination);
  if (picture.kind == kPictureKindPicture && picture.picture)
  {
    if (recorder)
      recorder->Quad(-1, state, -2, area, {0, 0, 1, 1}, colour);
    else
    {
      picture.picture->SetDrawArea(&area);
      picture.picture->Draw(multiplierMode ? multiplier.alpha : 1.0f);
    }
  }
  else if (picture.kind >= kPictureKindTexture && picture.texture)
  {
    if (device)
      device->EnableBlendingType(picture.kind - kPictureKindTexture);
    static const float kWhole[4] = {0, 0, 1, 1};
    DrawTexture(picture.texture, area, picture.uvOn ? picture.uv : kWhole, colour, state);
  }
  if (device)
    device->SetAlphaBlending(blendOn != 0, blendSource, blendDestination);
}
