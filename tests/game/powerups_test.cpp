// Power-ups: the drop choice, collecting and the active power-up, and the
// collectable's movement.
#include "game/powerups.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/timer.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "game/scores.h"

namespace {

// Samples the drop choice many times to check which types come and how often, and steps the object
// scheduler to check collecting and movement. SetUp puts the shared game state at hard, stage 20
// and full energy, and the tests then change single fields. The random state starts from the same
// value in each test. Drop reads its result through objectLists.lastCreated, while Place skips the
// choice and creates a given type directly. One pass of the scheduler stands for 0.01 s, so 50
// passes are half a second.
void Idle() {
    for (;;) OBJ_Wait(1);
}

class PowerUps : public ::testing::Test {
protected:
    void SetUp() override {
        OBJ_Init();
        gameState = GameState{};
        baddieState = BaddieState{};
        scoreState = ScoreState{};
        levelState.scrollRow = 10;
        gameState.dropCooldown = 0;
        gameState.difficulty = 2;
        gameState.stage = 20;
        gameState.energy = 1;
        frameTimer.gameDt = 0.01f;
        MATH_SetRandState(12345);
        PWR_InitChances();
    }
    // The sliding test puts the address of a local Block in this cell, so it must be emptied
    // before a later test looks there.
    void TearDown() override { blockCells[30][5] = BlockCell{}; }

