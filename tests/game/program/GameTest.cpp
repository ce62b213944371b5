// GameTest.cpp - the game object: its name and reset state, the getters' missing parts (fatal unless
// allowed), the saved match, and the routing of the ball's shadow, the pointer and the controllers.
#include "GameTestFixture.h"
#include "Replay.h"
#include "Intro.h"
#include "Play.h"
#include "EngControllers.h"
#include "EngMiscSystem.h"
#include "EngScreens.h"
#include "MWin.h"
#include "MWinTypes.h"
#include "SavedMatchState.h"
#include "TestSupport.h"

#include <cmath>

namespace
{
TEST_F(GameFixture, IsNamedGameWithoutANameAndCutsALongOneToSeven)
{
  EXPECT_STREQ(game->GetName(), "Game");
  Game named(&program, "Tabletennis", 2);
  EXPECT_STREQ(named.GetName(), "Tablete");
  EXPECT_EQ(named.GetLogId(), 2);
  main_game = game;
  // The reset state the other parts rely on.
  EXPECT_EQ(named.match.firstServers[0], -1);
  EXPECT_EQ(named.shadowObject, &named.match.objects[OBJECT_SHADOW]);
  EXPECT_FLOAT_EQ(named.forceFieldGlow, 0.5f);
  EXPECT_EQ(named.glowDirection, 1);
  EXPECT_EQ(named.GetStartScreenId(), EngFourCC("STAR"));
}

TEST_F(GameFixture, GettersOfMissingPartsAreQuietOnlyWhenAllowed)
{
  EXPECT_EQ(game->GetMp(1), nullptr);
  EXPECT_NE(game->GetNetworkGame(1), nullptr);  // made with the game; its session only on demand
  EXPECT_NE(game->GetUser(1), nullptr);
  EXPECT_NE(game->GetMWin(0), nullptr);
  EXPECT_EQ(GameGetMWin(), game->GetMWin(0));
  EXPECT_EQ(GameGetPlay(), game->GetPlay());
  EXPECT_EQ(GameGetModel(NUM_MODEL_SLOTS), nullptr);
  EXPECT_NE(GameGetModel(0), nullptr);
  GameSetHoldFlag(1);
  EXPECT_EQ(Match().holdTickRate, 1);
}

TEST(GameDeathTest, AMissingPartAskedForIsFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The fatal error box is answered at once (under a display it would wait for a click).
  EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
  EXPECT_EXIT(
    {
      Program program;
      Game game(&program, nullptr, 0);
      game.GetMp(0);
    },
    testing::ExitedWithCode(255), "");
  EXPECT_EXIT(Game(nullptr, nullptr, 0), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
    {
      main_game = nullptr;
      GameGetPlay();
    },
    testing::ExitedWithCode(255), "");
}

TEST_F(GameFixture, TheShadowFallsOnTheTableOnly)
{
  struct Case
  {
    EngVector ball;
    bool onTable;
  } cases[] = {{{0.0f, 0.0f, 0.2f}, true},        {{0.7625f, 1.37f, 0.019f}, true},
               {{-0.7625f, -1.37f, 0.5f}, true},  {{0.0f, 0.0f, 0.0189f}, false},
               {{0.7626f, 0.0f, 0.2f}, false},    {{0.0f, -1.371f, 0.2f}, false}};
  for (const Case& c : cases)
  {
    EngVector out;
    EXPECT_EQ(game->ComputeShadowPoint(c.ball, &out), &out);
    EXPECT_EQ(out.x, c.ball.x);
    EXPECT_EQ(out.y, c.ball.y);
    EXPECT_FLOAT_EQ(out.z, c.onTable ? 0.001f : 10000.0f) << c.ball.x << " " << c.ball.y << " " << c.ball.z;
  }
}

TEST_F(GameFixture, TheModelsFollowTheObjectsOnShowWithoutAForcedCall)
{
  Object* replayObjects = game->GetReplay()->Objects();
  StartMatch(4, 12);
  game->UpdateModels(0);
  EXPECT_EQ(game->ballPosition, &Match().objects[OBJECT_BALL].position);
  game->SetGameState(GAME_STATE_REPLAY);
  game->UpdateModels(0);
  EXPECT_EQ(game->ballPosition, &replayObjects[OBJECT_BALL].position);
  EXPECT_EQ(game->shadowObject, &replayObjects[OBJECT_SHADOW]);
  // The shadow is placed under the displayed ball.
  replayObjects[OBJECT_BALL].position = {0.1f, 0.2f, 0.3f};
  game->UpdateModels(0);
  EXPECT_FLOAT_EQ(replayObjects[OBJECT_SHADOW].position.z, 0.001f);
}

TEST_F(GameFixture, AControllersStartOrBackActsAsEscapeWhileTheScreensAreOff)
{
  // Controller input reaches the game only while its window exists.
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  EngWindow window(&program, "Game test");
  _EngCreateWindowParms parms;
  parms.width = 320;
  parms.height = 240;
  ASSERT_EQ(window.Create(&parms), 1) << [] { std::string all; for (auto& l : TestLogLines()) all += l + "\n"; return all; }();
  StartMatch(0, 12);
  EngControllersAction start = {18, 0, 0};
  game->ProcessControllerInput(&start);
  EXPECT_EQ(EngKeyStates[MWIN_KEY_ESCAPE], 2);
  // The game keys then pause the match.
  game->ProcessGameKeys();
  EXPECT_TRUE(IntroShows(SCREEN_PAUS));
  Release(MWIN_KEY_ESCAPE);
  ShowScreens({GAME_START_SCREEN});
  game->ProcessControllerInput(&start);
  EXPECT_EQ(EngKeyStates[MWIN_KEY_ESCAPE], 0);
}

// The game's exit takes the screens down (each controller lets its widgets go) while the game still
// stands, and closes the log with its three lines; the game is deleted after it as the program does.
TEST_F(GameFixture, ExitRemovesTheScreensAndClosesTheLog)
{
  ShowScreens({GAME_START_SCREEN});
  EngScreens* screens = game->GetScreens(0)->GetEngScreens();
  ASSERT_GT(screens->GetNumScreens(), 0);
  TestClearLog();
  game->Exit();
  EXPECT_EQ(screens->GetNumScreens(), 0);
  EXPECT_TRUE(TestLogContains("Game Exited Ok"));
}

TEST_F(GameFixture, RandomSceneTakesTheRoomChosenOrARandomOne)
{
  GameMatchOptions& options = game->GetServices()->options;
  options.roomChoice[0] = 3;
  game->ChooseRandomScene(0);
  EXPECT_EQ(Match().room, 2);
  options.roomChoice[0] = 0;
  for (int i = 0; i < 50; ++i)
  {
    game->ChooseRandomScene(0);
    // The last room is the one without walls: never drawn at random.
    EXPECT_GE(Match().room, 0);
    EXPECT_LT(Match().room, parts->NumberOfRooms() - 1);
  }
}

TEST_F(GameFixture, ASavedMatchComesBackWithItsPathAndToldNobody)
{
  struct ReplayCount : MatchReplay
  {
    int shots = 0;
    void ReplayNewPathShot(const Object&, char, char) override { ++shots; }
  } replayCount;
  struct SentCount : MatchNetwork
  {
    int sent = 0;
    void SendCondensedBallPath(const BallPathHeader&) override { ++sent; }
  } sentCount;
  MatchServicesInstall(&Match(), {.replay = &replayCount, .network = &sentCount});
  StartMatch(4, 12);
  for (int tick = 0; tick < 20000 && !(Vars().phase == MATCH_PHASE_RALLY && Vars().pathTick > 20); ++tick)
    game->Tick();
  ASSERT_EQ(Vars().phase, MATCH_PHASE_RALLY);
  SavedMatchState saved;
  GameSaveMatchState(&saved);
  const BallPathHeader header = game->GetPlay()->path->header;
  const int shotsBefore = replayCount.shots;
  Match().gameType = GAME_TYPE_NETWORK;  // a network game would send every path the local player sets

  Vars() = GameVariables();
  game->GetPlay()->BallPathStop();
  ASSERT_TRUE(GameRestoreMatchState(saved));
  EXPECT_EQ(replayCount.shots, shotsBefore);
  EXPECT_EQ(sentCount.sent, 0);
  EXPECT_EQ(std::memcmp(&game->GetPlay()->path->header, &header, sizeof header), 0);
  EXPECT_EQ(Vars().phase, MATCH_PHASE_RALLY);

  // A record from a damaged file is refused and changes nothing.
  const GameVariables kept = Vars();
  struct Damage
  {
    void (*apply)(SavedMatchState&);
  } damages[] = {{[](SavedMatchState& s) { s.vars.server = 7; }},
                 {[](SavedMatchState& s) { s.vars.phase = 9; }},
                 {[](SavedMatchState& s) { s.vars.games[1] = 4000; }},
                 {[](SavedMatchState& s) { s.objects[1].kind = 99; }}};
  for (const Damage& d : damages)
  {
    SavedMatchState bad = saved;
    d.apply(bad);
    EXPECT_FALSE(GameRestoreMatchState(bad));
    EXPECT_EQ(std::memcmp(&Vars(), &kept, sizeof kept), 0);
  }
  game->GetServices()->Install(&Match());
}
}  // namespace

