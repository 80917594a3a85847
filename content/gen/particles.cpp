// The particle effects of the game and the textures of their own materials
// (content/data/particles holds those materials). Each effect is written
// below as records with named fields; the effect writer turns it into a PFX_
// entry. The coloured glows (TEX_PFX_RED and the others) and their materials
// come with the effect materials; the sources of the colour variants use them
// so that the game can swap one colour for another.
//
// Axes: the game starts effects with forward (0, 1, 0) and up (0, 0, -1), so
// in a velocity +z is up and +y is the direction of travel. Colours multiply
// the texture twice over, so 0.5 shows the texture as it is; the additive
// materials fade by going dark, the alpha ones by alpha.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/pfx_write.h"
#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

// ---------------------------------------------------------------------------
// Textures

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
uint8_t Byte(float v) { return (uint8_t)std::lround(Clamp01(v) * 255.0f); }

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float Hash01(uint32_t x, uint32_t y, uint32_t seed) { return (float)(Hash(x, y, seed) & 0xFFFF) / 65535.0f; }

// Smooth value noise over a grid of period cells.
float Noise(float x, float y, uint32_t seed) {
    const int32_t x0 = (int32_t)std::floor(x), y0 = (int32_t)std::floor(y);
    const float fx = x - (float)x0, fy = y - (float)y0;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto h = [&](int32_t a, int32_t b) { return Hash01((uint32_t)a, (uint32_t)b, seed); };
    const float top = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * sx;
    const float bottom = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// An additive texel: colour times intensity, with the intensity as alpha.
void Glow(PngCanvas& c, int x, int y, float r, float g, float b, float i) {
    c.Set(x, y, Byte(r * i), Byte(g * i), Byte(b * i), Byte(i));
}

// Distance from the centre of a tile of size n at texel (x, y), 0 centre .. 1 edge.
float Radius(int x, int y, int n) {
    const float dx = ((float)x + 0.5f) / (float)n * 2 - 1, dy = ((float)y + 0.5f) / (float)n * 2 - 1;
    return std::sqrt(dx * dx + dy * dy);
}

// Four ragged balls of flame in a 2 x 2 atlas, hot in the middle.
PngCanvas Fire() {
    const int tile = 64;
    PngCanvas c(tile * 2, tile * 2, 0x00000000u);
    for (int f = 0; f < 4; ++f) {
        const int ox = (f % 2) * tile, oy = (f / 2) * tile;
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x) {
                const float n = Noise((float)x / 9.0f, (float)y / 9.0f, 11 + (uint32_t)f);
                const float d = Radius(x, y, tile) / (0.75f + 0.35f * n);
                const float i = Clamp01(1 - d);
                const float heat = i * i;
                Glow(c, ox + x, oy + y, 1.0f, 0.35f + 0.6f * heat, 0.1f + 0.5f * heat * heat, Clamp01(i * 1.4f));
            }
    }
    return c;
}

// A soft grey puff with alpha, for smoke.
PngCanvas Smoke() {
    const int n = 64;
    PngCanvas c(n, n, 0x00000000u);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float noise = 0.6f * Noise((float)x / 8.0f, (float)y / 8.0f, 5) + 0.4f * Noise((float)x / 4.0f, (float)y / 4.0f, 6);
            const float d = Radius(x, y, n);
            const float a = Clamp01((1 - d) * 1.6f) * (0.55f + 0.45f * noise);
            const float grey = 0.55f + 0.3f * noise;
            c.Set(x, y, Byte(grey), Byte(grey), Byte(grey * 1.02f), Byte(a * 0.8f));
        }
    return c;
}

// A small white-hot point with a short halo.
PngCanvas Spark() {
    const int n = 32;
    PngCanvas c(n, n, 0x00000000u);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = Radius(x, y, n);
            const float i = std::pow(Clamp01(1 - d), 3.0f);
            Glow(c, x, y, 1.0f, 0.9f, 0.7f, i);
        }
    return c;
}

