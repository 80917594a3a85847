// The whole program through its modes on the built content, scripted with
// window messages on the test clock: the player pages, the title, the intro
// (skipped), the world map, a stage with its tip page, the pause page and
// back to the title. Each screen is saved under build/test-output/.
#include <gtest/gtest.h>

#include "gl_frames.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../app/temp_folder.h"
#include "app/app.h"
#include "app/window.h"
#include "audio/sound.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/files.h"
#include "core/input.h"
#include "core/log.h"
#include "core/registry.h"
#include "core/timer.h"
#include "core/winmsg.h"
#include "game/levelmap.h"
#include "game/rules.h"
#include "platform/cursor.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "ui/intro.h"
#include "ui/modes.h"
#include "ui/players.h"
#include "ui/settings.h"

namespace {

struct ModesScenario : ::testing::Test {
    TempFolder temp;
    std::string data;
    uint64_t ticks = 0;

    void SetUp() override {
        data = temp.Str() + "/data";
        const std::string config = temp.Str() + "/config";
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ASSERT_TRUE(plat::Init());
        appWindow = AppWindow{};
        appConfig = AppConfig{};
        plat::SetFocusOverride(1);
        plat::SetCanWarpForTests(1);
    }
    void TearDown() override {
        plat::ClearTestClock();
        plat::SetFocusOverride(-1);
        plat::SetCanWarpForTests(-1);
    }

    // One frame of the main loop, 20 ms of test-clock time after the last.
    void Frame() {
        ticks += 20;
        APP_PumpMessages();
        if (!TIMER_Update()) return;
        SND_Update();
        APP_Frame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until pred holds; false after the budget.
    bool RunUntil(const std::function<bool()>& pred, int budget = 600) {
        for (int i = 0; i < budget; ++i) {
            Frame();
            if (pred()) return true;
        }
        return false;
    }
    void MouseTo(float x, float y) {
        int32_t w = 0, h = 0;
        plat::GetWindowSize(&w, &h);
        plat::WarpCursor((int32_t)(x * (float)w), (int32_t)(y * (float)h));
    }
    int64_t Where(float x, float y) {
        int32_t w = 0, h = 0;
        plat::GetWindowSize(&w, &h);
        return (int64_t)((int32_t)(x * (float)w) & 0xFFFF) | ((int64_t)((int32_t)(y * (float)h) & 0xFFFF) << 16);
    }
    // A left click on a screen position: press in one frame, release in the next.
    void Click(float x, float y) {
        MouseTo(x, y);
        Frame();
        plat::PostMsg({WM_LBUTTONDOWN, 1, Where(x, y)});
        Frame();
        plat::PostMsg({WM_LBUTTONUP, 0, Where(x, y)});
        Frame();
        Frame();
    }
    void Key(uint32_t vk) {
        plat::PostMsg({WM_KEYDOWN, vk, 0});
        Frame();
        plat::PostMsg({WM_KEYUP, vk, 0});
        Frame();
    }
    void Shot(const std::string& name) {
        Dev8* dev = DEV8_Get();
        ASSERT_NE(dev, nullptr);
        const std::vector<uint8_t> px = TEST_SaveFrame(dev, name);
        ASSERT_FALSE(px.empty());
        // A screen that shows anything at all is not one flat colour.
        bool varied = false;
        for (size_t i = 4; i < px.size() && !varied; i += 4)
            varied = px[i] != px[0] || px[i + 1] != px[1] || px[i + 2] != px[2];
        EXPECT_TRUE(varied) << name;
    }
};

}  // namespace

TEST_F(ModesScenario, TitlePlayersMapStagePauseAndBack) {
    REG_Create(APP_REGISTRY_KEY);
    ASSERT_TRUE(APP_InitPaths());
    SET_Reset();
    ASSERT_TRUE(APP_CreateWindow(nullptr));
    APP_InitModules();
    ASSERT_FALSE(appWindow.quit);
    APP_LoadGame();
    ASSERT_FALSE(appWindow.quit);
    ASSERT_EQ(modeState.current, GM_TITLE);
    // From here on the frames run on the test clock, 20 ms each, starting where real time stood.
    ticks = plat::GetCounter() * 1000 / plat::GetFrequency();
    plat::SetTestClock([this] { return ticks; }, 1000);
    frameTimer.lastCounter = (int64_t)ticks;
    frameTimer.pendingMs = 0;

    // No player yet: the title shows the player pages.
    EXPECT_EQ(modeState.showPlayerPages, 1);
    Frames(80);
    EXPECT_EQ(modeState.backdrop, 1.0f);
    Shot("modes_player_pages");

    // A player as the create page would make it.
    Player* p = PLR_New();
    ASSERT_NE(p, nullptr);
    std::u16string name = u"Tester";
    name.copy(p->name, PLR_NAME_SIZE - 1);
    playerState.current = p;
    modeState.showPlayerPages = 0;
    Frames(10);
    Shot("modes_title");

    // Play: a new player sees the intro, which a key skips to the map.
    Click(0.5f, 0.49f);
    ASSERT_EQ(modeState.current, GM_INTRO);
    EXPECT_EQ(modeState.introThenMap, 1);
    Frames(150);
    Shot("modes_intro");
    // On to the launch scene: the craft lifts off in the hangar.
    introState.introStep = 5;
    introState.introClock = 0;
    Frames(350);
    EXPECT_EQ(introState.introStep, 6);
    EXPECT_NE(introState.launchCraft, nullptr);
    EXPECT_GT(introState.launchLift, 0.0f);
    Shot("modes_launch");
    Key(VK_SPACE);
    EXPECT_EQ(modeState.pendingMode, GM_MAP);
    ASSERT_TRUE(RunUntil([] { return modeState.current == GM_MAP; }));
    Frames(60);
    Shot("modes_map");

    // Start the first stage from the map page.
    Click(0.62f, 0.90f);
    EXPECT_EQ(modeState.pendingMode, GM_LEVEL);
    EXPECT_STREQ(levelState.levelName, "L01");
    EXPECT_STREQ(modeState.tipPage, "PAG_TIP_FIRING");
    ASSERT_TRUE(RunUntil([] { return modeState.current == GM_LEVEL; }));
    Frames(30);
    Shot("modes_stage_tip");
    // A held button closes the tip once it has been up for 0.9 s.
    plat::PostMsg({WM_LBUTTONDOWN, 1, Where(0.5f, 0.5f)});
    ASSERT_TRUE(RunUntil([] { return modeState.tipPage[0] == 0; }, 200));
    plat::PostMsg({WM_LBUTTONUP, 0, Where(0.5f, 0.5f)});
    Frames(60);
    Shot("modes_stage");

    // Escape pauses through the backdrop.
    Key(VK_ESCAPE);
    EXPECT_EQ(modeState.pendingMode, GM_PAUSE);
    ASSERT_TRUE(RunUntil([] { return modeState.current == GM_PAUSE; }));
    Frames(20);
    Shot("modes_pause");

    // The pause page's main-menu button goes back to the title at once.
    Click(0.5f, 0.68f);
    EXPECT_EQ(modeState.current, GM_TITLE);
    Frames(60);
    Shot("modes_back_to_title");

    appWindow.quit = 1;
    PLR_Write(nullptr);
    APP_Shutdown();

    std::ifstream in(data + "/Moth Lantern/Tessavon/Log.txt");
    ASSERT_TRUE(in.good());
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    EXPECT_EQ(text.find("Could Not Find The CID"), std::string::npos) << text;
    EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
    EXPECT_NE(text.find("GameMode = 11"), std::string::npos);
    EXPECT_NE(text.find("GameMode = 10"), std::string::npos);
}
