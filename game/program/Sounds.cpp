// Sounds.cpp - the sound bank: which file goes into which slot, the umpire's calls, placing sounds in
// the listener's frame, the jingles and the interface sounds.
#include "Sounds.h"

#include "BallCollisions.h"
#include "EngDebug.h"
#include "EngRandom.h"
#include "EngSound.h"
#include "Game.h"
#include "GameParts.h"
#include "EngDevice.h"
#include "MWin.h"
#include "MpSounds.h"
#include "NetworkGame.h"
#include "PlayerOptions.h"
#include "DesignServices.h"
#include "Resolution.h"
#include "User.h"

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace
{
bool g_idleDemoPlaying = false;

constexpr float GAME_FACTOR = 1.0f;
constexpr float UMPIRE_FACTOR = 0.8f;
constexpr float MENU_FACTOR = 0.3f;

// Game sounds loaded once (the bat sets and the umpire's calls are handled apart), in loading order.
struct NamedSlot
{
  int slot;
  const char* name;
};
constexpr NamedSlot FIXED_SOUNDS[] = {
  {0, "Table0"}, {1, "Table1"}, {2, "Table2"}, {3, "Table3"}, {4, "Table4"}, {5, "Table5"}, {6, "Table6"},
  {SOUND_NET, "Net"}, {SOUND_NET_TOP, "NetTop"},
};
constexpr NamedSlot SURFACE_SOUNDS[] = {
  {SOUND_TABLE_EDGE, "TableEdge"}, {SOUND_TABLE_SIDE, "TableSide"}, {SOUND_GROUND, "Ground"},
  {SOUND_FORCE_FIELD, "ForceField"},
};
constexpr NamedSlot MINI_GAME_SOUNDS[] = {
  {SOUND_DISK_UP, "DiskUp"},       {SOUND_DISK_DOWN, "DiskDown"},   {SOUND_SHOT_WIN, "ShotWin"},
  {SOUND_SHOT_LOSE, "ShotLose"},   {SOUND_DISK_SEMI, "DiskSemi"},   {SOUND_BLOCK_UP, "BlockUp"},
  {SOUND_BLOCK_SEMI, "BlockSemi"}, {SOUND_BLOCK_LIFE, "BlockLife"}, {SOUND_BLOCK_SCORE, "BlockScore"},
};
// The seven bat sounds of a set, "Set<letter><suffix>".
constexpr NamedSlot BAT_SOUNDS[] = {
  {SOUND_BAT_SMASH, "_B_Smash"},   {SOUND_BAT_FAST, "_B_Fast"},   {SOUND_BAT_LOB, "_B_Lob"},
  {SOUND_BAT2_SMASH, "_B2_Smash"}, {SOUND_BAT2_FAST, "_B2_Fast"}, {SOUND_BAT2_LOB, "_B2_Lob"},
  {SOUND_BAT_EDGE, "_BatEdge"},
};
constexpr NamedSlot MENU_SOUNDS[] = {
  {SOUND_MENU_PRESS, "Press"}, {SOUND_MENU_SHORT, "Short"}, {SOUND_MENU_CLICK, "Click"},
  {39, "On"}, {40, "On"}, {41, "On"}, {42, "On"}, {43, "On"},
};
constexpr int MENU_ON_COPIES = 5;
constexpr const char* WIN_JINGLES[SOUNDS_NUM_WIN_JINGLES] = {"Data/Sounds/Win1.wav", "Data/Sounds/Win2.wav"};
constexpr const char* LOSE_JINGLES[SOUNDS_NUM_LOSE_JINGLES] = {"Data/Sounds/Lose1.wav", "Data/Sounds/Lose2.wav",
                                                               "Data/Sounds/Lose3.wav"};
constexpr char UMPIRE_LETTERS[] = "ABCD";


// Player 1's sound options. Before the first player is made the block is still empty (a volume of 0,
// which the Sound screen's slider never gives): the interface then sounds as a new player's would.
const _SoundOptions* Player1SoundOptions()
{
  const PlayerOptions* options = Design().GetPlayerOptions(0);
  if (options && options->SoundOptions.Volume <= 0.0f)
  {
    static const _SoundOptions defaults = [] {
      auto o = std::make_unique<PlayerOptions>();
      SoundSetDefaults(o.get());
      return o->SoundOptions;
    }();
    return &defaults;
  }
  return options ? &options->SoundOptions : nullptr;
}

bool ValidSlot(int slot, const char* fn)
{
  if (slot >= 0 && slot < SOUNDS_NUM_SLOTS)
    return true;
  DebugError(fn, "Bad sound slot %d", slot);
  return false;
}

void SoundCallbackTrampoline(_MWinSoundEvent event, int argument, void* user)
{
  static_cast<Sounds*>(user)->PlayMenuSoundCB(event, argument);
}
}  // namespace

