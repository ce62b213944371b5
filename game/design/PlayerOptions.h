// PlayerOptions.h - the options block every player carries (graphics, sound, music, cameras, serves,
// play settings, network values, table and bat designs, practice robot, control mode), the options file
// "Settings.dat" and the small accessors the rest of the game calls.
//
// Contents
//   1. Records: PlayerOptions (734,136 bytes) and OptionsRecord (736,100 bytes), both file formats
//   2. The options file and snapshots
//   3. Defaults
//   4. Accessors
//
// The block lies byte for byte inside the player file and the options file: packed, little-endian, IEEE
// single floats, bytes unsigned. Reserved bytes are zero in a new block and carried unchanged otherwise.
#pragma once

#include "BatSet.h"
#include "TableSet.h"

#include <memory>
#include <vector>

struct GuideOptions;
struct PracticeSettings;

constexpr int CAMERA_SETTING_SIZE = 208;     // the camera component's CameraSetting record
constexpr int NUM_CAMERA_SETTINGS = 12;      // per set; the block holds two sets
constexpr int NUM_SERVE_SHOT_TYPES = 4;
constexpr float OPTIONS_FILE_VERSION = 2.31f;  // bits 0x4013D70A
constexpr int OPTIONS_MATCH_INFO_SIZE = 80;
constexpr int OPTIONS_INTRO_BLOCK_SIZE = 60;
constexpr int OPTIONS_BLOCKS_SETTINGS_SIZE = 20;

// =====================================================================================================
// 1. Records
// =====================================================================================================
#pragma pack(push, 1)
struct _GraphicsOptions
{
  EngUInt8 reserved0[4];
  float ScoreWidth;   // 0.5..2.0: the score box is 200 x this wide
  float ScoreHeight;  // 0.5..2.0: 25 x this high
};

struct _SoundOptions
{
  EngUInt8 GameSoundsSet;  // 0 set A, 1 set B
  EngUInt8 OutCalls;       // 0 off, 1 random, 2..5 umpire voice A..D
  EngUInt8 MenuSounds;     // 0 off, 1 on
  EngUInt8 reserved3;
  float Volume;            // 1.0 and above plays at full volume
};

struct _MusicOptions
{
  EngUInt8 Playlist[100];  // song i is in the playlist when byte i is non-zero
  EngUInt8 MenuMusic;
  EngUInt8 pad101[3];
  EngInt32 MenuMusicVolume;  // 1..100
  EngUInt8 GameMusic;
  EngUInt8 pad109[3];
  EngInt32 GameMusicVolume;
  EngUInt8 ShowNowPlaying;
  EngUInt8 pad117[3];
};

struct _AdvancedServe
{
  float Angle;
  float Height;        // stored negated
  float Power;
  float YSpin;
  float DemoDistance;
  float Speed;         // used in place of the physics setting while advanced serves are on
};

struct _Serves
{
  EngUInt8 ServesOn;
  EngUInt8 pad1[3];
  _AdvancedServe Serve[NUM_SERVE_SHOT_TYPES];  // shot types 0..3; 1..3 are editable
  EngUInt8 EditShotType;  // 1..3
  EngUInt8 reserved101;
  EngUInt8 pad102[2];
};

struct _Settings
{
  EngUInt8 GameSpeed;         // 0..9, shown as "1".."10"
  EngUInt8 GameLength;        // 11 or 21
  EngUInt8 InstantReplay;     // 0..5 into "instant_replay_strs"
  EngUInt8 InstantReplayFor;  // 0 all players, 1 human players
  EngUInt8 RoomChoice;        // 0 random, n room n-1
  EngUInt8 BallColourChoice;  // 0 random
  EngUInt8 Room;              // the room in use
  EngUInt8 reserved7;
  EngUInt8 BallColour;        // the colour in use
  EngUInt8 BallShadow;        // 0 off, 1 on
  EngUInt8 ForceField;        // 0 off, 1 small, 2 big
  EngUInt8 DemoGameSpeed;
  EngUInt8 Arrows;            // 0 don't use, 1 all players, 2 computer only, 3 human only
  EngUInt8 pad13[3];
  float ArrowLength;          // 0.25..2.0
  float ArrowTransparency;    // 0.1..1.0
  EngUInt8 reserved24[8];
  EngUInt8 BackRoomSnow;      // 0 off, 1 on
  EngUInt8 pad33[3];
};

