// Screen flashes (envelope, sum, published colour), lens flare and glare
// sprites queued into their screen-quad materials.
#include <gtest/gtest.h>

#include <cmath>

#include "core/timer.h"
#include "render/flashes.h"
#include "tests/render/fx_test_helpers.h"

namespace {

using fxtest::QueuedScreen;

// The flash rows, the published tint and the custom glare are globals, so SetUp clears them. Of
// each row just the running state is cleared: a test that edits durations or frame counts must put
// the row back.
class FlashesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fxtest::SetUpScene(rec);
        for (FlashPreset& p : flashPresets) p.timer = 0, p.frameCounter = 0;
        flashColour = FlashColour{};
        customGlare = CustomGlare{};
        frameTimer.speed = 0;
    }
    void TearDown() override {
        MEM_F_Reset();
        rec.Uninstall();
    }
    void Frame(float dt) {
        frameTimer.dt = dt;
        FX_DrawFlashes();
    }
    RecordingDevice rec;
};

// A draw uses the time left before taking the step off it. With one second and steps of 0.25 the
// four draws show 1, 0.75, 0.5 and 0.25 of the 0.5 blue, and the last leaves the timer at exactly
// 0, since quarters carry no rounding error.
TEST_F(FlashesTest, CraftExplosionFlashStartsFullAndFadesOverOneSecond) {
    FX_Flash(8);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(flashColour.red, 0.1f);
    EXPECT_FLOAT_EQ(flashColour.green, 0.3f);
    EXPECT_FLOAT_EQ(flashColour.blue, 0.5f);
    EXPECT_EQ(screenQuad[0].colour, QUAD_PackColour(0.1f, 0.3f, 0.5f, 1));
    Frame(0.25f);
    EXPECT_FLOAT_EQ(flashColour.blue, 0.5f * 0.75f);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(flashColour.blue, 0.5f * 0.25f);
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 4);
    EXPECT_EQ(flashPresets[8].timer, 0);

    // Once it has run out nothing is drawn and the level keeps no tint.
    rec.ClearCalls();
    Frame(0.25f);
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 0);
    EXPECT_EQ(flashColour.red, 0);
    EXPECT_EQ(flashColour.blue, 0);
}

TEST_F(FlashesTest, FlashesAddUpClampedAndRestartWhenStartedAgain) {
    FX_Flash(7);  // 0.5 grey
    FX_Flash(2);  // 0.45 red
    FX_Flash(0);  // 0.4 grey
    // The first draw after a start is at full strength whatever the step, so green is 0.5 + 0.4 =
    // 0.9, the red row adding none.
    Frame(0.4f);
    EXPECT_FLOAT_EQ(flashColour.red, 1);  // 1.35 clamped
    EXPECT_FLOAT_EQ(flashColour.green, 0.9f);
    FX_Flash(7);
    EXPECT_FLOAT_EQ(flashPresets[7].timer, 0.8f);
    FX_Flash(-1);  // rows outside the table are ignored
    FX_Flash(FX_FLASH_COUNT);
}

TEST_F(FlashesTest, FrameCountedFlashRisesThenFalls) {
    FlashPreset saved = flashPresets[1];
    // Duration 0 makes the row count draws, so the 0.016 step plays no part. With 4 frames split
    // at 2, draws 0 to 3 give 0/2, 1/2, 2/2 and then (4 - 3)/2 of the row's 0.1 red.
    flashPresets[1].duration = 0;
    flashPresets[1].frames = 4;
    flashPresets[1].splitFrames = 2;
    FX_Flash(1);
    const float expected[] = {0, 0.05f, 0.1f, 0.05f};  // rise from nothing, then fall
    for (float e : expected) {
        Frame(0.016f);
        EXPECT_NEAR(flashColour.red, e, 1e-6);
    }
    flashPresets[1] = saved;
}

class FlareAndGlareTest : public FlashesTest {
protected:
    void SetUp() override {
        // The base set-up resets the material table, so the materials must be made after it. Both
        // are of the PRCT kind because QueuedScreen casts to that type without checking.
        FlashesTest::SetUp();
        lens = MTL_Create("MTL_FX_LENS", MTL_TYPE_PRCT, ORDER_SCREEN);
        glare = MTL_Create("MTL_FX_GLARE", MTL_TYPE_PRCT, ORDER_FX2);
    }
    int32_t lens = 0, glare = 0;
};

// Sprites lie on the line from the light through the screen centre, so a light at the centre puts
// all 16 at x 400. Each is six vertices, top-left corner at 0 and bottom-right at 5, and size is
// half its width in pixels.
TEST_F(FlareAndGlareTest, FlareAtTheCentreStacksEverySpriteAndFarPointsDrawNone) {
    const Vect ahead(0, 10, 0);
    FX_DrawLensFlare(&ahead, 1, 1);
    const auto v = QueuedScreen(lens);
    ASSERT_EQ(v.size(), 16u * 6);
    for (size_t q = 0; q < 16; ++q) {
        const FlareElement& e = flareElements[q];
        const PRCT_Vect& tl = v[q * 6];
        const PRCT_Vect& br = v[q * 6 + 5];
        EXPECT_NEAR((tl.x + br.x) / 2, 400, 1e-3) << q;
        EXPECT_NEAR(br.x - tl.x, 2 * e.size, 1e-3) << q;
        EXPECT_FLOAT_EQ(tl.u, e.u / 128) << q;
        EXPECT_FLOAT_EQ(br.v, (e.v + e.h) / 128) << q;
        EXPECT_EQ(tl.colour, QUAD_PackColour(e.red / 256.0f, e.green / 256.0f, e.blue / 256.0f, 1)) << q;
    }

    // 0.3 x 800 = 240 pixels from the centre is the limit; half as far
    // draws at half strength, the sprites spread along the centre line.
    MEM_F_Reset();
    MTL_Reset();
    lens = MTL_Create("MTL_FX_LENS", MTL_TYPE_PRCT, ORDER_SCREEN);
    Vect edge;
    const Vect screen250(650, 300, 0.5f);
    CAM_Unproject(&screen250, &edge);
    FX_DrawLensFlare(&edge, 1, 1);
    EXPECT_TRUE(QueuedScreen(lens).empty());
    const Vect screen120(520, 300, 0.5f);
    CAM_Unproject(&screen120, &edge);
    FX_DrawLensFlare(&edge, 1, 1);
    const auto half = QueuedScreen(lens);
    ASSERT_EQ(half.size(), 16u * 6);
    EXPECT_EQ(half[12].colour, QUAD_PackColour(0.5f * 250 / 256.0f, 0.5f * 250 / 256.0f, 0.5f * 250 / 256.0f, 1));
    // Position 0 is the light and 1 the centre, so 1.3 lands past the centre on the far side: 520
    // - 1.3 x 120 = 364.
    const float centre7 = (half[7 * 6].x + half[7 * 6 + 5].x) / 2;  // position 1.3
    EXPECT_NEAR(centre7, 520 - 1.3f * 120, 0.05f);
}

