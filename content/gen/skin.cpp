// The skin's window pattern and its shimmering edge strip. The window pattern
// tiles (the skin scrolls it to a new place every frame); the edge strip
// tiles along u and is bright in the middle of v, fading to nothing at the
// top and bottom, so additive strips read as glowing seams.
#include <cmath>
#include <cstdint>

#include "core/mathconst.h"
#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

uint8_t Byte(float v) { return (uint8_t)(v <= 0 ? 0 : v >= 1 ? 255 : (int)(v * 255.0f + 0.5f)); }

// A tiling pattern of soft diagonal weave over a deep blue ground.
PngCanvas Window() {
    const int32_t n = 128;
    PngCanvas c(n, n);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const float u = (float)x / n, v = (float)y / n;
            const float weave = 0.5f + 0.25f * std::sin(2 * MATH_PI * 4 * (u + v)) + 0.25f * std::sin(2 * MATH_PI * 3 * (u - v));
            const float grain = 0.5f + 0.5f * std::sin(2 * MATH_PI * 16 * u) * std::sin(2 * MATH_PI * 16 * v);
            const float k = 0.7f + 0.18f * weave + 0.12f * grain;
            c.Set(x, y, Byte(0.25f * k), Byte(0.4f * k), Byte(0.85f * k), Byte(0.85f + 0.15f * weave));
        }
    return c;
}

// A strip of light: ripples along u, a bright core across v.
PngCanvas WindowEdge() {
    const int32_t w = 128, h = 32;
    PngCanvas c(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const float u = (float)x / w, v = ((float)y + 0.5f) / h;
            const float across = std::pow(std::sin(MATH_PI * v), 3.0f);
            const float along = 0.65f + 0.2f * std::sin(2 * MATH_PI * 5 * u) + 0.15f * std::sin(2 * MATH_PI * 13 * u + 1);
            const float k = across * along;
            c.Set(x, y, Byte(0.55f * k), Byte(0.75f * k), Byte(1.0f * k), 255);
        }
    return c;
}

} // namespace

CONTENT_GENERATOR(Skin) {
    sink.Add("TEX_WINDOW", PNG_Write(Window(), true));
    sink.Add("TEX_WINDOWEDGE", PNG_Write(WindowEdge(), false));
}
