// Account.cpp - the account record, its files, ratings and games, and the account's own requests.
//
// Index
//   1. Program-wide options and seams
//   2. Extra ids
//   3. Construction, queries, setting up
//   4. Files (".acc", ".acr")
//   5. Ratings and games
//   6. Requests on the account
// The avatar's graphics and frame are in AccountGraphics.cpp.
#include "Account.h"

#include "EngDataQuery.h"
#include "EngDevice.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngBlend.h"
#include "EngText.h"
#include "EngPrefFolder.h"
#include "EngTexture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// ================================================================================================
// 1. Program-wide options and seams
// ================================================================================================
struct GlobalOptions
{
  // Keeps one player's account: a fixed-size record, a list of ratings with their games, and the
  // encrypted files that hold them. Account_SetupGlobalVariables must run before an Account is
  // built, since the constructor asserts on the options. The record is filled from a file, a
  // sign-in or a refresh, and its set-up flag decides whether many of the methods will work with
  // it. The current rating is held as an index, which is reset whenever the list is replaced.
  // Refreshing and adding the product each come as a Start and a Finish, with one method that runs
  // both.
  int addProduct = 0, ratingsAvailable = 0, competitive = 0, netGamesStored = 0;
  short ratedGameTypes = 0;
  char setUp = 0;
} g_options;

AccountCountryNameLookup g_countryLookup = nullptr;

constexpr unsigned kPiece = 16;  // the file encryption's initial counter block
// The version and the count are encrypted separately, each 4 bytes behind its own counter block: 2
// * (16 + 4) = 40 bytes before the first rating.
constexpr unsigned kRatingsHeader = 2 * (kPiece + 4);


// Every text field ends inside its array: the files are deciphered, not authenticated.
template <size_t N>
void Terminate(char (&text)[N])
{
  text[N - 1] = 0;
}
}  // namespace

// The final 1 marks the options as set; until then the two yes/no queries below report an error
// and answer 0.
void Account_SetupGlobalVariables(int addProduct, int ratingsAvailable, int competitive, int netGamesStored,
                                  short ratedGameTypes)
{
  g_options = {addProduct, ratingsAvailable, competitive, netGamesStored, ratedGameTypes, 1};
}

char Account_AreRatingsAvailable()
{
  if (!g_options.setUp)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  // Only the value 1 means yes; any other number in the option counts as no.
  return g_options.ratingsAvailable == 1 ? 1 : 0;
}

char Account_AreNetGamesStored()
{
  if (!g_options.setUp)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  return g_options.netGamesStored == 1 ? 1 : 0;
}

int Account_GetCompetitiveOption()
{
  // Unlike its neighbours this does not check for set-up: before it, the answer is 0.
  return g_options.competitive;
}

std::string Account_GetUsersFolder()
{
  return PrefFolderGetSubFolder("Users", 1);
}

void Account_SetCountryNameLookup(AccountCountryNameLookup lookup)
{
  g_countryLookup = lookup;
}

const char* Account_GetOverrideAvatarFilename(char*)
{
  return nullptr;
}

// ================================================================================================
// 2. Extra ids
// ================================================================================================
namespace
{
struct Prefix
{
  _AccountType type;
  char letter;
};
constexpr Prefix kPrefixes[] = {
    {ACCOUNT_TYPE_FACEBOOK, 'F'}, {ACCOUNT_TYPE_GOOGLE, 'G'}, {ACCOUNT_TYPE_STEAM, 'S'}, {ACCOUNT_TYPE_APPLE, 'A'}};
}  // namespace

// Reads the provider from the id's first two characters: "G_123" is a Google account. An empty id
// is the game's own account, while a null one is that only when nullIsOwn is set and an error
// otherwise.
_AccountType Account_GetAccountTypeFromExtraId(const char* extraId, char nullIsOwn)
{
  if (!extraId)
  {
    if (nullIsOwn)
      return ACCOUNT_TYPE_OWN;
    DebugErrorCode(ENG_FN, BAPA);
    return ACCOUNT_TYPE_NONE;
  }
  if (!extraId[0])
    return ACCOUNT_TYPE_OWN;
  // A one-character id is caught here too, since its second character is the terminator.
  if (extraId[1] != '_')
  {
    DebugError(ENG_FN, "Bad extra id: %s", extraId);
    return ACCOUNT_TYPE_NONE;
  }
  for (const Prefix& p : kPrefixes)
    if (extraId[0] == p.letter)
      return p.type;
  DebugError(ENG_FN, "Unexpected extra id: %s", extraId);
  return ACCOUNT_TYPE_NONE;
}

