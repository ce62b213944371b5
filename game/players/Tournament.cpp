// Tournament.cpp - the tournament record, its play and its file (see Tournament.h).
//
//   1. The host (what the tournament asks of the running game)
//   2. The record, the module state and the checks
//   3. Set-up and the draw
//   4. Play: ticks, simulated games, counting games
//   5. The file: slots, load, save, erase, resume
//   6. Leaving the tournament screens
#include "Tournament.h"

#include "DesignServices.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngRandom.h"
#include "IntroTypes.h"
#include "MatchContext.h"
#include "MWinButton.h"
#include "PlayerOptions.h"
#include "PlayersScene.h"
#include "SavedMatchState.h"
#include "SimulatedMatch.h"
#include "SimulatedRound.h"
#include "TUser.h"
#include "ComputerData.h"
#include "MenuScreens.h"
#include "User.h"
#include "ZorvikScreenIds.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

// ================================================================================================
// 1. The host
// ================================================================================================
const char* TournamentHost::UserName()
{
  // The player's name for files, as the league and the profile use: the first user's shown name is cut
  // to 15 characters and would give two players one file. A game without profiles names it after the
  // first user.
  const char* name = Design().GetPlayerFileName();
  PlayersScene& scene = RunningPlayers();
  TUser* users = scene.Records();
  // Each fallback is tried when the name so far is null or empty: first player 1's record, then
  // the running match's first name. The order matters because TournamentGetFilename builds the
  // file's name from the result.
  if ((!name || !name[0]) && users)
    name = users->GetUserName(0);
  if ((!name || !name[0]) && scene.Match())
    name = scene.Match()->info.player1Name;
  // Callers get a string in every case, so they need no null check.
  return name ? name : "";
}

void TournamentHost::SimulateGames(SimulatedGame* games, int count, SimulatedGamesGate* gate)
{
  // Without a running match nothing is simulated and the games stay as the caller passed them.
  if (MatchContext* match = RunningPlayers().Match())
    SimulateComputerGames(match, games, count, 0, gate);
}

void TournamentHost::SaveMatchState(SavedMatchState* out)
{
  RunningPlayers().SaveMatchState(out);
}

bool TournamentHost::RestoreMatchState(const SavedMatchState& state)
{
  PlayersScene& scene = RunningPlayers();
  // With no match there is nothing to restore into, and true is returned so that TournamentLoad
  // can still take over the record.
  return scene.Match() ? scene.RestoreMatchState(state) : true;
}

bool TournamentHost::MatchPaused()
{
  const MatchContext* match = RunningPlayers().Match();
  // Paused here means that the match is marked as in progress; no match counts as not paused.
  // SetMatchPaused writes the same flag.
  return match && match->info.inProgress;
}

void TournamentHost::SetMatchPaused(bool paused)
{
  if (MatchContext* match = RunningPlayers().Match())
    match->info.inProgress = paused ? 1 : 0;
}

int TournamentHost::GameState()
{
  const MatchContext* match = RunningPlayers().Match();
  // GameType falls back in the same way, to a single match, so callers can compare the values
  // without asking first whether a match exists.
  return match ? match->gameState : GAME_STATE_NONE;
}

int TournamentHost::GameType()
{
  const MatchContext* match = RunningPlayers().Match();
  return match ? match->gameType : GAME_TYPE_SINGLE;
}

void TournamentHost::SetGameType(int type)
{
  RunningPlayers().SetGameType(type);
}

void TournamentHost::ApplyGameSpeed()
{
  RunningPlayers().ApplyGameSpeed();
}

void TournamentHost::ReplayInitForNewMatch()
{
  RunningPlayers().ReplayInitForNewMatch();
}

EngUInt32 TournamentHost::CurrentScreen()
{
  MenuScreens* screens = RunningPlayers().Screens();
  return screens ? screens->GetCurrentScreen() : 0;
}

void TournamentHost::GoToScreen(EngUInt32 screen)
{
  if (MenuScreens* screens = RunningPlayers().Screens())
    screens->GoToScreen(screen);
}

namespace
{
TournamentHost gameHost;
// The rest of the module reaches the game mostly through this pointer, so another host can stand
// in for the running game. It is not owned: a host given to TournamentSetHost must live until it
// is replaced.
TournamentHost* host = &gameHost;
}  // namespace

// Null brings back the built-in host, so the pointer is valid at all times.
void TournamentSetHost(TournamentHost* given) { host = given ? given : &gameHost; }
TournamentHost& TournamentGetHost() { return *host; }

