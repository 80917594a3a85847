// The craft: the side walls, the ball limit and the empty craft's trigger,
// stranding, the level end's forced pull, and hiding with its rings on death.
#include "game/craft.h"

#include <gtest/gtest.h>

#include "app/input.h"
#include "app/timer.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/ball.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "ui/modes.h"

namespace {

class CraftTest : public ::testing::Test {
protected:
    void SetUp() override {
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

}  // namespace