// The result is newly allocated and belongs to the caller, who frees it with EngFree as
// FinishRefresh does. The warnings about length and an existing prefix do not stop it: "G_1" for
// Google becomes "G_G_1".
char* Account_GetExtraIdWithPrefix(_AccountType type, const char* providerId)
{
  if (!providerId || !providerId[0])
    return nullptr;
  if (strlen(providerId) > 48)
    DebugWarningFn(ENG_FN, "Extra id is too long: %s", providerId);
  if (providerId[1] == '_')
    DebugWarningFn(ENG_FN, "Extra ID possibly already has a prefix: %s", providerId);
  for (const Prefix& p : kPrefixes)
    if (p.type == type)
    {
      std::string id = std::string(1, p.letter) + "_" + providerId;
      return EngMallocStringFromString(id.c_str(), 0, ENG_FN);
    }
  DebugError(ENG_FN, "Unexpected account type %d.", int(type));
  return nullptr;
}

char Account_IsExtraIdValid(const char* extraId, _AccountType type)
{
  // A null id passes as the game's own account, so own accounts need no extra id.
  _AccountType found = Account_GetAccountTypeFromExtraId(extraId, 1);
  if (found != type)
  {
    DebugError(ENG_FN, "Account type is %d not %d in '%s'.", int(found), int(type), extraId ? extraId : "");
    return 0;
  }
  return 1;
}

// ================================================================================================
// 3. Construction, queries, setting up
// ================================================================================================
Account::Account(Game* game, const char* programName) : game(game)
{
  DebugAssert(g_options.ratedGameTypes > 0, ENG_FN, "Global variables not setup.");
  DebugAssert(programName && EngMiscIsStringValid(programName, 0, 0, 0, 0), ENG_FN, "%s",
              DebugGetErrorString(BAPA));
  this->programName = programName ? programName : "";
  avatarTexture = new EngTexture();
  Clear();
}

Account::~Account()
{
  delete avatarTexture;
}

// Empties the record, the ratings and the country name, but leaves filesName, so the player's
// files keep their name. The index has to go with the list it points into.
void Account::Clear()
{
  memset(&record, 0, sizeof record);
  record.version = ACCOUNT_RECORD_VERSION;
  countryName[0] = 0;
  ratings.clear();
  currentRating = -1;
}

// Set up means flag 1 and a user name together. Flag 0 without a name is the ordinary empty
// account and stays silent; any other mix is reported as an internal error and answered with 0.
char Account::IsSetup() const
{
  if (record.setUp == 1 && record.userName[0])
    return 1;
  if ((record.setUp != 0 && record.setUp != 1) || record.setUp == 1)
    DebugErrorCode(ENG_FN, IERR);
  else if (record.userName[0])
    DebugErrorCode(ENG_FN, IER2);
  return 0;
}

const char* Account::GetUserNameA() const
{
  if (!record.userName[0])
    DebugErrorCode(ENG_FN, NSTP);
  // Points into the record, so the text changes or empties when the record does.
  return record.userName;
}

char Account::IsNameUsedForFilenames() const
{
  // Neither check changes the answer: they report a wrong use and the result is still 1.
  if (!IsSetup())
    DebugErrorCode(ENG_FN, NSTP);
  if (strncmp(record.extraId, "S_", 2) == 0)
    DebugError(ENG_FN, "Account type should not be Steam (%s).", record.extraId);
  return 1;
}

// The result lives in a member buffer that the next call overwrites. Null means either no avatar
// or an account that is not set up, so callers must test it before using it.
const char* Account::GetAvatarFilename()
{
  if (!IsSetup())
  {
    DebugError(ENG_FN, "User not setup.");
    return nullptr;
  }
  if (!record.avatarExt[0])
    return nullptr;
  // Named after the player's name for files, like the player's other files: the account's name may be
  // another local player's (a refused rename), and that player's photo is not this account's to touch.
  snprintf(avatarFileName, sizeof avatarFileName, "%s.%s", filesName[0] ? filesName : record.userName,
           record.avatarExt);
  return avatarFileName;
}

std::string Account::GetAvatarFullFilename()
{
  const char* name = GetAvatarFilename();
  return name ? Account_GetUsersFolder() + "/" + name : std::string();
}

void Account::RefreshCountryName()
{
  // Emptied first, so a missing lookup or country code leaves no name from an earlier country.
  countryName[0] = 0;
  if (g_countryLookup && record.countryCode[0])
  {
    g_countryLookup(record.countryCode, countryName, int(sizeof countryName));
    Terminate(countryName);
  }
}

