// SessionLinkHost.h - the game's side of the session's link (NetworkGameHost) for tests: an account, a
// player's network settings, and the session changes it is told of.
#pragma once

#include "Account.h"
#include "MpOptions.h"
#include "NetworkGame.h"

#include <vector>

// The account options the game sets before it makes anything of the account.
struct AccountOptions
{
  AccountOptions() { Account_SetupGlobalVariables(1, 0, 0, 0, 2); }
};

// The game's side of the link: an account, a player, and the session changes it is told of.
struct LinkHost : AccountOptions, NetworkGameHost
{
  LinkHost() : account(nullptr, "Zorvik") { MpOptionsSetDefaults(settings.server_ip); }
  Account* GetAccount() override { return hasAccount ? &account : nullptr; }
  NetworkPlayer GetPlayer() override { return {&settings, 0, "", "", 0}; }
  void SaveUser() override { saves++; }
  void SessionChanged(char removing) override { changes.push_back(removing); }
  MpNetworkSettings* Settings() { return &settings; }
  bool hasAccount = true;
  Account account;
  MpNetworkSettings settings{};  // the player's, as the profile keeps them
  int saves = 0;
  std::vector<int> changes;
};
