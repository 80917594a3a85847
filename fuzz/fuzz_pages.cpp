// fuzz-seeds: PAG
// Pages are text entries of archives in the install folder. Any text must
// read into a slot without a crash, a hang or a write outside the item
// tables, and every count must stay within its table.
#include <cstdint>
#include <cstdlib>

#include "ui/pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    PAG_SelectSlot(3);
    PAG_Clear(3);
    PAG_ParseText(reinterpret_cast<const char*>(data), (int32_t)size);
    const Page* page = PAG_GetSlot(3);
    if (page->textCount > PAG_MAX_TEXTS || page->pictureCount > PAG_MAX_PICTURES ||
        page->puppetCount > PAG_MAX_PUPPETS)
        std::abort();
    for (int32_t i = 0; i < page->textCount; ++i) {
        int32_t n = 0;
        while (n < 256 && page->texts[i].text[n]) ++n;
        if (n == 256) std::abort();
    }
    PAG_ApplyStyles();
    PAG_ResolveTooltips();
    return 0;
}
