// Textures of the craft, the energy ball and the boss: panelled hulls and a
// glowing core, drawn by code.
#include <cmath>

#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

uint8_t Byte(float v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Hull plating: a base colour, panel seams every `panel` texels, rivets at the
// panel corners, and a soft top-down sheen.
PngCanvas Hull(int size, const float base[3], const float seam[3], int panel, float stripe) {
    PngCanvas c(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float sheen = 0.85f + 0.3f * (1.0f - (float)y / (float)size);
            const bool seamLine = (x % panel) == 0 || (y % panel) == 0;
            const int px = x % panel, py = y % panel;
            const bool rivet = (px == 3 || px == panel - 3) && (py == 3 || py == panel - 3);
            const bool band = stripe > 0 && std::fabs((float)y / (float)size - 0.5f) < stripe;
            float r = base[0] * sheen, g = base[1] * sheen, b = base[2] * sheen;
            if (band) r = r * 0.4f + 220 * 0.6f, g = g * 0.6f + 180 * 0.4f, b = b * 0.8f;
            if (seamLine) r = seam[0], g = seam[1], b = seam[2];
            if (rivet) r = g = b = 230;
            c.Set(x, y, Byte(r), Byte(g), Byte(b));
        }
    }
    return c;
}

// The energy ball: a white-hot centre fading through cyan to a deep blue rim,
// with faint swirls.
PngCanvas Core(int size) {
    PngCanvas c(size, size);
    const float h = (float)size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = ((float)x + 0.5f - h) / h, dy = ((float)y + 0.5f - h) / h;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float swirl = 0.5f + 0.5f * std::sin(std::atan2(dy, dx) * 5.0f + d * 9.0f);
            const float glow = d < 1 ? 1.0f - d : 0.0f;
            const float r = 40 + 215 * glow * glow, g = 90 + 165 * glow + 20 * swirl, b = 170 + 85 * glow;
            c.Set(x, y, Byte(r), Byte(g), Byte(b));
        }
    }
    return c;
}

}  // namespace

CONTENT_GENERATOR(MeshTextures) {
    const float craft[3] = {120, 150, 185}, craftSeam[3] = {50, 60, 80};
    sink.Add("TEX_CRAFT01", PNG_Write(Hull(128, craft, craftSeam, 16, 0.06f), false));
    sink.Add("TEX_BALL01", PNG_Write(Core(64), false));
    const float boss[3] = {150, 55, 45}, bossSeam[3] = {40, 20, 20};
    sink.Add("TEX_BOSS01", PNG_Write(Hull(128, boss, bossSeam, 32, 0.0f), false));
}
