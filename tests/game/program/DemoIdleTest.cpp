// The idle demo's timer over a fake clock, and that stopping it leaves the options, the match and the
// screen exactly as they were.
#include "DemoIdle.h"

#include "Camera.h"
#include "DemoScreen.h"
#include "DesignServices.h"
#include "EngFont.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameParts.h"
#include "ZorvikScreens.h"
#include "GameServices.h"
#include "Intro.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "PlayerOptions.h"
#include "Program.h"
#include "Replay.h"
#include "SavedMatchState.h"
#include "Sounds.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
EngUInt32 Id(const char (&s)[5]) { return EngFourCC(s); }

struct OptionsServices : DesignServices
{
  std::unique_ptr<PlayerOptions> block = std::make_unique<PlayerOptions>();
  // A player is loaded: their options and their name.
  OptionsServices()
  {
    options[0] = block.get();
    std::strcpy(playerName, "Tester");
  }
};

class DemoIdleTest : public testing::Test
{
protected:
  void SetUp() override
  {
    clock.Set(100);
    previous = &Design();
    DesignServicesInstall(&services);
    OptionsSetDefaults();
    DemoIdleReset();
    game = new Game(&program, nullptr, 0);
    main_game = game;
    DesignServicesInstall(&services);  // over the game's own, which answer from a loaded player
    // The game's own screens, headless (device type 0): the demo reads the screen showing from them.
    game->GetMWin(0)->GetFonts()->AddUserFontPointer("Main", &font);
    game->GetMWin(0)->Startup();
    screens = game->GetScreens(0);
    screens->Start(0, 0);
    game->match.gameState = GAME_STATE_INTRO;
    Show(Id("STAR"));
    TestClearLog();
  }
  void TearDown() override
  {
    DemoIdleReset();
    delete game;
    main_game = nullptr;
    DesignServicesInstall(previous);
  }
  void Show(EngUInt32 screen)
  {
    screens->GoToScreen(screen);
    ASSERT_EQ(screens->GetCurrentScreen(), screen);
  }
  // Ticks until the check has run once at the current time (at most eleven ticks).
  void TickThroughCheck()
  {
    for (int i = 0; i < 11; ++i)
      DemoIdleTick();
  }

  TestFakeClock clock;
  OptionsServices services;
  DesignServices* previous = nullptr;
  Program program;
  Game* game = nullptr;
  EngFont font;  // not created: texts are laid out but not drawn
  ZorvikScreens* screens = nullptr;
};
}  // namespace

TEST_F(DemoIdleTest, DelaysByScreen)
{
  const struct
  {
    EngUInt32 screen;
    int delay;
  } cases[] = {
    {Id("STAR"), 55}, {Id("OPTS"), 70}, {Id("SRVS"), 70}, {Id("SING"), 40}, {Id("CPLY"), 40},
    {Id("HELP"), 30000}, {Id("lSEL"), 30000}, {Id("mpOL"), 30000}, {Id("tUMT"), 30000}, {Id("uUSR"), 30000},
  };
  for (const auto& c : cases)
  {
    Show(c.screen);
    DemoIdleResetTimer(1);
    EXPECT_DOUBLE_EQ(DemoIdleGetStartTime(), 100.0 + c.delay) << c.delay;
  }
}

