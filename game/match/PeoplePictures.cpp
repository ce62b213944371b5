// PeoplePictures.cpp - loading, animating and drawing the opponents' picture.
#include "PeoplePictures.h"

#include "EngBlend.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngTexture.h"

#include <memory>

namespace
{
constexpr const char* PICTURE_FILES[4] = {"Data/Main/1237.dat", "Data/Main/1238.dat", "Data/Main/1239.dat",
                                          "Data/Main/1240.dat"};
constexpr const char* FRAME_FILE = "Data/Main/1232.dat";
// Where the picture lies (640 x 480 units) and the frame's rectangle before its glow.
constexpr int PICTURE_X = 160, PICTURE_Y = 50, PICTURE_W = 320, PICTURE_H = 220;
constexpr float FRAME_X = 270.0f, FRAME_Y = 300.0f, FRAME_W = 100.0f, FRAME_H = 60.0f;
// Blending type 0: alpha over what is drawn.
constexpr int FRAME_BLENDING = 0;

// The loaded flag is true only while all five textures exist, so drawing needs no separate null
// checks. The wanted flag is independent of it and survives PeoplePicturesFree, which lets a later
// PeoplePicturesLoad bring the textures back.
struct Pictures
{
  std::unique_ptr<EngTexture> quarters[4];
  std::unique_ptr<EngTexture> frame;
  bool loaded = false;
  bool wanted = false;
  float phase[4] = {};  // throb phases: glow, red, green, blue
  float glow = 0.0f;
  float colour[3] = {0.7f, 0.7f, 0.7f};
};
Pictures g_pictures;

std::unique_ptr<EngTexture> Load(const char* path, bool alpha)
{
  auto texture = std::make_unique<EngTexture>();
  // The frame keeps the file's alpha (type 2); the picture is opaque.
  if (!texture->LoadFromFile(path, alpha ? 1 : 0, alpha ? 2 : 9, 0))
  {
    DebugError(ENG_FN, "Could not load the picture <%s>", path);
    return nullptr;
  }
  return texture;
}
}  // namespace

void PeoplePicturesLoad()
{
  Pictures& p = g_pictures;
  if (!p.wanted || p.loaded)
    return;
  bool ok = true;
  // Load stands left of the && so that it runs for each file even after a failure; the log then
  // names every missing picture, not just the first.
  for (int i = 0; i < 4; ++i)
    ok = (p.quarters[i] = Load(PICTURE_FILES[i], false)) != nullptr && ok;
  ok = (p.frame = Load(FRAME_FILE, true)) != nullptr && ok;
  if (!ok)
  {
    // Textures that did load must be dropped here, because PeoplePicturesFree returns early while
    // loaded is false. A later call tries all five again.
    for (auto& q : p.quarters)
      q.reset();
    p.frame.reset();
    return;
  }
  EngTexture_SetPositionsToDrawFourTexturesAsOneRatioed(p.quarters[0].get(), p.quarters[1].get(), p.quarters[2].get(),
                                                        p.quarters[3].get(), PICTURE_X, PICTURE_Y, PICTURE_W,
                                                        PICTURE_H, 0);
  p.loaded = true;
}

void PeoplePicturesFree()
{
  Pictures& p = g_pictures;
  if (!p.loaded)
    return;
  for (auto& q : p.quarters)
    q.reset();
  p.frame.reset();
  p.loaded = false;
}

void PeoplePicturesTick()
{
  Pictures& p = g_pictures;
  const float t = EngMainFrameTime;
  // Four different rates keep the glow and the three colour channels from throbbing in step.
  const float steps[4] = {t * 0.5f, t * 0.2f, t * 0.3f, t * 0.4f};
  float values[4];
  for (int i = 0; i < 4; ++i)
    values[i] = EngMiscThrobUpdate(&p.phase[i], steps[i], nullptr);
  p.glow = values[0];
  // A throb value of 0 gives 0.7 and a value of 1 gives full colour 1.0.
  for (int i = 0; i < 3; ++i)
    p.colour[i] = 0.7f + 0.3f * values[i + 1];
}

void PeoplePicturesRender()
{
  Pictures& p = g_pictures;
  EngDevice* device = EngDeviceGetCurrent();
  if (!p.loaded || !device)
    return;
  // The result is kept so that 2-D mode is restored below only if this call set it up, not when
  // the caller had already done so.
  const bool prepared = device->PrepareFor2DIfNotPrepared(true);
  for (auto& q : p.quarters)
    q->Draw();
  device->EnableBlendingType(FRAME_BLENDING);
  const float s = p.glow;
  // The frame grows about its centre: a glow of 1 moves the corner from (270, 300) to (266, 296)
  // and the size from 100 x 60 to 108 x 68, so the centre stays at (320, 330).
  p.frame->PositionRatioed(FRAME_X - 4.0f * s, FRAME_Y - 4.0f * s, FRAME_W + 8.0f * s, FRAME_H + 8.0f * s);
  p.frame->DrawWithColour(p.colour[0], p.colour[1], p.colour[2], 1.0f);
  device->DisableBlending();
  if (prepared)
    device->RestoreAfter2D();
}

void PeoplePicturesCallback(unsigned kind)
{
  switch (kind)
  {
    case 0:
      // Must be set before the load, which does nothing while the picture is not wanted.
      g_pictures.wanted = true;
      PeoplePicturesLoad();
      break;
    case 1:
      PeoplePicturesFree();
      g_pictures.wanted = false;
      break;
    case 2:
      PeoplePicturesTick();
      break;
    case 3:
      PeoplePicturesRender();
      break;
    default:
      break;
  }
}

bool PeoplePicturesAreLoaded() { return g_pictures.loaded; }
bool PeoplePicturesAreWanted() { return g_pictures.wanted; }
