// GameTickTest.cpp - the game's tick: the steps each state runs and their order, settling, the tick
// rate held through a rally and measured again at the next serve, and the game keys.
#include "GameTestFixture.h"
#include "MWinTypes.h"
#include "MWinVertScrollbar.h"
#include "Camera.h"
#include "DemoIdle.h"
#include "Disks.h"
#include "GameScene.h"
#include "ScenePass.h"
#include "Logo.h"
#include "ModeTutorial.h"
#include "Practice.h"
#include "Intro.h"
#include "Replay.h"
#include "ReplayCollectionController.h"
#include "MWinHorzScrollbar.h"
#include "../../Engine/EngInputFake.h"
#include "EngWindow.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// The parts' log of the state steps still logged by the fake (camera and trail calls are not logged).
// The match steps show as the computer's tick: the fake services below log it. The other parts are the
// game's own and show their step in their state: the intro's bats turn, the idle demo's timer is armed,
// the frame goes into the replay.
struct StepComputer : GameMatchComputer
{
  using GameMatchComputer::GameMatchComputer;
  std::vector<std::string>* log = nullptr;
  void ComputerTick() override { log->push_back("MatchStep"); }
  void ControlModeAutoMoveToReadyPos(char bat) override { log->push_back("SinglePlayerStep"); }
};

enum Shows
{
  SHOWS_NOTHING = 0,
  SHOWS_INTRO_TICK = 1,      // the intro scene's bats turned
  SHOWS_DEMO_IDLE_TICK = 2,  // the idle demo's timer was armed
  SHOWS_FRAME_RECORDED = 4,  // the frame went into the replay (a match or network match, not the demo)
  SHOWS_MACHINE_TICK = 8,    // the ball machine's lamps throbbed on
  SHOWS_SNOW_TICK = 16,      // the back room's snow drifted
  SHOWS_DISKS_TICK = 32,     // the Disks game's disk turned to its timer
  SHOWS_TUTORIAL_TICK = 64,  // the tutorial prepared its first ball
};

struct StateCase
{
  int state;
  int type;
  Log steps;
  int shows = SHOWS_NOTHING;
};

class StateSteps : public GameFixture, public testing::WithParamInterface<StateCase>
{
};

TEST_P(StateSteps, RunInTheirOrder)
{
  const StateCase& c = GetParam();
  StepComputer computer(game);
  computer.log = &parts->log;
  computer.Install(&Match());
  StartMatch(2, 3, c.state);
  game->SetGameType(c.type);
  Vars().phase = MATCH_PHASE_SERVE;
  ReplayClass* replay = game->GetReplay();
  replay->InitForNewMatch();
  // The start screen up: the idle demo's timer, not yet armed for it, arms on the demo's first tick.
  ShowScreens({SCREEN_STAR});
  DemoIdleReset();
  const float spin = game->GetIntro()->GetObjects()[0].rotation.z;
  const float throb = PracticeGetMachine().throb[0];
  Match().room = ROOM_BACK_ROOM;
  const float snow = game->GetScene()->Pass()->SnowV();
  Disks* disks = game->GetDisks();
  ASSERT_NE(disks, nullptr);
  disks->SetTimerAngle(1.0f);
  const float disk = disks->GetDisk().rotation.z;
  ModeTutGetState().step = MODE_TUT_STEP_PREPARE;
  parts->log.clear();
  game->Tick();
  EXPECT_EQ(parts->log, c.steps);
  EXPECT_EQ(game->GetIntro()->GetObjects()[0].rotation.z != spin, (c.shows & SHOWS_INTRO_TICK) != 0);
  EXPECT_EQ(DemoIdleGetStartTime() != 0.0, (c.shows & SHOWS_DEMO_IDLE_TICK) != 0);
  EXPECT_EQ(replay->Count(), (c.shows & SHOWS_FRAME_RECORDED) ? 1 : 0);
  // The tutorial sets the machine up afresh (its lamps' phase from the start) before it steps it, so the
  // phase says nothing there.
  if (c.state != GAME_STATE_TUTORIAL)
  {
    EXPECT_EQ(PracticeGetMachine().throb[0] != throb, (c.shows & SHOWS_MACHINE_TICK) != 0);
  }
  EXPECT_EQ(game->GetScene()->Pass()->SnowV() != snow, (c.shows & SHOWS_SNOW_TICK) != 0);
  EXPECT_EQ(disks->GetDisk().rotation.z != disk, (c.shows & SHOWS_DISKS_TICK) != 0);
  EXPECT_EQ(ModeTutGetState().step != MODE_TUT_STEP_PREPARE, (c.shows & SHOWS_TUTORIAL_TICK) != 0);
  ModeTutGetState().step = MODE_TUT_STEP_PREPARE;
  DemoIdleReset();
  game->GetServices()->Install(&Match());
}

