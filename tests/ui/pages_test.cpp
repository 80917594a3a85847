// Pages: the ".Pag" reader's records and limits, loading into slots, and
// drawing: picture hover and clicks, fades, text items as widgets, actions.
#include "ui/pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "../core/temp_folder.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/lmo_format.h"
#include "core/log.h"
#include "core/wide.h"
#include "platform/system.h"
#include "ui_fixture.h"

namespace {

// Gives each test a fresh page state with slot 0 current. The page slots are cleared one by one as
// well, so that no items from an earlier test remain.
class PagesTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        pageState = PageState{};
        for (int32_t s = 0; s < PAG_SLOTS; ++s) PAG_Clear(s);
        PAG_SelectSlot(0);
    }
    // Reads text into the current page. Slot -1 means the current one; it is cleared first, so a
    // test can call this repeatedly and count from 0.
    void Parse(const std::string& text) {
        PAG_Clear(-1);
        PAG_ParseText(text.data(), (int32_t)text.size());
    }
    Page& P() { return *PAG_CurrentPage(); }
};

TEST_F(PagesTest, RecordsAreNamedByTheirFirstThreeLettersWithCase) {
    // The numbers after the name are x, y, halfW, halfH, rotation, the colour, the effect, sizeX,
    // sizeY, justify, the action and the font. ONA, ALP, BLE and VAL then change the item read
    // last, which is why they stand before the second TXT.
    Parse("TXTX \"Hello there\" 0.1 0.2 0.3 0.4 0 0.5 0.6 0.7 1 2 3 99 5 2\n"
          "ONA greeting\nALP 0.25\nBLE 2\nVAL 7\n"
          "txt \"skipped\" 0.9 0.9\n"
          "XYZ 1 2 3\n"
          "TXT \"Second\"\n"
          "END\nTXT \"after the end\"\n");
    ASSERT_EQ(P().textCount, 2);
    const PageText& t = P().texts[0];
    EXPECT_EQ(std::u16string(t.text), u"Hello there");
    EXPECT_FLOAT_EQ(t.x, 0.1f);
    EXPECT_FLOAT_EQ(t.halfH, 0.4f);
    EXPECT_FLOAT_EQ(t.b, 0.7f);
    EXPECT_EQ(t.effectOrKind, 1);
    EXPECT_FLOAT_EQ(t.sizeY, 3);
    EXPECT_EQ(t.justify, 99);
    EXPECT_EQ(t.actionOrType, 5);
    EXPECT_EQ(t.font, 2);
    EXPECT_STREQ(t.name, "greeting");
    EXPECT_FLOAT_EQ(t.alpha, 0.25f);
    EXPECT_EQ(t.blend, 2);
    EXPECT_EQ(t.value, 7);
    // A record cut short keeps the defaults of the fields it lacks.
    EXPECT_EQ(std::u16string(P().texts[1].text), u"Second");
    EXPECT_FLOAT_EQ(P().texts[1].x, 0.5f);
    EXPECT_EQ(P().texts[1].justify, 'C');
}