// ================================================================================================
// 2. The record, the module state and the checks
// ================================================================================================
namespace
{
// Stored as the first four bytes of the plain file and compared exactly; a changed value makes
// existing files read as damaged, and they are then set aside.
constexpr float FILE_VERSION = 3.0f;
constexpr float DIFFICULTY_FACTORS[3] = {0.70f, 0.85f, 1.00f};

// The sizes of the two bracket sizes: levels, players, first-round places, pages, view positions.
struct BracketSize
{
  int levels, players, firstRound, pages, viewPositions;
};
// Levels count down to the winner: with 5 levels, level 4 has 16 places, then 8, 4 and 2, and
// level 0 has the single winner's place. With 6 levels the first round is level 5 with 32 places.
constexpr BracketSize SIZE_16 = {5, 16, 16, 2, 2};
constexpr BracketSize SIZE_32 = {6, 32, 32, 4, 3};

TournamentData record;
// -1 means that no slot is chosen; TournamentSave refuses to write then.
int currentSlot = -1;
TournamentSlotInfo slots[TOURNAMENT_SLOTS];
// Set when the player leaves for the help or options screen and cleared by TournamentResume.
bool resumePending = false;
// Counts calls of TournamentGamesStart, not time: each call during the pause takes one off and
// starts no game.
int simulationPause = 0;
// The current round's computer games, simulated together when the first of them is due.
SimulatedRound g_round;
// Shared buffer behind TournamentGetFilename: the pointer it returns shows the new name after the
// next call, so copy the text if it must be kept.
char fileName[1040];
// When set, this block takes the place of the file on disk for reading and writing. The caller
// owns it, and it must hold TOURNAMENT_FILE_SIZE bytes.
EngUInt8* fileInMemory = nullptr;  // TournamentKeepFileIn

void DefaultMatchImages(TournamentData& r)
{
  // The images are made from a value-initialized SavedMatchState and not left as plain zero bytes,
  // so any default values of that type are kept. They are copied as bytes because the record
  // stores them as byte arrays.
  const SavedMatchState blank{};
  memcpy(r.savedState, &blank, sizeof blank);
  memcpy(r.pausedMatch, &blank, sizeof blank);
}

// Its constructor runs before main and fills the record declared above it. Within one source file
// such objects are built in order of definition, so this one must stay below the record.
struct RecordStart
{
  RecordStart()
  {
    memset(&record, 0, sizeof record);
    DefaultMatchImages(record);
  }
} recordStart;

// No range check is made here: callers make sure of level and place first, for the current pair
// with TournamentCheckPlaying.
TournamentEntry& Place(int level, int place) { return record.bracket[level][place]; }
TournamentEntry& First() { return Place(record.currentLevel, record.currentPlace); }
// The current place is even, so a pair is places 0 and 1, 2 and 3, and so on.
TournamentEntry& Second() { return Place(record.currentLevel, record.currentPlace + 1); }

// Both places of a pair carry the same state. Change it through here so that the two do not drift
// apart, which TournamentGamesTick reports as an error.
void SetPairState(int state)
{
  First().state = static_cast<EngUInt8>(state);
  Second().state = static_cast<EngUInt8>(state);
}

bool VersionOk(const EngUInt8* block)
{
  float version;
  // Copied out and not read through a cast pointer, because the block is plain bytes.
  memcpy(&version, block, sizeof version);
  return version == FILE_VERSION;
}

TournamentData* SlotIn(EngUInt8* block, int slot)
{
  // The records lie back to back after the four version bytes: slot 0 starts at byte 4 and slot 1
  // at 4 + sizeof(TournamentData).
  return reinterpret_cast<TournamentData*>(block + 4 + slot * sizeof(TournamentData));
}

PlayerOptions* Options() { return DesignGetOptions(0); }

// Copies a name into a place, cut to 14 characters.
void SetName(TournamentEntry& e, const char* name)
{
  // Clearing first supplies the ending zero, which the copy below does not bring, and leaves no
  // bytes of a longer earlier name in the saved record. A null name gives an empty one.
  memset(e.name, 0, sizeof e.name);
  if (name)
    memcpy(e.name, name, strnlen(name, TOURNAMENT_NAME_MAX));
}

bool IsPowerOfTwoPlaces(const TournamentData& r)
{
  // Level i must have 2 to the power i places: 1, 2, 4, 8 and so on. The step from place to place
  // / 2 in TournamentGameOver relies on this.
  for (int i = 0; i < TOURNAMENT_LEVELS_MAX; ++i)
    if (r.places[i] != 1 << i)
      return false;
  return true;
}
}  // namespace

TournamentData& TournamentRecord() { return record; }
int TournamentCurrentSlot() { return currentSlot; }
// A slot out of range becomes -1, so a wrong number ends in a refused save and not in a write to
// another slot.
void TournamentSetCurrentSlot(int slot) { currentSlot = slot >= 0 && slot < TOURNAMENT_SLOTS ? slot : -1; }
const TournamentSlotInfo& TournamentSlot(int slot)
{
  static const TournamentSlotInfo none;
  return slot >= 0 && slot < TOURNAMENT_SLOTS ? slots[slot] : none;
}
bool TournamentResumePending() { return resumePending; }

// Clears the tournament in memory and the slot list; the file, the host and a block given to
// TournamentKeepFileIn stay as they are.
void TournamentReset()
{
  memset(&record, 0, sizeof record);
  DefaultMatchImages(record);
  currentSlot = -1;
  for (TournamentSlotInfo& s : slots)
    s = TournamentSlotInfo{};
  resumePending = false;
  simulationPause = 0;
  // Planned games belong to the old bracket, and their keys of level and place could fit a pair of
  // the next one.
  g_round.Clear();
}