INSTANTIATE_TEST_SUITE_P(
  Game, StateSteps,
  testing::Values(StateCase{GAME_STATE_LOGO, 0, {}},
                  StateCase{GAME_STATE_MATCH, 0, {"MatchStep"}, SHOWS_SNOW_TICK | SHOWS_FRAME_RECORDED},
                  StateCase{GAME_STATE_MATCH, GAME_TYPE_DISKS, {"MatchStep"}, SHOWS_DISKS_TICK | SHOWS_SNOW_TICK},
                  StateCase{GAME_STATE_NETWORK_MATCH, 1, {"NetworkMatchStep"}, SHOWS_SNOW_TICK | SHOWS_FRAME_RECORDED},
                  StateCase{GAME_STATE_REPLAY, 0, {}, SHOWS_SNOW_TICK},
                  StateCase{GAME_STATE_LAST_SHOT_REPLAY, 0, {}, SHOWS_SNOW_TICK},
                  StateCase{GAME_STATE_INTRO, 0, {}, SHOWS_INTRO_TICK | SHOWS_DEMO_IDLE_TICK},
                  StateCase{GAME_STATE_IDLE_DEMO, 7, {"MatchStep"}, SHOWS_SNOW_TICK},
                  StateCase{GAME_STATE_BLOCKS, 6, {"SinglePlayerStep"}, SHOWS_SNOW_TICK},
                  StateCase{GAME_STATE_PRACTICE, 0, {}, SHOWS_MACHINE_TICK | SHOWS_SNOW_TICK},
                  // The tutorial's first step sets the ball machine up afresh and stops the bat's move to its ready place.
                  StateCase{GAME_STATE_TUTORIAL, 0, {}, SHOWS_TUTORIAL_TICK | SHOWS_SNOW_TICK},
                  StateCase{42, 0, {}}));

// The logo's state steps the logo: once the frame rate has settled its fade-in begins.
TEST_F(GameFixture, TheLogoStateStepsTheLogo)
{
  StartMatch(4, 12, GAME_STATE_MATCH);
  LogoStart();
  ASSERT_EQ(game->GetGameState(), GAME_STATE_LOGO);
  for (int i = 0; i < 6 && LogoGetFade() == 0.0f; ++i)
  {
    game->Tick();
    g_fakeNow += 1.0;
  }
  EXPECT_GT(LogoGetFade(), 0.0f);
  LogoEnd();
}

