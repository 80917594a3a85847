// Pictures and the hangar mesh of the front-end screens: the backdrop's glint
// and tile borders, the world map's points and glows, and the hangar of the intro's launch scene.
#include <algorithm>
#include <cmath>

#include "content/lib/mesh_write.h"
#include "content/lib/png_write.h"
#include "content/lib/registry.h"

namespace {

uint8_t Byte(float v) { return (uint8_t)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// A square picture shaded by f(u, v) -> (r, g, b, a) with u, v at texel centres in 0..1.
template <class F>
std::vector<uint8_t> Shaded(int32_t size, bool alpha, F f) {
    PngCanvas cv(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            float r, g, b, a;
            f(((float)x + 0.5f) / (float)size, ((float)y + 0.5f) / (float)size, &r, &g, &b, &a);
            cv.Set(x, y, Byte(r), Byte(g), Byte(b), Byte(a));
        }
    return PNG_Write(cv, alpha);
}

float Radial(float u, float v) { return std::hypot(u - 0.5f, v - 0.5f) * 2.0f; }

void Pictures(ContentSink& sink) {
    // Backdrop glint: a soft diagonal band that scrolls over each tile.
    sink.Add("TEX_FADEFX", Shaded(64, false, [](float u, float v, float* r, float* g, float* b, float* a) {
                 const float d = std::fabs(std::fmod(u * 0.5f + v + 1.0f, 1.0f) - 0.5f);
                 const float k = std::pow(std::max(0.0f, 1.0f - d * 5.0f), 2.0f);
                 *r = 0.4f * k, *g = 0.6f * k, *b = k, *a = 1;
             }));
    // Tile border: a thin bright frame, clear inside.
    sink.Add("TEX_FADEBORDER", Shaded(64, true, [](float u, float v, float* r, float* g, float* b, float* a) {
                 const float e = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
                 const float k = std::clamp(1.0f - e * 24.0f, 0.0f, 1.0f);
                 *r = 0.7f, *g = 0.85f, *b = 1, *a = k;
             }));
    // Map point of a reached stage: a ringed dot.
    sink.Add("TEX_MAPPOINT", Shaded(32, true, [](float u, float v, float* r, float* g, float* b, float* a) {
                 const float d = Radial(u, v);
                 const float dot = std::clamp((0.45f - d) * 12.0f, 0.0f, 1.0f);
                 const float ring = std::clamp(1.0f - std::fabs(d - 0.75f) * 10.0f, 0.0f, 1.0f);
                 *r = 1, *g = 1, *b = 1, *a = std::max(dot, ring);
             }));
    // Map glow: a soft radial light for additive use.
    sink.Add("TEX_MAPGLOW", Shaded(32, false, [](float u, float v, float* r, float* g, float* b, float* a) {
                 const float k = std::pow(std::clamp(1.0f - Radial(u, v), 0.0f, 1.0f), 2.0f);
                 *r = *g = *b = k, *a = 1;
             }));
    // Map point of a stage not yet reached: a small plain dot.
    sink.Add("TEX_MAPPOINTSM", Shaded(16, true, [](float u, float v, float* r, float* g, float* b, float* a) {
                 *r = *g = *b = 1, *a = std::clamp((0.8f - Radial(u, v)) * 6.0f, 0.0f, 1.0f);
             }));
}

// Adds a quad seen from both sides, so the room reads from wherever the camera circles.
void TwoSided(MeshBuilder& m, const Vect& a, const Vect& b, const Vect& c, const Vect& d, float uv) {
    m.AddQuad(a, b, c, d, uv);
    m.AddQuad(d, c, b, a, uv);
}

// The hangar: a floor, three walls, a roof and a front wall with a wide door
// the craft leaves through (+y). Drawn at scale 9, so one unit is nine squares.
void Hangar(ContentSink& sink) {
    MeshBuilder m;
    m.materials[0] = "TEX_SCENERY01";
    m.BeginPart(0);
    const float w = 0.6f, h = 0.5f, door = 0.25f, doorTop = 0.3f;
    // Mesh z is up; the floor lies at z 0.
    m.colour = 0xFF606060u;
    TwoSided(m, Vect(-w, -w, 0), Vect(w, -w, 0), Vect(w, w, 0), Vect(-w, w, 0), 4);
    m.colour = 0xFF808080u;
    TwoSided(m, Vect(-w, -w, 0), Vect(-w, w, 0), Vect(-w, w, h), Vect(-w, -w, h), 3);
    TwoSided(m, Vect(w, w, 0), Vect(w, -w, 0), Vect(w, -w, h), Vect(w, w, h), 3);
    TwoSided(m, Vect(w, -w, 0), Vect(-w, -w, 0), Vect(-w, -w, h), Vect(w, -w, h), 3);
    m.colour = 0xFF505058u;
    TwoSided(m, Vect(-w, w, h), Vect(w, w, h), Vect(w, -w, h), Vect(-w, -w, h), 3);
    // Front wall round the door.
    m.colour = 0xFF909090u;
    TwoSided(m, Vect(-w, w, 0), Vect(-door, w, 0), Vect(-door, w, h), Vect(-w, w, h), 2);
    TwoSided(m, Vect(door, w, 0), Vect(w, w, 0), Vect(w, w, h), Vect(door, w, h), 2);
    TwoSided(m, Vect(-door, w, doorTop), Vect(door, w, doorTop), Vect(door, w, h), Vect(-door, w, h), 1);
    // Launch rails on the floor leading to the door.
    m.colour = 0xFFC0B080u;
    for (float x : {-0.08f, 0.08f})
        TwoSided(m, Vect(x - 0.01f, -0.3f, 0.002f), Vect(x + 0.01f, -0.3f, 0.002f), Vect(x + 0.01f, w, 0.002f),
                 Vect(x - 0.01f, w, 0.002f), 1);
    m.EndPart();
    sink.Add("BFM_HANGER", m.Write());
}

}  // namespace

CONTENT_GENERATOR(FrontendScreens) {
    Pictures(sink);
    Hangar(sink);
}