// Network-game values: only the two named fields are set here; the rest belongs to network play.
struct _MpSettings
{
  EngUInt8 reserved0[63];
  EngUInt8 Option63;          // on / off, default 1
  EngInt32 PreGameSlider;     // 0..100, default 80
};

struct _ShotPracticeSettings
{
  float MinWidth, MinLength, reserved8;
  float MaxWidth, MaxLength, reserved20;
  float reserved24[3];
  float MinTopSpin, MaxTopSpin;    // -1..1
  float MinSideSpin, MaxSideSpin;
  float RobotSpeed;                // 1.6 minus the slider value (0.1..1.5)
  EngUInt8 Smash, Fast, Lob;
  EngUInt8 pad59[5];
};

struct _ModeSettings
{
  EngInt32 ControlMode;   // 0..3; 3 allows spin controls
  EngInt32 Level[4];      // per control mode
  EngUInt8 ControlsChanged;
  EngUInt8 pad21[3];
};

struct PlayerOptions
{
  _GraphicsOptions GraphicsOptions;
  _SoundOptions SoundOptions;
  _MusicOptions MusicOptions;
  EngUInt8 CameraSettings[2][NUM_CAMERA_SETTINGS][CAMERA_SETTING_SIZE];  // the camera component's records
  _Serves Serves;
  _Settings Settings;
  _MpSettings MpSettings;
  _TablesOptions TablesOptions;
  _BatsOptions BatsOptions;
  EngUInt8 HelpShotChoice;
  EngUInt8 BallTrail;          // length + 1: 1 off, 2..101 = 1 %..100 %
  EngUInt8 DisksDifficulty;
  EngUInt8 SinglesChoice;
  EngUInt8 DemoChoiceA;
  EngUInt8 DemoChoiceB;
  EngUInt8 StartScreenChoice;
  EngUInt8 NewTournamentChoice;
  EngUInt8 DemoChoiceC;
  EngUInt8 pad733909[3];
  float RobotPosMin[3];        // practice robot's lowest x, y, z (metres)
  float RobotPosMax[3];
  EngUInt8 reserved733936[96];
  _ShotPracticeSettings ShotPracticeSettings;
  _ModeSettings ModeSettings;
  EngInt32 CameraChoiceA;
  EngInt32 CameraChoiceB;
  float CameraChoiceC;
  EngUInt8 reserved734132[4];
};

// The content of "Settings.dat"; also the in-memory snapshot the demo and the replay viewer keep.
struct OptionsRecord
{
  float Version;                                        // OPTIONS_FILE_VERSION
  EngUInt8 MatchInfo[OPTIONS_MATCH_INFO_SIZE];          // names and match state
  EngUInt8 IntroChoices[OPTIONS_INTRO_BLOCK_SIZE];
  PlayerOptions Options;                                // player 1's
  EngUInt8 BlocksSettings[OPTIONS_BLOCKS_SETTINGS_SIZE];
  EngUInt8 reserved734300[1800];                        // never read
};
#pragma pack(pop)

static_assert(sizeof(_GraphicsOptions) == 12 && sizeof(_SoundOptions) == 8 && sizeof(_MusicOptions) == 120 &&
                offsetof(_MusicOptions, MenuMusicVolume) == 104 && offsetof(_MusicOptions, GameMusic) == 108 &&
                offsetof(_MusicOptions, ShowNowPlaying) == 116,
              "graphics, sound and music options are formats");
static_assert(sizeof(_AdvancedServe) == 24 && sizeof(_Serves) == 104 && offsetof(_Serves, Serve) == 4 &&
                offsetof(_Serves, EditShotType) == 100,
              "serves are a 104-byte format");
