// fuzz-seeds:
// Player profiles (".Plr", scrambled or plain) from any bytes: a profile that
// reads as valid is written again, and the written text reads back the same.
#include <stddef.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/players.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    Player p;
    std::memset((void*)&p, 0, sizeof p);
    if (!PLR_ReadText(text.data(), &p)) return 0;
    if (p.name[PLR_NAME_SIZE - 1] != 0) std::abort();

    static char written[8192];
    PLR_FormatText(&p, written, sizeof written);
    Player again;
    std::memset((void*)&again, 0, sizeof again);
    if (!PLR_ReadText(written, &again)) std::abort();
    if (std::u16string(p.name) != std::u16string(again.name)) std::abort();
    if (std::memcmp(p.scores, again.scores, sizeof p.scores) != 0) std::abort();
    if (p.continuePoint != again.continuePoint || p.difficulty != again.difficulty || p.mute != again.mute)
        std::abort();
    return 0;
}
