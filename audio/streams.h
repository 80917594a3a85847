// Streamed OGG channels.
#pragma once
#include <cstdint>

// Loader of OGG_ archive entries: the stream data stays in the archive buffer
// (empty slot until the stream module lands).
void OGG_Register(const char* cid, const void* data, int32_t size);
