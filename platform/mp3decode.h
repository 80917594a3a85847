// MP3 file decoding to 16-bit PCM.
#pragma once
#include <cstdint>

struct Mp3Decoder;

// Opens a file (UTF-8 path); null when it cannot be read as MP3.
Mp3Decoder* MP3D_Open(const char* path, int32_t* channels, int32_t* rate, int64_t* frames);
// Decodes up to bytes of interleaved 16-bit PCM: the count written, 0 at the end.
int32_t MP3D_Read(Mp3Decoder* decoder, void* destination, int32_t bytes);
void MP3D_Close(Mp3Decoder* decoder);
