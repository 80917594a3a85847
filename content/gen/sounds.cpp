// The game's sound effects, synthesised as 16-bit mono WAV at 22050 Hz.
// Ambient loops are whole numbers of cycles long so that they loop without a click.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/lib/audio_write.h"
#include "core/mathconst.h"
#include "lib/registry.h"

namespace {

// Computes sounds sample by sample from small formulas and hands them to the sink as WAV data.
// One-shot sounds go through Render, which calls a voice lambda once per sample in time order and
// then fades the ends. Ambient sounds go through Loop, which has no end fade and instead makes
// tones and noise meet where the sound repeats. Voices that need memory between samples carry
// their own Sweep or Rumble, so their result depends on that call order. kRate sets the sample
// counts, the time steps and the rate passed to the WAV writer, so these stay in agreement.
constexpr int32_t kRate = 22050;

using Voice = std::function<float(float t, float u, SynthNoise& noise)>;  // t seconds, u 0..1 of the length

std::vector<float> Render(float seconds, uint32_t seed, const Voice& voice) {
    // The fraction is dropped: 0.05 s gives 1102.5, so 1102 samples.
    const int32_t n = int32_t(seconds * kRate);
    std::vector<float> out(static_cast<size_t>(n));
    SynthNoise noise;
    noise.state = seed;
    for (int32_t i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        // u stays just below 1, because i stops at n - 1. Voices that split u into notes rely on
        // this.
        out[size_t(i)] = voice(t, float(i) / float(n), noise);
    }
    // A few milliseconds of fade at both ends so that no sound starts or ends on a step.
    const int32_t edge = std::min(n / 4, kRate / 400);
    // For sounds of 220 samples or more, edge is 55 samples, about 2.5 ms. The gain is 0 at i = 0,
    // so the first and last samples become exactly zero. Under four samples edge is 0 and the
    // division is never reached.
    for (int32_t i = 0; i < edge; ++i) {
        float g = float(i) / float(edge);
        out[size_t(i)] *= g;
        out[size_t(n - 1 - i)] *= g;
    }
    return out;
}

// As u is a share of the length, k alone fixes the level left at the end, however long the sound:
// about 0.37 for k = 1 and 0.018 for k = 4.
float Decay(float u, float k) { return std::exp(-k * u); }
float Sine(float hz, float t) { return std::sin(MATH_TWO_PI * hz * t); }
float Square(float hz, float t) { return Sine(hz, t) >= 0 ? 0.6f : -0.6f; }

// Integrates a changing frequency so a sweep stays smooth.
struct Sweep {
    float phase = 0;
    float Step(float hz) {
        // phase counts cycles, not radians: 441 Hz adds 0.02 per sample. Dropping the whole cycles
        // leaves the sine unchanged and keeps the float small enough to stay precise.
        phase += hz / kRate;
        phase -= std::floor(phase);
        return std::sin(MATH_TWO_PI * phase);
    }
};

// A low-passed noise, for rumbles and explosions.
struct Rumble {
    float a = 0, b = 0;
    float Step(SynthNoise& n, float k) {
        // Two smoothing stages in series, each moving a share k towards its input. A smaller k
        // gives a duller and also quieter sound, which is why callers multiply the result by 3 to
        // 6.
        a += k * (n.Next() - a);
        b += k * (a - b);
        return b;
    }
};

// A loop of the given length: each partial is rounded to a whole number of cycles.
std::vector<float> Loop(float seconds, std::vector<std::pair<float, float>> partials, float wobbleHz, float noiseMix,
                        uint32_t seed) {
    // Snaps the length to whole samples first, so that the cycle counts below fit the buffer
    // exactly.
    const float len = std::round(seconds * kRate) / kRate;
    // With len 1.5, 45 Hz makes 67.5 cycles, rounded to 68, so it plays at about 45.33 Hz. The
    // minimum of one cycle stops a very low partial from rounding to 0 Hz and falling silent.
    for (auto& p : partials) p.first = std::max(1.0f, std::round(p.first * len)) / len;
    float wob = std::max(1.0f, std::round(wobbleHz * len)) / len;
    const int32_t n = int32_t(std::round(len * kRate));
    std::vector<float> out(static_cast<size_t>(n));
    // The noise part is made periodic by cross-fading its end into its start.
    SynthNoise noise;
    noise.state = seed;
    Rumble r;
    // The extra quarter holds the noise that runs on past the end, which the cross-fade needs.
    std::vector<float> hum(size_t(n) + size_t(n) / 4);
    for (float& h : hum) h = r.Step(noise, 0.05f) * 3.0f;
    const int32_t tail = n / 4;
    for (int32_t i = 0; i < tail; ++i) {
        float g = float(i) / float(tail);
        // At i = 0 this takes hum[n] alone, the sample that followed hum[n - 1] in the filtered
        // stream, so the jump from last sample to first continues the noise. By the end of the
        // tail the original values have taken over.
        hum[size_t(i)] = hum[size_t(i)] * g + hum[size_t(n + i)] * (1 - g);
    }
    for (int32_t i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        float v = 0;
        for (auto& p : partials) v += p.second * Sine(p.first, t);
        // The wobble moves the tones between 0.6 and 1.0 of their level; the noise is added
        // afterwards and stays steady.
        v *= 0.8f + 0.2f * Sine(wob, t);
        out[size_t(i)] = v + noiseMix * hum[size_t(i)];
    }
    return out;
}

void AddWav(ContentSink& sink, const char* cid, const std::vector<float>& samples) {
    sink.Add(cid, WriteWav16(samples, 1, kRate));
}

}  // namespace

