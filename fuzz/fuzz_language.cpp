// fuzz-seeds: TXT
// The language file reader: a language table built from any bytes, then every
// entry translated, must stay inside its buffers.
#include <cstddef>
#include <cstdint>

#include "render/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    int32_t n = int32_t(size);
    // The input serves as the main file and, after its first half, as the override.
    LANG_InitFromText(data, n, data + n / 2, n - n / 2, false);
    TXT_SetParam(1, "T_LANGUAGE");
    for (int32_t i = 0; i < languageTable.count; ++i) {
        const LanguageEntry& e = languageTable.entries[i];
        if (!e.text) continue;
        char16_t key[18] = {u'T', u'_'};
        for (int32_t k = 0; k < 15 && e.id[k]; ++k) key[2 + k] = e.id[k];
        LANG_Translate(key);
        LANG_Translate(e.text);
    }
    return 0;
}