// The replay states play the replay on: a shot of the replay, or the instant replay of the last shot,
// runs its ball path under the game's tick. The intro scene's state leaves the replay where it stands.
TEST_F(GameFixture, TheReplayStatesPlayTheReplayOn)
{
  for (int state : {GAME_STATE_REPLAY, GAME_STATE_LAST_SHOT_REPLAY, GAME_STATE_INTRO})
  {
    SCOPED_TRACE(state);
    ReplayClass* replay = StartMatchWithShots(3);
    if (state == GAME_STATE_LAST_SHOT_REPLAY)
    {
      // The last hit noted at the second shot, seen from the serve that follows.
      Vars().previousPointEnd = 0;
      replay->SeekToIndex(1);
      replay->NoteLastShot(Match().objects[OBJECT_BALL].position, Match().objects[OBJECT_BALL].position);
      replay->LastShotBegin();
      ASSERT_TRUE(replay->IsLastShotPlaying());
    }
    else
      replay->SeekToIndex(1);
    ASSERT_EQ(Match().gameState, state == GAME_STATE_LAST_SHOT_REPLAY ? state : GAME_STATE_MATCH);
    game->SetGameState(state);
    const int index = replay->CurrentIndex();
    const int frame = game->GetPlay()->bpi;
    game->Tick();
    const bool played = replay->CurrentIndex() != index || game->GetPlay()->bpi != frame;
    EXPECT_EQ(played, state != GAME_STATE_INTRO);
    if (replay->IsLastShotPlaying())
      replay->LastShotEndIfPlaying();
  }
}

TEST_F(GameFixture, NothingButTheInterfaceRunsBeforeTheGameIsReady)
{
  StartMatch(4, 12);
  game->GetReplay()->InitForNewMatch();
  Match().info.ready = 0;
  EXPECT_EQ(game->Tick(), 0);
  EXPECT_TRUE(parts->log.empty());
  EXPECT_EQ(game->GetReplay()->Count(), 0);  // no frame of the match recorded
}

