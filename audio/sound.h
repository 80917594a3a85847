// Samples, sound instances, volumes, ambient loops and the per-frame sound update.
#pragma once
#include <cstdint>

class CSound;
class SoundManager;
struct AudioBuffer;

using SampleId = int32_t;     // row 3..99 of the sample table; 0 = none
using SoundHandle = int32_t;  // (slot << 24) + serial; 0 = the instance played last
using AmbientId = int32_t;    // row 0..15 of the ambient table; -1 = none

enum SoundCategory : int32_t { SND_CAT_EFFECTS = 0, SND_CAT_INTERFACE = 1, SND_CAT_MUSIC = 2 };

constexpr int32_t SND_MAX_SAMPLES = 100;
constexpr int32_t SND_MAX_INSTANCES = 50;
constexpr int32_t SND_MAX_AMBIENTS = 16;

struct SoundSample {
    char name[32] = {};
    CSound* sound = nullptr;  // null = free row
    int32_t sampleRate = 0;
    int32_t dataBytes = 0;
};

struct SoundInstance {
    SoundHandle handle = 0;  // 0 = free slot
    int32_t category = 0;
    SoundSample* sample = nullptr;
    AudioBuffer* buffer = nullptr;
    float volume = 1;
    float lastAttenuation = -1;
    float fadeTarget = 0, fadeTime = 0, fadeLevel = 1;
    SoundHandle* holder = nullptr;  // cleared when the instance stops
    const void* owner = nullptr;    // never set by the game
    float ownerFadeOut = 0;
};

struct AmbientLoop {
    char name[32] = {};
    int32_t handle = 0;  // sound handle, or the OGG channel for names starting "O"
    float fadeIn = 0, fadeOut = 0;
    float request = -1;
    float level = 0;
    float maxLevel = 1;
    float frequency = 0;
    uint8_t on = 0, autoOff = 0, stopWhenSilent = 0;
    int32_t category = 0;
};

struct SoundState {
    SoundSample samples[SND_MAX_SAMPLES];
    SoundInstance instances[SND_MAX_INSTANCES];
    SoundInstance* lastPlayed = nullptr;
    int32_t serial = 1;
    float effectsVolume = 0.8f;
    float musicVolume = 0.6f;
    float masterLevel = 1.0f;
    uint8_t mute = 0;
    uint8_t refresh = 0;
    AmbientLoop ambients[SND_MAX_AMBIENTS];
    int32_t ambientCount = 0;
    SoundManager* manager = nullptr;
};
extern SoundState soundState;

// True when the game runs without sound (#NOSOUND, or a sound start that
// failed): every call of the sound layer, the streams and the MP3 player then
// does nothing.
bool SND_SoundOff();
bool SND_Init();
void SND_Shutdown();
// Loader of SND_ archive entries (canonical 44-byte WAV header).
SampleId SND_LoadSample(const char* cid, const void* data, int32_t size);
SampleId SND_GetSampleID(const char* name);
int32_t SND_GetBufferCount(const char* name);
// frequency in Hz or -1 (22050 = the recorded pitch); volume 0..1; pan -1..1.
SoundHandle SND_Play(SampleId sample, bool loop, float frequency, float volume, float pan);
// Plays the sample of that name once, at full volume and centred, at frequency
// (-1: the pitch it was recorded at). 0 when there is no such sample.
SoundHandle SND_PlayNamed(const char* name, float frequency = -1);
void SND_Stop(SoundHandle handle);
void SND_StopRef(SoundHandle* handle);
void SND_StopAll(bool effectsOnly);
void SND_SetVolume(float volume, SoundHandle handle);
void SND_SetCategory(int32_t category, SoundHandle handle);
void SND_FadeTo(float target, float seconds, SoundHandle handle);
void SND_SetPan(float pan, SoundHandle handle);
void SND_SetFrequency(float frequency, SoundHandle handle);
SoundInstance* SND_GetInstance(SoundHandle handle);
void SND_SetEffectsVolume(float v);
void SND_SetMusicVolume(float v);
void SND_SetMute(bool mute);
void SND_SetMasterVolume(float v);
void SND_RefreshVolumes();
void SND_ApplyVolume(SoundInstance* instance);
// The volume law shared with the streamed channels: the attenuation 0..1 for
// a volume, fade level and category (1 = silent).
float SND_Attenuation(float volume, float fadeLevel, int32_t category);
// One frame of a fade shared with the streamed channels: moves level toward
// target by dt / time; within rounding of the target it lands there and the
// fade ends (time 0). Call it only while time is not 0.
void SND_StepFade(float& level, float target, float& time, float dt);

AmbientId SND_AddAmbient(const char* name, float fadeIn, float fadeOut, float maxLevel, int autoOff,
                         int stopWhenSilent);
void SND_SetAmbient(AmbientId id, int on, float level);
void SND_UpdateAmbients();
void SND_Update();
