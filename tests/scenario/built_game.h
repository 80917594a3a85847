// Scenario tests on the built content: the records of a program that has just
// started, the modules started on the GL device (SDL's offscreen driver), the
// archive loaded through the loader table with the particle row, text and
// fonts started and the level data set up as start-up does, and a fresh data
// folder of the test's own. Frames are saved for people to look at.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "../app/loader_table.h"
#include "../core/temp_folder.h"
#include "gl_frames.h"
#include "program_state.h"
#include "app/app.h"
#include "app/loaders.h"
#include "app/window.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/files.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/timer.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/rules.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/fonts.h"
#include "render/language.h"
#include "render/materials.h"
#include "render/particles.h"
#include "render/text.h"
#include "ui/modes.h"

struct BuiltGame : ::testing::Test {
    static constexpr int32_t kWidth = 640, kHeight = 480;
    LoaderTableGuard loaderTable;
    TempFolder temp;

    void SetUp() override {
        ASSERT_TRUE(plat::Init());
        TEST_ResetProgramRecords();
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
        LMO_AddFileType("PFX", PFX_LoaderHook, true);
        ASSERT_TRUE(LMO_LoadAll());
        TXT_Init();
        MAP_InitMaterials();
    }
    // The program's own end (sound, device, log), then the text it started.
    void TearDown() override {
        APP_Shutdown();
        FNT_Clear();
        LANG_Clear();
    }

    // Sets the test clock for one frame of dt seconds (10 ms unless given),
    // at the game speed the game modes set in the frame before.
    static void TickClock(float dt = 0.01f) {
        frameTimer.dt = dt;
        frameTimer.gameDt = dt * frameTimer.speed;
        frameTimer.prevGameTime = frameTimer.gameTime;
        frameTimer.gameTime += dt;
        appWindow.focus = 1;
    }

    // One game frame as the program runs it, drawn.
    static void Frame() {
        TickClock();
        APP_Frame();
    }

    // One game frame without drawing, for long runs: the program's frame
    // steps that move the world (the objects, the rules, and the level pass's
    // marks, scenery, blocks and spawners without its terrain and decals),
    // with what they queued to draw dropped. mouseDX and mouseDY stand for
    // this frame's mouse movement in fractions of the window; dt is the
    // frame's length.
    static void WorldFrame(float mouseDX = 0, float mouseDY = 0, float dt = 0.01f) {
        TickClock(dt);
        MEM_F_Reset();
        INP_UpdateMouse();
        INP_UpdateModifiers();
        inputState.deltaX = mouseDX;
        inputState.deltaY = mouseDY;
        TXT_Update();
        MODE_UpdateTimer();
        APP_UpdateWorld();
        GAME_Tick();
        modeState.shown = modeState.current;
        if (modeState.shown == GM_LEVEL) {
            MRK_Update();
            SCN_Draw();
            BLK_Update(false);
            SPAWN_Update();
        }
        MTL_DeviceReset();
        INP_EndFrame();
    }

    // Reads the back buffer and saves it as build/test-output/<name>.png.
    static std::vector<uint8_t> SaveFrame(const std::string& name, uint32_t* width = nullptr,
                                          uint32_t* height = nullptr) {
        return TEST_SaveFrame(DEV8_Get(), name, width, height);
    }
};
