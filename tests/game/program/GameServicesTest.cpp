// GameServicesTest.cpp - what the running game answers the match core through its roles
// (MatchServices): every match option of a loaded player acting on a shot or a tick, the input locks
// and the camera seen by the bats, the players' bats taken into a recording and a loaded replay's bats
// handed back to the scene, and the instant replay's camera.
#include "Bats.h"
#include "Camera.h"
#include "../../Engine/EngInputFake.h"
#include "Account.h"
#include "BallCollisions.h"
#include "BatControl.h"
#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "Input.h"
#include "MatchStep.h"
#include "Play.h"
#include "ResolutionRecord.h"
#include "ScenePass.h"
#include "GameScene.h"
#include "TablePainting.h"
#include "TablesScene.h"
#include "TUser.h"
#include "User.h"
#include "Models.h"
#include "OptionsControls.h"
#include "ModelSlots.h"
#include "Practice.h"
#include "PracticeScreen.h"
#include "PracticeCollectionController.h"
#include "ControlIndicators.h"
#include "Trail.h"
#include "Intro.h"
#include "MatchTexts.h"
#include "ZorvikMpGame.h"
#include "EngPrefFolder.h"
#include "GameTestFixture.h"
#include "Replay.h"
#include "TestSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
TEST_F(GameFixture, TheReplayTakesThePlayersBatsAndALoadedReplayHandsThemToTheScene)
{
  PrefFolderSetFolderName("GameServicesTests");
  StartMatch(4, 12);
  Bats* bats = game->GetBats();
  // The two computer persons' bats, as the scene loads them for the match.
  _BatDesignMain played[2];
  for (int b = 0; b < 2; ++b)
  {
    ASSERT_TRUE(bats->UpdateLoadedBatFromCompBat(b));
    _BatDesignMain* design = nullptr;
    ASSERT_TRUE(bats->GetCurrentBatDesign(b, false, &design));
    played[b] = *design;
  }
  ReplayClass* replay = game->GetReplay();
  replay->InitForNewMatch();
  ReplayContents& recorded = replay->Contents();
  for (int b = 0; b < 2; ++b)
  {
    EXPECT_EQ(std::memcmp(recorded.batDesign[b], &played[b], REPLAY_BAT_DESIGN_SIZE), 0) << b;
    // Taking a bat leaves it as it is: the persons keep theirs, not the first player's bat.
    EXPECT_EQ(bats->GetLoadedType(b), LLBT_COMPUTER) << b;
  }
  for (int shot = 0; shot < 3; ++shot)
    replay->NewPathShot(Match().objects[OBJECT_BALL], 0, char(shot & 1));
  // Saved as recorded, each bat's texture is the one it was played with.
  std::string error;
  ASSERT_TRUE(replay->Save("as played", &error, 1)) << error;
  for (int b = 0; b < 2; ++b)
    EXPECT_TRUE(std::string(recorded.texture[b].begin(), recorded.texture[b].end()) ==
                TestReadFile(bats->GetComputerTextureFileName(b)))
      << "bat " << b << " saved another texture than " << bats->GetComputerTextureFileName(b);
  std::string asPlayed;
  ASSERT_TRUE(ReplayClass::PathForName("as played", &asPlayed, 0));
  std::remove(asPlayed.c_str());

  // Saved and loaded again: each bat is the replay's, its texture written out with the recorded bytes.
  recorded.batDesign[1][0] ^= 1;  // the loaded design is the file's, not the one the bat had
  _BatDesignMain expected[2];
  for (int b = 0; b < 2; ++b)
  {
    std::memcpy(&expected[b], recorded.batDesign[b], REPLAY_BAT_DESIGN_SIZE);
    replay->SetBatTextureFile(b, nullptr);
    recorded.texture[b] = {'B', 'M', EngUInt8(b), 7};
  }
  ASSERT_TRUE(replay->Save("handed back", &error, 1)) << error;
  ASSERT_TRUE(replay->Load("handed back", nullptr, &error, nullptr)) << error;
  for (int b = 0; b < 2; ++b)
  {
    SCOPED_TRACE(b);
    EXPECT_EQ(bats->GetLoadedType(b), LLBT_REPLAY);
    _BatDesignMain* design = nullptr;
    ASSERT_TRUE(bats->GetCurrentBatDesign(b, true, &design));
    EXPECT_EQ(std::memcmp(design, &expected[b], sizeof expected[b]), 0);
    // A computer person's texture is a BMP, under the first player's name.
    std::string texture;
    for (const auto& entry : std::filesystem::directory_iterator(GetTexOutPath(0)))
      if (entry.path().filename().string().ends_with("_LoadedReplayBat" + std::to_string(b) + ".bmp"))
        texture = entry.path().string();
    ASSERT_FALSE(texture.empty());
    EXPECT_EQ(TestReadFile(texture), std::string({'B', 'M', char(b), 7}));
    std::remove(texture.c_str());
  }
  std::string path;
  ASSERT_TRUE(ReplayClass::PathForName("handed back", &path, 0));
  std::remove(path.c_str());
}

