// The scroll waits at each wave of blocks until it is cleared. A new player
// who does nothing must be kept waiting short of the wave, not carried into
// it: the stages' waits must stop the scroll while the wave is still ahead of
// the craft, which rides three rows ahead of the scroll row.
#include <gtest/gtest.h>

#include "built_game.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/winmsg.h"
#include "game/blocks.h"
#include "game/levelfile.h"
#include "game/marks.h"
#include "game/objects.h"
#include "game/spawners.h"

namespace {

struct WaveWait : BuiltGame {
    void TearDown() override {
        GAME_EndLevel();
        APP_Shutdown();
    }
};

// The row of the nearest block at or past `from` that holds the scroll at a
// wait; MAP_HEIGHT when there is none.
int32_t NextWaveRow(int32_t from) {
    int32_t row = MAP_HEIGHT;
    for (int32_t i = 0; i < levelState.blockCount; ++i) {
        const Block& b = blockPool[i];
        if (b.shape && b.type != BLK_TYPE_RECY && b.type != BLK_TYPE_PERM && b.y >= from && b.y < row) row = b.y;
    }
    return row;
}

// The craft's nearest reach toward the wave: its collision sphere.
float CraftFront() { return gameState.craft->position.y + 0.3f; }

// A stage started at row `start` (5, its start, or one of its checkpoints as
// the restart after a death finds it) and left alone until the scroll has
// stopped, and five seconds more. A restart finds the waves before it
// cleared; its baddies are left out, so that only the wait is tried.
void IdleFrom(int32_t stage, int32_t start) {
    char level[8];
    std::snprintf(level, sizeof level, "L%02d", stage);
    SCOPED_TRACE(std::string(level) + " from row " + std::to_string(start));
    gameState.stage = stage - 1;
    gameState.difficulty = 0;
    gameState.checkpointRow = start;
    gameState.checkpointStage = start > 5 ? stage - 1 : -1;
    ASSERT_TRUE(LEV_Load(level));
    if (start > 5) {
        for (int32_t i = 0; i < levelState.blockCount; ++i)
            if (blockPool[i].y < start) BLK_Destroy(&blockPool[i]);
        SPAWN_ClearAll();
    }
    const int32_t wave = NextWaveRow(start);
    if (wave == MAP_HEIGHT) return;  // no wave left: the stage's end or its boss
    GAME_StartLevel(false, true);
    MODE_Set(GM_LEVEL);
    gameState.energy = 1;
    const float from = levelState.scrollRow;
    int32_t frames = 0, stopped = 0;
    while (frames < 6000 && stopped < 500) {
        BuiltGame::WorldFrame();
        ++frames;
        stopped = levelState.scrollRow > from + 0.5f && gameState.scrollSpeed == 0 ? stopped + 1 : 0;
    }
    EXPECT_EQ(stopped, 500) << "the scroll did not stop; it is at row " << levelState.scrollRow;
    EXPECT_EQ(gameState.deathTimer, 0.0f);
    // From the start nothing touches it; later the corridor may sway into a
    // craft that is not steered.
    if (start == 5) {
        EXPECT_EQ(gameState.energy, 1.0f) << "nothing touched the craft";
    }
    EXPECT_LT(CraftFront(), (float)wave) << "the wave is on row " << wave;
    GAME_EndLevel();
}

}  // namespace

TEST_F(WaveWait, StageOneKeepsANewPlayerWhoWaitsAlive) {
    gameState.stage = 0;
    gameState.difficulty = 0;
    gameState.checkpointStage = -1;
    gameState.energy = 1;
    MODE_StartStage();  // as the world map starts a stage, with its tip page
    const int32_t wave = NextWaveRow(0);
    ASSERT_LT(wave, 100);

    // The tip page comes up over the level; a click closes it.
    for (int i = 0; i < 400 && !(modeState.shown == GM_LEVEL && modeState.tipTime > 0.9f); ++i) Frame();
    ASSERT_EQ(modeState.shown, GM_LEVEL);
    ASSERT_NE(modeState.tipPage[0], 0) << "stage 1 shows a tip";
    const int64_t centre = ((int64_t)(kHeight / 2) << 16) | (kWidth / 2);
    INP_OnMouseButton(WM_LBUTTONDOWN, &centre);
    Frame();
    INP_OnMouseButton(WM_LBUTTONUP, &centre);
    for (int i = 0; i < 200 && modeState.tipPage[0]; ++i) Frame();
    ASSERT_EQ(modeState.tipPage[0], 0);

    // A minute without input.
    for (int i = 0; i < 6000; ++i) WorldFrame();
    Frame();
    SaveFrame("wave_wait_stage01_after_a_minute");
    ASSERT_NE(gameState.craft, nullptr);
    EXPECT_EQ(gameState.deathTimer, 0.0f);
    EXPECT_EQ(gameState.energy, 1.0f) << "nothing touched the craft";
    EXPECT_EQ(gameState.scrollSpeed, 0.0f) << "the scroll waits";
    EXPECT_LT(CraftFront(), (float)wave) << "the craft waits short of the wave on row " << wave;
}

TEST_F(WaveWait, EveryStageStopsAheadOfACraftThatDoesNothing) {
    for (int32_t stage = 1; stage <= 50; ++stage) {
        char level[8];
        std::snprintf(level, sizeof level, "L%02d", stage);
        ASSERT_TRUE(LEV_Load(level));
        std::vector<int32_t> starts = {5};
        for (int32_t i = 0; i < levelState.markCount; ++i)
            if (levelState.marks[i].kind == MARK_CONTINUE) starts.push_back(levelState.marks[i].row);
        for (const int32_t start : starts) IdleFrom(stage, start);
    }
}
