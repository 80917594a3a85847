// The energy ball and the craft's trigger: what a shot costs and the power it
// gets, automatic firing, the energy freeze, the ball limit, absorption with
// its refund, and that a ball still charging at the craft cannot be absorbed.
#include "game/ball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/input.h"
#include "core/timer.h"
#include "game/baddies.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "game/scenery.h"
#include "render/camera.h"
#include "render/meshes.h"
#include "ui/modes.h"
#include "world_fixtures.h"

namespace {

class BallTest : public ::testing::Test {
protected:
    void SetUp() override {
        OBJ_Init();
        MAP_Clear();
        for (auto& row : mapGrid)
            for (MapSquare& s : row) {
                s.height = 0;
                s.type = SQ_IN01;  // a plain floor
            }
        levelState = LevelState();
        baddieState = BaddieState();
        gameState = GameState();
        modeState = ModeState();
        inputState = InputState();
        camera = Camera();
        frameTimer.dt = frameTimer.gameDt = 0.01f;
        craft = GameObject{};
        craft.position = Vect(15, 10, 0);
        craft.forward = Vect(0, 1, 0);
        craft.up = Vect(0, 0, -1);
        craft.scale = Vect(1, 1, 1);
        craft.velocity = Vect(0, 0, 0);
    }
    void TearDown() override {
        OBJ_KillAllOf(BALL_Process);
        for (int i = 0; i < 6; ++i) OBJ_RunAll(false);
        frameTimer = FrameTimer();
        inputState = InputState();
    }

    void Difficulty(int d) {
        gameState.difficulty = d;
        GAME_ApplyDifficulty();
    }

    // A ball the craft has just started, held while the left button is down.
    GameObject* HeldBall() {
        gameState.craft = &craft;
        inputState.leftDown = 1;
        return OBJ_New(BALL_Process, nullptr);
    }

    // Runs frames until the held ball has fired (or the limit).
    static int RunUntilFired(GameObject* ball, int limit) {
        for (int i = 0; i < limit; ++i) {
            OBJ_RunAll(false);
            if (ball->velocity.y > 0) return i;
        }
        return -1;
    }