// A star of light with eight rays, for flashes.
PngCanvas Flash() {
    const int n = 128;
    PngCanvas c(n, n, 0x00000000u);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = ((float)x + 0.5f) / n * 2 - 1, dy = ((float)y + 0.5f) / n * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float angle = std::atan2(dy, dx);
            const float rays = std::pow(std::fabs(std::cos(angle * 4.0f)), 24.0f) * Clamp01(1 - d);
            const float core = std::pow(Clamp01(1 - d * 1.6f), 2.0f);
            Glow(c, x, y, 1.0f, 0.95f, 0.85f, Clamp01(core + rays * 0.8f));
        }
    return c;
}

// A thin bright ring, for shock waves and pick-ups.
PngCanvas Ring() {
    const int n = 128;
    PngCanvas c(n, n, 0x00000000u);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = Radius(x, y, n);
            const float band = Clamp01(1 - std::fabs(d - 0.8f) / 0.12f);
            Glow(c, x, y, 0.8f, 0.9f, 1.0f, band * band);
        }
    return c;
}

// Four chunks of broken block in a 2 x 2 atlas: opaque shards with a lit edge.
PngCanvas Debris() {
    const int tile = 32;
    PngCanvas c(tile * 2, tile * 2, 0x00000000u);
    for (int f = 0; f < 4; ++f) {
        const int ox = (f % 2) * tile, oy = (f / 2) * tile;
        // A shard: the inside of a few random half-planes through the tile.
        float nx[4], ny[4], off[4];
        for (int k = 0; k < 4; ++k) {
            const float a = 6.2831853f * ((float)k / 4.0f + 0.2f * Hash01((uint32_t)f, (uint32_t)k, 21));
            nx[k] = std::cos(a);
            ny[k] = std::sin(a);
            off[k] = 0.45f + 0.35f * Hash01((uint32_t)f, (uint32_t)k, 22);
        }
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x) {
                const float px = ((float)x + 0.5f) / tile * 2 - 1, py = ((float)y + 0.5f) / tile * 2 - 1;
                float inside = 1;
                for (int k = 0; k < 4; ++k) inside = std::fmin(inside, off[k] - (px * nx[k] + py * ny[k]));
                if (inside <= 0) continue;
                const float edge = Clamp01(1 - inside * 6);
                const float shade = 0.45f + 0.25f * Noise((float)x / 5.0f, (float)y / 5.0f, 30 + (uint32_t)f) + 0.3f * edge;
                c.Set(ox + x, oy + y, Byte(shade * 0.85f), Byte(shade * 0.8f), Byte(shade * 0.75f), 255);
            }
    }
    return c;
}

// ---------------------------------------------------------------------------
// Building blocks of the effects

// The size field for a wanted half-size on screen (the game squares it).
float Size(float halfSize) { return std::sqrt(halfSize); }
PfxwCurve SizeRange(float low, float high) { return PFXW_Const({Size(low), Size(high)}); }
// Rates of bursts: n particles.
PfxwCurve Burst(int n) { return PFXW_Const({(float)n + 0.5f, (float)n + 0.5f}); }
PfxwCurve Range(float low, float high) { return PFXW_Const({low, high}); }

// An additive colour that starts at (r, g, b) x brightness and goes dark.
PfxwCurve Fade(float r, float g, float b, float brightness = 1.0f) {
    return PFXW_Keys({0, 0.6f, 1}, {{r * brightness, g * brightness, b * brightness, 1},
                                    {r * brightness * 0.6f, g * brightness * 0.5f, b * brightness * 0.4f, 1},
                                    {0, 0, 0, 0}});
}

PfxwParticle Type(const char* texture) {
    PfxwParticle p;
    p.texture = texture;
    p.frameMode = 1;
    return p;
}

// Flame puffs from the fire atlas, played over their life.
PfxwParticle FireType(float brightness = 1.0f) {
    PfxwParticle p = Type("TEX_PFX_FIRE");
    p.uStep = p.vStep = 0.5f;
    p.firstFrame = 0;
    p.lastFrame = 3;
    p.frameMode = 1;
    p.dragTime = 0.35f;
    p.gravity = 1.0f;  // hot: rises
    p.sizeFactor = PFXW_Lerp({0.7f}, {1.3f});
    p.spinRate = PFXW_Lerp({1}, {0.3f});
    p.colourA = Fade(1.0f, 0.8f, 0.55f, brightness);
    p.colourB = Fade(1.0f, 0.55f, 0.3f, brightness);
    return p;
}

