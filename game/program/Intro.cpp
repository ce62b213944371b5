// Intro.cpp - the switchboard between the menus and play (see Intro.h); the intro scene is in
// IntroScene.cpp, the computer-opponent controls in IntroComputerControls.cpp.
//
// Index
//   1. The rules as tables and plain functions
//   2. Construction, reset, persons and colours
//   3. Start, end, pause and game over
#include "Intro.h"

#include "BallCollisions.h"
#include "Bats.h"
#include "BlocksGame.h"
#include "Camera.h"
#include "ComputerData.h"
#include "ComputerShots.h"
#include "DesignServices.h"
#include "Disks.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngRandom.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "EngXfile.h"
#include "Replay.h"
#include "UserScreens.h"
#include "Game.h"
#include "GameParts.h"
#include "GameScene.h"
#include "Input.h"
#include "MainRoadScreens.h"
#include "MWinButton.h"
#include "Meshes.h"
#include "Models.h"
#include "MpMatchScreens.h"
#include "Play.h"
#include "PlayerOptions.h"
#include "Program.h"
#include "ScenePass.h"
#include "Sounds.h"
#include "Sprites.h"
#include "Tables.h"
#include "Tournament.h"
#include "Trail.h"
#include "TUser.h"
#include "ZorvikScreens.h"
#include "ZorvikScreenIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char Intro::splitViewMode = 0;
char Intro::twoPlayerMatchStarted = 0;

