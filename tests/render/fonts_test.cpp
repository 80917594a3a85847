/*
 * Checks which characters may be typed, how a text list becomes a glyph array with a code-to-index
 * map, and how a lookup falls back when a code or a font is absent. Most fonts are built from
 * short lists through Parse, so no texture is loaded and texture handles are plain numbers. The
 * fonts table and the current font are shared between tests, so tests using them call FNT_Clear
 * first, then parse, set a texture and select before looking glyphs up.
 */
#include "core/input.h"
#include "render/fonts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"

// A result of 0 means the character is refused. 0x10416 guards the narrowing to 16 bits: cut down
// it would become 0x0416, which is allowed, so the range must be tested first.
TEST(FontFilter, TypeableAndFileSafeSets) {
    struct Case {
        uint32_t code;
        char16_t typed;    // allowFileUnsafe = true
        char16_t fileSafe; // allowFileUnsafe = false
    } cases[] = {
        {'a', 'a', 'a'},         {' ', ' ', ' '},           {'*', 0, 0},
        {'?', '?', 0},           {'"', '"', 0},             {'\\', '\\', 0},
        {'/', '/', 0},           {':', ':', 0},             {'#', 0, 0},
        {'~', 0, 0},             {0x00E9, 0x00E9, 0x00E9},  {0x00EC, 0, 0},
        {0x0416, 0x0416, 0x0416}, {0x2026, 0x2026, 0},      {0x201D, 0x201D, 0},
        {0x201E, 0x201E, 0},     {0x0153, 0x0153, 0x0153},  {0x10416, 0, 0},
        {0, 0, 0},               {'\r', 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FNT_FilterChar(c.code, true), c.typed) << std::hex << c.code;
        EXPECT_EQ(FNT_FilterChar(c.code, false), c.fileSafe) << std::hex << c.code;
    }
}

TEST(FontFilter, TypeableSetHas214Characters) {
    int typeable = 0, safe = 0;
    // The counter is wider than 16 bits because a 16-bit one would wrap before reaching 0x10000
    // and never end the loop.
    for (uint32_t c = 0; c < 0x10000; ++c) {
        typeable += FNT_FilterChar(c, true) != 0;
        safe += FNT_FilterChar(c, false) != 0;
    }
    EXPECT_EQ(typeable, 214);
    // Of the 15 file-unsafe characters, * < > | cannot be typed anyway.
    EXPECT_EQ(safe, 214 - 11);
}

namespace {
bool Parse(Font& f, const char* list, float w = 256, float h = 128, float spacing = 0, bool ex = false) {
    return FNT_ParseGlyphList(f, list, int32_t(std::strlen(list)), w, h, spacing, ex);
}
} // namespace

// The group ending in -1 closes the list, so 67 is not read and the map ends at 66 + 1 entries.
// Width and height keep their fractions (25.6 / 256 = 0.1), while offsets and advance are cut
// toward zero, -2.5 becoming -2.
TEST(GlyphList, ParsesFieldsMapAndFirstAdvance) {
    FNT_Clear();
    Font& f = fonts[0];
    // code, width, height, x offset, y offset, advance, spare, u, v
    ASSERT_TRUE(Parse(f,
                      "32,0,0,0,0,16,0,0,0\n"
                      "(65, 25.6, 12.8, 3.9, -2.5, 32.7, 7, 128, 64)\n"
                      "66 10 10 0 0 48 0 0 0\n"
                      "65,1,1,0,0,8,0,0,0\n"
                      "0,0,0,0,0,0,0,0,-1\n"
                      "67,1,1,0,0,8,0,0,0\n",
                      256, 128, -0.01f));
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.mapSize, 67);
    const Glyph& a = f.glyphs[1];
    EXPECT_FLOAT_EQ(a.width, 0.1f);
    EXPECT_FLOAT_EQ(a.height, 0.1f);
    EXPECT_FLOAT_EQ(a.xOffset, 3.0f / 256);  // whole numbers, fraction dropped
    EXPECT_FLOAT_EQ(a.yOffset, -2.0f / 128);
    EXPECT_FLOAT_EQ(a.advance, 32.0f / 256 - 0.01f);
    EXPECT_EQ(a.spare, 7);
    EXPECT_FLOAT_EQ(a.u, 0.5f);
    EXPECT_FLOAT_EQ(a.v, 0.5f);
    EXPECT_FALSE(a.fromExtension);
    // The blank advances by half the mean advance, spacing included.
    float mean = (16.0f + 32 + 48 + 8) / 256 / 4 - 0.01f;
    // The mean counts all four glyphs, the blank and the duplicate included: 104 / 256 / 4 - 0.01
    // = 0.0916, halved to 0.0458.
    EXPECT_FLOAT_EQ(f.glyphs[0].advance, mean * 0.5f);
    EXPECT_EQ(f.map[(int)'A'], 3); // a later duplicate wins
    EXPECT_EQ(f.map[(int)'B'], 2);
    EXPECT_EQ(f.map[(int)'@'], -1);
}