PfxwParticle SparkType(float r, float g, float b) {
    PfxwParticle p = Type("TEX_PFX_SPARK");
    p.dragTime = 0.5f;
    p.gravity = -4.0f;  // falls
    p.sizeFactor = PFXW_Lerp({1}, {0.4f});
    p.colourA = Fade(r, g, b, 1.0f);
    p.colourB = Fade(1, 1, 1, 1.0f);
    return p;
}

PfxwParticle SmokeType() {
    PfxwParticle p = Type("TEX_PFX_SMOKE");
    p.dragTime = 0.6f;
    p.gravity = 0.6f;
    p.sizeFactor = PFXW_Lerp({0.6f}, {1.6f});
    p.spinRate = PFXW_Const({0.3f});
    p.colourA = PFXW_Keys({0, 0.2f, 1}, {{0.35f, 0.35f, 0.35f, 0}, {0.35f, 0.35f, 0.35f, 0.6f}, {0.4f, 0.4f, 0.4f, 0}});
    p.colourB = PFXW_Keys({0, 0.2f, 1}, {{0.25f, 0.22f, 0.2f, 0}, {0.25f, 0.22f, 0.2f, 0.6f}, {0.3f, 0.3f, 0.3f, 0}});
    return p;
}

PfxwParticle DebrisType() {
    PfxwParticle p = Type("TEX_PFX_DEBRIS");
    p.uStep = p.vStep = 0.5f;
    p.firstFrame = 0;
    p.lastFrame = 4;  // one of frames 0..3 at random, kept for the life
    p.frameMode = 0;
    p.dragTime = 1.5f;
    p.gravity = -9.0f;
    p.colourA = PFXW_Keys({0, 0.8f, 1}, {{0.55f, 0.55f, 0.55f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}});
    p.colourB = PFXW_Keys({0, 0.8f, 1}, {{0.45f, 0.4f, 0.35f, 1}, {0.4f, 0.35f, 0.3f, 1}, {0.4f, 0.35f, 0.3f, 0}});
    return p;
}

PfxwParticle FlashType() {
    PfxwParticle p = Type("TEX_PFX_FLASH");
    p.sizeFactor = PFXW_Keys({0, 0.3f, 1}, {{0.6f}, {1.0f}, {0.8f}});
    p.colourA = PFXW_Lerp({1, 1, 1, 1}, {0, 0, 0, 0});
    p.colourB = p.colourA;
    return p;
}

PfxwParticle RingType(float r, float g, float b) {
    PfxwParticle p = Type("TEX_PFX_RING");
    p.sizeFactor = PFXW_Lerp({0.15f}, {1.0f});
    p.colourA = PFXW_Lerp({r, g, b, 1}, {0, 0, 0, 0});
    p.colourB = p.colourA;
    return p;
}

// A burst from a small sphere, particles flying straight out of it.
PfxwEmitter RadialBurst(int type, int count, float radius, float speedLow, float speedHigh) {
    PfxwEmitter e;
    e.shape = 0;
    e.types = {type};
    e.radial = true;
    e.rate = Burst(count);
    e.extent = PFXW_Const({radius, radius, radius});
    e.speed = Range(speedLow, speedHigh);
    e.spin = Range(-3, 3);
    e.colourMix = Range(0, 1);
    return e;
}

// One emitter that throws its particles along the local velocity with spread.
PfxwEmitter Jet(int type, float velocityUp, float spread, float speedLow, float speedHigh) {
    PfxwEmitter e;
    e.shape = 0;
    e.types = {type};
    e.velocity = PFXW_Const({0, 0, velocityUp});
    e.spread = PFXW_Const({spread, spread, spread * 0.5f});
    e.speed = Range(speedLow, speedHigh);
    e.colourMix = Range(0, 1);
    return e;
}

