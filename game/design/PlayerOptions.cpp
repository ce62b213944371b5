// PlayerOptions.cpp - the options file, snapshots, defaults and accessors of the players' options
// (see PlayerOptions.h).
//
// Contents
//   1. The options file and snapshots
//   2. Defaults
//   3. Accessors
#include "PlayerOptions.h"

#include "BallCollisions.h"
#include "ControlIndicators.h"
#include "DesignServices.h"
#include "EngCompression.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "Practice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// One record for the whole run: loading, saving and the demo's and replay viewer's snapshots share it.
OptionsRecord g_record;
char g_fileName[PREF_FOLDER_MAX_PATH];

bool g_openedFromTournament = false;
bool g_openedFromLeague = false;

// Version 2.31 exactly, compared by its bits (a float compare would do the same; the bits say what the
// file holds).
bool IsVersionOk(float version)
{
  const float expected = OPTIONS_FILE_VERSION;
  return memcmp(&version, &expected, sizeof version) == 0;
}

// Match-information values that say a match is running: the paused byte at 17, the values at 56, 60,
// 64 and 68 and the byte at 76. A loaded file never shows a match as running.
void ClearMatchInProgress(EngUInt8* matchInfo)
{
  matchInfo[17] = 0;
  memset(matchInfo + 56, 0, 16);
  matchInfo[76] = 0;
}
}  // namespace

// =====================================================================================================
// 1. The options file and snapshots
// =====================================================================================================
const char* OptionsGetFileName()
{
  EngSafeStrcpy(g_fileName, PrefFolderGetMainFolderWithFileAppended("Settings.dat"), sizeof g_fileName);
  return g_fileName;
}

OptionsRecord* OptionsGetStaticRecord() { return &g_record; }

bool OptionsLoadFile(OptionsRecord* record, bool deleteIfBad)
{
  const std::string path = OptionsGetFileName();
  EngFile file;
  if (!record || !file.OpenForReading(path.c_str(), 0))
    return false;
  // Decrypted into a buffer of its own: the caller's record changes only when the whole file is good.
  auto plain = std::make_unique<OptionsRecord>();
  const bool ok = EngEncryptionIsOpenFileSizeOk(&file, sizeof(OptionsRecord)) &&
                  EngEncryptionReadFromOpenFileAndDecrypt(&file, plain.get(), sizeof(OptionsRecord)) &&
                  IsVersionOk(plain->Version);
  file.Close();
  if (ok)
  {
    memcpy(record, plain.get(), sizeof(OptionsRecord));
    return true;
  }
  DebugError(ENG_FN, "Options file <%s> is not a valid options file", path.c_str());
  if (deleteIfBad)
  {
    // Kept aside under another name rather than deleted: it is out of the way of the next start, and
    // a player's options are not destroyed by a file that only looked damaged.
    EngFileSetAside(path.c_str(), "Options file not valid");
  }
  return false;
}

bool OptionsLoad()
{
  if (!OptionsLoadFile(&g_record, true))
    return false;
  ClearMatchInProgress(g_record.MatchInfo);
  OptionsRestoreFromStruct(&g_record);
  return true;
}

bool OptionsSave()
{
  OptionsSaveToStruct(&g_record);
  if (!EngEncryptionEncryptAndWriteToFile(OptionsGetFileName(), &g_record, sizeof g_record))
  {
    DebugError(ENG_FN, "Could not write to options file");
    return false;
  }
  return true;
}

void OptionsSetOpenedFrom(bool tournament, bool league)
{
  g_openedFromTournament = tournament;
  g_openedFromLeague = league;
}

bool OptionsOpenedFromLeagueOrTournament() { return g_openedFromTournament || g_openedFromLeague; }

void OptionsBackCB()
{
  OptionsSave();
  if (g_openedFromTournament)
    Design().TournamentResume();
  g_openedFromTournament = g_openedFromLeague = false;
}

void OptionsSaveToStruct(OptionsRecord* record)
{
  DesignServices& services = Design();
  services.GetMatchInfo(record->MatchInfo);
  services.GetIntroChoices(record->IntroChoices);
  if (const PlayerOptions* options = services.GetPlayerOptions(0))
    memcpy(&record->Options, options, sizeof(PlayerOptions));
  services.GetBlocksSettings(record->BlocksSettings);
  record->Version = OPTIONS_FILE_VERSION;
}

