// Random numbers for every module, from one generator that is never reseeded,
// so every run draws the same sequence.
#pragma once
#include <cstdint>

// The one random generator of the game: state x 214013 + 2531011, result bits
// 16..30, state 1 at start, never reseeded.
int MATH_Rand();
uint32_t MATH_GetRandState();
void MATH_SetRandState(uint32_t state);

float MATH_RandomFloat(float base, float range);
int32_t MATH_RandomInt(int32_t base, int32_t range);
bool MATH_RandomChance(float percent);
