// Playing stage 1: the real start-up on the built content, the level started
// as the map starts it, and whole game frames run at 100 frames a second with
// scripted mouse buttons. The craft flies in, charges and fires balls up the
// corridor, and the balls break blocks. Frames are saved under
// build/test-output/ so that people can see the play.
#include <gtest/gtest.h>

#include "built_game.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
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
#include "render/camera.h"
#include "render/device.h"
#include "render/flashes.h"
#include "render/materials.h"
#include "render/renderstate.h"
#include "ui/modes.h"

namespace {

struct PlayStage : BuiltGame {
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


    // Stage 1 on easy from its start, as the map starts it.
    static void StartStageOne() {
        gameState.stage = 0;
        gameState.difficulty = 0;
        gameState.checkpointRow = 5;
        gameState.checkpointStage = -1;
        ASSERT_TRUE(LEV_Load("L01"));
        GAME_StartLevel(false, true);
        MODE_Set(GM_LEVEL);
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
    StartStageOne();
    ASSERT_FALSE(HasFatalFailure());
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

// A shot charged to the full shows the lens flare around the ball; its
// sprites are glows, so where their quads end the frame shows no edge.
TEST_F(PlayStage, AFullChargeShowsItsFlareWithoutSquareEdges) {
    StartStageOne();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 130; ++i) Frame();

    // 1.9 s of charge: the power is 0.95, above the flare's 0.9.
    Button(true);
    for (int i = 0; i < 190; ++i) Frame();
    GameObject* ball = nullptr;
    ASSERT_TRUE(OBJ_FindNext(&objectLists.mainList, &ball, BALL_Process));
    ASSERT_GT(gameState.heldBallPower, 0.9f);
    uint32_t w = 0, h = 0;
    SaveFrame("play_stage01_full_charge", &w, &h);
    // The same flare alone on black, where nothing else in the frame makes edges.
    ASSERT_TRUE(DEV_BeginScene());
    DEV_SetViewport(-1, -1);
    DEV_Clear(1, 0, 0, 0);
    RS_SetDefaults();
    FX_DrawLensFlare(&ball->position, 1, 1);
    MTL_DrawAll();
    DEV_EndScene();
    const std::vector<uint8_t> px = SaveFrame("play_stage01_full_charge_flare", &w, &h);
    DEV_Present();
    Button(false);

    CAM_ResetWorld();
    Vect p;
    CAM_Project(&ball->position, &p);
    const float dx = p.x - (float)w * 0.5f, dy = p.y - (float)h * 0.5f;
    ASSERT_LT(std::sqrt(dx * dx + dy * dy), (float)w * 0.3f) << "the flare is drawn";
    auto brightness = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= (int)w || y >= (int)h) return -1;
        const uint8_t* q = &px[((size_t)y * w + (size_t)x) * 4];
        return q[0] + q[1] + q[2];
    };
    // The two sprites by the ball: the big white glow (half size 80 pixels,
    // at -0.02 along the line) and the orange ring (30 pixels, at 0.02).
    const struct {
        float position, half;
    } sprites[] = {{-0.02f, 80}, {0.02f, 30}};
    for (const auto& s : sprites) {
        const float cx = p.x - s.position * dx, cy = p.y - s.position * dy;
        // Along each side, the jump from 1 pixel inside to 1 outside, less the
        // slope on either side of it: a glow that runs on smoothly gives 0, the
        // end of a quad that still has colour gives its brightness.
        for (int side = 0; side < 4; ++side) {
            const bool vertical = side < 2;
            const float edge = (side % 2 ? 1 : -1) * s.half, outward = side % 2 ? 1.0f : -1.0f;
            auto at = [&](float along, float offset) {
                const float across = edge + offset * outward;
                return brightness((int)(cx + (vertical ? across : along)), (int)(cy + (vertical ? along : across)));
            };
            long jump = 0;
            int samples = 0;
            for (float t = -0.8f; t <= 0.8f; t += 0.05f) {
                const float along = t * s.half;
                const int in3 = at(along, -3), in1 = at(along, -1), out1 = at(along, 1), out3 = at(along, 3);
                if (in3 < 0 || out3 < 0) continue;
                jump += (in1 - out1) - ((in3 - in1) + (out1 - out3)) / 2;
                ++samples;
            }
            if (samples < 10) continue;  // that side is off the screen
            SCOPED_TRACE(testing::Message() << "sprite of half size " << s.half << ", side " << side);
            EXPECT_LT(std::labs(jump) / samples, 12) << "a square edge";
        }
    }
}
