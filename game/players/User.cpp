// User.cpp - the player profile (UserClass) and the players' files.
//
// Contents
//   1. Module set-up and record defaults
//   2. Players' folder and file names
//   3. Name check
//   4. UserClass: loading, saving, creating
//   5. Renaming and deleting a player's files
#include "User.h"

#include "Account.h"
#include "DesignServices.h"
#include "EngBlend.h"
#include "EngDebug.h"
#include "EngDirList.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "EngRandom.h"
#include "EngText.h"
#include "ProgramIdentity.h"
#include "ResolutionRecord.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
ModulesSettings settings{};
ModulesItemFilenameCallback itemFilenameCallback = nullptr;

constexpr const char* USERS_SUB_FOLDER = "Users";
constexpr int USER_PATH_SIZE = 1025;

// Copies at most size - 1 characters and terminates.
void CopyText(char* out, const char* text, size_t size)
{
  size_t n = strnlen(text, size - 1);
  memcpy(out, text, n);
  out[n] = 0;
}

// The text of a language token, or def when the language lacks it or its text is empty.
const char* NonEmptyText(const char* token, const char* def)
{
  const char* s = EngLanguagesGetStringOrDefault(token, def);
  return s && *s ? s : def;
}

bool EndsWithNoCase(const std::string& text, const char* end)
{
  size_t n = strlen(end);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}
}  // namespace

// =====================================================================================================
// 1. Module set-up and record defaults
// =====================================================================================================
char ModulesSetup(const ModulesSettings* given, ModulesItemFilenameCallback itemFilename)
{
  if (given)
    settings = *given;
  settings.Ready = 1;
  itemFilenameCallback = itemFilename;
  return 1;
}

const ModulesSettings& ModulesGetSettings() { return settings; }
const char* ModulesGetItemFilename(int item)
{
  if (!itemFilenameCallback)
  {
    DebugError(ENG_FN, "Users module is not setup");
    return nullptr;
  }
  return itemFilenameCallback(item);
}

void UserOptionsSetDefaults(UserOptions* o)
{
  memset(o, 0, sizeof(*o));
  EngUInt8* b = reinterpret_cast<EngUInt8*>(o);
  const EngUInt16 port = 43710;
  memcpy(b + 18, &port, 2);
  b[54] = b[55] = b[56] = b[57] = 1;
  b[59] = 1;
  b[61] = 75;   // chat window size, percent
  b[62] = 100;  // chat window opacity, percent
}

void UserInfoSetDefaults(Game* game, UserInfo* record)
{
  (void)game;
  memset(&record->Options, 0, sizeof(record->Options));
  OptionsSetDefaults();
  if (const PlayerOptions* options = DesignGetOptions(0))
    memcpy(&record->PlayerOpts, options, sizeof(PlayerOptions));
  UserOptionsSetDefaults(&record->Options);
}

// =====================================================================================================
// 2. Players' folder and file names
// =====================================================================================================
// Avatars keep the extension of the picture they came as (every one Account_IsAvatarExtensionAllowed
// takes), so each of them moves and goes with its player.
const char* const UserFileExtensions[10] = {".usr", ".usr.bak", ".png", ".jpg", ".jpeg", ".bmp", ".tga",
                                            ".acc", ".acr", ".acs"};

const char* UserGetUsersFolder(char create) { return PrefFolderGetSubFolder(USERS_SUB_FOLDER, create); }

const char* UserGetUsersFolderWithFileAppended(const char* file, char create)
{
  return PrefFolderGetSubFolderWithFileAppended(USERS_SUB_FOLDER, file, create);
}

// A name that may be part of a file name in the players' folder: 1..19 characters, one safe name.
static bool IsFileNameSafe(const char* name)
{
  size_t n = strlen(name);
  if (n == 0 || n >= USER_NAME_SIZE || !EngFileIsNameSafe(name))
    return false;
  for (const char* p = name; *p; ++p)
    if ((unsigned char)*p < 32)
      return false;
  return true;
}

namespace
{
// A profile's player id: 1..30000 (0 is no id).
EngUInt16 NewUserId() { return EngUInt16(EngMiscRand() % 30000 + 1); }
}  // namespace

char* UserGetUserFileName(const char* name, char* out, const char* extension)
{
  out[0] = 0;
  if (!name || !*name)
  {
    DebugError(ENG_FN, "No name");
    return nullptr;
  }
  if (strlen(name) > USER_NAME_SIZE || !IsFileNameSafe(name))
  {
    DebugError(ENG_FN, "Invlalid name parameter");
    return nullptr;
  }
  snprintf(out, USER_PATH_SIZE, "%s/%s%s", UserGetUsersFolder(1), name, extension ? extension : ".usr");
  return out;
}