PfxwSpawner Spawn(int emitter, float delay = 0) {
    PfxwSpawner s;
    s.emitter = emitter;
    s.startDelay = delay;
    return s;
}

// ---------------------------------------------------------------------------
// The effects

// A cracked or broken block: a puff of flame, a few chunks and some smoke.
PfxwEffect BlockExplosion(bool big) {
    PfxwEffect fx;
    const float scale = big ? 1.6f : 1.0f;
    fx.particles = {FireType(), DebrisType(), SmokeType(), FlashType()};
    PfxwEmitter fire = RadialBurst(0, big ? 26 : 12, 0.3f * scale, 1.2f * scale, 2.6f * scale);
    fire.particleLife = Range(0.3f, 0.6f);
    fire.size = SizeRange(0.25f * scale, 0.45f * scale);
    PfxwEmitter chunks = Jet(1, 1.0f, 1.2f, 2.5f * scale, 4.5f * scale);
    chunks.rate = Burst(big ? 16 : 7);
    chunks.extent = PFXW_Const({0.3f, 0.3f, 0.2f});
    chunks.particleLife = Range(0.7f, 1.1f);
    chunks.size = SizeRange(0.07f, 0.14f);
    chunks.spin = Range(-8, 8);
    PfxwEmitter smoke = RadialBurst(2, big ? 8 : 3, 0.35f * scale, 0.2f, 0.6f);
    smoke.particleLife = Range(0.8f, 1.3f);
    smoke.size = SizeRange(0.35f * scale, 0.6f * scale);
    smoke.spin = Range(-1, 1);
    fx.emitters = {fire, chunks, smoke};
    fx.spawners = {Spawn(0), Spawn(1), Spawn(2, 0.05f)};
    if (big) {
        PfxwEmitter flash = RadialBurst(3, 1, 0, 0, 0);
        flash.particleLife = Range(0.18f, 0.18f);
        flash.size = SizeRange(1.4f, 1.4f);
        fx.emitters.push_back(flash);
        fx.spawners.push_back(Spawn(3));
    }
    return fx;
}

// A baddie blowing up: flame, hot sparks and, for the big one, a flash, smoke
// and a second burst a moment later.
PfxwEffect BaddieExplosion(bool big) {
    PfxwEffect fx;
    const float scale = big ? 1.8f : 1.0f;
    fx.particles = {FireType(1.1f), SparkType(1.0f, 0.7f, 0.3f), SmokeType(), FlashType()};
    PfxwEmitter fire = RadialBurst(0, big ? 34 : 14, 0.25f * scale, 1.5f * scale, 3.0f * scale);
    fire.particleLife = Range(0.35f, 0.7f);
    fire.size = SizeRange(0.3f * scale, 0.5f * scale);
    PfxwEmitter sparks = RadialBurst(1, big ? 40 : 18, 0.2f, 4.0f * scale, 7.5f * scale);
    sparks.particleLife = Range(0.3f, 0.7f);
    sparks.size = SizeRange(0.05f, 0.09f);
    fx.emitters = {fire, sparks};
    fx.spawners = {Spawn(0), Spawn(1)};
    if (big) {
        PfxwEmitter smoke = RadialBurst(2, 9, 0.6f, 0.3f, 0.9f);
        smoke.particleLife = Range(1.0f, 1.6f);
        smoke.size = SizeRange(0.6f, 0.9f);
        PfxwEmitter flash = RadialBurst(3, 1, 0, 0, 0);
        flash.particleLife = Range(0.22f, 0.22f);
        flash.size = SizeRange(2.2f, 2.2f);
        PfxwEmitter late = RadialBurst(0, 16, 0.9f, 0.8f, 1.8f);
        late.particleLife = Range(0.3f, 0.55f);
        late.size = SizeRange(0.35f, 0.55f);
        fx.emitters.push_back(smoke);
        fx.emitters.push_back(flash);
        fx.emitters.push_back(late);
        fx.spawners.push_back(Spawn(2, 0.1f));
        fx.spawners.push_back(Spawn(3));
        PfxwSpawner again = Spawn(4, 0.15f);
        again.offset[2] = -0.3f;
        fx.spawners.push_back(again);
    }
    return fx;
}

