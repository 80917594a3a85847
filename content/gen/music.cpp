// The music segments and the intro voice-overs, synthesised and encoded as
// OGG Vorbis (stereo, 44100 Hz). Looping segments are whole bars long and every
// note dies away inside them, so a segment loops and follows another without a
// click. Every segment is longer than half of a stream buffer (1.86 s at this
// rate), so that each end of a looping segment is seen by the music's script.

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "content/lib/audio_write.h"
#include "core/mathconst.h"
#include "lib/registry.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr float kBeat = 0.5f;  // 120 beats a minute

float NoteHz(int32_t semitonesFromA) { return 440.0f * std::pow(2.0f, float(semitonesFromA) / 12.0f); }

struct Track {
    std::vector<float> pcm;
    explicit Track(float seconds) : pcm(size_t(seconds * kRate), 0.0f) {}

    // A note with a short attack and an exponential decay, cut off to nothing
    // before it would cross the end of the segment.
    void Note(float start, float length, float hz, float amp, float bright) {
        const int32_t a = int32_t(start * kRate);
        const int32_t n = int32_t(length * kRate);
        for (int32_t i = 0; i < n && a + i < int32_t(pcm.size()); ++i) {
            float t = float(i) / kRate;
            float env = std::min(1.0f, t * 200.0f) * std::exp(-3.0f * t / length) * std::min(1.0f, float(n - i) / 200.0f);
            float s = std::sin(MATH_TWO_PI * hz * t) + bright * 0.5f * std::sin(MATH_TWO_PI * 2 * hz * t) + bright * 0.25f * std::sin(MATH_TWO_PI * 3 * hz * t);
            pcm[size_t(a + i)] += amp * env * s;
        }
    }
    void Kick(float start) {
        const int32_t a = int32_t(start * kRate);
        float phase = 0;
        for (int32_t i = 0; i < kRate / 6 && a + i < int32_t(pcm.size()); ++i) {
            float t = float(i) / kRate;
            phase += (50 + 100 * std::exp(-t * 30)) / kRate;
            pcm[size_t(a + i)] += 0.6f * std::exp(-t * 18) * std::sin(MATH_TWO_PI * phase);
        }
    }
    void Hat(float start, SynthNoise& noise, float amp) {
        const int32_t a = int32_t(start * kRate);
        float prev = 0;
        for (int32_t i = 0; i < kRate / 20 && a + i < int32_t(pcm.size()); ++i) {
            float t = float(i) / kRate;
            float x = noise.Next();
            pcm[size_t(a + i)] += amp * std::exp(-t * 90) * (x - prev);
            prev = x;
        }
    }
    std::vector<float> Done() const {
        std::vector<float> out = pcm;
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        if (peak > 0.9f)
            for (float& v : out) v *= 0.9f / peak;
        return out;
    }
};

// Two bars over a root: bass on the beats, a chord, and drums when asked.
std::vector<float> Segment(int32_t root, int32_t variant, bool drums, bool chords, float bars, uint32_t seed) {
    const float seconds = bars * 4 * kBeat;
    Track tr(seconds);
    SynthNoise noise;
    noise.state = seed;
    const int32_t beats = int32_t(bars * 4);
    const int32_t minor[] = {0, 3, 7, 10};
    for (int32_t b = 0; b < beats; ++b) {
        const float t = float(b) * kBeat;
        const int32_t step = (variant + b) % 4;
        tr.Note(t, kBeat * 0.9f, NoteHz(root - 24 + (step == 3 ? 7 : 0)), 0.35f, 0.6f);
        if (chords && b % 4 == 0)
            for (int32_t k = 0; k < 3; ++k) tr.Note(t, kBeat * 3.8f, NoteHz(root + minor[k]), 0.12f, 0.2f);
        if (variant % 2 == 1) tr.Note(t + kBeat * 0.5f, kBeat * 0.4f, NoteHz(root + 12 + minor[(b + variant) % 4]), 0.12f, 0.3f);
        if (drums) {
            if (b % 2 == 0 || (variant >= 4 && b % 4 == 3)) tr.Kick(t);
            tr.Hat(t + kBeat * 0.5f, noise, 0.15f);
            if (variant >= 2) tr.Hat(t, noise, 0.08f);
        }
    }
    return tr.Done();
}