char* UserClass_GetFileNameForUserName(const char* name, const char* extension)
{
  if (!name || !*name)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  char path[USER_PATH_SIZE];
  if (!UserGetUserFileName(name, path, extension) || strlen(path) >= 512)
  {
    DebugErrorCode(ENG_FN, IERR);
    return nullptr;
  }
  char* out = static_cast<char*>(EngMalloc(512, ENG_FN, 1));
  if (out)
    CopyText(out, path, 512);
  return out;
}

namespace
{
// The names in a folder (narrow text, as listed); none when it cannot be listed.
std::vector<std::string> ListFolder(const char* folder)
{
  std::vector<std::string> names;
  DirList list;
  if (!folder || !folder[0] || !list.OpenDir(folder, nullptr, nullptr, 0) || !list.PrepareToGetFilenamesInDir())
    return names;
  for (const char* n = list.GetNextFilenameInDir(); n && *n; n = list.GetNextFilenameInDir())
    names.emplace_back(n);
  list.CleanupAfterGettingFilenamesInDir();
  list.CloseDir();
  return names;
}
}  // namespace

// The names in the players' folder (narrow text, as listed).
std::vector<std::string> UserListUsersFolder() { return ListFolder(UserGetUsersFolder(1)); }

char UserNameClashes(const char* name)
{
  if (!name || !*name)
    return 0;
  std::string profile = std::string(name) + ".usr";
  for (const std::string& n : UserListUsersFolder())
    if (strcasecmp(n.c_str(), profile.c_str()) == 0)
      return 1;
  return 0;
}

// =====================================================================================================
// 3. Name check
// =====================================================================================================
namespace
{
struct ReservedWord
{
  const char* word;
  char whole;  // the match counts only at the end of the name or before a blank, tab, LF or CR
};
const ReservedWord reservedWords[] = {
  {"korrin", 0},       {"krmonitor", 0},  {"kr monitor", 0},  {"administrator", 1},
  {"admin", 1},        {"unset", 1},    {"unselected", 1}, {"un-selected", 1}, {"not selected", 0},
};
constexpr const char* forbiddenCharacters = "\t{}[]|\\/!@#$%^&*()_+:;\"'<>,?~";

bool ContainsReservedWord(const char* name, const ReservedWord& r)
{
  size_t len = strlen(r.word);
  for (const char* at = name; (at = EngStrIStr(at, r.word, 0)) != nullptr; ++at)
  {
    char next = at[len];
    if (!r.whole || next == 0 || next == ' ' || next == '\t' || next == '\n' || next == '\r')
      return true;
  }
  return false;
}
}  // namespace

const char* UserCheckNameIsAcceptable(const char* name)
{
  const char* invalid = NonEmptyText("UserNew_InvalidPlayerName", "Invalid name.");
  if (!name || !*name || name[0] == ' ' || name[0] == '\t')
    return invalid;
  size_t n = strlen(name);
  if (n < 3)
    return NonEmptyText("UserNew_NameTooShort", "Name too short.");
  if (n >= USER_NAME_SIZE)
    return NonEmptyText("UserNew_NameTooLong", "Name too long.");
  if (name[n - 1] == ' ' || name[n - 1] == '\t' || strncmp(name, "_ST_", 4) == 0)
    return invalid;
  if (strpbrk(name, forbiddenCharacters))
    return invalid;
  for (const ReservedWord& r : reservedWords)
    if (ContainsReservedWord(name, r))
      return invalid;
  int dots = 0, blanks = 0, hyphens = 0;
  for (const char* p = name; *p; ++p)
  {
    dots += *p == '.';
    blanks += *p == ' ';
    hyphens += *p == '-';
  }
  if (dots > 3 || blanks > 3 || hyphens > 3)
    return invalid;
  // The name becomes a file name: no control characters, nothing the folder layer refuses, and no
  // ending that would make this player's files look like another player's ("Ann.png" + ".usr").
  if (!IsFileNameSafe(name) || name[n - 1] == '.')
    return invalid;
  for (const char* ext : UserFileExtensions)
    if (EndsWithNoCase(name, ext) || EndsWithNoCase(name, ".bak"))
      return invalid;
  return nullptr;
}

