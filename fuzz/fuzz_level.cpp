// fuzz-seeds:
// The level reader over arbitrary text: it must never crash, hang or write
// outside the level's tables. Its seeds are the short levels of
// fuzz/seeds/fuzz_level (stages of the game cut to four map rows, and a map
// without END): the game's own levels are hundreds of rows long, and a pass
// over them reads little more than map squares.
#include <cstddef>
#include <cstdint>

#include "game/levelfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LEV_ReadText((const char*)data, size);
    return 0;
}