void OptionsRestoreFromStruct(OptionsRecord* record)
{
  DesignServices& services = Design();
  services.SetMatchInfo(record->MatchInfo);
  services.SetIntroChoices(record->IntroChoices);
  OptionsSanitise(&record->Options);
  if (PlayerOptions* options = services.GetPlayerOptions(0))
    memcpy(options, &record->Options, sizeof(PlayerOptions));
  services.SetBlocksSettings(record->BlocksSettings);
  if (!IsVersionOk(record->Version))
    DebugInfo("Old Version: %2.2f not %2.2f", double(record->Version), double(OPTIONS_FILE_VERSION));
}

void OptionsPackedSnapshot::Take()
{
  packed.clear();
  whole.reset();
  auto record = std::make_unique<OptionsRecord>();
  OptionsSaveToStruct(record.get());
  unsigned size = 0;
  if (char* block = QZCompressData(record.get(), sizeof(OptionsRecord), &size))
  {
    // The block is allocated for the worst case; only what it packed to is kept.
    packed.assign(block, block + size);
    EngFree(block, 0, ENG_FN);
    packed.shrink_to_fit();
  }
  else
  {
    DebugError(ENG_FN, "Options snapshot not packed: kept whole");
    whole = std::move(record);
  }
}

bool OptionsPackedSnapshot::Restore() const
{
  if (whole)
  {
    // Restoring makes the record's texts and indices safe in place: the held copy stays as taken.
    auto copy = std::make_unique<OptionsRecord>(*whole);
    OptionsRestoreFromStruct(copy.get());
    return true;
  }
  if (packed.empty())
  {
    DebugError(ENG_FN, "No options snapshot to put back");
    return false;
  }
  unsigned size = 0;
  char* block = QZDecompressData(packed.data(), unsigned(packed.size()), &size);
  if (!block || size != sizeof(OptionsRecord))
  {
    DebugError(ENG_FN, "Options snapshot not unpacked (%u bytes): the options stay as they are", size);
    if (block)
      EngFree(block, 0, ENG_FN);
    return false;
  }
  // The record is packed to single bytes: any block holds one.
  OptionsRestoreFromStruct(reinterpret_cast<OptionsRecord*>(block));
  EngFree(block, 0, ENG_FN);
  return true;
}

void OptionsSanitise(PlayerOptions* options)
{
  for (_TableSet& set : options->TablesOptions.Sets)
    TablesSanitiseSet(&set);
  for (_BatSet& set : options->BatsOptions.Sets)
    BatsSanitiseSet(&set);
  options->TablesOptions.BrowseFolder[sizeof(options->TablesOptions.BrowseFolder) - 1] = 0;
}

// =====================================================================================================
// 2. Defaults
// =====================================================================================================
void GraphicsSetDefaults(PlayerOptions* o)
{
  o->GraphicsOptions.ScoreWidth = 1.0f;
  o->GraphicsOptions.ScoreHeight = 1.0f;
}

void SoundSetDefaults(PlayerOptions* o)
{
  o->SoundOptions.GameSoundsSet = 0;
  o->SoundOptions.OutCalls = 1;
  o->SoundOptions.MenuSounds = 1;
  o->SoundOptions.Volume = 10.0f;  // above the screen's 0.1..1.0: plays at full volume
}

void ServesSetDefaults(PlayerOptions* o)
{
  static const float serveSpeeds[NUM_SERVE_SHOT_TYPES] = {4.448958f, 4.311332f, 4.480805f, 4.480805f};
  _Serves& s = o->Serves;
  s.ServesOn = 0;
  for (int type = 0; type < NUM_SERVE_SHOT_TYPES; ++type)
  {
    _AdvancedServe& serve = s.Serve[type];
    serve.Angle = 1.5f * Design().ServeVerticalSpeed(type);
    serve.Height = -0.1875f;
    serve.Power = 1.0f;
    serve.YSpin = 0.0f;
    serve.DemoDistance = 0.225f;
    serve.Speed = serveSpeeds[type];
  }
  s.EditShotType = 3;
  s.reserved101 = 1;
}

void SettingsSetDefaults(PlayerOptions* o)
{
  _Settings& s = o->Settings;
  s.GameSpeed = 1;
  Design().ApplyGameSpeed();
  s.GameLength = 11;
  s.InstantReplay = 2;
  s.InstantReplayFor = 0;
  s.RoomChoice = 0;
  s.BallColourChoice = 0;
  s.Room = 0;
  s.BallColour = 0;
  s.BallShadow = 1;
  s.ForceField = 2;
  s.DemoGameSpeed = 5;
  s.Arrows = 1;
  s.ArrowLength = 1.0f;
  s.ArrowTransparency = 0.6f;
  s.BackRoomSnow = 1;
}

