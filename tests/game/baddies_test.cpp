// The baddie process: fire rhythms, bullets, the sphere test with damage,
// mines and the group capsule, the kinds' own behaviour and the boss.
#include "game/baddies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/input.h"
#include "game/baddiekinds.h"
#include "game/ball.h"
#include "baddie_fixtures.h"

namespace {

using baddie_test::BaddieWorld;

class BaddiesTest : public BaddieWorld {};

// Times (game seconds since creation) of the shots of one baddie.
std::vector<float> ShotTimes(BaddiesTest& t, int frames) {
    std::vector<float> times;
    for (int i = 1; i <= frames; ++i) {
        t.Frame();
        for (int n = BaddieWorld::NewShots(); n > 0; --n) times.push_back((float)i * 0.01f);
    }
    return times;
}

TEST_F(BaddiesTest, FireRhythmsByModeAndDifficulty) {
    struct Case {
        const char* type;
        int difficulty;
        float firstMin, firstMax;  // first shot, seconds after creation
        std::vector<float> gaps;   // between the following shots
    };
    const Case cases[] = {
        // The fire timer (1..2 s, plus 2 at difficulty 0) runs only once the
        // 5 s start grace is over; then every 6 - d seconds in fire mode 1.
        {"Vert1", 0, 8.0f, 9.02f, {6, 6}},
        {"Vert1", 2, 6.0f, 7.02f, {4, 4}},
        // Fire mode 3 at difficulty 2: bursts of three 0.4 s apart, 2.5 s pause.
        {"TurretBurst", 2, 6.0f, 7.02f, {0.4f, 0.4f, 2.5f, 0.4f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at difficulty " + std::to_string(c.difficulty));
        SetUp();
        gameState.difficulty = c.difficulty;
        Baddie(c.type, Vect(25, 10, 0));
        const std::vector<float> times = ShotTimes(*this, 2200);
        ASSERT_GE(times.size(), c.gaps.size() + 1);
        EXPECT_GE(times[0], c.firstMin);
        EXPECT_LE(times[0], c.firstMax);
        for (size_t i = 0; i < c.gaps.size(); ++i) EXPECT_NEAR(times[i + 1] - times[i], c.gaps[i], 0.011f) << i;
        TearDown();
    }
}

TEST_F(BaddiesTest, FirstShotAfterTheGraceComesOneToTwoSecondsInAtMediumAndThreeToFourAtEasy) {
    for (int d : {0, 1}) {
        SetUp();
        gameState.difficulty = d;
        baddieState.startGrace = -1;  // the grace is long over
        Baddie("Vert1", Vect(25, 10, 0));
        const std::vector<float> times = ShotTimes(*this, 500);
        ASSERT_FALSE(times.empty());
        EXPECT_GE(times[0], d == 0 ? 3.0f : 1.0f);
        EXPECT_LE(times[0], d == 0 ? 4.01f : 2.01f);
        TearDown();
    }
}

TEST_F(BaddiesTest, FireIsRefusedNearTheCraftAndOutsideTheRowWindow) {
    levelState.scrollRow = 10;
    craft->position = Vect(15, 14, 0);
    const Vect nearCraft(15, 16.5f, 0), behind(5, 11.9f, 0), beyond(5, 24.1f, 0), good(5, 20, 0);
    EXPECT_FALSE(BAD_Fire(&nearCraft, 0));
    EXPECT_FALSE(BAD_Fire(&behind, 0));
    EXPECT_FALSE(BAD_Fire(&beyond, 0));
    EXPECT_EQ(CountOf(BAD_BulletProcess), 0);
    EXPECT_TRUE(BAD_Fire(&good, 0));
    GameObject* bullet = objectLists.lastCreated;
    EXPECT_NEAR(bullet->velocity.Length(), 5.0f, 1e-4f);
    EXPECT_GT(bullet->velocity.x, 0);
}

TEST_F(BaddiesTest, BulletHitKnocksTheCraftBackAndCostsEnergyByDifficulty) {
    for (int d : {0, 1, 2}) {
        SetUp();
        gameState.difficulty = d;
        gameState.energy = 1;
        const Vect from(15, 8, 0);
        ASSERT_TRUE(BAD_Fire(&from, 0));
        Frames(200);
        EXPECT_EQ(CountOf(BAD_BulletProcess), 0);
        EXPECT_NEAR(gameState.energy, d == 0 ? 1.0f : d == 1 ? 0.95f : 0.9f, 1e-5f) << d;
        EXPECT_EQ(gameState.steerLock, 1);
        // The bullet came from ahead: the craft is thrown back toward -y.
        EXPECT_LT(craft->velocity.y, -10);
        TearDown();
    }
}

TEST_F(BaddiesTest, SphereDamageHasAFloorAndTheBossIsImmuneForATenthOfASecond) {
    GameObject* scout = Baddie("Vert1", Vect(10, 10, 0));
    GameObject* boss = Baddie("Boss01", Vect(20, 10, 0));
    scout->userF1 = 1;
    boss->userF1 = 40;
    GameObject* ball = OBJ_New(nullptr);
    Vect push(0, 0, 0);

    ball->position = Vect(10.5f, 10, 0);
    EXPECT_TRUE(BAD_CollideSphere(ball, &push, 0.2f, 0.05f));
    EXPECT_NEAR(scout->userF1, 0.9f, 1e-5f);
    // The ball is pushed out to the contact distance (type scale x object scale x 2.2 + radius).
    EXPECT_NEAR(ball->position.x - 10, 0.7f * 0.7f * 2.2f + 0.2f, 1e-4f);
    EXPECT_GT(push.x, 0);

    ball->position = Vect(20.5f, 10, 0);
    BAD_CollideSphere(ball, &push, 0.2f, 1);
    ball->position = Vect(20.5f, 10, 0);
    BAD_CollideSphere(ball, &push, 0.2f, 1);
    EXPECT_EQ(boss->userF1, 39);
    baddieState.bossInvulnerable = 0;
    ball->position = Vect(20.5f, 10, 0);
    BAD_CollideSphere(ball, &push, 0.2f, 1);
    EXPECT_EQ(boss->userF1, 38);

    ball->position = Vect(15, 10, 0);
    EXPECT_FALSE(BAD_CollideSphere(ball, &push, 0.2f, 1));
    OBJ_Kill(ball);
}

TEST_F(BaddiesTest, DroppersFlyAboveTheSphereTest) {
    GameObject* dropper = Baddie("Drop1", Vect(10, 10, 0));
    dropper->userF1 = 1;
    GameObject* ball = OBJ_New(nullptr);
    ball->position = dropper->position;
    Vect push(0, 0, 0);
    EXPECT_FALSE(BAD_CollideSphere(ball, &push, 0.5f, 1));
    EXPECT_EQ(dropper->userF1, 1);
    OBJ_Kill(ball);
}

TEST_F(BaddiesTest, TheCraftTouchingAMineSetsItOffWithoutScoreOnce) {
    gameState.difficulty = 1;
    gameState.energy = 1;
    GameObject* mine = Baddie("Mine", Vect(10, 10, 0));
    Frame();
    Vect push(0, 0, 0);
    craft->position = Vect(10.3f, 10, 0);
    EXPECT_TRUE(BAD_CollideSphere(craft, &push, 0.3f, 0));
    craft->position = Vect(10.3f, 10, 0);
    BAD_CollideSphere(craft, &push, 0.3f, 0);  // touching again before it has gone
    EXPECT_NEAR(gameState.energy, 0.95f, 1e-5f);
    const int32_t score = gameState.score;
    Frame();
    EXPECT_EQ(mine->state, OBJSTATE_DYING);
    EXPECT_EQ(baddieState.killed, 1);
    EXPECT_EQ(gameState.score, score);
    EXPECT_EQ(BAD_FreeSlot(), 0);
    // A negative damage only pushes.
    GameObject* other = Baddie("Mine", Vect(20, 10, 0));
    Frame();
    craft->position = Vect(20.3f, 10, 0);
    EXPECT_TRUE(BAD_CollideSphere(craft, &push, 0.3f, -1));
    Frame();
    EXPECT_NE(other->state, OBJSTATE_DYING);
}

TEST_F(BaddiesTest, ABallFiredWithoutEnergyHitsAMineAsABallAndCostsTheCraftNothing) {
    gameState.difficulty = 2;  // a mine the craft touches would cost 0.1 here
    gameState.energy = 0;
    for (auto& row : mapGrid)
        for (MapSquare& sq : row) sq.type = SQ_IN01;  // a plain floor, not the lethal one
    craft->forward = Vect(0, 1, 0);
    craft->up = Vect(0, 0, -1);
    GameObject* mine = Baddie("Mine", Vect(15, 6, 0));  // more than 3 away: it does not arm
    inputState = InputState{};
    inputState.leftDown = 1;
    GameObject* ball = OBJ_New(BALL_Process);
    Frame();
    inputState.leftDown = 0;
    ASSERT_GT(ball->velocity.y, 0) << "with no energy the ball leaves at once";
    EXPECT_EQ(ball->userF1, 0) << "and has no power";
    for (int i = 0; i < 150 && mine->state != OBJSTATE_DYING; ++i) Frame();
    EXPECT_EQ(mine->state, OBJSTATE_DYING) << "the ball hits it like the weakest ball";
    EXPECT_EQ(gameState.energy, 0);
    EXPECT_EQ(gameState.deathTimer, 0) << "the craft does not explode";
    inputState = InputState{};
}

TEST_F(BaddiesTest, TheLastOfAGroupLeavesACapsuleUnlessOneGotAway) {
    for (bool oneLeaves : {false, true}) {
        SetUp();
        Spawner* sp = SPAWN_New(15, 20);
        sp->type = BAD_FindType("Vert1");
        sp->count = 3;
        SPAWN_Trigger(sp);
        std::vector<GameObject*> group(liveBaddies, liveBaddies + 3);
        Frame();
        if (oneLeaves) {
            group[2]->position.y = -10;  // behind the screen: culled, not killed
            Frame();
        }
        for (GameObject* b : group) b->userF1 = -1;
        Frame();
        EXPECT_EQ(baddieState.killed, oneLeaves ? 2 : 3);
        EXPECT_EQ(sp->count, oneLeaves ? 1 : 0);
        EXPECT_EQ(CountOf(PWR_Process), oneLeaves ? 0 : 1);
        EXPECT_EQ(gameState.score, (oneLeaves ? 2 : 3) * 150);
        TearDown();
    }
}

TEST_F(BaddiesTest, SmartBombExplodesEveryBaddieFourFramesLaterAndEndsBullets) {
    GameObject* a = Baddie("Vert1", Vect(10, 10, 0));
    GameObject* b = Baddie("Tank1", Vect(20, 10, 0));
    Frame();
    const Vect from(5, 10, 0);
    ASSERT_TRUE(BAD_Fire(&from, 0));
    BAD_DestroyAll();
    EXPECT_EQ(CountOf(BAD_BulletProcess), 0);
    Frames(3);
    EXPECT_NE(a->state, OBJSTATE_DYING);
    Frame();
    EXPECT_EQ(a->state, OBJSTATE_DYING);
    EXPECT_EQ(b->state, OBJSTATE_DYING);
    // The tank's turret goes with the tank without exploding.
    EXPECT_EQ(baddieState.killed, 2);
    Frame();
    EXPECT_EQ(CountOf(BAD_Process), 0);
}

TEST_F(BaddiesTest, LevelResetClearsEverythingAndSetsTheBossHitPoints) {
    Baddie("Vert1", Vect(10, 10, 0));
    Frame();
    baddieState.levelEndTimer = 0.5f;
    baddieState.bossActive = 1;
    for (int d : {0, 1, 2}) {
        gameState.difficulty = d;
        BAD_ResetLevel();
        EXPECT_EQ(baddieTypes[BAD_FindType("Boss01")].hitPoints, 40.0f + 20.0f * (float)d);
    }
    EXPECT_EQ(CountOf(BAD_Process), 0);
    EXPECT_EQ(BAD_FreeSlot(), 0);
    EXPECT_EQ(baddieState.levelEndTimer, 0);
    EXPECT_EQ(baddieState.bossActive, 0);
    EXPECT_EQ(baddieState.startGrace, 5);
    EXPECT_EQ(baddieState.bossColumn, -1);
}

TEST_F(BaddiesTest, TankLosesItsTurretOnceAtHalfItsHitPoints) {
    GameObject* tank = Baddie("Tank1", Vect(10, 10, 0));
    Frames(2);  // the turret it carries starts in the frame after it
    tank->userF1 = 0.2f;  // 40 % of 0.5
    Frames(3);
    EXPECT_EQ(baddieState.killed, 1);
    EXPECT_NE(tank->state, OBJSTATE_DYING);
    Frames(10);
    EXPECT_EQ(baddieState.killed, 1);
}

TEST_F(BaddiesTest, AnArmedMineBlowsUpAfterFourSecondsWithoutScore) {
    GameObject* mine = Baddie("Mine", Vect(10, 10, 0));
    craft->position = Vect(10, 14, 0);
    Frames(100);
    EXPECT_NE(mine->state, OBJSTATE_DYING);  // 3 or more away: it never arms
    craft->position = Vect(10, 12.5f, 0);
    // The craft runs away faster than the mine chases it.
    int frames = 0;
    while (mine->state != OBJSTATE_DYING && frames < 1000) {
        craft->position = mine->position + Vect(0, 2.9f, 0) * (frames == 0 ? 1.0f : 3.0f);
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * 0.01f, 4.0f, 0.03f);
    EXPECT_EQ(gameState.score, 0);
    EXPECT_EQ(baddieState.killed, 1);
}

// A path of cells relative to the spawner, with its segment lengths.
void SetPath(Spawner* sp, std::initializer_list<std::pair<int, int>> pts) {
    sp->pointCount = 0;
    for (auto [dx, dy] : pts) {
        sp->points[sp->pointCount].dx = (int16_t)dx;
        sp->points[sp->pointCount].dy = (int16_t)dy;
        sp->pointCount++;
    }
    for (int i = 0; i < sp->pointCount; ++i) {
        const PathPoint& a = sp->points[i];
        const PathPoint& b = sp->points[(i + 1) % sp->pointCount];
        sp->points[i].length = std::hypot((float)(a.dx - b.dx), (float)(a.dy - b.dy));
    }
}

TEST_F(BaddiesTest, DropperDropsOnlyAlongGridAxesOnceACellAndAtMostFourHigh) {
    // Diagonal path: nothing drops.
    Spawner* sp = SPAWN_New(5, 8);
    sp->type = BAD_FindType("Drop1");
    SetPath(sp, {{0, 0}, {6, 6}});
    SPAWN_Trigger(sp);
    Frames(500);
    EXPECT_EQ(levelState.blockCount, 0);
    TearDown();

    // A loop of four cells on a square: each cell gets a block per lap, up to
    // the stack depth, even passing the same cells again and again.
    SetUp();
    levelState.scrollRow = 0;
    sp = SPAWN_New(5, 8);
    sp->type = BAD_FindType("Drop1");
    SetPath(sp, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    SPAWN_Trigger(sp);
    Frames(6000);
    EXPECT_GT(levelState.blockCount, 4);
    for (int y = 0; y < MAP_HEIGHT; ++y)
        for (int x = 0; x < MAP_WIDTH; ++x) EXPECT_LE(blockCells[y][x].count, BLK_CELL_DEPTH);
    EXPECT_EQ(blockCells[8][6].count, BLK_CELL_DEPTH);  // a cell in the middle of an edge
}

TEST_F(BaddiesTest, BouncerLandsOnItsTargetAndHangsWhilePaused) {
    Spawner* sp = SPAWN_New(10, 10);
    sp->type = BAD_FindType("Bouncer");
    SetPath(sp, {{0, 0}, {0, 4}});
    SPAWN_Trigger(sp);
    GameObject* b = liveBaddies[0];
    Vect last = b->position;
    int hops = 0;
    for (int i = 0; i < 1000; ++i) {
        Frame();
        if (std::fabs(b->position.y - last.y) > 3.5f && b->position.z == 0) ++hops;
        if (b->position.z == 0) last = b->position;
    }
    EXPECT_GE(hops, 2);
    // Every landing is on a cell centre of the path.
    EXPECT_FLOAT_EQ(b->position.x, 10.5f);
    // Paused in the air: it stays where it is.
    while (!(b->position.z < -1)) Frame();
    const Vect air = b->position;
    frameTimer.gameDt = 0;
    Frames(50);
    EXPECT_EQ(b->position, air);
}

TEST_F(BaddiesTest, BouncerWithoutAFarPathPointStaysInsteadOfHanging) {
    for (bool withPath : {false, true}) {
        SetUp();
        Spawner* sp = SPAWN_New(10, 10);
        sp->type = BAD_FindType("Bouncer");
        if (withPath) SetPath(sp, {{0, 0}, {1, 0}});
        SPAWN_Trigger(sp);
        GameObject* b = liveBaddies[0];
        const Vect start = b->position;
        Frames(600);
        EXPECT_EQ(b->position.x, start.x);
        EXPECT_EQ(b->position.y, start.y);
        TearDown();
    }
}

TEST_F(BaddiesTest, BossTurnsUpRetreatsAndChoosesOnlyLayOrAdvanceInItsFirstCycles) {
    GameObject* boss = Baddie("Boss01", Vect(15, 20, 0));
    Frames(5);
    EXPECT_EQ(baddieState.bossState, 0);
    EXPECT_EQ(baddieState.bossActive, 0);
    levelState.scrollRow = 6;
    Frame();
    EXPECT_EQ(baddieState.bossActive, 1);
    EXPECT_EQ(CountOf(BAD_Process), 3);  // the boss and its two turrets
    EXPECT_EQ(BAD_FreeSlot(), 1);        // the turrets take no slot
    std::vector<int> seen;
    for (int i = 0; i < 20000 && baddieState.bossCycles < 7; ++i) {
        const int before = baddieState.bossCycles;
        Frame();
        if (baddieState.bossCycles != before) seen.push_back(baddieState.bossState);
        levelState.scrollRow += 0.01f;
    }
    ASSERT_FALSE(seen.empty());
    for (int s : seen) EXPECT_TRUE(s == 20 || s == 30) << s;
    EXPECT_GT(boss->position.y - levelState.scrollRow, 4);
}

TEST_F(BaddiesTest, BossDeathClearsTheScreenAndStartsTheEndUnlessTheCraftIsDying) {
    for (bool craftDying : {false, true}) {
        SetUp();
        GameObject* boss = Baddie("Boss01", Vect(15, 10, 0));
        Frame();
        gameState.deathTimer = craftDying ? 0.5f : 0;
        boss->userF1 = -1;
        Frame();
        EXPECT_EQ(boss->state, OBJSTATE_DYING);
        EXPECT_NEAR(baddieState.levelEndTimer, craftDying ? 0.0f : 1.0f, 0.01f);
        EXPECT_EQ(gameState.score, 100000);
        Frames(2);
        EXPECT_EQ(CountOf(BAD_Process), 0);  // the turrets go with it
        TearDown();
    }
}

TEST_F(BaddiesTest, BossThrowsNoMinesWithEverySlotTakenButKeepsItsRhythm) {
    GameObject* boss = Baddie("Boss01", Vect(15, 10, 0));
    Frame();
    for (int i = 1; i < BAD_LIVE_SLOTS; ++i) liveBaddies[i] = boss;
    baddieState.bossState = 31;
    baddieState.mineTimer = 0.005f;
    const uint8_t side = baddieState.mineSide;
    Frame();
    EXPECT_NE(baddieState.mineSide, side);
    EXPECT_EQ(baddieState.mineTimer, 1);
    EXPECT_EQ(CountOf(BAD_Process), 3);
    for (int i = 1; i < BAD_LIVE_SLOTS; ++i) liveBaddies[i] = nullptr;
    baddieState.mineTimer = 0.005f;
    Frame();
    EXPECT_EQ(CountOf(BAD_Process), 4);
    EXPECT_NE(BAD_FreeSlot(), 1);
}

}  // namespace