TEST_F(PagesTest, PictureRecordsTheirPanelsAndEffects) {
    // After the rectangle come the texture corners, the colour and the blend; the last numbers
    // include layer 1, effect 3 and action 4. Each PFX gives a type and five parameters and takes
    // the next effect place. A picture has five places, so the six PFX of the second picture are
    // one too many.
    Parse("PIC \"dialog\" 0.5 0.5 0.2 0.1 0 0 1 1 0.5 0.5 0.5 -1 0 1 3 0.7 4\n"
          "ONA twentycharactersxx\nVAL 5\nBLE 3\nFUL\n"
          "PFX 1 2 3 4 5 6\n"
          "PIC \"SIMPLE\" 0.5 0.5 0.2 0.1\n"
          "PFX 1 1 0 0 0 0\nPFX 2 2 0 0 0 0\nPFX 3 3 0 0 0 0\nPFX 4 4 0 0 0 0\nPFX 1 5 0 0 0 0\nPFX 2 6 0 0 0 0\n"
          "PIC \"TEX_NOT_LOADED\"\nEND\n");
    ASSERT_EQ(P().pictureCount, 3);
    const PagePicture& a = P().pictures[0];
    // A texture of 0 has two meanings here, told apart by the name: "dialog" leaves textureName
    // empty, while a texture still to be found keeps its name, as the third picture shows.
    EXPECT_EQ(a.texture, 0);
    EXPECT_STREQ(a.textureName, "");
    EXPECT_EQ(a.blend, -1);
    EXPECT_EQ(a.layer, 1);
    EXPECT_EQ(a.actionId, 4);
    EXPECT_STREQ(a.name, "twentycharacter"); // 15 characters kept
    EXPECT_TRUE(a.fullscreen);
    // The PIC's effect 3 and the following PFX both write effect 0.
    EXPECT_EQ(a.effects[0].type, 1);
    EXPECT_FLOAT_EQ(a.effects[0].p1, 2);
    EXPECT_FLOAT_EQ(a.effects[0].p5, 6);
    const PagePicture& b = P().pictures[1];
    EXPECT_EQ(b.texture, -1);
    const int expectedTypes[5] = {1, 2, 3, 4, 2};
    const float expectedP1[5] = {1, 2, 3, 4, 6}; // the sixth overwrote effect 4
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b.effects[i].type, expectedTypes[i]) << i;
        EXPECT_FLOAT_EQ(b.effects[i].p1, expectedP1[i]) << i;
    }
    EXPECT_EQ(P().pictures[2].texture, 0); // filled from the pool at load
    EXPECT_STREQ(P().pictures[2].textureName, "TEX_NOT_LOADED");
    EXPECT_EQ(P().textCount, 0); // VAL and BLE after a PIC changed nothing
}

TEST_F(PagesTest, FullTablesOverwriteTheirLastItem) {
    std::string text;
    // Each record's x (in hundredths of the screen) tells which one an item holds.
    for (int i = 0; i < 101; ++i) text += "TXT \"t" + std::to_string(i) + "\" " + std::to_string(i * 0.01) + "\n";
    for (int i = 0; i < 21; ++i) text += "ANI \"s\" \"a\" " + std::to_string(i * 0.01) + "\n";
    Parse(text);
    EXPECT_EQ(P().textCount, 100);
    EXPECT_EQ(std::u16string(P().texts[99].text), u"t100");
    EXPECT_FLOAT_EQ(P().texts[99].x, 1.0f);
    EXPECT_EQ(P().puppetCount, 20);
    EXPECT_FLOAT_EQ(P().puppets[19].x, 0.2f);
}

TEST_F(PagesTest, DamagedTextEndsCleanly) {
    // Covers an open quote, records without their fields, a word in place of a number, changes
    // with no item to apply to, and a name longer than the text buffer. The case with a zero byte
    // passes its length, 12, because a plain C string would end at that byte.
    const std::string cases[] = {
        "TXT \"never closed",
        "PIC",
        "ONA",
        "PFX 1 2",
        "TXT \"a\" 0.5 x 0.3",
        std::string("TXT \"a\0b\" 1", 12),
        "ALP 0.5\nFUL\nVAL 3\n",
        "TXT " + std::string(600, 'q'),
    };
    for (const std::string& c : cases) {
        Parse(c);
        EXPECT_LE(P().textCount, 1) << c;
        // The length stays below 256 so that the closing zero still fits in the item's text.
        for (int32_t i = 0; i < P().textCount; ++i) EXPECT_LT(std::u16string(P().texts[i].text).size(), 256u);
    }
    // Only the entry's own bytes are read: nothing past the size given.
    const std::string tail = "TXT \"a\"\nTXT \"b\"";
    PAG_Clear(-1);
    // The first record takes 7 bytes and its line break one more, so 8 ends just before the second
    // TXT. A reader that ran on to the terminating zero would find two texts.
    PAG_ParseText(tail.data(), 8);
    EXPECT_EQ(P().textCount, 1);
}

