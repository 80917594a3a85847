/*
 * Steps one shared state forward and derives floats, integers and chances from it, so the order of
 * calls decides what each caller draws.
 */
#include "core/random.h"

namespace {
uint32_t g_randState = 1;

// The unit value: (rand() mod 32767) / 32767, so a draw of 32767 gives 0.
float RandomUnit() { return (float)(MATH_Rand() % 32767) / 32767.0f; }
}  // namespace

int MATH_Rand() {
    g_randState = g_randState * 214013u + 2531011u;
    return (int)((g_randState >> 16) & 0x7FFF);
}

uint32_t MATH_GetRandState() { return g_randState; }
void MATH_SetRandState(uint32_t state) { g_randState = state; }

float MATH_RandomFloat(float base, float range) { return base + range * RandomUnit(); }

int32_t MATH_RandomInt(int32_t base, int32_t range) {
    if (range == 0) return base;
    const float r = RandomUnit();
    // Base 10 with range 4 stays within 10 to 13; range -4 mirrors it, 10 down to 7.
    if (range > 0) return base + ((int32_t)(r * (float)range) % range);
    const int32_t a = -range;
    return base - ((int32_t)(r * (float)a) % a);
}

bool MATH_RandomChance(float percent) {
    // Draws run from 0 to 99.99, so 0 percent never succeeds and 100 always does.
    return percent > (float)(MATH_Rand() % 10000) / 100.0f;
}