bool SoundsOn()
{
  const ResolutionSettings* settings = ResolutionGetSettings();
  return settings && settings->soundOn != 0;
}

void SoundsSetup()
{
  ResolutionSettings* settings = ResolutionGetSettings();
  if (!settings || !settings->soundOn)
    return;
  if (settings->soundOutputMode < 1 || settings->soundOutputMode > 2)
    settings->soundOutputMode = 2;
  // The output takes the sounds' own sample rate; without the file it runs at its default rate.
  std::string sample = SoundsGetFileName("SetA_B_Smash");
  const char* sampleFile = access(sample.c_str(), R_OK) == 0 ? sample.c_str() : nullptr;
  if (!EngSoundInit(ENG_SOUND_SYSTEM_MAIN, char(settings->soundOutputMode - 1), 0, 0, sampleFile, SOUNDS_NUM_SLOTS))
  {
    DebugInfo("Could not init EngSound");
    settings->soundOn = 0;
  }
}

void SoundsShutdown()
{
  if (SoundsOn())
    EngSoundReleaseSystem();
}

void Sounds::SetIdleDemoPlaying(bool playing) { g_idleDemoPlaying = playing; }
bool Sounds::IsIdleDemoPlaying() { return g_idleDemoPlaying; }

// ================================================================================================
// Life and loading
// ================================================================================================

// The lobby's sounds reach the bank, the player's settings and the session's chat through this.
class SoundsLobbyHost : public MpSoundHost
{
public:
  SoundsLobbyHost(Game* game_, Sounds* bank_) : game(game_), bank(bank_) {}
  bool SoundSystemOn() override { return SoundsOn(); }
  bool LoadBankSound(int slot, const char* file) override
  {
    return bank->AddSound(slot, file, 0, SoundsSlotFactor(slot));
  }
  void PlayBankSound(int slot) override { bank->PlaySound(slot); }
  const MpNetworkSettings* Settings() override { return game ? MpOptionsGet(game->GetUserOptions(1)) : nullptr; }
  bool ChatShown() override
  {
    Mp* mp = game ? game->GetMp(1) : nullptr;
    return mp && mp->IsChatShown(0);
  }

private:
  Game* game;
  Sounds* bank;
};

Sounds::Sounds(Game* game_)
    : game(game_), lobbyHost(std::make_unique<SoundsLobbyHost>(game_, this)),
      mpSounds(std::make_unique<MpSounds>(lobbyHost.get()))
{
  for (EngSound*& sound : slots)
    sound = new EngSound();
  for (int slot = 0; slot < SOUNDS_NUM_SLOTS; ++slot)
    factors[slot] = SoundsSlotFactor(slot);
}

Sounds::~Sounds()
{
  if (callbackInstalled)
    MWinSetSoundPlayCallback(nullptr, nullptr);
  for (EngSound*& sound : slots)
  {
    delete sound;
    sound = nullptr;
  }
}

void Sounds::LoadSlot(int slot, const std::string& file, char want3d, float factor, bool always)
{
  EngSound* sound = slots[slot];
  if (always)
    sound->LoadSoundFromFile(file.c_str(), want3d);
  else
    sound->LoadSoundFromFileIfNeeded(file.c_str(), want3d);
  factors[slot] = factor;
  SetVolume(slot, factor);
}

void Sounds::LoadAll()
{
  if (!SoundsOn())
    return;
  LoadGameSounds();
  LoadInterfaceSounds();
  mpSounds->LoadSounds();
}

void Sounds::LoadGameSounds()
{
  for (const NamedSlot& s : FIXED_SOUNDS)
    LoadSlot(s.slot, SoundsGetFileName(s.name), 1, GAME_FACTOR, false);
  LoadBatSounds();
  for (const NamedSlot& s : SURFACE_SOUNDS)
    LoadSlot(s.slot, SoundsGetFileName(s.name), 1, GAME_FACTOR, false);
  LoadOutCallSounds();
  for (const NamedSlot& s : MINI_GAME_SOUNDS)
    LoadSlot(s.slot, SoundsGetFileName(s.name), 1, GAME_FACTOR, false);
}

int Sounds::ChosenBatSet()
{
  const _SoundOptions* options = Player1SoundOptions();
  const int set = options ? options->GameSoundsSet : 0;
  return set >= 0 && set <= 2 ? set : 0;
}

