// User.h - a player's profile (UserClass), the player file that holds it, and the free functions that
// name, check, rename and delete a player's files.
//
// Contents
//   1. Records: UserOptions, UserStats, UserInfo (the 785,904-byte player file record)
//   2. Module set-up (ModulesSettings)
//   3. UserClass: one profile in memory
//   4. Players' folder, file names, name check, rename and delete
//   5. Files of the older version (UserConvert.cpp)
//
// Files of the players' folder ("Users" in the user-data folder) all begin with the player's name for
// files: Name.usr (the profile), Name.usr.bak (the file it was converted from), Name.png (photo), Name.acc
// and Name.acr (account), and Name_<suffix> files that other parts keep per player. Names come from the
// keyboard, so every name is checked before it becomes part of a path, and renaming or deleting a player
// touches only the files of exactly that name (player "Ann" never takes "Ann.B"'s files).
#pragma once

#include "MpOptions.h"
#include "PlayerOptions.h"

#include <cstddef>
#include <string>
#include <vector>

class Game;
class Account;

// =====================================================================================================
// 1. Records
// =====================================================================================================
constexpr float USER_FILE_VERSION = 3.0f;      // a profile made by this program
constexpr float USER_FILE_VERSION_V2 = 2.3f;   // a profile converted from the older format
constexpr int USER_NAME_SIZE = 20;             // display name and name for files, terminator included
constexpr int USER_NUM_SPEEDS = 10;            // game-speed settings 0..9
constexpr int USER_NUM_OPPONENTS = 40;         // computer opponents by person number

#pragma pack(push, 1)
// Network and loading settings of the profile (defaults in UserOptionsSetDefaults).
struct UserOptions
{
  EngUInt8 AlwaysLoad;       // the players screen continues with this player by itself
  EngUInt8 reserved1;
  EngUInt8 Network[270];     // the network screens' bytes (port at offset 18 of the block)
  EngUInt32 TimesLoaded;     // times the profile was handed to the running game
};
static_assert(sizeof(UserOptions::Network) == MP_NETWORK_SETTINGS_SIZE, "network settings format");

// The network settings kept in a profile's options; null for none.
inline MpNetworkSettings* MpOptionsGet(UserOptions* options)
{
  return options ? reinterpret_cast<MpNetworkSettings*>(options->Network) : nullptr;
}

// Eight counters of one group of games against one opponent.
struct UserStatsGroup
{
  EngUInt32 Won, Lost, PointsWon, PointsLost, MaxWinMargin, SumWinMargins, MaxLoseMargin, SumLoseMargins;
};

// All games, single match, league and tournament games against one computer opponent.
struct UserOpponentStats
{
  UserStatsGroup Group[4];
};

// The statistics of one game-speed setting.
struct UserSpeedStats
{
  EngUInt32 GamesWon;          // against the computer
  EngUInt32 GamesPlayed;
  EngInt8 HighestLevel;        // highest computer level beaten, 0..7
  EngUInt8 reserved9[3];
  EngUInt32 MpGamesWon;
  EngUInt32 MpGamesPlayed;
  EngInt8 MpLevel;             // highest network level reached
  EngUInt8 reserved21[3];
  UserOpponentStats Opponent[USER_NUM_OPPONENTS];
};

struct UserStats
{
  UserSpeedStats Speed[USER_NUM_SPEEDS];
  EngUInt8 reserved[4];
};

// The player file's record, little-endian.
struct UserInfo
{
  float Version;                 // USER_FILE_VERSION, or USER_FILE_VERSION_V2 after a conversion
  EngUInt16 UserId;              // 1..30,000
  char Name[USER_NAME_SIZE];     // display name
  EngUInt8 reserved26[2];
  char Country[3];               // two letters and a terminator
  char GameVersion[10];          // program version x 1,000 as text ("3000")
  EngUInt8 reserved41[3];
  UserOptions Options;
  EngUInt32 PlayTime;            // milliseconds
  UserStats Stats;
  PlayerOptions PlayerOpts;
};
#pragma pack(pop)

static_assert(sizeof(UserOptions) == 276 && offsetof(UserOptions, TimesLoaded) == 272, "UserOptions format");
static_assert(sizeof(UserStatsGroup) == 32 && sizeof(UserOpponentStats) == 128, "opponent record format");
static_assert(sizeof(UserSpeedStats) == 5144 && offsetof(UserSpeedStats, MpGamesWon) == 12 &&
                offsetof(UserSpeedStats, MpLevel) == 20 && offsetof(UserSpeedStats, Opponent) == 24,
              "speed record format");
