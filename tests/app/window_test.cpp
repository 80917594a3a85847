#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/appwindow.h"
#include "app/app.h"
#include "core/config.h"
#include "core/files.h"
#include "core/input.h"
#include "core/timer.h"
#include "app/window.h"
#include "core/wide.h"
#include "core/winmsg.h"
#include "platform/platform.h"
#include "platform/recording_device.h"
#include "render/device.h"
#include "render/renderstate.h"
#include "temp_folder.h"

namespace {

struct WindowFixture : ::testing::Test {
    void SetUp() override {
        appWindow = AppWindow{};
        inputState = InputState{};
        plat::ClearMessages();
        plat::SetWaitHook(nullptr);
        plat::SetFocusOverride(1);
    }
    void TearDown() override {
        plat::ClearMessages();
        plat::SetWaitHook(nullptr);
        plat::SetFocusOverride(-1);
        plat::ClearTestClock();
        appWindow = AppWindow{};
    }
    static void Post(uint32_t msg, uint64_t w = 0, int64_t l = 0) { plat::PostMsg({msg, w, l}); }
};

}  // namespace

TEST_F(WindowFixture, CloseSetsQuit) {
    appWindow.active = 1;
    Post(WM_CLOSE);
    APP_PumpMessages();
    EXPECT_EQ(appWindow.quit, 1);
}

TEST_F(WindowFixture, AcceleratorsConsumeF1AndF2AndAltF4Quits) {
    appWindow.active = 1;
    appWindow.accelerators = APP_LoadAccelerators();
    Post(WM_KEYDOWN, VK_F1);
    Post(WM_KEYDOWN, VK_F2);
    Post(WM_KEYDOWN, 'A');
    APP_PumpMessages();
    EXPECT_EQ(inputState.pressed[VK_F1], 0);
    EXPECT_EQ(inputState.pressed[VK_F2], 0);
    EXPECT_EQ(inputState.pressed[(int)'A'], 1);
    EXPECT_EQ(appWindow.quit, 0);

    // System keys (Alt combinations, F10) never reach the input record.
    Post(WM_SYSKEYDOWN, 'X', KEY_ALT_FLAG);
    Post(WM_SYSKEYDOWN, VK_F10);
    APP_PumpMessages();
    EXPECT_EQ(inputState.held[(int)'X'], 0);
    EXPECT_EQ(inputState.held[VK_F10], 0);

    Post(WM_SYSKEYDOWN, VK_F4, KEY_ALT_FLAG);
    APP_PumpMessages();
    EXPECT_EQ(appWindow.quit, 1);
}

TEST_F(WindowFixture, AltF4QuitsBeforeTheAcceleratorsAreLoaded) {
    appWindow.active = 1;
    Post(WM_SYSKEYDOWN, VK_F4, KEY_ALT_FLAG);
    APP_PumpMessages();
    EXPECT_EQ(appWindow.quit, 1);
}

TEST_F(WindowFixture, MinimiseStopsFramesUntilRestore) {
    // The application runs, is minimised, and waits in the pump until restored.
    appWindow.active = 1;
    appWindow.renderReady = 1;
    uint64_t now = 1000000;
    plat::SetTestClock([&now] { return now; }, 1000000);
    TIMER_Reset();

    int waits = 0;
    uint64_t framesWhenWaiting = 0;
    plat::SetWaitHook([&](plat::Msg& m) {
        ++waits;
        framesWhenWaiting = APP_framesRun;
        now += 500000;  // half a second passes while minimised
        m = {WM_SIZE, SIZE_RESTORED, 0};
        return true;
    });

    const uint64_t start = APP_framesRun;
    // Run a few frames, then minimise, then let the loop go on until it quits.
    int passes = 0;
    while (!appWindow.quit && passes < 200) {
        ++passes;
        now += 11000;
        if (passes == 5) Post(WM_SIZE, SIZE_MINIMIZED);
        if (passes == 10) Post(WM_CLOSE);
        APP_PumpMessages();
        if (!TIMER_Update()) continue;
        if (!appWindow.active || !appWindow.renderReady) continue;
        APP_Frame();
    }
    EXPECT_EQ(appWindow.quit, 1);
    EXPECT_EQ(waits, 1);
    // Frames ran before the minimise and again after the restore.
    EXPECT_GT(framesWhenWaiting, start);
    EXPECT_GT(APP_framesRun, framesWhenWaiting);
    EXPECT_EQ(appWindow.active, 1);
}

