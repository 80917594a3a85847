/*
 * Builds playable sounds from sample data in memory. SoundManager opens the mixer and must do so
 * before CreateFromMemory, which wraps the data in a CWaveReader, makes one buffer plus duplicates
 * of it, and hands them to a new CSound. The CSound fills the first buffer, owns the whole set and
 * releases it when destroyed. To play, PrePlay picks and rewinds a buffer and PostPlay starts it;
 * several buffers let one sound overlap itself.
 */
#include "audio/dsound.h"

#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/random.h"

bool SoundManager::manualMixer = false;

int32_t CWaveReader::AttachMemory(const uint8_t* d, uint32_t s, const AudioFormat* f, int32_t mode) {
    if (mode != 0) return SND_E_NOTIMPL;
    // Only the pointers are kept, so the data and the format must outlive the reader's use.
    data = d;
    size = s;
    format = f;
    position = 0;
    return AUD_OK;
}

// Reaching the end is not an error: the result is still AUD_OK, and a count of 0 tells the caller
// that nothing is left.
int32_t CWaveReader::Read(uint8_t* destination, uint32_t n, uint32_t* count) {
    uint32_t left = position < size ? size - position : 0;
    uint32_t take = n < left ? n : left;
    if (take) std::memcpy(destination, data + position, take);
    position += take;
    if (count) *count = take;
    return AUD_OK;
}

CSound::CSound(AudioBuffer** b, uint32_t count, uint32_t bytes, CWaveReader& reader)
    : buffers(b), bufferBytes(bytes), bufferCount(count) {
    // Only the first buffer is written; the others were made from it by AUD_DuplicateBuffer. The
    // reader is not kept after this.
    FillBufferWithSound(buffers[0], reader, false);
    Rewind();
}

CSound::~CSound() {
    for (uint32_t i = 0; i < bufferCount; ++i) AUD_ReleaseBuffer(buffers[i]);
    // The array came from new[] in CreateFromMemory and belongs to this object, as do the buffers
    // in it.
    delete[] buffers;
}

AudioBuffer* CSound::GetFreeBuffer() {
    if (bufferCount == 0) return nullptr;
    for (uint32_t i = 0; i < bufferCount; ++i)
        if (!(AUD_GetStatus(buffers[i]) & AUD_STATUS_PLAYING)) return buffers[i];
    // With every buffer busy, a random one is taken and its sound cut short. The unsigned cast
    // keeps the index from going negative.
    return buffers[uint32_t(MATH_Rand()) % bufferCount];
}

int32_t CSound::RestoreBuffer(AudioBuffer* buffer, bool* restored) {
    if (restored) *restored = false;
    // Mixer buffers live in ordinary memory and are never lost.
    if (!(AUD_GetStatus(buffer) & AUD_STATUS_BUFFERLOST)) return SND_S_FALSE;
    if (restored) *restored = true;
    return AUD_OK;
}

int32_t CSound::FillBufferWithSound(AudioBuffer* buffer, CWaveReader& reader, bool repeatIfShort) {
    bool restored = false;
    RestoreBuffer(buffer, &restored);
    std::vector<uint8_t> pcm(bufferBytes);
    // Starts from the first byte, wherever an earlier read stopped.
    reader.ResetFile();
    uint32_t got = 0;
    reader.Read(pcm.data(), bufferBytes, &got);
    // Unsigned 8-bit samples rest at 0x80, signed 16-bit ones at 0; the wrong filler would be
    // heard as a click.
    const uint8_t silence = (reader.format && reader.format->bits == 8) ? 0x80 : 0;
    if (got == 0) {
        std::memset(pcm.data(), silence, bufferBytes);
    } else if (got < bufferBytes) {
        if (repeatIfShort) {
            // A sound of 1000 bytes in a buffer of 2500 is copied as 1000, 1000 and 500.
            while (got < bufferBytes) {
                uint32_t n = 0;
                reader.ResetFile();
                reader.Read(pcm.data() + got, bufferBytes - got, &n);
                // Without this a reader that yields nothing would loop for ever.
                if (n == 0) break;
                got += n;
            }
        }
        if (got < bufferBytes) std::memset(pcm.data() + got, silence, bufferBytes - got);
    }
    int32_t hr = AUD_Write(buffer, 0, pcm.data(), bufferBytes);
    if (hr != AUD_OK) APP_FatalError("DSU16 : Lock : %s", APP_DXErrorString(hr));
    return hr;
}

