// MpScreenIds.cpp - the network screens' identifiers and the login gate.
#include "MpScreenIds.h"

#include <algorithm>

namespace
{
constexpr EngUInt32 kNetworkScreens[] = {EngFourCC("mpDC"), EngFourCC("mpDS"), EngFourCC("mpNW"), EngFourCC("mpOL"),
                                         EngFourCC("mpSL")};
// A login would pull the player away from choosing a kind of network play or from a direct connection.
constexpr EngUInt32 kNoLoginScreens[] = {EngFourCC("mpSL"), EngFourCC("mpDS"), EngFourCC("mpDC")};

}  // namespace

bool MpScreensIsNetworkScreenId(EngUInt32 screen) { return std::ranges::count(kNetworkScreens, screen) > 0; }

bool MpScreensCanUserLoginNowFor(bool interfaceOn, EngUInt32 screen, bool popupOn)
{
  if (!interfaceOn || screen == EngFourCC("mpNW"))
    return true;
  return !popupOn && std::ranges::count(kNoLoginScreens, screen) == 0;
}
