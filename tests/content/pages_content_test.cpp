// The game's pages: each reads whole and ends with END, names only language
// keys and textures the archive holds, and draws on the GL device with the
// game's fonts and skin (each page saved under build/test-output/).
#include <gtest/gtest.h>

#include "gl_frames.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/files.h"
#include "core/input.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/fonts.h"
#include "render/language.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "game/rules.h"
#include "render/maths.h"
#include "ui/modes.h"
#include "ui/pages.h"
#include "ui/skin.h"
#include "ui/widgets.h"
#include "ui/worldmap.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps carriage returns in the text, which the page test looks for. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The directory is listed in no fixed order, so the paths are sorted to make every run go through
// the pages alike. The extension has to match in case too.
std::vector<fs::path> PageFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(TSV_SOURCE_DIR) / "content/data/pages"))
        if (e.path().extension() == ".Pag") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Every page the screens of the game show.
const char* kScreens[] = {
    "PAG_TITLE", "PAG_PAUSE", "PAG_GETREADY", "PAG_STAGECOMPLETE", "PAG_GAMECOMPLETE", "PAG_SETTINGS",
    "PAG_HSOPTIONS", "PAG_HSCONFIRM", "PAG_HSRESTORE", "PAG_PIWELCOME", "PAG_PICREATE", "PAG_PIDELETE",
    "PAG_PISELECT", "PAG_MOTHSPLASH", "PAG_TIP_FIRING", "PAG_TIP_ABSORBING", "PAG_TIP_BADDIES", "PAG_TIP_CORNERS",
    "PAG_TIP_MULTIHIT", "PAG_TIP_POWERUP", "PAG_TIP_INDESTRUCTABLE", "PAG_TIP_RECYCLE", "PAG_INS01", "PAG_INS02",
    "PAG_INS03", "PAG_INS04", "PAG_INS05", "PAG_INS06",
};

// The device, the configuration and the pixel arithmetic on saved frames share this size, so they
// cannot disagree.
constexpr uint32_t kW = 800, kH = 600;

struct PagesContentTest : ::testing::Test {
    Dev8* dev = nullptr;

    void SetUp() override {
        appConfig.width = kW;
        appConfig.height = kH;
        dev = TEST_CreateGLDevice(kW, kH);
        ASSERT_NE(dev, nullptr);
        RS_SetDefaults();
        RS_Set(D3DRS_LIGHTING, 0);
        const std::u16string dir = fs::path(TSV_BUILD_DIR).u16string();
        // Copying out of a string adds no terminator, so the next line writes it. The directory
        // has to be in place before the archives are searched for.
        dir.copy(appPaths.installDir, dir.size());
        appPaths.installDir[dir.size()] = 0;
        ASSERT_TRUE(LMO_FindArchives());
        // Every texture of the game, as the bulk load gives them.
        for (uint32_t i = 0; i < lmoArchives[0].entryCount; ++i) {
            const char* cid = lmoArchives[0].entries[i].cid;
            if (std::strncmp(cid, "TEX_", 4) == 0) LMO_LoadTexture(cid);
        }
        TXT_Init();
        ASSERT_FALSE(appWindow.quit);
        // These states are globals that outlive a test, so widgets, page slots and input left by
        // an earlier one are wiped here.
        widgetState = WidgetState{};
        pageState = PageState{};
        for (int32_t s = 0; s < PAG_SLOTS; ++s) PAG_Clear(s);
        inputState = InputState{};
        UI_SetButtonHook(SKIN_ButtonCallback);
        UI_SetSliderHook(SKIN_SliderCallback);
    }
    // The archive count goes back to zero along with the fonts and language, so the next test
    // starts its search afresh.
    void TearDown() override {
        widgetState = WidgetState{};
        for (int32_t s = 0; s < PAG_SLOTS; ++s) PAG_Clear(s);
        FNT_Clear();
        LANG_Clear();
        lmoArchiveCount = 0;
    }
    void Snap(const std::string& name) { TEST_SaveFrame(dev, name); }
};

} // namespace

