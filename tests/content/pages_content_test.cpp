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
#include "ui/pages.h"
#include "ui/skin.h"
#include "ui/widgets.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
        widgetState = WidgetState{};
        pageState = PageState{};
        for (int32_t s = 0; s < PAG_SLOTS; ++s) PAG_Clear(s);
        inputState = InputState{};
        UI_SetButtonHook(SKIN_ButtonCallback);
        UI_SetSliderHook(SKIN_SliderCallback);
    }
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
    const std::regex entry("\n(T_[A-Z0-9_]+) ");
    for (std::sregex_iterator it(language.begin(), language.end(), entry), end; it != end; ++it) known.insert((*it)[1]);

    std::set<std::string> present;
    for (const fs::path& file : PageFiles()) {
        const std::string cid = file.stem().string();
        present.insert(cid);
        const std::string text = ReadFile(file);
        EXPECT_NE(text.find("\nEND"), std::string::npos) << cid << " ends with END";
        EXPECT_EQ(text.find('\r'), std::string::npos) << cid;
        for (unsigned char c : text) EXPECT_LT(c, 128) << cid << ": other characters go through language keys";
        const std::regex key("\"(T_[A-Z0-9_]+)\"");
        for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) {
            EXPECT_TRUE(known.count((*it)[1])) << cid << " names " << (*it)[1];
            EXPECT_LE((*it)[1].length(), 17u) << cid << ": a key holds at most 15 characters after T_";
        }
        PAG_SelectSlot(5);
        PAG_Clear(5);
        PAG_ParseText(text.data(), (int32_t)text.size());
        const Page* page = PAG_GetSlot(5);
        EXPECT_GT(page->textCount + page->pictureCount, 0) << cid;
        if (cid == "PAG_MOTHSPLASH") { EXPECT_EQ(page->textCount, 0) << "the splash runs before any font exists"; }
    }
    for (const char* screen : kScreens) EXPECT_TRUE(present.count(screen)) << "no page " << screen;
}

TEST_F(PagesContentTest, EveryPageLoadsItsPicturesAndDraws) {
    for (const fs::path& file : PageFiles()) {
        const std::string cid = file.stem().string();
        ASSERT_TRUE(LMO_Exists(cid.c_str())) << cid;
        PAG_Clear(0);
        ASSERT_TRUE(PAG_Load(cid.c_str(), 0, true, false, false)) << cid;
        ASSERT_FALSE(appWindow.quit) << cid;
        const Page* page = PAG_GetSlot(0);
        for (int32_t i = 0; i < page->pictureCount; ++i) {
            const PagePicture& p = page->pictures[i];
            if (p.textureName[0]) { EXPECT_NE(p.texture, 0) << cid << " picture " << p.textureName; }
        }
        if (PageText* name = PAG_FindText("Name", 0)) TXT_Widen("Ann", name->text);
        int toggle1 = 1, toggle2 = 1;
        float slider3 = 0.8f, slider4 = 0.6f;
        PAG_BindToggle(1, &toggle1);
        PAG_BindToggle(2, &toggle2);
        PAG_BindSlider(3, &slider3);
        PAG_BindSlider(4, &slider4);
        dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0);
        dev->BeginScene();
        UI_BeginFrame();
        PAG_Draw(0);
        dev->EndScene();
        Snap("page_" + cid);
        PAG_Unload(0, true);
    }
}