TEST_F(DemoIdleTest, StartsAfterTheStartScreensDelayCheckedEveryEleventhTick)
{
  DemoIdleResetTimer(0);
  clock.Set(154.9);
  DemoIdleTick();
  EXPECT_FALSE(DemoIdleIsRunning());
  // The check just ran: the next ten ticks skip it even though the time has come.
  clock.Set(155.0);
  for (int i = 0; i < 10; ++i)
    DemoIdleTick();
  EXPECT_FALSE(DemoIdleIsRunning());
  DemoIdleTick();
  EXPECT_TRUE(DemoIdleIsRunning());
  EXPECT_EQ(game->GetGameState(), GAME_STATE_IDLE_DEMO);  // the intro scene ended into the demo match
  EXPECT_TRUE(Sounds::IsIdleDemoPlaying());
  // Both players are computer persons of the middle levels.
  for (int p : {0, 1})
  {
    int kind = game->match.objects[p].kind;
    EXPECT_TRUE((kind >= 4 && kind <= 16) || (kind >= 20 && kind <= 32)) << kind;
  }
  EXPECT_EQ(game->match.vars.matchLength, 1);
  int speed = services.block->Settings.GameSpeed;
  EXPECT_TRUE(speed >= 3 && speed <= 7) << speed;
  // The demo is watched through one of the camera's first three demo views.
  ASSERT_NE(game->GetCamera(), nullptr);
  EXPECT_GE(game->GetCamera()->demoSettingIndex, 0);
  EXPECT_LE(game->GetCamera()->demoSettingIndex, 2);
  // The memory bench traces a run's peak to the scenes its demos drew: the start names this one.
  const std::string scene = "Idle demo scene: room " + std::to_string(game->match.room) + " (";
  const std::string table = "table design " + std::to_string(services.block->TablesOptions.CurrentSet) + ", persons " +
                            std::to_string(game->match.objects[0].kind) + " and " +
                            std::to_string(game->match.objects[1].kind);
  EXPECT_TRUE(TestLogContains(scene.c_str())) << scene;
  EXPECT_TRUE(TestLogContains(table.c_str())) << table;
}

// The wait follows the screen showing: a press on a player screen (no demo there) that leads to the
// start screen leaves the start screen's own wait, counted from the change.
TEST_F(DemoIdleTest, AScreenChangeArmsTheNewScreensWait)
{
  Show(Id("uUSR"));
  DemoIdleResetTimer(1);
  clock.Set(101);
  Show(Id("STAR"));
  TickThroughCheck();
  EXPECT_FALSE(DemoIdleIsRunning());
  EXPECT_DOUBLE_EQ(DemoIdleGetStartTime(), 101 + 55);
  clock.Set(101 + 55);
  TickThroughCheck();
  EXPECT_TRUE(DemoIdleIsRunning());
}

TEST_F(DemoIdleTest, NeverStartsWhereTheScreenForbidsIt)
{
  // Help and the player screens: the wait is far beyond a session.
  Show(Id("HELP"));
  DemoIdleResetTimer(1);
  clock.Set(100 + 29999);
  TickThroughCheck();
  EXPECT_FALSE(DemoIdleIsRunning());

  // The serves screen re-arms the full delay when the time runs out.
  Show(Id("SRVS"));
  DemoIdleResetTimer(1);
  clock.Set(100 + 29999 + 70);
  TickThroughCheck();
  EXPECT_FALSE(DemoIdleIsRunning());
  EXPECT_DOUBLE_EQ(DemoIdleGetStartTime(), 100 + 29999 + 70 + 70);

  // Outside the intro scene's menus the timer does not count.
  Show(Id("STAR"));
  game->match.gameState = GAME_STATE_MATCH;
  clock.Set(1e6);
  TickThroughCheck();
  EXPECT_FALSE(DemoIdleIsRunning());

  // Without a player there is no demo; the timer is re-armed. The new-player screen of a first start
  // has options but no player yet: no demo there either.
  game->match.gameState = GAME_STATE_INTRO;
  Show(Id("uNEW"));
  services.playerName[0] = 0;
  TickThroughCheck();
  EXPECT_FALSE(DemoIdleIsRunning());
  EXPECT_DOUBLE_EQ(DemoIdleGetStartTime(), 1e6 + 40);
  Show(Id("STAR"));
  services.options[0] = nullptr;
  clock.Set(2e6);
  TickThroughCheck();
  EXPECT_FALSE(DemoIdleIsRunning());
  EXPECT_DOUBLE_EQ(DemoIdleGetStartTime(), 2e6 + 55);
}

