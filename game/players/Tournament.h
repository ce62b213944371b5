// Tournament.h - the knock-out tournament: the one record in memory, its file of six slots, the draw,
// the order of play, the counting of games and the moving up of winners, loading, saving, resuming and
// erasing.
//
// A tournament has 16 or 32 players: the user and 15 or 31 computer persons. The bracket has levels
// numbered from the top: level 0 is the winner's place, level 1 the final, and so on down to the first
// round (level 4 with 16 players, level 5 with 32). The players of a match stand in places 2k and 2k + 1
// of a level; the winner moves to place k of the level above. Matches between computer persons are
// simulated one game at a time, ten ticks apart, while the bracket screen is up; the user's matches are
// played as ordinary matches (game type 4) and each finished game is counted here.
//
// The record is a file format (TournamentData, 11,376 bytes). The tournament file
// "<players folder>/<player>_Tournament.dat" holds a 3.0 float and six records (68,260 bytes), encrypted
// with the engine's file encryption and always saved whole and atomically. A damaged file is moved
// aside (".bad") rather than deleted; a slot whose record is out of range is marked damaged, refused
// on load and kept as it is by saves of the other slots until the player erases it.
//
// The screens of TournamentScreens.cpp drive it. Everything the tournament needs of the running game
// goes through TournamentHost, so the logic runs in tests without a game. Main thread only.
#pragma once

#include "EngTypes.h"

#include <cstddef>

class MWinButton;
struct SavedMatchState;
struct SimulatedGame;
class SimulatedGamesGate;

constexpr int TOURNAMENT_LEVELS_MAX = 6;
constexpr int TOURNAMENT_PLACES_MAX = 32;
constexpr int TOURNAMENT_SLOTS = 6;
constexpr int TOURNAMENT_NAME_MAX = 14;
constexpr int TOURNAMENT_MATCH_STATE_SIZE = 3732;
// Ticks between two simulated games.
constexpr int TOURNAMENT_SIMULATION_PAUSE = 10;

// States of a match (both places of a pair carry the same one).
enum
{
  TOURNAMENT_NOT_STARTED = 0,
  TOURNAMENT_UNDER_WAY = 1,
  TOURNAMENT_PLAYING = 2,
  TOURNAMENT_DECIDED = 3,
};

#pragma pack(push, 1)
// One place of the bracket.
struct TournamentEntry
{
  EngInt8 person;       // 0 the user; 2..32 a computer person
  char name[15];        // zero-terminated, at most 14 characters
  EngInt8 games;        // games won in the current match
  EngUInt8 user;        // the place holds the user
  EngUInt8 occupied;
  EngUInt8 state;       // TOURNAMENT_NOT_STARTED..TOURNAMENT_DECIDED
};

struct TournamentData
{
  EngUInt8 playersOption;   // 2: 32 players; other: 16 players (1: the second group of persons)
  EngUInt8 difficulty;      // 0..2
  EngInt8 gamesPerMatch;    // best of 11, 9, 7, 5 or 3
  TournamentEntry bracket[TOURNAMENT_LEVELS_MAX][TOURNAMENT_PLACES_MAX];
  EngUInt8 reserved3843;
  EngInt32 places[TOURNAMENT_LEVELS_MAX];  // 1, 2, 4, 8, 16, 32
  EngInt32 levels;          // 5 or 6
  EngInt32 players;         // 16 or 32 (written, not read)
  EngInt32 firstRoundPlaces;
  EngInt32 pages;           // pages of the bracket view at its lowest position: 2 or 4
  EngInt32 viewPositions;   // 2 or 3
  EngUInt8 gameSpeed;       // 0..9, the player's option saved with the tournament
  EngUInt8 pointsPerGame;   // 11 or 21
  EngUInt8 reserved3890[2];
  EngUInt8 savedState[TOURNAMENT_MATCH_STATE_SIZE];   // the live game at the last save
  EngUInt8 pausedMatch[TOURNAMENT_MATCH_STATE_SIZE];  // the user's match when it was paused
  EngInt32 viewPage;
  EngInt32 viewTop;
  EngInt32 currentLevel;    // levels - 1 for the first round, 1 the final, 0 when over
  EngInt32 currentPlace;    // even: the first place of the current pair
  EngUInt8 exists;
  EngUInt8 reserved11373[3];
};
#pragma pack(pop)

static_assert(sizeof(TournamentEntry) == 20, "TournamentEntry is a 20-byte format");
static_assert(offsetof(TournamentEntry, games) == 16 && offsetof(TournamentEntry, state) == 19,
              "TournamentEntry field offsets are a format");
static_assert(sizeof(TournamentData) == 11376, "TournamentData is an 11,376-byte format");
static_assert(offsetof(TournamentData, bracket) == 3 && offsetof(TournamentData, places) == 3844 &&
                offsetof(TournamentData, levels) == 3868 && offsetof(TournamentData, pages) == 3880 &&
                offsetof(TournamentData, gameSpeed) == 3888 && offsetof(TournamentData, savedState) == 3892 &&
                offsetof(TournamentData, pausedMatch) == 7624 && offsetof(TournamentData, viewPage) == 11356 &&
                offsetof(TournamentData, currentPlace) == 11368 && offsetof(TournamentData, exists) == 11372,
              "TournamentData field offsets are a format");

