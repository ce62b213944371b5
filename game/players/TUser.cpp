// TUser.cpp - the players of the running game.
#include "TUser.h"

#include "Bats.h"
#include "TableSet.h"

#include "DesignServices.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "PlayersScene.h"
#include "Input.h"
#include "PlayerOptions.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace
{
// Copies at most size - 1 bytes and always ends the text, so a source that fills its array without
// a terminator is cut rather than read past. The size must be at least 1.
void CopyName(char* out, const char* name, size_t size)
{
  size_t n = strnlen(name, size - 1);
  memcpy(out, name, n);
  out[n] = 0;
}

// An empty translation counts as a missing one, so the caller always gets the default instead of a
// blank unit.
const char* Text(const char* token, const char* def)
{
  const char* s = EngLanguagesGetStringOrDefault(token, def);
  return s && *s ? s : def;
}
}  // namespace

// Two runs of persons climb the same levels 0..7. Persons 0 to 15 take half their number; 17 to 30
// start again at level 1, so 17 and 18 give 1 and 30 gives 7. Person 16 and everyone from 31 up
// are held at 7, and negative numbers give 0.
int PeopleGetPersonLevel(int person)
{
  if (person == 16 || person >= 31)
    return 7;
  if (person >= 0 && person <= 15)
    return person / 2;
  if (person >= 17)
    return (person - 15) / 2;
  return 0;
}

TUser::TUser(Game* game_) : game(game_), user2(nullptr), timing{0, 0}, timingStart{0, 0}, loaded(0)
{
  players = static_cast<PlayerInfo*>(EngMalloc(2 * sizeof(PlayerInfo), ENG_FN, 1));
  if (!players)
    DebugFatal(ENG_FN, "No memory for players");
  // Zeroed records have empty names, which the save and load code below takes as a sign that no
  // player is there yet.
  memset(players, 0, 2 * sizeof(PlayerInfo));
}

TUser::~TUser()
{
  // Drops the second player's profile without saving it; ForgetPlayers is the call that saves
  // first.
  UnloadUser2();
  EngFree(players, 0, ENG_FN);
}

UserClass* TUser::MainUser() { return PlayersOf(game).User(); }

void TUser::ResetUsersToDefaults()
{
  memset(players, 0, 2 * sizeof(PlayerInfo));
  PlayerInfo& p1 = players[0];
  // The options defaults are made in the design's player 1 block and copied into the record.
  OptionsSetDefaults();
  // The design's block may be the record itself, in which case the defaults are already in place
  // and memcpy must not be given the same memory twice.
  if (const PlayerOptions* o = DesignGetOptions(0); o && o != &p1.Options)
    memcpy(&p1.Options, o, sizeof(PlayerOptions));
  EngUInt8* mp = reinterpret_cast<EngUInt8*>(&p1.Options.MpSettings);
  const EngInt32 slider = 80;
  // These two settings are written by byte position, so they depend on the layout of MpSettings;
  // memcpy avoids assuming that the position is aligned for an integer. They must be set before
  // the copy below, so that player 2 gets them too.
  memcpy(mp + 64, &slider, 4);
  mp[63] = 1;
  players[1] = players[0];
  strcpy(players[1].Name, "Player2");
}

void TUser::SetName(char player, const char* name)
{
  if (!name)
  {
    DebugError(ENG_FN, "Name is empty");
    return;
  }
  if (player != 0 && player != 1)
  {
    DebugError(ENG_FN, "Invalid user num: %d", int(player));
    return;
  }
  // Giving the second player a name of their own ends the state in which player 1 holds both bats.
  if (player == 1)
    secondBatIsPlayerOne = false;
  CopyName(players[int(player)].Name, name, sizeof(players[0].Name));
}

const char* TUser::GetUserName(char second) { return players[second == 1 ? 1 : 0].Name; }

