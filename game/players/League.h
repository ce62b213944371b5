// League.h - a round-robin competition of the player and computer persons: its players, fixture list
// and results, the table order, the league file with six slots, the simulation of the matches between
// computer persons, and the saving and resuming of the player's interrupted match.
//
// One working league exists (program-wide records, reset at start-up by LeagueResetVariables), stored
// back into one of six slots of the player's league file "<players' folder>/<name for files>_League.dat".
// The file is the engine's encrypted record file (EngEncryption.h) of LEAGUE_FILE_SIZE bytes, written
// atomically: the float 3.0, then the six LeagueData slots as they lie in memory (little-endian).
//
// Persons: 0 the player (numbers below 2 are human everywhere here), 2..32 the computer persons.
// Candidate i of the header: 0 the player, 1..31 computer person i + 1.
//
// A file that cannot be read or has another version is moved aside ("..._League.dat.bad") and the
// league starts with six empty slots; a slot whose values are out of range is marked damaged (used
// byte LEAGUE_SLOT_DAMAGED) and cannot be loaded, while the other slots load as usual and are written
// back unchanged. Main thread only.
#pragma once

#include "EngTypes.h"
#include "SavedMatchState.h"

#include <cstddef>

class MWinButton;
class MenuScreens;
struct SimulatedGame;
class SimulatedGamesGate;

constexpr int LEAGUE_MAX_PLAYERS = 32;
constexpr int LEAGUE_MAX_MATCHES = 1000;
constexpr int LEAGUE_SLOTS = 6;
constexpr float LEAGUE_FILE_VERSION = 3.0f;
constexpr int LEAGUE_NAME_SIZE = 256;
// The name of the league file's owner while the game runs without player profiles.
constexpr const char* LEAGUE_NO_PROFILE_NAME = "Player";
// Rows of the fixture list a page shows; a slot's page starts at a multiple of it.
constexpr int LEAGUE_PAGE_ROWS = 15;
// Used byte of a slot: empty, holding a league; any other value marks a damaged slot.
constexpr EngUInt8 LEAGUE_SLOT_EMPTY = 0;
constexpr EngUInt8 LEAGUE_SLOT_USED = 1;
constexpr EngUInt8 LEAGUE_SLOT_DAMAGED = 0xFF;

// One row of the player table.
struct LeaguePlayer
{
  EngInt32 position;      // place in the table, 0 first
  EngInt32 played;
  EngInt32 won;
  EngInt32 lost;
  EngInt32 pointsFor;
  EngInt32 pointsAgainst;
  EngInt32 person;        // 0 the player, 2..32 computer
  char name[LEAGUE_NAME_SIZE];
};
static_assert(sizeof(LeaguePlayer) == 284 && offsetof(LeaguePlayer, name) == 28, "LeaguePlayer is a format");

// One row of the fixture list.
struct LeagueMatch
{
  EngInt8 a, b;           // rows of the player table; a human is always a once drawn up
  EngInt8 gap[2];
  EngInt32 lastPointsA, lastPointsB;  // the points of the match's most recent game
  EngInt32 gamesA, gamesB;
  EngInt32 mark;          // used only while ordering
  EngInt32 reserved;
};
static_assert(sizeof(LeagueMatch) == 28 && offsetof(LeagueMatch, gamesA) == 12, "LeagueMatch is a format");

// The league's settings and progress; its first 52 bytes are the saved match record's own block.
struct LeagueHeader
{
  EngInt32 players;       // rows in use of the player table
  EngInt8 legs;           // 1 or 2 meetings of every pair
  EngInt8 gamesPerMatch;  // best of 5, 3 or 1
  EngInt8 difficulty;     // 0, 1, 2
  EngInt8 gap;
  EngInt32 matches;       // rows in use of the fixture list
  EngInt32 currentMatch;  // the next match; matches when finished
  EngInt32 pageStart;     // first row shown by the fixture-list screen (a multiple of 15)
  EngUInt8 candidates[32];
  SavedMatchState savedMatch;
};
static_assert(sizeof(LeagueHeader) == 3784 && offsetof(LeagueHeader, candidates) == 20 &&
                offsetof(LeagueHeader, savedMatch) == 52,
              "LeagueHeader is a format");

