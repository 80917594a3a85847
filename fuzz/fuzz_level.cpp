// fuzz-seeds: LEV
// The level reader over arbitrary text: it must never crash, hang or write
// outside the level's tables.
#include <cstddef>
#include <cstdint>

#include "game/levelfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LEV_ReadText((const char*)data, size);
    return 0;
}
