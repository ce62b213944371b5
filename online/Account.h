// Account.h - the player's online account as the game keeps it: the saved record (".acc"), the ratings
// with their recent network games (".acr"), the avatar, and the account's own requests.
//
// One Account belongs to one loaded player profile. Files live in the players' folder
// (Account_GetUsersFolder) and are named after the player's file name: "<name>.acc", "<name>.acr",
// "<name>.acs" (the saved sign-in, AccountWeb.h), "<name>.<avatar extension>". Both data files are written whole through the atomic save, as pieces of
// the engine's file encryption (EngEncryption.h):
//   ".acc": one piece of the 336-byte _AccountRecord (352 bytes in all);
//   ".acr": a piece of int32 1000 (the ratings version), a piece of int32 N, then N pieces of one
//           6652-byte _AccountRating each: 40 + N x 6668 bytes.
// A damaged or wrong-version file is refused with a log line and left where it is (the next save
// replaces it); every text field is terminated and every number range-checked after loading.
//
// The record's password-hash field is kept for the file's layout but always written empty: the game
// signs in with a session token held in memory and keeps no password material; what outlives the run
// is the service's revocable renewal token in ".acs" (AccountWeb.h), readable by the player only.
// Main thread only.
#pragma once

#include "AccountWeb.h"
#include "EngTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class Game;
class EngTexture;
class AccountPopups;
struct _DataQueryResult;

constexpr int ACCOUNT_RECORD_VERSION = 100;
constexpr int ACCOUNT_RATINGS_VERSION = 1000;
constexpr int ACCOUNT_MAX_GAMES = 50;
constexpr int ACCOUNT_MAX_PLAYERS = 4;
constexpr int ACCOUNT_MAX_RATINGS = 1000;  // far more rooms and game types than the lobby has

// The avatar's look (0..6); other values are treated as 0 with a warning.
typedef int _AccountAvatarBlendType;

// ---- Records (exact byte layouts, little-endian) ---------------------------------------------------
struct _AccountRecord
{
  EngInt32 version;           // 100
  char userName[20];
  char passwordHash[49];      // written empty
  char legacyExtraId[22];     // moved to extraId when found at load
  char verified;              // e-mail verified, or a provider's account
  char setUp;                 // 1 = set up
  char email[100];
  char countryCode[3];
  char avatarExt[5];          // empty: no avatar
  char avatarBlend;           // _AccountAvatarBlendType
  char reserved[64];
  char accountType;           // _AccountType
  char productAdded;          // 1 once this program was registered with the account
  char padding[2];
  char extraId[50];           // provider id with its prefix; empty for the maker's own accounts
  char reserved2[12];
};
static_assert(sizeof(_AccountRecord) == 336);
static_assert(offsetof(_AccountRecord, legacyExtraId) == 73 && offsetof(_AccountRecord, verified) == 95);
static_assert(offsetof(_AccountRecord, email) == 97 && offsetof(_AccountRecord, avatarBlend) == 205);
static_assert(offsetof(_AccountRecord, accountType) == 270 && offsetof(_AccountRecord, extraId) == 274);

struct _AccountGamePlayer
{
  char name[20];
  EngInt16 value;      // the player's value in the server's row
  char marked;         // the row's mask has this player's bit
  char isMe;           // the name is the account's (case-sensitive)
  char equalsFirst;    // value equals that of the first unmarked player
  char equalsLast;     // value equals that of the last unmarked player
};
static_assert(sizeof(_AccountGamePlayer) == 26);

struct _AccountGame
{
  EngUInt8 numPlayers;  // 1 to 4
  char unused;
  _AccountGamePlayer players[ACCOUNT_MAX_PLAYERS];
  char date[24];        // "YYYY-MM-DD"
};
static_assert(sizeof(_AccountGame) == 130 && offsetof(_AccountGame, date) == 106);