void Sounds::LoadBatSounds()
{
  batSet = ChosenBatSet();
  const char letter = "ABC"[batSet];
  for (const NamedSlot& s : BAT_SOUNDS)
  {
    slots[s.slot]->Destroy();
    LoadSlot(s.slot, SoundsGetFileName((std::string("Set") + letter + s.name).c_str()), 1, GAME_FACTOR, true);
  }
}

void Sounds::LoadInterfaceSounds()
{
  for (const NamedSlot& s : MENU_SOUNDS)
    LoadSlot(s.slot, SoundsGetMenuFileName(s.name), 0, MENU_FACTOR, false);
  if (!callbackInstalled)
  {
    MWinSetSoundPlayCallback(SoundCallbackTrampoline, this);
    callbackInstalled = true;
  }
}

void Sounds::ReloadAll()
{
  if (callbackInstalled && game && game->GetLogId() == 0)
  {
    MWinSetSoundPlayCallback(nullptr, nullptr);
    callbackInstalled = false;
  }
  for (EngSound* sound : slots)
    sound->Destroy();
  umpire = -1;
  batSet = -1;
  LoadAll();
}

void Sounds::LoadOutCallSounds()
{
  if (!SoundsOn())
    return;
  for (int slot : {int(SOUND_OUT_CALL), SOUND_OUT_CALL + 1, SOUND_OUT_CALL + 2, int(SOUND_NET_CALL)})
    slots[slot]->Destroy();
  umpire = -1;
  const _SoundOptions* options = Player1SoundOptions();
  int choice = options ? options->OutCalls : 0;
  if (choice <= 0)
    return;
  if (choice == 1)
  {
    // Drawn only with the sound on: the show's draw (EngRandom.h), so the match's do not depend on it.
    const EngMiscShowRandScope show;
    choice = EngMiscRand() % 4 + 2;
  }
  if (choice > 5)
    choice = 5;
  umpire = choice - 2;
  char letter = UMPIRE_LETTERS[umpire];
  for (int i = 0; i < 3; ++i)
  {
    char name[16];
    snprintf(name, sizeof name, "Out%c%d", letter, i + 1);
    LoadSlot(SOUND_OUT_CALL + i, SoundsGetFileName(name), 1, UMPIRE_FACTOR, false);
  }
  char net[16];
  snprintf(net, sizeof net, "NetVoc%c", letter);
  LoadSlot(SOUND_NET_CALL, SoundsGetFileName(net), 1, UMPIRE_FACTOR, false);
}

float SoundsSlotFactor(int slot)
{
  if (slot == SOUND_NET_CALL || (slot >= SOUND_OUT_CALL && slot <= SOUND_OUT_CALL + 2))
    return UMPIRE_FACTOR;
  if (slot == SOUND_WIN_JINGLE || slot == SOUND_LOSE_JINGLE || (slot >= SOUND_MENU_PRESS && slot <= SOUND_MENU_CLICK))
    return MENU_FACTOR;
  return GAME_FACTOR;
}

bool Sounds::AddSound(int slot, const char* file, char want3d, float factor)
{
  if (slot < SOUND_LOBBY_FIRST || slot >= SOUNDS_NUM_SLOTS || !file)
  {
    DebugError(ENG_FN, "Bad lobby sound slot %d", slot);
    return false;
  }
  if (!SoundsOn())
    return false;
  LoadSlot(slot, file, want3d, factor, true);
  return slots[slot]->Exists();
}

// ================================================================================================
// Playing
// ================================================================================================

EngSound* Sounds::GetSound(int slot)
{
  if (slot < 0 || slot >= SOUNDS_NUM_SLOTS)
  {
    DebugErrorCode(ENG_FN, DNEX);
    return nullptr;
  }
  if (!slots[slot])
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  return slots[slot];
}

void Sounds::SetVolume(int slot, float factor)
{
  if (!SoundsOn() || !ValidSlot(slot, ENG_FN))
    return;
  const _SoundOptions* options = Player1SoundOptions();
  float volume = options ? options->Volume : 1.0f;
  slots[slot]->SetVolume(volume * factor);
}

void Sounds::PlaySound(int slot, float loudness)
{
  if (!SoundsOn() || !ValidSlot(slot, ENG_FN) || g_idleDemoPlaying)
    return;
  if (game && game->match.simulating)
    return;
  FollowBatSet(slot);
  // The volume as the player's option has it now, whenever the slot was loaded.
  SetVolume(slot, factors[slot] * loudness);
  slots[slot]->Play();
}