    // The type of a drop, or 0 when none was made.
    static int32_t Drop(Vect at = Vect(5.7f, 30, 0)) {
        // Cleared first so that null afterwards means no drop; otherwise the previous drop would
        // be reported again.
        objectLists.lastCreated = nullptr;
        PWR_Drop(at);
        GameObject* obj = objectLists.lastCreated;
        if (!obj) return 0;
        OBJ_Kill(obj);
        // Still readable after the kill, since a killed object is deleted only in a later pass.
        return obj->userI1;
    }
    static std::set<int32_t> Types(int n) {
        std::set<int32_t> seen;
        for (int i = 0; i < n; i++) {
            // A timed drop starts a cool-down that would limit the following drops to small
            // points.
            gameState.dropCooldown = 0;
            seen.insert(Drop());
        }
        return seen;
    }
    static GameObject* Place(int32_t type, Vect at, int32_t onBlocks) {
        GameObject* obj = OBJ_New(PWR_Process);
        obj->position = at;
        obj->userI1 = type;
        obj->userI2 = onBlocks;
        return obj;
    }
    static GameObject* Craft(Vect at) {
        // Idle does not return because a process that does is treated as killed, which would leave
        // gameState.craft pointing at a deleted object.
        GameObject* craft = OBJ_New(Idle);
        craft->position = at;
        gameState.craft = craft;
        return craft;
    }
};

TEST_F(PowerUps, ChancesArePercentagesOfTheWeights) {
    float sum = 0;
    for (int32_t t = 1; t < POWERUP_TYPES; t++) sum += powerUpTable[t].dropWeight;
    EXPECT_NEAR(sum, 100, 1e-3f);
    // A raw weight of 70 out of 215 becomes 32.56 percent. The second call below finds weights
    // that already add up to 100, so it leaves them as they are.
    EXPECT_NEAR(powerUpTable[POWERUP_500].dropWeight, 70.0f / 215 * 100, 1e-4f);
    const float before = powerUpTable[POWERUP_CUTTHROUGH].dropWeight;
    PWR_InitChances();
    EXPECT_FLOAT_EQ(powerUpTable[POWERUP_CUTTHROUGH].dropWeight, before);
    EXPECT_EQ(gameState.checkpointRow, 5);
    EXPECT_EQ(gameState.checkpointStage, -1);
    EXPECT_EQ(powerUpTable[POWERUP_TYPES].textId, nullptr);
}

TEST_F(PowerUps, NoDropCloseToTheCraftOrDuringABossFight) {
    EXPECT_EQ(Drop(Vect(5, 13.9f, 0)), 0);
    // With the scroll row at 10, y 13.9 is refused and 14 accepted, so exactly 4 rows ahead is far
    // enough.
    EXPECT_NE(Drop(Vect(5, 14, 0)), 0);
    baddieState.bossActive = 1;
    EXPECT_EQ(Drop(Vect(5, 30, 0)), 0);
}

TEST_F(PowerUps, DropSitsMidColumnAndSlides) {
    PWR_Drop(Vect(5.7f, 30, -1));
    GameObject* obj = objectLists.lastCreated;
    ASSERT_NE(obj, nullptr);
    // The drop moves to the middle of its column: 5.7 lies in column 5, which gives 5 + 0.5.
    EXPECT_FLOAT_EQ(obj->position.x, 5.5f);
    EXPECT_EQ(obj->userI2, 0);
    EXPECT_EQ(obj->process, &PWR_Process);
}

TEST_F(PowerUps, CooldownGivesOnlySmallPoints) {
    std::set<int32_t> seen;
    for (int i = 0; i < 300; i++) {
        gameState.dropCooldown = 5;
        seen.insert(Drop());
    }
    EXPECT_EQ(seen, (std::set<int32_t>{POWERUP_500, POWERUP_1000}));
}

TEST_F(PowerUps, TimedDropStartsTheCooldown) {
    for (int i = 0; i < 500; i++) {
        gameState.dropCooldown = 0;
        const int32_t t = Drop();
        if (t > POWERUP_5000) {
            EXPECT_GE(gameState.dropCooldown, 10);
            EXPECT_LE(gameState.dropCooldown, 20);
        } else {
            EXPECT_EQ(gameState.dropCooldown, 0) << t;
        }
    }
}

TEST_F(PowerUps, RollNeverGivesEnergyOrSmartBombAndHardGivesTheNastyTypes) {
    const std::set<int32_t> seen = Types(3000);
    for (int32_t t : {POWERUP_50POWER, POWERUP_25POWER, POWERUP_SMARTBOMB}) EXPECT_EQ(seen.count(t), 0u) << t;
    for (int32_t t = POWERUP_CUTTHROUGH; t <= POWERUP_POWERDRAIN; t++)
        if (t != POWERUP_SMARTBOMB) {
            EXPECT_EQ(seen.count(t), 1u) << t;
        }
}

TEST_F(PowerUps, GentlerSettingsTurnNastyTypesIntoPoints) {
    // The sets hold type numbers. Easy, an early stage or a help counter of 11 removes types 11 to
    // 15; medium, or hard with the counter at 6, removes only 11 and 15. The some set is needed
    // because a setting that dropped nothing at all would pass the never check.
    struct Case {
        int32_t difficulty, stage, help;
        std::set<int32_t> never, some;
    } cases[] = {
        {0, 20, 0, {11, 12, 13, 14, 15}, {1, 2, 3, 6}},
        {2, 5, 0, {11, 12, 13, 14, 15}, {6, 7}},
        {2, 20, 11, {11, 12, 13, 14, 15}, {9, 10}},
        {1, 20, 0, {11, 15}, {12, 13, 14}},
        {2, 20, 6, {11, 15}, {12, 13, 14}},
    };
    for (const Case& c : cases) {
        gameState.difficulty = c.difficulty;
        gameState.stage = c.stage;
        gameState.helpCounter = c.help;
        gameState.energy = 1;
        const std::set<int32_t> seen = Types(3000);
        for (int32_t t : c.never) EXPECT_EQ(seen.count(t), 0u) << "type " << t << " difficulty " << c.difficulty;
        for (int32_t t : c.some) EXPECT_EQ(seen.count(t), 1u) << "type " << t << " difficulty " << c.difficulty;
    }
}

TEST_F(PowerUps, SpeedBurstOnlyAtNormalScroll) {
    gameState.scrollTarget = 2;
    EXPECT_EQ(Types(3000).count(POWERUP_SPEEDBURST), 0u);
}

TEST_F(PowerUps, HelpDropsComeEvenDuringTheCooldown) {
    gameState.helpCounter = 30;
    gameState.energy = 0.9f;
    std::set<int32_t> seen;
    for (int i = 0; i < 500; i++) {
        gameState.dropCooldown = 5;
        seen.insert(Drop());
    }
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2, POWERUP_50POWER, POWERUP_25POWER, POWERUP_ENERGYFREEZE}));
    // The help gaps at 15 and 25 give nothing extra.
    for (int32_t h : {15, 25}) {
        gameState.helpCounter = h;
        std::set<int32_t> gap;
        for (int i = 0; i < 500; i++) {
            gameState.dropCooldown = 5;
            gap.insert(Drop());
        }
        EXPECT_EQ(gap, (std::set<int32_t>{1, 2})) << h;
    }
}