// Numbers at the ends of the range and numbers that are none, in every field
// of the three item records: places, sizes, colours, angles and parameters
// come out held to what drawing can use, and the page then draws.
TEST_F(PagesTest, OutsideNumbersAreHeldInRange) {
    // The two ends of a 32-bit integer, values that are not finite, and one close to the largest
    // float, where a multiplication can overflow to infinity.
    for (const char* n : {"2147483647", "-2147483648", "nan", "inf", "-inf", "3e38"}) {
        SCOPED_TRACE(n);
        const std::string v = std::string(" ") + n;
        std::string fields;
        // Seventeen is the full count of numbers in a PIC record, the longest of the three. TXT
        // takes 14, and the surplus must not start another item.
        for (int i = 0; i < 17; ++i) fields += v;
        Parse("TXT \"abc\"" + fields + "\nALP" + v + "\nVAL" + v + "\nBLE" + v + "\n" +
              "TXT \"b\"" + fields + "\n" +  // a widget (its action)
              "PIC \"TEX_FX_WHITE\"" + fields + "\nPFX 1" + v + v + v + v + v + "\nALP" + v + "\n" +
              "ANI \"s\" \"a\"" + fields + "\nALP" + v + "\n");
        ASSERT_EQ(P().textCount, 2);
        const PageText& t = P().texts[0];
        const PagePicture& p = P().pictures[0];
        const PagePuppet& a = P().puppets[0];
        for (float f : {t.x, t.y, p.x, p.y, a.x, a.y}) {
            EXPECT_GE(f, -8.0f);
            EXPECT_LE(f, 8.0f);
        }
        for (float f : {t.halfW, t.halfH, p.halfW, p.halfH}) {
            EXPECT_GE(f, 0.0f);
            EXPECT_LE(f, 8.0f);
        }
        for (float f : {t.sizeX, t.sizeY, a.scale}) {
            EXPECT_GT(f, 0.0f);
            EXPECT_LE(f, 100.0f);
        }
        for (float f : {t.r, t.g, t.b, t.alpha, p.r, p.g, p.b, p.alpha, a.r, a.g, a.b, a.alpha}) {
            EXPECT_GE(f, 0.0f);
            EXPECT_LE(f, 1.0f);
        }
        // These fields have no fixed range to test, but they must be finite: a single NaN or
        // infinity would spread through the sums made from it.
        for (float f : {t.rotation, p.rotation, a.rotation, p.tu0, p.tv1, p.effects[0].p1, p.effects[1].p5, a.animTime})
            EXPECT_TRUE(std::isfinite(f)) << f;
        EXPECT_GE(t.justify, 0);
        EXPECT_LE(t.justify, 255);
        EXPECT_GE(t.value, 0);
        EXPECT_LE(t.value, 256);
        // Drawing afterwards shows that the held values also get through the drawing code, not
        // just the reader.
        PAG_Draw(0);
    }
}

TEST_F(PagesTest, TooltipAndStylePrefixesAreCutFromNames) {
    // The prefix runs up to the dash and the rest stays as the name: "t:hint-play" becomes "play"
    // and "s:big-title" becomes "title". Without a dash the whole text counts as the prefix, and
    // the name ends up empty.
    Parse("TXT \"a\"\nONA t:hint-play\nTXT \"b\"\nONA s:big-title\nTXT \"c\"\nONA t:nodash\n");
    PAG_ResolveTooltips();
    PAG_ApplyStyles();
    EXPECT_STREQ(P().texts[0].name, "play");
    EXPECT_EQ(P().texts[0].tooltip, 0); // the tooltip table holds no record
    EXPECT_STREQ(P().texts[1].name, "title");
    EXPECT_STREQ(P().texts[2].name, "");
    // The search ignores case, and -1 means the current page. An empty name finds nothing, even
    // though the third text now has one; otherwise unnamed items would match.
    EXPECT_EQ(PAG_FindText("PLAY", -1), &P().texts[0]);
    EXPECT_EQ(PAG_FindText("", -1), nullptr);
}

// --- Loading from an archive ---------------------------------------------------------