void Sounds::FollowBatSet(int slot)
{
  // Another bat sound set chosen since the set was loaded: it is heard from the next hit on.
  if (slot >= SOUND_BAT_SMASH && slot <= SOUND_BAT_EDGE && batSet >= 0 && batSet != ChosenBatSet())
    LoadBatSounds();
}

void Sounds::PlayPositionedSound(int slot, char source, float loudness)
{
  if (!SoundsOn() || g_idleDemoPlaying || !ValidSlot(slot, ENG_FN))
    return;
  FollowBatSet(slot);  // before the slot is placed: a reload makes its source anew
  EngVector at = {0.0f, 0.0f, 0.0f};
  // Only drawn with the sound on: the show's draws (EngRandom.h), so the match's do not depend on it.
  const EngMiscShowRandScope show;
  if (slot == SOUND_OUT_CALL || slot == SOUND_NET_CALL)
  {
    if (slot == SOUND_OUT_CALL)
    {
      const _SoundOptions* options = Player1SoundOptions();
      if (!options || options->OutCalls == 0 || (game && game->GetGameState() == GAME_STATE_PRACTICE))
        return;
      slot = SOUND_OUT_CALL + EngMiscRand() % 3;
    }
    // The call comes from the corner of the room on the ball's side.
    const EngVector* ball = game ? &game->match.Ball()->position : &at;
    // The umpire stands in a corner, between the table's half size and its whole size out (metres).
    float x = EngMiscRandFloatBetween(TABLE_HALF_WIDTH, TABLE_WIDTH, 0);
    float y = EngMiscRandFloatBetween(TABLE_HALF_LENGTH, TABLE_LENGTH, 0);
    at.x = ball->x < 0.0f ? -x : x;
    at.y = ball->y < 0.0f ? -y : y;
  }
  else if (source == SOUND_AT_BALL && game)
    at = game->match.Ball()->position;
  else if (source == SOUND_AT_REPLAY && game)
  {
    if (!game->GetParts()->ReplaySoundPosition(&at))
      at = {0.0f, 0.0f, 0.0f};
  }

  // Into the listener's frame: the camera's view.
  if (EngDevice* device = EngDeviceGetCurrent())
  {
    EngMatrix view;
    if (device->GetViewMatrix(&view))
    {
      EngVector inView;
      view.TransformPoint(at.x, at.y, at.z, &inView);
      at = inView;
    }
  }
  slots[slot]->Set3dPosition(&at);
  PlaySound(slot, loudness);
}

void Sounds::PlayAlertSound()
{
  if (!SoundsOn())
    return;
  LoadSlot(SOUND_ALERT, SoundsGetFileName("Alert"), 1, GAME_FACTOR, false);
  PlayPositionedSound(SOUND_ALERT, SOUND_AT_ORIGIN);
}

void Sounds::PlayJingle(int slot, const char* const* files, int count, EngInt8* index)
{
  if (!SoundsOn())
    return;
  const EngMiscShowRandScope show;
  *index = *index < 0 ? EngInt8(EngMiscRand() % count) : EngInt8((*index + 1) % count);
  slots[slot]->Destroy();
  LoadSlot(slot, files[*index], 0, MENU_FACTOR, true);
  PlaySound(slot);
}

void Sounds::LoadAndPlayWinSound() { PlayJingle(SOUND_WIN_JINGLE, WIN_JINGLES, SOUNDS_NUM_WIN_JINGLES, &winIndex); }
void Sounds::LoadAndPlayLoseSound()
{
  PlayJingle(SOUND_LOSE_JINGLE, LOSE_JINGLES, SOUNDS_NUM_LOSE_JINGLES, &loseIndex);
}

void Sounds::PlayMenuSoundCB(_MWinSoundEvent event, int n)
{
  const _SoundOptions* options = Player1SoundOptions();
  if (!options || options->MenuSounds == 0)
    return;
  switch (event)
  {
  case MWIN_SOUND_PRESS: PlaySound(SOUND_MENU_PRESS); break;
  case MWIN_SOUND_KEY: PlaySound(SOUND_MENU_SHORT); break;
  case MWIN_SOUND_SELECT: PlaySound(SOUND_MENU_CLICK); break;
  case MWIN_SOUND_FOCUS:
    // Only the five copies: a hover count out of range plays the first.
    PlaySound(SOUND_MENU_ON + (n >= 0 && n < MENU_ON_COPIES ? n : 0));
    break;
  default: DebugGameError(game ? game->GetLogId() : 0, ENG_FN, "Unexpected sound: %d", int(event)); break;
  }
}
