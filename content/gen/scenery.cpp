// The level's ground and scenery looks: the level materials of the map
// squares (lit quad materials), the numbered textures a level picks for them
// ("TX1" in level files), the conveyor belts, and the scenery textures. The
// scenery meshes name TEX_SCENERY01, so they draw through MTL_SCENERY01,
// whose texture each level replaces with its numbered scenery texture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/levelmap.h"
#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

uint8_t C255(float v) { return (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : v)); }

float Grain(int x, int y, int seed) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (float)((h ^ (h >> 16)) & 0xFF) / 255.0f;
}

// Floor plates: a grid of panels with seams, tiled over four squares.
std::vector<uint8_t> FloorTexture(const float base[3], int panels, int seed) {
    const int size = 128;
    PngCanvas img(size, size);
    int step = size / panels;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            int px = x % step, py = y % step;
            float k = 0.85f + 0.25f * Grain(x / 2, y / 2, seed);
            if (px == 0 || py == 0) k *= 0.55f;
            else if (px == 1 || py == 1) k *= 1.25f;
            if ((px - step / 2) * (px - step / 2) + (py - step / 2) * (py - step / 2) < 4) k *= 0.7f;
            img.Set(x, y, C255(base[0] * k), C255(base[1] * k), C255(base[2] * k));
        }
    }
    return PNG_Write(img, false);
}

// The outside: dark, broken ground that reads as a drop.
std::vector<uint8_t> OutsideTexture(const float base[3], int seed) {
    const int size = 128;
    PngCanvas img(size, size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            float k = 0.4f + 0.6f * Grain(x / 4, y / 4, seed) * (0.7f + 0.3f * Grain(x, y, seed + 1));
            img.Set(x, y, C255(base[0] * k), C255(base[1] * k), C255(base[2] * k));
        }
    }
    return PNG_Write(img, false);
}

// The 4 x 4 atlas of wall joints: each wall square type's cell shows a raised
// wall with arms toward the sides its joint pattern joins (the far row at the
// top of a cell, column x - 1 at its left).
std::vector<uint8_t> JointTexture(const float wall[3], const float floor[3], int seed) {
    const int size = 256, cell = 64;
    PngCanvas img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float k = 0.8f + 0.2f * Grain(x, y, seed);
            img.Set(x, y, C255(floor[0] * k), C255(floor[1] * k), C255(floor[2] * k));
        }
    for (int t = SQ_ENDL; t <= SQ_BLOCK; t++) {
        const SquareType& st = squareTypes[t];
        int x0 = (int)std::lround(st.uv[0] * size), y0 = (int)std::lround(st.uv[1] * size);
        const int* j = st.joint;
        bool full = t == SQ_BLOCK;
        bool up = j[0] != 0, down = j[2] != 0, left = (j[1] & 1) != 0, right = (j[1] & 4) != 0;
        for (int cy = 0; cy < cell; cy++) {
            for (int cx = 0; cx < cell; cx++) {
                bool inCentre = cx >= 16 && cx < 48 && cy >= 16 && cy < 48;
                bool inArm = (up && cy < 16 && cx >= 16 && cx < 48) || (down && cy >= 48 && cx >= 16 && cx < 48) ||
                             (left && cx < 16 && cy >= 16 && cy < 48) || (right && cx >= 48 && cy >= 16 && cy < 48);
                if (!(full || inCentre || inArm)) continue;
                // A lit top edge and a dark bottom edge give the wall height.
                float k = 0.85f + 0.3f * Grain(x0 + cx, y0 + cy, seed + 7);
                int ly = full ? cy : (cy - 16 + 64) % 64;
                if (ly < 3) k *= 1.3f;
                if ((cy / 8 + (cy / 16 % 2) * (cx / 16)) % 2 == 0 && (cx % 16 == 0)) k *= 0.7f;
                img.Set(x0 + cx, y0 + cy, C255(wall[0] * k), C255(wall[1] * k), C255(wall[2] * k));
            }
        }
    }
    return PNG_Write(img, false);
}

// Bricks for the scenery pieces.
std::vector<uint8_t> SceneryTexture(const float base[3], int seed) {
    const int size = 128;
    PngCanvas img(size, size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            int row = y / 16;
            int bx = (x + (row % 2) * 16) % 32;
            float k = 0.8f + 0.3f * Grain(x / 2, y / 2, seed);
            if (y % 16 == 0 || bx == 0) k *= 0.5f;
            img.Set(x, y, C255(base[0] * k), C255(base[1] * k), C255(base[2] * k));
        }
    }
    return PNG_Write(img, false);
}

// Conveyor belts: bright bars across dark slats, running along u (or v); the
// scroll of the squares shows which way a belt runs.
std::vector<uint8_t> ConveyorTexture(bool alongV) {
    const int size = 64;
    PngCanvas img(size, size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            int a = alongV ? y : x, b = alongV ? x : y;
            int slat = a % 16;
            float k = slat < 2 ? 0.4f : 0.7f;
            bool arrow = a % 32 < 6 && b > 8 && b < 56;
            if (arrow)
                img.Set(x, y, 240, 200, 40);
            else
                img.Set(x, y, C255(60 * k + 20), C255(64 * k + 20), C255(70 * k + 24));
        }
    }
    return PNG_Write(img, false);
}

}  // namespace

CONTENT_GENERATOR(Scenery) {
    char name[32];
    // Level square materials: lit quads; the level binds its numbered
    // textures to the first four, the conveyors keep their own.
    const char* const slots[][2] = {
        {"MTL_JOINTS01", "TEX_J01"},   {"MTL_INSIDE01", "TEX_I01"}, {"MTL_INSIDE02", "TEX_I02"},
        {"MTL_OUTSIDE01", "TEX_O01"},  {"MTL_CONVH", "TEX_CONVH"},  {"MTL_CONVV", "TEX_CONVV"},
    };
    for (const auto& s : slots) sink.AddText(s[0], std::string("#MRM QUAD_PNCT #ORDER OPAQUE #TEX0 ") + s[1] + "\n");

    const float inside[4][3] = {{150, 150, 160}, {120, 135, 150}, {165, 150, 125}, {120, 150, 130}};
    for (int i = 0; i < 4; i++) {
        snprintf(name, sizeof name, "TEX_I%02d", i + 1);
        sink.Add(name, FloorTexture(inside[i], i % 2 ? 2 : 4, 10 + i));
    }
    const float outside[2][3] = {{70, 60, 80}, {60, 80, 70}};
    for (int i = 0; i < 2; i++) {
        snprintf(name, sizeof name, "TEX_O%02d", i + 1);
        sink.Add(name, OutsideTexture(outside[i], 20 + i));
    }
    const float wall[3] = {185, 175, 160}, jointFloor[3] = {110, 110, 120};
    sink.Add("TEX_J01", JointTexture(wall, jointFloor, 30));
    const float bricks[2][3] = {{170, 120, 95}, {130, 140, 155}};
    sink.Add("TEX_SCENERY01", SceneryTexture(bricks[0], 40));
    for (int i = 0; i < 2; i++) {
        snprintf(name, sizeof name, "TEX_S%02d", i + 1);
        sink.Add(name, SceneryTexture(bricks[i], 40 + i));
    }
    sink.Add("TEX_CONVH", ConveyorTexture(false));
    sink.Add("TEX_CONVV", ConveyorTexture(true));
}