char TUser::SetZorvikUserNameFromModUserInfo(int player, const UserInfo* record)
{
  if ((player != 0 && player != 1) || !record)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // An empty name is refused and the old one kept, because an empty name means no player to the
  // rest of the class.
  if (!record->Name[0])
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  CopyName(players[player].Name, record->Name, sizeof(players[0].Name));
  return 1;
}

char TUser::SetZorvikUserFromModUserInfo(int player, const UserInfo* record)
{
  // The name goes first because it carries the checks: if it is refused, no play time, statistics
  // or options are copied either.
  if (!SetZorvikUserNameFromModUserInfo(player, record))
    return 0;
  PlayerInfo& p = players[player];
  p.PlayTime = record->PlayTime;
  p.Stats = record->Stats;
  p.Options = record->PlayerOpts;
  OptionsSanitise(&p.Options);  // a copied or damaged profile: every design's texts end, values in range
  return 1;
}

char TUser::SetModUserInfoFromZorvikUser(int player, UserClass* profile)
{
  if ((player != 0 && player != 1) || !profile)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  UserInfo* info = profile->GetInfo();
  if (!info)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  // Everything is checked before the first write, so a refusal leaves the profile as it was. The
  // name itself is not copied back, only the play time, statistics and options.
  const PlayerInfo& p = players[player];
  if (!p.Name[0])
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  info->PlayTime = p.PlayTime;
  info->Stats = p.Stats;
  info->PlayerOpts = p.Options;
  return 1;
}

char TUser::SaveMainUser()
{
  if (!loaded || !players[0].Name[0])
  {
    DebugError(ENG_FN, "Empty User Name");
    return 0;
  }
  return SavePlayerFile(0, MainUser());
}

// One way for both players: the record into the profile, then the profile's file written whole
// (to a new file that replaces the old one only once complete).
char TUser::SavePlayerFile(int player, UserClass* profile)
{
  // The record is copied only into a loaded profile, and the file is written only if that copy
  // succeeded.
  if (!profile || !profile->IsLoaded())
  {
    DebugError(ENG_FN, "Player %d is not loaded.", player + 1);
    return 0;
  }
  return SetModUserInfoFromZorvikUser(player, profile) && profile->Save(1) ? 1 : 0;
}

// Starts a new player from defaults, taking only the name from the record if one is given. The
// reset must come first, since it clears both records, names included.
void TUser::NewMainUserCreated(const char* name, const UserInfo* record, MWinButton* button)
{
  ResetUsersToDefaults();
  if (record)
    SetZorvikUserNameFromModUserInfo(0, record);
  else
    SetName(0, name);
  // The new player's table designs start from the defaults, and the twenty bat sets are made.
  TablesResetAllSets();
  if (Bats* bats = PlayersOf(game).GameBats())
    bats->SetupUserBatSets();
  loaded = 1;  // so the save below writes the new player's record
  SaveMainUser();
  // Passing no record keeps the values just set up, and runs the steps shared with an ordinary
  // load.
  NewMainUserLoaded(nullptr, button);
}

void TUser::NewMainUserLoaded(const UserInfo* record, MWinButton* button)
{
  (void)button;
  // Without a record, player 1's data must already be in place, as it is after NewMainUserCreated.
  if (record)
    SetZorvikUserFromModUserInfo(0, record);
  if (!players[0].Name[0])
    DebugError(ENG_FN, "User name is empty");
  loaded = 1;
  // The scene steps need a running game; without one the player is only marked as loaded.
  if (game)
  {
    PlayersScene& scene = PlayersOf(game);
    scene.ApplyGameSpeed();
    scene.CreateUserGraphics();
    // The player's own controls, now that their name is known (their file, else the defaults saved
    // under their name).
    if (Input* input = scene.GameInput())
      input->NewUsers(-1, 1);
  }
}

const char* TUser::GetCountryCode()
{
  UserClass* user = MainUser();
  if (!loaded || !user)
  {
    DebugError(ENG_FN, "User is not loaded.");
    return nullptr;
  }
  return user->GetInfo()->Country;
}

