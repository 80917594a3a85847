// Ogg Vorbis decoding through caller-supplied stream callbacks.
#pragma once
#include <cstddef>
#include <cstdint>

struct OggDecoder;

struct OggDecoderCallbacks {
    size_t (*read)(void* destination, size_t size, size_t count, void* user);
    int (*seek)(void* user, int64_t offset, int origin);  // origin: 0 start, 1 current, 2 end
    int (*close)(void* user);
    long (*tell)(void* user);
};

// Opens a stream; null when it is not a usable Vorbis stream of 1 or 2 channels.
OggDecoder* OGGD_Open(void* user, const OggDecoderCallbacks& callbacks, int32_t* channels, int32_t* rate);
// Decodes up to bytes of 16-bit signed little-endian PCM: the count written,
// 0 at the end of the stream, below 0 for a damaged stretch (skip and go on).
int32_t OGGD_Read(OggDecoder* decoder, void* destination, int32_t bytes);
bool OGGD_SeekStart(OggDecoder* decoder);
void OGGD_Close(OggDecoder* decoder);