// The muzzle flash of a baddie's shot and the splash of a bullet.
PfxwEffect FireFlash() {
    PfxwEffect fx;
    fx.particles = {FlashType(), SparkType(1.0f, 0.6f, 0.25f)};
    PfxwEmitter flash = RadialBurst(0, 1, 0, 0, 0);
    flash.particleLife = Range(0.1f, 0.1f);
    flash.size = SizeRange(0.45f, 0.45f);
    PfxwEmitter sparks = RadialBurst(1, 6, 0.1f, 2.0f, 4.0f);
    sparks.particleLife = Range(0.12f, 0.25f);
    sparks.size = SizeRange(0.03f, 0.05f);
    fx.emitters = {flash, sparks};
    fx.spawners = {Spawn(0), Spawn(1)};
    return fx;
}

// The craft's death: bursts of flame that roll over it for half a second.
PfxwEffect CraftExplosion1() {
    PfxwEffect fx;
    fx.particles = {FireType(1.2f), SparkType(1.0f, 0.8f, 0.4f), SmokeType()};
    PfxwEmitter fire = RadialBurst(0, 14, 0.9f, 1.0f, 2.5f);
    fire.randomScale = true;
    fire.particleLife = Range(0.4f, 0.8f);
    fire.size = SizeRange(0.35f, 0.6f);
    PfxwEmitter sparks = RadialBurst(1, 30, 0.3f, 5.0f, 9.0f);
    sparks.particleLife = Range(0.4f, 0.9f);
    sparks.size = SizeRange(0.05f, 0.1f);
    PfxwEmitter smoke = Jet(2, 1.0f, 0.4f, 0.5f, 1.0f);
    smoke.lifeMin = 1.2f;
    smoke.rate = Range(10, 10);
    smoke.extent = PFXW_Const({0.5f, 0.5f, 0.3f});
    smoke.particleLife = Range(1.0f, 1.6f);
    smoke.size = SizeRange(0.5f, 0.8f);
    fx.emitters = {fire, sparks, smoke};
    PfxwSpawner rolling = Spawn(0);
    rolling.repeatCount = 5;
    rolling.repeatInterval = 0.1f;
    fx.spawners = {rolling, Spawn(1), Spawn(2, 0.1f)};
    return fx;
}

// The craft's death, nearer the camera: a blinding flash and a shock wave.
PfxwEffect CraftExplosion2() {
    PfxwEffect fx;
    fx.particles = {FlashType(), RingType(1.0f, 0.8f, 0.5f), SparkType(1.0f, 0.9f, 0.6f)};
    PfxwEmitter flash = RadialBurst(0, 1, 0, 0, 0);
    flash.particleLife = Range(0.35f, 0.35f);
    flash.size = SizeRange(3.0f, 3.0f);
    PfxwEmitter ring = RadialBurst(1, 1, 0, 0, 0);
    ring.particleLife = Range(0.6f, 0.6f);
    ring.size = SizeRange(3.5f, 3.5f);
    ring.spin = Range(0, 0);
    PfxwEmitter sparks = RadialBurst(2, 50, 0.2f, 6.0f, 11.0f);
    sparks.particleLife = Range(0.5f, 1.0f);
    sparks.size = SizeRange(0.06f, 0.12f);
    fx.emitters = {flash, ring, sparks};
    fx.spawners = {Spawn(0), Spawn(1), Spawn(2)};
    return fx;
}

// The ball reaching full charge: a pulse of light and a spray of blue sparks.
PfxwEffect MaxPower() {
    PfxwEffect fx;
    fx.particles = {RingType(0.5f, 0.8f, 1.0f), SparkType(0.5f, 0.8f, 1.0f)};
    PfxwEmitter ring = RadialBurst(0, 1, 0, 0, 0);
    ring.particleLife = Range(0.35f, 0.35f);
    ring.size = SizeRange(0.9f, 0.9f);
    ring.spin = Range(0, 0);
    PfxwEmitter sparks = RadialBurst(1, 16, 0.3f, 1.5f, 3.0f);
    sparks.particleLife = Range(0.25f, 0.5f);
    sparks.size = SizeRange(0.03f, 0.06f);
    fx.emitters = {ring, sparks};
    fx.spawners = {Spawn(0), Spawn(1)};
    fx.particles[1].gravity = 0;
    return fx;
}

