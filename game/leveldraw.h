// Drawing the level: terrain, decals, scenery, blocks and spawners, queued
// into their materials once a frame.
#pragma once
#include <cstdint>

inline constexpr int32_t LEV_MAX_DECALS = 50;

// A decal laid over the squares x0..x1-1 by y0..y1-1.
struct LevelDecal {
    int32_t x0 = 0, y0 = 0;
    int32_t x1 = 0, y1 = 0;
    int32_t material = 0;
    int32_t orientation = 0;  // 0..7: quarter turns, then the same mirrored in u
    float r = 1, g = 1, b = 1, a = 1;
};

void LEV_Draw();