int32_t CSound::Rewind() {
    int32_t hr = 0;
    // The results are combined with OR, so one failure still shows although the remaining buffers
    // are rewound too.
    for (uint32_t i = 0; i < bufferCount; ++i) hr |= AUD_SetPosition(buffers[i], 0);
    return hr;
}

int32_t CSound::PrePlay(AudioBuffer** out) {
    AudioBuffer* b = GetFreeBuffer();
    if (!b) {
        APP_FatalError("DSU21 : GetFreeBuffer : E_FAIL");
        return SND_E_FAIL;
    }
    // A restored buffer would be filled again here; mixer buffers are never
    // lost, and the sample's source data is not kept past its load.
    AUD_SetPosition(b, 0);
    if (out) *out = b;
    return AUD_OK;
}

// Starts the buffer PrePlay handed out; the caller can adjust it between the two calls.
int32_t CSound::PostPlay(AudioBuffer* buffer, bool loop) { return AUD_Play(buffer, loop); }

SoundManager::~SoundManager() {
    if (device) AUD_Close();
}

int32_t SoundManager::Initialise(int32_t channels, int32_t samplesPerSecond, int32_t bitsPerSample) {
    // Opening again closes the old device first, and the flag stays false if the new opening
    // fails.
    if (device) {
        AUD_Close();
        device = false;
    }
    int32_t hr = manualMixer ? AUD_OpenManual(samplesPerSecond) : AUD_Open(samplesPerSecond);
    if (hr != AUD_OK) {
        APP_SoftError("DSU01", "DSU01 : Could not open the sound device : %s", APP_DXErrorString(hr));
        return hr;
    }
    device = true;
    // A refused format is reported but does not undo the opening: the device stays usable and the
    // result is AUD_OK.
    if (SetPrimaryBufferFormat(channels, samplesPerSecond, bitsPerSample) != AUD_OK)
        APP_SoftError("DSU40", "DSU40 : Failed to set Primary Buffer Format");
    return AUD_OK;
}

int32_t SoundManager::SetPrimaryBufferFormat(int32_t channels, int32_t samplesPerSecond, int32_t bitsPerSample) {
    // The mixer always produces 16-bit stereo at the rate it was opened with;
    // the device converts whatever else it needs.
    if (channels < 1 || channels > 2 || (bitsPerSample != 8 && bitsPerSample != 16) || samplesPerSecond <= 0) {
        APP_SoftError("DSU04", "DSU04 : SetFormat : %s", APP_DXErrorString(AUD_E_BADFORMAT));
        return AUD_E_BADFORMAT;
    }
    return AUD_OK;
}

int32_t SoundManager::CreateFromMemory(CSound** out, const uint8_t* data, uint32_t bytes, const AudioFormat& format,
                                       uint32_t flags, uint32_t bufferCount) {
    if (!device) return SND_CO_E_NOTINITIALIZED;
    // At least one buffer is required, because the first is the one that gets created and filled.
    if (!data || !out || bufferCount == 0) return AUD_E_INVALIDARG;
    CWaveReader reader;
    reader.AttachMemory(data, bytes, &format, 0);
    // The trailing parentheses set every pointer to null.
    auto** buffers = new AudioBuffer*[bufferCount]();
    int32_t hr = AUD_CreateBuffer(format, bytes, flags, &buffers[0]);
    if (hr != AUD_OK) {
        delete[] buffers;
        APP_FatalError("DSU09 : CreateSoundBuffer : %s", APP_DXErrorString(hr));
        return hr;
    }
    for (uint32_t i = 1; i < bufferCount; ++i) {
        hr = AUD_DuplicateBuffer(buffers[0], &buffers[i]);
        if (hr != AUD_OK) {
            // Releases just the buffers made so far: a failure at i = 2 gives back 0 and 1.
            for (uint32_t j = 0; j < i; ++j) AUD_ReleaseBuffer(buffers[j]);
            delete[] buffers;
            APP_FatalError("DSU10 : DuplicateSoundBuffer : %s", APP_DXErrorString(hr));
            return hr;
        }
    }
    *out = new CSound(buffers, bufferCount, bytes, reader);
    return AUD_OK;
}
