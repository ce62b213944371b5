// MpScreenIds.h - which screens are network screens, and whether a lobby login may start now.
#pragma once

#include "EngTypes.h"

// True for the direct client and server, lobby, network options and game type select screens.
bool MpScreensIsNetworkScreenId(EngUInt32 screen);
// The decision of MpScreensCanUserLoginNow on what the interface shows: with the interface off, or on
// the lobby screen, yes; with a popup shown, or on the select and direct screens, no; else yes.
bool MpScreensCanUserLoginNowFor(bool interfaceOn, EngUInt32 screen, bool popupOn);
