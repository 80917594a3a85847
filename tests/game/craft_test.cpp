// The craft: the side walls, the ball limit and the empty craft's trigger,
// stranding, the level end's forced pull, and hiding with its rings on death.
#include "game/craft.h"

#include <gtest/gtest.h>

#include <cmath>
#include "core/appwindow.h"
#include "core/config.h"
#include "core/input.h"
#include "core/timer.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/ball.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "render/camera.h"
#include "ui/modes.h"

namespace {

class CraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program has the focus and the screen of its configured size,
        // seen through the camera as it starts.
        appWindow = AppWindow();
        appConfig = AppConfig();
        camera = Camera();
        OBJ_Init();
        MAP_Clear();
        for (auto& row : mapGrid)
            for (MapSquare& s : row) {
                s.height = 0;
                s.type = SQ_IN01;
            }
        levelState = LevelState();
        levelState.scrollRow = 10;
        baddieState = BaddieState();
        editorState = EditorState();
        gameState = GameState();
        gameState.difficulty = 1;
        GAME_ApplyDifficulty();
        modeState = ModeState();
        modeState.current = modeState.shown = GM_LEVEL;
        inputState = InputState();
        frameTimer.dt = frameTimer.gameDt = 0.01f;
        craft = OBJ_New(CRAFT_Process, nullptr);
        craft->position = Vect(15, 15, 0);
        gameState.craft = craft;
        gameState.startX = 15;
        // First frame, the rings, the hold and the steering lock running out.
        Frames(80);
        inputState = InputState();
    }
    void TearDown() override {
        OBJ_KillAllOf(CRAFT_Process);
        OBJ_KillAllOf(CRAFT_RingProcess);
        OBJ_KillAllOf(BALL_Process);
        for (int i = 0; i < 6; ++i) OBJ_RunAll(false);
        frameTimer = FrameTimer();
        inputState = InputState();
        modeState = ModeState();
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            OBJ_RunAll(false);
            inputState.leftClicked = 0;
        }
    }
    static int Count(ObjectProcess fn) {
        int n = 0;
        GameObject* cursor = nullptr;
        while (OBJ_FindNext(&objectLists.mainList, &cursor, fn))
            if (cursor->state != OBJSTATE_DYING) ++n;
        return n;
    }

    GameObject* craft = nullptr;
};

TEST_F(CraftTest, SideWallsCutLeftwardSteeringAtTheEdge) {
    EXPECT_EQ(gameState.steerLock, 0.0f);
    craft->position.x = 0.5f;
    craft->velocity = Vect(0, 0, 0);
    for (int i = 0; i < 20; ++i) {
        inputState.deltaX = -0.05f;
        Frames(1);
    }
    EXPECT_GE(craft->position.x, 0.5f - 1e-4f);

    // Rightward input still acts in full there.
    inputState.deltaX = 0.02f;
    Frames(1);
    inputState.deltaX = 0;
    Frames(10);
    EXPECT_GT(craft->position.x, 0.6f);
}

TEST_F(CraftTest, NoNewBallAtTheLimitOrWithoutEnergy) {
    gameState.ballsAlive = 12;  // medium allows 12
    inputState.leftClicked = inputState.leftDown = 1;
    OBJ_RunAll(false);
    EXPECT_EQ(Count(BALL_Process), 0);

    gameState.energy = 0;
    inputState.leftClicked = inputState.leftDown = 1;
    OBJ_RunAll(false);
    EXPECT_EQ(Count(BALL_Process), 0);

    gameState.energy = 1;
    inputState.leftClicked = inputState.leftDown = 1;
    OBJ_RunAll(false);
    EXPECT_EQ(Count(BALL_Process), 1);
}

TEST_F(CraftTest, AStrandedCraftExplodesAfterTwoSeconds) {
    gameState.energy = 0;
    gameState.scrollTarget = 0;
    Frames(195);
    EXPECT_EQ(gameState.deathTimer, 0.0f);
    Frames(10);
    EXPECT_EQ(gameState.deathTimer, 1.0f);
    // The craft and its rings hide from then on.
    Frames(2);
    EXPECT_EQ(craft->drawKind, 0);
    GameObject* cursor = nullptr;
    int rings = 0;
    while (OBJ_FindNext(&objectLists.mainList, &cursor, CRAFT_RingProcess)) {
        EXPECT_EQ(cursor->drawKind, 0);
        ++rings;
    }
    EXPECT_EQ(rings, 3);
}

TEST_F(CraftTest, AnEmptyCraftIsNotStrandedWhileTheLevelEnds) {
    gameState.energy = 0;
    gameState.scrollTarget = 0;
    baddieState.levelEndTimer = 5;  // the boss is dead: the end sequence runs
    Frames(300);
    EXPECT_EQ(gameState.deathTimer, 0.0f);
    baddieState.levelEndTimer = 0;
    gameState.levelEndReached = 1;  // the End mark was passed
    Frames(300);
    EXPECT_EQ(gameState.deathTimer, 0.0f);
}