TEST(GamePages, EveryScreenHasItsPage_EachReadsWholeAndNamesOnlyKnownKeys) {
    const std::string language = ReadFile(fs::path(TSV_SOURCE_DIR) / "content/data/language/TXT_LANGUAGE.txt");
    std::set<std::string> known;
    // A key counts when it stands at the start of a line, after a line break, and is followed by a
    // space. A mention of a key inside a translation is therefore not taken for an entry.
    const std::regex entry("\n(T_[A-Z0-9_]+) ");
    for (std::sregex_iterator it(language.begin(), language.end(), entry), end; it != end; ++it) known.insert((*it)[1]);

    std::set<std::string> present;
    for (const fs::path& file : PageFiles()) {
        const std::string cid = file.stem().string();
        present.insert(cid);
        const std::string text = ReadFile(file);
        EXPECT_NE(text.find("\nEND"), std::string::npos) << cid << " ends with END";
        EXPECT_EQ(text.find('\r'), std::string::npos) << cid;
        // The unsigned type matters: as a signed char, a byte of 128 or more would be negative and
        // pass the check.
        for (unsigned char c : text) EXPECT_LT(c, 128) << cid << ": other characters go through language keys";
        const std::regex key("\"(T_[A-Z0-9_]+)\"");
        for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) {
            EXPECT_TRUE(known.count((*it)[1])) << cid << " names " << (*it)[1];
            EXPECT_LE((*it)[1].length(), 17u) << cid << ": a key holds at most 15 characters after T_";
        }
        // Parsing takes no slot number and fills the selected one, so the slot is chosen first.
        // Clearing it keeps the previous page's items out of the counts below.
        PAG_SelectSlot(5);
        PAG_Clear(5);
        PAG_ParseText(text.data(), (int32_t)text.size());
        const Page* page = PAG_GetSlot(5);
        EXPECT_GT(page->textCount + page->pictureCount, 0) << cid;
        if (cid == "PAG_MOTHSPLASH") { EXPECT_EQ(page->textCount, 0) << "the splash runs before any font exists"; }
    }
    // This covers the other direction: a screen whose page file is gone fails here. A page file
    // that is not in the list is allowed.
    for (const char* screen : kScreens) EXPECT_TRUE(present.count(screen)) << "no page " << screen;
}

TEST_F(PagesContentTest, EveryPageLoadsItsPicturesAndDraws) {
    for (const fs::path& file : PageFiles()) {
        const std::string cid = file.stem().string();
        // The names come from the source directory while the loading uses the built archive, so a
        // page left out of the build is caught here.
        ASSERT_TRUE(LMO_Exists(cid.c_str())) << cid;
        PAG_Clear(0);
        ASSERT_TRUE(PAG_Load(cid.c_str(), 0, true, false, false)) << cid;
        ASSERT_FALSE(appWindow.quit) << cid;
        const Page* page = PAG_GetSlot(0);
        for (int32_t i = 0; i < page->pictureCount; ++i) {
            const PagePicture& p = page->pictures[i];
            // A picture may have no texture name, and then no texture is expected. A named one
            // with texture 0 was not loaded.
            if (p.textureName[0]) { EXPECT_NE(p.texture, 0) << cid << " picture " << p.textureName; }
        }
        // A page without an item called "Name" gives null and is left as it is; one that has it is
        // drawn with a sample name.
        if (PageText* name = PAG_FindText("Name", 0)) TXT_Widen("Ann", name->text);
        // The page is given pointers to these locals, so they must live until it has been drawn.
        // They last to the end of this pass, after the page is unloaded.
        int toggle1 = 1, toggle2 = 1;
        float slider3 = 0.8f, slider4 = 0.6f;
        PAG_BindToggle(1, &toggle1);
        PAG_BindToggle(2, &toggle2);
        PAG_BindSlider(3, &slider3);
        PAG_BindSlider(4, &slider4);
        // The dark blue background, unlike black, lets black parts of a page stand out in the
        // saved frame.
        dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0);
        dev->BeginScene();
        UI_BeginFrame();
        PAG_Draw(0);
        dev->EndScene();
        Snap("page_" + cid);
        // Unloading at the end of each pass lets the next page start from an empty slot 0.
        PAG_Unload(0, true);
    }
}

// The map screen draws its picture over its page: the page's score line and
// buttons show through it untouched, and the map shows between them.
TEST_F(PagesContentTest, TheWorldMapLeavesThePageButtonsAndScoreLineClear) {
    // Both frames draw from the same mode state, so the score 1234 reads alike in them and a
    // difference comes from the map screen's own drawing.
    modeState = ModeState{};
    modeState.brightness = 1;
    modeState.totalScore = 1234;
    gameState.stage = 0;
    // Draws one frame and returns its pixels. With the map it calls the real screen; without it,
    // it loads the page and fills in the score line by hand, which gives the picture the real
    // screen is held against.
    auto frame = [&](bool withMap) {
        MATH_SetRandState(1);  // the same shimmer in both frames
        dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        dev->BeginScene();
        UI_BeginFrame();
        if (withMap) {
            FE_MapScreen();
        } else {
            PAG_SelectSlot(0);
            PAG_Load("PAG_GETREADY", 0, true, false, false);
            if (PageText* item = PAG_FindText("score", 0)) {
                // The parameter is set before the text is expanded, because the expansion puts its
                // current value into the translated line.
                TXT_SetParamNumber(1, modeState.totalScore);
                TXT_CopyWide(TXT_ExpandParams(LANG_Translate(u"T_GR03")), item->text);
            }
            PAG_Draw(0);
        }
        dev->EndScene();
        return TEST_SaveFrame(dev, withMap ? "map_screen" : "map_screen_page_alone");
    };
    // The declarations run from left to right, so the plain page is drawn before the map screen.
    const std::vector<uint8_t> page = frame(false), map = frame(true);
    ASSERT_EQ(page.size(), map.size());
    // Counts the changed pixels in a rectangle given as fractions of the screen, with the right
    // and bottom ends left out. The score line's 0.1 to 0.9 by 0.015 to 0.05 covers x 80 to 719
    // and y 9 to 29.
    auto differing = [&](float x0, float y0, float x1, float y1) {
        int n = 0;
        for (uint32_t y = (uint32_t)(y0 * kH); y < (uint32_t)(y1 * kH); ++y)
            for (uint32_t x = (uint32_t)(x0 * kW); x < (uint32_t)(x1 * kW); ++x) {
                const size_t i = ((size_t)y * kW + x) * 4;
                // The comparison adds 1 for a pixel whose three colour differences sum to more
                // than 6: 3 + 2 + 1 is let pass, 3 + 3 + 1 counts. The fourth byte is ignored.
                n += std::abs(page[i] - map[i]) + std::abs(page[i + 1] - map[i + 1]) + std::abs(page[i + 2] - map[i + 2]) > 6;
            }
        return n;
    };
    EXPECT_EQ(differing(0.1f, 0.015f, 0.9f, 0.05f), 0) << "the score line";
    EXPECT_EQ(differing(0.27f, 0.86f, 0.73f, 0.94f), 0) << "the panel and its BACK and START STAGE buttons";
    // Without this check a map screen that drew no map at all would pass the two above. The area
    // holds 320 by 180 pixels, and more than 1000 of them must change.
    EXPECT_GT(differing(0.3f, 0.3f, 0.7f, 0.6f), 1000) << "the map itself";
    PAG_Clear(0);
}

