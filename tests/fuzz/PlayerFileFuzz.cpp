// PlayerFileFuzz.cpp - libFuzzer target for a player's files in the players' folder: the profile
// (Name.usr, read in its plain form: the decryption in front of it is EncryptedFileFuzz's), a profile of
// the older format (converted on load), and the online account's files beside it (Name.acc, Name.acr).
// The first byte chooses what the rest is:
//   0  patches (GameFuzzSupport.h) over a new player's profile,
//   1  patches over an older-format profile (its version set), which the target scrambles as that
//      format is kept,
//   2  the account record (336 bytes, zeros after the input), encrypted with the game's key,
//   3  the ratings file as it lies on disk.
// A profile the reader accepts must load whole (names terminated), save, and load again; a refused one
// is left on the disk as it was; a converted one keeps the older file as Name.usr.bak.
#include "Account.h"
#include "DesignServices.h"
#include "GameFuzzSupport.h"
#include "PlayerOptions.h"
#include "User.h"

#include <memory>

namespace
{
constexpr const char* kName = "Fuzz";

std::string UserPath(const char* extension)
{
  char path[1100];
  FuzzCheck(UserGetUserFileName(kName, path, extension) != nullptr);
  return path;
}

void Setup()
{
  static const bool ready = [] {
    FuzzGameHome();
    Account_SetupGlobalVariables(1, 1, 0, 0, 2);
    static std::unique_ptr<PlayerOptions> options(new PlayerOptions());
    Design().options[0] = options.get();
    ModulesSettings s{};
    s.Encryption = 0;
    s.Convert = UserConvertUserFile_V2;
    ModulesSetup(&s, nullptr);
    UserGetUsersFolder(1);
    return true;
  }();
  FuzzCheck(ready);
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
  FuzzPutFile(UserPath(".usr"), record.data(), record.size());
}

// Loads the player fully; a profile that loads must save and load again, names terminated.
void Load()
{
  UserClass user(nullptr, "Zorvik", 0);
  char alwaysLoad = 0, country[3] = {};
  const char probed = user.LoadUser(kName, 1, &alwaysLoad, country, nullptr);
  const char loaded = user.LoadUser(kName, 0, nullptr, nullptr, nullptr);
  FuzzCheck(probed == loaded);
  if (!loaded)
    return;
  const UserInfo* info = user.GetInfo();
  FuzzCheck(FuzzTerminated(info->Name) && info->Country[2] == 0);
  FuzzCheck(user.Save(0));
  UserClass again(nullptr, "Zorvik", 0);
  FuzzCheck(again.LoadUser(kName, 0, nullptr, nullptr, nullptr));
}

void RemovePlayerFiles()
{
  for (const char* extension : {".usr", ".usr.bak", ".acc", ".acr"})
    FuzzPutFile(UserPath(extension), nullptr, 0);
}
}  // namespace

// Seeds: a profile and its account files as the game writes them, and an older-format profile's head.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (!FuzzSeedFolder())
    return 0;
  Setup();
  RemovePlayerFiles();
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
    RemovePlayerFiles();
    return NewProfile();
  }();
  RemovePlayerFiles();
  const uint8_t* rest = data + 1;
  const size_t restSize = size - 1;
  switch (data[0] % 4)
  {
    case 0:
    {
      std::vector<uint8_t> record = profile;
      FuzzApplyPatches(rest, restSize, record);
      PutProfile(record);
      break;
    }
    case 1:
    {
      std::vector<uint8_t> old(USER_V2_FILE_SIZE, 0);
      memcpy(old.data(), &USER_FILE_VERSION_V2, 4);
      FuzzApplyPatches(rest, restSize, old);
      UserUnscrambleData_V2(old.data(), unsigned(old.size()));  // the scrambling is its own inverse
      PutProfile(old);
      Load();
      if (FuzzFileBytes(UserPath(".usr.bak")).size() == USER_V2_FILE_SIZE)
        FuzzCheck(FuzzFileBytes(UserPath(".usr")).size() != USER_V2_FILE_SIZE);
      return 0;
    }
    case 2:
    {
      std::vector<uint8_t> record(sizeof(_AccountRecord), 0);
      memcpy(record.data(), rest, std::min(restSize, record.size()));
      PutProfile(profile);
      FuzzCheck(EngEncryptionEncryptAndWriteToFile(UserPath(".acc").c_str(), record.data(), int(record.size())) != 0);
      break;
    }
    default:
      PutProfile(profile);
      FuzzPutFile(UserPath(".acr"), rest, restSize);
      break;
  }
  Load();
  return 0;
}
