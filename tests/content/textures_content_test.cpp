/*
 * Checks the built texture files by decoding them and looking at their format and texels. One test
 * goes through a table of textures and compares each source format with the alpha it should have.
 * The other parses a built page into a page slot and samples the map texture under each text and
 * picture, then under each stage's point. Both read their files through one helper, which returns
 * no bytes for a file it cannot open, so callers check for that before they rely on the content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/stages.h"
#include "platform/image.h"
#include "ui/pages.h"

namespace {

// Reads the whole file in blocks of up to 4096 bytes. A file that cannot be opened and an empty
// one both come back as an empty vector.
std::vector<uint8_t> ReadSeed(const std::string& cid) {
    std::vector<uint8_t> bytes;
    const std::string path = std::string(TSV_BUILD_DIR) + "/fuzz-seeds/TEX/" + cid;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

// The built textures decode, and opaque ones are read as having no alpha
// (anything else would make the materials that use them translucent).
TEST(TexturesContent, BuiltTexturesDecodeWithTheIntendedAlpha) {
    const struct {
        const char* cid;
        bool alpha;
    } cases[] = {
        {"TEX_FX_WHITE", false},  {"TEX_FX_GLARE", true},   {"TEX_FX_LENS", true},     {"TEX_FX_THRUST", true},
        {"TEX_FX_RED", true},     {"TEX_FX_GREEN", true},   {"TEX_FX_BLUE", true},     {"TEX_FX_YELLOW", true},
        {"TEX_FX_PURPLE", true},  {"TEX_FX_FIRE", true},    {"TEX_FX_SMOKE", true},    {"TEX_FX_NOISE", false},
        {"TEX_ARROWON", true},    {"TEX_ARROWOFF", true},   {"TEX_BAR", true},         {"TEX_BUTTON", true},
        {"TEX_CHECKBOX", true},   {"TEX_LOADINGBACK", false}, {"TEX_FADEPIC", false},  {"TEX_STORYPIC01", false},
        {"TEX_STORYPIC02", false}, {"TEX_STORYPIC03", false}, {"TEX_MAP", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cid);
        const std::vector<uint8_t> bytes = ReadSeed(c.cid);
        ASSERT_FALSE(bytes.empty());
        DecodedImage img;
        ASSERT_EQ(IMG_Decode(bytes.data(), bytes.size(), &img), D3D_OK);
        EXPECT_EQ(img.sourceFormat == D3DFMT_A8R8G8B8, c.alpha);
        // The check above would accept another format without alpha; this one pins opaque textures
        // to 24-bit colour.
        if (!c.alpha) {
            EXPECT_EQ(img.sourceFormat, (uint32_t)D3DFMT_R8G8B8);
        }
    }
    DecodedImage white;
    const std::vector<uint8_t> bytes = ReadSeed("TEX_FX_WHITE");
    ASSERT_EQ(IMG_Decode(bytes.data(), bytes.size(), &white), D3D_OK);
    // Takes in the fourth byte of each pixel too, so a source without alpha must decode to an
    // alpha of 255.
    for (uint8_t b : white.bgra) ASSERT_EQ(b, 255);
}

// The world map is drawn over the map screen's page at 0.9 alpha: it is
// clear over the page's score line, its panel and its buttons, and opaque
// land under every stage's point.
TEST(TexturesContent, TheWorldMapIsClearOverThePageAndOpaqueUnderThePoints) {
    const std::vector<uint8_t> bytes = ReadSeed("TEX_MAP");
    DecodedImage map;
    ASSERT_EQ(IMG_Decode(bytes.data(), bytes.size(), &map), D3D_OK);
    ASSERT_EQ(map.sourceFormat, (uint32_t)D3DFMT_A8R8G8B8);
    // Turns a position from 0 to 1 into a texel and returns its alpha, the fourth byte of BGRA.
    // The clamp is for the far edge: with a width of 512, x = 1.0 gives column 512, which becomes
    // 511.
    auto alphaAt = [&](float x, float y) {
        const uint32_t ix = std::min(map.width - 1, (uint32_t)(x * (float)map.width));
        const uint32_t iy = std::min(map.height - 1, (uint32_t)(y * (float)map.height));
        return map.bgra[((size_t)iy * map.width + ix) * 4 + 3];
    };

    const std::string path = std::string(TSV_BUILD_DIR) + "/fuzz-seeds/PAG/PAG_GETREADY";
    std::vector<uint8_t> page;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) page.insert(page.end(), buf, buf + n);
        std::fclose(f);
    }
    ASSERT_FALSE(page.empty());
    // PAG_ParseText takes no slot number, so slot 7 has to be selected before the text is parsed,
    // and p reads the result from that slot.
    PAG_SelectSlot(7);
    PAG_Clear(7);
    PAG_ParseText((const char*)page.data(), (int32_t)page.size());
    const Page* p = PAG_GetSlot(7);
    int covered = 0;
    // Samples a rectangle given by its centre and half extents. A step of 0.004 is about one texel
    // on a side of 256. Opaque samples are counted and checked once, so a failure shows how much
    // is covered.
    auto clear = [&](const char* what, float x, float y, float hw, float hh) {
        SCOPED_TRACE(what);
        int opaque = 0;
        for (float v = y - hh; v <= y + hh; v += 0.004f)
            for (float u = x - hw; u <= x + hw; u += 0.004f) opaque += alphaAt(u, v) != 0;
        EXPECT_EQ(opaque, 0);
        ++covered;
    };
    for (int32_t i = 0; i < p->textCount; ++i) {
        const PageText& t = p->texts[i];
        clear("a text of the page", t.x, t.y, t.halfW, t.halfH);
    }
    for (int32_t i = 0; i < p->pictureCount; ++i) {
        const PagePicture& q = p->pictures[i];
        clear("a picture of the page", q.x, q.y, q.halfW, q.halfH);
    }
    // Without this, a page that parsed to no items would pass, since the loops above would check
    // nothing.
    EXPECT_GE(covered, 4) << "the score line, the panel and its two buttons";
    PAG_Clear(7);

    // The stage table ends at the first row without a level CID; the trace numbers stages from 1.
    for (int i = 0; stageInfo[i].levelCid; ++i) {
        SCOPED_TRACE(i + 1);
        // mapX and mapY are on a 512 by 256 grid, and the height is squeezed into a band of the
        // screen: mapY 128 gives 0.5 * 0.675 + 0.062 = 0.3995.
        const float x = stageInfo[i].mapX / 512.0f, y = stageInfo[i].mapY / 256.0f * 0.675f + 0.062f;
        EXPECT_EQ(alphaAt(x, y), 255);
        const uint32_t ix = (uint32_t)(x * (float)map.width), iy = (uint32_t)(y * (float)map.height);
        const uint8_t* c = &map.bgra[((size_t)iy * map.width + ix) * 4];
        EXPECT_GT(c[1], c[0]) << "land (more green than blue) under the point";
    }
}

}  // namespace