static_assert(sizeof(UserStats) == 51444, "UserStats is 51,444 bytes");
static_assert(offsetof(UserInfo, UserId) == 4 && offsetof(UserInfo, Name) == 6 && offsetof(UserInfo, Country) == 28 &&
                offsetof(UserInfo, GameVersion) == 31 && offsetof(UserInfo, Options) == 44 &&
                offsetof(UserInfo, PlayTime) == 320 && offsetof(UserInfo, Stats) == 324 &&
                offsetof(UserInfo, PlayerOpts) == 51768,
              "UserInfo layout");
static_assert(sizeof(UserInfo) == 785904, "UserInfo is the 785,904-byte player file record");

// Writes the network and loading defaults into the block (everything else zero).
void UserOptionsSetDefaults(UserOptions* options);

// =====================================================================================================
// 2. Module set-up
// =====================================================================================================
// Converts the file at path (of the player name) into record (recordSize bytes, pre-filled with a
// default record); true when the record was filled.
typedef char (*UserConvertCallback)(const char* name, const char* path, void* record, unsigned recordSize,
                                    void* context);
// Called after a player's files were deleted.
typedef void (*UserDeletedCallback)(const char* name, char reset, void* context);
typedef const char* (*ModulesItemFilenameCallback)(int item);

struct ModulesSettings
{
  EngUInt8 Ready;                 // set to 1 by ModulesSetup
  EngUInt8 Encryption;            // 0 plain, 1 encrypted, 2 encrypted and plain accepted when loading
  UserConvertCallback Convert;
  void* ConvertContext;
  UserDeletedCallback Deleted;
  void* DeletedContext;
};

// Copies the settings (when given), marks them ready and keeps the item-file-name callback. Always true.
char ModulesSetup(const ModulesSettings* settings, ModulesItemFilenameCallback itemFilename);
// The file of a module item (0: the player screens' title picture); null without the callback.
const char* ModulesGetItemFilename(int item);
// The settings in force (for tests and the player screens).
const ModulesSettings& ModulesGetSettings();

// =====================================================================================================
// 3. UserClass
// =====================================================================================================
class UserClass
{
public:
  // productText is handed to each account the profile makes; remember makes every save name this
  // player as the last player in the start-up settings (the game's main profile only).
  UserClass(Game* game, const char* productText, char remember);
  ~UserClass();
  UserClass(const UserClass&) = delete;
  UserClass& operator=(const UserClass&) = delete;

  // Loads name's profile file. A probe only reads and checks it and fills the out-parameters (each may be
  // null); a full load replaces this profile's record. A damaged or foreign file is refused and left as
  // it is; a file of the older format is converted (the old file kept as Name.usr.bak).
  char LoadUser(const char* name, char probe, char* outAlwaysLoad, char* outCountry, char* outCreatedNew);
  // Writes the record to the profile file (atomically). False when not loaded or on a failed write.
  char Save(char updateVersion);
  // A fresh profile in memory (not saved). nameForFiles defaults to the display name.
  char CreateNewUser(const char* displayName, const char* countryCode, char ignored, const char* nameForFiles);
  void Unload();
  char AlwaysLoadThisUser(char on);
  const char* GetDisplayName(char check);
  char SetDisplayName(const char* name);
  char SetNameForFiles(const char* name);
  const char* GetNameForFiles(char check);
  // Players' folder + "/" + name for files + extension, from EngMalloc (free with EngFree); null without
  // a name for files.
  char* GetFileName(const char* extension);
  float GetGameVersion(const UserInfo* record);
  static int GetUserInfoSize() { return int(sizeof(UserInfo)); }
  char UpdateCountryCode(const char* code);
  char PrepareForSleep(char sleeping);
  char SaveAccount();
  char DoesUserFileExist(const char* name);
  // The common end of every load or creation from the player and account screens: a new profile is
  // saved (with the version update), then the running game takes it (Game::AfterUserLoaded) unless
  // keepOnScreen is set, and the load screen's player list is emptied.
  void AfterLoaded(char isNew, char keepOnScreen);
  // The photo: pictureFile's picture as the player's ".png" (and otherName's, when given); without a
  // picture file both are deleted. The account is told. False without a display name.
  char UpdatePhotoFromFile(const char* pictureFile, const char* otherName);
  // Saves and unloads the profile, then opens the account screens for this player.
  char ConnectToOnlineAccount();
  // When the linked account's user name names the player's files and differs from the name for files,
  // the files are renamed to it (only a name that passes the players' name rules). Runs before a save.
  void CheckRenameNeededForUserAccountNameChange();
  char IsLoaded() const { return loaded; }
  UserInfo* GetInfo() { return info; }
  Account* GetAccount() { return account; }

  // A default record for name (the country of countryFrom, "US" without one, none with noCountry).
  void SetUserInfoForNewUser(UserInfo* out, const char* name, char noCountry, const UserInfo* countryFrom);

private:
  void SetDefaultOptions();
  void WriteVersionText();
  void DeleteAccount();
  void NewAccount();
  // Reads and checks path into buffer (encrypted, or plain where the mode allows); true when it is a
  // profile of an accepted version.
  char ReadProfileFile(const char* name, const char* path, UserInfo* buffer, char probe);