TEST_F(GameFixture, TheInstantReplayFramesTheNotedShotWithTheCamera)
{
  ReplayClass* replay = StartMatchWithShots(3);
  Vars().previousPointEnd = 0;
  replay->SeekToIndex(1);
  replay->NoteLastShot({0.4f, -1.3f, 0.3f}, {-0.2f, 0.9f, 0.0f});
  Camera* camera = game->GetCamera();
  camera->lastShotSetting = CameraSetting{};
  replay->LastShotBegin();
  ASSERT_TRUE(replay->IsLastShotPlaying());
  const CameraSetting& s = camera->lastShotSetting;
  ASSERT_TRUE(s.kind == CAMERA_FIXED || s.kind == CAMERA_FROM_BEHIND_BALL) << s.kind;
  EXPECT_GT(s.kind == CAMERA_FIXED ? s.fixed.fov : s.fromBehind.fov, 0.0f) << "a set-up was chosen";
  replay->LastShotEndIfPlaying();
  EXPECT_EQ(Match().gameState, GAME_STATE_MATCH);
}

// The instant replay hides the score box while it plays; played to its end under the game's ticks, it
// gives the match back with the box showing its two lines again (it stayed away for the whole next
// point).
TEST_F(GameFixture, TheScoreBoxShowsAgainWhenTheInstantReplayEnds)
{
  ReplayClass* replay = StartMatchWithShots(3);
  Vars().points[0] = 1;
  game->GetParts()->TextsUpdateScore();
  ASSERT_EQ(TextsLineCount(), 2);
  Vars().previousPointEnd = 0;
  replay->SeekToIndex(1);
  replay->NoteLastShot(Match().objects[OBJECT_BALL].position, Match().objects[OBJECT_BALL].position);
  replay->LastShotBegin();
  ASSERT_TRUE(replay->IsLastShotPlaying());
  int ticks = 0;
  for (; replay->IsLastShotPlaying() && ticks < 20000; ++ticks)
    game->Tick();
  ASSERT_FALSE(replay->IsLastShotPlaying()) << "the replay ends by itself";
  EXPECT_EQ(Match().gameState, GAME_STATE_MATCH);
  EXPECT_EQ(TextsLineCount(), 2);
}

// ---- The loaded player's options, as the match hears them ------------------------------------------

// A game whose first player is loaded (a new profile), in a match of that player at bat 0 against
// computer person 12, the ball on the way to the player's bat. The player's meshes load as in the game,
// on the main back end: on device type 0, which the toolkit's fixtures set for the whole process, no
// mesh loads at all, and what an option does to the scene's models could not be seen.
struct LoadedPlayerGame : GameFixture
{
  PlayerOptions* options = nullptr;
  Play* play = nullptr;
  FakeInput devices;  // the machine's mouse

  LoadedPlayerGame()
  {
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    devices.AddDevice("Mouse", ENG_INPUT_DEVICE_MOUSE);
    EXPECT_TRUE(devices.Setup());
    static int runs = 0;
    PrefFolderSetFolderName(("GameServicesOptions" + std::to_string(++runs)).c_str());
    EngEncryptionInit("GameServicesOptions");
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
    UserClass* user = game->GetUser(0);
    EXPECT_TRUE(user->CreateNewUser("Opal", "IT", 0, nullptr));
    user->AfterLoaded(1, 0);
    EXPECT_TRUE(game->IsUserLoaded());
    options = DesignGetOptions(0);
    options->ModeSettings.ControlMode = 2;  // the bat moved by hand
    play = game->GetPlay();
    StartMatch(0, 12);
  }

  Object& Bat() { return Match().objects[OBJECT_BAT_0]; }