char Account::SetupFromNetworkAccount(_AccountType type, const char* userName, const char*, const char* extraId,
                                      const char* email, const char* countryCode, char verified)
{
  // All the checks come before Clear, so refused arguments leave the account as it was. An own
  // account needs an e-mail, a provider's needs an extra id whose prefix matches the type.
  if (!userName || !userName[0] || !countryCode || !countryCode[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (type == ACCOUNT_TYPE_OWN && (!email || !email[0]))
  {
    DebugError(ENG_FN, "No email.");
    return 0;
  }
  if (type != ACCOUNT_TYPE_OWN && (!extraId || !extraId[0]))
  {
    DebugError(ENG_FN, "No id.");
    return 0;
  }
  if (!Account_IsExtraIdValid(extraId, type))
    return 0;
  // The avatar's extension and blend and the ratings are carried over Clear. The ratings are
  // swapped out and back, which avoids copying them.
  char ext[5];
  EngSafeStrcpy(ext, record.avatarExt, unsigned(sizeof ext));
  char blend = record.avatarBlend;
  std::vector<_AccountRating> keptRatings;
  keptRatings.swap(ratings);
  Clear();
  // The list returns but currentRating stays at -1, so SetCurrentRoomAndGameType has to be called
  // again before a rating can be used.
  ratings.swap(keptRatings);
  record.verified = verified;
  record.accountType = char(type);
  EngSafeStrcpy(record.userName, userName, unsigned(sizeof record.userName));
  EngSafeStrcpy(record.extraId, extraId, unsigned(sizeof record.extraId));
  EngSafeStrcpy(record.email, email, unsigned(sizeof record.email));
  EngSafeStrcpy(record.countryCode, countryCode, unsigned(sizeof record.countryCode));
  EngSafeStrcpy(record.avatarExt, ext, unsigned(sizeof record.avatarExt));
  record.avatarBlend = blend;
  // Set once the fields are in place; IsSetup would report an error for a flag without a name.
  record.setUp = 1;
  RefreshCountryName();
  return 1;
}

char Account::UpdateCountryCode(const char* code)
{
  if (!code || !code[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  EngSafeStrcpy(record.countryCode, code, unsigned(sizeof record.countryCode));
  RefreshCountryName();
  return 1;
}

char Account::UpdateAvatar(const char* extension)
{
  if (!Account_IsAvatarExtensionAllowed(extension ? extension : ""))
  {
    DebugError(ENG_FN, "Bad avatar extension.");
    extension = nullptr;
  }
  EngSafeStrcpy(record.avatarExt, extension, unsigned(sizeof record.avatarExt));
  // Without a graphics device only the extension is stored; there is nothing to draw with yet.
  if (EngDeviceGetCurrent())
    RecreateGraphics(record.avatarBlend);
  return 1;
}

char Account::FillExtraUserInfo()
{
  countryName[0] = 0;
  if (!IsSetup())
  {
    DebugError(ENG_FN, "User not setup.");
    return 0;
  }
  RefreshCountryName();
  return 1;
}

// Returns a request that is not yet sent, or null when something needed is missing. The caller
// sends it and hands it to FinishRefresh. Both kinds of account need a user name in the record; a
// provider account also needs the provider's id.
std::shared_ptr<AccountDetailsRequest> Account::StartRefresh(_AccountType type, const char* providerId)
{
  if (type != ACCOUNT_TYPE_NONE && type != ACCOUNT_TYPE_OWN)
  {
    if (!providerId || !providerId[0])
    {
      DebugErrorCode(ENG_FN, BAPA);
      return nullptr;
    }
    // The service answers an account's own session only: asked by the account's name, which the
    // provider sign-in (Account_SignInWithProvider) gave; an extra id alone is no sign-in.
    if (!record.userName[0])
    {
      DebugError(ENG_FN, "Not signed in with the provider: no account to refresh.");
      return nullptr;
    }
  }
  else if (!record.userName[0])
  {
    DebugError(ENG_FN, "No account user name");
    return nullptr;
  }
  // The avatar comes down to a file of the request's own, copied to the player's once the answer is read.
  return AccountDetailsRequest::Start(record.userName, nullptr,
                                      PrefFolderGetMainFolderWithFileAppended("AvatarRefresh"));
}

char Account::FinishRefresh(_AccountType type, const char* providerId, AccountDetailsRequest* request)
{
  // NONE is treated like the game's own account, as in StartRefresh, so the same type must be
  // given to both.
  const bool provider = type != ACCOUNT_TYPE_NONE && type != ACCOUNT_TYPE_OWN;
  char userName[20] = "", email[ACCOUNT_EMAIL_MAX] = "", country[3] = "", avatarExt[5] = "";
  std::string avatar;
  // A null request counts as unanswered, so the result of StartRefresh can be passed on untested.
  const bool answered = request && request->Finish(userName, email, country, avatarExt, &avatar);
  // From the set-up flag on: the e-mail, country, avatar and reserved bytes are refreshed.
  memset(&record.setUp, 0, offsetof(_AccountRecord, accountType) - offsetof(_AccountRecord, setUp));
  // The set-up flag has already been cleared above, so an account whose refresh fails is no longer
  // set up until a later one succeeds.
  if (!answered)
    return 0;
  // A provider account takes its name and extra id from this sign-in and counts as verified. An
  // own account keeps the name it asked with.
  if (provider)
  {
    char* extraId = Account_GetExtraIdWithPrefix(type, providerId);
    if (!extraId)
      return 0;
    EngSafeStrcpy(record.userName, userName, unsigned(sizeof record.userName));
    EngSafeStrcpy(record.extraId, extraId, unsigned(sizeof record.extraId));
    record.verified = 1;
    EngFree(extraId, 0, ENG_FN);
  }
  EngSafeStrcpy(record.email, email, unsigned(sizeof record.email));
  EngSafeStrcpy(record.countryCode, country, unsigned(sizeof record.countryCode));
  EngSafeStrcpy(record.avatarExt, avatarExt, unsigned(sizeof record.avatarExt));
  if (record.avatarExt[0])
  {
    // Set early because GetAvatarFilename returns null for an account that is not set up, and a
    // null pointer must not be appended to a string.
    record.setUp = 1;
    std::string local = Account_GetUsersFolder() + "/" + GetAvatarFilename();
    if (avatar.empty() || !EngFileCopyFile(avatar.c_str(), local.c_str(), 0))
    {
      // Takes the early flag back and drops the extension, so the record does not name a picture
      // that was not copied.
      record.avatarExt[0] = 0;
      record.setUp = 0;
      DebugError(ENG_FN, "Problem downloading avatar.");
      return 0;
    }
  }
  record.setUp = 1;
  RefreshCountryName();
  return 1;
}

// The two halves in one call, with Send between them. If no request could be started,
// FinishRefresh still runs and clears the set-up flag.
char Account::GetUserInfoFromServer(_AccountType type, const char* providerId, char)
{
  const std::shared_ptr<AccountDetailsRequest> request = StartRefresh(type, providerId);
  if (request)
    request->Send();
  return FinishRefresh(type, providerId, request.get());
}

// Signs the account out and removes its picture, its record file and its saved sign-in. The
// ratings file and the ratings in memory are left alone.
void Account::Disconnect(const char* userNameForFiles)
{
  DestroyGraphics();
  if (userNameForFiles && userNameForFiles[0])
    EngSafeStrcpy(filesName, userNameForFiles, unsigned(sizeof filesName));
  // The path is built from the record, so this and the two calls that end the session must come
  // before the record is wiped.
  std::string avatar = GetAvatarFullFilename();
  if (!avatar.empty() && EngFileExists(avatar.c_str(), 0))
    EngFileDelete(avatar.c_str(), 1);
  if (record.userName[0])
  {
    Account_RevokeRenewal(record.userName);
    Account_EndSession(record.userName);
  }
  memset(&record, 0, sizeof record);
  for (const char* extension : {"acc", "acs"})
  {
    // An unusable name gives an empty path and deletes nothing.
    std::string path = FilePath(userNameForFiles, extension);
    if (!path.empty() && EngFileExists(path.c_str(), 0))
      EngFileDelete(path.c_str(), 1);
  }
}

// ================================================================================================
// 4. Files
// ================================================================================================
std::string Account::FilePath(const char* userNameForFiles, const char* extension) const
{
  std::string name = std::string(userNameForFiles ? userNameForFiles : "") + "." + extension;
  // An empty result means the name is missing or not fit for a file name; callers test for it, so
  // no path is built from such a name.
  if (!userNameForFiles || !userNameForFiles[0] || !EngFileIsNameSafe(name.c_str()))
    return "";
  return Account_GetUsersFolder() + "/" + name;
}

// Loads the record first, then the sign-in and the ratings. Only the record decides the result:
// missing or damaged ratings are reported, and the account still counts as loaded.
char Account::LoadFromUserFileIfExists(const char* userNameForFiles)
{
  if (!userNameForFiles || !userNameForFiles[0])
  {
    DebugError(ENG_FN, "No user name.");
    return 0;
  }
  std::string path = FilePath(userNameForFiles, "acc");
  if (path.empty())
  {
    DebugError(ENG_FN, "No filename.");
    return 0;
  }
  // Set before looking for the file, so a player who has none yet already has a name for files.
  EngSafeStrcpy(filesName, userNameForFiles, unsigned(sizeof filesName));
  if (!EngFileExists(path.c_str(), 0))
    return 0;
  char loaded = LoadFromFile(path.c_str());
  if (!loaded)
    return 0;
  // Must follow LoadFromFile: the saved sign-in is registered under the user name and e-mail of
  // the loaded record.
  LoadRenewal(FilePath(userNameForFiles, "acs"));
  std::string ratingsPath = FilePath(userNameForFiles, "acr");
  if (EngFileExists(ratingsPath.c_str(), 0))
    LoadRatingsFromFile(ratingsPath.c_str());
  else
    DebugErrorCode(ENG_FN, DNEX);
  if (IsSetup())
    RefreshCountryName();
  return 1;
}

char Account::LoadFromFile(const char* path)
{
  // Read into a local copy, so the member record takes over only data that has passed the checks.
  // On a refusal the account is cleared, not left at its former state.
  _AccountRecord loaded;
  if (!EngEncryptionReadFromFileAndDecrypt(path, &loaded, sizeof loaded) ||
      loaded.version != ACCOUNT_RECORD_VERSION)
  {
    // Kept on the disk (a newer game's file, or one to look at); the next save replaces it.
    DebugError(ENG_FN, "Invalid account file <%s>.", path);
    Clear();
    return 0;
  }
  // Done before the checks below, which read these fields as strings and could otherwise run past
  // their ends.
  Terminate(loaded.userName);
  Terminate(loaded.legacyExtraId);
  Terminate(loaded.email);
  Terminate(loaded.countryCode);
  Terminate(loaded.avatarExt);
  Terminate(loaded.extraId);
  // An old hash in the file is not carried on; the next save writes zeros in its place.
  memset(loaded.passwordHash, 0, sizeof loaded.passwordHash);
  if (loaded.accountType < ACCOUNT_TYPE_NONE || loaded.accountType > ACCOUNT_TYPE_APPLE ||
      (loaded.setUp != 0 && loaded.setUp != 1) || (loaded.userName[0] && !Account_IsUserNameValid(loaded.userName)) ||
      !Account_IsAvatarExtensionAllowed(loaded.avatarExt))
  {
    DebugError(ENG_FN, "Invalid account file <%s>.", path);
    Clear();
    return 0;
  }
  // A blend out of range is mended instead of refused: the account is still usable without it.
  if (loaded.avatarBlend < 0 || loaded.avatarBlend > 6)
    loaded.avatarBlend = 0;
  // An id in the old field replaces whatever the new one holds. The old field is emptied, so after
  // the next save this no longer runs.
  if (loaded.legacyExtraId[0])
  {
    DebugInfoFn(ENG_FN, "Account: Updating old extra id: %s", loaded.legacyExtraId);
    EngSafeStrcpy(loaded.extraId, loaded.legacyExtraId, unsigned(sizeof loaded.extraId));
    memset(loaded.legacyExtraId, 0, sizeof loaded.legacyExtraId);
  }
  record = loaded;
  return 1;
}

// Writes the record, the ratings and the sign-in. The result speaks for the record alone; failures
// of the other two are only reported.
char Account::SaveToUserFile(const char* displayName, const char* userNameForFiles)
{
  if (!displayName || !displayName[0])
  {
    DebugError(ENG_FN, "No user display name.");
    return 0;
  }
  if (!userNameForFiles || !userNameForFiles[0])
  {
    DebugError(ENG_FN, "No user_name_for_files.");
    return 0;
  }
  std::string path = FilePath(userNameForFiles, "acc"), ratingsPath = FilePath(userNameForFiles, "acr");
  if (path.empty() || ratingsPath.empty())
  {
    DebugError(ENG_FN, "No filename.");
    return 0;
  }
  EngSafeStrcpy(filesName, userNameForFiles, unsigned(sizeof filesName));
  char saved = SaveToFile(displayName, path.c_str());
  SaveRatingsToFile(ratingsPath.c_str());
  SaveRenewal(FilePath(userNameForFiles, "acs"));
  return saved;
}

// ".acs": the renewal token of the account's sign-in (AccountWeb.h), one encrypted piece, readable by
// the player only. It is apart from ".acc" so that the record stays as it was and the secret can go
// (Disconnect, a refused renewal) without touching it.
void Account::SaveRenewal(const std::string& path)
{
  // An account that is not set up, or that has no token, writes nothing, and a sign-in file
  // already there stays.
  const std::string token = IsSetup() ? Account_GetRenewalToken(record.userName) : std::string();
  if (token.empty() || path.empty())
    return;
  // The token is registered with its path only after the file has been written.
  if (Account_SaveRenewalFile(path.c_str(), token))
    Account_SetRenewal(record.userName, record.email, token.c_str(), path.c_str());
  else
    DebugError(ENG_FN, "Could not save the sign-in to <%s>.", path.c_str());
}

void Account::LoadRenewal(const std::string& path)
{
  // A missing file is the ordinary case of a player who saved no sign-in, so it is not reported.
  if (path.empty() || !IsSetup() || EngFileGetState(path.c_str()) == ENG_FILE_MISSING)
    return;
  // One byte longer than a token. That last byte must decrypt to 0, which both rejects a damaged
  // file and ends the text before Account_SetRenewal reads it.
  char block[ACCOUNT_TOKEN_LENGTH + 1] = {};
  if (!EngEncryptionReadFromFileAndDecrypt(path.c_str(), block, sizeof block) || block[ACCOUNT_TOKEN_LENGTH] != 0 ||
      !Account_SetRenewal(record.userName, record.email, block, path.c_str()))
    DebugError(ENG_FN, "Saved sign-in <%s> not usable: the next change asks to sign in again.", path.c_str());
}

char Account::SaveToFile(const char* displayName, const char* path)
{
  // A different name is reported, but the record is saved all the same.
  if (strcmp(record.userName, displayName) != 0)
    DebugError(ENG_FN, "Account user name is '%s' not '%s'.", record.userName, displayName);
  record.version = ACCOUNT_RECORD_VERSION;
  void* block = EngEncryptionEncrypt(&record, sizeof record);
  // The encrypted block is 16 bytes longer than the record, for the counter block. Saving
  // atomically keeps the former file if the write fails.
  bool ok = block && EngFileSaveAtomically(path, block, sizeof record + kPiece, ENG_FILE_MODE_PRIVATE);
  EngFree(block, 0, ENG_FN);
  if (!ok)
    DebugError(ENG_FN, "Could not save account options to file.");
  return ok ? 1 : 0;
}

char Account::LoadRatingsFromFile(const char* path)
{
  // Every failure goes through here, so a refused file leaves an empty list and no current rating,
  // never a part of either.
  auto refuse = [&](const char* fn, const char* what) {
    DebugError(fn, "%s <%s>", what, path);
    ratings.clear();
    currentRating = -1;
    return char(0);
  };
  EngFile file;
  if (!file.OpenForReading(path, 0, 1))
    return refuse(ENG_FN, "Could not open ratings.");
  EngInt32 version = 0, count = 0;
  if (!EngEncryptionReadFromOpenFileAndDecrypt(&file, &version, sizeof version))
    return refuse(ENG_FN, "Version read problem.");
  if (version != ACCOUNT_RATINGS_VERSION)
  {
    DebugError(ENG_FN, "Version mismatch [%d != %d].", int(version), ACCOUNT_RATINGS_VERSION);
    return refuse(ENG_FN, "Ratings refused.");
  }
  // The count is bounded before it is used: it sizes the expected file and the vector below.
  if (!EngEncryptionReadFromOpenFileAndDecrypt(&file, &count, sizeof count) || count < 0 ||
      count > ACCOUNT_MAX_RATINGS)
    return refuse(ENG_FN, "Num ratings read problem.");
  // The size must match the count before anything is read: a short or padded file is damaged.
  if (file.GetSize() != kRatingsHeader + unsigned(count) * (sizeof(_AccountRating) + kPiece))
    return refuse(ENG_FN, "Bad size of ratings file.");
  // Filled apart from the member list, which is replaced only when the last rating has been read.
  std::vector<_AccountRating> loaded(static_cast<size_t>(count));
  for (EngInt32 i = 0; i < count; i++)
  {
    _AccountRating& r = loaded[size_t(i)];
    // numGames is later used as a bound on the games array, so a value outside 0 to
    // ACCOUNT_MAX_GAMES refuses the whole file.
    if (!EngEncryptionReadFromOpenFileAndDecrypt(&file, &r, sizeof r) || r.gameType < 0 || r.pending < 0 ||
        r.numGames < 0 || r.numGames > ACCOUNT_MAX_GAMES)
    {
      DebugError(ENG_FN, "Rating %d read problem.", int(i));
      return refuse(ENG_FN, "Ratings refused.");
    }
    Terminate(r.roomName);
    for (_AccountGame& g : r.games)
    {
      Terminate(g.date);
      // Unlike a bad game count, too many players is cut down to the array's size and the file is
      // kept.
      if (g.numPlayers > ACCOUNT_MAX_PLAYERS)
        g.numPlayers = ACCOUNT_MAX_PLAYERS;
      for (_AccountGamePlayer& p : g.players)
        Terminate(p.name);
    }
  }
  ratings.swap(loaded);
  // An index into the former list would mean another rating in this one.
  currentRating = -1;
  return 1;
}

char Account::SaveRatingsToFile(const char* path)
{
  // The file is put together in memory and written in one go, so a failed encryption leaves the
  // file on disk untouched.
  std::string bytes;
  auto add = [&](const void* data, unsigned size) {
    void* block = EngEncryptionEncrypt(data, size);
    if (!block)
      return false;
    // Each piece is its data plus 16 bytes. LoadRatingsFromFile checks the total, so two ratings
    // must give 40 + 2 * (sizeof(_AccountRating) + 16) bytes.
    bytes.append(static_cast<const char*>(block), size + kPiece);
    EngFree(block, 0, "SaveRatingsToFile@Account");
    return true;
  };
  EngInt32 version = ACCOUNT_RATINGS_VERSION, count = EngInt32(ratings.size());
  if (!add(&version, sizeof version) || !add(&count, sizeof count))
  {
    DebugError(ENG_FN, "Could not save account options to file.");
    return 0;
  }
  for (size_t i = 0; i < ratings.size(); i++)
    if (!add(&ratings[i], sizeof(_AccountRating)))
    {
      DebugError(ENG_FN, "Could not save account rating %d to file.", int(i));
      return 0;
    }
  if (!EngFileSaveAtomically(path, bytes.data(), unsigned(bytes.size()), ENG_FILE_MODE_PRIVATE))
  {
    DebugError(ENG_FN, "Could not save account options to file.");
    return 0;
  }
  return 1;
}

// ================================================================================================
// 5. Ratings and games
// ================================================================================================
_AccountRating* Account::GetRatingForRoomNameAndGameType(const char* roomName, signed char gameType, int* indexOut,
                                                         char reportIfMissing)
{
  // Set to -1 first, so each way out without a match leaves a clear answer.
  if (indexOut)
    *indexOut = -1;
  if (!roomName || gameType < 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  for (size_t i = 0; i < ratings.size(); i++)
    if (ratings[i].gameType >= 0 && ratings[i].gameType == gameType && strcmp(ratings[i].roomName, roomName) == 0)
    {
      if (indexOut)
        *indexOut = int(i);
      // The pointer goes into the vector: adding or erasing a rating may make it invalid, which is
      // why the current one is remembered by index.
      return &ratings[i];
    }
  if (reportIfMissing)
    DebugErrorCode(ENG_FN, DNEX);
  return nullptr;
}

// Chooses the rating for a room and game type, adding an empty one when there is none. A refusal
// leaves no current rating, since the index is reset first.
char Account::SetCurrentRoomAndGameType(const char* roomName, signed char gameType)
{
  currentRating = -1;
  if (!roomName || gameType < 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  int index = -1;
  if (GetRatingForRoomNameAndGameType(roomName, gameType, &index, 0))
  {
    currentRating = index;
    return 1;
  }
  // The limit is the one LoadRatingsFromFile accepts; a longer list would be saved and then
  // refused.
  if (ratings.size() >= size_t(ACCOUNT_MAX_RATINGS))
  {
    DebugError(ENG_FN, "Too many ratings.");
    return 0;
  }
  _AccountRating rating;
  memset(&rating, 0, sizeof rating);
  EngSafeStrcpy(rating.roomName, roomName, unsigned(sizeof rating.roomName));
  rating.gameType = gameType;
  // Pending until UpdateCurrentRatingFromServer has brought the real numbers.
  rating.pending = 1;
  ratings.push_back(rating);
  currentRating = int(ratings.size()) - 1;
  return 1;
}

_AccountRating* Account::GetCurrentRating(char reportIfNone)
{
  if (currentRating >= 0 && currentRating < int(ratings.size()))
  {
    // A negative game type marks a broken entry. It is erased, and the index is reset because it
    // would now point at the entry behind it or at the end.
    if (ratings[size_t(currentRating)].gameType >= 0)
      return &ratings[size_t(currentRating)];
    DebugError(ENG_FN, "Invalid rating %d.", currentRating);
    ratings.erase(ratings.begin() + currentRating);
    currentRating = -1;
    return nullptr;
  }
  if (reportIfNone)
    DebugErrorCode(ENG_FN, DNEX);
  return nullptr;
}

char Account::UpdateCurrentRatingFromServer()
{
  _AccountRating* rating = GetCurrentRating(1);
  if (!rating)
    return 0;
  // Zeroed and marked pending before asking, so after a failed request the old numbers are not
  // taken for current ones.
  rating->played = rating->won = rating->lost = 0;
  rating->level = 0;
  rating->pending = 1;
  // The answer goes into locals, so the rating changes only when the request has succeeded.
  unsigned played = 0, won = 0, lost = 0;
  unsigned short level = 0;
  if (!Account_GetRatingsFromServer(programName.c_str(), rating->roomName, rating->gameType, record.userName,
                                    &played, &won, &lost, &level))
    return 0;
  rating->played = played;
  rating->won = won;
  rating->lost = lost;
  rating->level = level;
  // Its result is not looked at: without the list of games the rating itself is still up to date
  // and stops being pending.
  UpdateCurrentNetGamesFromServer(rating);
  rating->pending = 0;
  return 1;
}

char Account::UpdateCurrentNetGamesFromServer(_AccountRating* rating)
{
  if (!rating)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  _DataQueryResult* result =
      Account_GetGamesFromServer(programName.c_str(), rating->roomName, rating->gameType, record.userName);
  // Without a result the games already stored stay as they are.
  if (!result)
    return 0;
  Account_FillGamesFromRows(rating, result, record.userName);
  // The rows belong to this method once returned. Their texts have been copied into the rating by
  // now.
  DataFreeQueryResult(result);
  return 1;
}

// Turns result rows into games. Player j has the name in column j and the value in column j + 4;
// column 8 is the date and column 10 a bit mask of marked players. Rows beyond ACCOUNT_MAX_GAMES
// are ignored.
void Account_FillGamesFromRows(_AccountRating* rating, const _DataQueryResult* rows, const char* userName)
{
  if (!rating || !rows)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  rating->numGames = 0;
  // A column that is missing or null reads as empty text, so the code below needs no null checks.
  auto cell = [rows](unsigned row, unsigned col) -> const char* {
    return col < rows->numCols && rows->rows[row][col] ? rows->rows[row][col] : "";
  };
  auto number = [](const char* text) -> long {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    // Text that does not start with a number counts as 0.
    return end != text ? value : 0;
  };
  for (unsigned r = 0; r < rows->numRows && rating->numGames < ACCOUNT_MAX_GAMES; r++)
  {
    _AccountGame& game = rating->games[rating->numGames];
    // The slot is taken only by the increment at the end. A row that is skipped leaves it to the
    // next one, which clears it again.
    memset(&game, 0, sizeof game);
    int players = 0;
    // Counting stops at the first player without a name or value, so a later player behind such a
    // gap is left out.
    while (players < ACCOUNT_MAX_PLAYERS && cell(r, unsigned(players))[0] && cell(r, unsigned(players) + 4)[0])
      players++;
    if (players == 0)
    {
      DebugError(ENG_FN, "Game has no players.");
      continue;
    }
    game.numPlayers = EngUInt8(players);
    const char* date = cell(r, 8);
    size_t dateLength = strcspn(date, " ");
    // Keeps the part before the first space, at most 23 characters: "2020-05-01 10:30:00" becomes
    // "2020-05-01".
    snprintf(game.date, sizeof game.date, "%.*s", int(dateLength < 23 ? dateLength : 23), date);
    long mask = number(cell(r, 10));
    for (int j = 0; j < players; j++)
    {
      _AccountGamePlayer& p = game.players[j];
      EngSafeStrcpy(p.name, cell(r, unsigned(j)), unsigned(sizeof p.name));
      p.value = EngInt16(number(cell(r, unsigned(j) + 4)));
      // Bit j belongs to player j: a mask of 5 marks players 0 and 2.
      p.marked = (mask >> j) & 1 ? 1 : 0;
    }
    // Finds the first and last unmarked players in row order. With values 30, 20, 10 and a mask of
    // 4, the third is marked, so the first value is 30 and the last 20, and the third player
    // equals neither.
    int first = -1, last = -1;
    for (int j = 0; j < players; j++)
      if (!game.players[j].marked)
      {
        if (first < 0)
          first = j;
        last = j;
      }
    // If every player is marked, both values are 0, and a player with 0 then matches both.
    EngInt16 firstValue = first >= 0 ? game.players[first].value : 0;
    EngInt16 lastValue = last >= 0 ? game.players[last].value : 0;
    for (int j = 0; j < players; j++)
    {
      _AccountGamePlayer& p = game.players[j];
      p.isMe = userName && strcmp(p.name, userName) == 0 ? 1 : 0;
      // Compared by value, not by position, so players who tie share the flag. With a single
      // unmarked player both flags are set on that one.
      p.equalsFirst = p.value == firstValue ? 1 : 0;
      p.equalsLast = p.value == lastValue ? 1 : 0;
    }
    rating->numGames++;
  }
}

// ================================================================================================
// 6. Requests on the account
// ================================================================================================
char Account::ReSendActivationEmail(AccountPopups* popups, char showPopups)
{
  return Account_ReSendActivationEmail(popups, showPopups, record.userName);
}

// Answers 0 when the account is not set up or has no e-mail, and 1 without asking the server when
// the product is already added or the option is off. Otherwise it sends the request and returns
// its result.
char Account::AddGameToNetUsersDbIfNeeded()
{
  if (!IsSetup() || !record.email[0])
    return 0;
  if (record.productAdded || g_options.addProduct != 1)
    return 1;
  const std::shared_ptr<AccountChangeRequest> request = StartAddProduct();
  if (request)
    request->Send();
  return FinishAddProduct(request.get());
}

std::shared_ptr<AccountChangeRequest> Account::StartAddProduct()
{
  // Repeats the conditions above because it can be called without that method. Null here means
  // nothing to send, which need not be an error.
  if (!IsSetup() || !record.email[0] || record.productAdded || g_options.addProduct != 1)
    return nullptr;
  return AccountChangeRequest::StartAddProduct(programName.c_str(), record.email);
}

char Account::FinishAddProduct(AccountChangeRequest* request)
{
  const char result = request ? request->Finish(nullptr) : 0;
  // Remembered only on a result of 1, so any other answer lets a later call try again. The flag is
  // part of the record and lasts beyond this run only once the record is saved.
  if (result == 1)
    record.productAdded = 1;
  return result;
}
