// ScreensTest.cpp - the game's screen manager: every identifier reachable, each screen's effect on the
// scene, the questions it answers, and changes that clear the controllers' pointers.
#include "ZorvikScreenIds.h"
#include "ScreensTestSupport.h"

#include "EngMain.h"
#include "Camera.h"
#include "Models.h"
#include "Game.h"
#include "Program.h"

#include <algorithm>
#include <iterator>

namespace
{
std::set<int> Hidden(const std::set<int>& shown)
{
  std::set<int> all;
  for (int slot = 0; slot < ZORVIK_SCREEN_MODEL_SLOTS; ++slot)
    if (!shown.count(slot))
      all.insert(slot);
  return all;
}
}  // namespace

TEST_F(ScreensTest, EveryScreenOfTheTableCanBeReached)
{
  const auto table = ZorvikScreenTable();
  ASSERT_EQ(table.size(), 55u);
  EXPECT_EQ(screens->GetNumScreenData(), int(table.size()));
  std::set<EngUInt32> ids;
  // The Facebook and Google screens open the browser window as they start (a web process of its own);
  // the account tests sign in through them against a fake provider.
  const std::set<EngUInt32> opensBrowser = {SCREEN_aFBK, SCREEN_aGOG};
  for (const ZorvikScreenRow& row : table)
  {
    SCOPED_TRACE(ZorvikScreenIdText(row.id).text);
    EXPECT_TRUE(ids.insert(row.id).second);
    if (opensBrowser.count(row.id))
      continue;
    screens->GoToScreen(row.id);
    // The lobby is shown only with a network session: without one it goes back at once.
    if (row.id == SCREEN_mpNW)
      continue;
    EXPECT_EQ(screens->GetCurrentScreen(), row.id);
    ASSERT_EQ(mwin->GetDesktop()->GetCollections().size(), 1u);
    int index = -1;
    const ScreenData* data = screens->GetScreenDataFromID(row.id, &index);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->id, row.id);
    EXPECT_EQ(&table[index], &row);
  }
  // Without a game there is no player, no preference folder, no tournament (nor its players), no
  // account service and only the test's few language tokens: the screens that need them say so and
  // start anyway (the profile screen shows as not connected). Texts are not laid out here: the font is
  // not made without a device. The replay viewer tells how many replays it found; the network options
  // find no player and the lobby no network session.
  EXPECT_TRUE(TestLogContains("No account: the profile shows as not connected."));
  const char* const expected[] = {"CalcLinesInPars", "No account:", "Folder name is empty", "UserGetUserFileName",
                                  "Token", "Tournament is not setup", "No Users", "Could not get local country pos",
                                  "Not setup.", "Replay viewer:", "StartingCB@NetworkCC", "UpdateButtons@MpOptionsCC"};
  for (const std::string& line : TestLogLines())
    if (std::none_of(std::begin(expected), std::end(expected),
                     [&](const char* e) { return line.find(e) != std::string::npos; }))
      ADD_FAILURE() << line;
}