  // The computer returned the ball; it bounced on the player's side and crosses the bat's plane this
  // tick dx to the side of the bat's centre.
  void BallPassingAt(float dx)
  {
    Vars().phase = MATCH_PHASE_RALLY;
    GameSetHitter(&Match(), 1);
    Vars().bounceCounter = 1;
    Vars().countdown = 0;
    Bat().position = {0.0f, -1.57f, 0.2f};
    Match().shot.previousBatDistance[0] = 0.01f;
    Match().shot.hitCooldown[0] = 0;
    Object& ball = *Match().Ball();
    ball.position = {dx, Bat().position.y - 0.001f, Bat().position.z};
    ball.velocity = {0.0f, -5.0f, -0.5f};
    play->BallPathStop();
    play->pathHitter = -1;
  }
  // The practice screen's Shot pressed: the ball machine's wait before its first ball, in seconds, as the
  // running game's ticks set it (-1 when it never decides).
  double MachinesWaitAfterShotPressed()
  {
    ShowScreens({SCREEN_STAR, SCREEN_PRAC});
    PracticeCollectionController* screen = PracticeCollectionController::singleton;
    EXPECT_NE(screen, nullptr);
    if (!screen)
      return -1.0;
    screen->Get(PracticeW::Shot)->CallCallbacks();
    double wait = -1.0;
    for (int tick = 0; tick < 600 && wait < 0.0; ++tick)
    {
      g_fakeNow += 1.0 / 60.0;
      game->Tick();
      if (PracticeGetMachine().launchTime != 0.0)
        wait = PracticeGetMachine().launchTime - EngMainTime;
    }
    ShowScreens({});
    return wait;
  }
  // The device player 1 plays with, as the controls screen edits it.
  InputPlayEntry& Device()
  {
    Input* input = game->GetInput();
    if (input->numUsers < 1)
      input->NewUsers(1, 0);
    return input->play[0].devices[input->play[0].activeDevice];
  }
};

// The sound bank as the match plays it (the outside world of the sounds).
struct HeardSounds : MatchPresentation
{
  std::vector<int> slots;
  void PlaySound(int slot, const EngVector&) override { slots.push_back(slot); }
};

// The multiplier the match's score box takes for its width (axis 0) or height (axis 1) from the game's
// scene (the box's texture needs a device, which these tests do not have).
double ScoreBoxSize(LoadedPlayerGame& t, int axis)
{
  SceneHost* scene = t.game->GetScene();
  return axis ? scene->ScoreBoxHeightOption() : scene->ScoreBoxWidthOption();
}

