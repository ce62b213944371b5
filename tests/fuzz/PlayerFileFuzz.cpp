// PlayerFileFuzz.cpp - libFuzzer target for a player's files in the players' folder: the profile
// (Name.usr, read in its plain form: the decryption in front of it is EncryptedFileFuzz's), a profile of
// the older format (converted on load), and the online account's files beside it (Name.acc, Name.acr).
// The first byte chooses what the rest is:
//   0  patches (GameFuzzSupport.h) over a new player's profile,
//   1  patches over an older-format profile (its version set, plain),
//   2  the account record (336 bytes, zeros after the input), encrypted with the game's key,
//   3  the ratings file as it lies on disk.
// Every profile is probed as the player screens do; on the slow road (FuzzFullRoundTrip) one the
// reader accepts must load whole (names terminated), save, and load again. An older profile is converted in memory
// by the game's converter; on the slow road it lies scrambled on the disk and is converted on load, the
// older file kept as Name.usr.bak. The account files are read, saved and read again by the account's
// own reader; on the slow road through the whole profile load. The profile is written over the same
// file each time and the readers are made once: a profile is 785,904 bytes, and fresh pages for it on
// every input set the pace (a few runs a second instead of hundreds).
#include "Account.h"
#include "DesignServices.h"
#include "GameFuzzSupport.h"
#include "PlayerOptions.h"
#include "User.h"

#include <memory>

namespace
{
constexpr const char* kName = "Fuzz";

std::string UserPath(const char* extension, const char* name = kName)
{
  char path[1100];
  FuzzCheck(UserGetUserFileName(name, path, extension) != nullptr);
  return path;
}

void RemoveFiles(std::initializer_list<const char*> extensions, const char* name = kName)
{
  for (const char* extension : extensions)
    unlink(UserPath(extension, name).c_str());
}

// encryption 0 reads the profile in its plain form only; 2 also reads an encrypted one and converts an
// older one (the game's own setting, 1, would refuse the plain form the target writes).
void SetEncryption(char encryption)
{
  ModulesSettings s{};
  s.Encryption = encryption;
  s.Convert = UserConvertUserFile_V2;
  ModulesSetup(&s, nullptr);
}

void Setup()
{
  static const bool ready = [] {
    FuzzGameHome();
    Account_SetupGlobalVariables(1, 1, 0, 0, 2);
    static std::unique_ptr<PlayerOptions> options(new PlayerOptions());
    Design().options[0] = options.get();
    SetEncryption(0);
    UserGetUsersFolder(1);
    return true;
  }();
  FuzzCheck(ready);
}

// The readers, made once (each holds a profile's worth of memory).
UserClass& Reader(int which)
{
  static UserClass* readers[2] = {new UserClass(nullptr, "Zorvik", 0), new UserClass(nullptr, "Zorvik", 0)};
  return *readers[which];
}

// A new player's profile as the game writes it.
std::vector<uint8_t> NewProfile()
{
  UserClass user(nullptr, "Zorvik", 0);
  FuzzCheck(user.CreateNewUser(kName, "GB", 0, nullptr));
  FuzzCheck(user.Save(1));
  const UserInfo* info = user.GetInfo();
  const auto* bytes = reinterpret_cast<const uint8_t*>(info);
  return std::vector<uint8_t>(bytes, bytes + sizeof(UserInfo));
}

void PutProfile(const std::vector<uint8_t>& record)
{
  FuzzOverwriteFile(UserPath(".usr"), record.data(), record.size());
}

// The profile's reader: on the quick road the probe the player screens make (the file read and
// checked, nothing kept); on the slow road the player is loaded fully (names terminated, the account
// files read, the profile saved), the probe must agree, and the profile saved must load again.
void Load(bool full)
{
  UserClass& user = Reader(0);
  char alwaysLoad = 0, country[3] = {};
  const char probed = user.LoadUser(kName, 1, &alwaysLoad, country, nullptr);
  if (!full)
    return;
  const char loaded = user.LoadUser(kName, 0, nullptr, nullptr, nullptr);
  FuzzCheck(probed == loaded);
  if (!loaded)
    return;
  const UserInfo* info = user.GetInfo();
  FuzzCheck(FuzzTerminated(info->Name) && info->Country[2] == 0);
  FuzzCheck(user.Save(0));
  // An account whose name differs (and may name files) takes the player's files over to its name.
  const std::string name = user.GetNameForFiles(0);
  FuzzCheck(Reader(1).LoadUser(name.c_str(), 0, nullptr, nullptr, nullptr));
  if (name != kName)
    RemoveFiles({".usr", ".usr.bak", ".acc", ".acr"}, name.c_str());
}

// The account's files as the profile load reads them; one that is taken saves and reads back.
void LoadAccount()
{
  Account account(nullptr, "Zorvik");
  if (!account.LoadFromUserFileIfExists(kName))
    return;
  FuzzCheck(FuzzTerminated(account.GetRecord().userName));
  if (!account.GetUserNameA() || !account.GetUserNameA()[0])
    return;
  FuzzCheck(account.SaveToUserFile(kName, kName));
  Account again(nullptr, "Zorvik");
  FuzzCheck(again.LoadFromUserFileIfExists(kName));
}

}  // namespace

