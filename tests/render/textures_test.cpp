/*
 * Runs the texture table and the image decoder against a recording device, so that results can be
 * read as table rows, recorded CreateTexture calls and the quit flag. Most tests build raw pixels,
 * encode them as PNG or JPEG in memory, and load the bytes under a name. The name decides the row:
 * a fixed row if the table already has it, otherwise a dynamic row from 353 up. A fatal error here
 * means that the load returns 0 and appWindow.quit becomes 1, with the test still running. The
 * table, the point-filter list and appWindow are globals, so the fixture resets them before each
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/appwindow.h"
#include "platform/image.h"
#include "platform/recording_device.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

std::vector<uint8_t> Pixels(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    // Byte order is R, G, B, A, four bytes a pixel with no row padding; the decoder's output has B
    // first.
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
    return px;
}

// The PNG chunk checksum, so that a fixture can claim a size with a valid header.
uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

std::vector<uint8_t> Png(uint32_t w, uint32_t h, bool alpha) {
    const auto px = Pixels(w, h, 10, 20, 30, 128);
    return IMG_EncodePng(px.data(), w, h, alpha);
}

struct TexturesTest : ::testing::Test {
    RecordingDevice rec;
    void SetUp() override {
        rec.Install();
        RS_ResetForTests();
        TEX_ResetTable();
        TEX_ClearPointFilteredForTests();
        appWindow = AppWindow{};
    }
    // Tests of fatal errors leave quit at 1, so appWindow is cleared here too.
    void TearDown() override {
        rec.Uninstall();
        appWindow = AppWindow{};
    }
    TexHandle Load(const char* cid, const std::vector<uint8_t>& bytes) {
        return TEX_Load_MEM(cid, bytes.data(), (int32_t)bytes.size());
    }
};

// The cases take the ends of each numbered run: TEX_T_PAGE34 is 22 + 34 = 56, and TEX_T_40 is 57 +
// 40 = 97.
TEST_F(TexturesTest, FixedRowsAndFind) {
    const struct {
        const char* name;
        TexHandle row;
    } cases[] = {
        {"TEX_FX_WHITE", 1},  {"TEX_FX_NOISE", 12},    {"TEX_ARROWON", 13},  {"TEX_CHECKBOX", 17},
        {"TEX_FONT_GAME", 18}, {"TEX_FONT_ARIALEX", 21}, {"TEX_T_PAGE00", 22}, {"TEX_T_PAGE34", 56},
        {"TEX_T_00", 57},     {"TEX_T_40", 97},
        {"TEX_NULL", 0},      // row 0 is never searched
        {"tex_fx_white", 0},  // exact case
        {"", 0},              // free rows have empty names; an empty name finds none
    };
    for (const auto& c : cases) EXPECT_EQ(TEX_Find(c.name), c.row) << c.name;
    EXPECT_EQ(TEX_Find(nullptr), 0);
}

TEST_F(TexturesTest, FixedRowLoadsOnceAndNewNamesTakeDynamicRows) {
    const auto png = Png(4, 2, false);
    EXPECT_EQ(Load("TEX_FX_WHITE", png), 1);
    EXPECT_EQ(Load("TEX_FX_WHITE", png), 1);
    // The second load found the row already filled and returned it without reaching the device.
    EXPECT_EQ(rec.Count(Dev8Op::CreateTexture), 1);
    EXPECT_EQ(TEX_GetWidth(1), 4.0f);
    EXPECT_EQ(TEX_GetHeight(1), 2.0f);

    EXPECT_EQ(Load("TEX_ONE", png), 353);
    EXPECT_EQ(Load("TEX_TWO", png), 354);
    EXPECT_EQ(TEX_Find("TEX_TWO"), 354);
    TEX_Release(353);
    // Three textures were created (rows 1, 353 and 354) and one released.
    EXPECT_EQ(rec.liveTextures, 2);
    EXPECT_EQ(TEX_Find("TEX_ONE"), 0);
    // A new name takes the lowest free row, so the released 353 is used before 355.
    EXPECT_EQ(Load("TEX_THREE", png), 353);
}

TEST_F(TexturesTest, FullDynamicRangeIsFatal) {
    const auto png = Png(1, 1, false);
    // The 256 dynamic rows are 353 to 608, which makes 609 below the first row past the table.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(Load(("TEX_N" + std::to_string(i)).c_str(), png), 353 + i);
    EXPECT_EQ(appWindow.quit, 0);
    EXPECT_EQ(Load("TEX_ONE_TOO_MANY", png), 0);
    EXPECT_EQ(appWindow.quit, 1);
    EXPECT_EQ(TEX_Find("TEX_ONE_TOO_MANY"), 0);
    // Rows past the table are refused the same way.
    appWindow.quit = 0;
    EXPECT_EQ(CreateFromFileInMemory(609, png.data(), (int32_t)png.size()), 0);
    EXPECT_EQ(appWindow.quit, 1);
    EXPECT_EQ(CreateFromFileInMemory(0, png.data(), (int32_t)png.size()), 0);
}

TEST_F(TexturesTest, PointFilterListIgnoresCaseAndHoldsAHundred) {
    TEX_AddPointFiltered("tex_map");
    EXPECT_TRUE(TEX_IsPointFiltered("TEX_MAP"));
    const auto png = Png(2, 2, false);
    Load("TEX_MAP", png);
    Load("TEX_OTHER", png);
    const auto made = rec.Calls(Dev8Op::CreateTexture);
    ASSERT_EQ(made.size(), 2u);
    // For a CreateTexture call the recorder's field c holds the filter, and calls are kept in the
    // order made.
    EXPECT_EQ(made[0].c, (uint32_t)D3DTEXF_POINT);
    EXPECT_EQ(made[1].c, (uint32_t)D3DTEXF_LINEAR);

    // These 99 names and tex_map fill the list to exactly 100.
    for (int i = 1; i < 100; ++i) TEX_AddPointFiltered(("TEX_P" + std::to_string(i)).c_str());
    TEX_AddPointFiltered("TEX_MAP");  // already there: no new entry
    EXPECT_TRUE(TEX_IsPointFiltered("TEX_P99"));
    TEX_AddPointFiltered("TEX_P100");  // the 101st name
    EXPECT_FALSE(TEX_IsPointFiltered("TEX_P100"));
}

// Every source pixel has alpha 77, yet the RGB files must report no alpha: the flag comes from the
// file's format, not from pixel values. A grey JPEG counts as having alpha.
TEST_F(TexturesTest, AlphaFlagFollowsTheSourceFormat) {
    const auto px = Pixels(3, 2, 200, 100, 50, 77);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool hasAlpha;
    } cases[] = {
        {"rgb png", IMG_EncodePng(px.data(), 3, 2, false), false},
        {"rgba png", IMG_EncodePng(px.data(), 3, 2, true), true},
        {"rgb jpeg", IMG_EncodeJpeg(px.data(), 3, 2, 95), false},
        {"grey jpeg", IMG_EncodeJpeg(px.data(), 3, 2, 95, true), true},
    };
    int row = 353;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        ASSERT_EQ(Load(("TEX_ALPHA" + std::to_string(row)).c_str(), c.bytes), row);
        EXPECT_EQ(TEX_HasAlpha(row), c.hasAlpha);
        EXPECT_EQ(TEX_GetWidth(row), 3.0f);
        EXPECT_EQ(TEX_GetHeight(row), 2.0f);
        ++row;
    }
    EXPECT_EQ(appWindow.quit, 0);
}

TEST_F(TexturesTest, DecodedPixelsAreBgraRowsTopDown) {
    std::vector<uint8_t> px = Pixels(2, 2, 0, 0, 0, 255);
    // Marking opposite corners in different channels exposes both a vertical flip and a red/blue
    // swap. Blue of the last pixel is byte 14 in RGBA and must come out as byte 12 in BGRA.
    px[0] = 255;             // top left red
    px[3 * 4 + 2] = 255;     // bottom right blue
    px[3 * 4 + 3] = 40;
    DecodedImage img;
    const auto png = IMG_EncodePng(px.data(), 2, 2, true);
    ASSERT_EQ(IMG_Decode(png.data(), png.size(), &img), D3D_OK);
    ASSERT_EQ(img.bgra.size(), 16u);
    EXPECT_EQ(img.bgra[2], 255);   // r of texel 0
    EXPECT_EQ(img.bgra[0], 0);
    EXPECT_EQ(img.bgra[12], 255);  // b of texel 3
    EXPECT_EQ(img.bgra[15], 40);
    EXPECT_EQ(img.sourceFormat, (uint32_t)D3DFMT_A8R8G8B8);
}

TEST_F(TexturesTest, BadFilesAreFatalAndLoadNothing) {
    const auto png = Png(8, 8, false);
    const auto px = Pixels(8, 8, 1, 2, 3, 255);
    const auto jpeg = IMG_EncodeJpeg(px.data(), 8, 8, 90);
    std::vector<uint8_t> hugePng = png;
    // IHDR (type at 12, data 16..28, CRC 29..32) claims 100000 x 100000 pixels
    // with a valid checksum.
    for (int i : {16, 20}) hugePng[i] = 0, hugePng[i + 1] = 0x01, hugePng[i + 2] = 0x86, hugePng[i + 3] = 0xA0;
    // The checksum covers the 4 type bytes and 13 data bytes. Left stale, it could get the file
    // rejected for its checksum before its size mattered.
    const uint32_t crc = Crc32(&hugePng[12], 17);
    for (int i = 0; i < 4; ++i) hugePng[29 + i] = (uint8_t)(crc >> (24 - 8 * i));
    std::vector<uint8_t> corruptJpeg = jpeg;
    // The last two bytes, the JPEG end marker, stay intact, so the damage is in the middle and not
    // a missing end.
    for (size_t i = corruptJpeg.size() / 2; i < corruptJpeg.size() - 2; ++i) corruptJpeg[i] = 0xFF;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not an image", std::vector<uint8_t>(64, 'x')},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"truncated jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"jpeg header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 4)},
        {"corrupt jpeg", corruptJpeg},
        {"absurd png size", hugePng},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or the first failure would satisfy the quit check for all later
        // ones.
        appWindow.quit = 0;
        // Copy into an exact-size buffer so that a read past the end shows under ASan.
        std::vector<uint8_t> exact(c.bytes);
        const TexHandle got = TEX_Load_MEM("TEX_BAD", exact.empty() ? nullptr : exact.data(), (int32_t)exact.size());
        EXPECT_EQ(got, 0);
        EXPECT_EQ(appWindow.quit, 1);
        // The name may or may not still hold a row after the failure; either way no texture may be
        // attached.
        const TexHandle row = TEX_Find("TEX_BAD");
        EXPECT_EQ(TEX_GetTexture(row), nullptr);
    }
    EXPECT_EQ(rec.Count(Dev8Op::CreateTexture), 0);
}

TEST_F(TexturesTest, DeviceFailureIsFatal) {
    // The PNG itself is good, so the failure can only come from the device's create call.
    rec.createTextureResult = D3DERR_OUTOFVIDEOMEMORY;
    const auto png = Png(2, 2, false);
    EXPECT_EQ(Load("TEX_FX_WHITE", png), 0);
    EXPECT_EQ(appWindow.quit, 1);
    EXPECT_EQ(TEX_GetTexture(1), nullptr);
}

}  // namespace
