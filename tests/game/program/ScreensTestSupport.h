// ScreensTestSupport.h - what the screen manager and menu frame tests share: a scene that records what a
// change of screen asks of it, and the toolkit root (device type 0) with the game's screen manager on.
#pragma once

#include "../../Engine/MWin/MWinTestSupport.h"

#include "CommonCC.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <set>

// Records the scene calls of the last change (Reset between changes).
struct FakeScene : ZorvikScreenScene
{
  std::set<int> shown, hidden;
  int camera = 1000;  // 1000: never set
  int roomLights = 0;
  bool directional = false;
  float light[6] = {};  // x, y, z, diffuse, ambient, specular
  std::vector<EngUInt32> scenesTicked;
  bool userLoaded = false;
  int placements = 0, textRefreshes = 0;
  _Vector3d parked = {0, 0, 0};

  void ShowModel(int slot) override { shown.insert(slot); }
  void HideModel(int slot) override { hidden.insert(slot); }
  void SetScreenCamera(int index) override { camera = index; }
  void SetupRoomLights() override { ++roomLights; }
  void SetDirectionalLight(float x, float y, float z, float diffuse, float ambient, float specular) override
  {
    directional = true;
    const float v[6] = {x, y, z, diffuse, ambient, specular};
    std::copy(v, v + 6, light);
  }
  bool IsUserLoaded() override { return userLoaded; }
  void ResetIntroPlacement() override { ++placements; }
  void RefreshSceneTexts() override { ++textRefreshes; }
  void PlaceParkedObject(const _Vector3d& p) override { parked = p; }
  void TickScreenScene(EngUInt32 screen) override { scenesTicked.push_back(screen); }
  bool Untouched() const
  {
    return shown.empty() && hidden.empty() && camera == 1000 && !roomLights && !directional &&
           !placements && !textRefreshes;
  }
  void Reset() { *this = FakeScene(); }
};

// The toolkit on, the game's screens registered and started on the start screen, the fake scene linked.
class ScreensTest : public MWinTest
{
protected:
  void SetUp() override
  {
    MWinTest::SetUp();
    mwin->GetFonts()->AddUserFontPointer("Main", &mainFont);
    mwin->Startup();
    screens = std::make_unique<ZorvikScreens>(nullptr, mwin.get());
    screens->SetScene(&scene);
    ASSERT_TRUE(screens->SetupAllScreens());
    screens->Start(0, 0);
    scene.Reset();
    TestClearLog();
  }
  void TearDown() override
  {
    screens.reset();
    MWinTest::TearDown();
  }
  // Registers a screen as the player, network and account screen owners do (no record).
  void AddOwnersScreen(EngUInt32 id, MWinCollectionController* controller)
  {
    ASSERT_TRUE(static_cast<MWinScreens*>(screens.get())->AddScreen(id, controller));
  }
  CommonCC* Frame() { return screens->GetCommonCC(); }
  // A click on a shown widget, at a fraction across its middle, delivered as the toolkit delivers it,
  // then a tick.
  void ClickOn(MWinButton* button, float across = 0.5f)
  {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsVisible());
    const _Dimension* r = button->GetScreenDimensionP();
    Click(r->x + r->width * across, r->y + r->height / 2);
    mwin->Tick();
  }

  EngFont mainFont;  // not created: texts are laid out but not drawn
  FakeScene scene;
  std::unique_ptr<ZorvikScreens> screens;
};
