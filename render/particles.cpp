#include "render/particles.h"

void PFX_Init() {}
void PFX_LoaderHook() {}
PfxEffectId PFX_Find(const char*) { return 0; }
bool PFX_LoadAs(const char*, const char*) { return false; }
void PFX_ReplaceMaterial(PfxEffectId, int32_t, int32_t) {}
void PFX_Update(float) {}
void PFX_Draw() {}
