/*
 * Builds the font slots from a table and finds the glyph for a character code.
 * FNT_LoadDefinitionsFrom walks the rows, looks up each texture, has FNT_ParseGlyphList turn the
 * text list into a glyph array plus a code-to-index map, and then attaches the size variants.
 * FNT_Select points currentFont at a loaded slot, and FNT_GetGlyph reads through that pointer, so
 * the order is load, select, look up. Each slot owns its glyph array and map, while an extension
 * is merely a pointer to the neighbouring slot.
 */
#include "render/fonts.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/archive.h"
#include "core/log.h"
#include "core/memory.h"
#include "render/language.h"
#include "render/textures.h"

Font fonts[FONT_SLOTS];
CurrentFont currentFont;

// The game's fonts. Rows are applied in order; a later row for the same slot
// replaces an earlier one (the Russian row swaps in the smaller game font).
const FontDef fontTable[] = {
    {0, FONT_GAME, "TEX_FONT_GAME", "TXT_FONT_GAME", 0.38f, -0.012f, 0.14f},
    {0, FONT_ARIAL, "TEX_FONT_ARIAL", "TXT_FONT_ARIAL", 1.0f, -0.005f, 0.068f},
    {9, FONT_GAME, "TEX_FONT_GAME", "TXT_FONT_GAME", 0.58f, -0.008f, 0.09f},
    {-1, 0, nullptr, nullptr, 0, 0, 0},
};

void FNT_SetSizeVariant(Font& font, int32_t size, int32_t texture) {
    // A slot without a map has no usable glyph list, so it gets no variants. A texture of 0 leaves
    // the fields as they are.
    if (!font.map || texture == 0) return;
    if (size == 256) {
        font.tex256 = texture;
        // The 256 texture stands in for a missing 128 one; a 128 texture given before or after
        // takes precedence.
        if (font.tex128 == 0) font.tex128 = texture;
    } else if (size == 128) {
        font.tex128 = texture;
    }
}

void FNT_Select(int32_t slot) {
    // The font pointer is tested as well, so a request is not skipped while no font is set.
    if (slot == currentFont.slot && currentFont.font) return;
    if (slot >= 0 && slot < FONT_SLOTS && fonts[slot].map) {
        currentFont.font = &fonts[slot];
        currentFont.slot = slot;
        return;
    }
    // The slot asked for is unusable: take the first one with both texture and map. If there is
    // none, the current font stays unchanged.
    for (int32_t s = 0; s < FONT_SLOTS; ++s) {
        if (fonts[s].texture && fonts[s].map) {
            currentFont.font = &fonts[s];
            currentFont.slot = s;
            return;
        }
    }
}

namespace {
const Glyph* MappedGlyph(const Font* f, int32_t code) {
    // The map covers codes 0 to mapSize - 1, so the range test must come before the index is read.
    if (!f || !f->map || code < 0 || code >= f->mapSize) return nullptr;
    int32_t i = f->map[code];
    return i >= 0 ? &f->glyphs[i] : nullptr;
}
} // namespace

const Glyph* FNT_GetGlyph(int32_t code) {
    const Font* f = currentFont.font;
    if (!f) return nullptr;
    if (const Glyph* g = MappedGlyph(f, code)) return g;
    // The main font wins; its extension is asked only for codes the main font lacks.
    if (const Glyph* g = MappedGlyph(f->extension, code)) return g;
    // Every font carries "?"; a font without one has nothing to show.
    return MappedGlyph(f, '?');
}

// ---- Glyph lists ----------------------------------------------------------------

namespace {

// Reads the words of a glyph list: numbers separated by blanks, tabs, line
// ends, parentheses and commas, never past the end of the data.
struct GlyphListReader {
    const char* data;
    int32_t size;
    int32_t pos = 0;

