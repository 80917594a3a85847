#include "audio/streams.h"

void OGG_Register(const char*, const void*, int32_t) {}
