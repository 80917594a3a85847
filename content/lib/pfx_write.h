// The particle-effect writer: an effect described in readable terms (records
// with named fields and curves as keys and values) becomes the bytes of a
// PFX_ entry. Header-only, so that tests can build effects with it too.
//
// Things an author should know about how the game runs an effect:
// - Spawner offsets, forwards and ups are in the effect's axes; with the game's
//   usual placement (forward (0, 1, 0), up (0, 0, -1)) the local +z is up.
//   Particle velocities are turned by the emitter's axes, spawn offsets are not.
// - A burst (emitter life 0) emits the whole-number part of its rate; write
//   n + 0.5 for n particles.
// - The half-size on screen is size x size x size factor.
// - With more than one particle type only the first T - 1 are ever chosen.
// - Positive gravity lifts (world z points down).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct PfxwCurve {
    std::vector<float> keys;
    std::vector<std::vector<float>> arrays;  // one per value slot, each keys.size() long
};

// One key, the same value in every array.
inline PfxwCurve PFXW_Const(std::vector<float> values) {
    PfxwCurve c;
    c.keys = {0.0f};
    for (float v : values) c.arrays.push_back({v});
    return c;
}
// Keys 0 and 1: every array goes from its start value to its end value.
inline PfxwCurve PFXW_Lerp(std::vector<float> start, std::vector<float> end) {
    PfxwCurve c;
    c.keys = {0.0f, 1.0f};
    for (size_t i = 0; i < start.size(); ++i) c.arrays.push_back({start[i], i < end.size() ? end[i] : start[i]});
    return c;
}
// Any keys; rows[i] holds the values of every array at keys[i].
inline PfxwCurve PFXW_Keys(std::vector<float> keys, std::vector<std::vector<float>> rows) {
    PfxwCurve c;
    c.keys = keys;
    const size_t arrays = rows.empty() ? 0 : rows[0].size();
    c.arrays.assign(arrays, {});
    for (const auto& row : rows)
        for (size_t a = 0; a < arrays; ++a) c.arrays[a].push_back(a < row.size() ? row[a] : 0.0f);
    return c;
}

struct PfxwSpawner {
    float startDelay = 0;
    int32_t emitter = 0;
    float repeatInterval = 0;
    int32_t repeatCount = 0;
    float offset[3] = {0, 0, 0};
    float forward[3] = {0, 1, 0};
    float up[3] = {0, 0, 1};
    int32_t rgb[3] = {255, 255, 255};
};

struct PfxwEmitter {
    int32_t shape = 0;  // 0 sphere, 1 box
    float lifeMin = 0, lifeExtra = 0;
    std::vector<int32_t> types;
    bool radial = false, randomScale = false;
    // Ranges (low, high): rate, particle life, size, spin, colour mix, speed.
    PfxwCurve rate = PFXW_Const({1.5f, 1.5f});
    PfxwCurve particleLife = PFXW_Const({1, 1});
    PfxwCurve size = PFXW_Const({0.5f, 0.5f});
    PfxwCurve spin = PFXW_Const({0, 0});
    PfxwCurve colourMix = PFXW_Const({0, 0});
    // Vectors (x, y, z): spawn extent, start velocity, velocity spread.
    PfxwCurve extent = PFXW_Const({0, 0, 0});
    PfxwCurve velocity = PFXW_Const({0, 0, 1});
    PfxwCurve spread = PFXW_Const({0, 0, 0});
    PfxwCurve speed = PFXW_Const({0, 0});
    std::vector<uint8_t> extra;
};

struct PfxwSubEmitter {
    int32_t emitter;
    float trigger;  // 0 birth (follows the particle), 1 death, between: when passed
};