// Every setting of the option screens (Game, Graphics, Controls, Serves, Cameras, Practice), set as its
// screen sets it, acts where it should in the running game: on a shot, a tick, the match's rules, the
// scene, the score box or the ball machine. The Sound screen's settings act on the sound bank, each
// checked in SoundsTest (volume: EveryPlayTakesTheVolumeAsItIsNow, InterfaceSoundsAndRefusedSlots; set
// A/B: TheBatSoundSetChosenIsHeardAtTheNextHit; umpire: UmpireCallsFollowTheOption; sound off:
// SoundOffLoadsAndPlaysNothing; out calls here too); the Music screen's are kept only, as the game has
// no music player.
TEST_F(LoadedPlayerGame, EverySettingOfTheOptionScreensActsInTheGame)
{
  struct Case
  {
    const char* name;
    std::function<void(LoadedPlayerGame&)> set;
    // What the game did, as a number that the setting must change.
    std::function<double(LoadedPlayerGame&)> effect;
  } cases[] = {
    // ---- Game ----
    {"Game Speed: the match runs at the chosen speed as soon as the slider moves",
     [](LoadedPlayerGame& t) { t.options->Settings.GameSpeed = 2; },
     [](LoadedPlayerGame& t) {
       SettingsGameSpeedChangedCB(nullptr, nullptr, 0, 0);  // what the screens' speed controls call
       return double(t.Match().gameSpeed);
     }},
    {"Game Length 21: a game is not over at 11-0",
     [](LoadedPlayerGame& t) { t.options->Settings.GameLength = 21; },
     [](LoadedPlayerGame& t) { return double(MatchServicesOf(&t.Match())->options->PointsPerGame()); }},
    {"Indicators for no one: the aim guide is off",
     [](LoadedPlayerGame& t) { t.options->Settings.Arrows = 0; },
     [](LoadedPlayerGame& t) {
       GuideOptions guide;
       MatchServicesOf(&t.Match())->options->AimGuideOptions(&guide);
       return double(guide.mode);
     }},
    {"Indicator length: the aim guide is longer",
     [](LoadedPlayerGame& t) { t.options->Settings.ArrowLength = 1.75f; },
     [](LoadedPlayerGame& t) {
       GuideOptions guide;
       MatchServicesOf(&t.Match())->options->AimGuideOptions(&guide);
       return double(guide.lengthScale);
     }},
    {"Indicator transparency: the aim guide is more opaque",
     [](LoadedPlayerGame& t) { t.options->Settings.ArrowTransparency = 0.95f; },
     [](LoadedPlayerGame& t) {
       GuideOptions guide;
       MatchServicesOf(&t.Match())->options->AimGuideOptions(&guide);
       return double(guide.opacity);
     }},
    // ---- Graphics ----
    {"Room: the next match is played in the chosen room",
     [](LoadedPlayerGame& t) { t.options->Settings.RoomChoice = 4; },
     [](LoadedPlayerGame& t) {
       t.game->GetIntro()->End(INTRO_END_SINGLE, 0);
       return double(t.Match().room == 3);
     }},
    {"Ball colour: the next match's ball has the chosen colour",
     [](LoadedPlayerGame& t) { t.options->Settings.BallColourChoice = 2; },
     [](LoadedPlayerGame& t) {
       t.game->GetIntro()->End(INTRO_END_SINGLE, 0);
       return double(t.options->Settings.BallColour == 1);
     }},
    {"Ball trail: the trail's strength is the player's",
     [](LoadedPlayerGame& t) { t.options->BallTrail = 61; },
     [](LoadedPlayerGame& t) { return double(t.game->GetTrail()->Setting()); }},
    {"Ball Shadow off: the next match's ball has no shadow",
     [](LoadedPlayerGame& t) { t.options->Settings.BallShadow = 0; },
     [](LoadedPlayerGame& t) {
       t.game->GetIntro()->End(INTRO_END_SINGLE, 0);
       Models* models = t.game->GetModels();
       return double(models->IsShown(MODEL_SLOT_SHADOW) && models->IsLoaded(MODEL_SLOT_SHADOW));
     }},
    {"Back Room Snow off: no snow drifts in the back room",
     [](LoadedPlayerGame& t) { t.options->Settings.BackRoomSnow = 0; },
     [](LoadedPlayerGame& t) {
       t.Match().room = ROOM_BACK_ROOM;
       const float before = t.game->GetScene()->Pass()->SnowV();
       t.game->Tick();
       return double(t.game->GetScene()->Pass()->SnowV() != before);
     }},
    {"Score box width: the match's score box is wider",
     [](LoadedPlayerGame& t) { t.options->GraphicsOptions.ScoreWidth = 1.6f; },
     [](LoadedPlayerGame& t) { return ScoreBoxSize(t, 0); }},
    {"Score box height: the match's score box is higher",
     [](LoadedPlayerGame& t) { t.options->GraphicsOptions.ScoreHeight = 0.6f; },
     [](LoadedPlayerGame& t) { return ScoreBoxSize(t, 1); }},
    // ---- Practice ----
    {"Robot speed: the ball machine waits the chosen time between balls",
     [](LoadedPlayerGame& t) { t.options->ShotPracticeSettings.RobotSpeed = 0.2f; },
     [](LoadedPlayerGame& t) { return t.MachinesWaitAfterShotPressed(); }},
    // ---- Cameras ----
    {"Camera F-key choice: play is seen from the chosen camera",
     [](LoadedPlayerGame& t) { t.options->CameraChoiceA = 3; },
     [](LoadedPlayerGame& t) {
       const CameraSetting* set = reinterpret_cast<const CameraSetting*>(t.options->CameraSettings[0]);
       return double(t.game->GetScene()->PlayerCameraSetting(0, false) - set);
     }},
    {"Force Field big: the bat reaches a ball 0.2 m from its centre",
     [](LoadedPlayerGame& t) { t.options->Settings.ForceField = 2; },
     [](LoadedPlayerGame& t) {
       t.BallPassingAt(0.2f);
       t.play->BallBatCollision(0);
       return double(t.play->IsBallPathActive() && t.play->pathHitter == 0);
     }},
    {"Advanced serves: the serve's vertical speed is the record's",
     [](LoadedPlayerGame& t) {
       t.options->Serves.ServesOn = 1;
       t.options->Serves.Serve[SHOT_TYPE_NORMAL].Angle = -0.5f;
       t.options->Serves.Serve[SHOT_TYPE_NORMAL].Speed = 4.2f;
     },
     [](LoadedPlayerGame& t) {
       GameSetServer(&t.Match(), 0);
       t.play->ResetForPoint();
       t.Bat().position.z = BAT_SERVE_HEIGHT;
       t.play->HitBall(0, 1, 0.0f);
       const Object start = t.play->path->header.start;
       return double(start.velocity.z);
     }},
    {"Expert control mode: the spin controls build spin",
     [](LoadedPlayerGame& t) { t.options->ModeSettings.ControlMode = 3; },
     [](LoadedPlayerGame& t) {
       t.Vars().shotType[0] = SHOT_TYPE_LOB;
       t.Vars().spinInput[0] = EngVector{};
       t.play->MoveSpin(0, 0.1f, 0.1f, 0, 0);
       return double(std::fabs(t.Vars().spinInput[0].x) + std::fabs(t.Vars().spinInput[0].z));
     }},
    {"Move sensitivity: the bat goes further for the same movement",
     [](LoadedPlayerGame& t) { t.Device().settings[1] = 12.0f; },
     [](LoadedPlayerGame& t) {
       t.BallPassingAt(1.0f);
       const float before = t.Bat().position.x;
       t.play->MoveBat(1, 0, 0.01f, 0.0f, 0, 0);
       return double(t.Bat().position.x - before);
     }},
    {"Overall sensitivity: the power builds faster",
     [](LoadedPlayerGame& t) { t.Device().settings[0] = 2.0f; },
     [](LoadedPlayerGame& t) {
       t.BallPassingAt(1.0f);
       t.Vars().shotType[0] = SHOT_TYPE_FAST;
       t.Match().shot.pressed[0] = SHOT_TYPE_FAST;
       t.Vars().shotInput[0] = EngVector{};
       t.play->MoveBat(1, 0, 0.0f, 0.05f, 0, 0);
       return double(t.Vars().shotInput[0].y);
     }},
    {"Separate power controls: the mouse no longer builds power",
     [](LoadedPlayerGame& t) {
       t.Device().used = 1;
       t.Device().option1 = 1;
     },
     [](LoadedPlayerGame& t) {
       t.BallPassingAt(1.0f);
       t.Vars().shotType[0] = SHOT_TYPE_FAST;
       t.Match().shot.pressed[0] = SHOT_TYPE_FAST;
       t.Vars().shotInput[0] = EngVector{};
       t.play->MoveBat(1, 0, 0.0f, 0.05f, 0, 0);
       return double(t.Vars().shotInput[0].y);
     }},
    {"Separate spin controls: the mouse no longer builds spin",
     [](LoadedPlayerGame& t) {
       t.options->ModeSettings.ControlMode = 3;
       t.Device().used = 1;
       t.Device().option2 = 1;
     },
     [](LoadedPlayerGame& t) {
       t.options->ModeSettings.ControlMode = 3;
       t.BallPassingAt(1.0f);
       t.Vars().shotType[0] = SHOT_TYPE_LOB;
       t.Match().shot.pressed[0] = 0;
       t.Vars().spinInput[0] = EngVector{};
       t.play->MoveBat(1, 0, 0.05f, 0.05f, 0, 0);
       return double(std::fabs(t.Vars().spinInput[0].x) + std::fabs(t.Vars().spinInput[0].z));
     }},
    {"Out calls: the umpire calls a missed ball out",
     [](LoadedPlayerGame& t) { t.options->SoundOptions.OutCalls = 2; },
     [](LoadedPlayerGame& t) {
       HeardSounds heard;
       MatchServicesInstall(&t.Match(), {.presentation = &heard});
       Object ball = *t.Match().Ball();
       ball.position = {0.0f, -1.5f, 0.3f};
       ball.velocity = {0.0f, 5.0f, 1.0f};
       t.Vars().pointEnd = POINT_END_NONE;
       t.Vars().bounceCounter = 5;
       t.play->BallPathSet(&ball, BALL_PATH_RALLY, 0);
       t.play->path->header.endReason = END_REASON_MISSED;
       t.play->path->header.endFrame = 3;
       t.play->bpi = 0;
       t.play->bpni = 8;
       t.play->BallPathUpdateGameFlow();
       t.game->GetServices()->Install(&t.Match());
       return double(std::count(heard.slots.begin(), heard.slots.end(), 21));
     }},
    {"Instant replay: a winning shot from close to the net is worth a replay",
     [](LoadedPlayerGame& t) { t.options->Settings.InstantReplay = 5; },  // "Always"
     [](LoadedPlayerGame& t) {
       t.Vars().computer[0] = 0;
       t.Vars().hitPosition[0] = EngVector{0.0f, -0.2f, 0.2f};
       t.Vars().lastBounceSide[0] = EngVector{0.7f, 1.3f, BALL_RADIUS};
       t.Vars().edge = 1;
       return double(t.play->IsShotWorthReplay(0));
     }},
    {"Instant replay for all players: the computer's winners are replayed too",
     [](LoadedPlayerGame& t) {
       t.options->Settings.InstantReplay = 5;  // "Always"
       t.options->Settings.InstantReplayFor = 0;
     },
     [](LoadedPlayerGame& t) {
       // The computer's winners are replayed only now and then: some of twenty.
       t.Vars().hitPosition[1] = EngVector{0.0f, 0.2f, 0.2f};
       t.Vars().lastBounceSide[1] = EngVector{0.7f, -1.3f, BALL_RADIUS};
       t.Vars().edge = 1;
       int worth = 0;
       for (int i = 0; i < 20; ++i)
         worth += t.play->IsShotWorthReplay(1);
       return double(worth > 0);
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case from the new player's own options and controls, in a match started afresh.
    OptionsSetDefaults();
    options->ModeSettings.ControlMode = 2;
    options->Settings.ForceField = 0;
    options->Serves.ServesOn = 0;
    options->Settings.InstantReplay = 0;
    options->Settings.InstantReplayFor = 1;
    options->SoundOptions.OutCalls = 0;
    options->Settings.RoomChoice = 1;
    options->Settings.BallColourChoice = 1;
    options->Settings.BackRoomSnow = 1;
    Input* input = game->GetInput();
    input->numUsers = 0;
    std::memset(input->play, 0, sizeof input->play);
    StartMatch(0, 12);
    const double without = c.effect(*this);
    c.set(*this);
    StartMatch(0, 12);
    const double with = c.effect(*this);
    EXPECT_NE(with, without);
  }
}

// The Instant Replay list runs from "Rarely" to "Always": of the same winners of the player, each choice
// replays at least those of the choice before it, and "Always" replays some that "Rarely" does not (the
// choices worked the other way round: "Always" asked the rarest shot). The same grid of the player's
// winners, rated through the real game's options at each choice.
TEST_F(LoadedPlayerGame, TheInstantReplayChoicesRunFromRarelyToAlways)
{
  options->Settings.InstantReplayFor = 1;
  Vars().computer[0] = 0;
  Vars().edge = 0;
  Vars().netTouched = 0;
  auto replayed = [&](int choice) {
    options->Settings.InstantReplay = EngUInt8(choice);
    int n = 0;
    for (float depth : {-0.3f, -0.9f, -1.5f, -2.2f})
      for (float side : {-0.7f, -0.3f, 0.0f, 0.4f, 0.72f})
        for (float length : {0.3f, 0.8f, 1.3f})
        {
          Vars().hitPosition[0] = EngVector{side * 0.5f, depth, 0.25f};
          Vars().lastBounceSide[0] = EngVector{side, length, BALL_RADIUS};
          n += play->IsShotWorthReplay(0);
        }
    return n;
  };
  EXPECT_EQ(replayed(0), 0) << "Off";
  int before = replayed(1);
  const int rarely = before;
  for (int choice = 2; choice <= 5; ++choice)
  {
    const int now = replayed(choice);
    EXPECT_GE(now, before) << choice;
    before = now;
  }
  EXPECT_GT(before, rarely) << "Always against Rarely";
}

// A bat model loaded (a bat chosen on the bat screens, a person's bat for the next match) gives the menu
// scene the bat's light colour as the player's colour at once, not at the scene's next start.
TEST_F(LoadedPlayerGame, ALoadedBatGivesTheMenuSceneItsLightColourAtOnce)
{
  Intro* intro = game->GetIntro();
  ASSERT_NE(intro, nullptr);
  intro->SetPlayerColour(1, 0.0f, 0.0f, 0.0f);
  Bats* bats = game->GetBats();
  ASSERT_TRUE(bats->UpdateLoadedBatFromCompBat(1));
  _BatDesignMain* design = nullptr;
  ASSERT_TRUE(bats->GetCurrentBatDesign(1, false, &design));
  _BatDesignMain orange = *design;
  orange.LightCol[0] = 1.0f;
  orange.LightCol[1] = 0.5f;
  orange.LightCol[2] = 0.0f;
  ASSERT_TRUE(bats->LoadBatModel(1, &orange));
  int c[3];
  intro->GetPlayerColour(1, c);
  EXPECT_EQ(c[0], 255);
  EXPECT_EQ(c[1], 127);
  EXPECT_EQ(c[2], 0);
}

TEST_F(LoadedPlayerGame, TheControlsScreensDefaultsClearTheChangedFlag)
{
  options->ModeSettings.ControlsChanged = 1;
  game->GetInput()->NewUsers(1, 0);
  game->GetInput()->SetDefaultConfigAndSave(0);
  EXPECT_EQ(options->ModeSettings.ControlsChanged, 0);
}

// Two players of one profile: the second bat is named after player 1 with its number; a guest (or a bat
// named otherwise since) is "Player2" again.
TEST_F(LoadedPlayerGame, TheSecondBatOfPlayerOnesProfileIsNamedForItsNumber)
{
  TUser* tuser = game->GetTUser();
  ASSERT_NE(tuser, nullptr);
  auto second = [&] {
    char name[64] = "";
    MatchServicesOf(&Match())->options->GetUserName(1, name, int(sizeof name));
    return std::string(name);
  };
  EXPECT_EQ(second(), "Player2");
  tuser->SetSecondBatToPlayerOne();
  EXPECT_EQ(second(), "Opal (2)");
  tuser->SetName(1, "Guest");
  EXPECT_EQ(second(), "Player2");
}

TEST_F(LoadedPlayerGame, LocksAndTheCameraAreSeenByTheBats)
{
  // The game-won sequence polls the devices for its skip: the bat stays.
  BallPassingAt(1.0f);
  game->wonSequenceRunning = 1;
  play->MoveBat(1, 0, 0.01f, 0.0f, 0, 0);
  EXPECT_EQ(Bat().position.x, 0.0f);
  game->wonSequenceRunning = 0;
  play->MoveBat(1, 0, 0.01f, 0.0f, 0, 0);
  EXPECT_GT(Bat().position.x, 0.0f);

  // A new point swallows the shot buttons for its first ticks: a press selects nothing.
  GameSetServer(&Match(), 0);
  play->ResetForPoint();
  Vars().shotType[0] = SHOT_TYPE_NORMAL;
  game->ResetInputState(20, 3);
  EngMainTime += 1.0;
  EXPECT_FALSE(play->ShotButton(0, SHOT_TYPE_LOB, 1, SHOT_SOURCE_INPUT));
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_NORMAL);
  Match().info.inputSwallowCount = 0;
  play->ShotButton(0, SHOT_TYPE_LOB, 0, SHOT_SOURCE_INPUT);
  EXPECT_TRUE(play->ShotButton(0, SHOT_TYPE_LOB, 1, SHOT_SOURCE_INPUT));
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_LOB);

  // Shift held: the mouse and the shot buttons go to the camera.
  BallPassingAt(1.0f);
  Vars().shotType[0] = SHOT_TYPE_NORMAL;
  Press(MWIN_KEY_SHIFT);
  const float x = Bat().position.x;
  play->MoveBat(1, 0, 0.01f, 0.0f, 0, 0);
  EXPECT_EQ(Bat().position.x, x);
  play->ShotButton(0, SHOT_TYPE_LOB, 1, SHOT_SOURCE_INPUT);
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_NORMAL);
  EXPECT_EQ(game->GetCamera()->dragMode[0], 3);  // as the left button alone drags it
  play->ShotButton(0, SHOT_TYPE_FAST, 1, SHOT_SOURCE_INPUT);
  EXPECT_EQ(game->GetCamera()->dragMode[0], 1);  // both
  Release(MWIN_KEY_SHIFT);

  // The shot's direction follows the camera the player sees: behind the table, or turned.
  Camera* camera = game->GetCamera();
  camera->appliedEye[0] = {0.0f, -3.0f, 1.0f};
  camera->appliedLookAt[0] = {0.0f, 0.0f, 0.0f};
  EXPECT_FLOAT_EQ(play->GetCameraAngle(0), 0.0f);
  camera->appliedEye[0] = {1.0f, -3.0f, 1.0f};
  EXPECT_GT(std::fabs(play->GetCameraAngle(0)), 0.1f);
}

