// The render-state cache and blend modes: every render state, texture-stage
// state, vertex format, texture binding and light the game sends to the
// device goes through here, and a call that would change nothing is skipped.
#pragma once
#include <cstdint>

#include "platform/dev8.h"
#include "render/materials.h"
#include "render/textures.h"

// BlendMode (-1..8) is declared with the materials, which store it.

// A cached value never sent yet (also the value the side caches start with).
inline constexpr uint32_t RS_MARKER = 0x9E39817Bu;

// One row of the blend table.
struct BlendModeInfo {
    BlendMode mode;
    const char* letters;  // the 7th and 8th letters of a blend name, or null
    uint32_t srcBlend, destBlend;
    uint32_t zWrite, alphaTest;
};
// The row of a mode -1..8, or null.
const BlendModeInfo* RS_BlendInfo(BlendMode mode);

void RS_ResetCache();
void RS_Set(uint32_t state, uint32_t value);
void RS_SetStage(int32_t stage, uint32_t type, uint32_t value);
void RS_SetFVF(uint32_t fvf);
int32_t RS_GetTexture(int32_t stage);
void RS_SetTexture(TexHandle texture, int32_t stage);
// Forgets any stage binding of a texture row (its texture was released or
// replaced), so that the next bind of that row is sent.
void RS_ForgetTexture(TexHandle texture);
void RS_ClearLightCache();
void RS_SetLight(int32_t light, const Dev8Light* data, bool force);
BlendMode RS_BlendFromName(const char* name);
void RS_SetBlend(BlendMode mode);
BlendMode RS_GetBlend();
bool RS_IsCullOn();
void RS_SetCull(bool on);
int32_t RS_GetClamp();
void RS_SetClamp(int32_t flags);
bool RS_IsFilterLinear();
void RS_SetFilter(bool linear);
void RS_SetZEnable(bool on);
void RS_SetDefaults();

// Tests: puts the side caches (blend, clamp, cull) back to their program-start values.
void RS_ResetForTests();
