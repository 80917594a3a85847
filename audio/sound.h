// Samples, sound instances, volumes and the per-frame sound update.
#pragma once
#include <cstdint>

using AmbientId = int32_t;

bool SND_Init();
void SND_Update();
void SND_Shutdown();
AmbientId SND_AddAmbient(const char* name, float fadeIn, float fadeOut, float maxLevel, int autoOff,
                         int stopWhenSilent);
void SND_SetAmbient(AmbientId id, int on, float level);
// Loader of SND_ archive entries (empty slot until the sample module lands).
int32_t SND_LoadSample(const char* cid, const void* data, int32_t size);
