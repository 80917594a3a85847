// Fonts: the six font slots, their glyph lists and textures, glyph lookup and
// the filter that decides which typed characters the game accepts.
#pragma once
#include <cstdint>

// Slots 0, 2 and 4 are main fonts; 1, 3 and 5 hold their extension fonts.
enum FontSlot : int32_t {
    FONT_GAME = 0,
    FONT_GAME_EX = 1,
    FONT_ARIAL = 2,
    FONT_ARIAL_EX = 3,
    FONT_THIRD = 4, // never filled by the game: selecting it falls back to 0
    FONT_THIRD_EX = 5,
    FONT_SLOTS = 6,
};

// One character of a font. Lengths are fractions of the font texture's size.
struct Glyph {
    int32_t code = 0;
    float width = 0, height = 0;
    float xOffset = 0, yOffset = 0;
    float advance = 0; // includes the font's spacing
    int32_t spare = 0;
    float u = 0, v = 0;
    uint8_t fromExtension = 0;
};

struct Font {
    Glyph* glyphs = nullptr;
    int32_t count = 0;
    int32_t mapSize = 0;     // highest code + 1
    int32_t* map = nullptr;  // code -> glyph index, -1 for none
    int32_t texture = 0;     // 0: the slot is empty
    int32_t tex256 = 0, tex128 = 0;
    float scale = 1;
    float lineHeight = 0;
    float offsetX = 0, offsetY = 0;
    Font* extension = nullptr;
};

// One row of the font table; the table ends with a row whose language is -1.
struct FontDef {
    int32_t language; // 0 applies to every language
    int32_t slot;
    const char* textureCid; // "TEX..." defines a font, "OFF x y" sets offsets
    const char* glyphListCid;
    float scale;
    float spacing;
    float lineHeight;
};

extern Font fonts[FONT_SLOTS];
extern const FontDef fontTable[];

// The current font (part of the text state).
struct CurrentFont {
    Font* font = nullptr;
    int32_t slot = -1;
};
extern CurrentFont currentFont;

void FNT_LoadDefinitions();
// Builds the slots from any table (tests); the game passes fontTable.
void FNT_LoadDefinitionsFrom(const FontDef* table);
// Parses a glyph list into a font slot; texture width and height in texels.
// Codes outside 0..65535 and a list cut short are handled without reading or
// writing outside the data. Returns false when nothing usable was found.
bool FNT_ParseGlyphList(Font& font, const char* data, int32_t size, float texWidth, float texHeight,
                        float spacing, bool extension);
void FNT_Select(int32_t slot);
const Glyph* FNT_GetGlyph(int32_t code);
void FNT_SetSizeVariant(Font& font, int32_t size, int32_t texture);
// Frees every slot (tests and reloads).
void FNT_Clear();