// =====================================================================================================
// 4. UserClass
// =====================================================================================================
UserClass::UserClass(Game* game_, const char* productText_, char remember_)
  : game(game_), productText(nullptr), info(nullptr), loaded(0), remember(remember_), account(nullptr)
{
  if (productText_)
  {
    if (!EngMiscIsStringValid(productText_, 0, 0, 0, 0))
      DebugFatal(ENG_FN, "%s", DebugGetErrorString(BAPA));
    productText = static_cast<char*>(EngMalloc(unsigned(strlen(productText_) + 1), ENG_FN, 0));
    if (!productText)
      DebugFatal(ENG_FN, "%s", DebugGetErrorString(OMEM));
    strcpy(productText, productText_);
  }
  info = static_cast<UserInfo*>(EngMalloc(sizeof(UserInfo), ENG_FN, 1));
  if (!info)
    DebugFatal(ENG_FN, "No memory for user");
  memset(info, 0, sizeof(UserInfo));
  nameForFiles[0] = 0;
}

UserClass::~UserClass()
{
  Unload();
  EngFree(info, 0, ENG_FN);
  EngFree(productText, 0, ENG_FN);
}

void UserClass::DeleteAccount()
{
  delete account;
  account = nullptr;
}

void UserClass::NewAccount()
{
  DeleteAccount();
  account = new Account(game, productText ? productText : "Zorvik");
}

void UserClass::Unload()
{
  DeleteAccount();
  memset(info, 0, sizeof(UserInfo));
  loaded = 0;
}

void UserClass::WriteVersionText()
{
  snprintf(info->GameVersion, sizeof(info->GameVersion), "%d", int(MainGetVersion() * 1000.0f + 0.5f));
}

static bool IsAcceptedVersion(float v)
{
  return EngMiscFloatsAlmostEqual(v, USER_FILE_VERSION) || EngMiscFloatsAlmostEqual(v, USER_FILE_VERSION_V2);
}

char UserClass::ReadProfileFile(const char* name, const char* path, UserInfo* buffer, char probe)
{
  // A profile that is there but cannot be read (a folder in its place, no permission) is the player's
  // and stays as it is: said in one line, once a run (the players' list looks at it every time it shows),
  // before any reader tries it and says so again in its own words.
  if (EngFileGetState(path) == ENG_FILE_UNREADABLE)
  {
    static std::set<std::string> told;
    if (told.insert(path).second)
      DebugError(ENG_FN, "Player file <%s> cannot be read: the player cannot be loaded, the file is kept as it is", path);
    return 0;
  }
  if (settings.Encryption == 0)
  {
    if (EngFileGetFileSize(path, 0) != sizeof(UserInfo))
    {
      DebugError(ENG_FN, "Invalid user size (%s)", path);
      return 0;
    }
    return EngFileOpenReadAndClose(path, 0, buffer, sizeof(UserInfo)) ? 1 : 0;
  }
  if (EngEncryptionIsFileSizeOk(path, int(sizeof(UserInfo))) &&
      EngEncryptionReadFromFileAndDecrypt(path, buffer, sizeof(UserInfo)))
    return 1;
  if (settings.Encryption == 2 && EngFileGetFileSize(path, 0) == sizeof(UserInfo) &&
      EngFileOpenReadAndClose(path, 0, buffer, sizeof(UserInfo)) && IsAcceptedVersion(buffer->Version))
    return 1;

  // Neither form of a current profile: perhaps a file of the older version.
  auto fail = [&]() {
    if (probe)
      DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "Could not load user file (%s)", path);
    else
      DebugError(ENG_FN, "Could not load user file (%s)", path);
    return char(0);
  };
  if (!settings.Convert)
    return fail();
  SetUserInfoForNewUser(buffer, name, 1, nullptr);
  if (!settings.Convert(name, path, buffer, sizeof(UserInfo), settings.ConvertContext))
    return fail();
  // The old file stays as the backup; it is replaced only once the copy is whole, and the profile is
  // written over the old file atomically, so a failure at any step leaves the player's data on disk.
  std::string backup = std::string(path) + ".bak";
  if (!EngFileCopyFile(path, backup.c_str(), 0))
    return fail();
  if (!EngEncryptionEncryptAndWriteToFile(path, buffer, int(sizeof(UserInfo)), ENG_FILE_MODE_PRIVATE))
    return fail();
  if (!EngEncryptionReadFromFileAndDecrypt(path, buffer, sizeof(UserInfo)))
  {
    DebugError(ENG_FN, "Could not load the converted user file for user %s.", name);
    return fail();
  }
  DebugInfoFn(ENG_FN, "Converted old user file for user %s.", name);
  return 1;
}

