// Text drawn with the game's own fonts on the GL device; each frame is saved
// under build/test-output/.
#include <gtest/gtest.h>

#include "gl_frames.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/files.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/fonts.h"
#include "render/language.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"

namespace {

constexpr uint32_t kW = 640, kH = 480;

struct TextDrawTest : ::testing::Test {
    Dev8* dev = nullptr;

    void SetUp() override {
        appConfig.width = kW;
        appConfig.height = kH;
        dev = TEST_CreateGLDevice(kW, kH);
        ASSERT_NE(dev, nullptr);
        RS_SetDefaults();
        RS_Set(D3DRS_LIGHTING, 0);

        // The built game archive, with its fonts and language table.
        const std::u16string dir = std::filesystem::path(TSV_BUILD_DIR).u16string();
        dir.copy(appPaths.installDir, dir.size());
        appPaths.installDir[dir.size()] = 0;
        ASSERT_TRUE(LMO_FindArchives());
        for (const char* cid : {"TEX_FONT_GAME", "TEX_FONT_GAME_256", "TEX_FONT_GAME_128", "TEX_FONT_ARIAL",
                                "TEX_FONT_ARIAL_256", "TEX_FONT_ARIAL_128"})
            LMO_LoadTexture(cid);
        TXT_Init();
        ASSERT_FALSE(appWindow.quit);
        ASSERT_NE(fonts[FONT_GAME].map, nullptr);
        ASSERT_NE(fonts[FONT_ARIAL].map, nullptr);
    }
    void TearDown() override {
        FNT_Clear();
        LANG_Clear();
        lmoArchiveCount = 0;
    }

    std::vector<uint8_t> Snap(const std::string& name) { return TEST_SaveFrame(dev, name); }
    static int Ink(const std::vector<uint8_t>& px, uint32_t x, uint32_t y) {
        const uint8_t* p = &px[(size_t(y) * kW + x) * 4];
        return (p[0] + p[1] + p[2]) / 3;
    }
    // Columns of a band that hold bright ink, and how many separate runs of
    // them there are (letters and the gaps between them).
    static void Columns(const std::vector<uint8_t>& px, uint32_t y0, uint32_t y1, int* inked, int* runs) {
        *inked = *runs = 0;
        bool previous = false;
        for (uint32_t x = 0; x < kW; ++x) {
            bool any = false;
            for (uint32_t y = y0; y < y1 && !any; ++y) any = Ink(px, x, y) > 128;
            *inked += any;
            *runs += any && !previous;
            previous = any;
        }
    }
};

TEST_F(TextDrawTest, EachFontSlotDrawsALegibleLine) {
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    dev->BeginScene();
    struct Line {
        int32_t slot;
        float y;
        float size;
    } lines[] = {{FONT_GAME, 0.15f, 1.0f}, {FONT_ARIAL, 0.45f, 0.8f}, {FONT_THIRD, 0.75f, 1.0f}};
    for (const Line& l : lines) {
        FNT_Select(l.slot);
        TXT_SetBox(0.05f, l.y, 0.95f, l.y + 0.1f);
        TXT_Draw(u"Quartz Hijk 123 \u0416\u00E9?", 1, l.size * 0.75f, l.size, 'l');
    }
    dev->EndScene();
    std::vector<uint8_t> px = Snap("text_font_slots_game_arial_fallback");

    for (const Line& l : lines) {
        // A line is drawn about its y: the band half a line above and below.
        uint32_t y = uint32_t(l.y * kH);
        int inked, runs;
        Columns(px, y - 30, y + 30, &inked, &runs);
        // "Quartz Hijk 123 Жé?" has 17 glyphs; letters that touch still leave
        // many separate shapes, and none of them fills the line.
        EXPECT_GE(runs, 12) << "slot " << l.slot;
        EXPECT_GT(inked, 60) << "slot " << l.slot;
        EXPECT_LT(inked, int(kW) * 8 / 10) << "slot " << l.slot;
    }
    // Slot 4 is never filled: it falls back to the game font, the same line.
    int a, b, c, d;
    Columns(px, 72 - 30, 72 + 30, &a, &b);
    Columns(px, 360 - 30, 360 + 30, &c, &d);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
    // Nothing lands between the lines.
    for (uint32_t x = 0; x < kW; ++x) EXPECT_LT(Ink(px, x, 144), 40) << x;
}

TEST_F(TextDrawTest, ColourCodesAndCentringOnScreen) {
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    dev->BeginScene();
    TXT_SetBox(0.5f, 0.0f, -100, 0);
    TXT_Draw(u"~C900RED ~C090GREEN", 1, 1.2f, 1.6f, 'C');
    dev->EndScene();
    std::vector<uint8_t> px = Snap("text_colour_codes_centred");
    // Red letters on the left half, green ones on the right, about the middle.
    int red = 0, green = 0, left = kW, right = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint8_t* p = &px[(size_t(y) * kW + x) * 4];
            if (p[0] > 150 && p[1] < 80) red += x < kW / 2;
            if (p[1] > 150 && p[0] < 80) green += x > kW / 2;
            if (p[0] > 100 || p[1] > 100) {
                left = std::min<int>(left, x);
                right = std::max<int>(right, x);
                EXPECT_NEAR(int(y), int(kH / 2), 60);
            }
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 100);
    EXPECT_NEAR((left + right) / 2, int(kW / 2), 12);
}

} // namespace
