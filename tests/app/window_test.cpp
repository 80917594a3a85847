#include <gtest/gtest.h>

#include "app/app.h"
#include "app/input.h"
#include "app/timer.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "platform/platform.h"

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

// The main loop sleeps between frames in this wait: a message already queued
// ends it at once and is still there for the pump; under a test clock it never sleeps.
TEST_F(WindowFixture, WaitingForAMessageEndsWhenOneIsQueued) {
    appWindow.active = 1;
    Post(WM_MOVE, 0, MAKELPARAM_XY(30, 40));
    EXPECT_TRUE(plat::WaitForMsg(5000.0f));
    APP_PumpMessages();
    EXPECT_EQ(appWindow.windowX, 30);
    uint64_t now = 1000000;
    plat::SetTestClock([&now] { return now; }, 1000000);
    EXPECT_FALSE(plat::WaitForMsg(5000.0f));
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

TEST(Spine, StopsAtStartUpWhenQuitIsSet) {
    // A start-up step that sets quit ends WinMain with 0 and no shutdown.
    appWindow = AppWindow{};
    appWindow.quit = 1;
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    appWindow = AppWindow{};
}
