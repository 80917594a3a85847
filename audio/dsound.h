// The sound device's object layer: the manager that owns the device, and
// CSound, one loaded sample held in a buffer plus duplicates so that it can
// sound several times at once.
#pragma once
#include <cstdint>

#include "platform/audio.h"

// Sample buffers take volume, pan and frequency control.
constexpr uint32_t SND_SAMPLE_FLAGS = 0x80E8;
constexpr int32_t SND_E_FAIL = int32_t(0x80004005u);
constexpr int32_t SND_E_NOTIMPL = int32_t(0x80004001u);
constexpr int32_t SND_CO_E_NOTINITIALIZED = int32_t(0x800401F0u);
constexpr int32_t SND_S_FALSE = 1;

// Reads PCM held in memory.
class CWaveReader {
public:
    // mode 0 = reading, the only mode there is.
    int32_t AttachMemory(const uint8_t* data, uint32_t size, const AudioFormat* format, int32_t mode);
    void ResetFile() { position = 0; }
    int32_t Read(uint8_t* destination, uint32_t n, uint32_t* count);

    const AudioFormat* format = nullptr;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;
};

class CSound {
public:
    // Fills the first buffer from the reader (which is used only here: the
    // sample lives in the mixer's memory from then on) and rewinds them all.
    CSound(AudioBuffer** buffers, uint32_t bufferCount, uint32_t bufferBytes, CWaveReader& reader);
    virtual ~CSound();

    int32_t PrePlay(AudioBuffer** out);
    int32_t PostPlay(AudioBuffer* buffer, bool loop);
    AudioBuffer* GetFreeBuffer();
    int32_t RestoreBuffer(AudioBuffer* buffer, bool* restored);
    int32_t FillBufferWithSound(AudioBuffer* buffer, CWaveReader& reader, bool repeatIfShort);
    int32_t Rewind();

    AudioBuffer** buffers = nullptr;
    uint32_t bufferBytes = 0;
    uint32_t bufferCount = 0;
};

class SoundManager {
public:
    ~SoundManager();
    // Opens the device; channels, rate and bits give the output format.
    int32_t Initialise(int32_t channels, int32_t samplesPerSecond, int32_t bitsPerSample);
    int32_t SetPrimaryBufferFormat(int32_t channels, int32_t samplesPerSecond, int32_t bitsPerSample);
    int32_t CreateFromMemory(CSound** out, const uint8_t* data, uint32_t bytes, const AudioFormat& format,
                             uint32_t flags, uint32_t bufferCount);

    bool device = false;
    // Tests: a mixer without a device, driven by AUD_Mix.
    static bool manualMixer;
};
