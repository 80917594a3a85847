/*
 * Checks how the render device is started, reset, lost, restored, cleared and given a viewport,
 * with a recording device standing in for the real one. DEV_Init creates the device and DEV_Begin
 * then resets it and places the window, so tests of later behaviour go through Start first.
 * Settings go in through the shared appConfig, and results are read from appWindow, deviceState
 * and the recorded calls. The fixture puts those records back to their defaults before each test,
 * and catches message boxes and clipboard writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/log_capture.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/log.h"
#include "core/timer.h"
#include "core/wide.h"
#include "../core/temp_folder.h"
#include "../core/told.h"
#include "platform/recording_device.h"
#include "platform/system.h"
#include "render/device.h"
#include "render/renderstate.h"

namespace {

struct DeviceTest : ::testing::Test {
    RecordingDevice rec;
    TempFolder data;
    std::vector<std::string> boxes;  // what the player is told
    void SetUp() override {
        rec.Install();
        RS_ResetForTests();
        appWindow = AppWindow{};
        appConfig = AppConfig{};
        deviceState = DeviceState{};
        frameTimer = FrameTimer{};
        // The data folder has to be set before LOG_Open, because the log is written there and
        // Log() reads it back from the same temporary folder.
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, data.Wide().c_str());
        LOG_Open();
        APP_ResetErrorsForTests();
        // The hook keeps the text and answers at once, so no dialog waits for a click. It captures
        // the fixture, so TearDown must remove it before the fixture is destroyed.
        plat::SetMessageBoxHook([this](plat::BoxIcon, bool, const char*, const char* text) {
            boxes.push_back(text);
            return (int)plat::BOX_CANCEL;
        });
        plat::SetClipboardHook([](const char*) { return plat::ClipResult::Ok; });
    }
    // The log is closed here, while the temporary folder still exists; the folder is a member and
    // goes away after TearDown has run.
    void TearDown() override {
        rec.Uninstall();
        deviceState = DeviceState{};
        appWindow = AppWindow{};
        LOG_Close(false);
        plat::SetMessageBoxHook(nullptr);
        plat::SetClipboardHook(nullptr);
        APP_ResetErrorsForTests();
    }
    bool Told(const std::string& what) const { return AnyHolds(boxes, what); }
    std::string Log() const { return LogText(data.path); }
    // Clearing the calls after DEV_Init lets the tests count from zero. A failed ASSERT leaves
    // this helper but not the test that called it.
    void Start() {
        ASSERT_TRUE(DEV_Init());
        rec.ClearCalls();
    }
};

TEST_F(DeviceTest, ChooseWindowSizeFitsTheDesktop) {
    // dw and dh are the desktop, w and h the configured size. A window must be smaller than the
    // desktop on both axes, or a standard size that fits replaces it: 800 x 600 does not fit on
    // 700 x 500, so 640 x 480 is taken, and on 600 x 400 it comes down to 320 x 200.
    const struct {
        int32_t dw, dh, w, h, wantW, wantH;
    } cases[] = {
        {1024, 768, 640, 480, 800, 600},     // below 800 x 600 on a big desktop
        {1024, 768, 1024, 768, 800, 600},    // equal to the desktop
        {1024, 768, 1000, 700, 1000, 700},   // strictly smaller stays
        {1280, 1024, 1280, 900, 800, 600},   // as wide as the desktop
        {700, 500, 800, 600, 640, 480},
        {600, 400, 800, 600, 320, 200},
        {300, 200, 1024, 768, 1024, 768},    // desktop under 320 x 200: unchanged
    };
    for (const auto& c : cases) {
        appConfig.windowed = 1;
        appConfig.width = c.w, appConfig.height = c.h;
        DEV_ChooseWindowSize(c.dw, c.dh);
        EXPECT_EQ(appConfig.width, c.wantW) << c.dw << "x" << c.dh << " " << c.w << "x" << c.h;
        EXPECT_EQ(appConfig.height, c.wantH) << c.dw << "x" << c.dh << " " << c.w << "x" << c.h;
    }
    // The same 640 x 480 on the same desktop became 800 x 600 in the first case above, so the
    // windowed flag alone makes the difference.
    appConfig.windowed = 0;
    appConfig.width = 640, appConfig.height = 480;
    DEV_ChooseWindowSize(1024, 768);  // full screen keeps any size
    EXPECT_EQ(appConfig.width, 640);
}

TEST_F(DeviceTest, InitCreatesAWindowed640DeviceAndCopiesTheCardName) {
    rec.description = "Card X";
    ASSERT_TRUE(DEV_Init());
    const auto made = rec.Calls(Dev8Op::CreateDevice);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].a, 640u);
    EXPECT_EQ(made[0].b, 480u);
    EXPECT_EQ(made[0].c, 1u);
    EXPECT_EQ(rec.lastReset.AutoDepthStencilFormat, (uint32_t)D3DFMT_D16);
    EXPECT_EQ(rec.lastReset.SwapEffect, (uint32_t)D3DSWAPEFFECT_COPY_VSYNC);
    EXPECT_STREQ(deviceState.cardName, "Card X");
    // The recorder acts as the device it creates, so the current device is the recorder itself.
    EXPECT_EQ(DEV8_Get(), &rec);
    EXPECT_EQ(rec.Count(Dev8Op::GetDeviceCaps), 1);
}

TEST_F(DeviceTest, InitFailuresAreFatal) {
    // Each case names the one result of the recorder that is made to fail. The expected texts stop
    // at the opening bracket, where the details of the error begin.
    const struct {
        DevResult RecordingDevice::*field;
        const char* told;
    } cases[] = {
        {&RecordingDevice::displayModeResult, "DEV_Init : Could read the display mode.("},
        {&RecordingDevice::identifierResult, "DEV_Init : Could not get the adpater info.("},
        {&RecordingDevice::createDeviceResult, "Could not create the OpenGL device. ("},
    };
    for (const auto& c : cases) {
        RecordingDevice failing;
        failing.Install();
        failing.*c.field = DEV_E_FAIL;
        // The case before left quit set and an error reported. Both are cleared, or the checks
        // below could pass on old values.
        appWindow = AppWindow{};
        deviceState = DeviceState{};
        APP_ResetErrorsForTests();
        boxes.clear();
        EXPECT_FALSE(DEV_Init());
        EXPECT_EQ(appWindow.quit, 1);
        EXPECT_EQ(deviceState.device, nullptr);
        EXPECT_TRUE(Told(c.told)) << c.told;
        // Without a device, DEV_Begin has to refuse as well.
        EXPECT_FALSE(DEV_Begin());
    }
    // Unreadable caps are only logged.
    RecordingDevice noCaps;
    noCaps.Install();
    noCaps.capsResult = DEV_E_FAIL;
    appWindow = AppWindow{};
    deviceState = DeviceState{};
    EXPECT_TRUE(DEV_Init());
    EXPECT_EQ(appWindow.quit, 0);
}

TEST_F(DeviceTest, FullScreenStartResetsTwiceAndKeepsTheConfiguredSize) {
    appConfig.width = 640, appConfig.height = 480;  // would become 800 x 600 in a window
    appConfig.windowed = 0;
    Start();
    ASSERT_TRUE(DEV_Begin());
    const auto resets = rec.Calls(Dev8Op::Reset);
    // For a Reset, a and b are the size, c the windowed flag, d the swap effect and e the
    // back-buffer count. The windowed pass uses 800 x 600, and the configured 640 x 480 has to
    // survive it for the second pass.
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[0].c, 1u);  // windowed first
    EXPECT_EQ(resets[0].a, 800u);
    EXPECT_EQ(resets[1].c, 0u);
    EXPECT_EQ(resets[1].a, 640u);
    EXPECT_EQ(resets[1].b, 480u);
    EXPECT_EQ(resets[1].d, (uint32_t)D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(resets[1].e, 0u);  // one buffer
    EXPECT_EQ(appConfig.windowed, 0);
    EXPECT_EQ(appWindow.style, DEV_STYLE_FULLSCREEN);
    EXPECT_EQ(appWindow.active, 1);
    EXPECT_EQ(appWindow.renderReady, 1);
    // The window covers the screen and the cursor goes to its middle.
    const auto placed = rec.Calls(Dev8Op::PlaceWindow);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].a, DEV_STYLE_FULLSCREEN);
    const auto cursor = rec.Calls(Dev8Op::SetCursorPos);
    // The middle is that of the 1024 x 768 desktop, not of the 640 x 480 picture, which would give
    // 320 and 240.
    EXPECT_EQ(cursor.back().a, 512u);
    EXPECT_EQ(cursor.back().b, 384u);
}

// A size larger than the device's largest texture (4096 on the recording
// device) is brought down to it before the reset, and the log names it.
TEST_F(DeviceTest, SizesAreHeldToWhatTheDeviceCanMake) {
    LogCapture log;
    appConfig.windowed = 0;
    // Both axes are over the limit by very different amounts, the width being the largest 32-bit
    // signed value. Each is cut to 4096 separately, without keeping the shape, and the reduced
    // size is written back to the configuration.
    appConfig.width = 2147483647, appConfig.height = 5000;
    appConfig.xOffset = appConfig.yOffset = 65536;
    Start();
    ASSERT_TRUE(DEV_Begin());
    const auto resets = rec.Calls(Dev8Op::Reset);
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[1].a, 4096u);
    EXPECT_EQ(resets[1].b, 4096u);
    EXPECT_EQ(appConfig.width, 4096);
    const std::string text = log.Text();
    EXPECT_NE(text.find("WIDTH 2147483647 is larger than the device can make; 4096 is used"), std::string::npos)
        << text;
    EXPECT_NE(text.find("HEIGHT 5000 is larger than the device can make; 4096 is used"), std::string::npos);
}

TEST_F(DeviceTest, WindowedStartCentresTheWindowWithTheOffsets) {
    appConfig.windowed = 1;
    appConfig.width = 800, appConfig.height = 600;
    appConfig.xOffset = 10, appConfig.yOffset = -4;
    Start();
    ASSERT_TRUE(DEV_Begin());
    ASSERT_EQ(rec.Count(Dev8Op::Reset), 1);
    const auto placed = rec.Calls(Dev8Op::PlaceWindow);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].a, DEV_STYLE_WINDOWED);
    // The recorder stores unsigned values, so positions are cast back to signed before comparing.
    // The left edge is 512 - 400 + 10 = 122 and the top is 384 - 300 - 4 = 80; the cursor then
    // goes to the window's middle at 522, 380.
    EXPECT_EQ((int32_t)placed[0].b, 1024 / 2 - 400 + 10);
    EXPECT_EQ((int32_t)placed[0].c, 768 / 2 - 300 - 4);
    EXPECT_EQ(placed[0].d, 800u);
    EXPECT_EQ(placed[0].e, 600u);
    const auto cursor = rec.Calls(Dev8Op::SetCursorPos);
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ((int32_t)cursor[0].a, 122 + 400);
    EXPECT_EQ((int32_t)cursor[0].b, 80 + 300);

    // Leaving full screen from a window changes nothing; from full screen it resets.
    SetToWindowed();
    EXPECT_EQ(rec.Count(Dev8Op::Reset), 1);
    // Setting the flag by hand is enough to pose as full screen, since SetToWindowed decides by
    // appConfig.windowed.
    appConfig.windowed = 0;
    SetToWindowed();
    EXPECT_EQ(rec.Count(Dev8Op::Reset), 2);
    EXPECT_EQ(appConfig.windowed, 1);
}

TEST_F(DeviceTest, ResetStartsTheStateCacheAfresh) {
    Start();
    RS_Set(D3DRS_ZENABLE, 1);
    ASSERT_TRUE(DEV_Reset("Options:800"));
    // The cache drops a state that already has the wanted value. After a reset the device has lost
    // its states, so the same value must be sent again; a cache that was kept would leave the
    // count at 1.
    RS_Set(D3DRS_ZENABLE, 1);
    EXPECT_EQ(rec.CountState(D3DRS_ZENABLE), 2);
}

TEST_F(DeviceTest, FailedResetIsFatalUnlessQuitting) {
    Start();
    rec.resetResult = D3DERR_INVALIDCALL;
    // Both flags start at 1 so that their fall to 0 is visible. The failed reset also returns
    // before it places the window.
    appWindow.active = appWindow.renderReady = 1;
    EXPECT_FALSE(DEV_Reset("Options:FullScreen"));
    EXPECT_TRUE(Told("DEV_Reset (from Options:FullScreen) : Could not reset the OpenGL device. ("));
    EXPECT_EQ(appWindow.quit, 1);
    EXPECT_EQ(appWindow.active, 0);
    EXPECT_EQ(appWindow.renderReady, 0);
    EXPECT_EQ(rec.Count(Dev8Op::PlaceWindow), 0);

    // While quitting the failure is only logged and the reset goes on. (The
    // report closed the log to copy it.)
    LOG_Reopen();
    boxes.clear();
    // The first failure set quit, and that puts this call on the quitting path. It still returns
    // false, although the window is placed and both flags are set again.
    EXPECT_FALSE(DEV_Reset("SetToWindowed"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(Log().find("DEV_Reset (from SetToWindowed) : Could not reset the OpenGL device. ("), std::string::npos);
    EXPECT_EQ(rec.Count(Dev8Op::PlaceWindow), 1);
    EXPECT_EQ(appWindow.active, 1);
    EXPECT_EQ(appWindow.renderReady, 1);
}

TEST_F(DeviceTest, TestRestoreSkipsLostFramesAndResetsWhenItCan) {
    Start();
    appConfig.windowed = 1;
    rec.cooperativeLevel = D3DERR_DEVICELOST;
    // A lost device cannot be reset yet, so repeated calls just report that the frame should be
    // skipped.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(TestRestore());
        EXPECT_TRUE(DEV_IsLost());
    }
    EXPECT_EQ(deviceState.lostState, 1);
    EXPECT_EQ(rec.Count(Dev8Op::Reset), 0);

    rec.cooperativeLevel = D3DERR_DEVICENOTRESET;
    // Even when the reset succeeds the call returns false. Drawing starts again once the device
    // itself reports D3D_OK, which the recorder does when the test says so.
    EXPECT_FALSE(TestRestore());
    EXPECT_FALSE(TestRestore());
    EXPECT_EQ(deviceState.lostState, 2);
    EXPECT_EQ(rec.Count(Dev8Op::Reset), 2);  // a reset on every such call

    // Any other failure skips the frame too, but leaves lostState at the value it had.
    rec.cooperativeLevel = DEV_E_FAIL;
    EXPECT_FALSE(TestRestore());
    EXPECT_EQ(deviceState.lostState, 2);

    rec.cooperativeLevel = D3D_OK;
    EXPECT_TRUE(TestRestore());
    EXPECT_FALSE(DEV_IsLost());
    EXPECT_EQ(deviceState.lostState, 0);
}

TEST_F(DeviceTest, ClearColoursDepthOnlyAndHoles) {
    Start();
    struct Case {
        uint8_t holes;
        float gameTime;
        int withDepth, r, g, b;
        int calls;
        uint32_t flags, colour;
    };
    // A negative channel means no colour clear, and without depth either no call is made.
    // Otherwise the channels are packed behind a full alpha: 10, 20, 30 gives 0xFF0A141E. With
    // testForHoles the given colour is replaced by one chosen from the game time: yellow at 0.05,
    // magenta at 0.15 and yellow again at 0.25.
    const Case cases[] = {
        {0, 0, 1, 10, 20, 30, 1, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0A141Eu},
        {0, 0, 0, 255, 0, 0, 1, D3DCLEAR_TARGET, 0xFFFF0000u},
        {0, 0, 1, -1, 0, 0, 1, D3DCLEAR_ZBUFFER, 0xFF000000u},
        {0, 0, 0, 0, -1, 0, 0, 0, 0},
        {1, 0.05f, 1, 0, 0, 0, 1, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFF00u},  // yellow
        {1, 0.15f, 0, 0, 0, 0, 1, D3DCLEAR_TARGET, 0xFFFF00FFu},                     // magenta
        {1, 0.25f, 0, 9, 9, 9, 1, D3DCLEAR_TARGET, 0xFFFFFF00u},
        {1, 0.15f, 1, 0, 0, -1, 1, D3DCLEAR_ZBUFFER, 0xFF000000u},  // depth only stays depth only
    };
    for (const Case& c : cases) {
        rec.ClearCalls();
        appConfig.testForHoles = c.holes;
        frameTimer.gameTime = c.gameTime;
        DEV_Clear(c.withDepth, c.r, c.g, c.b);
        const auto clears = rec.Calls(Dev8Op::Clear);
        ASSERT_EQ((int)clears.size(), c.calls) << c.r << "," << c.g << "," << c.b;
        // With no call recorded there is no clears[0] to look at.
        if (!c.calls) continue;
        EXPECT_EQ(clears[0].a, c.flags);
        EXPECT_EQ(clears[0].b, c.colour);
        EXPECT_EQ(clears[0].f, 1.0f);
    }
}

TEST_F(DeviceTest, ViewportDefaultsToTheBackBufferSize) {
    Start();
    // The size is changed after the device was started, so the -1 defaults have to be read from
    // appConfig at the time of the call. Each axis falls back separately, as 320 with -1 shows
    // below.
    appConfig.width = 1024, appConfig.height = 768;
    DEV_SetViewport(-1, -1);
    EXPECT_EQ(deviceState.viewport.Width, 1024u);
    EXPECT_EQ(deviceState.viewport.Height, 768u);
    EXPECT_EQ(rec.viewport.Height, 768u);
    DEV_SetViewport(320, -1);
    EXPECT_EQ(rec.viewport.Width, 320u);
    EXPECT_EQ(rec.viewport.Height, 768u);
    EXPECT_EQ(rec.viewport.MaxZ, 1.0f);
}

}  // namespace
