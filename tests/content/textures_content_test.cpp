#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/image.h"

namespace {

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
        {"TEX_STORYPIC02", false}, {"TEX_STORYPIC03", false}, {"TEX_MAP", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cid);
        const std::vector<uint8_t> bytes = ReadSeed(c.cid);
        ASSERT_FALSE(bytes.empty());
        DecodedImage img;
        ASSERT_EQ(IMG_Decode(bytes.data(), bytes.size(), &img), D3D_OK);
        EXPECT_EQ(img.sourceFormat == D3DFMT_A8R8G8B8, c.alpha);
        if (!c.alpha) {
            EXPECT_EQ(img.sourceFormat, (uint32_t)D3DFMT_R8G8B8);
        }
    }
    DecodedImage white;
    const std::vector<uint8_t> bytes = ReadSeed("TEX_FX_WHITE");
    ASSERT_EQ(IMG_Decode(bytes.data(), bytes.size(), &white), D3D_OK);
    for (uint8_t b : white.bgra) ASSERT_EQ(b, 255);
}

}  // namespace