TEST_F(GameFixture, SettlingRunsHalfASecondAndCallsItsCallbackOnce)
{
  StartMatch(4, 12);
  game->GetReplay()->InitForNewMatch();
  static int calls;
  static void* seen;
  calls = 0;
  int data = 0;
  game->NeedToSettleFrameRate([](void* d) { ++calls, seen = d; }, &data);
  game->Tick();
  // Asked again without a callback (as every scene refresh does): the pending one stays.
  game->NeedToSettleFrameRate(nullptr, nullptr);
  for (int i = 0; i < 29; ++i)
  {
    g_fakeNow += 1.0 / 60.0;
    game->Tick();
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(game->GetReplay()->Count(), 0) << "no state step while settling";
  for (int i = 0; i < 40; ++i)
  {
    g_fakeNow += 1.0 / 60.0;
    game->Tick();
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, &data);
  EXPECT_EQ(game->IsSettling(), SETTLE_NONE);
  EXPECT_GT(game->GetReplay()->Count(), 0);  // the match's steps run again: its frames are recorded
}

TEST_F(GameFixture, ADifferentSettleCallbackDisplacesThePendingOneAtOnce)
{
  static std::vector<int> calls;
  calls.clear();
  game->NeedToSettleFrameRate([](void*) { calls.push_back(1); }, nullptr);
  game->NeedToSettleFrameRate([](void*) { calls.push_back(2); }, nullptr);
  EXPECT_EQ(calls, std::vector<int>{1});
}

TEST_F(GameFixture, TheTickRateIsHeldThroughARallyAndMeasuredAtTheNextServe)
{
  StartMatch(4, 12);
  EngMainFramesPerSecond = 60.0f;
  // Play until a rally runs.
  int tick = 0;
  while (Vars().phase != MATCH_PHASE_RALLY && tick++ < 20000)
    game->Tick();
  ASSERT_EQ(Vars().phase, MATCH_PHASE_RALLY);
  EXPECT_FLOAT_EQ(Match().tickRate, 60.0f);
  // The frame rate drops during the rally: the tick rate stays.
  EngMainFramesPerSecond = 30.0f;
  while (Vars().phase == MATCH_PHASE_RALLY && tick++ < 40000)
  {
    game->Tick();
    if (Vars().phase == MATCH_PHASE_RALLY)
    {
      ASSERT_FLOAT_EQ(Match().tickRate, 60.0f);
    }
  }
  // The next serve, before its hit stage: measured again.
  while (Vars().phase != MATCH_PHASE_SERVE && tick++ < 60000)
    game->Tick();
  game->Tick();
  EXPECT_FLOAT_EQ(Match().tickRate, 30.0f);
  // Never below 15.
  EngMainFramesPerSecond = 4.0f;
  game->SetTickRate(4.0f);
  EXPECT_FLOAT_EQ(Match().tickRate, 15.0f);
  EXPECT_FLOAT_EQ(Match().tickTime, 1.0f / 15.0f);
}

TEST_F(GameFixture, InsertRestsTheGameKeysForTenTicksInAnyState)
{
  StartMatch(0, 12, GAME_STATE_PRACTICE);
  Press(45);  // Insert: outside a match or replay nothing changes
  game->ProcessGameKeys();
  EXPECT_EQ(EngKeyStates[45], 0);
  EXPECT_EQ(game->keyDelay, GAME_KEY_DELAY);
  EXPECT_EQ(game->GetGameState(), GAME_STATE_PRACTICE);
  // Escape is ignored while the delay runs down.
  Press(MWIN_KEY_ESCAPE);
  for (int i = 0; i < GAME_KEY_DELAY; ++i)
    game->ProcessGameKeys();
  EXPECT_EQ(game->GetGameState(), GAME_STATE_PRACTICE);
  game->ProcessGameKeys();
  EXPECT_TRUE(IntroShows(SCREEN_PRAC));  // practice over, the intro scene back on its screen
}

// The replay of a match of 100 shots: a step is three shots.
TEST_F(GameFixture, ReplayStepsEveryTickWithUpAndDownAndEveryEleventhWithLeftAndRight)
{
  ReplayClass* replay = StartMatchWithShots(100);
  ASSERT_EQ(replay->Count(), 100);
  game->SetGameState(GAME_STATE_REPLAY);
  replay->SeekToIndex(0);
  ASSERT_EQ(replay->CurrentIndex(), 0);
  Press(MWIN_KEY_DOWN);
  for (int i = 0; i < 22; ++i)
    game->ProcessGameKeys();
  EXPECT_EQ(replay->CurrentIndex(), 22 * 3);
  Release(MWIN_KEY_DOWN);
  Press(MWIN_KEY_LEFT);
  for (int i = 0; i < 22; ++i)
    game->ProcessGameKeys();
  EXPECT_EQ(replay->CurrentIndex(), 22 * 3 - 2 * 3);
}

TEST_F(GameFixture, TheHighestFunctionKeyChoosesTheCamera)
{
  struct Case
  {
    int state;
    int person0;
    char watching;
  } cases[] = {{GAME_STATE_MATCH, 0, 0},
               {GAME_STATE_MATCH, 4, 1},  // two computers: watching
               {GAME_STATE_REPLAY, 0, 1},
               {GAME_STATE_PRACTICE, 0, 0}};
  GameScene* scene = game->GetScene();
  for (const Case& c : cases)
  {
    StartMatch(c.person0, 12, c.state);
    *scene->ChoiceIndex(0, 0) = *scene->ChoiceIndex(0, 1) = 1;
    game->keyDelay = 0;
    Press(112 + 2);  // F3
    Press(112 + 6);  // F7 wins
    game->ProcessGameKeys();
    Release(112 + 2);
    Release(112 + 6);
    EXPECT_EQ(*scene->ChoiceIndex(0, c.watching), 6) << c.state;
    EXPECT_EQ(*scene->ChoiceIndex(0, !c.watching), 1) << c.state;
    EXPECT_EQ(game->keyDelay, GAME_KEY_DELAY);
  }
}

// Two players at this computer on a split screen: Control with an F-key chooses player 2's camera in
// player 2's half. Without the split there is one view, player 1's.
TEST_F(GameFixture, ControlWithAnFKeyChoosesPlayer2sCameraOnASplitScreen)
{
  GameScene* scene = game->GetScene();
  const char saved = Intro::splitViewMode;
  for (char split : {char(1), char(0)})
  {
    SCOPED_TRACE(int(split));
    StartMatch(0, 1);
    game->SetGameType(GAME_TYPE_TWO_PLAYERS);
    Intro::splitViewMode = split;
    *scene->ChoiceIndex(0, 0) = *scene->ChoiceIndex(1, 0) = 1;
    game->keyDelay = 0;
    Press(MWIN_KEY_CONTROL);
    Press(112 + 4);  // F5
    game->ProcessGameKeys();
    Release(MWIN_KEY_CONTROL);
    Release(112 + 4);
    EXPECT_EQ(*scene->ChoiceIndex(1, 0), split ? 4 : 1);
    EXPECT_EQ(*scene->ChoiceIndex(0, 0), split ? 1 : 4);
  }
  Intro::splitViewMode = saved;
}

// Entering replay viewing puts the camera at once where its setting for the replay has it (and the
// room's lights with it): the view does not glide from where the match's camera stood.
TEST_F(GameFixture, EnteringReplayViewingPutsTheCameraInPlace)
{
  StartMatchWithShots(4);
  Camera* camera = game->GetCamera();
  ASSERT_NE(camera, nullptr);
  const _Vector3d away = {40.0f, -50.0f, 60.0f};
  camera->currentEye[0] = camera->currentLookAt[0] = away;
  game->SetReplayMode(1);
  ASSERT_EQ(game->GetGameState(), GAME_STATE_REPLAY);
  EXPECT_NE(camera->GetCurrentEye()->x, away.x);
  EXPECT_LT(std::fabs(camera->GetCurrentEye()->z), 20.0f);
}

// While a replay is watched the game's tick plays it on and keeps the overlay's shot slider on the shot
// that plays (the overlay's own tick, run by the real overlay on the headless interface).
TEST_F(GameFixture, WatchingAReplayTheTickKeepsTheOverlaysSliderOnTheShotPlaying)
{
  ReplayClass* replay = StartMatchWithShots(4);
  game->SetReplayMode(1);
  ASSERT_EQ(game->GetGameState(), GAME_STATE_REPLAY);
  ReplayCollectionController* overlay = ReplayCollectionController::singleton;
  ASSERT_NE(overlay, nullptr);
  MWinHorzScrollbar* slider = overlay->Get<MWinHorzScrollbar>(ReplayW::Scroll);
  ASSERT_NE(slider, nullptr);
  // Entering the replay settles the frame rate first (half a second of ticks that step nothing).
  for (int tick = 0; tick < 100 && game->IsSettling(); ++tick)
  {
    g_fakeNow += 0.1;
    game->Tick();
  }
  for (int index : {2, 1, 3})
  {
    replay->SeekToIndex(index);
    game->Tick();
    EXPECT_EQ(slider->GetPosInt(), replay->CurrentIndex());
  }
  game->SetReplayMode(0);
  EXPECT_EQ(game->GetGameState(), GAME_STATE_MATCH);
}

TEST_F(GameFixture, EscapeDuringTheWinnerDisplayCompletesTheGameOver)
{
  StartMatch(4, 12);
  MatchInfo& info = Match().info;
  info.wonSequenceCounter = info.wonSequenceDuration = 600;
  info.showWinnerCountdown = 300;
  Press(MWIN_KEY_ESCAPE);
  game->ProcessGameKeys();
  EXPECT_EQ(info.wonSequenceCounter, 0);
  EXPECT_EQ(info.showWinnerCountdown, 0);
  EXPECT_TRUE(IntroShows(SCREEN_GOVR));  // the one-player game over
}

TEST_F(GameFixture, InputSwallowModesClearTheirKeys)
{
  struct Case
  {
    char mode;
    int key;
    bool cleared;
  } cases[] = {{1, 'A', true}, {2, MWIN_KEY_ESCAPE, true}, {2, 'Q', false}, {3, 'Q', true},
               {3, MWIN_KEY_BACKSPACE, false}, {5, MWIN_KEY_BACKSPACE, true}, {4, 1, true}};
  for (const Case& c : cases)
  {
    Press(c.key);
    game->ResetInputState(20, c.mode);
    EXPECT_EQ(EngKeyStates[c.key] == 0, c.cleared) << int(c.mode) << " " << c.key;
    Release(c.key);
  }
  // The swallow keeps acting on each call until the counter has run down.
  Press(MWIN_KEY_ESCAPE);
  game->ResetInputState(0, 0);
  EXPECT_EQ(EngKeyStates[MWIN_KEY_ESCAPE], 0);
}
}  // namespace

