// GameAccount.h - a player's online account in a test home, for the end-to-end tests that log in.
#pragma once

#include "Account.h"
#include "ComputerData.h"
#include "EngPrefFolder.h"
#include "Main.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The player's online account, as the account screens leave it after a sign-in: the account file in the
// home's players' folder. Written by a child process, whose key, data folder and account settings are
// its own (this process's stay as the other tests left them).
inline bool GameWriteAccount(const std::string& home, const char* player)
{
  const pid_t pid = fork();
  if (pid == 0)
  {
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    GameFileEncryptionInit();
    PrefFolderSetFolderName(MainGetShortName());
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
    Account account(nullptr, "Zorvik");
    const bool ok = account.SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, player, "HASH", nullptr, "tester@example.com", "GB", 1) &&
                    account.SaveToUserFile(player, player);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
