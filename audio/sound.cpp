#include "audio/sound.h"

bool SND_Init() { return false; }
void SND_Update() {}
void SND_Shutdown() {}
AmbientId SND_AddAmbient(const char*, float, float, float, int, int) { return -1; }
void SND_SetAmbient(AmbientId, int, float) {}
int32_t SND_LoadSample(const char*, const void*, int32_t) { return 0; }