char UserClass::LoadUser(const char* name, char probe, char* outAlwaysLoad, char* outCountry, char* outCreatedNew)
{
  if (outCreatedNew)
    *outCreatedNew = 0;
  if (!name || !*name)
  {
    DebugError(ENG_FN, "No name");
    return 0;
  }
  char path[USER_PATH_SIZE];
  if (!UserGetUserFileName(name, path, ".usr"))
    return 0;
  if (!EngFileExists(path, 0))
  {
    if (!probe)
      DebugError(ENG_FN, "User file does not exist <%s>", path);
    return 0;
  }
  if (settings.Ready != 1)
    DebugError(ENG_FN, "User module is not setup.");
  UserInfo* buffer = static_cast<UserInfo*>(EngMalloc(sizeof(UserInfo), ENG_FN, 1));
  if (!buffer)
    return 0;
  memset(buffer, 0, sizeof(UserInfo));
  char ok = ReadProfileFile(name, path, buffer, probe);
  if (ok && !IsAcceptedVersion(buffer->Version))
  {
    DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "Invalid version in user file (%f not %f) (%s)", double(buffer->Version),
                double(USER_FILE_VERSION), path);
    ok = 0;
  }
  if (ok)
  {
    if (outAlwaysLoad)
      *outAlwaysLoad = char(buffer->Options.AlwaysLoad);
    if (outCountry)
      memcpy(outCountry, buffer->Country, 3);
  }
  if (!ok || probe)
  {
    EngFree(buffer, 0, ENG_FN);
    return ok;
  }
  memcpy(info, buffer, sizeof(UserInfo));
  EngFree(buffer, 0, ENG_FN);
  info->Name[USER_NAME_SIZE - 1] = 0;
  info->Country[2] = 0;
  // A profile without an id (written by hand or by another program) would have every high score it
  // makes refused; it gets one now, kept by the save below.
  if (info->UserId == 0)
  {
    info->UserId = NewUserId();
    DebugWarningFn(ENG_FN, "Profile <%s> had no player id: given %u.", name, unsigned(info->UserId));
  }
  CopyText(nameForFiles, name, sizeof(nameForFiles));
  loaded = 1;
  NewAccount();
  account->LoadFromUserFileIfExists(nameForFiles);
  // The save names the player in the start-up settings at once (when this object remembers), so a
  // program killed at any later moment still offers to continue with this player.
  Save(0);
  return 1;
}

char UserClass::Save(char updateVersion)
{
  if (!loaded)
    return 0;
  CheckRenameNeededForUserAccountNameChange();
  char path[USER_PATH_SIZE];
  if (!UserGetUserFileName(nameForFiles, path, ".usr"))
  {
    DebugError(ENG_FN, "Could not set filename");
    return 0;
  }
  if (remember)
  {
    CopyText(ResolutionGetSettings()->lastPlayerName, nameForFiles, sizeof(ResolutionSettings::lastPlayerName));
    ResolutionSaveSettings();
  }
  if (updateVersion)
    WriteVersionText();
  if (settings.Ready != 1)
    DebugError(ENG_FN, "User module not setup.");
  if (settings.Encryption != 0)
  {
    if (!EngEncryptionEncryptAndWriteToFile(path, info, int(sizeof(UserInfo)), ENG_FILE_MODE_PRIVATE))
    {
      DebugError(ENG_FN, "Error writing to user file");
      return 0;
    }
  }
  else if (!EngFileSaveAtomically(path, info, sizeof(UserInfo), ENG_FILE_MODE_PRIVATE))
  {
    DebugError(ENG_FN, "Could not write to user file");
    return 0;
  }
  SaveAccount();
  return 1;
}

void UserClass::SetDefaultOptions()
{
  memset(&info->Options, 0, sizeof(info->Options));
  WriteVersionText();
  UserInfoSetDefaults(game, info);
  if (GetGameVersion(nullptr) <= 0)
    DebugErrorCode(ENG_FN, IERR);
  DeleteAccount();
}