// More than half of an odd number of games: 3 gives 2, 5 gives 3 and 11 gives 6.
int TournamentGamesToWin(int gamesPerMatch) { return gamesPerMatch / 2 + 1; }

float TournamentDifficultyFactor(int difficulty)
{
  return difficulty >= 0 && difficulty <= 2 ? DIFFICULTY_FACTORS[difficulty] : 1.0f;
}

// Checks a record from a file before any of it is used. The order matters: levels and places are
// checked first because later checks use them as limits and indexes. The first failure is logged
// and ends the check.
bool TournamentRecordIsValid(const TournamentData& r, const char* caller)
{
  auto refuse = [caller](const char* what, int value) {
    DebugError(caller, "Tournament record refused: %s %d", what, value);
    return false;
  };
  if (r.exists != 1)
    return refuse("exists", r.exists);
  if (r.playersOption > 2)
    return refuse("players option", r.playersOption);
  if (r.difficulty > 2)
    return refuse("difficulty", r.difficulty);
  // An odd number from 3 to 11, so a match cannot end level when all its games are played.
  if (r.gamesPerMatch < 3 || r.gamesPerMatch > 11 || r.gamesPerMatch % 2 == 0)
    return refuse("games per match", r.gamesPerMatch);
  // Six levels select the 32-player sizes; any other number is measured against the 16-player
  // sizes, so the next test lets through just 5 and 6.
  const BracketSize& size = r.levels == SIZE_32.levels ? SIZE_32 : SIZE_16;
  if (r.levels != size.levels)
    return refuse("levels", r.levels);
  if (!IsPowerOfTwoPlaces(r))
    return refuse("places per level", r.places[0]);
  if (r.firstRoundPlaces != size.firstRound)
    return refuse("first-round places", r.firstRoundPlaces);
  if (r.pages != size.pages)
    return refuse("pages", r.pages);
  if (r.viewPositions != size.viewPositions)
    return refuse("view positions", r.viewPositions);
  if (r.gameSpeed > 9)
    return refuse("game speed", r.gameSpeed);
  if (r.pointsPerGame != 11 && r.pointsPerGame != 21)
    return refuse("points per game", r.pointsPerGame);
  if (r.viewTop < 0 || r.viewTop >= r.viewPositions)
    return refuse("view top", r.viewTop);
  if (r.viewPage < 0 || r.viewPage >= r.pages)
    return refuse("view page", r.viewPage);
  if (r.currentLevel < 0 || r.currentLevel >= r.levels)
    return refuse("current level", r.currentLevel);
  // The place must be the first of a pair, hence even, and lie within its level. Level 0 has just
  // the winner's place, 0. The level was checked above, so it can index the places here.
  if (r.currentPlace < 0 || r.currentPlace % 2 != 0 || r.currentPlace >= r.places[r.currentLevel] ||
      (r.currentLevel == 0 && r.currentPlace != 0))
    return refuse("current place", r.currentPlace);
  // The live game and the paused match go back into the match when the tournament goes on.
  for (const EngUInt8* image : {r.savedState, r.pausedMatch})
  {
    // Copied into a real SavedMatchState because the record holds bare bytes, which need not be
    // aligned for that type.
    SavedMatchState saved;
    memcpy(&saved, image, sizeof saved);
    if (const char* problem = SavedMatchStateProblem(saved))
    {
      DebugError(caller, "Tournament record refused: %s out of range (%s)",
                 image == r.savedState ? "saved game" : "paused match", problem);
      return false;
    }
  }
  const int most = TournamentGamesToWin(r.gamesPerMatch);
  for (int level = 0; level < TOURNAMENT_LEVELS_MAX; ++level)
    for (int place = 0; place < TOURNAMENT_PLACES_MAX; ++place)
    {
      const TournamentEntry& e = r.bracket[level][place];
      // One number for the log: level 4, place 7 is reported as 407.
      const int at = level * 100 + place;
      if (e.occupied > 1 || e.user > 1 || e.state > TOURNAMENT_DECIDED)
        return refuse("place flags at", at);
      // In an empty place just the flags above are checked; name, person and games do not count
      // there.
      if (!e.occupied)
        continue;
      if (level >= r.levels || place >= r.places[level])
        return refuse("place outside the bracket at", at);
      // The user is stored as person 0 and a computer player within the range of known persons, so
      // a stored person can be looked up later without another check.
      if (e.user ? e.person != 0 : (e.person < INTRO_FIRST_PERSON || e.person > INTRO_LAST_PERSON))
        return refuse("person at", at);
      // The name is printed as a C string, so without a zero inside the array a read would run
      // past its end.
      if (!memchr(e.name, 0, sizeof e.name))
        return refuse("name without end at", at);
      if (e.games < 0 || e.games > most)
        return refuse("games at", at);
    }
  return true;
}

