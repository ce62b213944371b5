// ZorvikScreens.h - the game's screen manager: every screen under its four-character identifier with
// its controller, and what each screen does to the 3-D scene behind the menus.
//
// The one subclass of the toolkit's MWinScreens, made by the Game with its MWin. It owns the menu
// frame (CommonCC) and the controllers it makes itself, registers every screen of the screen table
// (ZorvikScreenTable) and keeps for each a ScreenData record: which scene model slots are shown, which
// screen camera is used and how the scene is lit. The record is applied whenever the screen changes
// (hooks PreChanging and PostChanging) through a ZorvikScreenScene, the small seam to the scene's
// models, camera and lights that the game provides and tests fake. Screens change at once (no fade).
//
// A screen's controller is the generated layout's singleton (its Create function is called first), a
// hand-written controller that derives from its layout, or, until that exists, the layout itself
// standing in for it; the screens of the system, the log and the network match have none yet and show
// an empty collection. A screen whose behaviour does not put up the menu frame gets the frame with Back
// and Main Menu from the manager, so every screen can be left. To give a screen its own controller,
// change the make function of its row in ZorvikScreens.cpp.
//
// Screen changes that go through the manager (GoToScreen, GoBack, SetCurrentScreen, Start) first clear
// every controller's stored button pointers (RemoveAllVars); the toolkit's own GotoScreen and GoBack
// skip that, as the menu frame's default actions do.
#pragma once

#include "MenuScreens.h"
#include "ZorvikScreenIds.h"

#include <memory>
#include <span>
#include <vector>

class CommonCC;
class UserScreens;
class Game;
class MWinCollectionController;
class ZorvikScreens;

// Scene model slots 0..16 that a screen shows or hides.
constexpr int ZORVIK_SCREEN_MODEL_SLOTS = 17;
constexpr int ZORVIK_MAX_SCREEN_DATA = 100;

// How the 3-D scene behind one screen looks.
struct ScreenData
{
  EngUInt32 id;
  int camera;  // the camera's screen camera index on this screen (-1: none)
  char modelsA[ZORVIK_SCREEN_MODEL_SLOTS];
  char modelsB[ZORVIK_SCREEN_MODEL_SLOTS];  // a slot is shown when its flag is 1 in A or in B
  float lightX, lightY, lightZ;             // directional light direction (before the device's sign)
  float ambient, diffuse, specular;
  char roomLights;  // 1: the current room's lights, the four light fields unused
};

// What a change of screen does to the scene: the seam to the game's models, camera, room, intro and
// scene texts. Lights default to the engine's light system.
class ZorvikScreenScene
{
public:
  virtual ~ZorvikScreenScene() = default;
  virtual void ShowModel(int slot) = 0;
  virtual void HideModel(int slot) = 0;
  virtual void SetScreenCamera(int index) = 0;
  // The current room's own lights.
  virtual void SetupRoomLights() = 0;
  // One directional light: direction of travel, grey diffuse, ambient and specular levels.
  virtual void SetDirectionalLight(float x, float y, float z, float diffuse, float ambient, float specular);
  // A main player is loaded: the intro scene places its objects again.
  virtual bool IsUserLoaded() { return false; }
  virtual void ResetIntroPlacement() {}
  virtual void RefreshSceneTexts() {}
  // The scene tick behind the current screen: the parked intro object, then the screen's own scene
  // animation (start, one-player, demo and camera screens).
  virtual void PlaceParkedObject(const _Vector3d& position) {}
  virtual void TickScreenScene(EngUInt32 screen) {}
};

// Makes (or finds) the controller of a screen.
typedef MWinCollectionController* (*ZorvikScreenMake)(ZorvikScreens* screens, EngUInt32 id);

// One row of the screen table, in registration order.
struct ZorvikScreenRow
{
  EngUInt32 id;
  const char* controller;  // the controller's name (layout name, or hand-written class)
  ZorvikScreenMake make;   // null: an empty screen (with the menu frame) until the screen's own exists
  void (*drop)();          // deletes a generated layout's singleton with the manager (null: none)
  int camera;
  EngUInt32 modelsA;       // bit n set: slot n shown
  bool sceneB;             // net, table, stand and room (slots 12, 13, 15, 16) shown
  bool light;              // the light direction below (else 500, 1000, 0)
  float lightX, lightY, lightZ;
  float ambient, diffuse;  // negative: the defaults 0.3, 0.7
  bool roomLights;
  bool removeVars;         // cleared by RemoveAllVars (not the system and log screens)
};

