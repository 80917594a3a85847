// The stage bonuses and where the stages sit on the screen.
#include <gtest/gtest.h>

#include "game/baddies.h"
#include "game/levelmap.h"
#include "game/rules.h"
#include "game/stages.h"
#include "ui/modes.h"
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

}  // namespace