// Seeds: a profile and its account files as the game writes them, and an older-format profile's head.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (!FuzzSeedFolder())
    return 0;
  Setup();
  RemoveFiles({".usr", ".usr.bak", ".acc", ".acr"});
  std::vector<uint8_t> profile = NewProfile();
  // Only what differs from the record the target starts from goes into the seed.
  const std::vector<uint8_t> start = profile;
  UserInfo* info = reinterpret_cast<UserInfo*>(profile.data());
  info->PlayTime = 4321;
  info->Stats.Speed[5].GamesWon = 7;
  std::vector<uint8_t> diff(profile.size(), 0);
  for (size_t i = 0; i < profile.size(); ++i)
    diff[i] = profile[i] != start[i] ? profile[i] : 0;
  FuzzWriteSeed("profile.pat", 0, FuzzPatchesOf(diff));
  std::vector<uint8_t> old(64, 0);
  memcpy(old.data() + 4, "Oldtimer", 8);
  FuzzWriteSeed("older.pat", 1, FuzzPatchesOf(old));
  {
    UserClass user(nullptr, "Zorvik", 0);
    FuzzCheck(user.LoadUser(kName, 0, nullptr, nullptr, nullptr));
    Account* account = user.GetAccount();
    FuzzCheck(account != nullptr);
    FuzzCheck(account->SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, kName, "", "", "fuzz@example.org", "GB", 1));
    FuzzCheck(account->SetCurrentRoomAndGameType("Lobby", 1));
    FuzzCheck(user.Save(0));
  }
  _AccountRecord record{};
  FuzzCheck(EngEncryptionReadFromFileAndDecrypt(UserPath(".acc").c_str(), &record, sizeof record) != 0);
  FuzzWriteSeed("account.rec", 2, std::string(reinterpret_cast<const char*>(&record), sizeof record));
  FuzzWriteSeed("ratings.acr", 3, FuzzFileBytes(UserPath(".acr")));
  exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Setup();
  if (size == 0)
    return 0;
  static const std::vector<uint8_t> profile = [] {
    RemoveFiles({".usr", ".usr.bak", ".acc", ".acr"});
    return NewProfile();
  }();
  const bool full = FuzzFullRoundTrip(data, size, 64);
  const uint8_t* rest = data + 1;
  const size_t restSize = size - 1;
  RemoveFiles({".usr.bak", ".acc", ".acr"});
  switch (data[0] % 4)
  {
    case 0:
    {
      static std::vector<uint8_t> record;
      record = profile;
      FuzzApplyPatches(rest, restSize, record);
      PutProfile(record);
      Load(full);
      break;
    }
    case 1:
    {
      static std::vector<uint8_t> old(USER_V2_FILE_SIZE);
      std::fill(old.begin(), old.end(), uint8_t(0));
      memcpy(old.data(), &USER_FILE_VERSION_V2, 4);
      FuzzApplyPatches(rest, restSize, old);
      if (!full)
      {
        float version;
        memcpy(&version, old.data(), 4);
        static std::unique_ptr<UserInfo> converted(new UserInfo);
        if (UserIsVersion_V2(version) && UserConvertUserData_V2(old.data(), converted.get()))
          FuzzCheck(FuzzTerminated(converted->Name));
        break;
      }
      UserUnscrambleData_V2(old.data(), unsigned(old.size()));  // the scrambling is its own inverse
      FuzzPutFile(UserPath(".usr"), old.data(), old.size());
      SetEncryption(2);
      Load(true);
      SetEncryption(0);
      if (FuzzFileBytes(UserPath(".usr.bak")).size() == USER_V2_FILE_SIZE)
        FuzzCheck(FuzzFileBytes(UserPath(".usr")).size() != USER_V2_FILE_SIZE);
      break;
    }
    case 2:
    {
      std::vector<uint8_t> record(sizeof(_AccountRecord), 0);
      memcpy(record.data(), rest, std::min(restSize, record.size()));
      FuzzCheck(EngEncryptionEncryptAndWriteToFile(UserPath(".acc").c_str(), record.data(), int(record.size())) != 0);
      break;
    }
    default:
      FuzzPutFile(UserPath(".acr"), rest, restSize);
      break;
  }
  if (data[0] % 4 >= 2)
  {
    if (full)
    {
      PutProfile(profile);
      Load(true);
    }
    else
      LoadAccount();
  }
  return 0;
}