namespace
{
TEST_F(GameFixture, APressTheBallCanNoLongerAnswerIsDroppedOnTheEleventhTick)
{
  StartMatch(0, 12);
  Vars().phase = MATCH_PHASE_RALLY;
  Vars().server = 1;
  Vars().bounceCounter = 0;
  game->GetPlay()->BallPathStop();  // no ball in play: it can no longer reach the bat
  game->pressCheckCounter = 0;
  Match().shot.pressed[0] = 1;
  for (int i = 0; i < 10; ++i)
    game->ProcessGameKeys();
  EXPECT_EQ(Match().shot.pressed[0], 1);
  game->ProcessGameKeys();
  EXPECT_EQ(Match().shot.pressed[0], 0);

  // The server's press during its serve stays: it is the serve's own.
  Vars().phase = MATCH_PHASE_SERVE;
  Vars().server = 0;
  Match().shot.pressed[0] = 1;
  for (int i = 0; i < 11; ++i)
    game->ProcessGameKeys();
  EXPECT_EQ(Match().shot.pressed[0], 1);
}
}  // namespace

namespace
{
// A controller's left stick moves the interface's pointer: the controller comes in at the platform's
// input (a fake back end in place of the devices), the program's own input set-up finds it, and the
// game's tick hands the sticks to the interface, which moves the window's pointer.
TEST_F(GameFixture, AControllersLeftStickMovesTheInterfacePointer)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  FakeInput fake;
  const EngUInt64 pad = fake.AddJoystick("Pad", 4, 12, true);
  // The program's input set-up alone (its game step is the fixture's).
  main_game = nullptr;
  program.PostDeviceInitCB();
  main_game = game;
  ASSERT_NE(program.GetControllers(), nullptr);

