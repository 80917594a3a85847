// The stage bonuses and where the stages sit on the screen.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/baddies.h"
#include "game/levelmap.h"
#include "game/rules.h"
#include "game/stages.h"
#include "core/input.h"
#include "core/timer.h"
#include "ui/modes.h"
#include "ui/pages.h"
#include "ui/players.h"
#include "ui/widgets.h"
#include "ui/worldmap.h"

namespace {

TEST(WorldMapTest, StageBonusesAreWholePercentsClampedAndNeverDivideByZero) {
    struct Case {
        int32_t destructible, destroyed, spawned, killed;
        float energy;
        int32_t blocks, baddies, energyPct;
    };
    const Case cases[] = {
        {200, 150, 10, 3, 0.5f, 75, 30, 50},
        {0, 0, 0, 0, 1.0f, 0, 0, 100},       // no blocks, no baddies: 0, not a division by zero
        {3, 2, 3, 1, 0.999f, 66, 33, 99},    // truncated
        {10, 12, 4, 9, 1.5f, 100, 100, 100}, // more than all: clamped
        {10, 0, 4, 0, -0.2f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        modeState = ModeState{};
        levelState.blocksDestructible = c.destructible;
        levelState.blocksDestroyed = c.destroyed;
        baddieState.spawned = c.spawned;
        baddieState.killed = c.killed;
        gameState.energy = c.energy;
        FE_ComputeStageBonus();
        EXPECT_EQ(modeState.bonusPercent[0], c.blocks);
        EXPECT_EQ(modeState.bonusPercent[1], c.baddies);
        EXPECT_EQ(modeState.bonusPercent[2], c.energyPct);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(modeState.bonusLeft[k], modeState.bonusPercent[k]);
            EXPECT_EQ(modeState.bonusDelay[k], 0.25f);
        }
        EXPECT_EQ(modeState.tallyTime, 0.0f);
    }
}

TEST(WorldMapTest, StagePointsFillTheWidthAndTheMapBand) {
    float x, y;
    FE_StagePoint(0, &x, &y);  // (32, 43) of the 512 x 256 picture
    EXPECT_FLOAT_EQ(x, 32.0f / 512.0f);
    EXPECT_FLOAT_EQ(y, 43.0f / 256.0f * 0.675f + 0.062f);
    for (int32_t i = 0; i < STAGE_COUNT; ++i) {
        FE_StagePoint(i, &x, &y);
        EXPECT_GT(x, 0.0f);
        EXPECT_LT(x, 1.0f);
        EXPECT_GE(y, 0.062f);
        EXPECT_LE(y, 0.737f);
    }
}

TEST(WorldMapTest, ClicksSelectReachedPointsOnlyAndADoubleClickStarts) {
    Player player;
    player.continuePoint = 3;
    playerState.current = &player;
    frameTimer = FrameTimer{};
    frameTimer.dt = 0.02f;
    struct Case {
        int32_t point;
        bool doubleClick, widgetOwnsMouse;
        int32_t selectedAfter;
        float flash;
        int32_t action;
    };
    const Case cases[] = {
        {2, false, false, 2, 1.0f, 0},  // a reached point is selected with a flash
        {1, false, false, 1, 0.0f, 0},  // the selected point: no flash, no restart
        {5, false, false, 1, 0.0f, 0},  // beyond the continue point: ignored
        {2, false, true, 1, 0.0f, 0},   // a widget under the mouse blocks the points
        {3, true, false, 3, 1.0f, 1},   // a double click selects and starts
    };
    // The map's page stands loaded and empty: only the points are under test.
    pageState = PageState{};
    PAG_Clear(0);
    std::snprintf(pageSlots[0].name, sizeof pageSlots[0].name, "%s", "PAG_GETREADY");
    for (const Case& c : cases) {
        modeState = ModeState{};
        modeState.brightness = 1;
        modeState.storyChars = 20;
        gameState.stage = c.point == 1 || c.point == 5 || c.widgetOwnsMouse ? 1 : 0;
        gameState.checkpointStage = 3;
        gameState.checkpointRow = 40;
        widgetState.mouseTakenLastFrame = c.widgetOwnsMouse;
        inputState = InputState{};
        FE_StagePoint(c.point, &inputState.mouseX, &inputState.mouseY);
        inputState.leftClicked = 1;
        inputState.doubleClick = c.doubleClick;
        const int32_t action = FE_MapScreen();
        EXPECT_EQ(gameState.stage, c.selectedAfter) << c.point;
        // The flash is set to 1 and has already decayed by this frame's 2 dt.
        EXPECT_NEAR(modeState.mapFlash, c.flash > 0 ? 1.0f - 0.04f : 0.0f, 1e-5f) << c.point;
        EXPECT_EQ(action, c.action) << c.point;
        if (c.flash > 0) { EXPECT_LT(modeState.storyChars, 20.0f); }
        // A start by double click begins the stage from its start, not the checkpoint.
        if (c.doubleClick) { EXPECT_EQ(gameState.checkpointStage, -1); }
    }
    widgetState.mouseTakenLastFrame = false;
    playerState.current = nullptr;
    PAG_Clear(0);
}

}  // namespace
