// The whole program on the built content: start-up, frames in the main loop,
// the quit event, the exit steps. The log must show that every content ID the
// code asked for was found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../app/temp_folder.h"
#include "app/app.h"
#include "app/config.h"
#include "platform/platform.h"

TEST(Startup, RunsFramesOnTheBuiltContentAndQuitsCleanly) {
    TempFolder temp;
    const std::string data = temp.Str() + "/data", config = temp.Str() + "/config";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_TRUE(plat::Init());
    appWindow = AppWindow{};
    appConfig = AppConfig{};

    plat::PostQuitAfter(1500);
    const std::string program = std::string(TSV_BUILD_DIR) + "/tessavon";
    EXPECT_EQ(WinMain(nullptr, nullptr, program.c_str(), 1), 1);
    EXPECT_GT(APP_framesRun, 10u);

    std::ifstream in(data + "/Moth Lantern/Tessavon/Log.txt");
    ASSERT_TRUE(in.good());
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    EXPECT_EQ(text.find("Could Not Find The CID"), std::string::npos) << text;
    EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
    EXPECT_NE(text.find("Closing Log"), std::string::npos);
}
