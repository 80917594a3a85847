// Trails, engine flames and ribbons.
#pragma once
#include <cstdint>

void TRAIL_ClearAll();
void TRAIL_UpdateAll();
void THRUST_Reset();
void THRUST_SetMaterial(int32_t material);