struct PfxwParticle {
    std::vector<PfxwSubEmitter> subEmitters;
    float gravity = 0;
    float dragTime = 1e6f;  // no drag to speak of
    bool keepEmitterColour = false;
    PfxwCurve sizeFactor = PFXW_Const({1});
    PfxwCurve spinRate = PFXW_Const({1});
    PfxwCurve colourA = PFXW_Const({1, 1, 1, 1});  // r, g, b, a (0..1)
    PfxwCurve colourB = PFXW_Const({1, 1, 1, 1});
    std::string texture;
    float uStep = 1, vStep = 1;
    int32_t firstFrame = 0, lastFrame = 0;
    int32_t frameMode = 1;  // 0 random, 1 over the life, 2 loop, 3 random changes
    float frameTime = 0.1f;
    std::vector<uint8_t> extra;
};

struct PfxwEffect {
    std::vector<PfxwSpawner> spawners;
    std::vector<PfxwEmitter> emitters;
    std::vector<PfxwParticle> particles;
};

namespace pfxw_detail {

inline void PutI32(std::vector<uint8_t>& out, size_t at, int32_t v) {
    const uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i) out[at + i] = (uint8_t)(u >> (8 * i));
}
inline void PutF32(std::vector<uint8_t>& out, size_t at, float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    PutI32(out, at, v);
}
inline void AppendF32(std::vector<uint8_t>& out, float f) {
    out.resize(out.size() + 4);
    PutF32(out, out.size() - 4, f);
}
inline void AppendI32(std::vector<uint8_t>& out, int32_t v) {
    out.resize(out.size() + 4);
    PutI32(out, out.size() - 4, v);
}

// Checks a curve and writes its count into the record.
inline bool CurveField(std::vector<uint8_t>& out, size_t at, const PfxwCurve& c, size_t arrays, std::string* why,
                       const char* what) {
    bool ok = !c.keys.empty() && c.arrays.size() == arrays && std::is_sorted(c.keys.begin(), c.keys.end());
    for (const auto& a : c.arrays) ok = ok && a.size() == c.keys.size();
    if (!ok) {
        *why = std::string("curve ") + what + " needs ascending keys and " + std::to_string(arrays) +
               " arrays of one value per key";
        return false;
    }
    PutI32(out, at, (int32_t)c.keys.size());
    return true;
}
inline void CurveData(std::vector<uint8_t>& out, const PfxwCurve& c) {
    for (float k : c.keys) AppendF32(out, k);
    for (const auto& a : c.arrays)
        for (float v : a) AppendF32(out, v);
}
inline void ExtraData(std::vector<uint8_t>& out, const std::vector<uint8_t>& extra) {
    AppendI32(out, (int32_t)extra.size());
    out.insert(out.end(), extra.begin(), extra.end());
}

}  // namespace pfxw_detail