// A short vowel-like phrase standing in for a spoken line.
std::vector<float> Voice(int32_t line) {
    const float seconds = 1.6f + 0.2f * float(line);
    Track tr(seconds);
    const float formants[][2] = {{700, 1200}, {400, 2000}, {300, 900}, {500, 1500}, {600, 1000}};
    const int32_t syllables = 4 + line % 3;
    const float syl = (seconds - 0.3f) / float(syllables);
    for (int32_t s = 0; s < syllables; ++s) {
        const float start = 0.1f + float(s) * syl;
        const auto& f = formants[(s + line) % 5];
        const float pitch = 130.0f + 15.0f * float((s * 7 + line) % 4);
        const int32_t a = int32_t(start * kRate), n = int32_t(syl * 0.85f * kRate);
        for (int32_t i = 0; i < n; ++i) {
            float t = float(i) / kRate;
            float env = std::sin(3.14159f * float(i) / float(n));
            float glottal = 0;
            for (int32_t h = 1; h < 20; ++h) {
                float hz = pitch * float(h);
                float w = std::exp(-std::pow((hz - f[0]) / 200.0f, 2.0f)) + 0.6f * std::exp(-std::pow((hz - f[1]) / 300.0f, 2.0f));
                glottal += w * std::sin(MATH_TWO_PI * hz * t) / float(h) * 3.0f;
            }
            tr.pcm[size_t(a + i)] += 0.3f * env * glottal;
        }
    }
    return tr.Done();
}

// Stereo from mono: the right side a few milliseconds late, for some width.
std::vector<uint8_t> Encode(const std::vector<float>& pcm) {
    const size_t delay = size_t(kRate / 200);
    std::vector<float> stereo(pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        stereo[i * 2] = pcm[i];
        stereo[i * 2 + 1] = pcm[(i + pcm.size() - delay) % pcm.size()];
    }
    return WriteOggVorbis(stereo, 2, kRate);
}

// Pieces are synthesised and encoded on their own threads, then added in a
// fixed order, so the archive is the same every time.
struct Pieces {
    std::vector<std::string> cids;
    std::vector<std::future<std::vector<uint8_t>>> jobs;
    void Add(const std::string& cid, std::function<std::vector<float>()> make) {
        cids.push_back(cid);
        jobs.push_back(std::async(std::launch::async, [make] { return Encode(make()); }));
    }
    void Finish(ContentSink& sink) {
        for (size_t i = 0; i < cids.size(); ++i) sink.Add(cids[i], jobs[i].get());
    }
};

}  // namespace

CONTENT_GENERATOR(Music) {
    Pieces pieces;
    // Intro: three looping segments.
    pieces.Add("OGG_INTRO01", [=] { return Segment(-12, 0, false, true, 2, 1); });
    pieces.Add("OGG_INTRO02", [=] { return Segment(-9, 1, false, true, 2, 2); });
    pieces.Add("OGG_INTRO03", [=] { return Segment(-14, 0, false, true, 2, 3); });
    // Title: a theme played once, then the drum loop again and again.
    pieces.Add("OGG_TITLE", [=] { return Segment(-7, 3, true, true, 3, 4); });
    pieces.Add("OGG_DRUMLOOP", [=] { return Segment(-7, 2, true, false, 1, 5); });
    // World map.
    pieces.Add("OGG_MAP01", [=] { return Segment(-5, 1, false, true, 2, 6); });
    pieces.Add("OGG_MAP02", [=] { return Segment(-10, 3, false, true, 2, 7); });
    // Level music: two sets of segments over related roots.
    const int32_t roots1[] = {-12, -12, -7, -9, -5, -12, -14};
    for (int32_t i = 0; i < 7; ++i)
        pieces.Add(std::string("OGG_LEVEL01") + char('A' + i), [=] { return Segment(roots1[i], i, true, i % 3 != 0, 2, 10 + uint32_t(i)); });
    const int32_t roots2[] = {-10, -10, -5, -8, -3, -15};
    for (int32_t i = 0; i < 6; ++i)
        pieces.Add(std::string("OGG_LEVEL02") + char('A' + i), [=] { return Segment(roots2[i], i + 1, true, i % 2 == 0, 2, 20 + uint32_t(i)); });
    // Voice-overs of the intro story.
    for (int32_t i = 1; i <= 5; ++i) pieces.Add("OGG_INTRO_V" + std::to_string(i), [=] { return Voice(i); });
    pieces.Finish(sink);
}