class PageLoadTest : public PagesTest {
protected:
    // Destroyed after TearDown has run, so the log is closed before its folder goes away.
    TempFolder install, data;
    std::vector<std::string> boxes;
    // Builds a small archive in a temporary install folder. The order matters: both paths must be
    // set before the log opens and before LMO_FindArchives searches, and the archive must be on
    // disk by then.
    void SetUp() override {
        PagesTest::SetUp();
        const std::filesystem::path dir = install.path / "game";
        std::filesystem::create_directories(dir);
        WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, dir.u16string().c_str());
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, data.Wide().c_str());
        LOG_Open();
        // Collects the message texts for the tests and answers Cancel, so that an error does not
        // stop the run with a real box.
        plat::SetMessageBoxHook([this](plat::BoxIcon, bool, const char*, const char* text) {
            boxes.push_back(text);
            return (int)plat::BOX_CANCEL;
        });
        plat::SetClipboardHook([](const char*) { return plat::ClipResult::Ok; });
        APP_ResetErrorsForTests();
        appWindow.quit = 0;
        auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
        std::vector<uint8_t> out;
        std::string why;
        ASSERT_TRUE(LMO_BuildArchive({{"TXT_GAMEID", bytes("#GAMEID TSVN\n")},
                                      {"PAG_TITLE", bytes("TXT \"Play\" 0.5 0.5\nEND\n")},
                                      {"PAG_NOEND", bytes("TXT \"one\"\nTXT \"two\"")}},
                                     &out, &why))
            << why;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when LMO_FindArchives opens it.
        std::ofstream(dir / "Tessavon.lmo", std::ios::binary).write((const char*)out.data(), (std::streamsize)out.size());
        ASSERT_TRUE(LMO_FindArchives());
    }
    void TearDown() override {
        LOG_Close(false);
        // The hook holds a pointer to this fixture, which is about to be destroyed, so it has to
        // be taken out here.
        plat::SetMessageBoxHook(nullptr);
        plat::SetClipboardHook(nullptr);
        APP_ResetErrorsForTests();
        appWindow.quit = 0;
        PagesTest::TearDown();
    }
};

TEST_F(PageLoadTest, APageIsReadOncePerSlot) {
    // PAG_Load returns true when it reads a page and false when the slot already holds it, with
    // the names compared without case. The check is per slot: slot 1 reads the same page again and
    // becomes current.
    EXPECT_TRUE(PAG_Load("PAG_TITLE", 0, true, false, false));
    EXPECT_EQ(PAG_GetSlot(0)->textCount, 1);
    EXPECT_FALSE(PAG_Load("pag_title", 0, true, false, false));
    EXPECT_TRUE(PAG_Load("PAG_TITLE", 1, true, false, false));
    EXPECT_EQ(pageState.current, 1);
    // A page without END ends with its entry, never in the next entry's bytes.
    EXPECT_TRUE(PAG_Load("PAG_NOEND", 2, true, false, false));
    EXPECT_EQ(PAG_GetSlot(2)->textCount, 2);
}

TEST_F(PageLoadTest, AMissingPageIsFatalUnlessQuiet) {
    // The last argument is the quiet flag. With it a missing page counts as loaded and leaves an
    // empty slot; without it the load fails, shows a box and asks the program to quit.
    EXPECT_TRUE(PAG_Load("PAG_NONE", 3, true, false, true));
    EXPECT_EQ(PAG_GetSlot(3)->textCount, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(PAG_Load("PAG_ABSENT", 4, true, false, false));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("LMO : Can't read PAG_ABSENT"), std::string::npos);
    EXPECT_TRUE(appWindow.quit);
}

TEST_F(PageLoadTest, PuppetsTakeTheirSkeletonAndItsTexturesAtLoad) {
    // Row 7 is filled by hand in the global table, and the page must find it by name: "PAGETEST"
    // in the ANI record matches the row called SKE_PAGETEST. The row is blanked at the end because
    // the table outlives the test.
    Skeleton& row = skeletonTable.rows[7];
    row = Skeleton{};
    std::snprintf(row.name, sizeof row.name, "SKE_PAGETEST");
    SkeletonBone bone;
    bone.id = 1;
    std::snprintf(bone.textureCid, sizeof bone.textureCid, "TEX_FX_WHITE");
    row.bones.push_back(bone);
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::vector<uint8_t> out;
    std::string why;
    ASSERT_TRUE(LMO_BuildArchive({{"TXT_GAMEID", bytes("#GAMEID TSVN\n")},
                                  {"PAG_PUPPETS", bytes("ANI \"PAGETEST\" \"\" 0.5 0.5\nANI \"NONE\" \"\"\nEND\n")}},
                                 &out, &why));
    std::ofstream(install.path / "game" / "Tessavon.lmo", std::ios::binary)
        .write((const char*)out.data(), (std::streamsize)out.size());
    // The archive file was just replaced, so it has to be searched for again before PAG_PUPPETS
    // can be found.
    ASSERT_TRUE(LMO_FindArchives());
    ASSERT_TRUE(PAG_Load("PAG_PUPPETS", 0, true, false, false));
    const Page* page = PAG_GetSlot(0);
    ASSERT_EQ(page->puppetCount, 2);
    EXPECT_EQ(page->puppets[0].instance.skeleton, 7);
    EXPECT_EQ(page->puppets[1].instance.skeleton, 0) << "an unknown skeleton leaves a placeholder";
    const int32_t white = TEX_Find("TEX_FX_WHITE");
    // The bone had a texture name and no index; loading the page filled the index in.
    EXPECT_EQ(row.bones[0].texture, white);
    EXPECT_TRUE(PAG_SkeletonUsesTexture(7, white, 0));
    EXPECT_FALSE(PAG_SkeletonUsesTexture(7, white + 1, 0));
    PAG_Draw(0); // the figure and the placeholder both draw
    row = Skeleton{};
}

