#include "render/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/config.h"
#include "render/language.h"
#include "render/quads.h"
#include "render/renderstate.h"

namespace {

// A font on a 100 x 100 texture: every glyph 10 texels wide and advancing by
// 10 (0.1 of the screen at size 1), the blank by half of that; line height 0.1.
const char* kList =
    "32,0,0,0,0,10,0,0,0\n"
    "63,10,10,0,0,10,0,0,0\n"
    "45,10,10,0,0,10,0,10,0\n"
    "97,10,10,0,0,10,0,20,0\n"
    "98,10,10,0,0,10,0,30,0\n"
    "99,10,10,0,0,10,0,40,0\n"
    "100,10,10,0,0,10,0,50,0\n"
    "101,10,10,0,0,10,0,60,0\n"
    "102,10,10,0,0,10,0,70,0\n"
    "0,0,0,0,0,0,0,0,-1\n";

std::vector<TextGlyphPlacement> drawn;
void Record(const TextGlyphPlacement& p) { drawn.push_back(p); }

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        FNT_Clear();
        ASSERT_TRUE(FNT_ParseGlyphList(fonts[0], kList, int32_t(std::strlen(kList)), 100, 100, 0, false));
        fonts[0].texture = 1;
        fonts[0].scale = 1;
        fonts[0].lineHeight = 0.1f;
        FNT_Select(0);
        textState = TextState{};
        TXT_SetGlyphHookForTests(Record);
        drawn.clear();
    }
    void TearDown() override {
        TXT_SetGlyphHookForTests(nullptr);
        FNT_Clear();
    }
    // The drawn glyphs as "char@x,y" with x and y in hundredths.
    static std::string Layout() {
        std::string s;
        for (const TextGlyphPlacement& p : drawn) {
            if (!s.empty()) s += ' ';
            s += char(p.glyph->code);
            s += '@' + std::to_string(int(p.x0 * 100 + 0.5f)) + ',' + std::to_string(int(p.y0 * 100 + 0.5f));
        }
        return s;
    }
    static std::string Draw(const char16_t* text, char justify, float x0, float x1, float sx = 1, float sy = 1) {
        drawn.clear();
        TXT_SetBox(x0, 0, x1, 1);
        TXT_Draw(text, 1, sx, sy, justify);
        return Layout();
    }
};

