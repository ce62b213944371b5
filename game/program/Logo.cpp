// Logo.cpp - the start-up logo (see Logo.h).
#include "Logo.h"

#include "Camera.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngLanguages.h"
#include "EngLights.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngTexture.h"
#include "Game.h"
#include "GameParts.h"

#include <algorithm>

namespace
{
// Each step of the logo lasts this long: black, fade-in and fade-out.
constexpr double STEP_SECONDS = 0.8;
constexpr double SHOWN_SECONDS = 2.0;
// Where the four quarters stand together (640 by 480 units), their proportions kept.
constexpr int PICTURE_X = 190, PICTURE_Y = 130, PICTURE_W = 260, PICTURE_H = 220;

struct LogoModule
{
  EngTexture textures[4];
  int state = 0;
  float fade = 0;
  double start = 0;
  signed char firstTick = -1;  // 1: the next tick takes the start time; 0 running; -1 no logo
} g_logo;

// The device the game draws with (none before it exists).
EngDevice* Device() { return EngDeviceGetCurrent(); }
}  // namespace

void LogoStart()
{
  GameSetGameState(GAME_STATE_LOGO);
  g_logo.state = LOGO_STATE_FADING_IN;
  g_logo.fade = 0;
  GameParts* parts = main_game->GetParts();
  parts->ForceFullClears();
  parts->TextsHide();
  // The camera stands still while the logo shows: a fixed setting just above the table's centre.
  if (Camera* camera = main_game->GetCamera())
  {
    CameraSetting& s = camera->logoSetting;
    CameraSettingSetDefaults(&s);
    s.kind = 0;
    const float lookAt[3] = {0, 0, 0}, eye[3] = {0, 0.5f, -0.04f};
    std::copy(lookAt, lookAt + 3, s.fixed.lookAt);
    std::copy(eye, eye + 3, s.fixed.eye);
  }
  LogoLoadTextures();
  if (EngDevice* device = Device())
    device->StartDim(g_logo.fade);
  // Two frames at once, so the screen turns black now rather than after the first tick.
  EngMiscRenderFrameNow(1, 1, 0);
  EngMiscRenderFrameNow(1, 1, 0);
  g_logo.firstTick = 1;
}

char LogoLoadTextures()
{
  char ok = 1;
  for (int i = 0; i < 4; ++i)
    ok &= g_logo.textures[i].LoadFromFile(LOGO_FILES[i], 1, 2, 0) ? 1 : 0;
  EngTexture_SetPositionsToDrawFourTexturesAsOneRatioed(&g_logo.textures[0], &g_logo.textures[1], &g_logo.textures[2],
                                                        &g_logo.textures[3], PICTURE_X, PICTURE_Y, PICTURE_W,
                                                        PICTURE_H, 1);
  return ok;
}

void LogoDestroyTextures()
{
  for (EngTexture& t : g_logo.textures)
    t.Destroy();
}

void LogoDestroyIfShowing()
{
  if (!LogoIsRunning())
    return;
  LogoDestroyTextures();
  g_logo.firstTick = -1;
}

char LogoTick()
{
  if (g_logo.firstTick < 0)
    return 1;
  const double now = EngMainGetTime();
  if (g_logo.firstTick == 1)
  {
    g_logo.firstTick = 0;
    g_logo.start = now;
  }
  const double c = (now - g_logo.start) / STEP_SECONDS;
  switch (g_logo.state)
  {
    case LOGO_STATE_FADING_IN:
      g_logo.fade = float(std::max(0.0, c - 1));
      if (g_logo.fade > 1)
      {
        g_logo.fade = 1;
        g_logo.state = LOGO_STATE_SHOWN;
        g_logo.start = now;
      }
      break;
    case LOGO_STATE_SHOWN:
      if (now >= g_logo.start + SHOWN_SECONDS)
      {
        g_logo.state = LOGO_STATE_FADING_OUT;
        g_logo.start = now;
      }
      break;
    case LOGO_STATE_FADING_OUT:
      g_logo.fade = float(1 - c);
      if (g_logo.fade <= 0)
      {
        g_logo.fade = 0;
        g_logo.state = LOGO_STATE_DONE;
      }
      break;
    case LOGO_STATE_DONE:
      LogoEnd();
      return 0;
  }
  // The scene's light follows the picture, with a faint specular of its own.
  const float f = g_logo.fade;
  EngLightsSetDirectionalLightColours(f, f, f, 0.15f * f, 0.15f * f, 0.15f * f);
  return 1;
}

void LogoRender()
{
  for (EngTexture& t : g_logo.textures)
    if (!t.IsCreated())
      return;
  if (g_logo.state <= 0)
    return;
  for (EngTexture& t : g_logo.textures)
    t.Draw();
  if (EngFont* font = main_game ? main_game->GetMainFont() : nullptr)
  {
    font->SetScaleRatioed(1.3f, 1.3f);
    font->SetColour(1, 1, 1, 1);
    font->DrawString(320.0f, 450.0f, 1, 1, EngLanguagesGetString("Logo_Notice"), 1);
    font->SetScale(1, 1);
  }
  if (EngDevice* device = Device())
    device->StartDim(g_logo.fade);
}

void LogoEnd()
{
  if (EngDevice* device = Device())
    device->EndDim();
  LogoDestroyTextures();
  g_logo.firstTick = -1;
  main_game->GetParts()->IntroStart(0);
  main_game->RefreshSceneTexts(1);
}

int LogoGetState() { return g_logo.state; }
float LogoGetFade() { return g_logo.fade; }
bool LogoIsRunning() { return g_logo.firstTick >= 0; }
bool LogoTexturesCreated()
{
  for (EngTexture& t : g_logo.textures)
    if (!t.IsCreated())
      return false;
  return true;
}
