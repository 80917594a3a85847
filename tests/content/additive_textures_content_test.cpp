// Textures drawn with a blend that ignores alpha (additive ONE/ONE, or the
// subtractive colour blend) must carry their shape in the colour itself:
// where the colour is left white and only the alpha fades, the whole quad
// shows as a square. Each such texel's colour must stay within its alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSeeds = fs::path(TSV_BUILD_DIR) / "fuzz-seeds";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Textures of the archive's materials whose blend is additive or subtractive.
std::set<std::string> AdditiveMaterialTextures() {
    std::set<std::string> out;
    const std::regex tex(R"(#TEX0\s+(\S+))"), blend(R"(#BLEND\s+BLEND_(AD|SU))");
    for (const auto& e : fs::directory_iterator(kSeeds / "MTL")) {
        const std::string text = ReadFile(e.path());
        std::smatch m;
        if (std::regex_search(text, blend) && std::regex_search(text, m, tex)) out.insert(m[1]);
    }
    return out;
}

// Pictures of the pages drawn with blend 2 (additive) or 3 (subtractive).
std::set<std::string> AdditivePageTextures() {
    std::set<std::string> out;
    // PIC "name" x y hw hh tu0 tv0 tu1 tv1 r g b blend ...
    const std::regex pic(R"re(PIC\s+"([^"]*)"((?:\s+\S+){11})\s+(-?\d+))re");
    for (const auto& e : fs::directory_iterator(kSeeds / "PAG")) {
        const std::string text = ReadFile(e.path());
        for (std::sregex_iterator it(text.begin(), text.end(), pic), end; it != end; ++it) {
            const int blend = std::stoi((*it)[3]);
            const std::string name = (*it)[1];
            if ((blend == 2 || blend == 3) && name.rfind("TEX_", 0) == 0) out.insert(name);
        }
    }
    return out;
}

struct Excess {
    int texels = 0;      // texels whose colour exceeds their alpha
    int clearLit = 0;    // of them, texels with alpha 0 and some colour
    int worst = 0;       // the largest excess, 0..255
};

Excess ColourBeyondAlpha(const std::string& cid) {
    Excess e;
    const std::string bytes = ReadFile(kSeeds / "TEX" / cid);
    DecodedImage img;
    if (bytes.empty() || IMG_Decode(bytes.data(), bytes.size(), &img) != D3D_OK) {
        e.texels = -1;
        return e;
    }
    if (img.sourceFormat != D3DFMT_A8R8G8B8) return e;  // opaque: the shape is the colour
    for (size_t i = 0; i + 3 < img.bgra.size(); i += 4) {
        const int a = img.bgra[i + 3];
        const int c = std::max({(int)img.bgra[i], (int)img.bgra[i + 1], (int)img.bgra[i + 2]});
        // One step of slack for rounding when the colour was multiplied by the alpha.
        if (c > a + 1) {
            ++e.texels;
            e.worst = std::max(e.worst, c - a);
            if (a == 0) ++e.clearLit;
        }
    }
    return e;
}

TEST(AdditiveTexturesContent, ColourNeverExceedsAlphaInTexturesDrawnAdditively) {
    std::set<std::string> cids = AdditiveMaterialTextures();
    ASSERT_TRUE(cids.count("TEX_FX_LENS"));
    ASSERT_TRUE(cids.count("TEX_FX_THRUST"));
    for (const std::string& c : AdditivePageTextures()) cids.insert(c);
    // Drawn additively by the code itself: HUD rings, bars, overlays and
    // glows, the world map's route, points' glows and marker, the backdrop's
    // glint, the window edges and wavy bands, and the game font of additive
    // text (buttons, labels). The Arial font is drawn alpha-blended only.
    for (const char* c : {"TEX_PANELS01", "TEX_PANELS02", "TEX_PANELS03", "TEX_FX_GLARE", "TEX_MAPGLOW",
                          "TEX_FADEFX", "TEX_WINDOWEDGE", "TEX_FONT_GAME", "TEX_FONT_GAME_256",
                          "TEX_FONT_GAME_128"})
        cids.insert(c);
    for (const std::string& cid : cids) {
        SCOPED_TRACE(cid);
        const Excess e = ColourBeyondAlpha(cid);
        EXPECT_GE(e.texels, 0) << "texture missing or unreadable";
        EXPECT_EQ(e.texels, 0) << e.clearLit << " of them fully clear; worst excess " << e.worst;
    }
}

}  // namespace
