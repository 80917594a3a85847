#include "audio/sound.h"

SoundState soundState;

bool SND_Init() { return false; }
void SND_Shutdown() {}
SampleId SND_LoadSample(const char*, const void*, int32_t) { return 0; }
SampleId SND_GetSampleID(const char*) { return 0; }
int32_t SND_GetBufferCount(const char*) { return 4; }
SoundHandle SND_Play(SampleId, bool, float, float, float) { return 0; }
void SND_Stop(SoundHandle) {}
void SND_StopRef(SoundHandle*) {}
void SND_StopAll(bool) {}
void SND_SetVolume(float, SoundHandle) {}
void SND_SetCategory(int32_t, SoundHandle) {}
void SND_FadeTo(float, float, SoundHandle) {}
void SND_SetPan(float, SoundHandle) {}
void SND_SetFrequency(float, SoundHandle) {}
SoundInstance* SND_GetInstance(SoundHandle) { return nullptr; }
void SND_SetEffectsVolume(float) {}
void SND_SetMusicVolume(float) {}
void SND_SetMute(bool) {}
void SND_SetMasterVolume(float) {}
void SND_RefreshVolumes() {}
void SND_ApplyVolume(SoundInstance*) {}
float SND_Attenuation(float, float, int32_t) { return 1; }
AmbientId SND_AddAmbient(const char*, float, float, float, int, int) { return -1; }
void SND_SetAmbient(AmbientId, int, float) {}
void SND_UpdateAmbients() {}
void SND_Update() {}
