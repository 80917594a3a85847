// Playing stage 1: the real start-up on the built content, the level started
// as the map starts it, and whole game frames run at 100 frames a second with
// scripted mouse buttons. The craft flies in, charges and fires balls up the
// corridor, and the balls break blocks. Frames are saved under
// build/test-output/ so that people can see the play.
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
#include "core/input.h"
#include "core/timer.h"
#include "core/winmsg.h"
#include "game/ball.h"
#include "game/blocks.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/device.h"
#include "ui/modes.h"

namespace {

struct PlayStage : BuiltGame {

    // The sound device's thread must stop before the program's records go.
    void TearDown() override { APP_Shutdown(); }

    // One game frame of 10 ms.
    static void Frame() {
        frameTimer.dt = 0.01f;
        frameTimer.gameDt = 0.01f;
        frameTimer.speed = 1;
        frameTimer.prevGameTime = frameTimer.gameTime;
        frameTimer.gameTime += 0.01f;
        appWindow.focus = 1;
        APP_Frame();
    }

    static void Button(bool down) {
        const int64_t centre = ((int64_t)(kHeight / 2) << 16) | (kWidth / 2);
        INP_OnMouseButton(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, &centre);
    }


    static int BallsInPlay() {
        int n = 0;
        GameObject* cursor = nullptr;
        while (OBJ_FindNext(&objectLists.mainList, &cursor, BALL_Process))
            if (cursor->state != OBJSTATE_DYING) ++n;
        return n;
    }
};

}  // namespace

TEST_F(PlayStage, TheCraftFliesInAndItsBallsBreakBlocks) {
    gameState.stage = 0;
    gameState.difficulty = 0;
    gameState.checkpointRow = 5;
    gameState.checkpointStage = -1;
    ASSERT_TRUE(LEV_Load("L01"));
    GAME_StartLevel(false, true);
    MODE_Set(GM_LEVEL);
    ASSERT_NE(gameState.craft, nullptr);
    EXPECT_EQ(gameState.flyIn, 1.0f);
    const int32_t destroyedAtStart = levelState.blocksDestroyed;
    const int32_t scoreAtStart = gameState.score;

    // The fly-in and the hold: the craft comes up to 3 rows ahead of the scroll.
    for (int i = 0; i < 130; ++i) Frame();
    EXPECT_EQ(gameState.flyIn, 0.0f);
    EXPECT_NEAR(gameState.craft->position.y - levelState.scrollRow, 3.0f, 0.3f);
    EXPECT_GT(levelState.scrollRow, 0.5f);
    SaveFrame("play_stage01_flyin");

    // Charge for half a second, fire, and let the ball fly, until a block breaks.
    bool sawBall = false;
    float lowestEnergy = 1;
    for (int shot = 0; shot < 8; ++shot) {
        Button(true);
        for (int i = 0; i < 50; ++i) Frame();
        if (shot == 0) SaveFrame("play_stage01_charging");
        Button(false);
        for (int i = 0; i < 100; ++i) {
            Frame();
            sawBall = sawBall || BallsInPlay() > 0;
            if (levelState.blocksDestroyed > destroyedAtStart) break;
        }
        if (shot == 0) SaveFrame("play_stage01_ball_in_flight");
        if (gameState.energy < lowestEnergy) lowestEnergy = gameState.energy;
        if (levelState.blocksDestroyed > destroyedAtStart) break;
    }
    for (int i = 0; i < 10; ++i) Frame();
    SaveFrame("play_stage01_block_broken");
    EXPECT_TRUE(sawBall);
    EXPECT_LT(lowestEnergy, 1.0f);  // the shots were paid for
    EXPECT_EQ(gameState.deathTimer, 0.0f);
    EXPECT_GT(levelState.blocksDestroyed, destroyedAtStart);
    EXPECT_GT(gameState.score, scoreAtStart);
}