constexpr unsigned TOURNAMENT_FILE_SIZE = 4 + TOURNAMENT_SLOTS * sizeof(TournamentData);
static_assert(TOURNAMENT_FILE_SIZE == 68260, "the tournament file is 68,260 bytes");

// What the slot check found in each slot.
struct TournamentSlotInfo
{
  bool holds = false;     // the slot holds a tournament (damaged or not)
  bool finished = false;
  bool damaged = false;   // its record is out of range: it cannot be loaded, only erased
};

// What the tournament needs of the running game. The default answers from the game (main_game) and its
// screens; tests install their own.
class TournamentHost
{
public:
  virtual ~TournamentHost() = default;
  virtual const char* UserName();
  // Games between computer persons (persons and seeds given), each with random play multipliers from
  // its own seed: points and winner filled in, each asked of gate before it starts and reported to it
  // once played. The running game's plays them side by side on worker threads (SimulateComputerGames).
  virtual void SimulateGames(SimulatedGame* games, int count, SimulatedGamesGate* gate);
  virtual void SaveMatchState(SavedMatchState* out);
  // False (nothing changed) when the state is out of range.
  virtual bool RestoreMatchState(const SavedMatchState& state);
  // The match information's paused-match (match in progress) flag.
  virtual bool MatchPaused();
  virtual void SetMatchPaused(bool paused);
  virtual int GameState();
  virtual int GameType();
  virtual void SetGameType(int type);
  virtual void ApplyGameSpeed();
  virtual void ReplayInitForNewMatch();
  virtual EngUInt32 CurrentScreen();
  virtual void GoToScreen(EngUInt32 screen);
};
// Installs a host (not owned); null restores the game's.
void TournamentSetHost(TournamentHost* host);
TournamentHost& TournamentGetHost();

// ---- The record and the module state -------------------------------------------------------------
TournamentData& TournamentRecord();
// The slot open now, 0..5, or -1.
int TournamentCurrentSlot();
void TournamentSetCurrentSlot(int slot);
const TournamentSlotInfo& TournamentSlot(int slot);
// Set when the user left for Help or Options: the help screen's return resumes the tournament.
bool TournamentResumePending();
// The record back to its start: zeroed, both match images default, no slot open, no pause.
void TournamentReset();
// True when every field of a record that holds a tournament is within its range (the record's own
// sizes, positions, persons, names, games and states); why not is logged under the caller's name.
bool TournamentRecordIsValid(const TournamentData& record, const char* caller);
// Games a side needs to win a match of n games: n / 2 + 1.
int TournamentGamesToWin(int gamesPerMatch);
// The speed factor of a difficulty 0..2 (0.7, 0.85, 1.0).
float TournamentDifficultyFactor(int difficulty);

// ---- Set-up and play -----------------------------------------------------------------------------
void TournamentSetupNew();
void TournamentSetupSize();
void TournamentDrawPlayers();
bool TournamentCanStartMatch();
bool TournamentIsFinished();
// The tournament is finished and its winner is the user.
bool TournamentUserWon();
bool TournamentCheckPlaying(const char* caller);
// The current pair holds the user (one of its two places).
bool TournamentPairHasUser();
void TournamentGamesTick();
void TournamentGamesStart();
void TournamentGameOver(int winnerPerson, bool settle);
float TournamentGetDifficultyMult();

// ---- File ----------------------------------------------------------------------------------------
const char* TournamentGetFilename();
// Keeps the file's plain content (TOURNAMENT_FILE_SIZE bytes, the caller's) in memory instead of on the
// disk: reads take it from there and saves write it there, unencrypted; a damaged one is not set aside.
// For checks that run the file's code thousands of times a second; null goes back to the disk.
void TournamentKeepFileIn(EngUInt8* plain);
void TournamentFileCheckSlots();
// False when nothing was loaded (empty slot, unreadable file, damaged slot).
bool TournamentLoad(int slot, bool goOn);
// False when the file was not written.
bool TournamentSave(bool erase);
bool TournamentEraseSlot(int slot);
void TournamentResume();
void TournamentSaveOnExit();
void TournamentSaveUserMatchState();

// ---- Leaving the tournament screens --------------------------------------------------------------
void TournamentGoToHelp();
void TournamentGoToOptions();
void TournamentGoToMainMenu();

// ---- The bracket screen's part of the play (TournamentScreens.cpp) ---------------------------------
// Refreshes the bracket view; with follow the view moves to show the current pair.
void TournamentMainControlDoUpdate(bool follow, bool levelChanged);
bool TournamentMainControlAreViewingCurrentGame();
// The bracket screen's Status button while it is the current screen, else null.
MWinButton* TournamentStatusButton();
