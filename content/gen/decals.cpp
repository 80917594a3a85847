// Decal textures laid over the level floor: a direction arrow (pointing along
// the rows, toward the far edge of the texture) and hazard stripes.
#include <cmath>
#include <cstdlib>

#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

PngCanvas Arrow(int size) {
    PngCanvas c(size, size, 0x00000000u);
    const float h = (float)size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = ((float)x + 0.5f) / h - 0.5f, v = ((float)y + 0.5f) / h;  // v 0 at the far edge
            const bool head = v < 0.5f && std::fabs(u) < v * 0.9f && v > 0.08f;
            const bool shaft = v >= 0.5f && v < 0.92f && std::fabs(u) < 0.14f;
            if (!head && !shaft) continue;
            // A soft rim: brighter toward the middle.
            const float glow = 1.0f - std::fabs(u) * 1.2f;
            c.Set(x, y, (uint8_t)(120 + 120 * glow), (uint8_t)(220 + 30 * glow), 255, 200);
        }
    }
    return c;
}

PngCanvas Stripes(int size) {
    PngCanvas c(size, size, 0x00000000u);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool yellow = ((x + y) / (size / 8)) % 2 == 0;
            if (yellow)
                c.Set(x, y, 240, 200, 40, 190);
            else
                c.Set(x, y, 30, 30, 30, 150);
        }
    }
    return c;
}

}  // namespace

CONTENT_GENERATOR(Decals) {
    sink.Add("TEX_D_ARROW01", PNG_Write(Arrow(64), true));
    sink.Add("TEX_D_STRIPE01", PNG_Write(Stripes(64), true));
}