TEST_F(GameFixture, TheRoomTextureLevelOfTheStartUpSettingsChoosesTheRoomsTextures)
{
  for (int level : {0, 1})
  {
    ResolutionGetSettings()->roomTextureLevel = uint8_t(level);
    EXPECT_EQ(game->GetScene()->RoomTexturesQuality(), level);
    EXPECT_EQ(SettingsGetRoomTexturesQuality(), level);
  }
}

TEST_F(LoadedPlayerGame, TheTableTextureLevelOfTheStartUpSettingsSizesThePaintedTable)
{
  // Low, Medium and High of the start-up dialog's "Table Textures".
  const int sizes[3][2] = {{256, 256}, {512, 1024}, {1024, 2048}};
  for (int level : {0, 2, 1})
  {
    SCOPED_TRACE(level);
    ResolutionGetSettings()->tableTextureLevel = uint8_t(level);
    ASSERT_TRUE(TablesEnsureSceneTexture());
    const std::string tga = TestReadFile(TablesGetTgaFilename());
    ASSERT_GE(tga.size(), 18u);
    EXPECT_EQ(uint8_t(tga[12]) | uint8_t(tga[13]) << 8, sizes[level][0]);
    EXPECT_EQ(uint8_t(tga[14]) | uint8_t(tga[15]) << 8, sizes[level][1]);
  }
}