// ================================================================================================
// 3. Set-up and the draw
// ================================================================================================
void TournamentSetupNew()
{
  // The whole bracket is cleared: a new tournament carries nothing of the one before it in its bytes.
  memset(record.bracket, 0, sizeof record.bracket);
  for (auto& level : record.bracket)
    for (TournamentEntry& e : level)
      SetName(e, " ");
  for (int i = 0; i < TOURNAMENT_LEVELS_MAX; ++i)
    record.places[i] = 1 << i;
  // The options may be missing; the choices then fall back to player choice 0, speed 0 and 11
  // points.
  PlayerOptions* options = Options();
  record.playersOption = options ? options->NewTournamentChoice : 0;
  // Must come before the view position and current level are set, since both are worked out from
  // the size chosen here. It also draws the first round.
  TournamentSetupSize();
  host->SetMatchPaused(false);
  record.viewTop = record.viewPositions - 1;
  record.viewPage = 0;
  record.exists = 1;
  // Play begins on the highest level, 4 for 16 players and 5 for 32, and works down to 0.
  record.currentLevel = record.levels - 1;
  record.currentPlace = 0;
  record.gameSpeed = options ? options->Settings.GameSpeed : 0;
  record.pointsPerGame = options ? options->Settings.GameLength : 11;
  // The length of a match and the difficulty are carried over from the record; a value the check
  // on loading would refuse is replaced, so 0 after a reset becomes 5 games.
  if (record.gamesPerMatch < 3 || record.gamesPerMatch > 11 || record.gamesPerMatch % 2 == 0)
    record.gamesPerMatch = 5;
  if (record.difficulty > 2)
    record.difficulty = 2;
  simulationPause = 0;
  g_round.Clear();
}

void TournamentSetupSize()
{
  // Choice 2 is the 32-player bracket, and the others use 16. The call ends with a new draw, so it
  // replaces the whole first round and does not suit a tournament already under way.
  const BracketSize& size = record.playersOption == 2 ? SIZE_32 : SIZE_16;
  record.levels = size.levels;
  record.players = size.players;
  record.firstRoundPlaces = size.firstRound;
  record.pages = size.pages;
  record.viewPositions = size.viewPositions;
  TournamentDrawPlayers();
}

void TournamentDrawPlayers()
{
  const int level = record.levels - 1;
  const int count = record.firstRoundPlaces;
  for (int i = 0; i < count; ++i)
  {
    TournamentEntry& e = Place(level, i);
    if (i == 0)
    {
      e.person = 0;
      SetName(e, host->UserName());
      e.user = 1;
    }
    else
    {
      // Place i gets person i + 1, so 16 players use persons 2 to 16, or 18 to 32 with choice 1.
      // The 32-player bracket uses 2 to 32.
      const int person = i + 1 + (record.playersOption == 1 ? 16 : 0);
      e.person = static_cast<EngInt8>(person);
      SetName(e, PeopleGet(person).name);
      e.user = 0;
    }
    e.games = 0;
    e.occupied = 1;
    e.state = TOURNAMENT_NOT_STARTED;
  }
  // Players are entered in fixed order and then mixed by 200 swaps of two different places, so the
  // user can end up anywhere. The inner loop needs at least two places to end; the sizes give 16
  // or 32.
  for (int n = 0; n < 200; ++n)
  {
    const int a = EngMiscRand() % count;
    int b;
    do
      b = EngMiscRand() % count;
    while (b == a);
    const TournamentEntry kept = Place(level, a);
    Place(level, a) = Place(level, b);
    Place(level, b) = kept;
  }
}

// ================================================================================================
// 4. Play
// ================================================================================================
bool TournamentIsFinished() { return record.bracket[0][0].occupied != 0; }

