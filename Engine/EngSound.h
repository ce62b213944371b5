// EngSound.h - short sounds: one PCM WAV file per EngSound, played once from the start, with a volume
// and, for 3-D sounds, a position relative to the listener.
//
// The module set-up (EngSoundInit) opens the sound output; EngSound objects then load and play their
// files. Positions are in the listener's frame with the engine's left-handed axes (x right, y up, z
// ahead): the listener stays at the origin looking along +z, and the game moves the sounds into that
// frame. Distance attenuation follows the inverse distance from 1 to 10000 units. 3-D sounds must be
// mono. Failures are logged and answered with false or nothing. Main thread only.
//
// The platform side is the _AL back end (EngSound_AL.cpp, OpenAL); only it knows the sound library.
#pragma once

#include "EngTypes.h"
#include "EngWav.h"

enum _EngSoundSystem
{
  ENG_SOUND_SYSTEM_NONE = 0,
  ENG_SOUND_SYSTEM_MAIN = 1,  // the platform's sound output (the value the game passes as "DirectSound")
};

constexpr int ENG_SOUND_MAX_SAMPLE_NAME = 511;
constexpr int ENG_SOUND_SILENT = -10000;  // attenuation, hundredths of a decibel
constexpr float ENG_SOUND_MIN_DISTANCE = 1.0f;
constexpr float ENG_SOUND_MAX_DISTANCE = 10000.0f;

// ---- Module -------------------------------------------------------------------------------------
// Stores the settings (spare is not read) and starts the system (EngSoundUpdate). With a sample file
// the output runs at that file's sample rate.
char EngSoundInit(_EngSoundSystem system, char enable3d, char frequencyOps, char currentPosition,
                  const char* sampleFile, int spare);
// Starts the selected system unless it already runs (spare is not read).
char EngSoundUpdate(const char* spare);
// Closes the sound output; sounds still loaded keep nothing playable ("Sound was not released").
void EngSoundReleaseSystem();
// Whether sounds loaded from now on get their 3-D buffer (EngSound's file constructor).
void EngSoundSet3dOn(char on);
char EngSoundIs3dOn();
// True while a sound system is selected and running.
char EngSoundIsSetup();
// The output's sample rate in Hz; 0 without output.
int EngSoundGetOutputFrequency();
// Attenuation (hundredths of a decibel) for a volume 0..1: trunc(log10(v) * 2000) within -10000..0.
int EngSoundVolumeToAttenuation(float volume);

// ---- One sound ----------------------------------------------------------------------------------
class EngSound
{
public:
  EngSound();
  // Loads at once; 3-D only when want3d and the module's 3-D flag are both set. spare is not read.
  EngSound(const char* file, char want3d, const char* spare);
  ~EngSound();
  EngSound(const EngSound&) = delete;
  EngSound& operator=(const EngSound&) = delete;

  // (Re)loads the file; the 3-D buffer is made when want3d is set, whatever the module's flag.
  char LoadSoundFromFile(const char* file, char want3d);
  // True at once when a buffer exists, else loads.
  char LoadSoundFromFileIfNeeded(const char* file, char want3d);
  char Exists() const;
  // Plays once from the start (restarts a sound that is playing).
  char Play();
  // 0..1; above 1 is full volume, 0 silence.
  void SetVolume(float volume);
  // Only while the module's 3-D flag is on; needs the 3-D buffer.
  void Set3dPosition(const _Vector3d* position);
  // Where the 3-D source stands now (as given to Set3dPosition); false without a 3-D buffer.
  bool Get3dPosition(_Vector3d* position) const;
  void Destroy();

  char IsLoaded() const { return loaded; }
  float GetLength() const { return length; }  // seconds
  // The buffer's sample rate (Hz) when frequency operations are on, else 0 with a log line.
  unsigned GetFrequency() const;
  const _EngWaveFormat& GetFormat() const { return format; }
  int GetAttenuation() const { return attenuation; }
  char Has3dBuffer() const { return Exists() && has3d; }
  bool IsPlaying() const;

private:
  char Load(const char* file, char want3d);

  char loaded = 0;
  float length = 0.0f;
  unsigned frequency = 0;
  unsigned buffer = 0, source = 0;  // the back end's names; 0 = none
  char has3d = 0;
  unsigned generation = 0;  // the output the buffer belongs to (a re-started output invalidates it)
  int attenuation = 0;
  _EngWaveFormat format = {};
};

// ---- Back end (EngSound_AL.cpp) -----------------------------------------------------------------
// Opens the default output at frequency Hz (0: the output's own rate), the listener at the origin.
bool EngSoundOpenOutput_AL(int frequency);
void EngSoundCloseOutput_AL();
int EngSoundGetOutputFrequency_AL();
// A buffer of PCM data (8 or 16 bits, 1 or 2 channels) and a source playing it; 3-D sources are placed
// in the listener's frame, the others play centred. False with a log line on failure.
bool EngSoundCreateBuffer_AL(const _EngWaveFormat* format, const void* data, unsigned size, char want3d,
                             unsigned* buffer, unsigned* source);
void EngSoundDeleteBuffer_AL(unsigned buffer, unsigned source);
bool EngSoundPlay_AL(unsigned source);
void EngSoundSetGain_AL(unsigned source, float gain);
// x right, y up, z ahead (left-handed).
void EngSoundSetPosition_AL(unsigned source, float x, float y, float z);
void EngSoundGetPosition_AL(unsigned source, float* x, float* y, float* z);
bool EngSoundIsPlaying_AL(unsigned source);
