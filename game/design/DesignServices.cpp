// DesignServices.cpp - the default design services and the installed-services pointer.
#include "DesignServices.h"

#include "EngRandom.h"
#include "MatchRecords.h"

#include <cstring>

namespace
{
// Answers from plain member storage until a game installs its own services. Callers go through
// Design(), which picks the object on each call, so a reference kept across an install still names
// the previous one. The block getters and setters copy whole arrays unchanged.
DesignServices g_defaultServices;
DesignServices* g_services = nullptr;
}  // namespace

DesignServices& Design() { return g_services ? *g_services : g_defaultServices; }
void DesignServicesInstall(DesignServices* services) { g_services = services; }
PlayerOptions* DesignGetOptions(int player) { return Design().GetPlayerOptions(player); }

PlayerOptions* DesignServices::GetPlayerOptions(int player)
{
  // An index such as 2 gives null, and so does a valid one whose slot is unset.
  return player == 0 || player == 1 ? options[player] : nullptr;
}

const char* DesignServices::GetPlayerFileName() { return options[0] ? playerName : ""; }

// The size comes from the member because an array parameter is really a pointer; the caller's
// buffer must hold the full block.
void DesignServices::GetMatchInfo(EngUInt8 out[OPTIONS_MATCH_INFO_SIZE]) { memcpy(out, matchInfo, sizeof matchInfo); }
void DesignServices::SetMatchInfo(const EngUInt8 in[OPTIONS_MATCH_INFO_SIZE])
{
  memcpy(matchInfo, in, sizeof matchInfo);
}
void DesignServices::GetIntroChoices(EngUInt8 out[OPTIONS_INTRO_BLOCK_SIZE])
{
  memcpy(out, introChoices, sizeof introChoices);
}
void DesignServices::SetIntroChoices(const EngUInt8 in[OPTIONS_INTRO_BLOCK_SIZE])
{
  memcpy(introChoices, in, sizeof introChoices);
}
void DesignServices::GetBlocksSettings(EngUInt8 out[OPTIONS_BLOCKS_SETTINGS_SIZE])
{
  memcpy(out, blocksSettings, sizeof blocksSettings);
}
void DesignServices::SetBlocksSettings(const EngUInt8 in[OPTIONS_BLOCKS_SETTINGS_SIZE])
{
  memcpy(blocksSettings, in, sizeof blocksSettings);
}

float DesignServices::ServeVerticalSpeed(int shotType)
{
  // Built afresh on each call, so the speeds are the defaults; shot type 4 gives 0.
  const PhysicsSettings physics;
  return shotType >= 0 && shotType < 4 ? physics.serveVerticalSpeed[shotType] : 0.0f;
}

bool DesignServices::GetPersonBat(int person, int* model, int* angleDegrees, int colour[3], char* textureFile,
                                  int textureFileSize)
{
  // The outputs stay unwritten, so check the result before reading them.
  return false;
}

int DesignServices::Random() { return EngMiscRand(); }