TEST_F(TextLayout, JustificationAndLineBreaks) {
    struct Case {
        const char16_t* text;
        char justify;
        float x0, x1;
        const char* layout;
    } cases[] = {
        {u"ab ab", 'l', 0, 1, "a@0,0 b@10,0 a@25,0 b@35,0"},
        {u"ab a", 'c', 0, 1, "a@33,0 b@43,0 a@58,0"},
        {u"ab ab", 'r', 0, 1, "a@55,0 b@65,0 a@80,0 b@90,0"},
        {u"ab ab", 'j', 0, 1, "a@0,0 b@10,0 a@25,0 b@35,0"}, // the last line is not spread
        // Wrapping at blanks; the blank at the break is not part of the width.
        {u"aaa bbb ccc", 'l', 0, 0.5f, "a@0,0 a@10,0 a@20,0 b@0,10 b@10,10 b@20,10 c@0,20 c@10,20 c@20,20"},
        {u"aaa bbb", 'r', 0, 0.5f, "a@20,0 a@30,0 a@40,0 b@20,10 b@30,10 b@40,10"},
        // A full line is spread over the box; the rest stays left.
        {u"ab ab ab ab", 'j', 0, 0.5f, "a@0,0 b@10,0 a@30,0 b@40,0 a@0,10 b@10,10 a@25,10 b@35,10"},
        // A line with exactly one blank is not spread.
        {u"ab abcd", 'j', 0, 0.5f, "a@0,0 b@10,0 a@0,10 b@10,10 c@20,10 d@30,10"},
        // Broken at a hyphen, the spread line ends at the box's edge.
        {u"a a a-bbbb", 'j', 0, 0.55f,
         "a@0,0 a@18,0 a@35,0 -@45,0 b@0,10 b@10,10 b@20,10 b@30,10"},
        // Line feeds and "~~" break lines, carriage returns vanish; "j" keeps them left.
        {u"ab\r\nab~~b", 'j', 0, 1, "a@0,0 b@10,0 a@0,10 b@10,10 b@0,20"},
        {u"ab\n\nb", 'l', 0, 1, "a@0,0 b@10,0 b@0,20"},
        // A first word wider than the box draws nothing; a later one ends the text.
        {u"abcdef ab", 'l', 0, 0.5f, ""},
        {u"ab abcdef ab", 'l', 0, 0.5f, "a@0,0 b@10,0"},
        // "~M" changes the justification of the line being laid out and the next ones.
        {u"ab~Mr\nab\nb", 'l', 0, 1, "a@80,0 b@90,0 a@80,10 b@90,10 b@90,20"},
        {u"ab\n~Mcab", 'l', 0, 1, "a@0,0 b@10,0 a@40,10 b@50,10"},
        // "~T000" returns the pen to the box's left edge.
        {u"ab~T000c", 'l', 0.2f, 1, "a@20,0 b@30,0 c@20,0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Draw(c.text, c.justify, c.x0, c.x1), c.layout) << c.justify << " " << c.layout;
}

TEST_F(TextLayout, InlineCodes) {
    Draw(u"a~C900b~C090c", 'l', 0, 1);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[0].red, 0.5f);
    EXPECT_FLOAT_EQ(drawn[1].red, 1.0f);
    EXPECT_FLOAT_EQ(drawn[1].green, 0.0f);
    EXPECT_FLOAT_EQ(drawn[2].green, 1.0f);
    EXPECT_FLOAT_EQ(drawn[2].red, 0.0f);

    // Hidden glyphs keep their room and their effect index.
    EXPECT_EQ(Draw(u"a~H1bc~H0d", 'l', 0, 1), "a@0,0 d@30,0");
    EXPECT_EQ(drawn[1].index, 3);

    // "~S" sizes from the font scale whatever the caller passed, keeping the ratio.
    EXPECT_EQ(Draw(u"a~S200ab", 'l', 0, 1), "a@0,0 a@10,0 b@30,0");
    EXPECT_FLOAT_EQ(drawn[2].x1 - drawn[2].x0, 0.2f);
    EXPECT_EQ(Draw(u"a~S100ab", 'l', 0, 1, 2, 3), "a@0,0 a@20,0 b@30,0");
    EXPECT_FLOAT_EQ(drawn[2].y1 - drawn[2].y0, 0.15f);
    Draw(u"~S000a~S100b", 'l', 0, 1, 0, 1); // a zero size does not poison the next one
    EXPECT_FLOAT_EQ(drawn.back().y1 - drawn.back().y0, 0.1f);

    // A tilde before any other character is dropped.
    EXPECT_EQ(Draw(u"a~bc", 'l', 0, 1), "a@0,0 b@10,0 c@20,0");

    // Codes cut by the end of the text end it there.
    for (const char16_t* cut : {u"ab~C1", u"ab~C12", u"ab~S", u"ab~S10", u"ab~T0", u"ab~H", u"ab~M", u"ab~"})
        EXPECT_EQ(Draw(cut, 'l', 0, 1), "a@0,0 b@10,0");
}

TEST_F(TextLayout, CharacterLimitCountsBlanksAndGlyphs) {
    TXT_SetCharLimit(5);
    EXPECT_EQ(Draw(u"ab cd ef", 'l', 0, 1), "a@0,0 b@10,0 c@25,0 d@35,0");
    EXPECT_EQ(textState.charLimit, -1); // reset after the draw
    TXT_SetCharLimit(0);
    EXPECT_EQ(Draw(u"ab", 'l', 0, 1), "");
}

TEST_F(TextLayout, BoxFormsAndVerticalCentring) {
    TXT_SetBox(0.5f, 0.3f, -100, 0); // an anchor: centred text has its middle on x
    TXT_Draw(u"ab", 1, 1, 1, 'C');
    EXPECT_EQ(Layout(), "a@40,80 b@50,80");

    drawn.clear();
    TXT_SetBox(0, 0, 1, 0.5f);
    TXT_Draw(u"ab\nab\nab", 1, 1, 1, 'L'); // three lines of 0.1 centred in 0.5
    EXPECT_EQ(Layout(), "a@0,15 b@10,15 a@0,25 b@10,25 a@0,35 b@10,35");

    TXT_SetBox(-100, 0, 0, 0);
    EXPECT_EQ(textState.boxW, 1);
    EXPECT_EQ(textState.boxX, 0);

    TXT_SetBox(0.2f, 0.2f, 0.6f, 0.4f);
    TXT_Draw(u"", 1, 1, 1, 'c');
    EXPECT_FLOAT_EQ(textState.lineLeft, 0.4f);
    TXT_Draw(nullptr, 1, 1, 1, 'L');
    EXPECT_FLOAT_EQ(textState.lineLeft, 0.2f);
    TXT_Draw(u"ab", 1, 1, 1, 'r');
    EXPECT_FLOAT_EQ(textState.lineLeft, 0.4f);
}

TEST_F(TextLayout, DrawResetsMostOfTheState) {
    ASSERT_TRUE(FNT_ParseGlyphList(fonts[2], kList, int32_t(std::strlen(kList)), 100, 100, 0, false));
    fonts[2].texture = 2;
    FNT_Select(2);
    TXT_SetColour(1, 0, 0);
    TXT_SetBlend(2);
    TXT_SetDepth(0.01f);
    TXT_SetEffect(TEXT_EFFECT_PULSE, 3);
    TXT_SetTransform(0.5f, 0.25f, 0.75f);
    TXT_SetCharLimit(3);
    TXT_SetBox(0.1f, 0.2f, 0.3f, 0.4f);
    TXT_Draw(u"ab", 0.25f, 1, 1, 'l');
    EXPECT_EQ(textState.red, 0.5f);
    EXPECT_EQ(textState.blend, -1);
    EXPECT_EQ(textState.effect, TEXT_EFFECT_NONE);
    EXPECT_EQ(textState.rotation, 0);
    EXPECT_EQ(textState.charLimit, -1);
    EXPECT_EQ(currentFont.font, &fonts[0]);
    EXPECT_EQ(textState.alpha, 0.25f);
    EXPECT_EQ(textState.depth, 0.01f);
    EXPECT_EQ(textState.effectClock, 3);
    EXPECT_EQ(textState.pivotY, 0.75f);
    EXPECT_FLOAT_EQ(textState.boxW, 0.2f);
}

TEST_F(TextLayout, Measure) {
    float w = -1, h = -1, pos[32];
    int32_t lines = -1;
    TXT_SetBox(0, 0, 1, 1);
    TXT_Measure(u"ab a\n~S200b", 1, 1, &w, &h, pos, 32, &lines);
    EXPECT_FLOAT_EQ(w, 0.35f);
    EXPECT_FLOAT_EQ(h, 0.1f + 0.2f);
    EXPECT_EQ(lines, 2);
    const float expected[] = {0, 0.1f, 0.2f, 0.25f, 0, 0.2f, -1};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(pos[i], expected[i]) << i;

    // Measuring neither draws nor resets; "~T" does not move the measured pen.
    TXT_SetColour(1, 1, 1);
    TXT_Measure(u"ab~T000ab", 1, 1, &w, nullptr, nullptr, 0, nullptr);
    EXPECT_FLOAT_EQ(w, 0.4f);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(textState.red, 1);

    // The position list is cut to its capacity and still ends in -1.
    float few[3] = {7, 7, 7};
    TXT_Measure(u"abcdef", 1, 1, nullptr, nullptr, few, 3, nullptr);
    EXPECT_FLOAT_EQ(few[0], 0);
    EXPECT_FLOAT_EQ(few[1], 0.1f);
    EXPECT_FLOAT_EQ(few[2], -1);

    TXT_Measure(u"", 1, 1, &w, &h, few, 3, &lines);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(few[0], 0);
    EXPECT_EQ(few[1], -1);
}

TEST_F(TextLayout, TranslatesKeysBeforeLayout) {
    const std::string file = "\xEF\xBB\xBFT_GREET \"ab ~1\"\n";
    ASSERT_TRUE(LANG_InitFromText(reinterpret_cast<const uint8_t*>(file.data()), int32_t(file.size()), nullptr, 0,
                                  false));
    TXT_SetParam(1, "c");
    EXPECT_EQ(Draw(u"T_GREET", 'l', 0, 1), "a@0,0 b@10,0 c@25,0");
    // Unknown characters draw as "?".
    EXPECT_EQ(Draw(u"a\u0416", 'l', 0, 1), "a@0,0 ?@10,0");
    drawn.clear();
    TXT_Draw8("\xE9" "a", 1, 1, 1, 'l');
    EXPECT_EQ(Layout(), "?@0,0 a@10,0");
    TXT_SetParam(1, "");
    LANG_Clear();
}

TEST_F(TextLayout, SmallTextBindsTheSmallerTextures) {
    // "A" is 10 of 100 texels (0.1); at size s its on-screen width x 1.25 is
    // compared with its width in the 128 and 256 copies (12.8 and 25.6 texels).
    fonts[0].tex256 = 7;
    fonts[0].tex128 = 8;
    ASSERT_TRUE(FNT_ParseGlyphList(fonts[0], "65,10,10,0,0,10,0,0,0 63,1,1,0,0,1,0,0,0", 38, 100, 100, 0, false));
    struct Case {
        int32_t screenWidth;
        float size;
        int32_t texture;
    } cases[] = {
        {640, 0.1f, 8},  // 8 pixels: below 12.8
        {640, 0.2f, 7},  // 16 pixels
        {1024, 0.2f, 7}, // 25 pixels (truncated): still below 25.6
        {1024, 0.3f, 1}, // 38 pixels: the full texture
        // Sizes from damaged data never reach a conversion to int: too large
        // for it, or not a number, keep the full texture.
        {640, 1e30f, 1},
        {640, HUGE_VALF, 1},
        {640, NAN, 1},
        {640, -HUGE_VALF, 8},
    };
    for (const Case& c : cases) {
        appConfig.width = c.screenWidth;
        TXT_SetBox(0, 0, 1, 1);
        TXT_Draw(u"A", 1, c.size, c.size, 'l');
        EXPECT_EQ(RS_GetTexture(0), c.texture) << c.screenWidth << " " << c.size;
    }
    appConfig = AppConfig{};
}

TEST_F(TextLayout, EffectsMoveEachGlyphAndPulseBrightens) {
    // The pulse at its crest: the quad grows by half and its colour halfway to white.
    TXT_SetBox(0, 0, 1, 1);
    TXT_SetEffect(TEXT_EFFECT_PULSE, 1.0f / 6); // p = 0.25: sin(pi/2) = 1
    TXT_Draw(u"a", 1, 1, 1, 'l');
    float w = std::hypot(screenQuad[1].x - screenQuad[0].x, screenQuad[1].y - screenQuad[0].y); // it turns too
    EXPECT_NEAR(w, 0.1f * float(appConfig.width) * 1.5f, 0.01f);
    EXPECT_EQ(screenQuad[0].colour & 0xFFu, QUAD_ChannelByte(0.75f));
    EXPECT_EQ(textState.effect, TEXT_EFFECT_NONE);
    EXPECT_FLOAT_EQ(textState.effectClock, 1.0f / 6); // the clock stays

    // Bounce and wobble change glyphs differently along the text.
    for (int32_t effect : {TEXT_EFFECT_BOUNCE, TEXT_EFFECT_WOBBLE}) {
        TXT_SetEffect(effect, 0.3f);
        TXT_Draw(u"a", 1, 1, 1, 'l');
        float first = screenQuad[1].x - screenQuad[0].x;
        TXT_SetEffect(effect, 0.3f);
        TXT_Draw(u"aaaa", 1, 1, 1, 'l');
        float fourth = screenQuad[1].x - screenQuad[0].x;
        EXPECT_GT(std::fabs(first - fourth), 0.01f) << effect;
    }
}

TEST(TextCase, ChangesCaseThroughTheTables) {
    const std::string file = "\xEF\xBB\xBF";
    ASSERT_TRUE(LANG_InitFromText(reinterpret_cast<const uint8_t*>(file.data()), int32_t(file.size()), nullptr, 0,
                                  false));
    char16_t text[] = u"hello wORLD \u00FF\u0451\u00EC";
    EXPECT_EQ(TXT_ChangeCase(text, TEXT_CASE_UPPER), 15);
    EXPECT_EQ(std::u16string(text), u"HELLO WORLD \u0178\u0401\u00EC");
    TXT_ChangeCase(text, TEXT_CASE_TITLE);
    EXPECT_EQ(std::u16string(text), u"Hello World \u0178\u0451\u00EC");
    TXT_ChangeCase(text, TEXT_CASE_LOWER);
    EXPECT_EQ(std::u16string(text), u"hello world \u00FF\u0451\u00EC");

    char narrow[] = "a\xFF" "b\xE9";
    EXPECT_EQ(TXT_ChangeCase8(narrow, TEXT_CASE_UPPER), 3); // the upper case of U+00FF is dropped
    EXPECT_STREQ(narrow, "AB\xC9");

    char16_t wide[8];
    char back[8];
    TXT_Widen("\xE9z", wide);
    EXPECT_EQ(wide[0], 0xE9);
    wide[1] = 0x416;
    TXT_Narrow(wide, back);
    EXPECT_STREQ(back, "\xE9");
    LANG_Clear();
}

} // namespace
