// EngSound.cpp - the sound module's front end: set-up, loading and checking WAV files, volume, 3-D.
//
//   1. Module state and set-up
//   2. Loading
//   3. Playing, volume, position, release
//
// Everything the platform does (output, buffers, sources) is in the _AL back end (EngSound_AL.cpp).
#include "EngSound.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"

#include <cmath>
#include <cstring>

// ================================================================================================
// 1. Module state and set-up
// ================================================================================================
namespace
{
// Sound files are short effects; a bigger file is refused before it is read into memory.
constexpr unsigned kMaxWaveFileBytes = 64u << 20;

struct SoundState
{
  int system = ENG_SOUND_SYSTEM_NONE;   // selected by EngSoundInit
  int applied = ENG_SOUND_SYSTEM_NONE;  // started by EngSoundUpdate
  char on3d = 0;
  char frequencyOps = 0;
  char currentPosition = 0;
  char primaryFormat = 1;
  char sampleFile[ENG_SOUND_MAX_SAMPLE_NAME + 1] = "";
  char outputOpen = 0;
  unsigned generation = 0;  // counts output openings; a sound's buffer belongs to one
};
SoundState g_sound;

// Every sound operation needs the main system; the others are not implemented.
bool SystemIsMain(const char* fn)
{
  if (g_sound.system == ENG_SOUND_SYSTEM_MAIN)
    return true;
  DebugNoteFn(0, fn, "%s", DebugGetErrorString(NIMP));
  return false;
}

// A whole WAV file in memory, freed with the object.
struct WaveFile
{
  EngUInt8* bytes = nullptr;
  EngWavInfo info = {};
  ~WaveFile() { EngFree(bytes, 0, "WaveFile"); }
};

// Reads and parses a file; every refusal is logged with the file's name.
bool ReadWaveFile(const char* fn, const char* file, bool needData, WaveFile* wave)
{
  unsigned fileSize = EngFileGetFileSize(file, 0);
  if (fileSize > kMaxWaveFileBytes)
  {
    DebugError(fn, "Sound file too big (%u bytes): %s", fileSize, file);
    return false;
  }
  unsigned size = 0;
  wave->bytes = static_cast<EngUInt8*>(EngFileReadFileContentsToMemory(file, 0, 0, &size));
  if (!wave->bytes)
  {
    DebugError(fn, "Can not open wafefile %s", file);
    return false;
  }
  _EngWavResult r = EngWavParse(wave->bytes, size, needData, &wave->info);
  if (r != ENG_WAV_OK)
  {
    DebugError(fn, "Bad wave file %s: %s", file, EngWavResultText(r));
    return false;
  }
  if (wave->info.format.formatTag != ENG_WAVE_FORMAT_PCM)
  {
    DebugError(fn, "Invalid format in %s", file);
    return false;
  }
  return true;
}

bool OpenOutput()
{
  if (g_sound.outputOpen)
    return true;
  int frequency = 0;
  if (g_sound.primaryFormat && g_sound.sampleFile[0])
  {
    // The output takes the format of the game's own sounds, so they play without resampling.
    WaveFile sample;
    if (!ReadWaveFile("EngSoundUpdate", g_sound.sampleFile, false, &sample))
    {
      DebugError("EngSoundUpdate", "(primary)SetFormat - %s", "The specified wave format is not supported.");
      return false;
    }
    frequency = int(sample.info.format.samplesPerSec);
  }
  if (!EngSoundOpenOutput_AL(frequency))
    return false;
  g_sound.outputOpen = 1;
  g_sound.generation++;
  return true;
}
}  // namespace

char EngSoundInit(_EngSoundSystem system, char enable3d, char frequencyOps, char currentPosition,
                  const char* sampleFile, int)
{
  if (system == ENG_SOUND_SYSTEM_NONE)
  {
    DebugError(ENG_FN, "Sound parameters not setup");
    return 0;
  }
  if (sampleFile && std::strlen(sampleFile) > ENG_SOUND_MAX_SAMPLE_NAME)
  {
    DebugError(ENG_FN, "Sample sound filename too long");
    return 0;
  }
  g_sound.system = system;
  g_sound.on3d = enable3d;
  g_sound.frequencyOps = frequencyOps;
  g_sound.currentPosition = currentPosition;
  g_sound.primaryFormat = system == ENG_SOUND_SYSTEM_MAIN && sampleFile && sampleFile[0];
  EngSafeStrcpy(g_sound.sampleFile, sampleFile ? sampleFile : "", sizeof g_sound.sampleFile);
  return EngSoundUpdate(nullptr);
}

char EngSoundUpdate(const char*)
{
  if (g_sound.system == g_sound.applied && g_sound.system != ENG_SOUND_SYSTEM_NONE)
    return 1;
  EngSoundReleaseSystem();
  g_sound.applied = g_sound.system;
  if (g_sound.system != ENG_SOUND_SYSTEM_MAIN)
  {
    DebugError(ENG_FN, "Unknown sound system %d", g_sound.system);
    return 0;
  }
  if (OpenOutput())
    return 1;
  // Not started: the next update must try again rather than report the failed system as running.
  g_sound.applied = ENG_SOUND_SYSTEM_NONE;
  return 0;
}

void EngSoundReleaseSystem()
{
  if (g_sound.outputOpen)
    EngSoundCloseOutput_AL();
  g_sound.outputOpen = 0;
  g_sound.applied = ENG_SOUND_SYSTEM_NONE;
}

void EngSoundSet3dOn(char on) { g_sound.on3d = on; }
char EngSoundIs3dOn() { return g_sound.on3d; }
char EngSoundIsSetup() { return g_sound.system != ENG_SOUND_SYSTEM_NONE && g_sound.outputOpen; }
int EngSoundGetOutputFrequency() { return g_sound.outputOpen ? EngSoundGetOutputFrequency_AL() : 0; }