TEST_F(DemoIdleTest, StoppingPutsEverythingBack)
{
  // A player's state worth keeping, over the one-player screen: a match in progress, own options and
  // intro choices.
  Show(Id("SING"));
  game->match.gameType = GAME_TYPE_SINGLE;
  game->match.objects[OBJECT_BALL].position = {0.3f, -1.2f, 0.4f};
  // The player against computer person 21, as the intro scene's choices have them.
  game->match.objects[0].kind = 0;
  game->match.objects[1].kind = 21;
  game->match.vars.computer[1] = 1;
  game->GetIntro()->SetPerson(0, 0);
  game->GetIntro()->SetPerson(1, 21);
  game->GetIntro()->SetCompPerson(1, 21);
  services.block->SinglesChoice = 21;
  game->match.vars.points[0] = 7;
  game->match.vars.matchLength = 5;
  services.block->Settings.GameSpeed = 9;
  services.block->SoundOptions.OutCalls = 3;
  game->RefreshScene(0);  // the shadow under the ball, as every frame has it

  auto before = std::make_unique<PlayerOptions>(*services.block);
  auto matchBefore = std::make_unique<SavedMatchState>();
  game->SaveMatchState(matchBefore.get());
  MatchInfo infoBefore = game->match.info;
  EngUInt8 choicesBefore[OPTIONS_INTRO_BLOCK_SIZE];
  std::memcpy(choicesBefore, services.introChoices, sizeof choicesBefore);

  DemoIdleStart();
  ASSERT_TRUE(DemoIdleIsRunning());
  EXPECT_EQ(DemoIdleReturnScreen(), Id("SING"));
  // The demo match plays on.
  game->match.gameState = GAME_STATE_IDLE_DEMO;
  game->match.objects[OBJECT_BALL].position = {-0.5f, 1.0f, 0.2f};
  game->match.vars.points[1] = 4;
  TestClearLog();

  DemoIdleStop();
  EXPECT_FALSE(DemoIdleIsRunning());
  EXPECT_FALSE(Sounds::IsIdleDemoPlaying());
  EXPECT_EQ(std::memcmp(before.get(), services.block.get(), sizeof(PlayerOptions)), 0);
  auto matchAfter = std::make_unique<SavedMatchState>();
  game->SaveMatchState(matchAfter.get());
  EXPECT_EQ(std::memcmp(matchBefore.get(), matchAfter.get(), sizeof(SavedMatchState)), 0);
  EXPECT_EQ(std::memcmp(&infoBefore, &game->match.info, sizeof(MatchInfo)), 0);
  EXPECT_EQ(std::memcmp(choicesBefore, services.introChoices, sizeof choicesBefore), 0);
  EXPECT_EQ(game->GetGameState(), GAME_STATE_INTRO);
  EXPECT_EQ(game->GetGameType(), GAME_TYPE_SINGLE);
  EXPECT_TRUE(TestLogContains("Intro start 12:"));  // the intro scene back on the screen the demo left

  // Without the player in between, the next wait on the start screen is halved; activity restores it.
  Show(Id("STAR"));
  DemoIdleResetTimer(0);
  EXPECT_DOUBLE_EQ(DemoIdleGetStartTime(), 100 + 27);
  DemoIdleResetTimer(1);
  EXPECT_DOUBLE_EQ(DemoIdleGetStartTime(), 100 + 55);
}

// The game just played stays watchable: an idle demo on the game-over screen records its own match on
// the game's replay, and its end puts the game's recording (shots, info, the bats' texture files) back,
// with no playback position or noted shot of the demo's match.
TEST_F(DemoIdleTest, TheGameOverScreensReplayOutlivesTheIdleDemo)
{
  Show(Id("GOVR"));
  game->match.gameType = GAME_TYPE_SINGLE;
  ReplayClass* replay = game->GetReplay();
  ASSERT_NE(replay, nullptr);
  replay->Contents().shots.resize(7);
  replay->Contents().info.numShots = 7;
  std::strcpy(replay->Contents().info.name[0], "Tester");
  replay->Contents().texture[0] = {1, 2, 3};
  replay->SetBatTextureFile(0, "Data/Main/own_bat.png");
  ASSERT_TRUE(replay->IsReplayAvailable());

  DemoIdleStart();
  ASSERT_TRUE(DemoIdleIsRunning());
  // The demo's match starts recording, with its own bats, and plays a shot.
  replay->InitForNewMatch();
  replay->SetBatTextureFile(0, "Data/Main/person_bat.png");
  replay->Contents().shots.resize(1);
  EXPECT_FALSE(replay->IsReplayAvailable());

  DemoIdleStop();
  EXPECT_FALSE(DemoIdleIsRunning());
  EXPECT_TRUE(replay->IsReplayAvailable());
  EXPECT_EQ(replay->Count(), 7);
  EXPECT_EQ(replay->Contents().info.numShots, 7);
  EXPECT_STREQ(replay->Contents().info.name[0], "Tester");
  EXPECT_EQ(replay->Contents().texture[0], (std::vector<EngUInt8>{1, 2, 3}));
  EXPECT_EQ(replay->BatTextureFile(0), "Data/Main/own_bat.png");
  EXPECT_EQ(replay->CurrentIndex(), -1);
}

