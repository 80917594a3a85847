// Particle effects: data, registry, simulation and drawing.
#pragma once
#include <cstdint>

using PfxEffectId = int32_t;

void PFX_Init();
void PFX_LoaderHook();
PfxEffectId PFX_Find(const char* name);
bool PFX_LoadAs(const char* source, const char* variant);
void PFX_ReplaceMaterial(PfxEffectId effect, int32_t oldMaterial, int32_t newMaterial);
void PFX_Update(float dt);
void PFX_Draw();