// ================================================================================================
// 1. The rules
// ================================================================================================
namespace
{
// Markers for the screen column of the table below, not screen ids. Start replaces each of them
// with a real screen before using it, so no real id may have these values.
constexpr EngUInt32 kUserScreens = 0, kReturnScreen = 1, kIdleReturnScreen = 2;
// Both are -1 but belong to different columns: kUnchanged to the progress column, kTwoPlayerHuman
// to the last one.
constexpr int kUnchanged = -1, kTwoPlayerHuman = -1;

// Indexed by start type. The columns are the screen, the new inProgress value, and whether each of
// the two seats is human. Row 1 thus opens the pause screen with the match still in progress, seat
// 0 human, and seat 1 human only in a game of two people.
const IntroStartRow kStartRows[INTRO_START_LAST + 1] = {
  {kUserScreens, kUnchanged, 1, 0},             // 0
  {SCREEN_PAUS, 1, 1, kTwoPlayerHuman},   // 1
  {SCREEN_tmPU, 1, 1, 1},                 // 2
  {SCREEN_lUGM, 1, 1, 0},                 // 3
  {SCREEN_tUMT, 1, 1, 0},                 // 4
  {SCREEN_GOVR, 0, 1, 0},                 // 5
  {SCREEN_GOVR, 0, 1, 1},                 // 6
  {SCREEN_tmGO, 0, 1, 1},                 // 7
  {kReturnScreen, 0, 1, 0},                     // 8
  {SCREEN_tUMT, 0, 1, 0},                 // 9
  {SCREEN_CPLY, 0, 0, 0},                 // 10
  {SCREEN_DISK, 0, 1, 0},                 // 11
  {kIdleReturnScreen, kUnchanged, 1, 0},        // 12
  {SCREEN_REPL, 0, 1, 0},                 // 13
  {SCREEN_GOVR, 0, 1, kTwoPlayerHuman},   // 14
  {SCREEN_tUMT, kUnchanged, 1, 0},        // 15
  {SCREEN_lUGM, kUnchanged, 1, 0},        // 16
  {SCREEN_PRAC, kUnchanged, 1, 0},        // 17 ('BLSC' when the Blocks game is set up)
  {SCREEN_PRAC, kUnchanged, 1, 0},        // 18
  {SCREEN_BLSC, kUnchanged, 1, 0},        // 19
  {SCREEN_STAR, kUnchanged, 1, 0},        // 20
};

// Game state by end type 1..19.
const int kEndStates[20] = {
  GAME_STATE_MATCH,                                                   // (0 unused)
  GAME_STATE_MATCH, GAME_STATE_MATCH, GAME_STATE_NETWORK_MATCH,       // 1..3
  GAME_STATE_MATCH, GAME_STATE_MATCH, GAME_STATE_MATCH, GAME_STATE_MATCH, GAME_STATE_MATCH,  // 4..8
  GAME_STATE_MATCH, GAME_STATE_IDLE_DEMO, GAME_STATE_MATCH, GAME_STATE_NETWORK_MATCH,        // 9..12
  GAME_STATE_MATCH, GAME_STATE_MATCH, GAME_STATE_MATCH, GAME_STATE_MATCH, GAME_STATE_MATCH,  // 13..17
  GAME_STATE_BLOCKS, GAME_STATE_PRACTICE,                                                    // 18, 19
};

bool In(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

PlayerOptions* Options() { return DesignGetOptions(0); }
}  // namespace

// A type outside the table gets the row of INTRO_START_MAIN, so Start can go on after logging a
// bad type.
IntroStartRow IntroStartRowFor(int type)
{
  if (type < 0 || type > INTRO_START_LAST)
    return kStartRows[INTRO_START_MAIN];
  return kStartRows[type];
}

int IntroGameStateForEnd(int endType)
{
  if (endType < 1 || endType > 19)
    return GAME_STATE_MATCH;
  return kEndStates[endType];
}

// For these types End makes no new picks, lets the input devices go, does not hide the cursor and
// leaves inProgress as it was.
bool IntroEndKeepsScene(int endType) { return endType >= 13 && endType <= 17; }

// Choice 0 stands for "any" and takes the pick; a choice of 3 means room 2. End uses the same rule
// for the ball colour.
int IntroRoomFromChoice(int roomChoice, int pick) { return roomChoice == 0 ? pick : roomChoice - 1; }

// With 5 rooms the result lies between 0 and 3: a random value of 10 gives 10 % 4 = 2. Fewer than
// two rooms answer 0 at once, which also keeps the divisor from being zero.
int IntroPickRoom(int roomCount, int randomValue)
{
  if (roomCount < 2)
    return 0;
  return std::abs(randomValue) % (roomCount - 1);
}

bool IntroCountsGame(int gameType, bool finished, int points0, int points1, bool networkCounting)
{
  // The statistics keep games against the computer and network games; a game of two people on this
  // computer, a mini-game, the demo or a replay is never counted.
  if (!IntroGameTypeHasStatistics(gameType))
    return false;
  if (finished)
    return true;
  // An unfinished network game counts only for a player 1 who leads with at least 5 points: 5-3
  // counts, 4-0 does not.
  if (gameType == GAME_TYPE_NETWORK)
    return networkCounting && points0 > points1 && points0 >= 5;
  // An abandoned game against the computer counts when more than 10 points were played and player
  // 1 is behind, so leaving does not avoid the loss: 4-7 counts, while 7-4 and 5-5 do not.
  return points0 + points1 > 10 && points1 > points0;
}

bool IntroGameTypeHasStatistics(int gameType)
{
  return In(gameType, {GAME_TYPE_SINGLE, GAME_TYPE_NETWORK, GAME_TYPE_LEAGUE, GAME_TYPE_TOURNAMENT});
}

// A side must win more than half the games: with a best of 5, half is 2 and the third win ends the
// match; with a best of 1, half is 0 and one win is enough.
bool IntroMatchOver(int games0, int games1, int bestOf)
{
  const int half = bestOf / 2;
  return games0 > half || games1 > half;
}

// The result is a bit mask: 1 for player 0, 2 for player 1, 3 for both and 0 for none, with -1 for
// an unknown end type. SetupForcefields still drops the computer players from it.
int IntroForceFieldPlayers(int endType, bool computer0, bool computer1)
{
  if (endType < 1 || endType > 19)
    return -1;
  if (In(endType, {2, 3, 12}))
    return 3;
  if (In(endType, {9, 10, 13, 14, 15, 16, 17}))
    return 0;
  // For this type a field is possible only when exactly one side is the computer.
  if (endType == 11)
    return computer0 != computer1 ? 1 : 0;
  return 1;
}

// At 60 ticks a second and 1 second the answer is 60. A product below 1 is cut to 0 and replaced
// with 2, so the sequence has some length even at a tick rate of zero.
int IntroWonSequenceTicks(float tickRate, float seconds)
{
  const int ticks = static_cast<int>(tickRate * seconds);
  return ticks == 0 ? 2 : ticks;
}

// The persons form two ladders, 2 to 16 and 17 to 32, each with three levels of five. Person 9
// gives 7 / 5 = level 1. Person 32 would come out as level 3 and is held at 2, which makes that
// last level six persons long.
int IntroLevelOf(int person)
{
  if (person < INTRO_FIRST_PERSON || person > INTRO_LAST_PERSON)
    return 0;
  if (person <= 16)
    return (person - 2) / 5;
  return std::min((person - 17) / 5, 2);
}

// Person 23 is on level 1 of the second ladder, so the first of that level is 17 + 5 = 22.
// IntroPanelPosOf subtracts this to get the place within the level, here 1.
int IntroFirstOfLevel(int person)
{
  if (person < INTRO_FIRST_PERSON || person > INTRO_LAST_PERSON)
    return INTRO_FIRST_PERSON;
  return (person <= 16 ? 2 : 17) + 5 * IntroLevelOf(person);
}

int IntroPanelPosOf(int person)
{
  if (person < INTRO_FIRST_PERSON || person > INTRO_LAST_PERSON)
    return 0;
  return person - IntroFirstOfLevel(person);
}

// Persons 27 to 32 make up the one level of six.
int IntroLevelCount(int person) { return person >= 27 && person <= 32 ? 6 : 5; }

// The same place on the other ladder is 15 persons away: 9 becomes 24, and 24 becomes 9. A person
// already on the chosen ladder is returned unchanged.
int IntroLadderChange(int person, int selection)
{
  if (selection == 1 && person <= 16)
    return person + 15;
  if (selection == 0 && person >= 17)
  {
    const int moved = person - 15;
    // Person 32 has no partner on the shorter ladder. Subtracting 15 gives 17, which still belongs
    // to the second ladder, so it shares 16 with person 31. Going back up from 16 leads to 31.
    return moved == 17 ? 16 : moved;
  }
  return person;
}

// Keeps the place within the level while the level changes. Person 32, the sixth of its level, is
// treated as 31, since the other levels have no sixth place: moved to level 0 it becomes 21, where
// plain arithmetic would give 22 and land on level 1.
int IntroLevelChange(int person, int newLevel)
{
  const int from = person == 32 ? 31 : person;
  const int moved = from + 5 * (newLevel - IntroLevelOf(person));
  return std::clamp(moved, INTRO_FIRST_PERSON, INTRO_LAST_PERSON);
}

// Entries 0 to 4 stand for matches of 1, 3, 5, 7 and 9 games; anything else counts as entry 0.
int IntroBestOfFromEntry(int entry)
{
  if (entry < 0 || entry > 4)
    entry = 0;
  return entry * 2 + 1;
}

// The reverse of IntroBestOfFromEntry: 7 gives entry 3. Even lengths and those outside 1 to 9 have
// no entry and give -1.
int IntroEntryFromBestOf(int length)
{
  if (length >= 1 && length <= 9 && (length & 1))
    return length / 2;
  return -1;
}

// ================================================================================================
// 2. Construction, reset, persons and colours
// ================================================================================================
Intro::Intro(Game* game_) : game(game_), returnScreen(GAME_START_SCREEN), idleDemoReturnScreen(GAME_START_SCREEN) {}

Intro::~Intro() = default;

void Intro::RemoveAllScreens()
{
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->RemoveAllScreens();
}

void Intro::Reset()
{
  // The defaults go in first so that OptionsLoad below can lay the saved choices over them; the
  // other way round the saved ones would be lost.
  IntroSetDefaultChoices(choices);
  returnScreen = GAME_START_SCREEN;
  game->match.info.inProgress = 0;
  OptionsLoad();  // the last session's match choices (the player's own options come with their profile)
  if (Input* input = game->GetInput())
    input->NewUsers(-1, 1);
  SetPerson(0, 0);
  game->match.objects[OBJECT_BAT_0].kind = 0;
}

void Intro::LoadPlayerModels(int player)
{
  if (Meshes* meshes = game->GetMeshes())
    meshes->SetupPlayerModels(static_cast<char>(player), 0);
}

// Makes three records of each seat agree: the chosen person, the remembered computer person and
// the kind of the bat object. Values 0 and 1 are the human seats, 2 and above are computer
// persons. Without force, a seat that already agrees does not have its models loaded here.
void Intro::EnsurePeopleOK(char human0, char human1, char force)
{
  const char human[2] = {human0, human1};
  for (int p = 0; p < 2; ++p)
  {
    Object& bat = game->match.objects[p];
    // A number below 2 names a human seat, so it cannot serve as the computer opponent and is
    // replaced with the first person.
    if (GetCompPerson(p) < 2)
    {
      DebugGameInfo(game->GetLogId(), "comp_person_sel[%d] was %d", p, GetCompPerson(p));
      SetCompPerson(p, 2);
    }
    if (human[p])
    {
      if (force || GetPerson(p) != p || bat.kind != p)
      {
        SetPerson(p, p);
        bat.kind = p;
        LoadPlayerModels(p);
      }
    }
    else if (force || GetPerson(p) < 2 || bat.kind < 2)
    {
      // The copy goes whichever way has a usable value. A seat that was human takes the remembered
      // computer person, so person 0 with a remembered 7 becomes 7; a seat that already has a
      // computer person is remembered instead.
      if (GetPerson(p) < 2)
        SetPerson(p, GetCompPerson(p));
      else
        SetCompPerson(p, GetPerson(p));
      bat.kind = GetPerson(p);
      LoadPlayerModels(p);
    }
    // Derived from the bat's kind after it is settled, so the flag cannot disagree with the person
    // shown.
    game->match.vars.computer[p] = bat.kind >= 2 ? 1 : 0;
  }
  SetupPlayers();
}

// Loads bat and models for both seats from the persons already chosen. Human seats go through
// SetupPlayer; for a computer seat the person is copied to the remembered opponent and to the bat
// object before the bat and models are loaded.
void Intro::SetupPlayers()
{
  for (int p = 0; p < 2; ++p)
  {
    if (IsHumanPlayer(static_cast<char>(p)))
      SetupPlayer(static_cast<char>(p));
    else
    {
      SetCompPerson(p, GetPerson(p));
      game->match.objects[p].kind = GetPerson(p);
      if (Bats* bats = game->GetBats())
        bats->UpdateLoadedBatFromCompBat(p);
      LoadPlayerModels(p);
    }
  }
  // Comes last because the colours are read from the loaded bats, and both must be loaded by then.
  SetPlayerColoursFromBats();
}

// Returns 0 for a seat that is not human, and also when the models cannot be set up. In the second
// case the bat and the object's kind have already been changed, but the colours have not.
char Intro::SetupPlayer(char player)
{
  if (!IsHumanPlayer(player))
    return 0;
  // The second player of a network match holds the opponent's own bat, which came over the network.
  if (Bats* bats = game->GetBats())
  {
    if (player == 1 && game->GetGameType() == GAME_TYPE_NETWORK)
      bats->SetMpOppBatLoaded();
    else
      bats->UpdateLoadedBatFromUserBat(player, false);
  }
  game->match.objects[player & 1].kind = player & 1;
  Meshes* meshes = game->GetMeshes();
  if (!meshes || !meshes->SetupPlayerModels(player, 0))
    return 0;
  SetPlayerColoursFromBats();
  return 1;
}

void Intro::BrightenColour(float* r, float* g, float* b)
{
  // Adds the same amount to the three channels until the brightest reaches 1, but no more than
  // 0.6, which keeps the differences between them. (0.2, 0.1, 0.5) gains 0.5 and becomes (0.7,
  // 0.6, 1.0); black becomes a grey of 0.6. A channel above 1 makes the amount negative and brings
  // the brightest back to 1.
  const float c = std::min(1.0f - std::max({*r, *g, *b}), 0.6f);
  *r += c;
  *g += c;
  *b += c;
}

void Intro::SetPlayerColourFromBat(char player)
{
  // White stands in when there are no bats to ask.
  float r = 1, g = 1, b = 1;
  if (Bats* bats = game->GetBats())
    bats->GetLoadedBatLightColour(player & 1, &r, &g, &b);
  SetPlayerColour(player, r, g, b);
}

void Intro::SetPlayerColoursFromBats()
{
  SetPlayerColourFromBat(0);
  SetPlayerColourFromBat(1);
}

void Intro::SetPlayerColour(char player, float r, float g, float b)
{
  BrightenColour(&r, &g, &b);
  const float in[3] = {r, g, b};
  for (int i = 0; i < 3; ++i)
  {
    // The value is cut, not rounded: 0.7 gives 178.
    const int v = std::min(static_cast<int>(in[i] * 255.0f), 255);
    // The colour lies in the choices as three 4-byte integers, 12 bytes for each player. memcpy
    // writes them without treating that storage as an int array, and GetPlayerColour reads the
    // same layout back.
    memcpy(choices + INTRO_CHOICE_COLOUR + (player & 1) * 12 + i * 4, &v, 4);
  }
}

void Intro::GetPlayerColour(int player, int out[3]) const
{
  memcpy(out, choices + INTRO_CHOICE_COLOUR + (player & 1) * 12, 12);
}

// ================================================================================================
// 3. Start, end, pause and game over
// ================================================================================================
void Intro::Start(int type)
{
  // Brings the program from play into the menus. The last scene's leftovers go first, then the
  // table row is turned into a real screen and seats, the game state becomes intro, the screen
  // starts, and finally the people, the scene and the cursor are made to fit it.
  GameParts* parts = game->GetParts();
  game->GetReplay()->LastShotEndIfPlaying();
  if (Models* models = game->GetModels())
    models->Hide(MODEL_SLOT_BLOCKS_TABLE);
  if (EngXfile* blocksTable = game->GetModel(MODEL_SLOT_BLOCKS_TABLE))
    blocksTable->Destroy();
  ResetClearColour();
  if (Input* input = game->GetInput())
    input->ReleaseDevices();
  game->match.info.cameraOverride = 0;

  if (type < 0 || type > INTRO_START_LAST)
    DebugGameInfo(game->GetLogId(), "Bad start type %d", type);
  const IntroStartRow row = IntroStartRowFor(type);
  EngUInt32 screen = row.screen;
  if (screen == kUserScreens)
  {
    // The player screens choose or make the player first (the new-player screen at the first start).
    screen = game->GetScreens(1) && game->GetScreens(1)->GetUserScreens() ? UserScreensFirstScreen() : GAME_START_SCREEN;
    // The player screens may come up before anyone is chosen, so the bat objects are matched to
    // the current persons here.
    game->match.objects[0].kind = GetPerson(0);
    game->match.objects[1].kind = GetPerson(1);
  }
  else if (screen == kReturnScreen)
    screen = returnScreen;
  else if (screen == kIdleReturnScreen)
    screen = idleDemoReturnScreen;
  else if ((type == 17 || type == 18) && BlocksIsSetUp())
  {
    BlocksDestroyGraphics();  // made again when the next Blocks game starts
    screen = SCREEN_BLSC;
  }
  // The start screen shows no table: it is let go below, never loaded for it.
  if (game->IsUserLoaded() && screen != GAME_START_SCREEN)
    if (Meshes* meshes = game->GetMeshes())
      meshes->LoadTableSet(0);
  if (type == INTRO_START_REPLAYS)
    game->SetGameType(GAME_TYPE_SINGLE);
  // Rows with kUnchanged leave the flag alone, so passing through such a screen neither ends nor
  // begins a match.
  if (row.progress != kUnchanged)
    game->match.info.inProgress = static_cast<char>(row.progress);
  const char human0 = static_cast<char>(row.human0);
  // Resolves the marker by the current game type, and so has to come after the change of type for
  // the replays above.
  const char human1 =
    static_cast<char>(row.human1 == kTwoPlayerHuman ? game->GetGameType() == GAME_TYPE_TWO_PLAYERS : row.human1);

  parts->TextsHide();
  game->SetGameState(GAME_STATE_INTRO);
  // The start screen shows its medallion alone: the room of the match or demo before goes now, before
  // the screen's own pictures are made again, so that the two are never held together.
  if (screen == GAME_START_SCREEN)
    ReleaseRoom();
  // Moves the intro's objects far out of the scene, so that nothing stays standing from an earlier
  // screen before the new one places its own.
  for (Object& o : objects)
    o.position = EngVector{0.0f, -10000.0f, -10000.0f};

  if (ZorvikScreens* screens = game->GetScreens(1))
  {
    // The current screen is set before Start, which opens the screens on it.
    screens->SetCurrentScreen(screen);
    screens->Start(1, 1);
  }
  DebugGameInfo(game->GetLogId(), "Intro start %d: screen %s", type, ZorvikScreenIdText(screen).text);
  game->RefreshScene(0);
  if (Camera* camera = game->GetCamera())
    camera->Update();
  game->UpdateRoomLights();
  // An idle demo start leaves the persons as they are. The forced call reloads bats and models
  // even when the seats already agree, because the match before may have changed them.
  if (type != INTRO_START_IDLE_DEMO && game->IsUserLoaded())
    EnsurePeopleOK(human0, human1, 1);
  UpdateSceneForScreen(0);
  parts->DemoIdleResetTimer(0);
  if (EngWindow* window = game->GetProgram() ? game->GetProgram()->GetMainWindow() : nullptr)
    window->ShowCursor();
  if (screen == GAME_START_SCREEN)
    game->NeedToSettleFrameRate(nullptr, nullptr);
}

int Intro::NumRooms() { return NUM_ROOMS; }

// Brings the program from the menus into play. The order matters: table, bat, room and ball are
// picked first, then the game state and the persons in both seats are set, then the new match is
// prepared, and only after that come models, input, camera and counters, which depend on those
// choices.
void Intro::End(int type, char settle)
{
  const bool keep = IntroEndKeepsScene(type);
  PlayerOptions* options = Options();
  if (type == INTRO_END_IDLE_DEMO)
  {
    if (options)
    {
      // The demo writes its random picks straight into the options and does not look at the
      // player's RoomChoice or BallColourChoice.
      options->TablesOptions.CurrentSet = static_cast<EngInt8>(TablesPickRandomTable(false));
      options->Settings.Room = static_cast<EngUInt8>(IntroPickRoom(NumRooms(), EngMiscRand()));
      options->Settings.BallColour = static_cast<EngUInt8>(EngMiscRand() % 2);
    }
  }
  else if (!keep)
  {
    if (In(type, {1, 2, 3, 4, 5, 7, 9, 18, 19}))
    {
      picks[0] = static_cast<signed char>(TablesPickRandomTable(true));
      Bats* bats = game->GetBats();
      // In a network game the player keeps the bat they hold. The same path serves when there are
      // no bats to pick from, and -1 then means "leave the bat alone".
      if (type == INTRO_END_NETWORK || !bats)
        picks[1] = options ? options->BatsOptions.CurrentSet : -1;
      else
        picks[1] = static_cast<signed char>(bats->PickRandomBat(0, true));
      picks[2] = static_cast<signed char>(IntroPickRoom(NumRooms(), EngMiscRand()));
      picks[3] = static_cast<signed char>(EngMiscRand() % 2);
    }
    else if (In(type, {6, 8}) && options)
    {
      // These types take the current settings as their picks, so the scene stays the same unless
      // the player has set a fixed room or ball. Types in neither list, such as 11 and 12, use the
      // picks of the match before again.
      picks[0] = options->TablesOptions.CurrentSet;
      picks[1] = options->BatsOptions.CurrentSet;
      picks[2] = static_cast<signed char>(options->Settings.Room);
      picks[3] = static_cast<signed char>(options->Settings.BallColour);
    }
    if (options)
    {
      // A negative pick leaves the stored setting untouched.
      if (picks[0] >= 0)
        options->TablesOptions.CurrentSet = picks[0];
      if (picks[1] >= 0)
        options->BatsOptions.CurrentSet = picks[1];
      // The random room counts only while the player's RoomChoice is 0: with a choice of 2, room 1
      // is used whatever was picked.
      options->Settings.Room = static_cast<EngUInt8>(IntroRoomFromChoice(options->Settings.RoomChoice, picks[2]));
      options->Settings.BallColour =
        static_cast<EngUInt8>(IntroRoomFromChoice(options->Settings.BallColourChoice, picks[3]));
    }
  }
  // Done for the kept scenes too, so the match's room follows the options in every case.
  if (options)
    game->match.room = options->Settings.Room;

  game->ResetInputState(20, 3);
  game->SetGameState(IntroGameStateForEnd(type));

  Object* bats = game->match.objects;
  bool newMatch = true;
  if (In(type, {11, 12, 13}))
  {
    // For these types the bat objects already say who plays, so the persons are taken from them;
    // for an ordinary match the copy below goes the other way.
    SetPerson(0, bats[0].kind);
    SetPerson(1, bats[1].kind);
    newMatch = false;
  }
  else if (In(type, {14, 15, 16, 17}))
    newMatch = false;
  else if (type == INTRO_END_NETWORK)
  {
    bats[0].kind = 0;
    bats[1].kind = 1;
    game->match.vars.computer[0] = game->match.vars.computer[1] = 0;
  }
  else if (type == INTRO_END_BLOCKS || type == INTRO_END_BALL_MACHINE)
  {
    bats[0].kind = 0;
    game->match.vars.computer[0] = 0;
  }
  else
  {
    for (int p = 0; p < 2; ++p)
    {
      bats[p].kind = GetPerson(p);
      game->match.vars.computer[p] = IsHumanPlayer(static_cast<char>(p)) ? 0 : 1;
    }
  }
  if (newMatch)
  {
    // Called once the seats and computer flags are final. A phase still at 0 afterwards is raised
    // to 1.
    game->SetupNewMatch();
    if (game->match.vars.phase == 0)
      game->match.vars.phase = 1;
  }
  LoadPlayerModels(0);
  LoadPlayerModels(1);
  SetPlayerColoursFromBats();
  // What an idle demo drew: its memory and frames depend on the room and table (the benchmarks read it).
  if (type == INTRO_END_IDLE_DEMO && options)
  {
    Meshes* meshes = game->GetMeshes();
    DebugInfo("Idle demo scene: room %d (%s), table design %d, persons %d and %d", game->match.room,
              meshes ? meshes->GetRoomName(game->match.room) : "", int(options->TablesOptions.CurrentSet),
              int(bats[0].kind), int(bats[1].kind));
  }

  // Remembers the screen to come back to while the screens are still running; they are ended
  // further down. The listed types leave the earlier return screen in place, and an empty current
  // screen is not stored.
  if (!In(type, {10, 11, 12, 13, 15}))
    if (ZorvikScreens* screens = game->GetScreens(1))
      if (EngUInt32 current = screens->GetCurrentScreen())
        returnScreen = current;

  if (Sounds* sounds = game->GetSounds())
    sounds->LoadOutCallSounds();  // a random umpire is drawn again for each match
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->End(-1);
  SetupModelsForPlay();
  game->SetupPlayersForMatch();
  game->ApplyGameSpeed();
  if (!keep)
    game->match.info.inProgress = 1;

  if (type == INTRO_END_BALL_MACHINE)
    ballStart = EngVector{0.0f, 1.37f, -0.3355f};
  else
    ballStart = game->match.objects[OBJECT_BALL].position;
  GameParts* parts = game->GetParts();
  parts->TextsUpdateScore();

  // Demos and kept scenes are only watched, so the devices are let go instead of being set up for
  // play.
  if (Input* input = game->GetInput())
  {
    if (type == INTRO_END_DEMO || type == INTRO_END_IDLE_DEMO || keep)
      input->ReleaseDevices();
    else
      input->SetupDevicesForPlay();
  }
  if (Play* play = game->GetPlay())
    play->ResetAxes();
  UpdateCameraAndLights();
  SetupForcefields(type);
  if (!keep)
    if (EngWindow* window = game->GetProgram() ? game->GetProgram()->GetMainWindow() : nullptr)
      window->HideCursor();
  // Has to be stored before SetupMatchStartCounters, which decides by it whether the opening
  // counter is shown.
  lastEndType = type;
  DebugGameInfo(game->GetLogId(), "Intro end %d: game state %d, game type %d", type, game->GetGameState(),
                game->GetGameType());
  SetupMatchStartCounters();
  // The counters have just been worked out from the present tick rate. The callback works them out
  // again once the frame rate has settled, since a length in ticks is wrong when the rate changes.
  if (settle)
    game->NeedToSettleFrameRate(&Intro::SetupMatchStartCountersCB, this);
  game->ChooseCameraSetting(0);
}

// Shows a force field for each player in the mask who is human and whose own options ask for one.
// Without the meshes or models nothing is shown.
void Intro::SetupForcefields(int type)
{
  const int players = IntroForceFieldPlayers(type, game->match.vars.computer[0], game->match.vars.computer[1]);
  if (players < 0)
  {
    DebugGameInfo(game->GetLogId(), "Unknown End Type %d", type);
    return;
  }
  PlayerOptions* options = Options();
  Meshes* meshes = game->GetMeshes();
  Models* models = game->GetModels();
  for (int p = 0; p < 2; ++p)
  {
    PlayerOptions* own = DesignGetOptions(p);
    if (!(players & (1 << p)) || game->match.vars.computer[p] || !own || !own->Settings.ForceField || !meshes ||
        !models)
      continue;
    // The size grows with the setting: 1 gives 0.15 and 2 gives 0.225. A setting of 0 has already
    // been left out above.
    meshes->LoadForceField(static_cast<char>(p), own->Settings.ForceField * 0.075f + 0.075f);
    models->Show(MODEL_SLOT_FORCE_FIELD_0 + p);
    game->GetParts()->ModelsSetLinkedObject(MODEL_SLOT_FORCE_FIELD_0 + p, &game->match.objects[p]);
  }
  (void)options;
}

void Intro::SetupMatchStartCounters()
{
  MatchInfo& info = game->match.info;
  const GameVariables& vars = game->match.vars;
  // The counter belongs to the very start of a match, so it needs a score of 0-0 and an early
  // phase besides a fitting end type; a resumed match with points on the board does not get it.
  const bool vs = In(lastEndType, {1, 2, 3, 5, 7, 9, 10}) && vars.points[0] == 0 && vars.points[1] == 0 &&
                  (vars.phase == 0 || vars.phase == 1) &&
                  In(game->GetGameState(), {GAME_STATE_MATCH, GAME_STATE_NETWORK_MATCH, GAME_STATE_IDLE_DEMO});
  // Counted in ticks: 3.5 seconds at 60 ticks a second is 210.
  info.showVsCounter = vs ? static_cast<int>(game->match.tickRate * 3.5f) : 0;
  info.wonSequenceDuration = IntroWonSequenceTicks(game->match.tickRate, 1.0f);
  info.wonSequenceCounter = info.wonSequenceDuration;
  game->RefreshScene(0);
}

void Intro::SetupMatchStartCountersCB(void* intro) { static_cast<Intro*>(intro)->SetupMatchStartCounters(); }

// The players' play time runs while they play: player 2's only in a match of two people.
void IntroTimeGame(Game* game, bool start)
{
  TUser* players = game ? game->GetTUser() : nullptr;
  // Without a loaded player there is no clock to run, so calls at the start screen do nothing.
  if (!players || !players->IsUserLoaded())
    return;
  const bool two = game->GetGameType() == GAME_TYPE_TWO_PLAYERS;
  for (char p = 0; p < (two ? 2 : 1); ++p)
    start ? players->StartTimingGame(p) : players->StopTimingGame(p);
  // A stored player 2 keeps the time played in their own file.
  if (!start && two && players->GetUser2())
    players->User2FileSave();
}

// League and tournament games save the state of the match before Start, because Start changes the
// game state and opens another screen.
void Intro::PauseMatch()
{
  IntroTimeGame(game, false);
  switch (game->GetGameType())
  {
    case GAME_TYPE_LEAGUE:
      game->GetParts()->LeagueSaveMatchState();
      Start(INTRO_START_LEAGUE_PAUSE);
      break;
    case GAME_TYPE_TOURNAMENT:
      TournamentSaveUserMatchState();
      Start(INTRO_START_TOURNAMENT_PAUSE);
      break;
    case GAME_TYPE_DEMO: Start(INTRO_START_DEMO); break;
    case GAME_TYPE_NETWORK: Start(INTRO_START_NETWORK_PAUSE); break;
    default: Start(INTRO_START_PAUSE); break;
  }
}

// The game that has just ended into player 1's statistics (when it counts); a raised level sends the player
// from the menus to the statistics screen after the match.
void Intro::CountGameInStatistics(char finished)
{
  const int type = game->GetGameType();
  const GameVariables& vars = game->match.vars;
  // An abandoned network game counts through the match's own award (the match screens show it).
  if (type == GAME_TYPE_NETWORK && !finished)
  {
    MpMatchAwardAbandonedGame(game);
    return;
  }
  // The last argument can be false because an unfinished network game has already left above and a
  // finished one does not depend on it.
  if (!IntroCountsGame(type, finished != 0, vars.points[0], vars.points[1], false))
    return;
  TUser* players = game->GetTUser();
  if (!players || !players->IsUserLoaded())
    return;
  PlayerOptions* options = Options();
  TUserGameResult result{};
  result.gameType = type;
  result.controlMode = options ? options->ModeSettings.ControlMode : 1;
  // This test only chooses the log line. The result goes to AddGameToStats either way.
  if (TUser::GameCountsInStats(type, result.controlMode))
    DebugGameInfo(game->GetLogId(), "Game counted in the statistics");
  else
    DebugGameInfo(game->GetLogId(), "Game not counted in the statistics (control mode %d counts none)",
                  result.controlMode);
  result.points[0] = vars.points[0];
  result.points[1] = vars.points[1];
  result.opponent = game->match.objects[OBJECT_BAT_1].kind;
  result.gameSpeed = options ? options->Settings.GameSpeed : 0;
  // The statistics screen takes over only from the start screen or SCREEN_SING; any other return
  // screen is kept.
  if (players->AddGameToStats(result) && type != GAME_TYPE_NETWORK &&
      (returnScreen == GAME_START_SCREEN || returnScreen == SCREEN_SING))
    returnScreen = SCREEN_tUIN;
  // The profile keeps the game at once, not only when the program ends.
  game->SaveUser(0);
}

// A finished game and an abandoned one part ways here. The finished one only starts the won
// sequence and stays in its scene, while the abandoned one goes straight to a menu screen without
// passing through Start. Network games leave early in both cases.
void Intro::GameOver(char finished)
{
  const int type = game->GetGameType();
  // The clocks stop before the statistics, because a counted game saves the player's profile
  // there.
  IntroTimeGame(game, false);
  CountGameInStatistics(finished);
  if (type == GAME_TYPE_NETWORK)
  {
    Start(INTRO_START_NETWORK_GAME_OVER);
    return;
  }
  if (finished)
  {
    // The sequence lasts 10 seconds here, against the 1 second set at the start of a match: 600
    // ticks at 60 a second.
    game->match.info.wonSequenceDuration = IntroWonSequenceTicks(game->match.tickRate, 10.0f);
    game->match.info.wonSequenceCounter = game->match.info.wonSequenceDuration;
    return;
  }
  if (type == GAME_TYPE_SINGLE)
    returnScreen = SCREEN_SING;
  else if (type == GAME_TYPE_TWO_PLAYERS)
    returnScreen = SCREEN_TWOP;
  else if (type == GAME_TYPE_DISKS)
    if (Disks* disks = game->GetDisks())
      disks->KeepScore();  // a Disks run ended from the pause screen keeps what it scored
  // Cleared only on the abandoned path; for a finished game the Start row of its game-over screen
  // does it.
  game->match.info.inProgress = 0;
  DebugGameInfo(game->GetLogId(), "Game abandoned: back to %s", ZorvikScreenIdText(returnScreen).text);
  // From the pause screen straight back to the screen the match came from.
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->GoToScreen(returnScreen);
}

// Opens the game-over screen that fits the game type. Network games are not expected, since
// GameOver has already started their screen; they and the other types not listed are only logged,
// and the scene stays as it is.
void Intro::CompleteGameOver()
{
  switch (game->GetGameType())
  {
    case GAME_TYPE_SINGLE: Start(INTRO_START_GAME_OVER); break;
    case GAME_TYPE_TWO_PLAYERS: Start(INTRO_START_GAME_OVER_TWO); break;
    case GAME_TYPE_DEMO: Start(INTRO_START_DEMO); break;
    case GAME_TYPE_TOURNAMENT: Start(INTRO_START_TOURNAMENT_GAME_OVER); break;
    case GAME_TYPE_LEAGUE: Start(INTRO_START_LEAGUE_GAME_OVER); break;
    default: DebugGameInfo(game->GetLogId(), "Unexpected game type: %d", game->GetGameType()); break;
  }
}
