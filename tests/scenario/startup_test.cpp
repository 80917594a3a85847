// The whole program on the built content: start-up, frames in the main loop,
// the quit event, the exit steps. The log must show that every content ID the
// code asked for was found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../app/loader_table.h"
#include "../core/temp_folder.h"
#include "program_state.h"
#include "test_env.h"
#include "app/app.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/registry.h"
#include "core/winmsg.h"
#include "platform/platform.h"

TEST(Startup, RunsFramesOnTheBuiltContentAndQuitsCleanly) {
    LoaderTableGuard loaderTable;
    TempFolder temp;
    const std::string data = temp.Str() + "/data";
    ScopedEnv dataHome("XDG_DATA_HOME", data);
    ScopedEnv configHome("XDG_CONFIG_HOME", temp.Str() + "/config");
    ASSERT_TRUE(plat::Init());
    TEST_ResetProgramRecords();

    // The splash sequence and the loading screen draw their own frames before
    // the main loop starts. The player clicks through the splash sequence: a
    // click in the corner every few clock readings, which skips one splash
    // screen each and hits nothing on the pages after them. The window closes
    // once the game has run 30 frames; the real-time timer is only a net.
    static uint64_t ticks = 0;
    plat::SetTestClock(
        [] {
            ticks += 100;
            if (ticks % 800 == 0) plat::PostMsg({WM_LBUTTONDOWN, 0, 0});
            if (ticks % 800 == 400) plat::PostMsg({WM_LBUTTONUP, 0, 0});
            return ticks;
        },
        1000);
    static uint64_t firstFrame;
    firstFrame = APP_framesRun;
    APP_frameHook = [] {
        if (APP_framesRun == firstFrame + 30) plat::PostMsg({WM_CLOSE, 0, 0});
    };
    plat::PostQuitAfter(120000);
    const std::string program = std::string(TSV_BUILD_DIR) + "/tessavon";
    EXPECT_EQ(WinMain(nullptr, nullptr, program.c_str(), 1), 1);
    plat::CancelQuitAfter();
    APP_frameHook = nullptr;
    plat::ClearTestClock();
    REG_Close();
    EXPECT_GE(APP_framesRun, firstFrame + 30);

    std::ifstream in(data + "/Moth Lantern/Tessavon/Log.txt");
    ASSERT_TRUE(in.good());
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    EXPECT_EQ(text.find("Could Not Find The CID"), std::string::npos) << text;
    EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
    EXPECT_NE(text.find("Closing Log"), std::string::npos) << text;
}
