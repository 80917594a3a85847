// Streamed OGG channels: music and voice decoded from archive memory into a
// looping buffer of two halves, refilled as playback crosses between them.
#pragma once
#include <cstddef>
#include <cstdint>

class SoundManager;
struct AudioBuffer;
struct OggDecoder;

using OggChannelId = int32_t;  // 1..9; 0 = none

constexpr int32_t OGG_MAX_ENTRIES = 100;
constexpr int32_t OGG_CHANNELS = 10;  // row 0 never used
constexpr int32_t OGG_BUFFER_BYTES = 0xA0000;
constexpr int32_t OGG_HALF_BYTES = 0x50000;
constexpr int32_t OGG_NEAR_END_BYTES = 15000;

struct OggEntry {
    char name[32] = {};
    const uint8_t* data = nullptr;
    int32_t size = 0;
};

class OggChannel {
public:
    char name[32] = {};
    float fadeTarget = 0, fadeTime = 0, fadeLevel = 1, volume = 1, lastAttenuation = -1;
    int32_t category = 0;
    int32_t endMark = 0;
    int32_t endHalf = 0;
    uint8_t nearEnd = 0;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t position = 0;
    int32_t currentHalf = 0, playHalf = 0;
    uint8_t endReached = 0, stopNext = 1, loop = 0;
    OggDecoder* decoder = nullptr;
    AudioBuffer* buffer = nullptr;  // null = free channel
    int32_t blockAlign = 4;
    uint8_t failed = 0;  // the stream gave no sound where it should have: released at the next update

    bool Open(const char* name, bool loop);
    void Start(bool loop);
    void Stream();
    void Release();
    bool IsActive() const { return buffer != nullptr; }
    // Fills one half (offset 0 or OGG_HALF_BYTES) from the decoder; the byte
    // count of stream data written before its end, or -1 when the whole half
    // came from the stream.
    int32_t FillHalf(int32_t half);
};

struct OggState {
    OggEntry entries[OGG_MAX_ENTRIES];
    int32_t entryCount = 0;
    OggChannel channels[OGG_CHANNELS];
    SoundManager* device = nullptr;
};
extern OggState oggState;

void OGG_SetDevice(SoundManager* device);
// Loader of OGG_ archive entries: the data stays in the archive buffer.
void OGG_Register(const char* cid, const void* data, int32_t size);
OggChannelId OGG_Play(const char* name, bool loop, float volume);
void OGG_Stop(OggChannelId channel);
void OGG_StopAll();
void OGG_SetVolume(float volume, OggChannelId channel);
void OGG_SetCategory(int32_t category, OggChannelId channel);
void OGG_SetFadeLevel(float level, OggChannelId channel);
void OGG_FadeTo(float target, float seconds, OggChannelId channel);
void OGG_ApplyVolume(OggChannelId channel);
OggChannel* OGG_GetChannel(OggChannelId channel);
void OGG_Update();

// Decoder callbacks over a channel's memory stream.
size_t OGG_MemRead(void* destination, size_t size, size_t count, void* channel);
int OGG_MemSeek(void* channel, int64_t offset, int origin);
int OGG_MemClose(void* channel);
long OGG_MemTell(void* channel);

// Tests: forget every registered entry (channels must be stopped).
void OGG_ResetForTests();