    static bool IsSeparator(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '(' || c == ')' || c == ',' || c == 0;
    }
    // The next word, cut to fit the buffer; false at the end of the data.
    bool Word(char* buffer, int32_t bufferSize) {
        while (pos < size && IsSeparator(data[pos])) ++pos;
        if (pos >= size) return false;
        int32_t n = 0;
        while (pos < size && !IsSeparator(data[pos])) {
            // A word too long for the buffer is still consumed to its end, so its tail is not read
            // as the next number.
            if (n < bufferSize - 1) buffer[n++] = data[pos];
            ++pos;
        }
        buffer[n] = 0;
        return true;
    }
    // A whole number as "%d" reads it: 0 when the word does not start with one.
    bool Int(int32_t& value) {
        char word[64];
        if (!Word(word, sizeof word)) return false;
        long v = std::strtol(word, nullptr, 10);
        // Where long has 64 bits the value can exceed 32 bits; it is clamped rather than wrapped.
        value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
        return true;
    }
    bool Real(float& value) {
        char word[64];
        if (!Word(word, sizeof word)) return false;
        value = std::strtof(word, nullptr);
        return true;
    }
};

// Also bounds the lookup map, which has one entry per code up to the highest one found.
constexpr int32_t kMaxCode = 0xFFFF;

} // namespace

// Works in two passes over the same words: the first counts the groups to size the array, the
// second fills it. A group is code, width, height, x offset, y offset, advance, spare, u, v. The
// slot's old arrays are not freed here, so the caller must release them first.
bool FNT_ParseGlyphList(Font& font, const char* data, int32_t size, float texWidth, float texHeight, float spacing,
                        bool extension) {
    if (!data || size <= 0 || texWidth <= 0 || texHeight <= 0) return false;

    // Count the complete groups of nine before the closing group (ninth -1).
    int32_t count = 0;
    {
        GlyphListReader r{data, size};
        for (;;) {
            int32_t values[9];
            int32_t got = 0;
            while (got < 9 && r.Int(values[got])) ++got;
            // A group cut short by the end of the data ends the list just as the closing group
            // does.
            if (got < 9 || values[8] == -1) break;
            ++count;
        }
    }
    if (count == 0) return false;

    auto* glyphs = static_cast<Glyph*>(MEM_AllocZero(count * int32_t(sizeof(Glyph)), "Font Definitions"));
    if (!glyphs) return false;
    GlyphListReader r{data, size};
    int32_t stored = 0, highest = -1;
    float advanceSum = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t code = 0, xOffset = 0, yOffset = 0, advance = 0, spare = 0;
        float width = 0, height = 0, u = 0, v = 0;
        r.Int(code), r.Real(width), r.Real(height), r.Int(xOffset), r.Int(yOffset);
        r.Int(advance), r.Int(spare), r.Real(u), r.Real(v);
        // A character outside 16-bit text can never be looked up; leave it out.
        if (code < 0 || code > kMaxCode) continue;
        // Skipped codes leave no gap: stored, not i, is the index, and the array may keep unused
        // rows at its end.
        Glyph& g = glyphs[stored++];
        g.code = code;
        g.width = width / texWidth;
        g.height = height / texHeight;
        g.xOffset = float(xOffset) / texWidth;
        g.yOffset = float(yOffset) / texHeight;
        // Spacing is already a fraction of the texture width: an advance of 32 texels on a 256
        // wide texture with spacing -0.012 gives 0.125 - 0.012 = 0.113.
        g.advance = float(advance) / texWidth + spacing;
        g.spare = spare;
        g.u = u / texWidth;
        g.v = v / texHeight;
        g.fromExtension = extension;
        if (code > highest) highest = code;
        advanceSum += g.advance;
    }
    if (stored == 0) {
        MEM_Free(glyphs, "Font Definitions");
        return false;
    }
    // The first glyph of a list (the blank) advances by half the mean advance.
    glyphs[0].advance = advanceSum / float(stored) * 0.5f;

    int32_t mapSize = highest + 1;
    auto* map = static_cast<int32_t*>(MEM_Alloc(mapSize * int32_t(sizeof(int32_t)), "Font Lookup"));
    if (!map) {
        MEM_Free(glyphs, "Font Definitions");
        return false;
    }
    for (int32_t i = 0; i < mapSize; ++i) map[i] = -1;
    for (int32_t i = 0; i < stored; ++i) map[glyphs[i].code] = i; // a later duplicate wins

    // The slot is written only after both allocations succeeded, so a failed parse leaves it as it
    // was.
    font.glyphs = glyphs;
    font.count = stored;
    font.map = map;
    font.mapSize = mapSize;
    return true;
}

