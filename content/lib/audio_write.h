// Writing sound content: WAV entries with the game's canonical header and OGG
// Vorbis streams, from float samples in -1..1.
#pragma once
#include <cstdint>
#include <vector>

// A 16-bit PCM WAV with the plain 44-byte header and no other chunk; the data
// chunk carries 8 bytes of trailing silence that the loader does not play.
std::vector<uint8_t> WriteWav16(const std::vector<float>& samples, int32_t channels, int32_t rate);
// An Ogg Vorbis stream (interleaved samples), encoded at a fixed quality with
// a fixed stream serial, so the same samples give the same bytes.
std::vector<uint8_t> WriteOggVorbis(const std::vector<float>& samples, int32_t channels, int32_t rate);

// A small deterministic noise source for synthesis.
struct SynthNoise {
    uint32_t state = 0x12345678u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(int32_t(state)) / 2147483648.0f;
    }
};