// The entry bytes, or an empty vector and the reason when the effect does not
// fit the format (more than 20 records, indices that name nothing, curves
// without keys or with keys out of order, a texture name of 32 or more bytes).
inline std::vector<uint8_t> PFXW_Write(const PfxwEffect& fx, std::string* why) {
    using namespace pfxw_detail;
    std::string dummy;
    if (!why) why = &dummy;
    const size_t S = fx.spawners.size(), E = fx.emitters.size(), P = fx.particles.size();
    if (S > 20 || E > 20 || P > 20) {
        *why = "more than 20 spawners, emitters or particle types";
        return {};
    }
    std::vector<uint8_t> out(252 + S * 100 + E * 256 + P * 220, 0);
    PutI32(out, 240, (int32_t)E);
    PutI32(out, 244, (int32_t)P);
    PutI32(out, 248, (int32_t)S);

    size_t at = 252;
    for (const PfxwSpawner& s : fx.spawners) {
        if (s.emitter < 0 || (size_t)s.emitter >= E) {
            *why = "a spawner names a missing emitter";
            return {};
        }
        PutF32(out, at + 36, s.startDelay);
        PutI32(out, at + 40, s.emitter);
        PutF32(out, at + 44, s.repeatInterval);
        PutI32(out, at + 48, s.repeatCount);
        for (int i = 0; i < 3; ++i) {
            PutF32(out, at + 52 + 4 * i, s.offset[i]);
            PutF32(out, at + 64 + 4 * i, s.forward[i]);
            PutF32(out, at + 76 + 4 * i, s.up[i]);
            PutI32(out, at + 88 + 4 * i, s.rgb[i]);
        }
        at += 100;
    }
    for (const PfxwEmitter& e : fx.emitters) {
        if (e.types.size() > 10) {
            *why = "an emitter lists more than 10 particle types";
            return {};
        }
        PutI32(out, at + 36, e.shape);
        PutF32(out, at + 40, e.lifeMin);
        PutF32(out, at + 44, e.lifeExtra);
        PutI32(out, at + 48, (int32_t)e.types.size());
        for (size_t t = 0; t < e.types.size(); ++t) {
            if (e.types[t] < 0 || (size_t)e.types[t] >= P) {
                *why = "an emitter names a missing particle type";
                return {};
            }
            PutI32(out, at + 52 + 4 * t, e.types[t]);
        }
        out[at + 92] = e.radial ? 1 : 0;
        out[at + 93] = e.randomScale ? 1 : 0;
        if (!CurveField(out, at + 96, e.rate, 2, why, "rate") ||
            !CurveField(out, at + 112, e.particleLife, 2, why, "particle life") ||
            !CurveField(out, at + 128, e.size, 2, why, "size") || !CurveField(out, at + 144, e.spin, 2, why, "spin") ||
            !CurveField(out, at + 160, e.colourMix, 2, why, "colour mix") ||
            !CurveField(out, at + 176, e.extent, 3, why, "extent") ||
            !CurveField(out, at + 196, e.velocity, 3, why, "velocity") ||
            !CurveField(out, at + 216, e.spread, 3, why, "spread") ||
            !CurveField(out, at + 236, e.speed, 2, why, "speed"))
            return {};
        at += 256;
    }
    for (const PfxwParticle& p : fx.particles) {
        if (p.subEmitters.size() > 4) {
            *why = "a particle type has more than 4 sub-emitters";
            return {};
        }
        PutI32(out, at + 40, (int32_t)p.subEmitters.size());
        for (size_t s = 0; s < p.subEmitters.size(); ++s) {
            if (p.subEmitters[s].emitter < 0 || (size_t)p.subEmitters[s].emitter >= E) {
                *why = "a sub-emitter names a missing emitter";
                return {};
            }
            PutI32(out, at + 44 + 4 * s, p.subEmitters[s].emitter);
            PutF32(out, at + 60 + 4 * s, p.subEmitters[s].trigger);
        }
        PutF32(out, at + 76, p.gravity);
        PutF32(out, at + 80, p.dragTime);
        out[at + 84] = p.keepEmitterColour ? 1 : 0;
        if (!CurveField(out, at + 88, p.sizeFactor, 1, why, "size factor") ||
            !CurveField(out, at + 100, p.spinRate, 1, why, "spin rate") ||
            !CurveField(out, at + 112, p.colourA, 4, why, "colour A") ||
            !CurveField(out, at + 136, p.colourB, 4, why, "colour B"))
            return {};
        if (p.texture.size() > 31) {
            *why = "texture name longer than 31 characters";
            return {};
        }
        std::memcpy(&out[at + 160], p.texture.data(), p.texture.size());
        PutF32(out, at + 192, p.uStep);
        PutF32(out, at + 196, p.vStep);
        PutI32(out, at + 200, p.firstFrame);
        PutI32(out, at + 204, p.lastFrame);
        PutI32(out, at + 208, p.frameMode);
        PutF32(out, at + 212, p.frameTime);
        at += 220;
    }
    for (const PfxwEmitter& e : fx.emitters) {
        for (const PfxwCurve* c : {&e.rate, &e.particleLife, &e.size, &e.spin, &e.colourMix, &e.extent, &e.velocity,
                                   &e.spread, &e.speed})
            CurveData(out, *c);
        ExtraData(out, e.extra);
    }
    for (const PfxwParticle& p : fx.particles) {
        for (const PfxwCurve* c : {&p.sizeFactor, &p.spinRate, &p.colourA, &p.colourB}) CurveData(out, *c);
        ExtraData(out, p.extra);
    }
    return out;
}