// The forty-three screens the manager registers with a record, in registration order.
std::span<const ZorvikScreenRow> ZorvikScreenTable();
// The screens of the player, network and account screen owners (registered by them, without a record).
bool ZorvikScreensIsUserScreen(EngUInt32 id);
bool ZorvikScreensIsNetworkScreen(EngUInt32 id);
bool ZorvikScreensIsAccountScreen(EngUInt32 id);

class ZorvikScreens : public MenuScreens
{
public:
  ZorvikScreens(Game* game, MWin* mwin);
  ~ZorvikScreens() override;

  // ---- Hooks of the toolkit's screen switching ---------------------------------------------------------
  // Registers every screen of the table (records reset first); the first screen becomes current.
  char CreateAllScreens() override;
  // Applies the new screen's record: models shown and hidden, camera, lights, intro, texts. The screens
  // with a trophy ('tMAN', 'lSCH', 'lSTN') prepare and show it when they start, right after this.
  void PreChanging() override;
  // The same without the models.
  void PostChanging(EngUInt32 current) override;

  // ---- Changes that clear every controller's pointers first --------------------------------------------
  // A change to a screen this game does not have is refused and changes nothing.
  void GoToScreen(EngUInt32 id, void* data = nullptr) override;
  void GoBack() override;
  bool SetCurrentScreen(EngUInt32 id);
  void Start(char fadeOut, char fadeIn) override;

  // ---- The scene behind the screens ----------------------------------------------------------------------
  // The manager made with a game links the game's scene; another may be linked (not owned; null: none).
  void SetScene(ZorvikScreenScene* scene_) { scene = scene_; }
  ZorvikScreenScene* GetScene() const { return scene; }
  // The intro scene's tick: the parked object, then the current screen's scene animation.
  void TickScene();
  // Lights of the current screen (nothing while lights are off or the screen has no record).
  void ApplyScreenLights();
  void SetLightsOn(char on) { lightsOn = on; }
  char CreateGraphics();
  void DestroyGraphics();

  // ---- Questions -------------------------------------------------------------------------------------------
  // "Screens are not on." and false while off.
  bool IsCurrentScreenAMultiplayerScreen();
  // The ball's shadow (slot 3) on the current screen; true while the interface is off.
  bool IsScreenShadowOn();
  // The record of a screen and its index (-1 when none); "Screen [%s] not found." unless the screen is one
  // of the other owners'.
  const ScreenData* GetScreenDataFromID(EngUInt32 id, int* index) const;
  int GetNumScreenData() const { return numScreenData; }
  MWinCollectionController* GetController(EngUInt32 id) const;

  // ---- Owned parts -------------------------------------------------------------------------------------------
  CommonCC* GetCommonCC() const override;
  // The player and country screens (made with a game's manager; null otherwise).
  UserScreens* GetUserScreens() const { return userScreens.get(); }
  // Registers a screen of another owner (player, account, network screens): no scene record.
  bool AddUserScreen(EngUInt32 id, MWinCollectionController* controller)
  {
    return MWinScreens::AddScreen(id, controller) != 0;
  }
  Game* GetGame() const { return game; }
  char GetKeepFlag() const { return keep; }
  // Keeps a controller the manager made (until the manager goes or registers its screens again).
  MWinCollectionController* Own(std::unique_ptr<MWinCollectionController> controller);

private:
  ScreenData* AddScreen(EngUInt32 id, MWinCollectionController* controller);
  void RemoveAllVars();
  // The screen is registered (a line of the log says so otherwise).
  bool CanChangeTo(EngUInt32 id);
  // Deletes the controllers made for the screens (owned ones and the layouts' singletons).
  void DropControllers();
  // Unregisters every screen (another manager takes the layouts over).
  void ReleaseScreens();
  void ApplyRecord(const ScreenData& data, bool models);

  Game* game;
  std::unique_ptr<CommonCC> common;
  // Controllers the manager made: layouts standing in for hand-written controllers, empty screens.
  std::vector<std::unique_ptr<MWinCollectionController>> owned;
  // Controllers registered from the table, by table row (null when not registered).
  std::vector<MWinCollectionController*> controllers;
  ScreenData screenData[ZORVIK_MAX_SCREEN_DATA];
  int numScreenData = 0;
  _Vector3d parkPosition = {17.4f, -1430.6f, -1072.3f};  // where the intro parks its spare object
  char lightsOn = 1;
  char keep = 0;  // handed to the layouts' Create functions
  ZorvikScreenScene* scene = nullptr;
  std::unique_ptr<ZorvikScreenScene> gameScene;  // the game's own scene (tests link a fake instead)
  std::unique_ptr<UserScreens> userScreens;
};