    GameObject craft;
};

TEST_F(BallTest, ShotCostAndPowerOfTapsHoldsAndLowEnergy) {
    struct Case { int difficulty; float energy; int holdFrames; float cost; float power; };
    const Case cases[] = {
        {0, 1.0f, 6, 0.02f, 0.1f},      // a short tap costs the least and gets the matching power
        {0, 0.01f, 6, 0.01f, 0.05f},    // all that is left pays for a weaker ball
        {1, 1.0f, 100, 0.3f * 0.505f, 0.505f},  // a held charge: power x shot cost
    };
    for (const Case& c : cases) {
        SetUp();
        Difficulty(c.difficulty);
        gameState.energy = c.energy;
        GameObject* ball = HeldBall();
        for (int i = 0; i < c.holdFrames; ++i) OBJ_RunAll(false);
        EXPECT_GT(gameState.pendingShotCost, 0.0f);
        inputState.leftDown = 0;
        ASSERT_GE(RunUntilFired(ball, 3), 0);
        EXPECT_NEAR(c.energy - gameState.energy, c.cost, 1e-4f) << c.difficulty << " " << c.energy;
        EXPECT_NEAR(ball->userF1, c.power, 1e-3f);
        EXPECT_EQ(gameState.pendingShotCost, 0.0f);
        TearDown();
    }
}

TEST_F(BallTest, FiresByItselfAtFullPowerOrWhenEnergyRunsShort) {
    Difficulty(0);
    GameObject* ball = HeldBall();
    const int frame = RunUntilFired(ball, 300);
    EXPECT_NEAR(frame, 200, 2);
    EXPECT_NEAR(ball->userF1, 1.0f, 0.01f);
    EXPECT_NEAR(gameState.energy, 0.8f, 1e-3f);
    TearDown();

    SetUp();
    Difficulty(2);
    gameState.energy = 0.1f;
    ball = HeldBall();
    ASSERT_GE(RunUntilFired(ball, 300), 0);
    EXPECT_NEAR(ball->userF1, 0.25f, 0.01f);
    EXPECT_NEAR(gameState.energy, 0.0f, 0.005f);
    EXPECT_EQ(gameState.deathTimer, 0.0f);  // a shot never kills the craft
}

TEST_F(BallTest, EnergyFreezeShotsCostNothing) {
    Difficulty(1);
    gameState.activePowerUp = POWERUP_ENERGYFREEZE;
    gameState.powerUpTime = 10;
    GameObject* ball = HeldBall();
    for (int i = 0; i < 40; ++i) OBJ_RunAll(false);
    EXPECT_EQ(gameState.pendingShotCost, 0.0f);
    inputState.leftDown = 0;
    ASSERT_GE(RunUntilFired(ball, 3), 0);
    EXPECT_EQ(gameState.energy, 1.0f);
}

TEST_F(BallTest, AStrongShotKicksTheCraftBackWithoutTurningTheSteeringRound) {
    Difficulty(0);
    gameState.steerLock = 0.9f;
    GameObject* ball = HeldBall();
    for (int i = 0; i < 100; ++i) OBJ_RunAll(false);
    inputState.leftDown = 0;
    ASSERT_GE(RunUntilFired(ball, 3), 0);
    EXPECT_LT(craft.velocity.y, -9.0f);
    EXPECT_LE(gameState.steerLock, 1.0f);
}

TEST_F(BallTest, AbsorbedBallRefundsItsCostUnlessTheRefundIsTiny) {
    struct Case { int difficulty; float power; float refund; };
    const Case cases[] = {
        {0, 0.5f, 0.5f * 0.2f * 1.0f},
        {2, 0.5f, 0.5f * 0.4f * 0.6f},
        {2, 0.04f, 0.0f},  // 0.0096 is not above the least refund
    };
    for (const Case& c : cases) {
        SetUp();
        Difficulty(c.difficulty);
        gameState.energy = 0.5f;
        gameState.craft = &craft;
        gameState.absorbPoint = craft.position + craft.up * 0.2f;
        GameObject* ball = OBJ_New(BALL_Process, nullptr);
        ball->userF1 = c.power;
        ball->position = Vect(15, 11.2f, 0);
        ball->velocity = Vect(0, 1, 0);
        inputState.rightDown = 1;
        for (int i = 0; i < 200 && ball->state != OBJSTATE_DYING; ++i) OBJ_RunAll(false);
        EXPECT_EQ(ball->state, OBJSTATE_DYING);
        EXPECT_NEAR(gameState.energy - 0.5f, c.refund, 1e-4f) << c.difficulty << " " << c.power;
        TearDown();
    }
}

TEST_F(BallTest, AChargingBallIsNotAbsorbed) {
    Difficulty(0);
    GameObject* ball = HeldBall();
    for (int i = 0; i < 60; ++i) OBJ_RunAll(false);
    inputState.rightDown = 1;  // both buttons held
    for (int i = 0; i < 120; ++i) OBJ_RunAll(false);
    EXPECT_NE(ball->state, OBJSTATE_DYING);
    EXPECT_EQ(gameState.energy, 1.0f);
}

TEST_F(BallTest, ABallBehindTheScreenIsLost) {
    gameState.craft = nullptr;
    GameObject* ball = OBJ_New(BALL_Process, nullptr);
    ball->userF1 = 0.3f;
    ball->position = Vect(15, 3, 0);
    ball->velocity = Vect(0, -1, 0);
    levelState.scrollRow = 4.5f;
    for (int i = 0; i < 40 && ball->state != OBJSTATE_DYING; ++i) OBJ_RunAll(false);
    EXPECT_EQ(ball->state, OBJSTATE_DYING);
    EXPECT_EQ(gameState.lostBallCount, 1);
}

TEST_F(BallTest, DoubleFireSendsTwoBallsInAVForTheCostOfOne) {
    Difficulty(1);
    gameState.activePowerUp = POWERUP_DOUBLEFIRE;
    gameState.powerUpTime = 10;
    GameObject* ball = HeldBall();
    for (int i = 0; i < 60; ++i) OBJ_RunAll(false);
    inputState.leftDown = 0;
    ASSERT_GE(RunUntilFired(ball, 3), 0);
    const float power = ball->userF1;
    EXPECT_NEAR(1 - gameState.energy, power * gameState.shotCost, 1e-4f) << "one shot paid";
    GameObject* twin = nullptr;
    for (GameObject* o = objectLists.mainList.next; o != &objectLists.mainList; o = o->next)
        if (o->process == BALL_Process && o != ball) twin = o;
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->userF1, power);
    const float k = 1 / std::sqrt(0.4f * 0.4f + 1.2f * 1.2f);
    EXPECT_NEAR(ball->velocity.x, 0.4f * k, 1e-4f);
    EXPECT_NEAR(ball->velocity.y, 1.2f * k, 1e-4f);
    // The twin may already have flown its first step in the frame it was
    // made (when an object follows the ball in the list): its heading counts.
    Vect heading = twin->velocity;
    heading.Normalise();
    EXPECT_NEAR(heading.x, -0.4f * k, 1e-4f);
    EXPECT_NEAR(heading.y, 1.2f * k, 1e-4f);
    // The twin flies at once and costs nothing of its own.
    const float energy = gameState.energy;
    for (int i = 0; i < 5; ++i) OBJ_RunAll(false);
    EXPECT_EQ(gameState.energy, energy);
    EXPECT_GT(twin->position.y, ball->position.y - 0.5f);
    EXPECT_LT(twin->position.x, ball->position.x);
}