TEST_F(WindowFixture, MainLoopRunsNoFrameWhileNotReady) {
    uint64_t now = 1000000;
    plat::SetTestClock([&now] { return now; }, 1000000);
    TIMER_Reset();
    appWindow.active = 1;
    appWindow.renderReady = 0;
    int pass = 0;
    // The wait hook is never reached while active; quit after some passes.
    plat::SetWaitHook([](plat::Msg&) { return false; });
    const uint64_t start = APP_framesRun;
    while (!appWindow.quit) {
        now += 20000;
        if (++pass == 20) Post(WM_CLOSE);
        APP_PumpMessages();
        if (!TIMER_Update()) continue;
        if (!appWindow.active || !appWindow.renderReady) continue;
        APP_Frame();
    }
    EXPECT_EQ(APP_framesRun, start);
    EXPECT_EQ(APP_MainLoop(), 1);  // quit is set: the loop returns 1 at once
}

TEST_F(WindowFixture, MessagesUpdateTheWindowFlags) {
    appWindow.active = 1;
    Post(WM_MOVE, 0, MAKELPARAM_XY(120, 45));
    APP_PumpMessages();
    EXPECT_EQ(appWindow.windowX, 120);
    EXPECT_EQ(appWindow.windowY, 45);

    Post(WM_ENTERSIZEMOVE);
    APP_PumpMessages();
    EXPECT_EQ(appWindow.focus, 0);

    // The pump recomputes focus from the platform focus and the active flag.
    APP_PumpMessages();
    EXPECT_EQ(appWindow.focus, 1);
    plat::SetFocusOverride(0);
    APP_PumpMessages();
    EXPECT_EQ(appWindow.focus, 0);

    // The caption double-click form of maximise does nothing.
    EXPECT_EQ(APP_WndProc(nullptr, WM_SYSCOMMAND, SC_MAXIMIZE_CAPTION, 0), 1);
}

TEST_F(WindowFixture, WheelDirection) {
    // A zero delta counts as a turn down, as the window procedure reads it.
    EXPECT_EQ(APP_WndProc(nullptr, WM_MOUSEWHEEL, (uint64_t)(uint16_t)120 << 16, 0), 0);
    EXPECT_EQ(APP_WndProc(nullptr, WM_MOUSEWHEEL, 0, 0), 0);
}

// Maximising a windowed game switches it to full screen at the configured size
// and saves that in "Settings.txt"; the window itself is never maximised.
// Maximising in full screen does nothing.
TEST_F(WindowFixture, MaximiseSwitchesToFullScreenAndSavesTheSettings) {
    RecordingDevice rec;
    rec.Install();
    RS_ResetForTests();
    TempFolder data;
    WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, data.Wide().c_str());
    appConfig = AppConfig{};
    appConfig.windowed = 1;
    appConfig.width = 640, appConfig.height = 480;
    deviceState = DeviceState{};
    ASSERT_TRUE(DEV_Init());
    ASSERT_TRUE(DEV_Begin());
    rec.ClearCalls();

    EXPECT_EQ(APP_WndProc(nullptr, WM_SYSCOMMAND, SC_MAXIMIZE, 0), 1);
    EXPECT_EQ(appConfig.windowed, 0);
    ASSERT_EQ(rec.Count(Dev8Op::Reset), 1);
    EXPECT_FALSE(rec.lastReset.Windowed);
    EXPECT_EQ(rec.lastReset.BackBufferWidth, 800u);  // the windowed size chosen at the start
    EXPECT_EQ(rec.lastReset.BackBufferHeight, 600u);
    EXPECT_EQ(appWindow.active, 1);
    const std::filesystem::path settings = data.path / "Settings.txt";
    std::ifstream in(settings, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "#WINDOWED(0)\n#WIDTH(800)\n#HEIGHT(600)\n");
    in.close();

    std::filesystem::remove(settings);
    rec.ClearCalls();
    EXPECT_EQ(APP_WndProc(nullptr, WM_SYSCOMMAND, SC_MAXIMIZE, 0), 1);
    EXPECT_EQ(rec.Count(Dev8Op::Reset), 0);
    EXPECT_FALSE(std::filesystem::exists(settings));

    rec.Uninstall();
    deviceState = DeviceState{};
    appConfig = AppConfig{};
}

TEST(Spine, StopsAtStartUpWhenQuitIsSet) {
    // A start-up step that sets quit ends WinMain with 0 and no shutdown.
    appWindow = AppWindow{};
    appWindow.quit = 1;
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    appWindow = AppWindow{};
}
