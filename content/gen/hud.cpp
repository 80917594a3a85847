// The HUD's panel textures: the spinning rings, the bar strip and the shimmer
// overlay. The bars and overlays are sampled past 1 in u, so they tile in u.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/lib/png_write.h"
#include "content/lib/registry.h"
#include "core/mathconst.h"

namespace {

uint8_t Byte(float v) { return (uint8_t)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// A small deterministic hash noise 0..1.
float Noise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Rings: a thin outer ring broken into arcs, so that turning shows, and a faint inner ring.
PngCanvas Rings() {
    const int32_t n = 128;
    PngCanvas c(n, n, 0x000000FFu);
    for (int32_t y = 0; y < n; y++)
        for (int32_t x = 0; x < n; x++) {
            const float dx = (float(x) + 0.5f) / n - 0.5f, dy = (float(y) + 0.5f) / n - 0.5f;
            const float r = std::hypot(dx, dy) * 2.0f;
            const float a = std::atan2(dy, dx);
            const float outer = std::max(0.0f, 1.0f - std::fabs(r - 0.9f) / 0.05f);
            const float arcs = std::sin(a * 3.0f) > -0.3f ? 1.0f : 0.15f;
            const float inner = 0.4f * std::max(0.0f, 1.0f - std::fabs(r - 0.7f) / 0.025f);
            const float ticks = (std::fmod(a + 7.0f * MATH_PI, MATH_PI / 8.0f) < 0.06f && r > 0.74f && r < 0.84f)
                                    ? 0.6f
                                    : 0.0f;
            const float v = outer * arcs + inner + ticks;
            c.Set(x, y, Byte(v), Byte(v), Byte(v));
        }
    return c;
}

// The bar strip: lit in the middle rows, with segments along u. It is added
// twice under the energy percentage's white digits, so it stays at half
// strength: the bar reads blue and the digits over it white.
PngCanvas Bars() {
    const int32_t w = 128, h = 32;
    PngCanvas c(w, h, 0x000000FFu);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            const float v = (float(y) + 0.5f) / h;
            const float body = std::pow(std::max(0.0f, 1.0f - std::fabs(v - 0.5f) * 2.2f), 0.6f);
            const float segment = (x % 16) < 14 ? 1.0f : 0.35f;
            const float shine = 0.15f * std::max(0.0f, 1.0f - std::fabs(v - 0.3f) * 8.0f);
            const float k = 0.45f * body * segment + shine;
            c.Set(x, y, Byte(k), Byte(k), Byte(k));
        }
    return c;
}

// The shimmer: soft scan lines and noise that tile in both directions.
PngCanvas Overlays() {
    const int32_t n = 128;
    PngCanvas c(n, n, 0x000000FFu);
    for (int32_t y = 0; y < n; y++)
        for (int32_t x = 0; x < n; x++) {
            const float scan = 0.5f + 0.5f * std::sin(float(y) * MATH_PI * 2.0f / 4.0f);
            const float grain = Noise(uint32_t(x / 2), uint32_t(y), 7);
            // Faint enough that the panels' white figures stay clear over it.
            const float streak = Noise(uint32_t(x / 16), uint32_t(y / 2), 11) > 0.85f ? 0.35f : 0.0f;
            const float k = 0.25f * scan + 0.25f * grain + streak;
            c.Set(x, y, Byte(k), Byte(k), Byte(k));
        }
    return c;
}

}  // namespace

CONTENT_GENERATOR(Hud) {
    sink.Add("TEX_PANELS01", PNG_Write(Rings(), false));
    sink.Add("TEX_PANELS02", PNG_Write(Bars(), false));
    sink.Add("TEX_PANELS03", PNG_Write(Overlays(), false));
}