  EngWindow window(&program, "Game test");
  _EngCreateWindowParms parms;
  parms.width = 320;
  parms.height = 240;
  ASSERT_EQ(window.Create(&parms), 1);
  ShowScreens({GAME_START_SCREEN});
  ASSERT_TRUE(game->GetMWin(0)->IsOn());
  window.SetMousePos(200.0f, 200.0f);
  float x0 = 0, y0 = 0;
  window.GetMousePos(&x0, &y0);

  fake.PushAxis(pad, 0, 32767);  // the left stick held right
  EngInputPollAllDevices();
  for (int tick = 0; tick < 5; ++tick)
    game->Tick();
  float x1 = 0, y1 = 0;
  window.GetMousePos(&x1, &y1);
  EXPECT_GT(x1, x0 + 1.0f);
  EXPECT_NEAR(y1, y0, 1.0f);

  // Let go, the pointer rests.
  fake.PushAxis(pad, 0, 0);
  EngInputPollAllDevices();
  game->Tick();
  float x2 = 0, y2 = 0;
  window.GetMousePos(&x2, &y2);
  game->Tick();
  float x3 = 0, y3 = 0;
  window.GetMousePos(&x3, &y3);
  EXPECT_EQ(x3, x2);

  main_game = nullptr;
  program.PreDestroyDeviceCB();  // the program's input shut-down alone
  main_game = game;
}
}  // namespace
