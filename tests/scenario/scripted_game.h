// The whole program on the built content, scripted with window messages on
// the test clock: the real start-up, frames of the main loop 20 ms apart, the
// mouse and keys as the window would deliver them, and screens saved under
// build/test-output/. The data and settings folders are the test's own.
#pragma once
#include <gtest/gtest.h>

#include "gl_frames.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../app/loader_table.h"
#include "../core/temp_folder.h"
#include "../program_state.h"
#include "../test_env.h"
#include "app/app.h"
#include "app/window.h"
#include "audio/sound.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/files.h"
#include "core/registry.h"
#include "core/timer.h"
#include "core/winmsg.h"
#include "editor/editor.h"
#include "platform/cursor.h"
#include "platform/dev8.h"
#include "platform/platform.h"
#include "ui/modes.h"
#include "ui/players.h"
#include "ui/settings.h"

struct ScriptedGame : ::testing::Test {
    LoaderTableGuard loaderTable;
    TempFolder temp;
    std::string data = temp.Str() + "/data";
    ScopedEnv dataHome{"XDG_DATA_HOME", data};
    ScopedEnv configHome{"XDG_CONFIG_HOME", temp.Str() + "/config"};
    uint64_t ticks = 0;

    void SetUp() override {
        ASSERT_TRUE(plat::Init());
        // What a new process starts with (a test run may hold several).
        TEST_ResetProgramRecords();
        plat::SetFocusOverride(1);
        plat::SetCanWarpForTests(1);
    }
    void TearDown() override {
        REG_Close();
        plat::ClearTestClock();
        plat::SetFocusOverride(-1);
        plat::SetCanWarpForTests(-1);
    }

    // The start-up of the program up to its main loop; from there on the
    // frames run on the test clock, starting where real time stood.
    void StartProgram() {
        plat::ClearTestClock();  // the splash screens and the loading run on real time
        REG_Create(APP_REGISTRY_KEY);
        ASSERT_TRUE(APP_InitPaths());
        SET_Reset();
        ASSERT_TRUE(APP_CreateWindow(nullptr));
        APP_InitModules();
        ASSERT_FALSE(appWindow.quit);
        APP_LoadGame();
        ASSERT_FALSE(appWindow.quit);
        ticks = plat::GetCounter() * 1000 / plat::GetFrequency();
        plat::SetTestClock([this] { return ticks; }, 1000);
        frameTimer.lastCounter = (int64_t)ticks;
        frameTimer.pendingMs = 0;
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