EngUInt16 TUser::GetUserID()
{
  UserClass* user = MainUser();
  if (!loaded || !user)
  {
    DebugError(ENG_FN, "User is not loaded.");
    return 0;
  }
  return user->GetInfo()->UserId;
}

bool TUser::GameCountsInStats(int type, int controlMode)
{
  return controlMode >= 2 && (type == 0 || type == 1 || type == 3 || type == 4);
}

// Returns 1 only when the game raised the player's highest level, so 0 is also the usual answer
// for a game that was counted. Network games (type 1) go to their own counters and leave the
// opponent table alone.
char TUser::AddGameToStats(const TUserGameResult& r)
{
  const int type = r.gameType;
  if (!GameCountsInStats(type, r.controlMode))
    return 0;
  int speed = r.gameSpeed;
  if (speed < 0 || speed >= USER_NUM_SPEEDS)
  {
    DebugError(ENG_FN, "Invalid game speed %d", speed);
    // A bad speed is logged and the game is counted under speed 0 instead of being lost.
    speed = 0;
  }
  UserStats& stats = players[0].Stats;
  UserSpeedStats& s = stats.Speed[speed];
  const bool won = r.points[0] > r.points[1];
  // The smaller score is taken from the larger, so the unsigned margin cannot wrap: 15-21 gives 6.
  // Equal scores would count as a loss with margin 0.
  const EngUInt32 margin = EngUInt32(won ? r.points[0] - r.points[1] : r.points[1] - r.points[0]);
  if (type == 1)
  {
    s.MpGamesPlayed++;
    if (won)
    {
      s.MpGamesWon++;
      if (r.networkLevel > s.MpLevel)
      {
        s.MpLevel = EngInt8(r.networkLevel);
        return 1;
      }
    }
  }
  else if (r.opponent >= 0 && r.opponent < USER_NUM_OPPONENTS)
  {
    // Turns the game type into its statistics group: 0 to 1, 3 to 2 and 4 to 3. The loop below
    // also adds each game to group 0, which therefore holds the totals of the other three.
    const int group = type == 0 ? 1 : type == 3 ? 2 : 3;
    UserOpponentStats& o = s.Opponent[r.opponent];
    s.GamesPlayed++;
    if (won)
      s.GamesWon++;
    for (UserStatsGroup* g : {&o.Group[0], &o.Group[group]})
    {
      g->PointsWon += EngUInt32(r.points[0]);
      g->PointsLost += EngUInt32(r.points[1]);
      if (won)
      {
        g->Won++;
        if (margin > g->MaxWinMargin)
          g->MaxWinMargin = margin;
        g->SumWinMargins += margin;
      }
      else
      {
        g->Lost++;
        if (margin > g->MaxLoseMargin)
          g->MaxLoseMargin = margin;
        g->SumLoseMargins += margin;
      }
    }
    // The level reached is that of the strongest opponent beaten at this speed; beating person 20
    // gives (20 - 15) / 2 = 2. A defeat never changes it.
    const int level = PeopleGetPersonLevel(r.opponent);
    if (won && level > s.HighestLevel)
    {
      s.HighestLevel = EngInt8(level);
      return 1;
    }
  }
  // Counts that cannot be true (more won than played) are cleared with their level.
  for (UserSpeedStats& each : stats.Speed)
  {
    if (each.GamesWon > each.GamesPlayed)
      each.GamesWon = each.GamesPlayed = 0, each.HighestLevel = 0;
    if (each.MpGamesWon > each.MpGamesPlayed)
      each.MpGamesWon = each.MpGamesPlayed = 0, each.MpLevel = 0;
  }
  return 0;
}

static const char* LevelText(int level)
{
  // Gives a space where StatisticsLevelText gives null, so callers can show the result without a
  // test.
  if (level < 0 || level > 7)
    return " ";
  return EngLanguagesGetStringOrDefault("user_level_strs", level, " ");
}