static_assert(sizeof(_Settings) == 36 && offsetof(_Settings, BallColour) == 8 && offsetof(_Settings, Arrows) == 12 &&
                offsetof(_Settings, ArrowLength) == 16 && offsetof(_Settings, ArrowTransparency) == 20 &&
                offsetof(_Settings, BackRoomSnow) == 32,
              "settings are a 36-byte format");
static_assert(sizeof(_MpSettings) == 68 && offsetof(_MpSettings, PreGameSlider) == 64, "MpSettings is 68 bytes");
static_assert(sizeof(_ShotPracticeSettings) == 64 && offsetof(_ShotPracticeSettings, MinTopSpin) == 36 &&
                offsetof(_ShotPracticeSettings, RobotSpeed) == 52 && offsetof(_ShotPracticeSettings, Smash) == 56,
              "ShotPracticeSettings is a 64-byte format");
static_assert(sizeof(_ModeSettings) == 24 && offsetof(_ModeSettings, ControlsChanged) == 20, "ModeSettings format");
static_assert(sizeof(PlayerOptions) == 734136, "PlayerOptions is a 734,136-byte format");
static_assert(offsetof(PlayerOptions, SoundOptions) == 12 && offsetof(PlayerOptions, MusicOptions) == 20 &&
                offsetof(PlayerOptions, CameraSettings) == 140 && offsetof(PlayerOptions, Serves) == 5132 &&
                offsetof(PlayerOptions, Settings) == 5236 && offsetof(PlayerOptions, MpSettings) == 5272 &&
                offsetof(PlayerOptions, TablesOptions) == 5340 && offsetof(PlayerOptions, BatsOptions) == 447656 &&
                offsetof(PlayerOptions, HelpShotChoice) == 733900 && offsetof(PlayerOptions, DemoChoiceC) == 733908 &&
                offsetof(PlayerOptions, RobotPosMin) == 733912 && offsetof(PlayerOptions, RobotPosMax) == 733924 &&
                offsetof(PlayerOptions, ShotPracticeSettings) == 734032 &&
                offsetof(PlayerOptions, ModeSettings) == 734096 && offsetof(PlayerOptions, CameraChoiceA) == 734120 &&
                offsetof(PlayerOptions, CameraChoiceC) == 734128,
              "PlayerOptions offsets are a format");
static_assert(sizeof(OptionsRecord) == 736100 && offsetof(OptionsRecord, MatchInfo) == 4 &&
                offsetof(OptionsRecord, IntroChoices) == 84 && offsetof(OptionsRecord, Options) == 144 &&
                offsetof(OptionsRecord, BlocksSettings) == 734280 && offsetof(OptionsRecord, reserved734300) == 734300,
              "OptionsRecord is a 736,100-byte format");

// =====================================================================================================
// 2. The options file and snapshots
// =====================================================================================================
// Full path of "Settings.dat" in the main preference folder (static buffer).
const char* OptionsGetFileName();
// Reads the file into record: true only for the exact encrypted size, a whole decryption and version
// 2.31 exactly; otherwise false, and with deleteIfBad a bad file is removed (a missing one is not).
bool OptionsLoadFile(OptionsRecord* record, bool deleteIfBad);
// Loads the file into the static record and applies it (match-in-progress values cleared first); false
// when there is no valid file.
bool OptionsLoad();
// Fills the static record from the running game and writes it (encrypted, atomically).
bool OptionsSave();
// Running game -> record (version last) / record -> running game (an "Old Version" note when the
// version is not 2.31; restored all the same). Texts and choice fields are made safe on the way in.
void OptionsSaveToStruct(OptionsRecord* record);
void OptionsRestoreFromStruct(OptionsRecord* record);
// The options screen's Back: saves the options, resumes a tournament the options were opened from,
// and forgets where the options were opened from (the options menu then leaves itself).
void OptionsBackCB();
// The options screens were opened from the tournament's or the league's screens.
void OptionsSetOpenedFrom(bool tournament, bool league);
bool OptionsOpenedFromLeagueOrTournament();
// The static record (the snapshot the demo and the replay viewer share).
OptionsRecord* OptionsGetStaticRecord();
// A snapshot of the record kept while something else plays with the options (the idle demo): what
// OptionsSaveToStruct fills, held in the engine's LZ4 blocks (the designs that make up most of its
// 736,100 bytes are mostly empty and pack small), and put back byte for byte. Should packing fail, the
// record is kept whole.
class OptionsPackedSnapshot
{
public:
  // Running game -> snapshot (the one held before is replaced).
  void Take();
  // Snapshot -> running game, as OptionsRestoreFromStruct; false (after a log line) when none is held
  // or it cannot be unpacked. The snapshot stays held.
  bool Restore() const;
  bool Held() const { return !packed.empty() || whole; }
  // The bytes it holds (the packed block, or the whole record).
  size_t Size() const { return whole ? sizeof(OptionsRecord) : packed.size(); }

private:
  std::vector<char> packed;
  std::unique_ptr<OptionsRecord> whole;
};
// Terminates the texts of a block read from outside and holds its design indices and types in range.
void OptionsSanitise(PlayerOptions* options);

