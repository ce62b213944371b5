// Config.dat and the check of the options file.
#include "StartupFixture.h"

#include "Config.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

using ConfigFile = StartupFixture;

namespace
{
// Makes the bytes of a settings file. Fields not named here stay zero, and the values are chosen
// to differ from the defaults (musicOn 0 against 1, batTexture[1] 3 against 255, musicVolume 0
// against 80), so a test can tell a loaded record from a default one.
std::string ConfigBytes(float version, int32_t song)
{
  ConfigSettings c;
  memset(&c, 0, sizeof(c));
  c.version = version;
  c.currentSong = song;
  c.musicOn = 0;
  c.batTexture[1] = 3;
  // The length is passed because the record holds zero bytes, at which a plain C string would end.
  return std::string(reinterpret_cast<const char*>(&c), sizeof(c));
}
}  // namespace

TEST_F(ConfigFile, OnlyAWholeFileOfVersion3Loads)
{
  struct Case
  {
    const char* name;
    // Two values are markers, not contents: "<folder>" puts a directory in the file's place, and
    // an empty string means no file at all. Other values are written as they stand.
    std::string bytes;
    char loads;
    const char* logged;  // what the log tells of a file that is not used (null: nothing)
    bool setAside;       // kept as Config.dat.bad (the next save starts a new file)
  };
  const Case cases[] = {
    {"312 bytes", ConfigBytes(3.0f, 7), 1, nullptr, false},
    {"311 bytes", ConfigBytes(3.0f, 7).substr(0, 311), 0, "Settings file of the wrong size (311 bytes): defaults used", true},
    {"313 bytes", ConfigBytes(3.0f, 7) + 'x', 0, "Settings file of the wrong size (313 bytes): defaults used", true},
    {"version 2.9", ConfigBytes(2.9f, 7), 0, "Settings file of version 2.9, not 3: defaults used", true},
    {"a folder", "<folder>", 0, "Settings file <", false},
    {"no file", "", 0, nullptr, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ConfigBuildFileName();
    std::filesystem::remove(ConfigGetFileName());
    if (c.bytes == "<folder>")
      std::filesystem::create_directories(ConfigGetFileName());
    else if (!c.bytes.empty())
      TestWriteFile(ConfigGetFileName(), c.bytes);
    // Defaults first and the log emptied last, so what is checked below comes from this load
    // alone.
    ConfigSetDefaults();
    TestClearLog();
    char loaded = ConfigLoadSettings();
    EXPECT_EQ(loaded, c.loads);
    // Checked both ways: a row without an expected message fails if the load logs a line about the
    // settings file.
    EXPECT_EQ(TestLogContains("Settings file "), c.logged != nullptr);
    if (c.logged)
    {
      EXPECT_TRUE(TestLogContains(c.logged));
    }
    if (c.bytes == "<folder>")
    {
      EXPECT_TRUE(TestLogContains("cannot be read: defaults used, the file is kept"));
    }
    const std::string bad = std::string(ConfigGetFileName()) + ".bad";
    EXPECT_EQ(std::filesystem::exists(bad), c.setAside);
    if (c.setAside)
    {
      EXPECT_EQ(TestReadFile(bad), c.bytes);
      EXPECT_TRUE(TestLogContains(("set aside as <" + bad + ">").c_str()));
    }
    // Nothing may stay behind for the next row, whose own check for a .bad file would find this
    // one. The second removal also takes away the empty folder.
    std::filesystem::remove(bad);
    std::filesystem::remove(ConfigGetFileName());
    if (!loaded)
      ConfigSetDefaults();  // what the game does with a file it cannot use
    const ConfigSettings& s = *ConfigGetSettings();
    EXPECT_EQ(s.currentSong, loaded ? 7 : 0);
    EXPECT_EQ(s.musicOn, loaded ? 0 : 1);
    EXPECT_EQ(s.musicVolume, loaded ? 0 : 80);
    EXPECT_EQ(s.batTexture[1], loaded ? 3 : 255);
    EXPECT_EQ(s.tableTextureSet, loaded ? 0 : 255);
  }
}

TEST_F(ConfigFile, SaveWritesVersion3WhateverTheRecordHeld)
{
  ConfigSetDefaults();
  // A version that a load would refuse, to show that saving writes 3 and does not copy what is in
  // memory.
  ConfigGetSettings()->version = 1.5f;
  ConfigGetSettings()->musicVolume = 55;
  ConfigSaveSettings();
  std::string file = TestReadFile(home + "/Korrin/ZorvikLite/Config.dat");
  // Fatal, because the reads below take bytes up to offset 20 without checking the length.
  ASSERT_EQ(file.size(), 312u);
  float version;
  int32_t volume;
  memcpy(&version, file.data(), 4);
  memcpy(&volume, file.data() + 16, 4);
  EXPECT_EQ(version, 3.0f);
  EXPECT_EQ(volume, 55);
  // Without the cast, a byte of 255 reads as -1 where char is signed.
  EXPECT_EQ((unsigned char)file[20], 255);
  EXPECT_EQ(ConfigLoadSettings(), 1);
}

TEST_F(ConfigFile, AnUnusableOptionsFileIsPutAsideAndAGoodOneKept)
{
  // The phrase has to be set before the lambda below encrypts anything, and the check of the file
  // decrypts with the same one.
  ASSERT_TRUE(EngEncryptionInit("ConfigTestPhrase"));
  auto record = std::make_unique<unsigned char[]>(CONFIG_OPTIONS_RECORD_SIZE);
  // Builds an encrypted options file: the version in the first four bytes, filler in the rest. The
  // encrypted block is 16 bytes longer than the record and belongs to the caller, so it is copied
  // into the string and then freed.
  auto encrypted = [&](float version) {
    memset(record.get(), 0x5a, CONFIG_OPTIONS_RECORD_SIZE);
    memcpy(record.get(), &version, 4);
    void* block = EngEncryptionEncrypt(record.get(), CONFIG_OPTIONS_RECORD_SIZE);
    std::string bytes(static_cast<const char*>(block), CONFIG_OPTIONS_RECORD_SIZE + 16);
    EngFree(block, 1, "ConfigTest");
    return bytes;
  };
  std::string good = encrypted(2.31f);
  struct Case
  {
    const char* name;
    std::string bytes;
    const char* logged;  // null: kept
  };
  // 2.31 is kept while 2.30, just below it, is refused. The cut file is 1000 bytes of the good
  // one, so only its size can be at fault.
  const Case cases[] = {
    {"version 2.31", good, nullptr},
    {"wrong size", good.substr(0, 1000), "Settings.dat of an invalid size: <"},
    {"version 2.30", encrypted(2.30f), "Settings.dat of an incompatible version: <"},
  };
  std::string path = ConfigGetOptionsFileName();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TestClearLog();
    // Removes what the previous row set aside, so the comparison at the end sees this row's file.
    std::remove((path + ".bad").c_str());
    TestWriteFile(path, c.bytes);
    ConfigCheckSettingsFile();
    if (!c.logged)
    {
      // A good file has to stay in place unchanged; the checks for a file set aside do not apply
      // to it.
      EXPECT_EQ(TestReadFile(path), c.bytes);
      continue;
    }
    EXPECT_TRUE(TestLogContains(c.logged));
    EXPECT_FALSE(std::ifstream(path).good());
    // The player's file is not destroyed: it is kept beside, byte for byte.
    EXPECT_EQ(TestReadFile(path + ".bad"), c.bytes);
  }
  // A file that cannot be read (a folder in its place) is kept where it is, not set aside.
  std::remove((path + ".bad").c_str());
  // A directory cannot be made while a file of that name is there.
  std::remove(path.c_str());
  std::filesystem::create_directories(path);
  TestClearLog();
  ConfigCheckSettingsFile();
  EXPECT_TRUE(TestLogContains("cannot be read: kept as it is"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
  std::filesystem::remove(path);

  // No file: nothing happens.
  std::remove(path.c_str());
  TestClearLog();
  ConfigCheckSettingsFile();
  EXPECT_FALSE(TestLogContains("settings.dat"));
}
