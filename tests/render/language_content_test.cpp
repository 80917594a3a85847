// The game's own language table: every key the code names is in it, and the
// fonts carry every character it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/input.h"
#include "core/memory.h"
#include "render/fonts.h"
#include "render/language.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends and UTF-8 bytes as stored. A path that can't be opened gives an
// empty string rather than an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path kSource = TSV_SOURCE_DIR;

// Fills the global languageTable with no override text. Loose is false, so held modifier keys
// can't turn lookups back into key names.
bool LoadGameTable() {
    std::string text = ReadFile(kSource / "content/data/language/TXT_LANGUAGE.txt");
    return LANG_InitFromText(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), nullptr, 0, false);
}

} // namespace

TEST(GameLanguage, HoldsEveryKeyTheCodeNames) {
    ASSERT_TRUE(LoadGameTable());
    EXPECT_EQ(languageTable.language, LANGUAGE_EN);
    // The closing quote must follow the key directly, so a format string such as "T_CITY%02d"
    // doesn't match; those keys are built and looked up further down. Group 1 is the key without
    // its quotes.
    const std::regex key("\"(T_[A-Z0-9_]+)\"");
    std::set<std::string> missing;
    int found = 0;
    for (const char* folder : {"app", "render", "game", "audio", "ui", "editor", "platform"}) {
        if (!fs::exists(kSource / folder)) continue;
        for (const auto& file : fs::recursive_directory_iterator(kSource / folder)) {
            std::string code = ReadFile(file.path());
            for (std::sregex_iterator it(code.begin(), code.end(), key), end; it != end; ++it) {
                std::string k = (*it)[1];
                // Widening char by char is enough here, as the pattern admits ASCII only.
                std::u16string wide(k.begin(), k.end());
                if (LANG_Find(wide.c_str()))
                    ++found;
                else
                    missing.insert(k + " (" + file.path().filename().string() + ")");
            }
        }
    }
    for (const std::string& m : missing) ADD_FAILURE() << "no language entry for " << m;
    // Keys built from numbers: cities and stage descriptions of the 50 stages.
    for (int stage = 1; stage <= 50; ++stage) {
        char city[16], stageText[16];
        // Two digits with a leading zero: stage 7 asks for T_CITY07 and T_LS07.
        std::snprintf(city, sizeof city, "T_CITY%02d", stage);
        std::snprintf(stageText, sizeof stageText, "T_LS%02d", stage);
        std::u16string c(city, city + std::strlen(city)), s(stageText, stageText + std::strlen(stageText));
        EXPECT_NE(LANG_Find(c.c_str()), nullptr) << city;
        EXPECT_NE(LANG_Find(s.c_str()), nullptr) << stageText;
    }
    // Ids are upper case, so lookups by their first character find them.
    for (int32_t i = 0; i + 1 < languageTable.count; ++i)
        for (const char16_t* p = languageTable.entries[i].id; *p; ++p) EXPECT_FALSE(*p >= 'a' && *p <= 'z');
    LANG_Clear();
}

TEST(GameLanguage, FontsCarryEveryCharacterOfTheTable) {
    ASSERT_TRUE(LoadGameTable());
    std::set<char16_t> used;
    // The last entry is the end marker, so a count of 7 means entries 0 to 5 are read.
    for (int32_t i = 0; i + 1 < languageTable.count; ++i)
        for (const char16_t* p = languageTable.entries[i].text; *p; ++p) used.insert(*p);
    for (char16_t c = 0x20; c < 0x7F; ++c) used.insert(c);
    // The counter is 32 bits wide because a char16_t would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (uint32_t c = 0; c < 0x10000; ++c)
        if (FNT_FilterChar(c, true)) used.insert(char16_t(c));

    for (const char* name : {"TXT_FONT_GAME", "TXT_FONT_ARIAL"}) {
        std::string list = ReadFile(fs::path(TSV_BUILD_DIR) / "fuzz-seeds/TXT" / name);
        ASSERT_FALSE(list.empty()) << name;
        Font f;
        ASSERT_TRUE(FNT_ParseGlyphList(f, list.data(), int32_t(list.size()), 512, 512, 0, false));
        EXPECT_EQ(f.glyphs[0].code, ' ') << name;
        // The map goes from character code to glyph index, negative where there is no glyph. The
        // size is tested first so that codes past its end aren't read.
        for (char16_t c : used)
            EXPECT_TRUE(c < f.mapSize && f.map[c] >= 0) << name << " lacks U+" << std::hex << int(c);
        for (int32_t i = 0; i < f.count; ++i) {
            const Glyph& g = f.glyphs[i];
            // Glyph boxes are fractions of the 512 x 512 size given to the parser; 1/512 keeps one
            // texel row free below each glyph.
            EXPECT_TRUE(g.u >= 0 && g.v >= 0 && g.u + g.width <= 1 && g.v + g.height + 1.0f / 512 <= 1) << g.code;
        }
        // Each pass parses into a new Font, so its two arrays are freed here, after the last check
        // that reads them.
        MEM_Free(f.glyphs, nullptr);
        MEM_Free(f.map, nullptr);
    }
    LANG_Clear();
}