// =====================================================================================================
// 3. Defaults
// =====================================================================================================
// Player 1's block: graphics, cameras, sound, controller set-up, serves, settings, practice, control
// mode and the single bytes 733,900..733,905; music, tables and bats are left.
void OptionsSetDefaults();
void GraphicsSetDefaults(PlayerOptions* options);
void SoundSetDefaults(PlayerOptions* options);
void ServesSetDefaults(PlayerOptions* options);
void SettingsSetDefaults(PlayerOptions* options);
void ShotPracticeSetDefaults(PlayerOptions* options);
void ModeSettingsSetDefaults(PlayerOptions* options);
void OptionsSetDefaultCameras(PlayerOptions* options);
// The intro's 60-byte choice block defaults.
void IntroSetDefaultChoices(EngUInt8 block[OPTIONS_INTRO_BLOCK_SIZE]);

// =====================================================================================================
// 4. Accessors (player 0 = player 1, 1 = player 2; player 1's where no player is given)
// =====================================================================================================
int SettingsGetGameSpeed();
int SettingsGetGameLength();
int SettingsGetInstantReplay();
// The rating (1..5, 5 the rarest shot) a winning shot needs for an instant replay at a choice of
// "instant_replay_strs", 0 for Off (and for a choice out of range). "Always" takes every rated shot and
// "Rarely" only the rarest: the option keeps the list's position, so an options file keeps the word its
// player picked, and this is the one place that turns it into the level the match rates against.
int SettingsInstantReplayLevel(int choice);
int SettingsGetInstantReplayWho();
int SettingsGetRoomType();
int SettingsGetBallShadow();
int SettingsGetForceField(int player);
void SettingsSetForceField(int player, int value);
int SettingsGetRoomTexturesQuality();
int SettingsGetTableTexturesQuality();
int ServesGetAdvancedServesOn(int player);
// The player's record for shotType 0..3 (null for another shot type or without options).
_AdvancedServe* ServesGetAdvancedServe(int player, int shotType);
float ServesGetHeight(int player, int shotType);

// =====================================================================================================
// 5. What the match's parts take from a player's options (the game's services hand them on)
// =====================================================================================================
// The machine's settings from a player's practice options: the robot box as the placement range, the
// target box, the spin ranges, the robot speed as the launch delay and the allowed shot kinds. Every
// value is held to the range the practice screen offers; a damaged (not a number) value takes the
// options' default.
PracticeSettings PracticeSettingsFromOptions(const PlayerOptions& options);

// A player's trail setting from their options: 1 (off) to 101 (full strength); a damaged value above 101
// is 101. No options: fallback.
int TrailSettingFromOptions(const PlayerOptions* options, int fallback);

// A player's guide options from their options; damaged values fall back to the defaults or are held to
// their ranges. No options: fallback.
GuideOptions GuideOptionsFromPlayer(const PlayerOptions* options, const GuideOptions& fallback);