void UserClass::SetUserInfoForNewUser(UserInfo* out, const char* name, char noCountry, const UserInfo* countryFrom)
{
  memset(out, 0, sizeof(UserInfo));
  out->Version = USER_FILE_VERSION;
  out->UserId = NewUserId();
  CopyText(out->Name, name ? name : "", sizeof(out->Name));
  if (!noCountry)
  {
    if (countryFrom)
      memcpy(out->Country, countryFrom->Country, sizeof(out->Country));
    else
    {
      DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "Warning: create_new: No country");
      strcpy(out->Country, "US");
    }
    out->Country[2] = 0;
  }
  UserInfoSetDefaults(game, out);
}

char UserClass::CreateNewUser(const char* displayName, const char* countryCode, char ignored,
                              const char* nameForFiles_)
{
  (void)ignored;
  // Names also come from the online service: a bad one is refused, the program goes on.
  const char* files = nameForFiles_ && *nameForFiles_ ? nameForFiles_ : displayName;
  if (!displayName || !countryCode || strlen(displayName) >= USER_NAME_SIZE || strlen(countryCode) >= 3 ||
      !UserIsNameUsableForFiles(files))
  {
    DebugError(ENG_FN, "Invalid name or country");
    return 0;
  }
  SetDefaultOptions();
  info->Version = USER_FILE_VERSION;
  info->UserId = NewUserId();
  CopyText(nameForFiles, files, sizeof(nameForFiles));
  CopyText(info->Name, displayName, sizeof(info->Name));
  memset(info->Country, 0, sizeof(info->Country));
  CopyText(info->Country, countryCode, sizeof(info->Country));
  NewAccount();
  loaded = 1;
  return 1;
}

char UserClass::AlwaysLoadThisUser(char on)
{
  if (!loaded || !info->Name[0] || info->UserId == 0)
  {
    DebugError(ENG_FN, "User not loaded.");
    return 0;
  }
  info->Options.AlwaysLoad = on ? 1 : 0;
  return 1;
}

const char* UserClass::GetDisplayName(char check)
{
  if (check && !info->Name[0])
    DebugError(ENG_FN, "No display name set.");
  return info->Name;
}

static char SetNameField(char* field, const char* name, const char* fn)
{
  if (!name || !*name)
  {
    DebugErrorCode(fn, BAPA);
    return 0;
  }
  if (strlen(name) >= USER_NAME_SIZE)
    DebugWarningFn(fn, "Name too long: '%s'.", name);
  CopyText(field, name, USER_NAME_SIZE);
  return 1;
}

char UserClass::SetDisplayName(const char* name) { return SetNameField(info->Name, name, ENG_FN); }
char UserClass::SetNameForFiles(const char* name) { return SetNameField(nameForFiles, name, ENG_FN); }

const char* UserClass::GetNameForFiles(char check)
{
  if (check && !nameForFiles[0])
    DebugError(ENG_FN, "No name for files set.");
  return nameForFiles;
}

char* UserClass::GetFileName(const char* extension)
{
  if (!nameForFiles[0])
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  return UserClass_GetFileNameForUserName(nameForFiles, extension);
}

float UserClass::GetGameVersion(const UserInfo* record)
{
  const UserInfo* r = record ? record : info;
  char text[sizeof(r->GameVersion) + 1];
  CopyText(text, r->GameVersion, sizeof(text));
  if (!text[0])
  {
    DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "No game version set.");
    return 0;
  }
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (*end)
  {
    DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "Bad game version: %s", text);
    return 0;
  }
  if (v <= 0)
  {
    DebugErrorCode(ENG_FN, OPFA);
    return 0;
  }
  return float(v) / 1000.0f;
}

char UserClass::UpdateCountryCode(const char* code)
{
  if (!code || !*code)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!info->Name[0])
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  memset(info->Country, 0, sizeof(info->Country));
  CopyText(info->Country, code, sizeof(info->Country));
  if (account)
    account->UpdateCountryCode(info->Country);
  return 1;
}

char UserClass::PrepareForSleep(char sleeping)
{
  if (sleeping)
    SaveAccount();
  return 1;
}

char UserClass::SaveAccount()
{
  // Without an online account (no user name yet) there is nothing to save.
  if (!loaded || !account || !account->GetRecord().userName[0])
    return 0;
  return account->SaveToUserFile(info->Name, nameForFiles);
}

char UserClass::DoesUserFileExist(const char* name)
{
  if (!name || !*name)
  {
    DebugError(ENG_FN, "No name_for_files");
    return 0;
  }
  char path[USER_PATH_SIZE];
  return UserGetUserFileName(name, path, ".usr") && EngFileExists(path, 0) ? 1 : 0;
}