namespace
{
struct Snapshot
{
  std::unique_ptr<PlayerOptions> options = std::make_unique<PlayerOptions>();
  std::unique_ptr<SavedMatchState> match = std::make_unique<SavedMatchState>();
  MatchInfo info{};
  int state = 0, type = 0;
  float gameSpeed = 0;

  void Take(Game* game, const PlayerOptions& from)
  {
    *options = from;
    std::memset(static_cast<void*>(match.get()), 0, sizeof(SavedMatchState));
    game->SaveMatchState(match.get());
    std::memcpy(static_cast<void*>(&info), &game->match.info, sizeof info);
    state = game->GetGameState();
    type = game->GetGameType();
    gameSpeed = game->match.gameSpeed;
  }
};
}  // namespace

// However the idle demo ends - the fifth point, Escape, the pointer, the window's activation, the return
// to the main screen or the program's end - the player's options, the match, its game speed and the
// game's state and type are those of before.
TEST_F(DemoIdleTest, EveryWayOfStoppingPutsBackOptionsMatchAndGameSpeed)
{
  const struct
  {
    const char* how;
    void (*stop)(Game*);
  } ways[] = {
    {"fifth point", [](Game* g) { g->GetServices()->input.EndDemo(); }},
    {"pointer", [](Game* g) {
       g->settleState = SETTLE_NONE;  // the demo's first frames, measuring the frame rate, are over
       g->ProcessMouseMove(0.0f, 0.0f);
     }},
    {"activation", [](Game* g) { g->Activated(0); }},
    {"main screen", [](Game* g) { g->ReturnToMainScreenCB(); }},
    {"program end", [](Game* g) { g->GetParts()->DemoIdleEnd(); }},
  };
  for (const auto& way : ways)
  {
    SCOPED_TRACE(way.how);
    // The demo starts over the one-player screen; called home, the player comes back to the start
    // screen, whose own way out keeps the paused match (the one-player screen's would end it).
    Show(std::string(way.how) == "main screen" ? Id("STAR") : Id("SING"));
    // The player's own match, paused, with options of their own.
    game->match.gameState = GAME_STATE_INTRO;
    game->match.gameType = GAME_TYPE_SINGLE;
    game->match.objects[OBJECT_BAT_1].kind = 20;
    game->match.vars.computer[1] = 1;
    game->GetIntro()->SetPerson(1, 20);
    game->GetIntro()->SetCompPerson(1, 20);
    services.block->SinglesChoice = 20;
    game->match.vars.points[0] = 3;
    game->match.vars.points[1] = 6;
    game->match.info.inProgress = 1;
    services.block->Settings.GameSpeed = 8;
    services.block->Settings.Room = 4;
    services.block->Settings.BallColour = 1;
    game->ApplyGameSpeed();
    game->RefreshScene(0);
    Snapshot before;
    before.Take(game, *services.block);

    DemoIdleStart();
    ASSERT_TRUE(DemoIdleIsRunning());
    ASSERT_EQ(game->GetGameState(), GAME_STATE_IDLE_DEMO);
    EXPECT_EQ(game->match.vars.points[1], 0);  // a new match of its own
    // The demo plays a while: its own points and ball.
    game->match.vars.points[0] = 4;
    game->match.objects[OBJECT_BALL].position = EngVector{0.2f, -0.9f, 0.3f};
    game->match.objects[OBJECT_BALL].velocity = EngVector{0.0f, 3.0f, 1.0f};

    way.stop(game);
    EXPECT_FALSE(DemoIdleIsRunning());
    if (std::string(way.how) == "main screen")
    {
      EXPECT_EQ(screens->GetCurrentScreen(), Id("STAR"));
    }
    Snapshot after;
    after.Take(game, *services.block);
    // A table texture the demo painted stays painted: its flag and level say what the file on disk
    // holds, which is no choice of the player's to put back.
    for (int set = 0; set < TABLE_NUM_SETS; ++set)
    {
      _TableSet& b = before.options->TablesOptions.Sets[set];
      const _TableSet& a = after.options->TablesOptions.Sets[set];
      b.TextureBuilt = a.TextureBuilt;
      b.TextureBuiltBlocks = a.TextureBuiltBlocks;
      b.TextureLevel = a.TextureLevel;
      b.TextureLevelBlocks = a.TextureLevelBlocks;
    }
    EXPECT_EQ(std::memcmp(before.options.get(), after.options.get(), sizeof(PlayerOptions)), 0);
    EXPECT_EQ(after.options->Settings.GameSpeed, 8);
    EXPECT_EQ(std::memcmp(before.match.get(), after.match.get(), sizeof(SavedMatchState)), 0);
    EXPECT_EQ(std::memcmp(&before.info, &after.info, sizeof(MatchInfo)), 0);
    EXPECT_EQ(after.state, GAME_STATE_INTRO);
    EXPECT_EQ(after.type, GAME_TYPE_SINGLE);
    EXPECT_FLOAT_EQ(after.gameSpeed, before.gameSpeed);
    // Ended twice, nothing more happens.
    way.stop(game);
    EXPECT_EQ(game->match.vars.points[1], 6);
  }
}

