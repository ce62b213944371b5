// EngSound_AL.cpp - the sound module's back end on OpenAL (OpenAL Soft): the output device and
// context, one buffer and one source per sound.
//
// The engine's 3-D frame is left-handed (z ahead); OpenAL's is right-handed with -z ahead, so z changes
// sign here and nowhere else. The listener stays at the origin with OpenAL's default orientation, which
// is then the engine's "looking along +z". The inverse-distance-clamped model with reference distance 1,
// rolloff 1 and maximum distance 10000 gives gain = 1 / distance between 1 and 10000 units.
#include "EngSound.h"

#include "EngDebug.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <cstdio>

namespace
{
ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;

const char* AlErrorText(ALenum e, char* buffer, size_t size)
{
  switch (e)
  {
  case AL_INVALID_NAME: return "A bad name (ID) was passed to an OpenAL function.";
  case AL_INVALID_ENUM: return "An invalid enum value was passed to an OpenAL function.";
  case AL_INVALID_VALUE: return "An invalid value was passed to an OpenAL function.";
  case AL_INVALID_OPERATION: return "The requested operation is not valid.";
  case AL_OUT_OF_MEMORY: return "The requested operation resulted in OpenAL running out of memory.";
  default: std::snprintf(buffer, size, "Unknown Error (%d) (0x%x)", int(e), unsigned(e)); return buffer;
  }
}

const char* AlcErrorText(ALCenum e, char* buffer, size_t size)
{
  switch (e)
  {
  case ALC_INVALID_DEVICE: return "No sound driver is available for use, or the given device is not valid.";
  case ALC_INVALID_CONTEXT: return "The context is not valid.";
  case ALC_INVALID_ENUM: return "An invalid enum value was passed.";
  case ALC_INVALID_VALUE: return "An invalid value was passed.";
  case ALC_OUT_OF_MEMORY: return "Not enough memory is available to complete the operation.";
  default: std::snprintf(buffer, size, "Unknown Error (%d) (0x%x)", int(e), unsigned(e)); return buffer;
  }
}

// The result test of every call: "call - description" in the log.
bool AlCheck(const char* fn, const char* call)
{
  ALenum e = alGetError();
  if (e == AL_NO_ERROR)
    return true;
  char text[64];
  DebugError(fn, "%s - %s", call, AlErrorText(e, text, sizeof text));
  return false;
}

void AlcFailed(const char* fn, const char* call, ALCenum e)
{
  char text[64];
  DebugError(fn, "%s - %s", call, AlcErrorText(e, text, sizeof text));
}
}  // namespace

bool EngSoundOpenOutput_AL(int frequency)
{
  if (g_context)
    return true;
  g_device = alcOpenDevice(nullptr);
  if (!g_device)
  {
    AlcFailed(ENG_FN, "alcOpenDevice", ALC_INVALID_DEVICE);
    return false;
  }
  // The game uses no effects: without auxiliary sends each of the context's voices is smaller (0.7 MiB
  // less in all). The voice pool itself (256 voices, 8 MiB) is fixed by OpenAL Soft 1.19, whatever
  // ALC_MONO_SOURCES / ALC_STEREO_SOURCES ask for, so those are left at their defaults.
  // An OpenAL without the effects extension may refuse the sends: it gets the plain request.
  const ALCint attributes[] = {ALC_FREQUENCY, frequency, ALC_MAX_AUXILIARY_SENDS, 0, 0};
  const ALCint plain[] = {ALC_FREQUENCY, frequency, 0};
  g_context = alcCreateContext(g_device, frequency > 0 ? attributes : attributes + 2);
  if (!g_context)
    g_context = alcCreateContext(g_device, frequency > 0 ? plain : nullptr);
  if (!g_context || !alcMakeContextCurrent(g_context))
  {
    AlcFailed(ENG_FN, g_context ? "alcMakeContextCurrent" : "alcCreateContext", alcGetError(g_device));
    EngSoundCloseOutput_AL();
    return false;
  }
  const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alListenerfv(AL_ORIENTATION, orientation);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return AlCheck(ENG_FN, "listener");
}

void EngSoundCloseOutput_AL()
{
  alcMakeContextCurrent(nullptr);
  if (g_context)
    alcDestroyContext(g_context);
  if (g_device)
    alcCloseDevice(g_device);
  g_context = nullptr;
  g_device = nullptr;
}

int EngSoundGetOutputFrequency_AL()
{
  if (!g_device)
    return 0;
  ALCint frequency = 0;
  alcGetIntegerv(g_device, ALC_FREQUENCY, 1, &frequency);
  return frequency;
}

bool EngSoundCreateBuffer_AL(const _EngWaveFormat* f, const void* data, unsigned size, char want3d,
                             unsigned* buffer, unsigned* source)
{
  *buffer = *source = 0;
  if (!g_context)
    return false;
  ALenum format = f->channels == 1 ? (f->bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                   : (f->bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
  alGetError();
  ALuint b = 0, s = 0;
  alGenBuffers(1, &b);
  if (!AlCheck(ENG_FN, "alGenBuffers"))
    return false;
  alBufferData(b, format, data, ALsizei(size), ALsizei(f->samplesPerSec));
  if (!AlCheck(ENG_FN, "alBufferData"))
  {
    alDeleteBuffers(1, &b);
    return false;
  }
  alGenSources(1, &s);
  if (!AlCheck(ENG_FN, "alGenSources"))
  {
    alDeleteBuffers(1, &b);
    return false;
  }
  alSourcei(s, AL_BUFFER, ALint(b));
  alSourcef(s, AL_GAIN, 1.0f);
  alSourcei(s, AL_LOOPING, AL_FALSE);
  alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
  if (want3d)
  {
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(s, AL_REFERENCE_DISTANCE, ENG_SOUND_MIN_DISTANCE);
    alSourcef(s, AL_MAX_DISTANCE, ENG_SOUND_MAX_DISTANCE);
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
  }
  else
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);  // on the listener: centred, never attenuated
  if (!AlCheck(ENG_FN, "alSource"))
  {
    EngSoundDeleteBuffer_AL(b, s);
    return false;
  }
  *buffer = b;
  *source = s;
  return true;
}

void EngSoundDeleteBuffer_AL(unsigned buffer, unsigned source)
{
  if (!g_context)
    return;
  ALuint s = source, b = buffer;
  if (s)
  {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
  }
  if (b)
    alDeleteBuffers(1, &b);
  AlCheck(ENG_FN, "alDelete");
}

bool EngSoundPlay_AL(unsigned source)
{
  alSourceRewind(source);
  alSourcePlay(source);
  return AlCheck(ENG_FN, "alSourcePlay");
}

void EngSoundSetGain_AL(unsigned source, float gain)
{
  alSourcef(source, AL_GAIN, gain);
  AlCheck(ENG_FN, "alSourcef(AL_GAIN)");
}

void EngSoundSetPosition_AL(unsigned source, float x, float y, float z)
{
  alSource3f(source, AL_POSITION, x, y, -z);
  AlCheck(ENG_FN, "alSource3f(AL_POSITION)");
}

void EngSoundGetPosition_AL(unsigned source, float* x, float* y, float* z)
{
  ALfloat ax = 0, ay = 0, az = 0;
  alGetSource3f(source, AL_POSITION, &ax, &ay, &az);
  AlCheck(ENG_FN, "alGetSource3f(AL_POSITION)");
  *x = ax;
  *y = ay;
  *z = -az;
}

bool EngSoundIsPlaying_AL(unsigned source)
{
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}