void ShotPracticeSetDefaults(PlayerOptions* o)
{
  _ShotPracticeSettings& p = o->ShotPracticeSettings;
  // Two thirds of the table's half-length 1.37; the robot stands 0.6 x the table height constant high.
  const float length = 0.666666f * 1.37f;
  p.MinWidth = p.MaxWidth = 0.0f;
  p.MinLength = p.MaxLength = length;
  p.MinTopSpin = p.MaxTopSpin = p.MinSideSpin = p.MaxSideSpin = 0.0f;
  p.RobotSpeed = 0.75f;
  p.Smash = 0;
  p.Fast = 1;
  p.Lob = 0;
  for (int i = 0; i < 2; ++i)
    o->RobotPosMin[i] = o->RobotPosMax[i] = 0.0f;
  o->RobotPosMin[2] = o->RobotPosMax[2] = 0.6f * 0.16775f;
}

void ModeSettingsSetDefaults(PlayerOptions* o)
{
  _ModeSettings& m = o->ModeSettings;
  m.ControlMode = 1;
  m.Level[0] = m.Level[1] = m.Level[2] = 1;
  m.Level[3] = 0;
  m.ControlsChanged = 0;
}

void OptionsSetDefaultCameras(PlayerOptions* o)
{
  o->CameraChoiceA = 0;
  o->CameraChoiceB = 9;
  o->CameraChoiceC = 1.0f;
  // Emptied sets take the camera's designed defaults when the scene first reads them.
  memset(o->CameraSettings, 0, sizeof o->CameraSettings);
}

void OptionsSetDefaults()
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
  {
    DebugError(ENG_FN, "Users not loaded.");
    return;
  }
  GraphicsSetDefaults(o);
  OptionsSetDefaultCameras(o);
  SoundSetDefaults(o);
  // The controllers' set-up is not an option of this record: each player's controls are a file of their
  // own, written with the defaults when the player is made (Input::NewUsers).
  ServesSetDefaults(o);
  SettingsSetDefaults(o);
  ShotPracticeSetDefaults(o);
  ModeSettingsSetDefaults(o);
  o->HelpShotChoice = 0;
  o->BallTrail = 51;
  o->DisksDifficulty = 1;
  o->SinglesChoice = 0;
  o->DemoChoiceA = 0;
  o->DemoChoiceB = 0;
}

void IntroSetDefaultChoices(EngUInt8 block[OPTIONS_INTRO_BLOCK_SIZE])
{
  block[0] = 0;  // persons of player 1 and player 2: humans
  block[1] = 0;
  block[2] = 6;
  block[3] = 4;
  const EngInt32 colours[6] = {255, 0, 0, 0, 0, 255};  // player 1 red, player 2 blue
  memcpy(block + 4, colours, sizeof colours);
  block[28] = 1;
  block[29] = 1;
  block[30] = 1;
  block[32] = 2;
  block[33] = 0;
  static const EngUInt8 tail[9] = {0, 1, 1, 5, 3, 2, 0, 2, 2};
  memcpy(block + 49, tail, sizeof tail);
}

// =====================================================================================================
// 3. Accessors
// =====================================================================================================
namespace
{
const _Settings* Player1Settings()
{
  const PlayerOptions* o = DesignGetOptions(0);
  return o ? &o->Settings : nullptr;
}
}  // namespace

int SettingsGetGameSpeed() { return Player1Settings() ? Player1Settings()->GameSpeed : 1; }
int SettingsGetGameLength() { return Player1Settings() ? Player1Settings()->GameLength : 11; }
int SettingsGetInstantReplay() { return Player1Settings() ? Player1Settings()->InstantReplay : 2; }
int SettingsInstantReplayLevel(int choice) { return choice >= 1 && choice <= 5 ? 6 - choice : 0; }
int SettingsGetInstantReplayWho() { return Player1Settings() ? Player1Settings()->InstantReplayFor : 0; }
int SettingsGetRoomType() { return Player1Settings() ? Player1Settings()->Room : 0; }
int SettingsGetBallShadow() { return Player1Settings() ? Player1Settings()->BallShadow : 1; }

int SettingsGetForceField(int player)
{
  const PlayerOptions* o = DesignGetOptions(player);
  return o ? o->Settings.ForceField : 2;
}

void SettingsSetForceField(int player, int value)
{
  if (PlayerOptions* o = DesignGetOptions(player))
    o->Settings.ForceField = EngUInt8(value);
}

int SettingsGetRoomTexturesQuality() { return Design().RoomTexturesQuality(); }
int SettingsGetTableTexturesQuality() { return Design().TableTexturesQuality(); }

int ServesGetAdvancedServesOn(int player)
{
  const PlayerOptions* o = DesignGetOptions(player);
  return o ? o->Serves.ServesOn : 0;
}