// What each kind of screen does to the scene (on device type 0, so light directions keep their sign
// except y).
TEST_F(ScreensTest, ChangesSetModelsCameraAndLights)
{
  const struct
  {
    EngUInt32 id;
    std::set<int> shown;
    int camera;
    bool roomLights;
    float light[5];  // x, y, z, diffuse, ambient (when not room lights)
  } cases[] = {
    {SCREEN_HSHT, {0, 2, 3, 12, 13, 15, 16}, 12, true, {}},
    {SCREEN_STAR, {9}, 0, false, {0, 0, 1000, 0.8f, 0.1f}},
    {SCREEN_CAMS, {0, 1, 2, 3, 12, 13, 15, 16}, -1, true, {}},
    {SCREEN_TBLS, {12, 13, 15, 16}, 10, true, {}},
    {SCREEN_SING, {1}, 1, false, {-1, -8, 3, 0.7f, 0.3f}},
    {SCREEN_OPTS, {}, 1, false, {500, -1000, 0, 0.7f, 0.3f}},
    {SCREEN_lSCH, {}, 8, false, {4, -4, 0, 0.7f, 0.3f}},
    {SCREEN_tMAN, {}, 8, false, {0, -4, 6, 0.7f, 0.3f}},
    {SCREEN_PAUS, {}, -1, false, {500, -1000, 0, 0.7f, 0.3f}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(ZorvikScreenIdText(c.id).text);
    scene.Reset();
    screens->GoToScreen(c.id);
    EXPECT_EQ(scene.shown, c.shown);
    EXPECT_EQ(scene.hidden, Hidden(c.shown));
    EXPECT_EQ(scene.camera, c.camera);
    // The lights are applied before and after the screen starts.
    EXPECT_EQ(scene.roomLights, c.roomLights ? 2 : 0);
    EXPECT_EQ(scene.directional, !c.roomLights);
    if (!c.roomLights)
    {
      for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(scene.light[i], c.light[i]) << i;
      EXPECT_FLOAT_EQ(scene.light[5], 0);
    }
    EXPECT_EQ(scene.textRefreshes, 2);
    EXPECT_EQ(scene.placements, 0);
  }
  scene.Reset();
  scene.userLoaded = true;
  screens->GoToScreen(SCREEN_HELP);
  EXPECT_EQ(scene.placements, 2);
}

TEST_F(ScreensTest, TheMainDeviceTurnsTheLightRound)
{
  screens->SetCurrentScreen(SCREEN_STAR);
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
  screens->ApplyScreenLights();
  EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
  EXPECT_FLOAT_EQ(scene.light[0], 0);
  EXPECT_FLOAT_EQ(scene.light[1], 0);
  EXPECT_FLOAT_EQ(scene.light[2], -1000);

  scene.Reset();
  screens->SetLightsOn(0);
  screens->ApplyScreenLights();
  EXPECT_FALSE(scene.directional);
}

TEST_F(ScreensTest, ScreensOfOtherOwnersLeaveTheSceneAlone)
{
  std::vector<std::string> log;
  TestController users("Users", &log);
  AddOwnersScreen(SCREEN_uSEL, &users);
  screens->GoToScreen(SCREEN_uSEL);
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_uSEL);
  EXPECT_TRUE(scene.Untouched());
  EXPECT_TRUE(TestLogLines().empty());
  EXPECT_FALSE(screens->IsScreenShadowOn());
  screens.reset();  // before the controller goes
}

TEST_F(ScreensTest, UnknownScreensAreRefused)
{
  screens->GoToScreen(SCREEN_OPTS);
  screens->GoToScreen(EngFourCC("ZZZZ"));
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_OPTS);
  // Refused before anything is cleared: the screen showing keeps working.
  EXPECT_TRUE(TestLogContains("Screen [ZZZZ] is not in this game: the screen stays"));
  int index = 7;
  EXPECT_EQ(screens->GetScreenDataFromID(EngFourCC("ZZZZ"), &index), nullptr);
  EXPECT_EQ(index, -1);
}

TEST_F(ScreensTest, GoingBackWalksTheWayScreensWereEntered)
{
  screens->GoToScreen(SCREEN_OPTS);
  screens->GoToScreen(SCREEN_GRAP);
  screens->GoBack();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_OPTS);
  screens->GoBack();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
}