TEST_F(BallTest, TheShieldIgnoresANewBallForItsFirstTenthsThenBouncesIt) {
    // A flying ball heading straight at the craft from just in front of it.
    for (bool afterGrace : {false, true}) {
        SetUp();
        gameState.craft = &craft;
        GameObject* ball = OBJ_New(BALL_Process, nullptr);
        ball->userF1 = 0.5f;  // scale 1.2: the shield's radius is 0.675 + 0.24
        ball->position = Vect(15, 20, 0);
        ball->velocity = Vect(1, 0, 0);
        if (afterGrace)
            for (int i = 0; i < 31; ++i) OBJ_RunAll(false);  // the launch timer runs out far away
        ball->position = Vect(15, 10.6f, 0);
        ball->velocity = Vect(0, -1, 0);
        OBJ_RunAll(false);
        if (afterGrace) {
            EXPECT_NEAR(ball->position.y, 10 + 0.675f + 0.2f * 1.2f, 1e-3f) << "put back on the shield";
            EXPECT_GT(ball->velocity.y, 0) << "and sent away from it";
        } else {
            EXPECT_NEAR(ball->position.y, 10.55f, 1e-3f) << "passes through while new";
            EXPECT_LT(ball->velocity.y, 0);
        }
        TearDown();
    }
}

TEST_F(BallTest, ALethalFloorDrainsTheBallsPower) {
    // Power 0.2 over a hole lasts 0.08 s of game time.
    for (auto& row : mapGrid)
        for (MapSquare& s : row) s.type = SQ_HOLE;
    GameObject* ball = OBJ_New(BALL_Process, nullptr);
    ball->userF1 = 0.2f;
    ball->position = Vect(15, 20, 0);
    ball->velocity = Vect(0, 1, 0);
    for (int i = 0; i < 7; ++i) OBJ_RunAll(false);
    EXPECT_NE(ball->state, OBJSTATE_DYING);
    EXPECT_NEAR(ball->userF1, 0.2f - 7 * 0.025f, 1e-5f);
    for (int i = 0; i < 2; ++i) OBJ_RunAll(false);
    EXPECT_EQ(ball->state, OBJSTATE_DYING);
    // A held ball sits at the craft and is not drained.
    Difficulty(0);
    GameObject* held = HeldBall();
    for (int i = 0; i < 20; ++i) OBJ_RunAll(false);
    EXPECT_NE(held->state, OBJSTATE_DYING);
    EXPECT_NEAR(held->userF1, 20 * 0.005f, 1e-4f);
}

// A wall along rows 0 to 20 with its face toward the floor at x = 16 and its
// body 0.25 thick behind it. Whatever carries a ball toward it, the ball must
// stay on the near side: inside the wall nothing would push it back out.
class BallAtAWallTest : public BallTest {
protected:
    static constexpr float kFace = 16;

    void SetUp() override {
        BallTest::SetUp();
        std::memset(&meshTable, 0, sizeof meshTable);
        world_test::BuildBox(wall, Vect(-0.25f, 0, 0), Vect(0, 20, 2));
        Stand(world_test::Register(wall, 10, "BFM_WALL01"), 0);
        gameState.craft = &craft;
        craft.position = Vect(10, 30, 0);  // out of the way unless a test moves it
    }
    void TearDown() override {
        BallTest::TearDown();
        std::memset(&meshTable, 0, sizeof meshTable);
    }

    // Stands the wall, turned by rotZ about its near end at (16, 0).
    void Stand(int32_t mesh, float rotZ) {
        levelState.objectCount = 0;
        LevelObject& o = levelState.objects[levelState.objectCount++];
        o = LevelObject();
        o.kind = SCN_KIND_WALL;
        o.x = 16;
        o.mesh = mesh;
        o.scale = 1;
        o.rotZ = rotZ;
        SCN_Draw();
    }