TEST_F(PowerUps, LowEnergyBringsEnergyDrops) {
    const struct Case {
        const char* what;
        int32_t difficulty;
        float energy;
        // The second chance applies only to the drops the first one left: in the medium row 10 %
        // give +50 %, then 5 % of the other 90 % give +25 %, which is 4.5 % or about 180 of 4000.
        float share4, share5;  // of the drops, during the cool-down that otherwise gives 1 or 2
    } cases[] = {
        {"hard, nearly empty: +25 %", 2, 0.05f, 0, 0.10f},
        {"medium, nearly empty: +50 %, then the gentler +25 %", 1, 0.05f, 0.10f, 0.9f * 0.05f},
        {"easy, under half: +25 %", 0, 0.3f, 0, 0.05f},
        {"hard, under half: nothing", 2, 0.3f, 0, 0},
        {"medium, over half: nothing", 1, 0.6f, 0, 0},
    };
    for (const Case& c : cases) {
        gameState.helpCounter = 0;
        gameState.difficulty = c.difficulty;
        gameState.energy = c.energy;
        std::map<int32_t, int> counts;
        const int n = 4000;
        for (int i = 0; i < n; i++) {
            gameState.dropCooldown = 5;
            counts[Drop()]++;
        }
        // The generator's chances run a little high (a 15-bit draw taken modulo
        // 10000), so the shares are checked within 40 %; a share of 0 exactly.
        EXPECT_NEAR(counts[POWERUP_50POWER] / float(n), c.share4, c.share4 * 0.4f) << c.what;
        EXPECT_NEAR(counts[POWERUP_25POWER] / float(n), c.share5, c.share5 * 0.4f) << c.what;
        // The four counts adding up to n shows that no drop failed, which would count under 0, and
        // that no other type came.
        EXPECT_EQ(counts[1] + counts[2] + counts[POWERUP_50POWER] + counts[POWERUP_25POWER], n) << c.what;
    }
}

TEST_F(PowerUps, CollectingSetsTheActivePowerUp) {
    Craft(Vect(5, 12, 0));
    // A timed type replaces a running one and restarts the clock.
    gameState.activePowerUp = POWERUP_RAMMING;
    gameState.powerUpTime = 3;
    Place(POWERUP_CUTTHROUGH, Vect(5, 12.5f, 0), 1);
    OBJ_RunAll(false);
    EXPECT_EQ(gameState.activePowerUp, POWERUP_CUTTHROUGH);
    EXPECT_FLOAT_EQ(gameState.powerUpTime, 10);

    // Points while a timed type runs: the points count once, the timed type stays.
    Place(POWERUP_500, Vect(5, 12.5f, 0), 1);
    // These 60 passes are 0.6 s, enough for a repeated award to show, while the timed type still
    // has most of its 10 s left.
    for (int i = 0; i < 60; i++) OBJ_RunAll(false);
    EXPECT_EQ(gameState.score, 500);
    EXPECT_EQ(gameState.activePowerUp, POWERUP_CUTTHROUGH);

    // The drain ends a running timed power-up and takes energy.
    gameState.energy = 0.8f;
    Place(POWERUP_POWERDRAIN, Vect(5, 12.5f, 0), 1);
    OBJ_RunAll(false);
    EXPECT_EQ(gameState.activePowerUp, POWERUP_POWERDRAIN);
    EXPECT_FLOAT_EQ(gameState.powerUpTime, 1.5f);
    // The drain costs half of the full energy: 0.8 - 0.5 = 0.3.
    EXPECT_NEAR(gameState.energy, 0.3f, 1e-5f);

    // Energy shows its name while no timed type runs.
    Place(POWERUP_25POWER, Vect(5, 12.5f, 0), 1);
    OBJ_RunAll(false);
    // The drain still counts as running, so the energy's name does not replace it; after the reset
    // to POWERUP_NONE the same pick-up does show.
    EXPECT_EQ(gameState.activePowerUp, POWERUP_POWERDRAIN);
    gameState.activePowerUp = POWERUP_NONE;
    Place(POWERUP_25POWER, Vect(5, 12.5f, 0), 1);
    OBJ_RunAll(false);
    EXPECT_EQ(gameState.activePowerUp, POWERUP_25POWER);
    EXPECT_FLOAT_EQ(gameState.energyGainGlow, 2);
}