// --- Drawing -----------------------------------------------------------------------

TEST_F(PagesTest, HoveredPicturesShowTheirOtherHalfOrGrow) {
    struct Case {
        float tu1, tv1;
        float u0, v0;   // corner 0's texture coordinates while hovered
        float scale;    // width of the quad against its rectangle
    };
    // A picture that uses half of its texture moves to the other half while hovered: with tu1 =
    // 0.5 the left edge goes from u = 0 to 0.5, and tv1 does the same for v. One that uses the
    // whole texture has no other half, so it grows by 2.5 percent.
    const Case cases[] = {{0.5f, 1, 0.5f, 0, 1}, {1, 0.5f, 0, 0.5f, 1}, {1, 1, 0, 0, 1.025f}};
    for (const Case& c : cases) {
        PagePicture p;
        p.texture = 1, p.actionId = 3, p.tu1 = c.tu1, p.tv1 = c.tv1;
        MouseAt(p.x, p.y);
        pageState.result = 0;
        PAG_DrawPicture(&p);
        EXPECT_FLOAT_EQ(screenQuad[0].u, c.u0) << c.tu1 << " " << c.tv1;
        EXPECT_FLOAT_EQ(screenQuad[0].v, c.v0) << c.tu1 << " " << c.tv1;
        // halfW is a share of the 800-pixel screen, so 2 x halfW x 800 is the width without hover
        // and the quotient is the growth.
        EXPECT_NEAR((screenQuad[1].x - screenQuad[0].x) / (2 * p.halfW * 800), c.scale, 1e-4f);
        EXPECT_EQ(pageState.result, 0) << "no click, no action";
    }
}

TEST_F(PagesTest, PictureClicksActOnThePressUnlessAWidgetHadTheMouse) {
    Parse("PIC \"TEX_FX_WHITE\" 0.5 0.5 0.2 0.2 0 0 1 1 0.5 0.5 0.5 0 0 0 0 0 4\n"
          "PIC \"TEX_FX_WHITE\" 0.5 0.5 0.1 0.1 0 0 1 1 0.5 0.5 0.5 0 0 0 0 0 6\n");
    MouseAt(0.5f, 0.5f);
    Press();
    EXPECT_EQ(PAG_Draw(0), 6) << "both act on the same press; the later one wins";
    // The button is still pressed, but a widget that had the mouse in the last frame keeps the
    // press from the pictures. The result is 0 and not the earlier 6, so a draw starts with no
    // action.
    widgetState.mouseTakenLastFrame = true;
    EXPECT_EQ(PAG_Draw(0), 0);
}

TEST_F(PagesTest, FadeDimsAdditivePicturesAndThinsAlphaOnes) {
    for (int blend : {BLEND_ADD, BLEND_ALPHA}) {
        PagePicture p;
        p.texture = 1, p.blend = blend, p.r = p.g = p.b = 0.8f;
        PAG_SetFade(0.5f);
        PAG_DrawPicture(&p);
        // Additive blending adds the colour to the screen, so a fade has to darken it: 0.8 x 0.5 =
        // 0.4. An alpha picture keeps its 0.8 and gets the fade as its alpha.
        const uint32_t expected =
            blend == BLEND_ADD ? QUAD_PackColour(0.4f, 0.4f, 0.4f, 1) : QUAD_PackColour(0.8f, 0.8f, 0.8f, 0.5f);
        EXPECT_EQ(screenQuad[0].colour, expected) << blend;
    }
    PAG_Draw(0);
    EXPECT_EQ(pageState.fade, 1) << "a fade lasts one draw";
}

