// ZorvikScreens.cpp - the game's screen manager (see ZorvikScreens.h).
//
// Index
//   1. The screen table and the other owners' screens
//   2. Plain screens
//   3. The game's scene
//   4. Construction, registration
//   5. Changes of screen and their effect on the scene
//   6. Questions, graphics
#include "ZorvikScreens.h"

#include "AccountScreens.h"
#include "CommonCC.h"
#include "DemoScreen.h"
#include "DirectScreens.h"
#include "EngDebug.h"
#include "EngLights.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngScreens.h"
#include "Camera.h"
#include "CameraOptions.h"
#include "ControlsScreen.h"
#include "Game.h"
#include "GameParts.h"
#include "Intro.h"
#include "Layouts.h"
#include "LogScreen.h"
#include "MainRoadScreens.h"
#include "MpMatchScreens.h"
#include "MpPreGameScreen.h"
#include "UserScreens.h"
#include "MWin.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"
#include "Models.h"
#include "MpScreenIds.h"
#include "NetworkScreens.h"
#include "SystemScreen.h"
#include "ZorvikScreenIds.h"

#include <cctype>
#include <cstring>
#include <string>

// ================================================================================================
// 1. The screen table
// ================================================================================================
// Registration order: player statistics screens, main screens, network match screens, league screens,
// tournament screens, option screens, help screens, game screens. Camera 1, no models, light (500, 1000,
// 0) with ambient 0.3 and diffuse 0.7 unless a row says otherwise.
namespace
{
constexpr EngUInt32 Slots(std::initializer_list<int> slots)
{
  EngUInt32 mask = 0;
  for (int s : slots)
    mask |= 1u << s;
  return mask;
}
constexpr float kNoLevel = -1;

// How a screen's controller is made. A generated layout that is its screen's controller: its Create
// function makes the singleton.
template <class L, void (*Create)(MWin*, char)>
MWinCollectionController* MakeLayout(ZorvikScreens* screens, EngUInt32)
{
  Create(screens->GetMWin(), screens->GetKeepFlag());
  return L::singleton;
}
// A layout whose hand-written controller derives from it: until that controller exists, the manager
// makes and owns the layout standing in for it, without behaviour of its own (presses go to the frame).
template <class Layout>
class LayoutScreen : public Layout
{
public:
  explicit LayoutScreen(ZorvikScreens* owner) : Layout(owner) {}
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override
  {
    return static_cast<ZorvikScreens*>(this->screens)->GetCommonCC()->ButtonsCallback(button, info);
  }
};
template <class Layout>
MWinCollectionController* MakeOwned(ZorvikScreens* screens, EngUInt32)
{
  return screens->Own(std::make_unique<LayoutScreen<Layout>>(screens));
}
// A hand-written controller of its own.
template <class Controller>
MWinCollectionController* MakeController(ZorvikScreens* screens, EngUInt32)
{
  return screens->Own(std::make_unique<Controller>(screens));
}

// The generated layout's singleton goes with the screens (a new manager makes it again).
template <class L>
void DropLayout()
{
  delete L::singleton;
  L::singleton = nullptr;
}

// Rows: id, controller, make, camera, models A, scene B, light?, direction, ambient, diffuse, room lights,
// cleared by RemoveAllVars.
#define L(Name)                                                                                   \
  #Name, &MakeLayout<Name##CollectionController, Create##Name##CollectionController>,              \
    &DropLayout<Name##CollectionController>
#define OWN(Name, cc) cc, &MakeOwned<Name##CollectionController>, nullptr
#define CC(Class) #Class, &MakeController<Class>, nullptr
#define NONE(cc) cc, nullptr, nullptr
#define PLAIN(id, what) {id, what, 1, 0, false, false, 0, 0, 0, kNoLevel, kNoLevel, false, true}
#define LIT(id, what, x, y, z) {id, what, 1, 0, false, true, x, y, z, kNoLevel, kNoLevel, false, true}

const ZorvikScreenRow kScreens[] = {
  // Player statistics
  PLAIN(SCREEN_tUIN, L(TUserInfo)),
  PLAIN(SCREEN_tUST, L(TUserStats)),
  // Main screens
  {SCREEN_STAR, CC(StartupCC), 0, Slots({9}), false, true, 0, 0, 1000, 0.1f, 0.8f, false, true},
  {SCREEN_SING, CC(SinglesCC), 1, Slots({1}), false, true, -1, 8, 3, kNoLevel, kNoLevel, false, true},
  // Lit as the one-player screen lights its bat, brighter: each bat lies under two of the translucent
  // boxes (its player's box and the frame in it, drawn over the scene) where the one-player bat has one,
  // and a dark bat was a black shape on black.
  {SCREEN_TWOP, L(TwoPlayers), 1, Slots({0, 1}), false, true, -1, 8, 3, 0.5f, 1.0f, false, true},
  LIT(SCREEN_DISK, L(Disks), -1, 8, 3),
  PLAIN(SCREEN_PRAC, L(Practice)),
  PLAIN(SCREEN_REPL, L(ReplayView)),
  {SCREEN_CPLY, CC(DemoCC), 1, Slots({0, 1}), false, true, -1, 8, 3, kNoLevel, kNoLevel, false, true},
  PLAIN(SCREEN_MODE, L(Mode)),
  {SCREEN_MTUT, L(ModeTut), 9, Slots({0, 2, 3}), true, false, 0, 0, 0, kNoLevel, kNoLevel, true, true},
  // Network match screens
  // Both players' bats in their frames.
  {SCREEN_tmPG, CC(ZorvikMpPreGameCC), 1, Slots({0, 1}), false, true, -1, 8, 3, kNoLevel, kNoLevel, false, true},
  PLAIN(SCREEN_tmGO, CC(ZorvikMpGameOverCC)),
  PLAIN(SCREEN_tmPU, CC(ZorvikMpGamePausedCC)),
  // Direct connection: registered, opened by no other screen.
  PLAIN(SCREEN_mpDS, CC(DirectServerCC)),
  PLAIN(SCREEN_mpDC, CC(DirectClientCC)),
  // The lobby, the network options and the game type select.
  PLAIN(SCREEN_mpNW, CC(NetworkCC)),
  PLAIN(SCREEN_mpOL, CC(MpOptionsCC)),
  PLAIN(SCREEN_mpSL, CC(MpSelectCC)),
  // League screens
  PLAIN(SCREEN_lSEL, L(LeagueSelect)),
  PLAIN(SCREEN_lPLR, L(LeaguePlayers)),
  PLAIN(SCREEN_lNEW, L(LeagueNew)),
  {SCREEN_lSCH, L(LeagueSchedule), 8, 0, false, true, 4, 4, 0, kNoLevel, kNoLevel, false, true},
  {SCREEN_lSTN, L(LeagueStandings), 8, 0, false, true, 4, 4, 0, kNoLevel, kNoLevel, false, true},
  {SCREEN_lUGM, L(LeagueUsergame), 1, Slots({1}), false, true, -1, 8, 3, kNoLevel, kNoLevel, false, true},
  // Tournament screens
  PLAIN(SCREEN_tSEL, L(TournamentSelect)),
  PLAIN(SCREEN_tNEW, L(TournamentNew)),
  {SCREEN_tMAN, L(TournamentMain), 8, 0, false, true, 0, 4, 6, kNoLevel, kNoLevel, false, true},
  LIT(SCREEN_tUMT, L(TournamentUserMatch), -1, 8, 3),
  // Option screens
  PLAIN(SCREEN_OPTS, L(Options)),
  {SCREEN_CAMS, L(Camera), -1, Slots({0, 1, 2, 3}), true, false, 0, 0, 0, kNoLevel, kNoLevel, true, true},
  PLAIN(SCREEN_GRAP, L(Graphics)),
  {SCREEN_CTRL, CC(ControlsCC), 2, 0, false, false, 0, 0, 0, kNoLevel, kNoLevel, false, true},
  {SCREEN_SETT, L(Settings), 4, Slots({0, 2, 3}), true, false, 0, 0, 0, kNoLevel, kNoLevel, true, true},
  {SCREEN_TBLS, L(Tables), 10, 0, true, false, 0, 0, 0, kNoLevel, kNoLevel, true, true},
  {SCREEN_BATS, L(Bats), 11, Slots({0}), false, false, 0, 0, 0, kNoLevel, kNoLevel, true, true},
  PLAIN(SCREEN_SOND, L(Sound)),
  PLAIN(SCREEN_MUSC, L(Music)),
  {SCREEN_SRVS, L(Serves), 5, Slots({0, 2, 3}), true, false, 0, 0, 0, kNoLevel, kNoLevel, true, true},
  {SCREEN_mSYS, CC(SystemCC), 1, 0, false, false, 0, 0, 0, kNoLevel, kNoLevel, false, true},
  // Help screens
  PLAIN(SCREEN_HELP, L(Help)),
  {SCREEN_HSHT, L(HelpShots), 12, Slots({0, 2, 3}), true, false, 0, 0, 0, kNoLevel, kNoLevel, true, true},
  PLAIN(SCREEN_HCRE, L(HelpCredits)),
  {SCREEN_mLOG, CC(LogCC), 1, 0, false, false, 0, 0, 0, kNoLevel, kNoLevel, false, true},
  PLAIN(SCREEN_cGRD, L(ComputerGrid)),
  // Game screens
  {SCREEN_PAUS, CC(PauseCC), -1, 0, false, false, 0, 0, 0, kNoLevel, kNoLevel, false, true},
  PLAIN(SCREEN_GOVR, L(GameOver)),
  PLAIN(SCREEN_BLSC, L(Blocks)),
  // Online account screens
  PLAIN(SCREEN_aNSL, CC(AccNewSelCC)),
  PLAIN(SCREEN_aARG, CC(AccRegCC)),
  PLAIN(SCREEN_aLGN, CC(AccLoginCC)),
  PLAIN(SCREEN_aFBK, CC(AccFacebookCC)),
  PLAIN(SCREEN_aGOG, CC(AccGoogleCC)),
  PLAIN(SCREEN_aPRO, CC(AccProfileCC)),
  PLAIN(SCREEN_aRNK, CC(AccRankingsCC)),
};

// Layouts made with the screens but not registered: the replay overlay (its own collection over a
// replay) and the panels the bat and table designers add into their windows. The overlay keeps its
// pointers through a replay, so RemoveAllVars leaves it alone.
struct MadeLayout
{
  void (*create)(MWin* mwin, char keep);
  MWinCollectionController* (*get)();
  void (*drop)();
  bool removeVars;
};
#define MADE(Name, clear)                                                                                 \
  {Create##Name##CollectionController,                                                                    \
   [] { return static_cast<MWinCollectionController*>(Name##CollectionController::singleton); },          \
   &DropLayout<Name##CollectionController>, clear}
const MadeLayout kMadeLayouts[] = {
  MADE(Replay, true), MADE(Tables1, true), MADE(Tables2, true), MADE(Tables3, true), MADE(Bats1, true), MADE(Bats2, true),
};
#undef MADE
#undef L
#undef OWN
#undef NONE
#undef PLAIN
#undef LIT

// The slots the common flags B switch: net, table, stand and room.
constexpr int kSceneSlots[] = {12, 13, 15, 16};

const EngUInt32 kUserScreens[] = {SCREEN_uSEL, SCREEN_uUSR, SCREEN_uLOD, SCREEN_uNEW, SCREEN_mCTY};
const EngUInt32 kAccountScreens[] = {SCREEN_aNSL, SCREEN_aARG, SCREEN_aLGN, SCREEN_aFBK,
                                     SCREEN_aGOG, SCREEN_aPRO, SCREEN_aRNK};
// The network match screens owned here.
const EngUInt32 kMatchNetworkScreens[] = {SCREEN_tmGO, SCREEN_tmPG, SCREEN_tmPU};

template <size_t N>
bool In(const EngUInt32 (&ids)[N], EngUInt32 id)
{
  for (EngUInt32 i : ids)
    if (i == id)
      return true;
  return false;
}
}  // namespace

std::span<const ZorvikScreenRow> ZorvikScreenTable() { return kScreens; }
bool ZorvikScreensIsUserScreen(EngUInt32 id) { return In(kUserScreens, id); }
bool ZorvikScreensIsNetworkScreen(EngUInt32 id) { return MpScreensIsNetworkScreenId(id); }
bool ZorvikScreensIsAccountScreen(EngUInt32 id) { return In(kAccountScreens, id); }

namespace
{
// One directional light of the engine's light system.
void SetEngineDirectionalLight(float x, float y, float z, float diffuse, float ambient, float specular)
{
  EngLightsSetDirectionalLightSystem();
  EngLightsSetDirectionalLightDirection(x, y, z);
  EngLightsSetDirectionalLightColours(diffuse, diffuse, diffuse, 0, 0, 0);
  EngLightsSetAmbientColour(ambient, ambient, ambient);
  EngLightsSetDirectionalLightSpecular(specular, specular, specular);
}
}  // namespace

void ZorvikScreenScene::SetDirectionalLight(float x, float y, float z, float diffuse, float ambient, float specular)
{
  SetEngineDirectionalLight(x, y, z, diffuse, ambient, specular);
}

namespace
{
// The title a screen without behaviour shows: its controller's name in words ("LeagueSelect" ->
// "League Select"), without the hand-written controllers' marks ("CC", "ZorvikMp").
std::string PlainTitle(std::string name)
{
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "CC") == 0)
    name.resize(name.size() - 2);
  if (name.rfind("ZorvikMp", 0) == 0)
    name.erase(0, 8);
  std::string out;
  for (size_t i = 0; i < name.size(); ++i)
  {
    if (i > 0 && isupper((unsigned char)name[i]) && islower((unsigned char)name[i - 1]))
      out += ' ';
    out += name[i];
  }
  return out;
}
}  // namespace

// ================================================================================================
// 2. Plain screens
// ================================================================================================
namespace
{
// A screen without a layout of its own yet: an empty collection with its main window (the menu frame
// joins it); presses go to the frame.
class PlainScreen : public MWinCollectionController
{
public:
  PlainScreen(ZorvikScreens* owner_, const char* name_) : owner(owner_), name(name_) { SetScreens(owner_); }
  char CreateCollection(MWin* root) override
  {
    if (!root)
    {
      DebugError(ENG_FN, "No mwinp");
      return 0;
    }
    MWinCollection* collection = root->GetDesktop()->AddCollection(name);
    if (!collection)
      return 0;
    _MWinWindowCreateInfo info;
    memset(&info, 0, sizeof(info));
    info.width = 640;
    info.height = 480;
    strcpy(info.backTexBut, MWIN_TEXBUT_NONE);
    strcpy(info.titleTexBut, MWIN_TEXBUT_NONE);
    strcpy(info.font, MWIN_FONT_DEFAULT);
    MWinWindow* window = collection->AddWindow("MainWin", &info);
    if (!window)
      return 0;
    window->SetController(this);
    return 1;
  }
  void RemoveVars() override {}
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override
  {
    return owner->GetCommonCC()->ButtonsCallback(button, info);
  }

private:
  ZorvikScreens* owner;
  const char* name;
};
}  // namespace

// ================================================================================================
// 3. The game's scene
// ================================================================================================
namespace
{
// The screens whose scene moves on every tick behind them: the start screen's medallion, the one-player
// screen's opponent bat, the Demo screen's two bats, the camera test scene of the camera and graphics
// options.
struct ScreenSceneTick
{
  EngUInt32 screen;
  void (*tick)();
};
const ScreenSceneTick kScreenSceneTicks[] = {
  {SCREEN_STAR, &StartupCC::SetupScene},
  {SCREEN_SING, &SinglesCC::SetupScene},
  {SCREEN_CPLY, &DemoCC::SetupScene},
  {SCREEN_CAMS, &CameraOptionsTickScene},
  {SCREEN_GRAP, &CameraOptionsTickScene},
};

// The scene the game shows behind its screens: its models, the camera's screen setting, the room's
// lights, the intro scene's placements, the players and the texts.
class GameScreenScene : public ZorvikScreenScene
{
public:
  explicit GameScreenScene(Game* game_) : game(game_) {}
  void ShowModel(int slot) override { game->ShowModel(slot); }
  void HideModel(int slot) override { game->HideModel(slot); }
  void SetScreenCamera(int index) override
  {
    if (Camera* camera = game->GetCamera())
      camera->screenSettingIndex = index;
  }
  void SetupRoomLights() override { game->GetParts()->RoomLights(); }
  bool IsUserLoaded() override { return game->IsUserLoaded() != 0; }
  void ResetIntroPlacement() override
  {
    if (Intro* intro = game->GetIntro())
      intro->ResetScene();
  }
  void RefreshSceneTexts() override { game->RefreshSceneTexts(0); }
  // The medallion leaves the view; the start screen's scene tick puts it back in its place.
  void PlaceParkedObject(const _Vector3d& position) override
  {
    if (Intro* intro = game->GetIntro())
      intro->GetObjects()[INTRO_MEDALLION_OBJECT].position = EngVector{position.x, position.y, position.z};
  }
  void TickScreenScene(EngUInt32 screen) override
  {
    for (const ScreenSceneTick& t : kScreenSceneTicks)
      if (t.screen == screen)
        t.tick();
  }

private:
  Game* game;
};
}  // namespace

// ================================================================================================
// 4. Construction, registration
// ================================================================================================
ZorvikScreens::ZorvikScreens(Game* game_, MWin* mwin_) : MenuScreens(mwin_, 0), game(game_)
{
  memset(screenData, 0, sizeof(screenData));
  common = std::make_unique<CommonCC>(this, [] { GameAskExitAndGoOnline(0); });
  if (game)
  {
    gameScene = std::make_unique<GameScreenScene>(game);
    scene = gameScene.get();
  }
}

namespace
{
// The manager whose screens hold the layouts' singletons (one at a time: the singletons are the
// program's).
ZorvikScreens* g_layoutsOwner = nullptr;
}  // namespace

ZorvikScreens::~ZorvikScreens()
{
  RemoveAllScreens();
  if (g_layoutsOwner == this)
  {
    DropControllers();
    g_layoutsOwner = nullptr;
  }
  controllers.clear();
  owned.clear();
  userScreens.reset();
  common.reset();
}

void ZorvikScreens::ReleaseScreens()
{
  RemoveAllScreens();
  controllers.clear();
  numScreenData = 0;
}

MWinCollectionController* ZorvikScreens::Own(std::unique_ptr<MWinCollectionController> controller)
{
  owned.push_back(std::move(controller));
  return owned.back().get();
}

void ZorvikScreens::DropControllers()
{
  for (const ZorvikScreenRow& row : kScreens)
    if (row.drop)
      row.drop();
  for (const MadeLayout& made : kMadeLayouts)
    made.drop();
  controllers.clear();
  owned.clear();
}

CommonCC* ZorvikScreens::GetCommonCC() const
{
  DebugAssert(common != nullptr, ENG_FN, "No common controller");
  return common.get();
}

ScreenData* ZorvikScreens::AddScreen(EngUInt32 id, MWinCollectionController* controller)
{
  if (!controller)
  {
    DebugError(ENG_FN, "No controller.");
    return nullptr;
  }
  if (numScreenData >= ZORVIK_MAX_SCREEN_DATA)
  {
    DebugError(ENG_FN, "Too many screens.");
    return nullptr;
  }
  // A screen the stack refuses (a second registration of the same id) gets no record either, so no
  // record can stand for a screen that is not there.
  if (!MWinScreens::AddScreen(id, controller))
    return nullptr;
  ScreenData* data = &screenData[numScreenData++];
  data->id = id;
  return data;
}

char ZorvikScreens::CreateAllScreens()
{
  RemoveAllScreens();
  // A second manager (a second game in the same process) takes the layouts over: the first one's
  // screens are unregistered before their controllers go.
  if (g_layoutsOwner && g_layoutsOwner != this)
    g_layoutsOwner->ReleaseScreens();
  DropControllers();
  g_layoutsOwner = this;
  for (ScreenData& d : screenData)
  {
    memset(&d, 0, sizeof(d));
    d.camera = 1;
    d.lightX = 500;
    d.lightY = 1000;
    d.lightZ = 0;
    d.ambient = 0.3f;
    d.diffuse = 0.7f;
    d.specular = 0;
  }
  numScreenData = 0;

  for (const MadeLayout& made : kMadeLayouts)
    made.create(GetMWin(), keep);
  controllers.assign(std::size(kScreens), nullptr);
  for (size_t i = 0; i < std::size(kScreens); ++i)
  {
    const ZorvikScreenRow& row = kScreens[i];
    MWinCollectionController* controller = row.make ? row.make(this, row.id) : nullptr;
    if (!controller)
      controller = Own(std::make_unique<PlainScreen>(this, row.controller));
    ScreenData* d = AddScreen(row.id, controller);
    if (!d)
      continue;
    controllers[i] = controller;
    d->camera = row.camera;
    for (int slot = 0; slot < ZORVIK_SCREEN_MODEL_SLOTS; ++slot)
      d->modelsA[slot] = (row.modelsA >> slot) & 1;
    if (row.sceneB)
      for (int slot : kSceneSlots)
        d->modelsB[slot] = 1;
    if (row.light)
    {
      d->lightX = row.lightX;
      d->lightY = row.lightY;
      d->lightZ = row.lightZ;
    }
    if (row.ambient >= 0)
      d->ambient = row.ambient;
    if (row.diffuse >= 0)
      d->diffuse = row.diffuse;
    d->roomLights = row.roomLights ? 1 : 0;
  }
  // The player and country screens (the intro's first start goes to them).
  if (game)
  {
    if (!userScreens)
      userScreens = std::make_unique<UserScreens>(this);
    userScreens->Register();
  }
  MWinScreens::SetCurrentScreen(SCREEN_STAR);
  return 1;
}

MWinCollectionController* ZorvikScreens::GetController(EngUInt32 id) const
{
  for (size_t i = 0; i < controllers.size(); ++i)
    if (kScreens[i].id == id)
      return controllers[i];
  return nullptr;
}

void ZorvikScreens::RemoveAllVars()
{
  for (size_t i = 0; i < controllers.size(); ++i)
    if (controllers[i] && kScreens[i].removeVars)
      controllers[i]->RemoveVars();
  for (const MadeLayout& made : kMadeLayouts)
    if (made.removeVars && made.get())
      made.get()->RemoveVars();
  if (userScreens)
    userScreens->RemoveVars();
  common->RemoveVars();
}

// ================================================================================================
// 5. Changes of screen
// ================================================================================================
bool ZorvikScreens::CanChangeTo(EngUInt32 id)
{
  EngScreens* stack = GetEngScreens();
  if (stack && stack->HasScreen(id))
    return true;
  // A button for a part of the game that is not built in (the network screens) leads nowhere yet.
  DebugInfo("Screen [%s] is not in this game: the screen stays", ZorvikScreenIdText(id).text);
  return false;
}

void ZorvikScreens::GoToScreen(EngUInt32 id, void* data)
{
  // A refused change leaves the current screen as it was: its buttons stay bound and working.
  if (!CanChangeTo(id))
    return;
  RemoveAllVars();
  MWinScreens::GotoScreen(id, data);
}

void ZorvikScreens::GoBack()
{
  if (!CanChangeTo(GetPreviousScreen()))
    return;
  RemoveAllVars();
  MWinScreens::GoBack();
}

bool ZorvikScreens::SetCurrentScreen(EngUInt32 id)
{
  RemoveAllVars();
  return MWinScreens::SetCurrentScreen(id) != 0;
}

void ZorvikScreens::Start(char fadeOut, char fadeIn)
{
  RemoveAllVars();
  PreChanging();
  MWinScreens::Start(1, fadeOut, fadeIn);
}

void ZorvikScreens::ApplyRecord(const ScreenData& data, bool models)
{
  if (scene && models)
  {
    for (int slot = 0; slot < ZORVIK_SCREEN_MODEL_SLOTS; ++slot)
      if (data.modelsA[slot] == 1 || data.modelsB[slot] == 1)
        scene->ShowModel(slot);
      else
        scene->HideModel(slot);
  }
  if (scene)
    scene->SetScreenCamera(data.camera);
  ApplyScreenLights();
  if (scene)
  {
    if (scene->IsUserLoaded())
      scene->ResetIntroPlacement();
    scene->RefreshSceneTexts();
  }
}

void ZorvikScreens::PreChanging()
{
  // The old screen's collection is about to go: the frame forgets its buttons.
  common->RemoveVars();
  int index = -1;
  if (const ScreenData* data = GetScreenDataFromID(GetCurrentScreen(), &index))
    ApplyRecord(*data, true);
}

void ZorvikScreens::PostChanging(EngUInt32)
{
  int index = -1;
  const ScreenData* data = GetScreenDataFromID(GetCurrentScreen(), &index);
  if (!data)
    return;
  // A screen of the table that did not put up the menu frame (its behaviour is still to come) gets the
  // frame with Back and Main Menu, so no screen leaves the player without a way out. The account
  // screens and the network screens fill the screen with a window, a title and a way back of
  // their own: a frame would cover them and take their window's controller.
  const bool ownFrame = ZorvikScreensIsAccountScreen(data->id) || MpScreensIsNetworkScreenId(data->id);
  if (!common->GetMainWindow() && GetMWin()->IsOn() && !ownFrame)
  {
    common->SetupMenuButtonsAndTitle(PlainTitle(kScreens[index].controller).c_str(), 0, 1);
    if (data->id != SCREEN_STAR)
    {
      common->AddBackButton(nullptr, CommonCC::PlainCallback(nullptr));
      common->AddMainMenuButton(nullptr, CommonCC::PlainCallback(nullptr), 0);
    }
    GetMWin()->ButtonsChanged();
  }
  ApplyRecord(*data, false);
}

void ZorvikScreens::ApplyScreenLights()
{
  if (!lightsOn)
    return;
  int index = -1;
  const ScreenData* d = GetScreenDataFromID(GetCurrentScreen(), &index);
  if (!d)
    return;
  if (d->roomLights)
  {
    if (scene)
      scene->SetupRoomLights();
    return;
  }
  // The light's direction is kept in the scene's hand; the main device turns it round.
  const float s = EngMainGetDeviceType() == ENG_DEVICE_MAIN ? -1.0f : 1.0f;
  if (scene)
    scene->SetDirectionalLight(d->lightX * s, -d->lightY * s, d->lightZ * s, d->diffuse, d->ambient, d->specular);
  else
    SetEngineDirectionalLight(d->lightX * s, -d->lightY * s, d->lightZ * s, d->diffuse, d->ambient, d->specular);
}

void ZorvikScreens::TickScene()
{
  if (!scene)
    return;
  scene->PlaceParkedObject(parkPosition);
  scene->TickScreenScene(GetCurrentScreen());
}

// ================================================================================================
// 6. Questions, graphics
// ================================================================================================
const ScreenData* ZorvikScreens::GetScreenDataFromID(EngUInt32 id, int* index) const
{
  for (int i = 0; i < numScreenData; ++i)
    if (screenData[i].id == id)
    {
      if (index)
        *index = i;
      return &screenData[i];
    }
  if (ZorvikScreensIsUserScreen(id) || ZorvikScreensIsAccountScreen(id) || ZorvikScreensIsNetworkScreen(id))
    return nullptr;
  DebugError(ENG_FN, "Screen [%s] not found.", EngIDToString(id));
  if (index)
    *index = -1;
  return nullptr;
}

bool ZorvikScreens::IsCurrentScreenAMultiplayerScreen()
{
  if (!IsOn())
  {
    DebugError(ENG_FN, "Screens are not on.");
    return false;
  }
  const EngUInt32 id = GetCurrentScreen();
  return ZorvikScreensIsNetworkScreen(id) || In(kMatchNetworkScreens, id);
}

bool ZorvikScreens::IsScreenShadowOn()
{
  if (!GetMWin()->IsOn())
    return true;
  int index = -1;
  const ScreenData* d = GetScreenDataFromID(GetCurrentScreen(), &index);
  return d && (d->modelsA[3] == 1 || d->modelsB[3] == 1);
}

char ZorvikScreens::CreateGraphics()
{
  AccountScreensCreateGraphics(GetCurrentScreen());
  return 1;
}

void ZorvikScreens::DestroyGraphics() { AccountScreensDestroyGraphics(); }