// A power-up collected: a green ring and sparkles that float up.
PfxwEffect Collected() {
    PfxwEffect fx;
    fx.particles = {RingType(0.5f, 1.0f, 0.6f), SparkType(0.6f, 1.0f, 0.7f)};
    PfxwEmitter ring = RadialBurst(0, 1, 0, 0, 0);
    ring.particleLife = Range(0.45f, 0.45f);
    ring.size = SizeRange(1.2f, 1.2f);
    ring.spin = Range(0, 0);
    PfxwEmitter sparkles = RadialBurst(1, 24, 0.5f, 1.0f, 2.2f);
    sparkles.particleLife = Range(0.5f, 0.9f);
    sparkles.size = SizeRange(0.04f, 0.07f);
    fx.emitters = {ring, sparkles};
    fx.spawners = {Spawn(0), Spawn(1)};
    fx.particles[1].gravity = 1.5f;  // floats up
    return fx;
}

// Something vanishing in a puff of coloured glows (the colour variants swap the glow).
PfxwEffect Gone() {
    PfxwEffect fx;
    PfxwParticle glow = Type("TEX_PFX_RED");
    glow.dragTime = 0.4f;
    glow.gravity = 0.8f;
    glow.sizeFactor = PFXW_Lerp({1}, {0.3f});
    glow.colourA = Fade(1, 1, 1, 0.9f);
    glow.colourB = Fade(0.8f, 0.8f, 0.8f, 0.7f);
    fx.particles = {glow};
    PfxwEmitter burst = RadialBurst(0, 28, 0.4f, 1.0f, 2.5f);
    burst.particleLife = Range(0.5f, 1.0f);
    burst.size = SizeRange(0.15f, 0.3f);
    fx.emitters = {burst};
    fx.spawners = {Spawn(0)};
    return fx;
}

// A firework: a rocket with a glowing trail that bursts into stars. Every
// part uses the green glow, so each colour variant is one colour through.
PfxwEffect Firework(bool second) {
    PfxwEffect fx;
    PfxwParticle rocket = Type("TEX_PFX_GREEN");
    rocket.gravity = -3.0f;
    rocket.colourA = PFXW_Const({1, 1, 1, 1});
    rocket.colourB = rocket.colourA;
    PfxwParticle trail = Type("TEX_PFX_GREEN");
    trail.sizeFactor = PFXW_Lerp({0.8f}, {0.2f});
    trail.colourA = Fade(0.9f, 0.9f, 0.9f, 0.8f);
    trail.colourB = trail.colourA;
    PfxwParticle star = Type("TEX_PFX_GREEN");
    star.gravity = -1.5f;
    star.dragTime = second ? 0.6f : 1.0f;
    star.sizeFactor = PFXW_Lerp({1}, {0.5f});
    star.colourA = Fade(1, 1, 1, 1.0f);
    star.colourB = Fade(0.7f, 0.7f, 0.7f, 0.8f);
    fx.particles = {rocket, trail, star};

    PfxwEmitter launch = Jet(0, 1.0f, 0.15f, second ? 7.5f : 6.5f, second ? 8.0f : 7.0f);
    launch.rate = Burst(1);
    launch.particleLife = Range(0.8f, 0.8f);
    launch.size = SizeRange(0.12f, 0.12f);
    PfxwEmitter trailing = Jet(1, 1.0f, 0.5f, 0.2f, 0.5f);  // rides on the rocket
    trailing.rate = Range(40, 40);
    trailing.particleLife = Range(0.25f, 0.45f);
    trailing.size = SizeRange(0.06f, 0.09f);
    PfxwEmitter burst = RadialBurst(2, second ? 48 : 36, 0.1f, second ? 3.5f : 2.5f, second ? 4.0f : 3.5f);
    burst.particleLife = Range(0.9f, 1.4f);
    burst.size = SizeRange(0.08f, 0.14f);
    fx.emitters = {launch, trailing, burst};
    fx.particles[0].subEmitters = {{1, 0.0f}, {2, 1.0f}};
    if (second) {
        // The stars of the second kind crackle: each leaves a little flash half way.
        PfxwEmitter crackle = RadialBurst(1, 3, 0.05f, 0.3f, 0.8f);
        crackle.particleLife = Range(0.15f, 0.3f);
        crackle.size = SizeRange(0.05f, 0.08f);
        fx.emitters.push_back(crackle);
        fx.particles[2].subEmitters = {{3, 0.6f}};
    }
    fx.spawners = {Spawn(0)};
    return fx;
}