  Game* game;
  char* productText;
  UserInfo* info;
  char loaded;
  char remember;
  Account* account;
  char nameForFiles[USER_NAME_SIZE];
};

// =====================================================================================================
// 4. Players' folder, file names, name check, rename and delete
// =====================================================================================================
// The extensions (with their dot) of the files that belong to one player besides the Name_ files.
extern const char* const UserFileExtensions[10];

// Null when name may be a new player's name, else the text of the reason. Besides the game's rules it
// refuses names that cannot be file names (control characters, a name ending in one of the players'
// file extensions).
const char* UserCheckNameIsAcceptable(const char* name);
// True when a profile file of this name exists in the players' folder, its case aside (the file layer
// finds names regardless of case, so "ann" would open "Ann"'s files).
char UserNameClashes(const char* name);
// The names of the files in the players' folder (created when missing), in the listing's order.
std::vector<std::string> UserListUsersFolder();
// The players' folder (created when asked); the text lives in the preference folder's shared buffer.
const char* UserGetUsersFolder(char create);
const char* UserGetUsersFolderWithFileAppended(const char* file, char create);
// Players' folder + "/" + name + extension into out (1,025 bytes); null (out emptied) for an empty,
// too long or unsafe name.
char* UserGetUserFileName(const char* name, char* out, const char* extension);
// As UserGetUserFileName, in a new EngMalloc block of 512 bytes (free with EngFree); null on failure.
char* UserClass_GetFileNameForUserName(const char* name, const char* extension);
// Moves every file of oldName (the extensions above) to newName. Name_ files keep their names.
char UserRenameUser(const char* oldName, const char* newName);
// Deletes name's profile (reset) or every file of the extensions above (not reset).
char UserDeleteUser(const char* name, char reset);
// What the second bat of a player's own profile adds to the player's name to name its files
// ("<name>_2_Controllers.csc"): a Name_ file, so it goes with the player.
constexpr const char* USER_SECOND_BAT_FILE_SUFFIX = "_2";
// Deletes every Name_ file of the players' folder and of the bat and table designs and painted textures
// (the prefix compared regardless of case, as the file layer finds names), and the controls file that
// earlier versions kept for the second bat as "<name> (2)_Controllers.csc" unless a player of that name
// exists; nothing with reset or an empty name.
void UserDeleteUserExtraFiles(Game* game, const char* name, char reset);
// Zeroes the record's UserOptions and puts player 1's default options block in the record.
void UserInfoSetDefaults(Game* game, UserInfo* record);
// True when name may name a player's files: a name the players' name rules accept, or one of 1..19
// characters that cannot leave the players' folder and has no '_' (the mark of other parts' files).
char UserIsNameUsableForFiles(const char* name);

class MWin;
// The main player's profile and record behind an interface (fatal without them).
UserClass* UserFromMWin(MWin* mwin);
UserInfo* UserInfoFromMWin(MWin* mwin);
// The main player's profile, or null when the interface has no game or the game no player.
UserClass* UserFromMWinIfLoaded(MWin* mwin);
// Goes to the account selection screen with the player's name.
char UserConnectToOnlineAccount(Game* game, const char* name);
// An online account is ready for userName (sign-in or registration): loads that player's profile (or
// oldName's), else creates it, sets its photo and account, and hands it to the running game. A name
// another player already has, or one that cannot name files, is refused.
char UserCreateOrUpdateUserFromNetworkAccount(Game* game, const char* userName, const char* oldName, char accountType,
                                              const char* passwordHash, const char* extraId, const char* email,
                                              const char* countryCode, const char* photoFile, char verified);
// Called by UserClass::AfterLoaded to empty the load screen's player list (the player screens set it).
void UserSetAfterLoadedHook(void (*hook)());

// =====================================================================================================
// 5. Files of the older version
// =====================================================================================================
constexpr unsigned USER_V2_FILE_SIZE = 786500;

char UserConvertUserFile_V2(const char* playerName, const char* path, void* record, unsigned recordSize,
                            void* context);
// Reads, unscrambles and checks an older file into buffer (USER_V2_FILE_SIZE bytes).
char UserReadFile_V2(const char* path, EngUInt8* buffer);
// Copies what still exists of an unscrambled older record into record.
char UserConvertUserData_V2(const EngUInt8* old, UserInfo* record);
char CopyStructIfTheSameSize(void* target, const void* source, int targetSize, int sourceSize,
                             const char* sectionName);
char UserIsVersion_V2(float version);
// The older format's keyless scrambling; applying it twice restores the bytes.
void UserUnscrambleData_V2(unsigned char* bytes, unsigned length);
