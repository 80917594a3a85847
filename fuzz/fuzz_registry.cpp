// fuzz-seeds: TXT
// "Registry.txt" from any bytes, then every read of its values.
#include <stddef.h>
#include <cstdint>
#include <vector>

#include "core/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    REG_Close();
    REG_LoadText(text.data());
    char narrow[64];
    char16_t wide[64];
    char16_t tiny[2];
    for (const char* name : {"LevelName", "CurrentPlayer", "A"}) {
        REG_ReadString(name, narrow, sizeof narrow);
        REG_ReadWideString(name, wide, 64);
        REG_ReadWideString(name, tiny, 2);
    }
    return 0;
}