// The level a table was painted at is kept with the player's table set, so the next start knows it: the
// player saved and loaded again, the texture is kept at the same level and painted again at another.
TEST_F(LoadedPlayerGame, TheTableTextureLevelIsKeptWithThePaintedSet)
{
  auto width = [] {
    const std::string tga = TestReadFile(TablesGetTgaFilename());
    return tga.size() < 18 ? -1 : uint8_t(tga[12]) | uint8_t(tga[13]) << 8;
  };
  auto nextStart = [&] {
    game->SaveUser(0);
    UserClass* user = game->GetUser(0);
    ASSERT_TRUE(user->LoadUser("Opal", 0, nullptr, nullptr, nullptr));
    user->AfterLoaded(0, 0);
  };
  ResolutionGetSettings()->tableTextureLevel = 1;
  ASSERT_TRUE(TablesEnsureSceneTexture());
  ASSERT_EQ(width(), 512);
  // The same level at the next start: the painted file is taken as it is (a mark added to it stays).
  nextStart();
  TestWriteFile(TablesGetTgaFilename(), TestReadFile(TablesGetTgaFilename()) + "kept");
  ASSERT_TRUE(TablesEnsureSceneTexture());
  EXPECT_TRUE(TestReadFile(TablesGetTgaFilename()).ends_with("kept"));
  // Low at the start after: painted again, once.
  nextStart();
  ResolutionGetSettings()->tableTextureLevel = 0;
  ASSERT_TRUE(TablesEnsureSceneTexture());
  EXPECT_EQ(width(), 256);
  TestWriteFile(TablesGetTgaFilename(), TestReadFile(TablesGetTgaFilename()) + "kept");
  nextStart();
  ASSERT_TRUE(TablesEnsureSceneTexture());
  EXPECT_TRUE(TestReadFile(TablesGetTgaFilename()).ends_with("kept"));
}

