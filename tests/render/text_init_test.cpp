// Text start-up from an archive: the language table, then the fonts it selects.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../core/temp_folder.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/files.h"
#include "core/input.h"
#include "render/fonts.h"
#include "render/language.h"
#include "render/text.h"
#include "render/textures.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
// UTF-8 byte order mark, put in front of every language table and loose language file written
// here.
const std::string BOM = "\xEF\xBB\xBF";
// Nine numbers per glyph, the first being the character code; the record ending in -1 closes the
// list and is not counted, so three glyphs remain. The third, code 65, is the one whose advance
// the tests check.
const char* kList = "32,0,0,0,0,10,0,0,0 63,10,10,0,0,10,0,0,0 65,10,10,0,0,30,0,10,0 0,0,0,0,0,0,0,0,-1";

class TextInit : public ::testing::Test {
protected:
    TempFolder folder;

    void SetUp() override {
        std::u16string dir = folder.Wide();
        dir.copy(appPaths.installDir, dir.size());
        // copy() writes no terminator, so without this line the tail of a longer earlier path
        // would stay attached.
        appPaths.installDir[dir.size()] = 0;
        // Reset here because TearDown leaves the flag alone and one test ends with it set.
        appWindow.quit = 0;
        TEX_ResetTable();
        FNT_Clear();
        LANG_Clear();
        languageTable.language = 0;
    }
    void TearDown() override {
        FNT_Clear();
        LANG_Clear();
        languageTable.language = 0;
        lmoArchiveCount = 0;
    }
    // Puts the TXT_GAMEID entry in front of the caller's entries, so even an empty list gives an
    // archive with one entry. The ASSERTs leave only this helper, not the calling test.
    void WriteArchive(std::vector<LMO_SourceEntry> entries) {
        entries.insert(entries.begin(), LMO_SourceEntry{"TXT_GAMEID", Bytes("#GAMEID TSVN\n")});
        std::vector<uint8_t> out;
        std::string why;
        ASSERT_TRUE(LMO_BuildArchive(entries, &out, &why)) << why;
        // The stream is a temporary: it closes at the end of this statement, so the file is
        // complete before LMO_FindArchives looks for it.
        std::ofstream(folder.path / "Tessavon.lmo", std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        ASSERT_TRUE(LMO_FindArchives());
    }
    // Registers a texture by name and size alone, with no image loaded; an existing row of that
    // name is reused. Call it before TXT_Init, which scales the glyph lists by these sizes.
    static void SizeTexture(const char* name, float w, float h) {
        TexHandle row = TEX_Find(name);
        if (!row) {
            row = TEX_FreeSlot();
            std::snprintf(textureSlot[row].name, TEX_NAME_SIZE, "%s", name);
        }
        textureSlot[row].width = w;
        textureSlot[row].height = h;
    }
};

TEST_F(TextInit, RussianTableSwapsTheGameFont) {
    // Both tables define T_HI; the value from TXT_LANGUAGEEX is the one expected to win.
    WriteArchive({{"TXT_LANGUAGE", Bytes(BOM + "T_LANGUAGE \"RU\"\nT_HI \"hello\"\n")},
                  {"TXT_LANGUAGEEX", Bytes(BOM + "T_HI \"privet\"\n")},
                  {"TXT_FONT_GAME", Bytes(kList)},
                  {"TXT_FONT_ARIAL", Bytes(kList)}});
    SizeTexture("TEX_FONT_GAME", 100, 100);
    SizeTexture("TEX_FONT_ARIAL", 200, 100);
    SizeTexture("TEX_FONT_ARIAL_256", 100, 50);
    TXT_Init();
    EXPECT_FALSE(appWindow.quit);
    EXPECT_EQ(languageTable.language, LANGUAGE_RU);
    EXPECT_EQ(std::u16string(LANG_Translate(u"T_HI")), u"privet");
    EXPECT_FALSE(languageTable.fromLooseFile);

    const Font& game = fonts[FONT_GAME];
    EXPECT_FLOAT_EQ(game.scale, 0.58f);
    EXPECT_FLOAT_EQ(game.lineHeight, 0.09f);
    ASSERT_EQ(game.count, 3);
    // 30 texels on a 100 wide texture give 0.3, less 0.008 for this font.
    EXPECT_FLOAT_EQ(game.glyphs[2].advance, 0.3f - 0.008f);
    EXPECT_EQ(game.tex256, 0);

    const Font& arial = fonts[FONT_ARIAL];
    EXPECT_FLOAT_EQ(arial.scale, 1.0f);
    // The same 30 texels on a 200 wide texture give 0.15, less 0.005.
    EXPECT_FLOAT_EQ(arial.glyphs[2].advance, 0.15f - 0.005f);
    EXPECT_EQ(arial.tex256, TEX_Find("TEX_FONT_ARIAL_256")); // a "_256" alone serves both sizes
    EXPECT_EQ(arial.tex128, arial.tex256);
    EXPECT_EQ(fonts[FONT_THIRD].map, nullptr);
    EXPECT_EQ(currentFont.font, &fonts[FONT_GAME]);
}

TEST_F(TextInit, MissingFontDataLeavesSlotsEmpty) {
    WriteArchive({{"TXT_LANGUAGE", Bytes(BOM + "T_LANGUAGE \"EN\"\n")}, {"TXT_FONT_ARIAL", Bytes(kList)}});
    SizeTexture("TEX_FONT_ARIAL", 200, 100);
    TXT_Init(); // the game font's texture was never loaded and its list is missing
    EXPECT_EQ(fonts[FONT_GAME].map, nullptr);
    // The scale is set even though the slot has no glyphs; it is 0.38 with the EN table against
    // 0.58 with RU.
    EXPECT_FLOAT_EQ(fonts[FONT_GAME].scale, 0.38f);
    EXPECT_EQ(currentFont.font, &fonts[FONT_ARIAL]); // selecting slot 0 falls back
}

TEST_F(TextInit, LooseLanguageFileAndItsReloadKey) {
    // The archive holds no language table, so the text can come only from the loose file.
    WriteArchive({});
    auto writeLoose = [&](const std::string& text) {
        std::ofstream(folder.path / "Language.txt", std::ios::binary) << BOM << "T_HI \"" << text << "\"\n";
    };
    writeLoose("first");
    TXT_Init();
    EXPECT_TRUE(languageTable.fromLooseFile);
    EXPECT_EQ(std::u16string(LANG_Translate(u"T_HI")), u"first");

    writeLoose("second");
    // With modifiers at 1 the L key leaves the old text in place; at 3 it reloads the file and
    // clears the modifiers.
    inputState.modifiers = 1;
    inputState.lastKey = 'L';
    TXT_Update();
    EXPECT_EQ(std::u16string(LANG_Translate(u"T_HI")), u"first");
    inputState.modifiers = 3;
    TXT_Update();
    EXPECT_EQ(inputState.modifiers, 0);
    EXPECT_EQ(std::u16string(LANG_Translate(u"T_HI")), u"second");
    // The key is global state and would otherwise still read as L in later tests.
    inputState.lastKey = 0;
}

TEST_F(TextInit, NoLanguageDataEndsTheGame) {
    WriteArchive({});
    // Called directly rather than through TXT_Init, so the quit flag can come only from the
    // language step.
    LANG_Init();
    EXPECT_TRUE(appWindow.quit);
}

} // namespace
