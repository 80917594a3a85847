// fuzz-seeds: MTL TXT PFX
// Token text from any bytes: every reader, keys and quoted text, and the
// scrambled form.
#include <stddef.h>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    const bool comma = size > 0 && (data[0] & 1);

    TOK_BeginMemory(text.data(), comma);
    // Eight elements are few enough that ordinary words overrun them and exercise the readers'
    // length limits.
    char small[8];
    char16_t wide[8];
    // The cap ends the loop even if a reader consumes nothing and the position stays put.
    for (int i = 0; i < 4096; ++i) {
        const char c = TOK_SkipSpace(i & 1);
        if (!c) break;
        // As 6 is even, cases 0, 2 and 4 always follow a TOK_SkipSpace(0), the others a
        // TOK_SkipSpace(1).
        switch (i % 6) {
        case 0: TOK_ReadWord(); break;
        case 1: TOK_ReadWord(small, sizeof small); break;
        case 2: TOK_ReadInt(); break;
        case 3: TOK_ReadFloat(); break;
        case 4:
            if (!TOK_ReadWideString(wide, 8) && !TOK_ReadWideString()) TOK_ReadBool();
            break;
        default: TOK_ReadBool(); break;
        }
    }
    TOK_FindKey(text.data(), "WIDTH");
    TOK_ReadInt();
    TOK_Unscramble();
    TOK_FindKey(text.data(), "");
    TOK_End();
    return 0;
}
