// UserAccount.cpp - what a profile does with the rest of the game: handing a loaded or created profile
// to the running game, the player's photo, the link to the online account (account set-up, renaming
// the player's files after the account's name) and the main profile behind an interface.
#include "User.h"

#include "Account.h"
#include "AccountWeb.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "PlayersScene.h"
#include "MWin.h"
#include "ZorvikScreenIds.h"
#include "MenuScreens.h"

#include <cstring>
#include <strings.h>

namespace
{
void (*afterLoadedHook)() = nullptr;

// The account's user name when the profile's files are named after it (else null).
const char* AccountNameForFiles(Account* account)
{
  if (!account || !account->IsSetup() || !account->IsNameUsedForFilenames())
    return nullptr;
  const char* name = account->GetUserNameA();
  if (!name || !*name)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  return name;
}

// Writes data to name's ".png" in the players' folder (replacing it); false when it could not.
bool WritePhoto(const char* name, const unsigned char* data, unsigned size)
{
  char path[1025];
  if (!name || !*name || !UserGetUserFileName(name, path, ".png"))
    return false;
  if (!EngFileSaveAtomically(path, data, size))
  {
    DebugError(ENG_FN, "Could not write the photo <%s>", path);
    return false;
  }
  return true;
}

void DeletePhoto(const char* name)
{
  char path[1025];
  if (name && *name && UserGetUserFileName(name, path, ".png"))
    EngFileDeleteIfExists(path, 0);
}

// The text handed to the account selection screen (it lives until the next hand-over).
char connectName[USER_NAME_SIZE];
}  // namespace

void UserSetAfterLoadedHook(void (*hook)()) { afterLoadedHook = hook; }

char UserIsNameUsableForFiles(const char* name)
{
  if (!name || !*name || strlen(name) >= USER_NAME_SIZE || !EngFileIsNameSafe(name) || strchr(name, '_'))
    return 0;
  for (const char* p = name; *p; ++p)
    if ((unsigned char)*p < 32)
      return 0;
  // A name that ends in one of the players' file extensions would pass for another player's files.
  const size_t n = strlen(name);
  for (const char* ext : UserFileExtensions)
    if (n >= strlen(ext) && strcasecmp(name + n - strlen(ext), ext) == 0)
      return 0;
  return n < 4 || strcasecmp(name + n - 4, ".bak") != 0 ? 1 : 0;
}

void UserClass::AfterLoaded(char isNew, char keepOnScreen)
{
  if (isNew)
    Save(1);
  if (game)
    PlayersOf(game).AfterUserLoaded(isNew, keepOnScreen);
  if (afterLoadedHook)
    afterLoadedHook();
}

char UserClass::UpdatePhotoFromFile(const char* pictureFile, const char* otherName)
{
  if (!info->Name[0] || !nameForFiles[0])
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  const char* other = otherName && *otherName && strcmp(otherName, nameForFiles) != 0 ? otherName : nullptr;
  if (pictureFile && *pictureFile)
  {
    unsigned size = 0;
    unsigned char* png = Account_GetPngDataFromPhoto(pictureFile, &size);
    if (png && size)
    {
      bool ok = WritePhoto(nameForFiles, png, size);
      if (other)
        ok = WritePhoto(other, png, size) && ok;
      if (account)
        account->UpdateAvatar(ok ? "png" : nullptr);
    }
    else
    {
      DebugError(ENG_FN, "Could not get png data.");
      if (account)
        account->UpdateAvatar(nullptr);
    }
    if (png)
      EngFree(png, 0, ENG_FN);
    return 1;
  }
  DeletePhoto(nameForFiles);
  DeletePhoto(other);
  if (account)
    account->UpdateAvatar(nullptr);
  return 1;
}

char UserClass::ConnectToOnlineAccount()
{
  if (!loaded || !nameForFiles[0])
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  char name[USER_NAME_SIZE];
  memcpy(name, nameForFiles, sizeof(name));
  // The running game writes its player record into the profile before it goes.
  if (game && PlayersOf(game).IsUserLoaded())
    PlayersOf(game).SaveUser(0);
  else
    Save(0);
  Unload();
  return UserConnectToOnlineAccount(game, name);
}

