#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "../core/temp_folder.h"
#include "program_state.h"
#include "app/app.h"
#include "app/window.h"
#include "audio/dsound.h"
#include "audio/sound.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/files.h"
#include "core/input.h"
#include "core/log.h"
#include "core/registry.h"
#include "core/timer.h"
#include "core/wide.h"
#include "core/winmsg.h"
#include "platform/platform.h"
#include "platform/recording_device.h"
#include "render/device.h"
#include "render/renderstate.h"

namespace {

struct WindowFixture : ::testing::Test {
    void SetUp() override {
        appWindow = AppWindow{};
        deviceState = DeviceState{};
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

// The main loop itself, after the modules have started on a recording device
// and a sound mixer without a device. Every reading of the test clock is 11 ms after the last, so
// each pass of the loop finds a frame due; after 1000 readings the clock
// closes the window, so that a loop which never gets to its frames still ends.
namespace {
struct MainLoopTest : WindowFixture {
    RecordingDevice rec;
    uint64_t now = 1000000;
    int readings = 0;
    static inline uint64_t start = 0;
    static inline int frameWhileInactive = 0;

    void SetUp() override {
        WindowFixture::SetUp();
        TEST_ResetProgramRecords();
        SoundManager::manualMixer = true;
        rec.Install();
        APP_InitModules();
        ASSERT_EQ(deviceState.device, &rec);
        ASSERT_TRUE(appWindow.active && appWindow.renderReady);
        plat::SetTestClock(
            [this] {
                if (++readings == 1000) Post(WM_CLOSE);
                return now += 11000;
            },
            1000000);
        TIMER_Reset();
        start = APP_framesRun;
        frameWhileInactive = 0;
    }
    void TearDown() override {
        APP_frameHook = nullptr;
        APP_Shutdown();
        SoundManager::manualMixer = false;
        TEST_ResetProgramRecords();
        rec.Uninstall();
        WindowFixture::TearDown();
    }
    static uint64_t Frames() { return APP_framesRun - start; }
};
}  // namespace

TEST_F(MainLoopTest, MinimiseStopsFramesUntilRestore) {
    // Five frames run, then the window is minimised; the pump waits for the
    // next message, which restores it; five more frames and it closes (the
    // pass that takes the close still runs its frame).
    APP_frameHook = [] {
        if (!appWindow.active) ++frameWhileInactive;
        if (Frames() == 5) Post(WM_SIZE, SIZE_MINIMIZED);
        if (Frames() == 10) Post(WM_CLOSE);
    };
    int waits = 0;
    uint64_t framesWhenWaiting = 0;
    plat::SetWaitHook([&](plat::Msg& m) {
        ++waits;
        framesWhenWaiting = Frames();
        EXPECT_EQ(appWindow.active, 0);
        m = {WM_SIZE, SIZE_RESTORED, 0};
        return true;
    });
    EXPECT_EQ(APP_MainLoop(), 1);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(framesWhenWaiting, 5u);
    EXPECT_EQ(Frames(), 11u);
    EXPECT_EQ(frameWhileInactive, 0);
    EXPECT_EQ(appWindow.active, 1);
    EXPECT_LT(readings, 1000) << "the window closed by the frames, not by the clock";
}

TEST_F(MainLoopTest, MainLoopRunsNoFrameWhileNotReady) {
    // Each case passes the loop until the clock closes the window. The sound
    // update comes after the ready test and before the device test and the
    // single-step gate: it sets the master level (full in a running frame, 0
    // once the device is lost or quit is set), which stays at 0.5 where no
    // pass reaches it.
    struct Case {
        const char* what;
        uint8_t renderReady, stepMode;
        DevResult device;
        bool frames, soundUpdates;
    };
    const Case cases[] = {
        {"ready", 1, 0, D3D_OK, true, true},
        {"not ready for drawing", 0, 0, D3D_OK, false, false},
        {"device lost", 1, 0, D3DERR_DEVICELOST, false, true},
        {"single step without a step", 1, 1, D3D_OK, false, true},
    };
    static float masterInFrame;  // the highest level a frame ran with
    masterInFrame = -1;
    APP_frameHook = [] { masterInFrame = std::max(masterInFrame, soundState.masterLevel); };
    plat::SetWaitHook([](plat::Msg&) { return false; });  // never reached while active
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        appWindow.quit = 0;
        appWindow.renderReady = c.renderReady;
        appWindow.stepMode = c.stepMode;
        rec.cooperativeLevel = c.device;
        readings = 0;
        start = APP_framesRun;
        soundState.masterLevel = 0.5f;
        EXPECT_EQ(APP_MainLoop(), 1);
        EXPECT_GE(readings, 1000) << "only the clock ends it";
        EXPECT_EQ(Frames() > 0, c.frames);
        EXPECT_EQ(soundState.masterLevel != 0.5f, c.soundUpdates);
        if (c.frames) {
            EXPECT_EQ(masterInFrame, 1.0f);
        }
    }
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
    // The signed delta in the high word of wParam gives the turn the next
    // frame reads; a zero delta counts as a turn down.
    struct Case {
        int16_t delta;
        int32_t wheel;
    };
    for (const Case c : {Case{120, 1}, Case{1, 1}, Case{-120, -1}, Case{0, -1}}) {
        INP_ResetForTests();
        EXPECT_EQ(APP_WndProc(nullptr, WM_MOUSEWHEEL, (uint64_t)(uint16_t)c.delta << 16, 0), 0);
        INP_UpdateMouse();
        EXPECT_EQ(inputState.wheel, c.wheel) << "delta " << c.delta;
    }
    INP_ResetForTests();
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
    // A start-up step that sets quit ends WinMain with 0 and no shutdown. The
    // steps before the window open the registry and the log in the folders of
    // the test run's own home.
    appWindow = AppWindow{};
    appWindow.quit = 1;
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_TRUE(LOG_IsOpen()) << "no shutdown closed the log";
    LOG_Close(false);
    REG_Close();
    appConfig = AppConfig{};
    appPaths = AppPaths{};
    appWindow = AppWindow{};
}