// A short fountain of coloured drops that fall back.
PfxwEffect Spray() {
    PfxwEffect fx;
    PfxwParticle drop = Type("TEX_PFX_RED");
    drop.gravity = -8.0f;
    drop.dragTime = 2.0f;
    drop.sizeFactor = PFXW_Lerp({1}, {0.6f});
    drop.colourA = Fade(1, 1, 1, 0.9f);
    drop.colourB = Fade(0.8f, 0.8f, 0.8f, 0.8f);
    fx.particles = {drop};
    PfxwEmitter jet = Jet(0, 1.0f, 0.35f, 4.0f, 6.0f);
    jet.lifeMin = 0.6f;
    jet.rate = PFXW_Lerp({70, 70}, {20, 20});
    jet.extent = PFXW_Const({0.1f, 0.1f, 0.1f});
    jet.particleLife = Range(0.6f, 1.0f);
    jet.size = SizeRange(0.08f, 0.14f);
    fx.emitters = {jet};
    fx.spawners = {Spawn(0)};
    return fx;
}

void AddEffect(ContentSink& sink, const char* cid, const PfxwEffect& fx) {
    std::string why;
    std::vector<uint8_t> bytes = PFXW_Write(fx, &why);
    if (bytes.empty()) {
        // A broken effect must fail the build, not ship as a gap.
        std::fprintf(stderr, "tsv_content: effect %s: %s\n", cid, why.c_str());
        std::exit(1);
    }
    sink.Add(cid, std::move(bytes));
}

}  // namespace

CONTENT_GENERATOR(Particles) {
    sink.Add("TEX_PFX_FIRE", PNG_Write(Fire(), true));
    sink.Add("TEX_PFX_SMOKE", PNG_Write(Smoke(), true));
    sink.Add("TEX_PFX_SPARK", PNG_Write(Spark(), true));
    sink.Add("TEX_PFX_FLASH", PNG_Write(Flash(), true));
    sink.Add("TEX_PFX_RING", PNG_Write(Ring(), true));
    sink.Add("TEX_PFX_DEBRIS", PNG_Write(Debris(), true));

    AddEffect(sink, "PFX_BLOCKEXPLO_SM", BlockExplosion(false));
    AddEffect(sink, "PFX_BLOCKEXPLO_BIG", BlockExplosion(true));
    AddEffect(sink, "PFX_BADDIESEXPLO_SM", BaddieExplosion(false));
    AddEffect(sink, "PFX_BADDIESEXPLO_BIG", BaddieExplosion(true));
    AddEffect(sink, "PFX_FIREFLASH", FireFlash());
    AddEffect(sink, "PFX_CRAFTEXPLO01", CraftExplosion1());
    AddEffect(sink, "PFX_CRAFTEXPLO02", CraftExplosion2());
    AddEffect(sink, "PFX_MAXPOWER", MaxPower());
    AddEffect(sink, "PFX_COLLECTED", Collected());
    // The sources of the colour variants made at game load.
    AddEffect(sink, "PFX_GONE_RED", Gone());
    AddEffect(sink, "PFX_FIREWORK01", Firework(false));
    AddEffect(sink, "PFX_FIREWORK02", Firework(true));
    AddEffect(sink, "PFX_SPRAY_RED", Spray());
}
