// The render-state cache and blend modes.
#pragma once
#include <cstdint>

void RS_ResetCache();
void RS_SetDefaults();
void RS_Set(uint32_t state, uint32_t value);

// Render-state numbers the game sets by name.
enum : uint32_t { D3DRS_LIGHTING = 137 };