CONTENT_GENERATOR(Sounds) {
    // Interface.
    AddWav(sink, "SND_UI_SELECT", Render(0.06f, 1, [](float t, float u, SynthNoise&) {
               // The changing pitch is multiplied by the whole elapsed time, so the heard
               // frequency climbs twice as fast as the formula reads: 1800 + 1200 * u, nearing
               // 3000 Hz.
               return 0.35f * Sine(1800 + 600 * u, t) * Decay(u, 4);
           }));
    AddWav(sink, "SND_UI_CLICK", Render(0.08f, 2, [](float t, float u, SynthNoise& n) {
               return (0.4f * Square(900, t) + 0.2f * n.Next()) * Decay(u, 6);
           }));
    AddWav(sink, "SND_BUTTONDOWN", Render(0.05f, 3, [](float t, float u, SynthNoise&) { return 0.4f * Square(600, t) * Decay(u, 5); }));
    AddWav(sink, "SND_BUTTONUP", Render(0.05f, 4, [](float t, float u, SynthNoise&) { return 0.4f * Square(800, t) * Decay(u, 5); }));
    {
        Sweep s;
        // The lambda copies s and is mutable, so the phase advances inside the voice while the
        // outer s stays at 0.
        AddWav(sink, "SND_UI_FADE", Render(0.6f, 5, [s](float, float u, SynthNoise& n) mutable {
                   return (0.3f * s.Step(200 + 800 * u) + 0.1f * n.Next()) * std::sin(3.14159f * u);
               }));
    }
    AddWav(sink, "SND_UI_MAP", Render(0.4f, 6, [](float t, float u, SynthNoise&) {
               // The comparison acts as a 0 or 1 gain, bringing in the second tone after 0.12 s.
               return 0.3f * (Sine(440, t) + Sine(660, t) * (u > 0.3f)) * Decay(u, 3);
           }));
    AddWav(sink, "SND_UI_MAPCLICK", Render(0.12f, 7, [](float t, float u, SynthNoise&) {
               return 0.4f * Sine(1320, t) * Decay(u, 7);
           }));
    // Blocks.
    AddWav(sink, "SND_B_NORMAL", Render(0.15f, 10, [](float t, float u, SynthNoise& n) {
               return (0.5f * Sine(320, t) + 0.3f * n.Next()) * Decay(u, 8);
           }));
    AddWav(sink, "SND_B_METAL", Render(0.5f, 11, [](float t, float u, SynthNoise&) {
               return 0.3f * (Sine(1170, t) + 0.7f * Sine(1730, t) + 0.5f * Sine(2610, t)) * Decay(u, 5);
           }));
    AddWav(sink, "SND_B_RECYCLE", Render(0.35f, 12, [](float t, float u, SynthNoise&) {
               return 0.4f * Sine(500 + 700 * u, t) * Decay(u, 3);
           }));
    AddWav(sink, "SND_B_SHATTER", Render(0.4f, 13, [](float t, float u, SynthNoise& n) {
               return (0.5f * n.Next() + 0.2f * Sine(2200, t) * n.Next()) * Decay(u, 6);
           }));
    AddWav(sink, "SND_B_SHATTERED", Render(0.7f, 14, [](float t, float u, SynthNoise& n) {
               return (0.5f * n.Next() * (0.5f + 0.5f * Sine(31, t))) * Decay(u, 4);
           }));
    AddWav(sink, "SND_DROPCUBE", Render(0.3f, 15, [](float t, float u, SynthNoise& n) {
               return (0.6f * Sine(90 - 40 * u, t) + 0.2f * n.Next()) * Decay(u, 6);
           }));
    // Collectables.
    AddWav(sink, "SND_C_DEFAULT", Render(0.25f, 20, [](float t, float u, SynthNoise&) {
               // The switch comes near 0.125 s, where 880 Hz has made 110 cycles and 1320 Hz 165,
               // so the wave changes pitch close to a zero crossing.
               return 0.4f * Sine(u < 0.5f ? 880 : 1320, t) * Decay(u, 2);
           }));
    AddWav(sink, "SND_C_BONUSPOINTS", Render(0.45f, 21, [](float t, float u, SynthNoise&) {
               float f = u < 0.33f ? 660 : (u < 0.66f ? 880 : 1320);
               return 0.4f * Sine(f, t) * Decay(u, 1.5f);
           }));
    {
        Sweep s;
        AddWav(sink, "SND_C_ENERGYUP", Render(0.6f, 22, [s](float, float u, SynthNoise&) mutable {
                   return 0.4f * s.Step(300 + 900 * u * u) * Decay(u, 1);
               }));
    }
    {
        Rumble r;
        AddWav(sink, "SND_C_SMARTBOMB", Render(1.2f, 23, [r](float t, float u, SynthNoise& n) mutable {
                   return (0.9f * r.Step(n, 0.08f) * 4 + 0.3f * Sine(60, t)) * Decay(u, 3);
               }));
    }
    // Energy ball and craft.
    {
        Sweep s;
        AddWav(sink, "SND_E_FIRE", Render(0.35f, 30, [s](float, float u, SynthNoise& n) mutable {
                   return (0.5f * s.Step(1400 - 1100 * u) + 0.1f * n.Next()) * Decay(u, 4);
               }));
    }
    AddWav(sink, "SND_E_BOUNCE", Render(0.15f, 31, [](float t, float u, SynthNoise&) {
               return 0.5f * Sine(700 - 300 * u, t) * Decay(u, 6);
           }));
    {
        Sweep s;
        AddWav(sink, "SND_E_ABSORB", Render(0.4f, 32, [s](float, float u, SynthNoise&) mutable {
                   return 0.45f * s.Step(1200 - 900 * u) * std::sin(3.14159f * u);
               }));
        Sweep p;
        AddWav(sink, "SND_E_POWERUP", Render(1.0f, 33, [p](float, float u, SynthNoise&) mutable {
                   // sin(40 * u) is in radians: about 6.4 swings over the second, between 0.4 and
                   // 1.0 of the level.
                   return 0.4f * p.Step(200 + 600 * u) * (0.7f + 0.3f * std::sin(40 * u));
               }));
    }
    AddWav(sink, "SND_E_MIDPOWER", Render(0.3f, 34, [](float t, float u, SynthNoise&) {
               return 0.4f * (Sine(660, t) + 0.5f * Sine(990, t)) * Decay(u, 3);
           }));
    AddWav(sink, "SND_E_FULLPOWER", Render(0.5f, 35, [](float t, float u, SynthNoise&) {
               return 0.35f * (Sine(880, t) + 0.6f * Sine(1320, t) + 0.4f * Sine(1760, t)) * Decay(u, 2);
           }));
    AddWav(sink, "SND_BOUNCEWIND", Render(0.6f, 36, [](float t, float u, SynthNoise& n) {
               return 0.4f * n.Next() * (0.5f + 0.5f * Sine(3, t)) * std::sin(3.14159f * u);
           }));
    // Ambient loops: charge levels, absorbing and the tank's rumble.
    AddWav(sink, "SND_E_LOOPMIN", Loop(1.0f, {{110, 0.25f}, {220, 0.1f}}, 2, 0.02f, 40));
    AddWav(sink, "SND_E_LOOPMID", Loop(1.0f, {{165, 0.25f}, {330, 0.12f}, {495, 0.05f}}, 4, 0.03f, 41));
    AddWav(sink, "SND_E_LOOPMAX", Loop(1.0f, {{220, 0.25f}, {440, 0.15f}, {660, 0.08f}}, 8, 0.04f, 42));
    // Two equal tones 17 Hz apart beat against each other 17 times a second, on top of the 6 Hz
    // wobble.
    AddWav(sink, "SND_E_ABSORBING", Loop(1.0f, {{330, 0.2f}, {347, 0.2f}}, 6, 0.05f, 43));
    AddWav(sink, "SND_TANKRUMBLE", Loop(1.5f, {{45, 0.3f}, {90, 0.1f}}, 3, 0.3f, 44));
    // Baddies and explosions.
    AddWav(sink, "SND_BADDIEFIRE", Render(0.25f, 50, [](float t, float u, SynthNoise&) {
               return 0.4f * Square(520 - 300 * u, t) * Decay(u, 4);
           }));
    AddWav(sink, "SND_MINEACTIVE", Render(0.2f, 51, [](float t, float u, SynthNoise&) {
               // The 20 Hz sine gates the tone into four pulses in 0.2 s, each 25 ms on and 25 ms
               // off.
               return 0.35f * Sine(1500, t) * (Sine(20, t) > 0) * Decay(u, 2);
           }));
    AddWav(sink, "SND_ALARM", Render(0.8f, 52, [](float t, float, SynthNoise&) {
               // The pitch swaps every 0.25 s. There is no decay, so only the edge fade in Render
               // softens the ends.
               return 0.35f * Square(Sine(2, t) > 0 ? 700 : 520, t);
           }));
    const char* explosions[] = {"SND_EXPLO01", "SND_EXPLO02", "SND_EXPLO03"};
    for (int32_t i = 0; i < 3; ++i) {
        Rumble r;
        // k runs 0.15, 0.25, 0.35 as the length runs 0.9, 1.1, 1.3 s, so later explosions are
        // brighter and longer. Their seeds are 60 to 62.
        const float k = 0.15f + 0.1f * float(i);
        AddWav(sink, explosions[i], Render(0.9f + 0.2f * float(i), 60 + uint32_t(i), [r, k](float, float u, SynthNoise& n) mutable {
                   return (0.8f * r.Step(n, k) * 3 + 0.2f * n.Next()) * Decay(u, 4);
               }));
    }
    {
        Rumble r;
        AddWav(sink, "SND_EXPLORUMBLE", Render(2.0f, 63, [r](float t, float u, SynthNoise& n) mutable {
                   return (0.9f * r.Step(n, 0.03f) * 6 + 0.2f * Sine(40, t)) * Decay(u, 2.5f);
               }));
    }
    AddWav(sink, "SND_GAMEOVER", Render(1.6f, 64, [](float t, float u, SynthNoise&) {
               float f = u < 0.25f ? 392 : (u < 0.5f ? 349 : (u < 0.75f ? 311 : 262));
               // Subtracting the start of the current quarter restarts the decay for each of the
               // four notes. Within a note it falls from 1 to about 0.22, which is exp(-6 * 0.25).
               return 0.35f * (Sine(f, t) + 0.3f * Sine(2 * f, t)) * Decay(u - std::floor(u * 4) / 4, 6) ;
           }));
}
