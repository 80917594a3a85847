// The power-up sprite sheet: 4 x 4 cells of 0.25, one picture per power-up
// type in table order (types 1-4 in the top row, 13-15 in the bottom row).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/lib/png_write.h"
#include "content/lib/registry.h"

namespace {

constexpr int32_t CELL = 64;

struct Ink {
    float r, g, b;
};

// Lays ink over a cell by coverage 0..1. The sheet is drawn additively, so
// colour and alpha are blended alike and the colour never outshines the alpha.
void Put(PngCanvas& c, int32_t x, int32_t y, float k, const Ink& ink) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height || k <= 0) return;
    uint8_t* p = c.At(x, y);
    k = std::min(1.0f, k);
    const float src[4] = {ink.r, ink.g, ink.b, 1};
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)std::lround(std::clamp(p[i] / 255.0f * (1 - k) + src[i] * k, 0.0f, 1.0f) * 255);
}

// One cell: a round badge and a mark of dots and bars that tells the types apart.
void Cell(PngCanvas& c, int32_t type, const Ink& ink) {
    const int32_t ox = ((type - 1) % 4) * CELL, oy = ((type - 1) / 4) * CELL;
    for (int32_t y = 0; y < CELL; y++)
        for (int32_t x = 0; x < CELL; x++) {
            const float dx = (float(x) + 0.5f) / CELL - 0.5f, dy = (float(y) + 0.5f) / CELL - 0.5f;
            const float r = std::hypot(dx, dy);
            const float rim = std::max(0.0f, 1.0f - std::fabs(r - 0.42f) / 0.03f);
            const float fill = r < 0.4f ? 0.25f * (1 - r / 0.4f) : 0.0f;
            Put(c, ox + x, oy + y, rim + fill, ink);
            // Marks: dots on a ring, one per (type mod 5 + 1), and a bar for every five.
            const int32_t dots = (type - 1) % 5 + 1, bars = (type - 1) / 5;
            for (int32_t i = 0; i < dots; i++) {
                const float a = 6.2831853f * float(i) / float(dots) - 1.5707963f;
                const float px = 0.2f * std::cos(a) * (dots > 1), py = 0.2f * std::sin(a) * (dots > 1) - 0.04f * bars;
                const float d = std::hypot(dx - px, dy - py);
                Put(c, ox + x, oy + y, (0.075f - d) / 0.02f, {1, 1, 1});
            }
            for (int32_t i = 0; i < bars; i++) {
                const float by = 0.2f + 0.08f * float(i);
                if (std::fabs(dy - by) < 0.025f && std::fabs(dx) < 0.2f) Put(c, ox + x, oy + y, 1, {1, 1, 1});
            }
        }
}

}  // namespace

CONTENT_GENERATOR(Pickups) {
    // Glow colours of the power-up table, brightened for the picture.
    static const Ink inks[16] = {
        {0, 0, 0},          {1, 1, 0.3f},   {1, 1, 0.3f},       {1, 1, 0.3f},   {0.3f, 0.5f, 1},
        {0.3f, 0.5f, 1},    {0.3f, 1, 0.3f}, {0.3f, 1, 0.3f},   {0.3f, 1, 0.3f}, {0.3f, 1, 0.3f},
        {0.3f, 1, 0.3f},    {1, 0.3f, 0.1f}, {1, 0.3f, 1},      {1, 0.1f, 1},   {1, 0.1f, 1},
        {1, 0.3f, 0.3f},
    };
    PngCanvas sheet(CELL * 4, CELL * 4, 0x00000000u);
    for (int32_t type = 1; type <= 15; type++) Cell(sheet, type, inks[type]);
    sink.Add("TEX_POWERUPS", PNG_Write(sheet, true));
}