void UserClass::CheckRenameNeededForUserAccountNameChange()
{
  const char* accountName = AccountNameForFiles(account);
  if (!accountName)
    return;
  if (strcmp(info->Name, nameForFiles) != 0)
  {
    DebugError(ENG_FN, "Name for files '%s' was not the display name '%s.", nameForFiles, info->Name);
    SetDisplayName(nameForFiles);
  }
  if (strcmp(accountName, nameForFiles) == 0)
    return;
  // The account's name comes from the service: it names files only when the players' rules allow it.
  if (!UserIsNameUsableForFiles(accountName))
  {
    DebugError(ENG_FN, "Account name <%s> cannot name the player's files.", accountName);
    return;
  }
  char newName[USER_NAME_SIZE];
  strncpy(newName, accountName, sizeof(newName) - 1);
  newName[sizeof(newName) - 1] = 0;
  if (!UserRenameUser(nameForFiles, newName))
    return;
  SetNameForFiles(newName);
  SetDisplayName(newName);
  const char* code = account->GetRecord().countryCode;
  if (code && code[0])
  {
    memset(info->Country, 0, sizeof(info->Country));
    memcpy(info->Country, code, strnlen(code, sizeof(info->Country) - 1));
  }
}

UserClass* UserFromMWinIfLoaded(MWin* mwin)
{
  return mwin ? PlayersOf(mwin->GetGame(1)).User() : nullptr;
}

UserClass* UserFromMWin(MWin* mwin)
{
  if (!mwin)
    DebugFatal(ENG_FN, "No mwinp.");
  UserClass* user = UserFromMWinIfLoaded(mwin);
  if (!user)
    DebugFatal(ENG_FN, "No user.");
  return user;
}

UserInfo* UserInfoFromMWin(MWin* mwin) { return UserFromMWin(mwin)->GetInfo(); }

char UserConnectToOnlineAccount(Game* game, const char* name)
{
  if (!name || !*name)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  MenuScreens* screens = PlayersOf(game).Screens();
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  strncpy(connectName, name, sizeof(connectName) - 1);
  connectName[sizeof(connectName) - 1] = 0;
  screens->GoToScreen(SCREEN_aNSL, connectName);
  return 1;
}

char UserCreateOrUpdateUserFromNetworkAccount(Game* game, const char* userName, const char* oldName, char accountType,
                                              const char* passwordHash, const char* extraId, const char* email,
                                              const char* countryCode, const char* photoFile, char verified)
{
  if (!game || !userName || !*userName || !email || !*email || !countryCode)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  UserClass* user = PlayersOf(game).User();
  if (!user)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  // The name comes from the service: it becomes a file name only when it cannot leave the players'
  // folder nor pass for another player's files.
  if (!UserIsNameUsableForFiles(userName) || (oldName && *oldName && !UserIsNameUsableForFiles(oldName)))
  {
    DebugError(ENG_FN, "Refused account name <%s> for the player's files.", userName);
    return 0;
  }
  if (user->IsLoaded())
  {
    DebugErrorCode(ENG_FN, EngFourCC("ALSU"));
    user->Unload();
  }
  const bool exists = user->DoesUserFileExist(userName) != 0;
  if (oldName && *oldName)
  {
    if (exists && strcmp(oldName, userName) != 0)
    {
      if (MWin* mwin = PlayersOf(game).Window())
      {
        mwin->PopupSetNextAsError();
        mwin->PopupMessageForTime(userName, "This player already exists.", 3.0, 0);
      }
      return 0;
    }
    if (user->LoadUser(oldName, 1, nullptr, nullptr, nullptr))
      user->LoadUser(oldName, 0, nullptr, nullptr, nullptr);
  }
  if (!user->IsLoaded() && exists && user->LoadUser(userName, 1, nullptr, nullptr, nullptr))
    user->LoadUser(userName, 0, nullptr, nullptr, nullptr);
  char isNew = 0;
  if (!user->IsLoaded())
  {
    // A profile file of that name that cannot be read stays on disk: nothing the player saved is lost.
    if (exists)
    {
      DebugError(ENG_FN, "The player file of <%s> cannot be read: not replaced.", userName);
      return 0;
    }
    if (!user->CreateNewUser(userName, countryCode, 0, nullptr))
      return 0;
    isNew = 1;
  }
  user->UpdatePhotoFromFile(photoFile, nullptr);
  if (Account* account = user->GetAccount())
    account->SetupFromNetworkAccount(_AccountType(accountType), userName, passwordHash, extraId, email, countryCode,
                                     verified);
  else
    DebugErrorCode(ENG_FN, IERR);
  user->AfterLoaded(isNew, 0);
  return 1;
}