// The blocks mini-game played with the interface off paints its own table texture (its own file, its own
// built flag); the normal game's file and flag are left as they were, and with the interface on (the
// Blocks screen) or in a match the texture is the normal one.
TEST_F(LoadedPlayerGame, TheBlocksGameWithTheInterfaceOffPaintsATableOfItsOwn)
{
  _TableSet* set = nullptr;
  ASSERT_TRUE(TablesGetCurrentSet(&set));
  ASSERT_TRUE(TablesEnsureSceneTexture());
  const std::string normal = TablesGetTgaFilename();
  EXPECT_TRUE(normal.ends_with("_n.tga")) << normal;
  set->TextureBuiltBlocks = 0;
  ShowScreens({});
  game->SetGameState(GAME_STATE_BLOCKS);
  ASSERT_TRUE(Design().BlocksModeWithoutInterface());
  ASSERT_TRUE(TablesEnsureSceneTexture());
  const std::string blocks = TablesGetTgaFilename();
  EXPECT_TRUE(blocks.ends_with("_s.tga")) << blocks;
  EXPECT_TRUE(std::filesystem::exists(blocks));
  EXPECT_EQ(set->TextureBuiltBlocks, 1);
  ShowScreens({SCREEN_STAR});
  EXPECT_FALSE(Design().BlocksModeWithoutInterface());
  EXPECT_EQ(TablesGetTgaFilename(), normal);
  ShowScreens({});
  game->SetGameState(GAME_STATE_MATCH);
  EXPECT_FALSE(Design().BlocksModeWithoutInterface());
}

TEST_F(GameFixture, TheNetworkMatchKeepsThePlaybackRateOfTheLocalShots)
{
  ZorvikMpGame* mp = game->GetMpGame();
  MatchServicesOf(&Match())->network->SetNetPlaybackRate(0.5f);
  EXPECT_EQ(mp->playbackRate, 0.5f);
  EXPECT_EQ(MatchServicesOf(&Match())->network->GetNetPlaybackRate(), 0.5f);
  mp->SetupForNewMatch();
  EXPECT_EQ(MatchServicesOf(&Match())->network->GetNetPlaybackRate(), 1.0f);
}
}  // namespace