// =====================================================================================================
// 5. Renaming and deleting a player's files
// =====================================================================================================
// The files of exactly this player among the listed names: name + one of the players' extensions,
// compared exactly ("Ann.B.usr" is not a file of "Ann").
static std::vector<std::string> FilesOfPlayer(const char* name)
{
  std::vector<std::string> found;
  size_t n = strlen(name);
  for (const std::string& file : UserListUsersFolder())
  {
    if (file.compare(0, n, name) != 0)
      continue;
    for (const char* ext : UserFileExtensions)
      if (file.compare(n, std::string::npos, ext) == 0)
        found.push_back(file.substr(n));
  }
  return found;
}

char UserRenameUser(const char* oldName, const char* newName)
{
  if (!oldName || !*oldName || !newName || !*newName)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (strcmp(oldName, newName) == 0)
  {
    DebugError(ENG_FN, "Names are the same.");
    return 0;
  }
  char oldPath[USER_PATH_SIZE], newPath[USER_PATH_SIZE];
  if (!UserGetUserFileName(oldName, oldPath, ".usr") || !UserGetUserFileName(newName, newPath, ".usr"))
    return 0;
  if (!EngFileExists(oldPath, 0))
  {
    DebugError(ENG_FN, "Old user <%s> does not exist.", oldName);
    return 0;
  }
  // The file layer finds names regardless of case: a new name that differs only in case is another
  // player's name too.
  if (EngFileExists(newPath, 0) || (strcasecmp(oldName, newName) != 0 && UserNameClashes(newName)))
  {
    DebugError(ENG_FN, "New user <%s> exists.", newName);
    return 0;
  }
  char ok = 1;
  for (const std::string& ext : FilesOfPlayer(oldName))
  {
    UserGetUserFileName(oldName, oldPath, ext.c_str());
    UserGetUserFileName(newName, newPath, ext.c_str());
    EngFileDeleteIfExists(newPath, 0);
    if (!EngFileMoveFile(oldPath, newPath))
    {
      DebugError(ENG_FN, "Could not move <%s> to <%s>", oldPath, newPath);
      ok = 0;
    }
  }
  return ok;
}

char UserDeleteUser(const char* name, char reset)
{
  if (!name || !*name)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  char path[USER_PATH_SIZE];
  if (!UserGetUserFileName(name, path, ".usr") || !EngFileExists(path, 0))
  {
    DebugError(ENG_FN, "User <%s> does not exist.", name);
    return 0;
  }
  if (reset)
  {
    DebugInfoFn(ENG_FN, "Reseting user %s", name);
    EngFileDelete(path, 1);
  }
  else
  {
    DebugInfoFn(ENG_FN, "Deleting user %s", name);
    for (const std::string& ext : FilesOfPlayer(name))
      if (UserGetUserFileName(name, path, ext.c_str()))
        EngFileDelete(path, 1);
  }
  if (settings.Deleted)
    settings.Deleted(name, reset, settings.DeletedContext);
  return 1;
}

void UserDeleteUserExtraFiles(Game* game, const char* name, char reset)
{
  (void)game;
  if (reset || !name || !*name || !IsFileNameSafe(name))
    return;
  // The files named "<name>_...": the player's league, tournament and controls beside the profile, their
  // bat and table designs ("Bats", "Tables") and the textures painted for them ("TexOut"). No player's
  // name holds a "_", so the prefix is theirs alone.
  const std::string prefix = std::string(name) + "_";
  for (const char* sub : {USERS_SUB_FOLDER, "Bats", "Tables", "TexOut"})
  {
    const std::string folder = PrefFolderGetSubFolder(sub, 0);
    if (folder.size() < strlen(sub) + 1 || folder.compare(folder.size() - strlen(sub), std::string::npos, sub) != 0)
      continue;  // not that folder (the main one stands in for a bad name): nothing of the player's there
    for (const std::string& file : ListFolder(folder.c_str()))
      if (file.size() >= prefix.size() && strncasecmp(file.c_str(), prefix.c_str(), prefix.size()) == 0)
        EngFileDelete((folder + "/" + file).c_str(), 1);
  }
  // The second bat's controls as earlier versions named them: the player's unless "<name> (2)" is a
  // player of its own, whose file it then is.
  const std::string secondBat = std::string(name) + " (2)";
  if (!UserNameClashes(secondBat.c_str()))
    EngFileDelete((std::string(UserGetUsersFolder(1)) + "/" + secondBat + "_Controllers.csc").c_str(), 1);
}