// Complete groups before a cut are kept, and a group whose code is outside 0 to 65535 is dropped
// alone. The list is refused when no glyph remains. Code 0 by itself does not end a list, as the
// "abc" case shows.
TEST(GlyphList, BadListsStayInsideTheirData) {
    struct Case {
        const char* list;
        int32_t count; // -1: refused
        int32_t mapSize;
    } cases[] = {
        {"", -1, 0},
        {"0,0,0,0,0,0,0,0,-1", -1, 0},
        {"65,1,1,0,0,8,0,0", -1, 0},                                    // cut inside the first group
        {"65,1,1,0,0,8,0,0,0, 66,1,1", 1, 66},                          // cut inside a later group
        {"-5,1,1,0,0,8,0,0,0, 70000,1,1,0,0,8,0,0,0", -1, 0},          // codes that never fit a map
        {"-5,1,1,0,0,8,0,0,0, 66,1,1,0,0,8,0,0,0", 1, 67},
        {"99999999999999999999,1,1,0,0,8,0,0,0", -1, 0},
        {"abc,x,y,0,0,8,0,0,0 ,,,()", 1, 1},                            // words that are no numbers read 0
        {"65535,1,1,0,0,8,0,0,0", 1, 65536},
    };
    for (const Case& c : cases) {
        Font f;
        bool ok = Parse(f, c.list);
        EXPECT_EQ(ok, c.count >= 0) << c.list;
        if (!ok) continue;
        EXPECT_EQ(f.count, c.count) << c.list;
        EXPECT_EQ(f.mapSize, c.mapSize) << c.list;
        // These fonts are local and not in the fonts table, so the test itself frees both arrays
        // of a successful parse.
        MEM_Free(f.glyphs, nullptr);
        MEM_Free(f.map, nullptr);
    }
    Font f;
    EXPECT_FALSE(Parse(f, "65,1,1,0,0,8,0,0,0", 0, 128)); // no texture size
}

TEST(Fonts, GlyphLookupFallsBackToExtensionThenQuestionMark) {
    FNT_Clear();
    ASSERT_TRUE(Parse(fonts[0], "32,0,0,0,0,8,0,0,0 63,1,1,0,0,8,0,0,0 65,1,1,0,0,8,0,0,0"));
    ASSERT_TRUE(Parse(fonts[1], "66,1,1,0,0,8,0,0,0 200,1,1,0,0,8,0,0,0", 256, 128, 0, true));
    fonts[0].texture = 1;
    fonts[1].texture = 2;
    fonts[0].extension = &fonts[1];
    FNT_Select(0);
    EXPECT_EQ(FNT_GetGlyph('A')->code, 'A');
    EXPECT_EQ(FNT_GetGlyph('B')->code, 'B');  // code == mapSize of the main font
    EXPECT_TRUE(FNT_GetGlyph('B')->fromExtension);
    EXPECT_EQ(FNT_GetGlyph(200)->code, 200);
    // 64 is a hole inside the main map, 201 is one past the extension's last code, and the rest
    // lie far outside both maps.
    for (int32_t code : {64, 201, 0xFFFF, -1, 1 << 30}) EXPECT_EQ(FNT_GetGlyph(code)->code, '?') << code;
    FNT_Clear();
}

TEST(Fonts, SelectFallsBackToTheFirstUsableSlot) {
    FNT_Clear();
    EXPECT_EQ(FNT_GetGlyph('A'), nullptr);
    FNT_Select(2); // nothing loaded: no current font
    EXPECT_EQ(currentFont.font, nullptr);
    ASSERT_TRUE(Parse(fonts[2], "63,1,1,0,0,8,0,0,0"));
    fonts[2].texture = 5;
    // A slot needs both a map and a texture to be usable, which is why each parse here is followed
    // by setting a handle.
    FNT_Select(4); // never filled: the first slot with a texture and a map
    EXPECT_EQ(currentFont.font, &fonts[2]);
    ASSERT_TRUE(Parse(fonts[0], "63,1,1,0,0,8,0,0,0"));
    fonts[0].texture = 3;
    FNT_Select(0);
    EXPECT_EQ(currentFont.font, &fonts[0]);
    FNT_Select(7);
    EXPECT_EQ(currentFont.font, &fonts[0]);
    FNT_Clear();
}

// The first 256 handle also fills the empty 128 one, giving 9 and 9. Once 128 has its own handle
// 4, a new 256 handle leaves it alone, and size 64 changes neither.
TEST(Fonts, SizeVariants) {
    Font f;
    FNT_SetSizeVariant(f, 256, 9); // no map: ignored
    EXPECT_EQ(f.tex256, 0);
    int32_t map[1] = {-1};
    f.map = map;
    FNT_SetSizeVariant(f, 256, 9);
    FNT_SetSizeVariant(f, 128, 0); // handle 0: ignored
    EXPECT_EQ(f.tex256, 9);
    EXPECT_EQ(f.tex128, 9);
    FNT_SetSizeVariant(f, 128, 4);
    FNT_SetSizeVariant(f, 256, 7); // 128 already set: kept
    FNT_SetSizeVariant(f, 64, 3);
    EXPECT_EQ(f.tex256, 7);
    EXPECT_EQ(f.tex128, 4);
}