// The "How to play" pages: each shows a picture, and none shows the hard
// square of a texture drawn without a clear edge; their texts tell how to
// pause.
TEST_F(PagesContentTest, TheHowToPlayPagesShowPicturesWithClearEdgesAndTellHowToPause) {
    std::u16string texts;
    for (int n = 1; n <= 6; ++n) {
        const std::string cid = "PAG_INS0" + std::to_string(n);
        SCOPED_TRACE(cid);
        PAG_Clear(0);
        ASSERT_TRUE(PAG_Load(cid.c_str(), 0, true, false, false));
        const Page* page = PAG_GetSlot(0);
        int pictures = 0;
        for (int32_t i = 0; i < page->pictureCount; ++i) {
            const PagePicture& p = page->pictures[i];
            // A picture without a texture has no texels to test, and it does not count towards the
            // one picture each page must show.
            if (!p.textureName[0]) continue;
            ++pictures;
            SCOPED_TRACE(p.textureName);
            // The texture is decoded from its file rather than read back from the device, so the
            // texels are tested before any filtering or blending.
            const std::string bytes = ReadFile(fs::path(TSV_BUILD_DIR) / "fuzz-seeds/TEX" / p.textureName);
            DecodedImage img;
            ASSERT_EQ(IMG_Decode(bytes.data(), bytes.size(), &img), D3D_OK);
            ASSERT_EQ(img.sourceFormat, (uint32_t)D3DFMT_A8R8G8B8) << "a picture without alpha is a square";
            // Round the edge of the picture's part of its texture: clear where it
            // is alpha-blended, black where it is added.
            const uint32_t x0 = (uint32_t)(p.tu0 * (float)img.width), x1 = (uint32_t)(p.tu1 * (float)img.width) - 1;
            // Taking off 1 turns the end of the range into its last texel: a height of 256 with
            // tv0 0.25 and tv1 0.5 gives rows 64 to 127. The columns work the same way.
            const uint32_t y0 = (uint32_t)(p.tv0 * (float)img.height), y1 = (uint32_t)(p.tv1 * (float)img.height) - 1;
            int lit = 0;
            auto edge = [&](uint32_t x, uint32_t y) {
                const uint8_t* q = &img.bgra[((size_t)y * img.width + x) * 4];
                // Blend -1 is judged by its alpha, the fourth byte. Otherwise the strongest colour
                // channel counts, since added colour shows whatever the alpha is.
                const int shown = p.blend == -1 ? q[3] : std::max({q[0], q[1], q[2]});
                // Values up to 8 of 255 pass as too faint to show a border.
                lit += shown > 8;
            };
            // The corners are visited by both loops and may count twice, which does not matter as
            // the expected count is zero.
            for (uint32_t x = x0; x <= x1; ++x) edge(x, y0), edge(x, y1);
            for (uint32_t y = y0; y <= y1; ++y) edge(x0, y), edge(x1, y);
            EXPECT_EQ(lit, 0) << "texels lit on the picture's edge";
            // The edge test above knows just these two ways of drawing, so a picture with another
            // blend fails rather than being judged by the wrong rule.
            EXPECT_TRUE(p.blend == -1 || p.blend == 2) << "blend " << p.blend;
        }
        EXPECT_GE(pictures, 1);
        // The texts are gathered in translated form over the six pages, so the word looked for
        // after the loop may stand on whichever of them explains the pause.
        for (int32_t i = 0; i < page->textCount; ++i) texts += LANG_Translate(page->texts[i].text);
    }
    EXPECT_NE(texts.find(u"Escape"), std::u16string::npos) << "how to pause";
    PAG_Clear(0);
}
