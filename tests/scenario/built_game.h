// Scenario tests on the built content: the modules started on the GL device
// (SDL's offscreen driver), the archive loaded, the level data set up, and a
// fresh data folder of the test's own. Frames are saved for people to look at.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "../app/temp_folder.h"
#include "gl_frames.h"
#include "core/appwindow.h"
#include "app/app.h"
#include "core/archive.h"
#include "app/loaders.h"
#include "core/config.h"
#include "core/files.h"
#include "app/window.h"
#include "game/levelmap.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"

struct BuiltGame : ::testing::Test {
    static constexpr int32_t kWidth = 640, kHeight = 480;
    TempFolder temp;

    void SetUp() override {
        ASSERT_TRUE(plat::Init());
        appWindow = AppWindow{};
        appConfig = AppConfig{};
        appConfig.windowed = 1;
        appConfig.width = kWidth;
        appConfig.height = kHeight;
        // No sound device: its thread runs on real time, and what the music
        // draws from the shared random generator would make runs differ.
        appConfig.noSound = 1;
        const std::u16string dir = temp.Wide();
        dir.copy(appPaths.dataDir, 511);
        appPaths.dataDir[dir.size()] = 0;
        ASSERT_TRUE(APP_CreateWindow(nullptr));
        APP_InitModules();
        ASSERT_FALSE(appWindow.quit);
        ASSERT_TRUE(LMO_FindArchives());
        ASSERT_TRUE(LMO_LoadAll());
        MAP_InitMaterials();
    }

    // Reads the back buffer and saves it as build/test-output/<name>.png.
    static std::vector<uint8_t> SaveFrame(const std::string& name, uint32_t* width = nullptr,
                                          uint32_t* height = nullptr) {
        return TEST_SaveFrame(DEV8_Get(), name, width, height);
    }
};