namespace
{
TEST_F(GameFixture, TheSceneIsDrawnBehindTheInterfaceExceptOnFullScreenPages)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
  EngWindow window(&program, "Game render test");
  _EngCreateWindowParms parms;
  parms.width = 320;
  parms.height = 240;
  ASSERT_EQ(window.Create(&parms), 1);
  ASSERT_TRUE(window.CreateGraphicsDevice());
  MWin* mwin = game->GetMWin(0);
  mwin->Startup();
  struct Case
  {
    EngUInt32 screen;
    bool scene;
  } cases[] = {{EngFourCC("STAR"), true},  {EngFourCC("SING"), true},  {EngFourCC("SETT"), false},
               {EngFourCC("CAMS"), false}, {EngFourCC("MTUT"), false}, {EngFourCC("TBLS"), false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZorvikScreenIdText(c.screen).text);
    ShowScreens({c.screen});
    ASSERT_EQ(CurrentScreen(), c.screen);
    parts->log.clear();
    game->Render();
    EXPECT_EQ(parts->Logged("SceneRender"), c.scene);
    EXPECT_EQ(parts->log.front(), "SceneClear");
    EXPECT_EQ(parts->log.back(), "ScreensRender 2");
  }
  // With the interface off the scene is all there is.
  ShowScreens({});
  mwin->Shutdown();
  parts->log.clear();
  game->Render();
  EXPECT_EQ(parts->log, (std::vector<std::string>{"SceneClear", "SceneRender"}));
  window.Destroy();
}