// One slot of the file. The match engine's records are kept as the bytes they are in memory.
struct LeagueData
{
  EngUInt8 used;
  EngUInt8 vars[262];        // GameVariables
  EngUInt8 gap1;
  EngUInt8 computer[1072];   // the computer opponent's MatchStateRecord
  EngUInt8 shot[72];         // ShotState
  EngUInt8 objects[17 * 128];
  LeagueHeader header;
  EngUInt8 gameSpeed;        // 0..9, the game speed option in force for this league
  EngUInt8 gameLength;       // 11 or 21
  EngUInt8 gap2[2];
  LeagueMatch matches[LEAGUE_MAX_MATCHES];
  LeaguePlayer players[LEAGUE_MAX_PLAYERS];
  EngUInt8 inProgress;       // the match-in-progress flag when saved
  EngUInt8 gap3[3];
  EngInt32 cameraChoiceA, cameraChoiceB, cameraSetting;
  EngUInt32 screen;          // the screen shown when the slot was saved
};
static_assert(sizeof(LeagueData) == 44480 && offsetof(LeagueData, header) == 3584 &&
                offsetof(LeagueData, gameSpeed) == 7368 && offsetof(LeagueData, matches) == 7372 &&
                offsetof(LeagueData, players) == 35372 && offsetof(LeagueData, inProgress) == 44460 &&
                offsetof(LeagueData, cameraChoiceA) == 44464 && offsetof(LeagueData, screen) == 44476,
              "LeagueData is a format");

constexpr unsigned LEAGUE_FILE_SIZE = 4 + LEAGUE_SLOTS * sizeof(LeagueData);
static_assert(LEAGUE_FILE_SIZE == 266884, "the league file's plain content");

// The working league.
struct LeagueState
{
  LeagueHeader header;
  LeaguePlayer players[LEAGUE_MAX_PLAYERS];
  LeagueMatch matches[LEAGUE_MAX_MATCHES];
  LeagueData slots[LEAGUE_SLOTS];
  int currentSlot = 0;
  bool userWon = false;
  EngUInt8 tickCountdown = 0;
  bool returnToSchedule = false;  // the player's match screen was entered from the fixture list
  bool userMatchOver = false;     // the player's match screen shows a finished match
  bool inProgress = false;        // the working copy of the match-in-progress flag when no game runs
  EngUInt8 gameSpeed = 2, gameLength = 11;  // the options when no player is loaded
};
LeagueState& League();

