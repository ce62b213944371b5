// TUser.h - the two players of the running game: their working records (name, play time, statistics,
// options), play-time measuring, statistics of finished games and the texts made from them.
//
// Player 1's record is filled from the main profile (UserClass) when a player is loaded or created and
// written back before the profile is saved; player 2's comes from a second local player's profile and is
// never written back.
#pragma once

#include "User.h"

class Game;
class MWinButton;

#pragma pack(push, 1)
struct PlayerInfo
{
  EngUInt8 reserved0[4];
  char Name[16];           // at most 15 characters
  EngUInt32 PlayTime;      // milliseconds
  UserStats Stats;
  PlayerOptions Options;
};
#pragma pack(pop)
static_assert(offsetof(PlayerInfo, PlayTime) == 20 && offsetof(PlayerInfo, Stats) == 24 &&
                offsetof(PlayerInfo, Options) == 24 + sizeof(UserStats),
              "PlayerInfo layout");

// What the statistics need of a game that has just ended.
struct TUserGameResult
{
  int gameType;        // 0 single match, 1 network, 3 league, 4 tournament (others are not counted)
  int controlMode;     // player 1's control mode; below 2 nothing is counted
  int points[2];       // player 1's and player 2's points of the game
  int opponent;        // the computer opponent's person number (games against the computer)
  int networkLevel;    // the network level of the match (network games)
  int gameSpeed;       // 0..9
};

// Level of a computer opponent: person 16 and persons 31 up are level 7; 0..15 person / 2; 17..30
// (person - 15) / 2.
int PeopleGetPersonLevel(int person);

class TUser
{
public:
  explicit TUser(Game* game);
  ~TUser();
  TUser(const TUser&) = delete;
  TUser& operator=(const TUser&) = delete;

  // The main profile was created (name, or record's display name) / loaded (record copied to player 1).
  void NewMainUserCreated(const char* name, const UserInfo* record, MWinButton* button);
  void NewMainUserLoaded(const UserInfo* record, MWinButton* button);
  // Player 1's record into the main profile, then the profile saved with the version update.
  char SaveMainUser();
  char SetModUserInfoFromZorvikUser(int player, UserClass* profile);
  char SetZorvikUserFromModUserInfo(int player, const UserInfo* record);
  char SetZorvikUserNameFromModUserInfo(int player, const UserInfo* record);
  void SetName(char player, const char* name);
  const char* GetUserName(char second);
  const char* GetCountryCode();
  EngUInt16 GetUserID();
  char IsUserLoaded() const { return loaded; }
  // Whether a game of this type played in this control mode goes into the statistics: games against the
  // computer, network, league and tournament games, in the control modes that move the bat by hand (2, 3).
  static bool GameCountsInStats(int gameType, int controlMode);
  // Adds a finished game to player 1's statistics; true when it raised one of the player's levels.
  char AddGameToStats(const TUserGameResult& result);
  // The text of the computer (or network) level player 1 (second 0) or 2 has reached at a game speed.
  const char* GetUserLevelString(char second, int gameSpeed);
  const char* GetUserMpLevelString(char second, int gameSpeed);
  // "%d HRS %d MINS" or "%d MINS" (the language's texts) into out (at least 64 bytes).
  static void GetPlayTimeString(char* out, const PlayerInfo* player);
  void StartTimingGame(char player, bool human = true);
  void StopTimingGame(char player, bool human = true);
  char LoadUser2FromFile(const char* name);
  void UnloadUser2();
  // The second bat plays with player 1's own profile (no second file loaded): named after player 1 with
  // the bat's number, "<name> (2)", so that the score box tells the sides apart. Kept until player 2's
  // record is named or loaded again, or let go.
  void SetSecondBatToPlayerOne();
  bool SecondBatIsPlayerOne() const { return secondBatIsPlayerOne; }
  // The main player is being unloaded (another player takes over, or the game closes): a stored second
  // player keeps the time played in their file and is let go, and player 2's record is emptied as at
  // start, so the next main player's guest does not play with this player's bats and options. Player 1's
  // record stays until the next player is loaded over it.
  void ForgetPlayers();
  // Player 2's record (play time, statistics, options) back into their file; 0 without a loaded player 2.
  char User2FileSave();
  void ResetUsersToDefaults();
  PlayerInfo* GetPlayerInfo(char second) { return &players[second ? 1 : 0]; }
  UserClass* GetUser2() { return user2; }

private:
  // Player 0 or 1's record into their profile and the profile saved.
  char SavePlayerFile(int player, UserClass* profile);
  UserClass* MainUser();

  Game* game;
  UserClass* user2;
  bool secondBatIsPlayerOne = false;
  EngUInt8 timing[2];
  EngUInt32 timingStart[2];
  char loaded;
  PlayerInfo* players;  // two records
};
