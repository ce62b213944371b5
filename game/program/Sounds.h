// Sounds.h - the game's bank of 55 sound slots: ball and bat contacts, the umpire's calls, the
// mini-games' effects, the win and lose jingles, the interface sounds and the network lobby's sounds.
//
// Callers play a slot by number, plainly or placed in 3-D relative to the camera. Slots below 20 played
// during a match (game states 2 and 3) are handed to the replay recorder so replays repeat them.
// Nothing plays while a match is simulated off screen or while the idle demo runs.
//
// Sound is on when the start-up settings say so (ResolutionSettings::soundOn); every operation but the
// constructor, the destructor, GetSound and ReloadAll does nothing while it is off. Every slot operation
// checks its slot (0..54) first and only logs a bad one. Main thread only.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"
#include "MWinTypes.h"
#include "SoundFileNames.h"

#include <memory>
#include <string>

class Game;
class EngSound;
class MpSounds;
class SoundsLobbyHost;

constexpr int SOUNDS_NUM_SLOTS = 55;

enum SoundSlot
{
  SOUND_TABLE0 = 0,          // 0..6: ball on the table, one per table kind
  SOUND_NET = 7,
  SOUND_NET_TOP = 8,
  SOUND_NET_CALL = 9,        // the umpire's "net"
  SOUND_BAT_SMASH = 10,      // 10..16: the bat sound set
  SOUND_BAT_FAST = 11,
  SOUND_BAT_LOB = 12,
  SOUND_BAT2_SMASH = 13,
  SOUND_BAT2_FAST = 14,
  SOUND_BAT2_LOB = 15,
  SOUND_BAT_EDGE = 16,
  SOUND_TABLE_EDGE = 17,
  SOUND_TABLE_SIDE = 18,
  SOUND_GROUND = 19,
  SOUND_FORCE_FIELD = 20,
  SOUND_OUT_CALL = 21,       // 21..23: the umpire's three out calls
  SOUND_SHOT_WIN = 24,
  SOUND_SHOT_LOSE = 25,
  SOUND_DISK_UP = 26,
  SOUND_DISK_DOWN = 27,
  SOUND_DISK_SEMI = 28,
  SOUND_BLOCK_UP = 29,
  SOUND_BLOCK_SEMI = 30,
  SOUND_BLOCK_LIFE = 31,
  SOUND_BLOCK_SCORE = 32,
  SOUND_WIN_JINGLE = 33,
  SOUND_LOSE_JINGLE = 34,
  SOUND_ALERT = 35,
  SOUND_MENU_PRESS = 37,
  SOUND_MENU_SHORT = 38,
  SOUND_MENU_ON = 39,        // 39..43: five copies so quick hovers overlap
  SOUND_MENU_CLICK = 44,
  SOUND_LOBBY_FIRST = 45,    // 45..54: the network lobby's sounds (Sounds::AddSound)
};

// Where PlayPositionedSound places a sound.
enum SoundSource
{
  SOUND_AT_ORIGIN = 0,
  SOUND_AT_BALL = 1,
  SOUND_AT_REPLAY = 2,  // the position kept by the replay player
};

constexpr int SOUNDS_NUM_LOSE_JINGLES = 3;
constexpr int SOUNDS_NUM_WIN_JINGLES = 2;

class Sounds
{
public:
  explicit Sounds(Game* game);
  ~Sounds();
  Sounds(const Sounds&) = delete;
  Sounds& operator=(const Sounds&) = delete;

  // Game sounds, interface sounds (and their toolkit callback), then the lobby's.
  void LoadAll();
  // Destroys every slot's sound and loads again (after the sound options changed).
  void ReloadAll();
  // The umpire's calls for the current umpire option; the random umpire is chosen again each time.
  void LoadOutCallSounds();
  // Null with a log line for a slot out of range.
  EngSound* GetSound(int slot);
  // Every play takes player 1's volume option as it is at that moment, times the factor the slot was
  // loaded with, times loudness (a match's contact passes how hard it was). A bat sound finds the bat
  // sound set the option chooses now (loaded again when it changed).
  void PlaySound(int slot, float loudness = 1.0f);
  void PlayPositionedSound(int slot, char source, float loudness = 1.0f);
  void PlayAlertSound();
  void LoadAndPlayWinSound();
  void LoadAndPlayLoseSound();
  // Sets the slot's volume now: player 1's sound volume x factor (a play sets it again).
  void SetVolume(int slot, float factor);
  // The toolkit's interface-sound callback.
  void PlayMenuSoundCB(_MWinSoundEvent event, int n);
  // The lobby places its sounds (slots 45..54) through this; false for another slot or a failed load.
  bool AddSound(int slot, const char* file, char want3d, float factor);
  // The lobby's ten sounds, loaded with the others (LoadAll); never null.
  MpSounds* GetMpSounds() { return mpSounds.get(); }

  // The idle demo plays without sound.
  static void SetIdleDemoPlaying(bool playing);
  static bool IsIdleDemoPlaying();

  int GetLoseIndex() const { return loseIndex; }
  int GetWinIndex() const { return winIndex; }
  // The umpire (0 A .. 3 D) whose calls are loaded; -1 none.
  int GetUmpire() const { return umpire; }

private:
  void LoadGameSounds();
  void LoadInterfaceSounds();
  void LoadSlot(int slot, const std::string& file, char want3d, float factor, bool always);
  // The bat sound set of player 1's option (0 A, 1 B, 2 C) and the loading of its seven sounds.
  static int ChosenBatSet();
  void LoadBatSounds();
  // Loads the bat sound set again when slot is a bat sound and the option chose another set.
  void FollowBatSet(int slot);
  void PlayJingle(int slot, const char* const* files, int count, EngInt8* index);

  Game* game;
  EngSound* slots[SOUNDS_NUM_SLOTS];
  float factors[SOUNDS_NUM_SLOTS];  // each slot's volume factor, from its last load
  int batSet = -1;                  // the bat sound set loaded; -1 none
  EngInt8 loseIndex = -1;
  EngInt8 winIndex = -1;
  int umpire = -1;
  bool callbackInstalled = false;
  std::unique_ptr<SoundsLobbyHost> lobbyHost;
  std::unique_ptr<MpSounds> mpSounds;
};

// Starts the engine's sound system; a failure switches sound off for the run.
void SoundsSetup();
void SoundsShutdown();
// True when the start-up settings have sound on.
bool SoundsOn();
// The volume factor the bank gives a slot when it loads it (the umpire's calls 0.8, interface 0.3).
float SoundsSlotFactor(int slot);
// The files' names: SoundsGetFileName, SoundsGetMenuFileName (SoundFileNames.h).