int EngSoundVolumeToAttenuation(float volume)
{
  // Written so that NaN also takes the floor.
  if (!(volume >= 0.00001f))
    volume = 0.00001f;
  // In float, as the volume is given: 0.1 is -2000 and 0.01 is -4000, not one hundredth less.
  float attenuation = std::trunc(std::log10(volume) * 2000.0f);
  if (attenuation < ENG_SOUND_SILENT)
    return ENG_SOUND_SILENT;
  return attenuation > 0.0f ? 0 : int(attenuation);
}

// ================================================================================================
// 2. Loading
// ================================================================================================
EngSound::EngSound() = default;

EngSound::EngSound(const char* file, char want3d, const char*)
{
  if (!file || !file[0])
  {
    DebugError(ENG_FN, "No filename");
    return;
  }
  if (!EngFileExists(file, 0))
  {
    DebugError(ENG_FN, "Filename does not exist <%s>", file);
    return;
  }
  loaded = Load(file, want3d && g_sound.on3d);
  if (!loaded)
    DebugError(ENG_FN, "Could not load sound");
}

EngSound::~EngSound() { Destroy(); }

char EngSound::LoadSoundFromFile(const char* file, char want3d)
{
  if (!file || !file[0])
  {
    DebugError(ENG_FN, "No filename");
    return 0;
  }
  loaded = Load(file, want3d);
  return loaded;
}

char EngSound::LoadSoundFromFileIfNeeded(const char* file, char want3d)
{
  return Exists() ? 1 : LoadSoundFromFile(file, want3d);
}

char EngSound::Load(const char* file, char want3d)
{
  if (!SystemIsMain(ENG_FN) || !g_sound.outputOpen)
    return 0;
  Destroy();
  WaveFile wave;
  if (!ReadWaveFile(ENG_FN, file, true, &wave))
    return 0;
  const _EngWaveFormat& f = wave.info.format;
  if ((f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
      f.blockAlign != f.channels * f.bitsPerSample / 8 || f.samplesPerSec == 0)
  {
    DebugError(ENG_FN, "Unsupported wave format in %s (%u channels, %u bits, %u Hz)", file, unsigned(f.channels),
               unsigned(f.bitsPerSample), unsigned(f.samplesPerSec));
    return 0;
  }
  if (want3d && f.channels != 1)
  {
    DebugError(ENG_FN, "3-D sounds must be mono: %s", file);
    return 0;
  }
  // Whole sample frames only: a last frame cut short is dropped.
  unsigned size = wave.info.dataSize - wave.info.dataSize % f.blockAlign;
  if (size == 0)
  {
    DebugError(ENG_FN, "No sound data in %s", file);
    return 0;
  }
  if (!EngSoundCreateBuffer_AL(&f, wave.info.data, size, want3d, &buffer, &source))
    return 0;
  format = f;
  has3d = want3d;
  generation = g_sound.generation;
  attenuation = 0;
  length = f.avgBytesPerSec ? float(size) / float(f.avgBytesPerSec) : 0.0f;
  frequency = g_sound.frequencyOps ? f.samplesPerSec : 0;
  return 1;
}

unsigned EngSound::GetFrequency() const
{
  if (!g_sound.frequencyOps)
  {
    DebugError(ENG_FN, "Frequency operations not enabled.");
    return 0;
  }
  if (!Exists())
  {
    DebugError(ENG_FN, "No buffer for sound");
    return 0;
  }
  return frequency;
}

// ================================================================================================
// 3. Playing, volume, position, release
// ================================================================================================
char EngSound::Exists() const { return buffer && g_sound.outputOpen && generation == g_sound.generation; }

char EngSound::Play()
{
  if (!SystemIsMain(ENG_FN))
    return 0;
  if (!Exists())
  {
    if (g_sound.outputOpen)
      DebugError(ENG_FN, "Sound called but no buffer present");
    return 0;
  }
  return EngSoundPlay_AL(source);
}

void EngSound::SetVolume(float volume)
{
  if (!SystemIsMain(ENG_FN))
    return;
  if (!Exists())
  {
    DebugError(ENG_FN, "Sound called but no buffer present");
    return;
  }
  attenuation = EngSoundVolumeToAttenuation(volume);
  // -10000 is silence, not merely -100 dB.
  float gain = attenuation <= ENG_SOUND_SILENT ? 0.0f : float(std::pow(10.0, attenuation / 2000.0));
  EngSoundSetGain_AL(source, gain);
}

void EngSound::Set3dPosition(const _Vector3d* position)
{
  if (!g_sound.on3d || !SystemIsMain(ENG_FN))
    return;
  if (!position)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  if (!Has3dBuffer())
  {
    DebugError(ENG_FN, "Sound called but no 3d buffer present");
    return;
  }
  EngSoundSetPosition_AL(source, position->x, position->y, position->z);
}

bool EngSound::Get3dPosition(_Vector3d* position) const
{
  if (!position || !Has3dBuffer())
    return false;
  EngSoundGetPosition_AL(source, &position->x, &position->y, &position->z);
  return true;
}

bool EngSound::IsPlaying() const { return Exists() && EngSoundIsPlaying_AL(source); }

void EngSound::Destroy()
{
  if (buffer)
  {
    if (g_sound.outputOpen && generation == g_sound.generation)
      EngSoundDeleteBuffer_AL(buffer, source);
    else
      DebugError(ENG_FN, "Sound was not released");
  }
  buffer = source = 0;
  has3d = 0;
}