// ---- Operations --------------------------------------------------------------------------------
// Start-up values: slots empty, no players or matches, 1 leg, best of 1, difficulty 2, every candidate.
void LeagueResetVariables();
// True when the version is 3.0 exactly (the league and the tournament files).
bool LeagueCheckVersion(float version);
// The player's name in the league's table: the running player's, else the name for files.
const char* LeagueUserName();
// The league file of the player; "" without a loaded player.
const char* LeagueGetFileName();
// The range check of a slot's records: players 3..32, legs 1..2, best of 1/3/5, difficulty 0..2,
// matches 0..1000, current match 0..matches, page start, match rows inside the player table, persons
// 0 or 2..32, speed 0..9, length 11 or 21, names terminated; the live match kept with the slot and the
// saved match within the ranges the match plays from (SavedMatchState.h). Null when sound, else the
// reason.
const char* LeagueCheckSlot(const LeagueData& slot);
// Takes the file's plain content (LEAGUE_FILE_SIZE bytes: the version, then the six slots; source names
// it in the log) into the six slots; slots out of range become damaged. False (logged, the slots
// untouched) for another version.
bool LeagueTakeFileContent(const EngUInt8* plain, const char* source);
// The file's plain content of the six slots as they stand (LEAGUE_FILE_SIZE bytes).
void LeagueMakeFileContent(EngUInt8* plain);
// Reads the file into the six slots (slots out of range become damaged). False when there is no file
// or it was unreadable (then moved aside) - the slots are then all empty.
bool LeagueLoadFile();
// An empty slot starts a new league there (the players screen); a used slot loads its league and
// goes to the screen saved with it. False for a damaged or refused slot or an unreadable file.
bool LeagueLoad(int slot);
// The slot's values were refused on load, or its used byte is neither 0 nor 1.
bool LeagueSlotIsDamaged(int slot);
// True once after a load set the player's league file aside as damaged (every slot in it is lost to
// the screen): the league screen tells the player, once.
bool LeagueTakeSetAsideNote();
// Clears the mark a refused slot got on load (-1: every slot's), once it holds a sound league again.
void LeagueFileForgetDamage(int slot);
// The player's name for files: the league file is named after it. A game running without player
// profiles keeps its leagues under the name its first player has there.
const char* LeagueProfileName();
// Marks the slot empty and writes the file; refuses a slot outside 0..5 or a damaged slot.
void LeagueErase(int slot);
// Stores the working league into the current slot (and the screen shown); false (logged) for a
// current slot outside 0..5.
bool LeagueStoreCurrentSlot();
// Stores the working league into the current slot and writes the file.
void LeagueSave();
// Writes the six slots (atomically); false on a failed write (logged; memory unchanged).
bool LeagueSaveFile();
void LeagueStoreSlotGameSettings(int slot);
void LeagueStoreToLeagueData(LeagueData* slot);
// False (logged) for a slot out of 0..5 or not holding a league.
bool LeagueRetrieveFromLeagueData(int slot);
// Draws up a new league from the header's candidates and settings.
void LeagueInitLeague();
void LeagueOrderGames();
void LeagueSortPlayers();
// A game of the current match ended, won by person winner.
void LeagueGameOver(int winnerPerson, int winnerPoints, int loserPoints);
// A match is over once either side has won more than half of its games.
bool LeagueMatchIsOver(const LeagueMatch& match, int gamesPerMatch);
// Every second call plays one game between computer persons; shows the trophy of a won league.
void LeagueTick();
void LeagueCheckUserWon(bool show);
// 0.7, 0.85, 1.0 for difficulty 0, 1, 2.
float LeagueGetDifficulty();
void LeagueSaveOnExit();
void LeagueSaveMatchState();
void LeagueResumeMatch();
// The frame's play button: "RESUME_GAME" or "PLAY_GAME", shown only when a human plays the next match.
void LeagueUpdatePlayButton(MWinButton* button);
void LeagueCupEffectStart();
void LeagueCupEffectStop();
void LeagueCupEffectRender();
bool LeagueCupEffectRunning();
// A player of the current match is human.
bool LeagueCurrentMatchHasHuman();
bool LeagueIsFinished();

// ---- Simulated games -----------------------------------------------------------------------------
// Plays games between computer persons (persons and seeds given): points of each and whether B won,
// each asked of gate before it starts and reported to it once played. The default plays them side by
// side with the match engine off screen (SimulateComputerGames); tests put in their own.
typedef void (*LeagueSimulator)(SimulatedGame* games, int count, SimulatedGamesGate* gate);
void LeagueSetSimulator(LeagueSimulator simulator);  // null: the match engine's

// ---- The fixture-list and table screens -----------------------------------------------------------
// The screen manager of the league's screens: the game's; without a game, the one whose league screen
// started last (the screens note it; null forgets it).
MenuScreens* LeagueGetScreens();
void LeagueNoteScreens(MenuScreens* screens);
void LeagueScheduleRefresh();
void LeagueSchedulePage(EngInt8 direction);
void LeagueScheduleShowCurrentPage();
void LeagueStandingsControlUpdateCB();
// The Status label of the fixture list or the table when one of them is shown; null otherwise.
MWinButton* LeagueStatusLabel();