struct _AccountRating
{
  char roomName[64];     // key, with the game type
  signed char gameType;  // negative: destroyed or invalid
  char zero1[3];
  EngUInt32 played, won, lost;  // placed = played - won - lost
  EngUInt16 level;
  signed char pending;   // 1 until the rating has been received; negative is invalid
  char zero2;
  EngInt32 numGames;     // 0 to 50
  _AccountGame games[ACCOUNT_MAX_GAMES];
  char zero3[64];
};
static_assert(sizeof(_AccountRating) == 6652);
static_assert(offsetof(_AccountRating, played) == 68 && offsetof(_AccountRating, level) == 80);
static_assert(offsetof(_AccountRating, numGames) == 84 && offsetof(_AccountRating, games) == 88);

// ---- Program-wide options (before the first Account) -----------------------------------------------
void Account_SetupGlobalVariables(int addProduct, int ratingsAvailable, int competitive, int netGamesStored,
                                  short ratedGameTypes);
// True when the option is exactly 1; before set-up NSTP and false.
char Account_AreRatingsAvailable();
char Account_AreNetGamesStored();
// The competitive option, for the lobby.
int Account_GetCompetitiveOption();

// ---- Seams to the players' module ------------------------------------------------------------------
// The players' folder (made when missing): the sub-folder "Users" of the user-data folder.
std::string Account_GetUsersFolder();
// Fills the country name of a two-letter code (the countries' module installs it); without one the
// name stays empty.
typedef void (*AccountCountryNameLookup)(const char* code, char* name, int size);
void Account_SetCountryNameLookup(AccountCountryNameLookup lookup);

// An avatar file that would replace the account's (for the network match's pre-game avatars): none in
// this game, so null, with *used left as it is.
const char* Account_GetOverrideAvatarFilename(char* used);

// ---- Extra ids -----------------------------------------------------------------------------------
_AccountType Account_GetAccountTypeFromExtraId(const char* extraId, char nullIsOwn);
// The provider id behind its type's prefix (EngMalloc; free with EngFree), or null.
char* Account_GetExtraIdWithPrefix(_AccountType type, const char* providerId);
char Account_IsExtraIdValid(const char* extraId, _AccountType type);

// ---- Games rows ----------------------------------------------------------------------------------
// Fills the rating's games from a games table (rows of at least 11 cells: names 0-3, values 4-7, date 8,
// mask 10), at most ACCOUNT_MAX_GAMES; rows without a first player are skipped.
void Account_FillGamesFromRows(_AccountRating* rating, const _DataQueryResult* rows, const char* userName);

// ---- Avatar frame --------------------------------------------------------------------------------
// Draws the avatar frame into RGBA pixels when the picture's edge columns are mostly opaque; false when
// nothing was changed (already shaped, or bad arguments).
char Account_AddFrameToTexDataIfNeeded(unsigned char* pixels, int width, int height, int channels);

// Loads any avatar picture into the texture (the loader's alpha mode by blend type) and frames it;
// also used for the opponents' avatars and the registration screen's photo.
char Account_LoadAvatarTextureToTexture(const char* path, _AccountAvatarBlendType blend, EngTexture* texture);
// Account_AddFrameToTexDataIfNeeded on the texture's pixels (4 bytes a pixel only).
char Account_AddFrameToTextureIfNeeded(EngTexture* texture);

class Account
{
public:
  // game: the running game (may be null outside it; Disconnect leaves its network session through it).
  // programName: letters and digits ("Zorvik"), sent with requests. Stops the program when the global
  // options are not set up or the name is bad.
  Account(Game* game, const char* programName);
  ~Account();
  Account(const Account&) = delete;
  Account& operator=(const Account&) = delete;

  // Empties the record (version 100), the country name and the ratings.
  void Clear();

  // ---- Queries ----
  char IsSetup() const;
  char HasAccount() const { return IsSetup() ? 1 : 0; }
  char IsSetupAndVerified() const { return IsSetup() && record.verified ? 1 : 0; }
  const char* GetUserNameA() const;
  char IsNameUsedForFilenames() const;
  // "<name>.<ext>", or null without an avatar (or when not set up).
  const char* GetAvatarFilename();
  // The avatar file in the players' folder, or empty without an avatar.
  std::string GetAvatarFullFilename();
  const _AccountRecord& GetRecord() const { return record; }
  const char* GetCountryName() const { return countryName; }
  const char* GetProgramName() const { return programName.c_str(); }