    // A flying ball of power 0.1 (radius 0.107 once grown in) that has grown
    // and outlived its launch time far from the wall, put at (x, y) with the
    // velocity v.
    GameObject* GrownBall(float x, float y, const Vect& v) {
        GameObject* ball = OBJ_New(BALL_Process, nullptr);
        ball->userF1 = 0.1f;
        ball->position = Vect(5, 10, -0.5f);
        ball->velocity = Vect(0, 1, 0);
        for (int i = 0; i < 31; ++i) OBJ_RunAll(false);
        ball->position = Vect(x, y, -0.5f);
        ball->velocity = v;
        return ball;
    }

    // Runs n frames; the furthest x the ball reached at the end of one.
    float FurthestX(GameObject* ball, int n) {
        float furthest = -1e9f;
        for (int i = 0; i < n; ++i) {
            OBJ_RunAll(false);
            furthest = std::fmax(furthest, ball->position.x);
        }
        return furthest;
    }

    world_test::BoxMesh wall;
};

TEST_F(BallAtAWallTest, AYoungBallFromAClickBouncesOffTheWall) {
    // Just made: it grows in from nothing, far smaller than a 0.05 frame step.
    GameObject* ball = OBJ_New(BALL_Process, nullptr);
    ball->userF1 = 0.1f;
    ball->position = Vect(kFace - 0.33f, 10, -0.5f);
    ball->velocity = Vect(1, 0, 0);
    EXPECT_LT(FurthestX(ball, 30), kFace);
    EXPECT_LT(ball->velocity.x, 0) << "bounced";
}

TEST_F(BallAtAWallTest, ABallAlreadyTouchingTheWallIsPushedOffBeforeItMoves) {
    // 0.02 from the face, within its radius: one frame's step of 0.05 would
    // otherwise carry its centre past the face before it is tested.
    GameObject* ball = GrownBall(kFace - 0.02f, 10, Vect(1, 0, 0));
    EXPECT_LT(FurthestX(ball, 10), kFace);
    EXPECT_LT(ball->velocity.x, 0);
}

TEST_F(BallAtAWallTest, TheShieldPushesABallAgainstTheWallNotThroughIt) {
    // Caught between the wall and a craft closing on it: the shield would put
    // it 0.78 from the craft's centre, behind the wall.
    craft.position = Vect(kFace - 0.45f, 10, 0);
    GameObject* ball = GrownBall(kFace - 0.12f, 10.05f, Vect(1, 0, 0));
    float furthest = -1e9f;
    for (int i = 0; i < 20; ++i) {
        craft.position.x = std::fmin(kFace - 0.3f, craft.position.x + 0.02f);
        furthest = std::fmax(furthest, FurthestX(ball, 1));
    }
    EXPECT_LT(furthest, kFace);
}

TEST_F(BallAtAWallTest, AHeldBallStaysOnTheNearSideOfAWallTheCraftTurnsInto) {
    // The craft leans into a turn toward the wall: its front, where the ball
    // is held, swings over the face.
    craft.position = Vect(kFace - 0.3f, 10, 0);
    craft.forward = Vect(0.6f, 0.8f, 0);
    Difficulty(0);
    GameObject* ball = HeldBall();
    EXPECT_LT(FurthestX(ball, 20), kFace) << "held";
    inputState.leftDown = 0;
    EXPECT_LT(FurthestX(ball, 40), kFace) << "fired";
}

TEST_F(BallAtAWallTest, TheScrollCarriesABallAlongAWallNotThroughIt) {
    // The wall turned an eighth of a turn, so that it runs from (16, 0) up and
    // to the left with the floor below it: the scroll carries a ball that
    // sits still in front of it 0.14 into it every frame, more than the
    // ball's radius.
    Stand(10, -0.125f);
    const float s = std::sqrt(0.5f);
    const Vect along(-s, s, 0), out(-s, -s, 0);
    GameObject* ball = GrownBall(0, 0, Vect(0, 0, 0));
    ball->position = Vect(kFace, 0, 0) + along * 2 + out * 0.11f;
    ball->position.z = -0.5f;
    gameState.scrollDelta = 0.2f;
    for (int i = 0; i < 20; ++i) {
        OBJ_RunAll(false);
        EXPECT_GT(MATH_Dot(ball->position - Vect(kFace, 0, 0), out), 0) << "frame " << i;
    }
}

}  // namespace
