// Baddies in a real stage: the real start-up on the built content, a stage
// from the archive, whole game frames at 100 frames a second. The scroll is
// moved close to a stage's baddies and to its boss; killing the boss must
// lead through the level-end sequence to the stage-complete screen. Frames
// are saved under build/test-output/.
#include <gtest/gtest.h>

#include "built_game.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/window.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/files.h"
#include "core/timer.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "game/spawners.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/device.h"
#include "ui/modes.h"

namespace {

struct BaddiesPlay : BuiltGame {


    static void Frame() {
        frameTimer.dt = 0.01f;
        frameTimer.gameDt = 0.01f;
        frameTimer.speed = 1;
        frameTimer.prevGameTime = frameTimer.gameTime;
        frameTimer.gameTime += 0.01f;
        appWindow.focus = 1;
        APP_Frame();
    }


    static void StartStage(int32_t stage, const char* level) {
        gameState.stage = stage;
        gameState.difficulty = 0;
        gameState.checkpointRow = 5;
        gameState.checkpointStage = -1;
        ASSERT_TRUE(LEV_Load(level));
        GAME_StartLevel(false, true);
        MODE_Set(GM_LEVEL);
        ASSERT_NE(gameState.craft, nullptr);
        for (int i = 0; i < 130; ++i) Frame();  // fly-in and hold
    }

    static const Spawner* FirstOf(const char* type) {
        for (int32_t i = 0; i < spawnerTable.count; ++i)
            if (spawnerTable.spawners[i].type == BAD_FindType(type)) return &spawnerTable.spawners[i];
        return nullptr;
    }

    // Puts the scroll (and the craft with it) at row.
    static void ScrollTo(float row) {
        const float delta = row - levelState.scrollRow;
        levelState.scrollRow = row;
        gameState.craft->position.y += delta;
    }
};

}  // namespace

TEST_F(BaddiesPlay, ABaddieGroupComesOnScreenAndIsDrawn) {
    StartStage(0, "L01");
    const Spawner* sp = FirstOf("Vert1");
    if (!sp) sp = FirstOf("Vert2");
    ASSERT_NE(sp, nullptr);
    ScrollTo((float)sp->y - 14);
    int maxOnScreen = 0;
    for (int i = 0; i < 300; ++i) {
        Frame();
        if (baddieState.onScreen > maxOnScreen) {
            maxOnScreen = baddieState.onScreen;
            SaveFrame("play_baddies_scouts");
        }
    }
    EXPECT_GT(baddieState.spawned, 0);
    EXPECT_GT(maxOnScreen, 0);
}

TEST_F(BaddiesPlay, TheBosssDeathEndsTheStage) {
    StartStage(8, "L09");
    const Spawner* sp = FirstOf("Boss01");
    ASSERT_NE(sp, nullptr);
    ScrollTo((float)sp->y - 14);
    GameObject* boss = nullptr;
    for (int i = 0; i < 400; ++i) {
        Frame();
        for (GameObject* b : liveBaddies)
            if (b && b->userI1 == BAD_FindType("Boss01")) boss = b;
        if (i == 150) SaveFrame("play_boss_encounter");
    }
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(baddieState.bossActive, 1);
    EXPECT_NE(baddieState.bossState, 0);

    // Past its tenth retreat the boss lays a row of "BrkB" cubes three rows
    // nearer than itself across the middle of the corridor.
    baddieState.bossState = 20;
    baddieState.bossCycles = 11;
    ScrollTo(boss->position.y - 10.5f);
    const int32_t blocksBefore = levelState.blockCount;
    const int32_t layRow = (int32_t)(boss->position.y - 3);
    for (int i = 0; i < 600 && baddieState.bossState != 22; ++i) Frame();
    EXPECT_EQ(baddieState.bossState, 22);
    const int32_t laid = levelState.blockCount - blocksBefore;
    EXPECT_GE(laid, 6);
    EXPECT_LE(laid, 11);
    for (int32_t i = blocksBefore; i < levelState.blockCount; ++i) {
        EXPECT_EQ(blockPool[i].type, BLK_TYPE_BRKB);
        EXPECT_EQ(blockPool[i].y, layRow);
        EXPECT_GE(blockPool[i].x, 10);
        EXPECT_LE(blockPool[i].x, 20);
    }
    for (int i = 0; i < 50; ++i) Frame();
    SaveFrame("play_boss_laid_blocks");

    boss->userF1 = -1;
    bool requested = false;
    for (int i = 0; i < 800 && !requested; ++i) {
        Frame();
        if (i == 20) SaveFrame("play_boss_destroyed");
        requested = modeState.pendingMode == GM_STAGECOMPLETE || modeState.current == GM_STAGECOMPLETE;
    }
    EXPECT_TRUE(requested);
    EXPECT_GE(gameState.score, 100000);
}