TEST_F(PowerUps, CollectedOneShrinksAwayAndIsNotTakenTwice) {
    Craft(Vect(5, 12, 0));
    GameObject* obj = Place(POWERUP_1000, Vect(5, 12.5f, 0), 1);
    OBJ_RunAll(false);
    EXPECT_EQ(gameState.score, 1000);
    for (int i = 0; i < 20; i++) OBJ_RunAll(false);
    // The 20 passes are 0.2 s, which fits a shrink over 0.4 s that is half done. One frame is then
    // worth 0.025, inside the tolerance.
    EXPECT_NEAR(obj->scale.x, 0.5f, 0.03f);
    EXPECT_EQ(gameState.score, 1000);
    // Watched frame by frame: a dying object is deleted a few frames later.
    for (int i = 0; i < 25 && obj->state != OBJSTATE_DYING; i++) OBJ_RunAll(false);
    EXPECT_EQ(obj->state, OBJSTATE_DYING);
}

TEST_F(PowerUps, SlidingDropVanishesInABlockAndLeavesTheScreen) {
    Block block{};
    block.shape = 1;
    block.z = -0.5f;
    blockCells[30][5].stack[0] = &block;
    blockCells[30][5].count = 1;
    // It only starts to test once it has slid a row: at y 30.5, inside the block's cell.
    GameObject* obj = Place(POWERUP_500, Vect(5.5f, 31.5f, 0), 0);
    for (int i = 0; i < 50; i++) OBJ_RunAll(false);
    EXPECT_EQ(obj->state, OBJSTATE_RUNNING);
    EXPECT_FLOAT_EQ(obj->scale.x, 1);
    for (int i = 0; i < 12; i++) OBJ_RunAll(false);
    // 12 passes into a 0.2 s shrink would leave 1 - 0.12 / 0.2 = 0.4; the wide bounds allow for
    // the frame in which the touch is noticed.
    EXPECT_LT(obj->scale.x, 0.6f);
    EXPECT_GT(obj->scale.x, 0.3f);
    for (int i = 0; i < 12 && obj->state != OBJSTATE_DYING; i++) OBJ_RunAll(false);
    EXPECT_EQ(obj->state, OBJSTATE_DYING) << "gone 0.2 s after touching the block";
    EXPECT_EQ(gameState.score, 0) << "never collected";

    // Past the bottom of the screen (also off the grid at the level start).
    levelState.scrollRow = 2;
    GameObject* low = Place(POWERUP_500, Vect(5.5f, 0.5f, 0), 0);
    for (int i = 0; i < 30; i++) OBJ_RunAll(false);
    EXPECT_EQ(low->state, OBJSTATE_RUNNING);
    for (int i = 0; i < 260 && low->state != OBJSTATE_DYING; i++) OBJ_RunAll(false);
    EXPECT_EQ(low->state, OBJSTATE_DYING);
}

TEST_F(PowerUps, CapsuleSettlesOnTheBlocks) {
    GameObject* obj = Place(POWERUP_5000, Vect(20.5f, 40.5f, -3), 1);
    for (int i = 0; i < 200; i++) OBJ_RunAll(false);
    // Negative z is up: within 2 s the capsule comes down from -3 and rests at -0.4, over a cell
    // where this test has put no block.
    EXPECT_NEAR(obj->position.z, -0.4f, 1e-4f);
}

}  // namespace