void FNT_Clear() {
    for (Font& f : fonts) {
        if (f.glyphs) MEM_Free(f.glyphs, "Font Definitions");
        if (f.map) MEM_Free(f.map, "Font Lookup");
        f = Font{};
    }
    // The current font points into the slots just emptied, so it is reset too; FNT_GetGlyph then
    // returns null until a font is selected.
    currentFont = CurrentFont{};
}

namespace {
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }
bool EndsWith(const char* text, const char* suffix) {
    size_t n = std::strlen(text), k = std::strlen(suffix);
    return n >= k && std::strcmp(text + n - k, suffix) == 0;
}
void FreeSlot(Font& f) {
    if (f.glyphs) MEM_Free(f.glyphs, "Font Definitions");
    if (f.map) MEM_Free(f.map, "Font Lookup");
    f.glyphs = nullptr;
    f.map = nullptr;
}
} // namespace

void FNT_LoadDefinitions() { FNT_LoadDefinitionsFrom(fontTable); }

void FNT_LoadDefinitionsFrom(const FontDef* table) {
    for (const FontDef* row = table; row->language != -1; ++row) {
        // Rows for language 0 apply always, the others only to the current language, so the
        // language must be known before fonts are loaded.
        if (row->language != 0 && row->language != languageTable.language) continue;
        if (row->slot < 0 || row->slot >= FONT_SLOTS || !row->textureCid) continue;
        if (StartsWith(row->textureCid, "OFF")) {
            Font& f = fonts[row->slot];
            std::sscanf(row->textureCid + 3, "%f %f", &f.offsetX, &f.offsetY);
            continue;
        }
        if (!StartsWith(row->textureCid, "TEX")) continue;
        int32_t target = row->slot;
        bool extension = EndsWith(row->textureCid, "EX");
        if (extension) {
            // An extension row names its main slot, which must be even; the glyphs go into the
            // slot after it. An odd slot ends the whole load.
            if (row->slot % 2 != 0) {
                LOG_Trace("Could not find a font to extend.");
                return;
            }
            target = row->slot + 1;
            fonts[row->slot].extension = &fonts[target];
        }
        Font& f = fonts[target];
        // A later row replaces the slot; the glyphs of the earlier one are freed.
        FreeSlot(f);
        // This also clears the offsets and the extension link, so OFF and EX rows must come after
        // the main row of their slot.
        f = Font{};
        f.texture = TEX_Find(row->textureCid);
        f.scale = row->scale;
        f.lineHeight = row->lineHeight;
        if (!f.texture) {
            LOG_Write("Font : no texture %s", row->textureCid);
            continue;
        }
        // Without a list the slot keeps its texture but has no map, and FNT_Select passes over it.
        const char* list = row->glyphListCid ? LMO_LoadCID(row->glyphListCid, false) : nullptr;
        if (!list) {
            LOG_Write("Font : no glyph list %s", row->glyphListCid ? row->glyphListCid : "");
            continue;
        }
        if (!FNT_ParseGlyphList(f, list, lmoCurrentEntry.size, TEX_GetWidth(f.texture), TEX_GetHeight(f.texture),
                                row->spacing, extension))
            LOG_Write("Font : unusable glyph list %s", row->glyphListCid);
        // The parser has copied the numbers out, so the list can go. The variants are set after
        // parsing because they need the map.
        LMO_ReleaseBuffer();
        char name[64];
        std::snprintf(name, sizeof name, "%s_256", row->textureCid);
        FNT_SetSizeVariant(f, 256, TEX_Find(name));
        std::snprintf(name, sizeof name, "%s_128", row->textureCid);
        FNT_SetSizeVariant(f, 128, TEX_Find(name));
    }
    // A main font with an extension takes over the extension's scale, so glyphs from both are
    // drawn at one size. It runs last, when the rows have set their scales.
    for (Font& f : fonts)
        if (f.texture && f.extension) f.scale = f.extension->scale;
}
