// KeptMatchLink.h - the network match's link for the screens' tests: it keeps the id of every message
// sent (each whole message's byte 2) and always has the opponent.
#pragma once

#include "MpMatchGame.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct KeptLink : MpMatchLink
{
  std::vector<int> ids;
  bool SendToPlayer(int, const uint8_t* message, uint32_t) override
  {
    ids.push_back(message[2]);
    return true;
  }
  bool HasPlayer(int) override { return true; }
  int Count(int id) const { return int(std::count(ids.begin(), ids.end(), id)); }
};