TEST_F(CraftTest, TheLevelEndHoldsTheRightButtonAndBlocksFiring) {
    baddieState.levelEndTimer = 0.9f;
    inputState.rightDown = 0;
    inputState.leftClicked = inputState.leftDown = 1;
    OBJ_RunAll(false);
    EXPECT_EQ(inputState.rightDown, 1);
    EXPECT_EQ(Count(BALL_Process), 0);
    baddieState.levelEndTimer = 0.3f;
    OBJ_RunAll(false);
    EXPECT_EQ(inputState.rightDown, 0);
}

// A camera behind and above looking along the corridor: a point at eye + (0, 10, 8)
// is in the middle of the screen.
void LookFrom(Vect eye) {
    appConfig.width = 800, appConfig.height = 600;
    const Vect at = eye + Vect(0, 10, 8), up(0, 0, -1);
    CAM_PerspectiveFovLH(&camera.projection, CAM_FIELD_OF_VIEW, 800.0f / 600.0f, CAM_NEAR, CAM_FAR);
    CAM_LookAtLH(&camera.view, &eye, &at, &up);
}

TEST_F(CraftTest, CrashDamageByDifficultyNoneInTheFreezeButAlwaysBelowTheScreen) {
    const struct Case {
        const char* what;
        int difficulty, powerUp;
        bool belowScreen;
        float loss;
    } cases[] = {
        {"easy", 0, 0, false, 0.02f},
        {"medium", 1, 0, false, 0.04f},
        {"hard", 2, 0, false, 0.06f},
        {"hard in the energy freeze", 2, POWERUP_ENERGYFREEZE, false, 0},
        {"below the screen", 0, 0, true, 0.1f},
        {"below the screen in the freeze", 2, POWERUP_ENERGYFREEZE, true, 0.1f},
    };
    for (const Case& c : cases) {
        craft->position = Vect(15, 15, 0);
        craft->velocity = Vect(0, 0, 0);
        // On screen the craft is seen from 10 rows behind; below it, the eye is just above it.
        LookFrom(c.belowScreen ? Vect(15, 14.5f, -3) : Vect(15, 5, -8));
        gameState.difficulty = c.difficulty;
        gameState.activePowerUp = c.powerUp;
        gameState.powerUpTime = 5;
        gameState.energy = 1;
        // A scout parked against the craft for one frame.
        GameObject scout{};
        scout.userI1 = BAD_FindType("Vert1");
        scout.position = craft->position + Vect(1, 0, 0);
        scout.scale = Vect(0.7f, 0.7f, 0.7f);
        liveBaddies[0] = &scout;
        const int crashes = gameState.crashCount;
        Frames(1);
        liveBaddies[0] = nullptr;
        EXPECT_EQ(gameState.crashCount, crashes + 1) << c.what;
        EXPECT_NEAR(1 - gameState.energy, c.loss, 1e-5f) << c.what;
        Frames(100);  // the bounce's steering lock runs out
    }
    gameState.activePowerUp = 0;
}

TEST_F(CraftTest, SteeringPowerUpsScaleTheMouseAndSetTheSpeedLimit) {
    const struct Case {
        const char* what;
        int powerUp;
        float mouseX;  // this frame's movement, in fractions of the window
        float vx;      // the craft's sideways speed after it
    } cases[] = {
        {"normal", 0, 0.01f, 1},
        {"slow steering: 0.4 of the mouse", POWERUP_SLOWSTEER, 0.01f, 0.4f},
        {"fast steering: twice the mouse", POWERUP_FASTSTEER, 0.01f, 2},
        {"reversed", POWERUP_REVERSED, 0.01f, -1},
        {"normal limit 9", 0, 0.5f, 9},
        {"slow steering limit 3.6", POWERUP_SLOWSTEER, 0.5f, 3.6f},
        {"fast steering limit 18", POWERUP_FASTSTEER, 0.5f, 18},
        {"reversed limit 9", POWERUP_REVERSED, 0.5f, -9},
    };
    for (const Case& c : cases) {
        craft->velocity = Vect(0, 0, 0);  // from rest (the craft stays near x 15 throughout)
        gameState.activePowerUp = c.powerUp;
        inputState.deltaX = c.mouseX;
        Frames(1);
        inputState.deltaX = 0;
        EXPECT_NEAR(craft->velocity.x, c.vx, std::fabs(c.vx) * 1e-3f) << c.what;
        gameState.activePowerUp = 0;
    }
}

}  // namespace