TEST_F(PagesTest, AFullScreenPictureIgnoresItsRectangleUnlessZoomed) {
    // By its rectangle the picture would reach from 0.15 to 0.25 of the width, 120 to 200 pixels.
    // FUL stretches it over the whole 800.
    Parse("PIC \"TEX_FX_WHITE\" 0.2 0.2 0.05 0.05 0 0 1 1 0.5 0.5 0.5 0 0.3 0 1 5 -7\nFUL\n");
    PAG_Draw(0);
    EXPECT_NEAR(screenQuad[0].x, 0, 1e-3f);
    EXPECT_NEAR(screenQuad[3].x, 800, 1e-3f);
    PAG_SetTransform(0, 0, 2, 0, 0, false);
    // screenQuad keeps the last quad built, so an unchanged corner shows that the second draw made
    // none.
    const float before = screenQuad[3].x;
    PAG_Draw(0); // drawn as a normal picture, which action -7 keeps from being drawn
    EXPECT_EQ(screenQuad[3].x, before);
    EXPECT_EQ(pageState.zoom, 1);
}

TEST_F(PagesTest, ButtonsActOnRelease_ChoiceButtonsWriteTheirBoundInt) {
    Parse("TXT \"a\" 0.3 0.5 0.2 0.1 0 0.5 0.5 0.5 0 1 1 99 8 0\n"
          "TXT \"b\" 0.7 0.5 0.2 0.1 0 0.5 0.5 0.5 0 1 1 99 12 0\nVAL 2\n");
    int choice = 0;
    // Slot 2 is the number that VAL gives the second button. That links the button to this
    // variable, and a click stores the button's own action number, 12, in it.
    PAG_BindToggle(2, &choice);
    // Runs one whole frame around the draw, since a button needs one frame to see the press and a
    // later one to see the release.
    auto frame = [&] {
        int32_t result = 0;
        Frame([&] { result = PAG_Draw(0); });
        return result;
    };
    MouseAt(0.3f, 0.5f);
    Press();
    EXPECT_EQ(frame(), 0);
    Release();
    EXPECT_EQ(frame(), 8);
    MouseAt(0.7f, 0.5f);
    Press();
    frame();
    Release();
    EXPECT_EQ(frame(), 0) << "a choice button runs no page action";
    EXPECT_EQ(choice, 12);
    // Binding a slider to the slot clears the toggle: the button works on scratch.
    float level = 0;
    PAG_BindSlider(2, &level);
    choice = 0;
    Press();
    frame();
    Release();
    frame();
    EXPECT_EQ(choice, 0);
}

TEST_F(PagesTest, AnEditItemWithoutAValueHoldsFifteenCharacters) {
    // Action -2 makes the text an edit field. Twenty letters are typed, one a frame, and the last
    // five are dropped.
    Parse("TXT \"\" 0.5 0.5 0.45 0.1 0 0.5 0.5 0.5 2 0.01 1 99 -2 0\n");
    for (int i = 0; i < 20; ++i) {
        inputState.lastKey = 'A';
        inputState.fileChar = u'a';
        Frame([] { PAG_Draw(0); });
    }
    EXPECT_EQ(std::u16string(P().texts[0].text), std::u16string(15, u'a'));
}

TEST_F(PagesTest, SiteActionsOpenTheSiteAndQuit) {
    std::string opened;
    // Catches the address so that no browser opens. The hook refers to the local string, so it
    // must be removed before the test ends.
    plat::SetOpenURLHook([&](const char* url) {
        opened = url;
        return true;
    });
    appWindow.quit = 0;
    PAG_DoAction(PAG_ACTION_MAKER_SITE);
    EXPECT_EQ(opened, std::string(pageSites.maker) + "?ref=game");
    EXPECT_TRUE(appWindow.quit);
    appWindow.quit = 0;
    // An action that PAG_DoAction does not handle itself is passed on in pageState.result, and the
    // program does not quit.
    PAG_DoAction(9);
    EXPECT_EQ(pageState.result, 9);
    plat::SetOpenURLHook(nullptr);
}

} // namespace