TEST_F(FlareAndGlareTest, GlareKindsPickAtlasQuadrantsAndCustomRectangles) {
    const Vect p(1, 10, 0);
    struct Case {
        int32_t kind;
        float u0, v0, u1, v1;
    } cases[] = {{0, 0, 0, 0.5f, 0.5f}, {1, 0.5f, 0, 1, 0.5f}, {2, 0, 0.5f, 0.5f, 1}, {3, 0.5f, 0.5f, 1, 1}};
    // Bit 0 of the kind picks the column and bit 1 the row, so kind 3 starts at (0.5, 0.5). All
    // four go into one material in call order, so case i begins at vertex i * 6.
    for (const Case& c : cases) FX_DrawGlare(&p, c.kind, 0.2f, 0.4f, 0.6f, 1, 0);
    const auto v = QueuedScreen(glare);
    ASSERT_EQ(v.size(), 4u * 6);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i * 6].u, cases[i].u0) << i;
        EXPECT_FLOAT_EQ(v[i * 6].v, cases[i].v0) << i;
        EXPECT_FLOAT_EQ(v[i * 6 + 5].u, cases[i].u1) << i;
        EXPECT_FLOAT_EQ(v[i * 6 + 5].v, cases[i].v1) << i;
        EXPECT_EQ(v[i * 6].colour, QUAD_PackColour(0.2f, 0.4f, 0.6f, 1));
    }

    // Kind 4 uses the stored material and rectangle; it keeps them until set again.
    const int32_t icons = MTL_Create("MTL_POWERUPS", MTL_TYPE_PRCT, ORDER_FX);
    FX_SetCustomGlare(icons, 0.25f, 0.5f, 0.5f, 0.75f);
    FX_DrawGlare(&p, GLARE_CUSTOM, 1, 1, 1, 1, 0);
    FX_DrawGlare(&p, GLARE_CUSTOM, 1, 1, 1, 1, 0);
    const auto c = QueuedScreen(icons);
    ASSERT_EQ(c.size(), 12u);
    EXPECT_FLOAT_EQ(c[0].u, 0.25f);
    EXPECT_FLOAT_EQ(c[5].v, 0.75f);
}

TEST_F(FlareAndGlareTest, GlareSizeIsProjectedAndAPositivePullMovesItTowardTheCamera) {
    const Vect p(0, 10, 0);
    FX_DrawGlare(&p, 0, 1, 1, 1, 1, 0);
    FX_DrawGlare(&p, 0, 1, 1, 1, 1, 2);
    FX_DrawGlare(&p, 0, 1, 1, 1, 1, -2);
    const auto v = QueuedScreen(glare);
    ASSERT_EQ(v.size(), 18u);
    Vect centre, top;
    // Size 1 is one world unit along the camera's up vector, so the screen distance between the
    // two projected points is half the side of the square sprite.
    const Vect up = p + camera.up;
    CAM_Project(&p, &centre);
    CAM_Project(&up, &top);
    const float half = std::fabs(top.y - centre.y);
    EXPECT_NEAR(v[5].x - v[0].x, 2 * half, 1e-3);
    EXPECT_NEAR(v[5].y - v[0].y, 2 * half, 1e-3);
    EXPECT_FLOAT_EQ(v[0].z, centre.z);
    EXPECT_LT(v[6].z, centre.z);   // pulled 2 toward the camera: nearer
    EXPECT_GT(v[12].z, centre.z);  // pushed away: further
    Vect near;
    const Vect eight(0, 8, 0);
    CAM_Project(&eight, &near);
    EXPECT_FLOAT_EQ(v[6].z, near.z);
}

TEST_F(FlareAndGlareTest, MissingOrWrongKindMaterialsQueueNothing) {
    MTL_Reset();
    // This material has the name the glare looks for but holds world vertices, so screen sprites
    // must not be written into it. The final check covers its queue; the other two calls have no
    // material to fill.
    const int32_t world = MTL_Create("MTL_FX_GLARE", MTL_TYPE_PNCT, ORDER_FX);
    const Vect p(0, 10, 0);
    FX_DrawLensFlare(&p, 1, 1);  // no lens material at all
    FX_DrawGlare(&p, 0, 1, 1, 1, 1, 0);
    FX_SetCustomGlare(0, 0, 0, 1, 1);
    FX_DrawGlare(&p, GLARE_CUSTOM, 1, 1, 1, 1, 0);
    EXPECT_TRUE(fxtest::QueuedWorld(world).empty());
}

}  // namespace
