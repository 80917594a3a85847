// fuzz-seeds: TXT
// The glyph-list reader: any bytes as a font's glyph list, then every code of
// the map looked up and a text laid out with it.
#include <cstddef>
#include <cstdint>

#include "render/fonts.h"
#include "render/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    FNT_Clear();
    Font& f = fonts[0];
    if (FNT_ParseGlyphList(f, reinterpret_cast<const char*>(data), int32_t(size), 512, 512, -0.01f, false)) {
        f.texture = 1;
        f.scale = 0.38f;
        f.lineHeight = 0.14f;
        FNT_Select(0);
        for (int32_t code = -1; code <= f.mapSize; ++code) FNT_GetGlyph(code);
        float w, h, positions[64];
        int32_t lines;
        TXT_SetBox(0.1f, 0.1f, 0.4f, 0.9f);
        TXT_Measure(u"Fuzzing ~S150the~~glyph-list reader ~C900\u0416?", 1, 1, &w, &h, positions, 64, &lines);
    }
    FNT_Clear();
    return 0;
}