namespace
{
// A pair's key in the round's simulated games: its level and first place.
int RoundKey(int level, int place) { return level * TOURNAMENT_PLACES_MAX + place; }

// The current pair's next game as simulated with its round, or null.
const SimulatedGame* RoundGame()
{
  // The games won so far are part of the search: after each counted game the same pair asks for a
  // different planned game, and a plan made for another score is not found.
  return g_round.Find(RoundKey(record.currentLevel, record.currentPlace), char(First().person), char(Second().person),
                    First().games, Second().games);
}

// Simulates the games of the current round's computer pairs from the current one on, side by side, to
// be shown a game at a time. The round's seed is drawn from the game's random numbers.
void PlanRound()
{
  const int level = record.currentLevel;
  std::vector<RoundMatch> matches;
  for (int place = record.currentPlace; place + 1 < record.places[level] && place + 1 < TOURNAMENT_PLACES_MAX;
       place += 2)
  {
    const TournamentEntry& a = Place(level, place);
    const TournamentEntry& b = Place(level, place + 1);
    // The user's own match, half-filled pairs and decided pairs are left out; a match under way is
    // planned on from its present score.
    if (a.user || b.user || !a.occupied || !b.occupied || a.state == TOURNAMENT_DECIDED)
      continue;
    matches.push_back({RoundKey(level, place), char(a.person), char(b.person), a.games, b.games});
  }
  const unsigned seed = unsigned(EngMiscRand());
  const auto started = std::chrono::steady_clock::now();
  // The second argument is the number of games that wins a match: 3 when the match is the best of
  // 5.
  g_round.Plan(matches, (record.gamesPerMatch - 1) / 2 + 1, seed,
             [](SimulatedGame* games, int count, SimulatedGamesGate* gate) {
               host->SimulateGames(games, count, gate);
             });
  DebugGameInfoFn(RunningPlayers().LogId(), ENG_FN, "Simulated round %d: %d matches, %d games in %.3f s", level,
                  int(matches.size()), g_round.Kept(),
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}
}  // namespace

// The user mark travels with the entry each time it moves up, so the winner's place tells whether
// the user won.
bool TournamentUserWon() { return TournamentIsFinished() && record.bracket[0][0].user; }

// Guards the unchecked access of First and Second. Level 0 passes here, so callers that need a
// pair test for it separately.
bool TournamentCheckPlaying(const char* caller)
{
  const int level = record.currentLevel, place = record.currentPlace;
  if (level >= 0 && level < record.levels && level < TOURNAMENT_LEVELS_MAX && place >= 0 &&
      place < record.places[level] && place < TOURNAMENT_PLACES_MAX)
    return true;
  DebugError(caller, "Invalid level %d or entry %d", level, place);
  return false;
}

bool TournamentPairHasUser()
{
  // Level 0 has one place: the winner's, no pair.
  if (record.currentLevel <= 0)
    return false;
  return First().user || Second().user;
}

bool TournamentCanStartMatch()
{
  if (record.currentLevel <= 0 || !TournamentCheckPlaying("TournamentCanStartMatch"))
    return false;
  // Just the user's own entry counts, and it must be waiting for its first or next game; while a
  // game is being played or once the match is decided the answer is no.
  for (const TournamentEntry* e : {&First(), &Second()})
    if (e->user && (e->state == TOURNAMENT_NOT_STARTED || e->state == TOURNAMENT_UNDER_WAY))
      return true;
  return false;
}

float TournamentGetDifficultyMult() { return TournamentDifficultyFactor(record.difficulty); }

// Moves the computer matches on by at most one game a call. A user's pair waits here until the
// match is started from elsewhere.
void TournamentGamesTick()
{
  if (TournamentIsFinished() || !record.exists)
    return;
  if (record.currentLevel <= 0 || !TournamentCheckPlaying("TournamentGamesTick"))
    return;
  if (First().state != Second().state)
    DebugError(ENG_FN, "Playings Corrupted [%d][%d]: %d and %d", record.currentLevel, record.currentPlace,
               First().state, Second().state);
  const int state = First().state;
  // Both states mean that a game is due: the first of the match, or the next one after a counted
  // game.
  if (state == TOURNAMENT_NOT_STARTED || state == TOURNAMENT_UNDER_WAY)
  {
    if (!TournamentPairHasUser())
      TournamentGamesStart();
  }
  else if (TournamentPairHasUser())
    DebugError(ENG_FN, "Called during user game");
}

void TournamentGamesStart()
{
  if (record.currentLevel <= 0 || !TournamentCheckPlaying("TournamentGamesStart"))
    return;
  // The pause between simulated games never holds up the user's own match: its game starts at once.
  if (TournamentPairHasUser())
  {
    // Nothing is simulated for the user: the pair is marked as playing, and the result comes in
    // later through TournamentGameOver.
    SetPairState(TOURNAMENT_PLAYING);
    return;
  }
  if (simulationPause > 0)
  {
    --simulationPause;
    return;
  }
  MWinButton* status = TournamentStatusButton();
  if (status)
    status->Enable();
  const int a = First().person, b = Second().person;
  const SimulatedGame* game = RoundGame();
  // The first game of a round finds no plan and simulates the round from here on; later games are
  // then taken from that plan.
  if (!game)
  {
    PlanRound();
    game = RoundGame();
  }
  const int pointsA = game ? game->pointsA : 0, pointsB = game ? game->pointsB : 0;
  const char bWon = game ? game->bWon : 0;
  if (!game)
    DebugError(ENG_FN, "No simulated game for [%d][%d]", record.currentLevel, record.currentPlace);
  if (status)
    status->Show();
  DebugGameInfoFn(RunningPlayers().LogId(), ENG_FN, "Simulated game [%d][%d]: %s %d - %d %s",
                  record.currentLevel, record.currentPlace, First().name, pointsA, pointsB, Second().name);
  if (status)
  {
    // The finished game stays on show until the next one: both names, the score and the games so far.
    char text[96];
    snprintf(text, sizeof text, "%s %d - %d %s", First().name, pointsA, pointsB, Second().name);
    status->SetTexts(text, nullptr);
  }
  // TournamentGameOver expects a pair that is playing, so a simulated game passes through this
  // state too, though its result is already known.
  SetPairState(TOURNAMENT_PLAYING);
  TournamentGameOver(bWon ? b : a, false);
  // Set after the game is counted, so the result stays on show for the next
  // TOURNAMENT_SIMULATION_PAUSE calls.
  simulationPause = TOURNAMENT_SIMULATION_PAUSE;
}

// Counts a game, settles the match, or does both. A computer game does both in one call with
// settle false. A user's game needs two calls: settle false adds the game and returns, and settle
// true later decides from the stored games without adding again.
void TournamentGameOver(int winnerPerson, bool settle)
{
  // Asked before anything changes, because the current pair may move on below and the view is
  // updated by what was shown before.
  bool viewing = TournamentMainControlAreViewingCurrentGame();
  if (record.currentLevel <= 0 || !TournamentCheckPlaying("TournamentGameOver"))
    return;
  TournamentEntry& first = First();
  TournamentEntry& second = Second();
  if (first.state != TOURNAMENT_PLAYING || second.state != TOURNAMENT_PLAYING)
    DebugError(ENG_FN, "Not playing [%d][%d] . %d %d", record.currentLevel, record.currentPlace, first.state,
               second.state);
  const bool user = first.user || second.user;
  if (!settle)
  {
    if (first.person == winnerPerson)
      ++first.games;
    else if (second.person == winnerPerson)
      ++second.games;
    else
      DebugError(ENG_FN, "No winner [%d][%d] . %d not %d or %d", record.currentLevel, record.currentPlace,
                 winnerPerson, first.person, second.person);
    // A user's match is decided only when the user continues from the match screen.
    if (user)
      return;
  }
  // A match is won above this number: with 5 games it is 2, so 2 - 1 goes on and 3 - 1 is decided.
  const int half = (record.gamesPerMatch - 1) / 2;
  if (first.games <= half && second.games <= half)
  {
    // Frees the pair for its next game; while it is marked as playing, neither the tick nor
    // TournamentCanStartMatch would start one.
    SetPairState(TOURNAMENT_UNDER_WAY);
    TournamentMainControlDoUpdate(viewing, false);
    return;
  }
  viewing = TournamentMainControlAreViewingCurrentGame();
  if (MWinButton* status = TournamentStatusButton())
  {
    status->SetTexts(" ", nullptr);
    status->Hide();  // an empty box says nothing
  }
  if (first.games == second.games)
  {
    // Equal games cannot decide a match: the record is inconsistent. Nobody moves up and the pair
    // stays where it is, rather than leaving an empty place in the next round.
    DebugError(ENG_FN, "Draw [%d][%d] : %d - %d", record.currentLevel, record.currentPlace, first.games,
               second.games);
    return;
  }
  // Two neighbouring places feed one in the next round: the winner of places 6 and 7 on level 4
  // moves to place 3 on level 3.
  TournamentEntry& target = Place(record.currentLevel - 1, record.currentPlace / 2);
  // The whole entry is copied, with name, person and user mark; its games and state then start
  // afresh for the next match.
  target = first.games > second.games ? first : second;
  target.games = 0;
  target.state = TOURNAMENT_NOT_STARTED;
  bool levelChanged = false;
  // Remembers the pair just played, since the current position moves on before its two places are
  // marked as decided.
  const int level = record.currentLevel, place = record.currentPlace;
  // Level 1 is the final. Its winner now fills level 0, and that occupied place is what
  // TournamentIsFinished looks for.
  if (record.currentLevel == 1)
  {
    record.currentLevel = 0;
    record.currentPlace = 0;
    if (MWinButton* status = TournamentStatusButton())
      status->Disable();
  }
  else
  {
    record.currentPlace += 2;
    // After the last pair, play goes to the first pair of the next round: on level 4 with 16
    // places, 14 becomes 16 and so level 3, place 0.
    if (record.currentPlace >= record.places[record.currentLevel])
    {
      --record.currentLevel;
      record.currentPlace = 0;
      levelChanged = true;
    }
  }
  Place(level, place).state = TOURNAMENT_DECIDED;
  Place(level, place + 1).state = TOURNAMENT_DECIDED;
  TournamentMainControlDoUpdate(viewing, levelChanged);
}

// ================================================================================================
// 5. The file
// ================================================================================================
namespace
{
// The whole plain file in a block; empty when there is none.
struct FileBlock
{
  // The bytes start as zero, so a missing file reads as a set of empty slots. If memory runs out
  // the pointer is null, and each user of the block tests for that.
  std::unique_ptr<EngUInt8[]> bytes{new (std::nothrow) EngUInt8[TOURNAMENT_FILE_SIZE]()};
};

enum class ReadResult
{
  Missing,
  Good,
  Damaged,     // wrong size, or decrypted to something that is not a tournament file
  Unreadable,  // the right size, but reading it failed: it may well be good
};

ReadResult ReadFile(EngUInt8* block)
{
  // A block in memory goes through the same version check as a file on disk.
  if (fileInMemory)
  {
    memcpy(block, fileInMemory, TOURNAMENT_FILE_SIZE);
    return VersionOk(block) ? ReadResult::Good : ReadResult::Damaged;
  }
  const char* path = TournamentGetFilename();
  // An empty path means that no file name could be made, and it is treated like a file that does
  // not exist.
  const EngFileState state = path[0] ? EngFileGetState(path) : ENG_FILE_MISSING;
  if (state == ENG_FILE_MISSING)
    return ReadResult::Missing;
  if (state == ENG_FILE_UNREADABLE)
    return ReadResult::Unreadable;
  // Tested before decrypting, so a file of the wrong size counts as damaged and a failed read of a
  // file of the right size as unreadable. Saving treats the two differently.
  if (!EngEncryptionIsFileSizeOk(path, TOURNAMENT_FILE_SIZE))
    return ReadResult::Damaged;
  if (!EngEncryptionReadFromFileAndDecrypt(path, block, TOURNAMENT_FILE_SIZE))
    return ReadResult::Unreadable;
  return VersionOk(block) ? ReadResult::Good : ReadResult::Damaged;
}

// A damaged file is kept beside the player's files so that nothing the player saved is thrown away;
// the next save starts a new file.
bool SetDamagedFileAside(const char* path)
{
  if (fileInMemory)
  {
    // A block in memory has no file to move away: it is reported, and true lets the next save
    // write over it.
    DebugError(ENG_FN, "Damaged tournament file <%s> (in memory)", path);
    return true;
  }
  return EngFileSetAside(path, "Damaged tournament file");
}
}  // namespace

// Null goes back to the file on disk.
void TournamentKeepFileIn(EngUInt8* plain) { fileInMemory = plain; }

const char* TournamentGetFilename()
{
  // On failure the name is emptied, which ReadFile takes as no file and TournamentSave as a reason
  // to refuse.
  if (!UserGetUserFileName(host->UserName(), fileName, "_Tournament.dat"))
    fileName[0] = 0;
  return fileName;
}

void TournamentFileCheckSlots()
{
  // The list is emptied first, so after a missing or damaged file no slot of the previous player
  // stays on show.
  for (TournamentSlotInfo& s : slots)
    s = TournamentSlotInfo{};
  FileBlock file;
  if (!file.bytes)
    return;
  const ReadResult read = ReadFile(file.bytes.get());
  if (read == ReadResult::Damaged)
    SetDamagedFileAside(TournamentGetFilename());
  if (read == ReadResult::Unreadable)
  {
    // Its tournaments may be good: every slot shows as damaged, and nothing is saved over the file.
    DebugError(ENG_FN, "Tournament file <%s> cannot be read: kept as it is", TournamentGetFilename());
    for (TournamentSlotInfo& s : slots)
      s.holds = s.damaged = true;
  }
  if (read != ReadResult::Good)
    return;
  for (int s = 0; s < TOURNAMENT_SLOTS; ++s)
  {
    const TournamentData* slot = SlotIn(file.bytes.get(), s);
    // An empty slot stays as cleared above. Any other value counts as held, even a wrong one,
    // which the record check then marks as damaged.
    if (slot->exists == 0)
      continue;
    slots[s].holds = true;
    if (!TournamentRecordIsValid(*slot, "TournamentFileCheckSlots"))
    {
      DebugError(ENG_FN, "Tournament slot %d is damaged", s + 1);
      slots[s].damaged = true;
      continue;
    }
    slots[s].finished = slot->bracket[0][0].occupied != 0;
  }
}

bool TournamentLoad(int slot, bool goOn)
{
  if (slot < 0 || slot >= TOURNAMENT_SLOTS)
    return false;
  // Relies on the list filled by TournamentFileCheckSlots. Going on with an empty slot chooses it
  // and opens the screen for a new tournament; the result is still false because nothing was
  // loaded.
  if (!slots[slot].holds)
  {
    if (goOn)
    {
      currentSlot = slot;
      host->GoToScreen(SCREEN_tNEW);
    }
    return false;
  }
  FileBlock file;
  if (!file.bytes)
    return false;
  if (ReadFile(file.bytes.get()) != ReadResult::Good)
  {
    DebugError(ENG_FN, "Could not read tournament file <%s>", TournamentGetFilename());
    return false;
  }
  const TournamentData* stored = SlotIn(file.bytes.get(), slot);
  // The file is read and checked again, as it may have changed since the list was made. The
  // running record is untouched up to here.
  if (!TournamentRecordIsValid(*stored, "TournamentLoad"))
  {
    slots[slot].damaged = true;
    return false;
  }
  SavedMatchState saved;
  memcpy(&saved, stored->savedState, sizeof saved);
  // The game may still refuse the saved match, so it is asked before the record is replaced; a
  // refusal leaves the current tournament in memory.
  if (!host->RestoreMatchState(saved))
  {
    DebugError(ENG_FN, "Tournament slot %d refused: its saved game is out of range", slot + 1);
    slots[slot].damaged = true;
    return false;
  }
  memcpy(&record, stored, sizeof record);
  if (PlayerOptions* options = Options())
  {
    // The tournament's own speed and game length replace those in the options, before the speed is
    // applied below.
    options->Settings.GameSpeed = record.gameSpeed;
    options->Settings.GameLength = record.pointsPerGame;
  }
  host->ApplyGameSpeed();
  currentSlot = slot;
  simulationPause = 0;
  // Plans made for the tournament loaded before do not fit this one.
  g_round.Clear();
  if (goOn)
  {
    // A user's game that was being played when saved goes straight back to its match screen; in
    // all other cases the bracket is shown.
    if (record.currentLevel > 0 && TournamentCheckPlaying("TournamentLoad") && First().state == TOURNAMENT_PLAYING &&
        TournamentPairHasUser())
    {
      host->ReplayInitForNewMatch();
      host->GoToScreen(SCREEN_tUMT);
    }
    else
      host->GoToScreen(SCREEN_tMAN);
  }
  return true;
}

bool TournamentSave(bool erase)
{
  if (currentSlot < 0 || currentSlot >= TOURNAMENT_SLOTS)
  {
    DebugError(ENG_FN, "Invalid slot %d", currentSlot);
    return false;
  }
  const char* path = TournamentGetFilename();
  if (!path[0])
  {
    DebugError(ENG_FN, "No player for the tournament file");
    return false;
  }
  FileBlock file;
  if (!file.bytes)
    return false;
  // The whole file is read first because it is written as one piece: the other slots must go back
  // unchanged around the current one.
  switch (ReadFile(file.bytes.get()))
  {
    case ReadResult::Good:
    // With no file yet the block is still all zero, so the save creates a new file whose other
    // slots are empty.
    case ReadResult::Missing: break;
    case ReadResult::Damaged:
      if (!SetDamagedFileAside(path))
        return false;
      // A damaged read may have left bytes in the block; they must not end up in the new file.
      memset(file.bytes.get(), 0, TOURNAMENT_FILE_SIZE);
      break;
    case ReadResult::Unreadable:
      // The other slots cannot be kept if the file is written now: keep the file as it is.
      DebugError(ENG_FN, "Could not read tournament file <%s>: not saved", path);
      return false;
  }
  TournamentData* slot = SlotIn(file.bytes.get(), currentSlot);
  if (erase)
    memset(slot, 0, sizeof *slot);
  else
  {
    if (PlayerOptions* options = Options())
    {
      // Speed and game length are taken from the options at each save, so a change made during the
      // tournament goes into its record.
      record.gameSpeed = options->Settings.GameSpeed;
      record.pointsPerGame = options->Settings.GameLength;
    }
    SavedMatchState live;
    // Starts from the image saved before, so whatever the host leaves unwritten keeps its earlier
    // value.
    memcpy(&live, record.savedState, sizeof live);
    host->SaveMatchState(&live);
    memcpy(record.savedState, &live, sizeof live);
    memcpy(slot, &record, sizeof record);
  }
  // Written every time, since a new or cleared block has no version yet and would read as damaged.
  memcpy(file.bytes.get(), &FILE_VERSION, sizeof FILE_VERSION);
  if (fileInMemory)
    memcpy(fileInMemory, file.bytes.get(), TOURNAMENT_FILE_SIZE);
  else if (!EngEncryptionEncryptAndWriteToFile(path, file.bytes.get(), TOURNAMENT_FILE_SIZE))
  {
    // The save is atomic: the old file stays as it was.
    DebugError(ENG_FN, "Could not write to tournament file.");
    return false;
  }
  // The list is changed after the write has succeeded, so a failed save leaves it matching the old
  // file.
  slots[currentSlot].holds = !erase;
  slots[currentSlot].damaged = false;
  slots[currentSlot].finished = !erase && TournamentIsFinished();
  return true;
}

bool TournamentEraseSlot(int slot)
{
  // The erased slot stays the current one. A number out of range becomes -1, and the save then
  // refuses it. The record in memory is not cleared.
  TournamentSetCurrentSlot(slot);
  return TournamentSave(true);
}

void TournamentResume()
{
  // Loading overwrites speed and game length in the options with the stored ones. The options are
  // copied before and put back after, so what the player changed on the options screen survives
  // the return to the tournament.
  PlayerOptions* options = Options();
  std::unique_ptr<PlayerOptions> kept;
  if (options)
  {
    kept.reset(new (std::nothrow) PlayerOptions);
    if (!kept)
      return;
    memcpy(kept.get(), options, sizeof *options);
  }
  // False loads without changing the screen; choosing where to go is left to the caller.
  TournamentLoad(currentSlot, false);
  if (options)
    memcpy(options, kept.get(), sizeof *options);
  resumePending = false;
}

void TournamentSaveUserMatchState()
{
  SavedMatchState live{};
  host->SaveMatchState(&live);
  // Goes into the record in memory; it reaches the file with the next TournamentSave.
  memcpy(record.pausedMatch, &live, sizeof live);
}

void TournamentSaveOnExit()
{
  // Without a tournament being played there is nothing to keep, and the file is left alone.
  if (host->GameType() != GAME_TYPE_TOURNAMENT || !record.exists)
    return;
  // The paused match must be put into the record before the save below copies that record into the
  // file.
  if (host->GameState() == GAME_STATE_MATCH && host->MatchPaused())
    TournamentSaveUserMatchState();
  TournamentSave(false);
}

// ================================================================================================
// 6. Leaving the tournament screens
// ================================================================================================
void TournamentGoToHelp()
{
  // TournamentGoToHelp and TournamentGoToOptions mark the tournament for resuming and save it
  // before changing the screen, since TournamentResume later loads it back from the file.
  resumePending = true;
  TournamentSave(false);
  host->GoToScreen(SCREEN_HELP);
}

void TournamentGoToOptions()
{
  resumePending = true;
  OptionsSetOpenedFrom(true, false);
  TournamentSave(false);
  host->GoToScreen(SCREEN_OPTS);
}

void TournamentGoToMainMenu()
{
  // Must come before the slot is let go below: without a current slot the save would be refused.
  TournamentSave(false);
  host->SetGameType(GAME_TYPE_SINGLE);
  currentSlot = -1;
  host->GoToScreen(SCREEN_STAR);
}