const char* TUser::GetUserLevelString(char second, int gameSpeed)
{
  if (gameSpeed < 0 || gameSpeed >= USER_NUM_SPEEDS)
    return " ";
  return LevelText(players[second == 1 ? 1 : 0].Stats.Speed[gameSpeed].HighestLevel);
}

const char* TUser::GetUserMpLevelString(char second, int gameSpeed)
{
  if (gameSpeed < 0 || gameSpeed >= USER_NUM_SPEEDS)
    return " ";
  return LevelText(players[second == 1 ? 1 : 0].Stats.Speed[gameSpeed].MpLevel);
}

void TUser::GetPlayTimeString(char* out, const PlayerInfo* player)
{
  const EngUInt32 ms = player->PlayTime;
  // Play time is kept in milliseconds and cut to whole minutes: 5,400,000 gives 1 hour and 30
  // minutes, 59,999 gives 0 minutes. The output must have room for 64 characters.
  const unsigned hours = ms / 3600000u, minutes = (ms % 3600000u) / 60000u;
  if (hours)
    snprintf(out, 64, "%u %s %u %s", hours, Text("HRS", "hrs"), minutes, Text("MINS", "mins"));
  else
    snprintf(out, 64, "%u %s", minutes, Text("MINS", "mins"));
}

void TUser::StartTimingGame(char player, bool human)
{
  if ((player != 0 && player != 1) || !human)
    return;
  // Starting twice is logged, and the clock then runs from now, so the time since the first start
  // is not added.
  if (timing[int(player)])
    DebugError(ENG_FN, "Already Timing (user: %d)", int(player));
  timingStart[int(player)] = EngUInt32(EngMainGetTime() * 1000.0);
  timing[int(player)] = 1;
}

void TUser::StopTimingGame(char player, bool human)
{
  // Stopping a clock that is not running does nothing, so this may be called more than once. Play
  // time grows only here, so a save before the stop misses the current game.
  if ((player != 0 && player != 1) || !human || !timing[int(player)])
    return;
  players[int(player)].PlayTime += EngUInt32(EngMainGetTime() * 1000.0) - timingStart[int(player)];
  timing[int(player)] = 0;
}

char TUser::LoadUser2FromFile(const char* name)
{
  UnloadUser2();
  user2 = new UserClass(game, "Zorvik", 0);
  if (!user2->LoadUser(name, 0, nullptr, nullptr, nullptr))
  {
    // After a failed load the profile object stays but is not loaded, which SavePlayerFile and
    // ForgetPlayers both test. The second player's record is left unchanged.
    DebugError(ENG_FN, "Could not load user %s.", name ? name : "");
    return 0;
  }
  memset(&players[1], 0, sizeof(PlayerInfo));
  return SetZorvikUserFromModUserInfo(1, user2->GetInfo());
}

void TUser::UnloadUser2()
{
  delete user2;
  user2 = nullptr;
  secondBatIsPlayerOne = false;
}

void TUser::SetSecondBatToPlayerOne()
{
  // Unloading also clears the flag, so the flag must be set at the end. The second record is blank
  // apart from the name, for example "Ann (2)"; a long name can lose part of the suffix when it is
  // cut to fit.
  UnloadUser2();
  memset(&players[1], 0, sizeof(PlayerInfo));
  const std::string name = std::string(players[0].Name, strnlen(players[0].Name, sizeof(players[0].Name))) + " (2)";
  CopyName(players[1].Name, name.c_str(), sizeof(players[1].Name));
  secondBatIsPlayerOne = true;
}

char TUser::User2FileSave() { return SavePlayerFile(1, user2); }

void TUser::ForgetPlayers()
{
  // The order matters: stopping the clock adds the last playing time to the record, the save then
  // writes it, and only after that are the profile and the record cleared.
  StopTimingGame(1);
  if (user2 && user2->IsLoaded())
    User2FileSave();
  UnloadUser2();
  memset(&players[1], 0, sizeof(PlayerInfo));
}