_AdvancedServe* ServesGetAdvancedServe(int player, int shotType)
{
  PlayerOptions* o = DesignGetOptions(player);
  if (!o || shotType < 0 || shotType >= NUM_SERVE_SHOT_TYPES)
    return nullptr;
  return &o->Serves.Serve[shotType];
}

float ServesGetHeight(int player, int shotType)
{
  const _AdvancedServe* serve = ServesGetAdvancedServe(player, shotType);
  return serve ? -serve->Height : 0.1875f;
}

// =====================================================================================================
// 5. What the match's parts take from a player's options
// =====================================================================================================
namespace
{
// v held to lo..hi; not a number: fallback.
float Held(float v, float lo, float hi, float fallback)
{
  if (std::isnan(v))
    return fallback;
  return std::clamp(v, lo, hi);
}
}  // namespace

PracticeSettings PracticeSettingsFromOptions(const PlayerOptions& options)
{
  const _ShotPracticeSettings& o = options.ShotPracticeSettings;
  const float sideX = TABLE_HALF_WIDTH - MACHINE_HALF_WIDTH;
  const float nearY = TABLE_HALF_LENGTH / 3.0f, endY = TABLE_HALF_LENGTH;
  const float backY = -TABLE_HALF_LENGTH, frontY = TABLE_HALF_LENGTH - 3.0f * MACHINE_BACK;
  const float lowZ = MACHINE_HEIGHT / 5.0f, highZ = MACHINE_HEIGHT, restZ = 0.6f * MACHINE_HEIGHT;
  const float restY = 0.666666f * TABLE_HALF_LENGTH;
  PracticeSettings s;
  s.placeMin = {Held(options.RobotPosMin[0], -sideX, sideX, 0.0f), Held(options.RobotPosMin[1], backY, frontY, 0.0f),
                Held(options.RobotPosMin[2], lowZ, highZ, restZ)};
  s.placeMax = {Held(options.RobotPosMax[0], -sideX, sideX, 0.0f), Held(options.RobotPosMax[1], backY, frontY, 0.0f),
                Held(options.RobotPosMax[2], lowZ, highZ, restZ)};
  s.targetMinX = Held(o.MinWidth, -TABLE_HALF_WIDTH, TABLE_HALF_WIDTH, 0.0f);
  s.targetMaxX = Held(o.MaxWidth, -TABLE_HALF_WIDTH, TABLE_HALF_WIDTH, 0.0f);
  s.targetMinY = Held(o.MinLength, nearY, endY, restY);
  s.targetMaxY = Held(o.MaxLength, nearY, endY, restY);
  s.spinMin = Held(o.MinTopSpin, -1.0f, 1.0f, 0.0f);
  s.spinMax = Held(o.MaxTopSpin, -1.0f, 1.0f, 0.0f);
  s.sideMin = Held(o.MinSideSpin, -1.0f, 1.0f, 0.0f);
  s.sideMax = Held(o.MaxSideSpin, -1.0f, 1.0f, 0.0f);
  s.launchDelay = Held(o.RobotSpeed, 0.1f, 1.5f, 0.75f);
  s.allowType[0] = o.Smash ? 1 : 0;
  s.allowType[1] = o.Fast ? 1 : 0;
  s.allowType[2] = o.Lob ? 1 : 0;
  return s;
}

int TrailSettingFromOptions(const PlayerOptions* options, int fallback)
{
  if (!options)
    return fallback;
  return std::min(int(options->BallTrail), 101);
}

GuideOptions GuideOptionsFromPlayer(const PlayerOptions* player, const GuideOptions& fallback)
{
  if (!player)
    return fallback;
  const _Settings& s = player->Settings;
  const GuideOptions defaults;
  GuideOptions out;
  out.mode = s.Arrows <= GUIDE_HUMAN_ONLY ? char(s.Arrows) : defaults.mode;
  // NaN fails every comparison and takes the default.
  out.lengthScale = s.ArrowLength >= 0.25f && s.ArrowLength <= 2.0f ? s.ArrowLength
                    : s.ArrowLength > 2.0f                          ? 2.0f
                    : s.ArrowLength < 0.25f                         ? 0.25f
                                                                    : defaults.lengthScale;
  out.opacity = s.ArrowTransparency >= 0.1f && s.ArrowTransparency <= 1.0f ? s.ArrowTransparency
                : s.ArrowTransparency > 1.0f                               ? 1.0f
                : s.ArrowTransparency < 0.1f                               ? 0.1f
                                                                           : defaults.opacity;
  out.showOpponent = player->MpSettings.Option63 ? 1 : 0;
  return out;
}