// Two players on one mouse on a split screen: the same push moves each bat the same way in its player's
// own view (mirrored on the table). The match saw no split screen, kept player 2's moves as in one view,
// and player 2's bat ran away from the net, behind their camera, while player 1's went to it.
TEST_F(GameFixture, OnASplitScreenPlayer2sBatMovesInPlayer2sOwnView)
{
  StartMatch(0, 0);
  game->match.gameType = GAME_TYPE_TWO_PLAYERS;
  Vars().computer[0] = Vars().computer[1] = 0;
  Vars().phase = MATCH_PHASE_RALLY;
  const char saved = Intro::splitViewMode;
  Intro::splitViewMode = 1;
  EXPECT_TRUE(game->GetServices()->scene.IsSplitScreen());
  Object& bat0 = Match().objects[OBJECT_BAT_0];
  Object& bat1 = Match().objects[OBJECT_BAT_1];
  bat0.position = {0.2f, -2.0f, 1.0f};
  bat1.position = {-0.2f, 2.0f, 1.0f};
  for (char player : {char(0), char(1)})
    game->GetPlay()->MoveBat(1, player, 0.05f, 0.05f, 0, 0);
  // Mirrored: the ends' distances from the net and the sides change alike.
  EXPECT_NEAR(-bat0.position.y, bat1.position.y, 1e-5f);
  EXPECT_NE(bat0.position.y, -2.0f);
  EXPECT_NEAR(bat0.position.x, -bat1.position.x, 1e-5f);
  Intro::splitViewMode = 0;
  EXPECT_FALSE(game->GetServices()->scene.IsSplitScreen());
  Intro::splitViewMode = saved;
}
}  // namespace
