// The sound device: a software mixer of secondary buffers played on the SDL
// audio callback. Buffers hold PCM, play on their own clock from a cursor,
// loop or stop at their end, and carry a volume in hundredths of a decibel
// (0 .. -10000, -10000 = silence), a pan (-10000 left .. 10000 right) and a
// playback frequency. Duplicates share their original's memory and have their
// own cursor and settings. Every call takes the device lock, so the game's
// thread and the mixing thread never see a half-made change.
#pragma once
#include <cstdint>

// Result codes in the usual 32-bit form (0 = success).
constexpr int32_t AUD_OK = 0;
constexpr int32_t AUD_E_INVALIDARG = int32_t(0x80070057u);
constexpr int32_t AUD_E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr int32_t AUD_E_NODRIVER = int32_t(0x88780078u);
constexpr int32_t AUD_E_BADFORMAT = int32_t(0x88780064u);
constexpr int32_t AUD_E_UNINITIALIZED = int32_t(0x887800AAu);

// Buffer capabilities.
constexpr uint32_t AUD_CAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t AUD_CAPS_CTRLPAN = 0x40;
constexpr uint32_t AUD_CAPS_CTRLVOLUME = 0x80;
// Status bits.
constexpr uint32_t AUD_STATUS_PLAYING = 0x1;
constexpr uint32_t AUD_STATUS_BUFFERLOST = 0x2;
constexpr uint32_t AUD_STATUS_LOOPING = 0x4;

constexpr int32_t AUD_VOLUME_MIN = -10000;
constexpr int32_t AUD_FREQUENCY_MIN = 100;
constexpr int32_t AUD_FREQUENCY_MAX = 200000;

struct AudioFormat {
    int32_t channels = 2;  // 1 or 2
    int32_t rate = 44100;  // frames per second
    int32_t bits = 16;     // 8 (unsigned) or 16 (signed little-endian)
    int32_t BlockAlign() const { return channels * bits / 8; }
};

struct AudioMemory;
struct AudioBuffer {
    AudioMemory* memory = nullptr;  // shared by a buffer and its duplicates
    uint32_t bytes = 0;
    AudioFormat format;
    uint32_t flags = 0;
    double position = 0;  // play cursor in frames
    uint8_t playing = 0, looping = 0;
    int32_t volume = 0, pan = 0, frequency = 0;
};

// Opens the default output device (16-bit stereo at the given rate) and starts
// mixing. AUD_OpenManual sets up the same mixer without a device: nothing plays
// until AUD_Mix is called (tests drive the clock by hand).
int32_t AUD_Open(int32_t rate);
int32_t AUD_OpenManual(int32_t rate);
void AUD_Close();
bool AUD_IsOpen();
int32_t AUD_OutputRate();

int32_t AUD_CreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t flags, AudioBuffer** out);
int32_t AUD_DuplicateBuffer(AudioBuffer* original, AudioBuffer** out);
void AUD_ReleaseBuffer(AudioBuffer* buffer);
// Copies bytes into the buffer's memory at offset (cut at the buffer's end).
int32_t AUD_Write(AudioBuffer* buffer, uint32_t offset, const void* data, uint32_t bytes);
// Writes the format's silence over a range.
int32_t AUD_Silence(AudioBuffer* buffer, uint32_t offset, uint32_t bytes);
int32_t AUD_Play(AudioBuffer* buffer, bool loop);
int32_t AUD_Stop(AudioBuffer* buffer);
int32_t AUD_SetPosition(AudioBuffer* buffer, uint32_t byteOffset);
// The play cursor in bytes (block aligned).
uint32_t AUD_GetPosition(AudioBuffer* buffer);
uint32_t AUD_GetStatus(AudioBuffer* buffer);
int32_t AUD_SetVolume(AudioBuffer* buffer, int32_t hundredthsDb);
int32_t AUD_SetPan(AudioBuffer* buffer, int32_t pan);
// Playback rate in Hz, held to AUD_FREQUENCY_MIN..AUD_FREQUENCY_MAX.
int32_t AUD_SetFrequency(AudioBuffer* buffer, int32_t hz);

// Mixes every playing buffer into frames of interleaved stereo 16-bit output
// and advances their cursors: the device callback's work, callable by hand on
// a manual mixer.
void AUD_Mix(int16_t* out, int32_t frames);
// The linear gain of a volume in hundredths of a decibel.
float AUD_Gain(int32_t hundredthsDb);
