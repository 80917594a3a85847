// Textures of the effect materials in content/data/materials: the coloured
// particle glows, the path line, the ball's electric beam and the ball and
// bullet trails. All are drawn additively, so black is see-through; the
// colour is also written premultiplied into alpha for materials that blend
// by alpha instead.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

uint8_t Byte(float v) { return (uint8_t)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// One texel of an additive glow: colour times intensity, alpha the intensity.
void Glow(PngCanvas& c, int x, int y, float r, float g, float b, float intensity) {
    c.Set(x, y, Byte(r * intensity), Byte(g * intensity), Byte(b * intensity), Byte(intensity));
}

// A soft round sprite with a white-hot core fading into the colour.
PngCanvas ParticleGlow(float r, float g, float b) {
    const int size = 64;
    PngCanvas c(size, size, 0x00000000u);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float falloff = std::max(0.0f, 1.0f - d);
            const float intensity = falloff * falloff;
            const float core = std::pow(falloff, 6.0f);
            Glow(c, x, y, r + (1 - r) * core, g + (1 - g) * core, b + (1 - b) * core, intensity);
        }
    }
    return c;
}

// Brightness across a beam's width (u 0..1): bright in the middle, dark at the edges.
float Profile(float u) {
    const float d = std::fabs(u * 2 - 1);
    return std::max(0.0f, 1.0f - d * d);
}

// A thin glowing line, the same all along.
PngCanvas PathLine() {
    PngCanvas c(32, 32, 0x00000000u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) Glow(c, x, y, 0.55f, 0.9f, 1.0f, Profile((x + 0.5f) / 32));
    return c;
}

// The electric beam in the caps layout: start cap in the first third of v,
// a repeating middle in the second, the end cap in the last.
PngCanvas ElectricBeam() {
    const int w = 32, h = 96;
    PngCanvas c(w, h, 0x00000000u);
    for (int y = 0; y < h; ++y) {
        const float v = (y + 0.5f) / h;
        // A zigzag core that meets itself where the middle tile repeats mirrored.
        const float t = std::fmod(v * 3.0f, 1.0f);
        const float wobble = 0.18f * std::sin(t * 6.2831853f * 2.0f);
        float ends = 1.0f;
        if (v < 1.0f / 3) ends = std::min(1.0f, t * 2.5f);
        if (v > 2.0f / 3) ends = std::min(1.0f, (1 - t) * 2.5f);
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w;
            const float core = std::max(0.0f, 1.0f - std::fabs(u - 0.5f - wobble) * 9.0f);
            const float halo = 0.45f * Profile(u);
            const float i = std::min(1.0f, (core + halo) * ends);
            Glow(c, x, y, 0.6f + 0.4f * core, 0.8f + 0.2f * core, 1.0f, i);
        }
    }
    return c;
}

// A trail: bright at its head (v 0) and fading to nothing at its tail.
PngCanvas Trail(float r, float g, float b) {
    const int w = 32, h = 128;
    PngCanvas c(w, h, 0x00000000u);
    for (int y = 0; y < h; ++y) {
        const float fade = 1.0f - (y + 0.5f) / h;
        for (int x = 0; x < w; ++x) Glow(c, x, y, r, g, b, Profile((x + 0.5f) / w) * fade * fade);
    }
    return c;
}

void AddTexture(ContentSink& sink, const std::string& cid, const PngCanvas& canvas) {
    sink.Add(cid, PNG_Write(canvas, true));
}

}  // namespace

CONTENT_GENERATOR(MaterialTextures) {
    struct Tint {
        const char* name;
        float r, g, b;
    };
    const Tint tints[] = {{"RED", 1.0f, 0.25f, 0.15f},  {"GREEN", 0.3f, 1.0f, 0.3f},   {"BLUE", 0.3f, 0.5f, 1.0f},
                          {"YELLOW", 1.0f, 0.9f, 0.25f}, {"PURPLE", 0.8f, 0.3f, 1.0f}};
    for (const Tint& t : tints) AddTexture(sink, std::string("TEX_PFX_") + t.name, ParticleGlow(t.r, t.g, t.b));
    AddTexture(sink, "TEX_PATHLINE", PathLine());
    AddTexture(sink, "TEX_BALLELEC01", ElectricBeam());
    AddTexture(sink, "TEX_BALLTRAIL01", Trail(0.6f, 0.85f, 1.0f));
    AddTexture(sink, "TEX_BULLETTRAIL01", Trail(1.0f, 0.55f, 0.2f));
}
