// PlayerFilesTest.h - the start the tests of the player files share: a preference folder of the test's
// own (numbered per test, so no test meets another's files), the files' key, the account settings of a
// game on one computer, blank options for player 1 of the running game, and the file modules with
// encryption (and, when asked, the conversion of player files of the older version).
#pragma once

#include "Account.h"
#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngPrefFolder.h"
#include "PlayerOptions.h"
#include "User.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

class PlayerFilesTest : public testing::Test
{
protected:
  // Call as ASSERT_NO_FATAL_FAILURE(SetUpPlayerFiles(...)) from SetUp.
  void SetUpPlayerFiles(const std::string& folderName, const char* key, bool convertOlderFiles)
  {
    PrefFolderSetFolderName((folderName + std::to_string(++runs)).c_str());
    ASSERT_TRUE(EngEncryptionInit(key));
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
    options = std::make_unique<PlayerOptions>();
    memset(options.get(), 0, sizeof(PlayerOptions));
    Design().options[0] = options.get();
    ModulesSettings s{};
    s.Encryption = 1;
    if (convertOlderFiles)
      s.Convert = UserConvertUserFile_V2;
    ModulesSetup(&s, nullptr);
  }
  void TearDown() override { Design().options[0] = nullptr; }

  static inline int runs = 0;
  std::unique_ptr<PlayerOptions> options;
};