  // ---- Setting up ----
  // passwordHash is accepted for the callers' sake and never kept (see the top of this file).
  char SetupFromNetworkAccount(_AccountType type, const char* userName, const char* passwordHash, const char* extraId,
                               const char* email, const char* countryCode, char verified);
  char UpdateCountryCode(const char* code);
  // The avatar's extension (null clears it); recreates the texture when a graphics device exists.
  char UpdateAvatar(const char* extension);
  char FillExtraUserInfo();
  // Refreshes the record from the service (by extra id for providers, else by user name), downloading
  // the avatar; false leaves the account not set up. Blocks for the requests: StartRefresh and
  // FinishRefresh below with the request sent on the calling thread.
  char GetUserInfoFromServer(_AccountType type, const char* providerId, char showErrors);
  // The same refresh with its requests on the account layer's thread (the profile screen's): Start (main
  // thread) gives the details request to send (AccountDetailsRequest::SendInBackground), null when none
  // can be made; once it is Done, FinishRefresh (main thread) keeps what came as GetUserInfoFromServer
  // does, with the same type and providerId (request null: as a failed one). Until then the record is as
  // it was, and stays so when the request is dropped.
  std::shared_ptr<AccountDetailsRequest> StartRefresh(_AccountType type, const char* providerId);
  char FinishRefresh(_AccountType type, const char* providerId, AccountDetailsRequest* request);
  // Forgets the account on this computer: avatar file, ".acc" file, record and session.
  void Disconnect(const char* userNameForFiles);

  // ---- Files ----
  // True only when the ".acc" file exists and loads; the ratings are loaded too when their file is good.
  char LoadFromUserFileIfExists(const char* userNameForFiles);
  char SaveToUserFile(const char* displayName, const char* userNameForFiles);

  // ---- Ratings ----
  char SetCurrentRoomAndGameType(const char* roomName, signed char gameType);
  _AccountRating* GetCurrentRating(char reportIfNone);
  int GetNumRatings() const { return int(ratings.size()); }
  _AccountRating* GetRating(int index) { return index >= 0 && index < GetNumRatings() ? &ratings[size_t(index)] : nullptr; }
  char UpdateCurrentRatingFromServer();

  // ---- Requests on the account ----
  char ReSendActivationEmail(AccountPopups* popups, char showPopups);
  // 1 done (or nothing to do), 0 refused, -1 no answer. Blocks for the request: StartAddProduct and
  // FinishAddProduct below with the request sent on the calling thread.
  char AddGameToNetUsersDbIfNeeded();
  // The same registration of the program on the account layer's thread (the profile's, at entry): null
  // when there is nothing to ask; once the request is Done, FinishAddProduct (main thread) keeps what came
  // (request null: nothing).
  std::shared_ptr<AccountChangeRequest> StartAddProduct();
  char FinishAddProduct(AccountChangeRequest* request);

  // ---- Avatar graphics ----
  char CreateGraphics(_AccountAvatarBlendType blend);
  void DestroyGraphics();
  char RecreateGraphics(_AccountAvatarBlendType blend);
  EngTexture* GetAvatarTexture() { return avatarTexture; }

private:
  std::string FilePath(const char* userNameForFiles, const char* extension) const;
  void SaveRenewal(const std::string& path);
  void LoadRenewal(const std::string& path);
  char LoadFromFile(const char* path);
  char SaveToFile(const char* displayName, const char* path);
  char LoadRatingsFromFile(const char* path);
  char SaveRatingsToFile(const char* path);
  _AccountRating* GetRatingForRoomNameAndGameType(const char* roomName, signed char gameType, int* indexOut,
                                                  char reportIfMissing);
  char UpdateCurrentNetGamesFromServer(_AccountRating* rating);
  void RefreshCountryName();

  Game* game;
  std::string programName;
  _AccountRecord record{};
  char countryName[64] = "";
  EngTexture* avatarTexture = nullptr;
  char filesName[64] = "";  // the player's name for files, once a file was loaded or saved under it
  // The name for files, a dot and the picture's extension, whole.
  char avatarFileName[sizeof(filesName) + sizeof(_AccountRecord::avatarExt)] = "";
  int currentRating = -1;
  std::vector<_AccountRating> ratings;
};
