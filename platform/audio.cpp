/*
 * Mixes PCM buffers in software into 16-bit stereo, either from SDL's device callback or from
 * AUD_Mix. Both routes reach MixLocked, which has MixBuffer add each playing buffer to a float
 * accumulator and then converts the sum to integers. The one mixer record holds the device, the
 * output rate and the list of live buffers. The control functions change buffers under the device
 * lock and refuse pointers that are not in that list. A mixer must be opened before buffers are
 * created, and opening or closing it frees every existing buffer.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

struct AudioMemory {
    std::vector<uint8_t> bytes;
    // Number of buffers pointing at these bytes; whoever takes it to zero deletes the record.
    int32_t users = 0;
};

namespace {

struct Mixer {
    bool open = false;
    // 0 means no device, as on a manual mixer; Lock then does nothing.
    SDL_AudioDeviceID device = 0;
    int32_t rate = 44100;
    std::vector<AudioBuffer*> buffers;
    // A member rather than a local, so its storage is reused from one mix to the next.
    std::vector<float> scratch;
};
// Never destroyed: the device thread may still call in while the program exits.
Mixer& mixer = *new Mixer;

// Holds SDL's device lock for a scope, which keeps the callback from running while buffers or the
// list change.
struct Lock {
    Lock() {
        if (mixer.device) SDL_LockAudioDevice(mixer.device);
    }
    ~Lock() {
        if (mixer.device) SDL_UnlockAudioDevice(mixer.device);
    }
};

void MixLocked(int16_t* out, int32_t frames);

void Callback(void*, Uint8* stream, int len) {
    // A stereo 16-bit frame takes 4 bytes, so 4096 bytes are 1024 frames. SDL already holds the
    // device lock during the callback, hence the direct call to MixLocked.
    MixLocked(reinterpret_cast<int16_t*>(stream), len / 4);
}

float ReadSample(const AudioBuffer& b, const uint8_t* data, uint32_t frame, int32_t channel) {
    // Unsigned 8-bit samples centre on 128: 0 gives -1.0, 128 gives 0 and 255 about 0.99.
    if (b.format.bits == 8) return (float(data[frame * b.format.channels + channel]) - 128.0f) / 128.0f;
    const uint8_t* p = data + (size_t(frame) * b.format.channels + channel) * 2;
    return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
}

// Adds to acc instead of overwriting it, so the caller must clear it before the first buffer.
void MixBuffer(AudioBuffer& b, float* acc, int32_t frames, int32_t outRate) {
    const uint32_t block = uint32_t(b.format.BlockAlign());
    // Counts whole frames only: 10 bytes in 4-byte blocks give 2 frames, and the odd bytes are not
    // played.
    const uint32_t total = block ? b.bytes / block : 0;
    if (!b.playing || total == 0 || !b.memory) {
        b.playing = 0;
        return;
    }
    const uint8_t* data = b.memory->bytes.data();
    const float gain = AUD_Gain(b.volume);
    float left = gain, right = gain;
    // Pan only lowers the opposite side: 600 leaves the right as it is and scales the left by
    // about 0.5.
    if (b.pan > 0) left *= (b.pan >= 10000) ? 0.0f : AUD_Gain(-b.pan);
    if (b.pan < 0) right *= (b.pan <= -10000) ? 0.0f : AUD_Gain(b.pan);
    // Source frames per output frame: a 22050 Hz buffer on a 44100 Hz output moves 0.5 each time,
    // and the half steps are interpolated below.
    const double step = double(b.frequency > 0 ? b.frequency : b.format.rate) / double(outRate);
    double pos = b.position;
    for (int32_t i = 0; i < frames; ++i) {
        uint32_t f0 = uint32_t(pos);
        if (f0 >= total) f0 = total - 1;
        double frac = pos - double(f0);
        uint32_t f1 = f0 + 1;
        bool haveNext = true;
        // Past the last frame a loop blends into frame 0 to keep the seam smooth, while a one-shot
        // blends towards silence.
        if (f1 >= total) {
            if (b.looping) f1 = 0;
            else haveNext = false;
        }
        float l = ReadSample(b, data, f0, 0);
        float r = b.format.channels == 2 ? ReadSample(b, data, f0, 1) : l;
        if (frac > 0) {
            float l1 = haveNext ? ReadSample(b, data, f1, 0) : 0.0f;
            float r1 = haveNext ? (b.format.channels == 2 ? ReadSample(b, data, f1, 1) : l1) : 0.0f;
            l += float(frac) * (l1 - l);
            r += float(frac) * (r1 - r);
        }
        acc[i * 2] += l * left;
        acc[i * 2 + 1] += r * right;
        pos += step;
        if (pos >= double(total)) {
            if (b.looping) {
                // Keeps the overshoot so the loop stays in time: with 100 frames, 100.5 becomes
                // 0.5. It also copes with a step longer than the whole buffer.
                pos = std::fmod(pos, double(total));
            } else {
                b.playing = 0;
                // Rewound, so the next AUD_Play starts from the beginning.
                pos = 0;
                break;
            }
        }
    }
    b.position = pos;
}

void MixLocked(int16_t* out, int32_t frames) {
    if (frames <= 0) return;
    mixer.scratch.assign(size_t(frames) * 2, 0.0f);
    for (AudioBuffer* b : mixer.buffers)
        if (b->playing) MixBuffer(*b, mixer.scratch.data(), frames, mixer.rate);
    for (size_t i = 0; i < mixer.scratch.size(); ++i) {
        // Clamped only after all buffers are summed, so a loud mix of 1.5 saturates at 32767
        // instead of wrapping to a negative sample.
        float v = std::clamp(mixer.scratch[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = int16_t(std::lrint(v));
    }
}

// Compares addresses without reading through b, so null or an unlisted pointer is refused. Call it
// with the lock held, since it walks the list.
bool Valid(const AudioBuffer* b) {
    return b && std::find(mixer.buffers.begin(), mixer.buffers.end(), b) != mixer.buffers.end();
}

}  // namespace

float AUD_Gain(int32_t hundredthsDb) {
    // The minimum is true silence; the formula alone would still give 0.00001.
    if (hundredthsDb <= AUD_VOLUME_MIN) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    // 2000 units are a factor of ten: -2000 gives 0.1 and -600 about 0.5.
    return std::pow(10.0f, float(hundredthsDb) / 2000.0f);
}

int32_t AUD_OpenManual(int32_t rate) {
    AUD_Close();
    mixer.rate = rate > 0 ? rate : 44100;
    mixer.open = true;
    return AUD_OK;
}

int32_t AUD_Open(int32_t rate) {
    AUD_Close();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return AUD_E_NODRIVER;
    SDL_AudioSpec want{}, have{};
    want.freq = rate > 0 ? rate : 44100;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    // With no format changes allowed, SDL converts for the hardware itself, so the requested rate
    // is the one to mix at.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) return AUD_E_NODRIVER;
    mixer.rate = want.freq;
    mixer.device = id;
    mixer.open = true;
    // At exit the device thread is stopped before the program's records are
    // destroyed (handlers registered now run before the destructors of
    // everything built before), so it never mixes from freed sounds.
    static bool stopAtExit = false;
    // One registration is enough, because the handler looks up whichever device is open at exit.
    if (!stopAtExit) {
        stopAtExit = true;
        std::atexit([] {
            if (mixer.device) {
                SDL_CloseAudioDevice(mixer.device);
                mixer.device = 0;
            }
        });
    }
    // SDL opens devices paused; the callback starts only here, once the mixer's fields are set.
    SDL_PauseAudioDevice(id, 0);
    return AUD_OK;
}

void AUD_Close() {
    if (mixer.device) {
        // Closing comes first: no callback can run afterwards, so the buffers below are freed
        // without the lock.
        SDL_CloseAudioDevice(mixer.device);
        mixer.device = 0;
    }
    for (AudioBuffer* b : mixer.buffers) {
        if (b->memory && --b->memory->users == 0) delete b->memory;
        delete b;
    }
    mixer.buffers.clear();
    mixer.open = false;
}

bool AUD_IsOpen() { return mixer.open; }
int32_t AUD_OutputRate() { return mixer.rate; }

int32_t AUD_CreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t flags, AudioBuffer** out) {
    if (!out) return AUD_E_INVALIDARG;
    *out = nullptr;
    if (!mixer.open) return AUD_E_UNINITIALIZED;
    if ((format.channels != 1 && format.channels != 2) || (format.bits != 8 && format.bits != 16) ||
        format.rate < AUD_FREQUENCY_MIN || format.rate > AUD_FREQUENCY_MAX)
        return AUD_E_BADFORMAT;
    // At least one whole frame and at most 256 MiB.
    if (bytes < uint32_t(format.BlockAlign()) || bytes > 0x10000000u) return AUD_E_INVALIDARG;
    auto* b = new AudioBuffer;
    b->memory = new AudioMemory;
    // Starts as silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
    b->memory->bytes.assign(bytes, format.bits == 8 ? 0x80 : 0);
    b->memory->users = 1;
    b->bytes = bytes;
    b->format = format;
    b->flags = flags;
    b->frequency = format.rate;
    // The lock is needed only from here, as the callback cannot reach the new buffer until it is
    // listed.
    Lock lock;
    mixer.buffers.push_back(b);
    *out = b;
    return AUD_OK;
}

int32_t AUD_DuplicateBuffer(AudioBuffer* original, AudioBuffer** out) {
    if (!out) return AUD_E_INVALIDARG;
    *out = nullptr;
    Lock lock;
    if (!Valid(original)) return AUD_E_INVALIDARG;
    auto* b = new AudioBuffer;
    b->memory = original->memory;
    b->memory->users++;
    b->bytes = original->bytes;
    b->format = original->format;
    b->flags = original->flags;
    // Starts at the format's own rate, not at a frequency set on the original; volume, pan and
    // cursor also keep their defaults.
    b->frequency = original->format.rate;
    mixer.buffers.push_back(b);
    *out = b;
    return AUD_OK;
}

void AUD_ReleaseBuffer(AudioBuffer* buffer) {
    Lock lock;
    auto it = std::find(mixer.buffers.begin(), mixer.buffers.end(), buffer);
    if (it == mixer.buffers.end()) return;
    mixer.buffers.erase(it);
    if (buffer->memory && --buffer->memory->users == 0) delete buffer->memory;
    delete buffer;
}

int32_t AUD_Write(AudioBuffer* buffer, uint32_t offset, const void* data, uint32_t bytes) {
    Lock lock;
    if (!Valid(buffer) || (!data && bytes)) return AUD_E_INVALIDARG;
    // Nothing fits at or past the end, so only an empty write succeeds there.
    if (offset >= buffer->bytes) return bytes ? AUD_E_INVALIDARG : AUD_OK;
    bytes = std::min(bytes, buffer->bytes - offset);
    // The bytes are shared, so the original and all its duplicates play the new data.
    std::memcpy(buffer->memory->bytes.data() + offset, data, bytes);
    return AUD_OK;
}

int32_t AUD_Silence(AudioBuffer* buffer, uint32_t offset, uint32_t bytes) {
    Lock lock;
    if (!Valid(buffer)) return AUD_E_INVALIDARG;
    if (offset >= buffer->bytes) return AUD_OK;
    bytes = std::min(bytes, buffer->bytes - offset);
    std::memset(buffer->memory->bytes.data() + offset, buffer->format.bits == 8 ? 0x80 : 0, bytes);
    return AUD_OK;
}

int32_t AUD_Play(AudioBuffer* buffer, bool loop) {
    Lock lock;
    if (!Valid(buffer)) return AUD_E_INVALIDARG;
    // The cursor is left alone: a stopped buffer resumes where it was, and on a playing one only
    // the loop setting changes.
    buffer->looping = loop;
    buffer->playing = 1;
    return AUD_OK;
}

int32_t AUD_Stop(AudioBuffer* buffer) {
    Lock lock;
    if (!Valid(buffer)) return AUD_E_INVALIDARG;
    buffer->playing = 0;
    return AUD_OK;
}

int32_t AUD_SetPosition(AudioBuffer* buffer, uint32_t byteOffset) {
    Lock lock;
    if (!Valid(buffer)) return AUD_E_INVALIDARG;
    uint32_t block = uint32_t(buffer->format.BlockAlign());
    // Rounds down to a whole frame: byte 10 with 4-byte blocks is frame 2. A position past the end
    // goes to the start.
    uint32_t frame = byteOffset / block;
    if (frame >= buffer->bytes / block) frame = 0;
    buffer->position = frame;
    return AUD_OK;
}

uint32_t AUD_GetPosition(AudioBuffer* buffer) {
    Lock lock;
    if (!Valid(buffer)) return 0;
    // The fraction of a frame is dropped, so cursor 2.5 with 4-byte blocks reports 8.
    return uint32_t(buffer->position) * uint32_t(buffer->format.BlockAlign());
}

uint32_t AUD_GetStatus(AudioBuffer* buffer) {
    Lock lock;
    if (!Valid(buffer)) return 0;
    return (buffer->playing ? AUD_STATUS_PLAYING : 0) | (buffer->playing && buffer->looping ? AUD_STATUS_LOOPING : 0);
}

int32_t AUD_SetVolume(AudioBuffer* buffer, int32_t hundredthsDb) {
    Lock lock;
    // Out-of-range volumes are refused and the old one stays, unlike AUD_SetFrequency, which
    // clamps.
    if (!Valid(buffer) || hundredthsDb > 0 || hundredthsDb < AUD_VOLUME_MIN) return AUD_E_INVALIDARG;
    buffer->volume = hundredthsDb;
    return AUD_OK;
}

int32_t AUD_SetPan(AudioBuffer* buffer, int32_t pan) {
    Lock lock;
    if (!Valid(buffer) || pan < -10000 || pan > 10000) return AUD_E_INVALIDARG;
    buffer->pan = pan;
    return AUD_OK;
}

int32_t AUD_SetFrequency(AudioBuffer* buffer, int32_t hz) {
    Lock lock;
    if (!Valid(buffer)) return AUD_E_INVALIDARG;
    buffer->frequency = std::clamp(hz, AUD_FREQUENCY_MIN, AUD_FREQUENCY_MAX);
    return AUD_OK;
}

void AUD_Mix(int16_t* out, int32_t frames) {
    Lock lock;
    MixLocked(out, frames);
}