TEST_F(ScreensTest, ShadowAndMultiplayerQuestions)
{
  const struct
  {
    EngUInt32 id;
    bool shadow, multiplayer;
  } cases[] = {
    {SCREEN_CAMS, true, false}, {SCREEN_OPTS, false, false}, {SCREEN_HSHT, true, false},
    {SCREEN_tmPU, false, true}, {SCREEN_tmPG, false, true},  {SCREEN_STAR, false, false},
  };
  for (const auto& c : cases)
  {
    screens->GoToScreen(c.id);
    EXPECT_EQ(screens->IsScreenShadowOn(), c.shadow) << ZorvikScreenIdText(c.id).text;
    EXPECT_EQ(screens->IsCurrentScreenAMultiplayerScreen(), c.multiplayer) << ZorvikScreenIdText(c.id).text;
  }
  EXPECT_TRUE(ZorvikScreensIsNetworkScreen(SCREEN_mpNW));
  EXPECT_FALSE(ZorvikScreensIsNetworkScreen(SCREEN_tmPU));

  screens->End(1);
  EXPECT_FALSE(screens->IsCurrentScreenAMultiplayerScreen());
  EXPECT_TRUE(TestLogContains("Screens are not on."));
  EXPECT_TRUE(screens->IsScreenShadowOn());  // the interface is off: the match shows shadows
}

TEST_F(ScreensTest, ChangesThroughTheManagerClearTheFramesPointers)
{
  screens->GoToScreen(SCREEN_OPTS);
  ASSERT_NE(Frame()->GetBackButton(), nullptr);
  screens->SetCurrentScreen(SCREEN_GRAP);
  EXPECT_EQ(Frame()->GetBackButton(), nullptr);
  EXPECT_EQ(Frame()->GetTitleButton(), nullptr);
}

TEST_F(ScreensTest, SceneTickParksTheSpareObjectAndTicksTheScreensScene)
{
  screens->GoToScreen(SCREEN_SING);
  screens->TickScene();
  EXPECT_FLOAT_EQ(scene.parked.x, 17.4f);
  EXPECT_FLOAT_EQ(scene.parked.y, -1430.6f);
  EXPECT_FLOAT_EQ(scene.parked.z, -1072.3f);
  EXPECT_EQ(scene.scenesTicked, std::vector<EngUInt32>{SCREEN_SING});
}

// The manager the game makes: its screens registered at once, and a change of screen shows and hides
// the game's own model slots (a slot shows once its mesh is loaded; none is without a device).
TEST(GameScreens, TheGamesManagerSwitchesTheGamesModels)
{
  EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
  Program program;
  Game game(&program, nullptr, 0);
  ZorvikScreens* screens = game.GetScreens(0);
  EXPECT_EQ(screens->GetNumScreenData(), int(ZorvikScreenTable().size()));
  EXPECT_NE(screens->GetScene(), nullptr);
  EngFont font;
  game.GetMWin(0)->GetFonts()->AddUserFontPointer("Main", &font);
  game.GetMWin(0)->Startup();
  screens->Start(0, 0);
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
  screens->GoToScreen(SCREEN_HSHT);
  const std::set<int> shown = {0, 2, 3, 12, 13, 15, 16};
  for (int slot = 0; slot < ZORVIK_SCREEN_MODEL_SLOTS; ++slot)
    EXPECT_EQ(game.IsModelShown(slot), shown.count(slot) && game.GetModels()->IsLoaded(slot)) << slot;
  EXPECT_EQ(game.GetCamera()->screenSettingIndex, 12);
  screens->GoToScreen(SCREEN_PAUS);
  EXPECT_EQ(game.GetCamera()->screenSettingIndex, -1);
  EXPECT_FALSE(game.IsModelShown(0));
}

// The account screens fill the screen with a window and a Back of their own: no menu frame is put over
// them (its title, Back and Main Menu would cover their buttons and take their clicks), while a screen
// of the table without a frame of its own still gets one.
TEST_F(ScreensTest, AccountScreensShowNoMenuFrameOverTheirOwnWindow)
{
  const struct
  {
    EngUInt32 id;
    bool frame;
  } cases[] = {
    {SCREEN_aNSL, false}, {SCREEN_aARG, false}, {SCREEN_aLGN, false},
    {SCREEN_aPRO, false}, {SCREEN_aRNK, false}, {SCREEN_cGRD, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(ZorvikScreenIdText(c.id).text);
    screens->GoToScreen(c.id);
    ASSERT_EQ(screens->GetCurrentScreen(), c.id);
    EXPECT_EQ(Frame()->GetMainWindow() != nullptr, c.frame);
  }
}