// The computer going to sleep saves the player: during the idle demo or a Demo screen match the save
// holds the player's own options, room and game speed, and the demo plays on with its own afterwards.
TEST_F(DemoIdleTest, SavingDuringADemoWritesThePlayersOwnValues)
{
  const struct
  {
    const char* what;
    bool idle;
    unsigned char borrowed;  // the Demo screen's borrowed speed plus one
  } cases[] = {
    {"idle demo", true, 0},
    {"Demo screen match", false, 7 + 1},
    {"no demo", false, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    game->match.gameState = GAME_STATE_INTRO;
    services.block->Settings.GameSpeed = 7;
    services.block->Settings.Room = 4;
    services.block->SoundOptions.OutCalls = 2;
    game->GetIntro()->SetPerson(0, 1);
    game->GetIntro()->SetPerson(1, 20);
    auto own = std::make_unique<PlayerOptions>(*services.block);
    EngUInt8 ownChoices[OPTIONS_INTRO_BLOCK_SIZE];
    std::memcpy(ownChoices, game->GetIntro()->Choices(), sizeof ownChoices);
    if (c.idle)
    {
      DemoIdleStart();
      ASSERT_TRUE(DemoIdleIsRunning());
      services.block->Settings.Room = 2;  // the demo's own room
    }
    DemoCC::savedGameSpeed = c.borrowed;
    if (c.borrowed)
      services.block->Settings.GameSpeed = 3;  // the Demo screen's speed
    auto demo = std::make_unique<PlayerOptions>(*services.block);
    EngUInt8 demoChoices[OPTIONS_INTRO_BLOCK_SIZE];
    std::memcpy(demoChoices, game->GetIntro()->Choices(), sizeof demoChoices);

    auto saved = std::make_unique<PlayerOptions>();
    EngUInt8 savedChoices[OPTIONS_INTRO_BLOCK_SIZE] = {};
    int saves = 0;
    DemoIdleWithPlayersOwnValues([&] {
      *saved = *services.block;
      std::memcpy(savedChoices, game->GetIntro()->Choices(), sizeof savedChoices);
      ++saves;
    });
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(saved->Settings.GameSpeed, 7);
    EXPECT_EQ(saved->Settings.Room, 4);
    EXPECT_EQ(std::memcmp(own.get(), saved.get(), sizeof(PlayerOptions)), 0);
    EXPECT_EQ(std::memcmp(ownChoices, savedChoices, sizeof ownChoices), 0);
    // The demo goes on with its own values.
    EXPECT_EQ(std::memcmp(demo.get(), services.block.get(), sizeof(PlayerOptions)), 0);
    EXPECT_EQ(std::memcmp(demoChoices, game->GetIntro()->Choices(), sizeof demoChoices), 0);
    EXPECT_EQ(DemoIdleIsRunning(), c.idle);
    EXPECT_EQ(DemoCC::savedGameSpeed, c.borrowed);
    DemoCC::savedGameSpeed = 0;
    DemoIdleEnd();
  }
}

TEST_F(DemoIdleTest, OnlyAPointerMovedMoreThanFiveFromTheCentreStopsTheDemo)
{
  DemoIdleStart();
  ASSERT_TRUE(DemoIdleIsRunning());
  game->settleState = SETTLE_NONE;  // the demo's first frames, measuring the frame rate, are over
  const float cx = float(EngScreenWidth / 2), cy = float(EngScreenHeight / 2);
  game->ProcessMouseMove(cx + 5.0f, cy - 5.0f);
  EXPECT_TRUE(DemoIdleIsRunning());
  game->ProcessMouseMove(cx, cy + 6.0f);
  EXPECT_FALSE(DemoIdleIsRunning());
}

// Any key, click or wheel turn is the player: over the menus it gives back the full wait (after a demo
// the waits are halved), and it ends a running idle demo.
TEST_F(DemoIdleTest, AKeyOrAClickRearmsTheTimerAndEndsARunningDemo)
{
  const struct
  {
    int kind;
    float x, y;
    bool press;
  } inputs[] = {
    {ENG_INPUT_KEY_DOWN, 'A', 0, true},   {ENG_INPUT_BUTTON, 0, 1, true},  {ENG_INPUT_WHEEL, 120, 0, true},
    {ENG_INPUT_DOUBLE_CLICK, 0, 0, true}, {ENG_INPUT_KEY_UP, 'A', 0, false}, {ENG_INPUT_BUTTON, 0, 0, false},
  };
  for (const auto& in : inputs)
  {
    SCOPED_TRACE(in.kind);
    game->match.gameState = GAME_STATE_INTRO;
    DemoIdleStart();
    ASSERT_TRUE(DemoIdleIsRunning());
    game->match.gameState = GAME_STATE_IDLE_DEMO;
    game->ProcessInput(in.kind, in.x, in.y);
    EXPECT_EQ(DemoIdleIsRunning(), !in.press);
    if (DemoIdleIsRunning())
      DemoIdleStop();

    // Back on the start screen after a demo: the wait is halved until the player shows.
    game->match.gameState = GAME_STATE_INTRO;
    DemoIdleResetTimer(0);
    ASSERT_DOUBLE_EQ(DemoIdleGetStartTime(), 100 + 27);
    game->ProcessInput(in.kind, in.x, in.y);
    EXPECT_DOUBLE_EQ(DemoIdleGetStartTime(), 100 + (in.press ? 55 : 27));
  }
}

// An idle demo over a paused two-player match: back on the pause screen and on into the match, player 2
// is still the second human, not the computer the demo put in their place.
TEST_F(DemoIdleTest, AfterADemoOverAPausedTwoPlayerMatchBothPlayersAreStillHuman)
{
  game->match.gameState = GAME_STATE_MATCH;
  game->match.gameType = GAME_TYPE_TWO_PLAYERS;
  game->match.objects[OBJECT_BAT_0].kind = 0;
  game->match.objects[OBJECT_BAT_1].kind = 1;
  game->match.vars.computer[0] = game->match.vars.computer[1] = 0;
  game->GetIntro()->SetPerson(0, 0);
  game->GetIntro()->SetPerson(1, 1);
  game->match.vars.points[0] = 2;
  game->match.info.inProgress = 1;
  game->GetIntro()->PauseMatch();
  ASSERT_EQ(screens->GetCurrentScreen(), Id("PAUS"));

  DemoIdleStart();
  ASSERT_TRUE(DemoIdleIsRunning());
  DemoIdleStop();
  EXPECT_EQ(screens->GetCurrentScreen(), Id("PAUS"));
  EXPECT_EQ(game->GetGameType(), GAME_TYPE_TWO_PLAYERS);
  EXPECT_EQ(game->GetIntro()->GetPerson(1), 1);
  EXPECT_EQ(game->match.objects[OBJECT_BAT_1].kind, 1);
  EXPECT_EQ(game->match.vars.computer[1], 0);

  // The pause screen's Continue: the match goes on between the same two players.
  game->GetIntro()->End(INTRO_END_RESUME, 0);
  EXPECT_EQ(game->GetGameState(), GAME_STATE_MATCH);
  EXPECT_EQ(game->match.objects[OBJECT_BAT_1].kind, 1);
  EXPECT_EQ(game->match.vars.computer[1], 0);
  EXPECT_EQ(game->match.vars.points[0], 2);
}
