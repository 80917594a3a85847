// The screen fade and letterbox: eased darkness on real time, what is drawn.
#include <gtest/gtest.h>

#include "core/timer.h"
#include "render/fades.h"
#include "tests/render/fx_test_helpers.h"

namespace {

class FadesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fxtest::SetUpScene(rec);
        fadeState = FadeState{};
        letterboxState = LetterboxState{};
        frameTimer.speed = 0;  // paused: fades run on real time all the same
        frameTimer.gameDt = 0;
    }
    void TearDown() override { rec.Uninstall(); }
    void Step(float dt) {
        frameTimer.dt = dt;
        FADE_DrawOverlays();
    }
    RecordingDevice rec;
};

TEST_F(FadesTest, FadeToBlackFollowsTheEaseCurveAndStaysBlack) {
    FADE_Start(1, 0, 0.5f);
    EXPECT_FLOAT_EQ(fadeState.darkness, 0);  // moves only from the next draw
    Step(0.25f);
    EXPECT_NEAR(fadeState.darkness, 0.5f, 1e-6);
    EXPECT_FALSE(FADE_IsBlack());
    Step(0.25f);
    EXPECT_FLOAT_EQ(fadeState.darkness, 1);
    EXPECT_TRUE(FADE_IsBlack());
    EXPECT_EQ(fadeState.fadeTime, 0);
    Step(1.0f);  // a finished fade keeps its end
    EXPECT_TRUE(FADE_IsBlack());

    // Drawn subtractively over the whole screen in the darkness grey.
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 3);
    EXPECT_EQ(screenQuad[0].colour, QUAD_PackColour(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(screenQuad[3].x, 800);
    EXPECT_FLOAT_EQ(screenQuad[3].y, 600);
    EXPECT_FLOAT_EQ(screenQuad[0].z, 0.0003f);
}

TEST_F(FadesTest, SetLevelActsAtOnceAndStopsAFade) {
    FADE_Start(0, 1, 2);
    Step(0.5f);
    FADE_SetLevel(1);
    EXPECT_FLOAT_EQ(fadeState.darkness, 0);
    rec.ClearCalls();
    Step(0.5f);
    EXPECT_FLOAT_EQ(fadeState.darkness, 0);
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 0);  // nothing over a visible screen
    FADE_SetLevel(0.005f);
    EXPECT_TRUE(FADE_IsBlack());
}

TEST_F(FadesTest, LetterboxRisesToHalfAndFallsBackToNothing) {
    letterboxState.on = 1;
    Step(0.1f);
    EXPECT_FLOAT_EQ(letterboxState.level, 0.2f);
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 4);  // two bars, two edge lines
    Step(1.0f);
    EXPECT_FLOAT_EQ(letterboxState.level, 0.5f);
    letterboxState.on = 0;
    Step(0.3f);
    EXPECT_FLOAT_EQ(letterboxState.level, 0.2f);
    rec.ClearCalls();
    Step(0.3f);
    EXPECT_EQ(letterboxState.level, 0);
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 0);
}

}  // namespace
