// Camera-facing lines, strips and beams: quad counts, corners, mitred
// joints, texture modes, beam shaping and the material guard.
#include <gtest/gtest.h>

#include <cmath>

#include "core/timer.h"
#include "render/lines.h"
#include "tests/render/fx_test_helpers.h"

namespace {

using fxtest::QueuedWorld;

class LinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fxtest::SetUpScene(rec);
        lineState = LineState{};
        material = MTL_Create("MTL_LINETEST", MTL_TYPE_PNCT, ORDER_FX);
        LINE_SetMaterial(material, LINE_TEX_STRETCH);
    }
    void TearDown() override {
        MEM_F_Reset();
        rec.Uninstall();
    }
    size_t Quads() { return QueuedWorld(material).size() / 6; }
    // Corner c (strip order) of queued quad q.
    PNCT_Vect Corner(size_t q, int c) {
        static const int kIndex[4] = {0, 1, 2, 5};
        return QueuedWorld(material)[q * 6 + kIndex[c]];
    }
    void Strip(int points, float dx = 1) {
        LINE_StripBegin();
        for (int i = 0; i < points; ++i) {
            const Vect p((float)i * dx, 10, 0);
            LINE_StripPoint(&p, -1, false);
        }
        LINE_StripEnd();
    }
    RecordingDevice rec;
    int32_t material = 0;
};

TEST_F(LinesTest, SegmentFacesTheCameraWithCornersAtPlusAndMinusTheSide) {
    LINE_SetWidth(0.5f);
    const Vect a(0, 10, 0), b(2, 10, 0);
    LINE_DrawSegment(&a, &b);
    ASSERT_EQ(Quads(), 1u);
    // Along x, seen along +y: the side is (x) x (y) = +z at the width.
    const float expect[4][3] = {{0, 10, 0.5f}, {0, 10, -0.5f}, {2, 10, 0.5f}, {2, 10, -0.5f}};
    for (int c = 0; c < 4; ++c) {
        const PNCT_Vect v = Corner(0, c);
        EXPECT_FLOAT_EQ(v.x, expect[c][0]) << c;
        EXPECT_FLOAT_EQ(v.y, expect[c][1]) << c;
        EXPECT_NEAR(v.z, expect[c][2], 1e-6) << c;
        EXPECT_FLOAT_EQ(v.ny, -1) << c;  // normal toward the camera
    }

    // A segment pointing straight at the camera has no width, and no NaN.
    const Vect c(0, 20, 0);
    LINE_DrawSegment(&a, &c);
    ASSERT_EQ(Quads(), 2u);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(std::isnan(Corner(1, k).x + Corner(1, k).z));
    EXPECT_FLOAT_EQ(Corner(1, 0).x, Corner(1, 1).x);
}

TEST_F(LinesTest, StripsDrawOneQuadFewerThanPointsWithMitredJoints) {
    Strip(2);
    EXPECT_EQ(Quads(), 1u);  // all of it from LINE_StripEnd
    Strip(5);
    EXPECT_EQ(Quads(), 5u);

    // A bend: the joint side is the normalised mean of both sides.
    MEM_F_Reset();
    MTL_Reset();
    material = MTL_Create("MTL_LINETEST", MTL_TYPE_PNCT, ORDER_FX);
    LINE_SetMaterial(material, LINE_TEX_STRETCH);
    LINE_SetWidth(1);
    const Vect p0(0, 10, 0), p1(1, 10, 0), p2(1, 10, 1);
    LINE_StripBegin();
    LINE_StripPoint(&p0, -1, false);
    LINE_StripPoint(&p1, -1, false);
    LINE_StripPoint(&p2, -1, false);
    ASSERT_EQ(Quads(), 1u);
    // Across p0 -> p2 the direction is (1, 0, 1)/sqrt2, so the joint at p1
    // leans halfway between +z and -x.
    const PNCT_Vect j = Corner(0, 2);
    const float side = std::hypot(j.x - 1, j.z);
    EXPECT_NEAR(side, 1, 1e-5);
    EXPECT_LT(j.x, 1);
    EXPECT_GT(j.z, 0);
    LINE_StripEnd();
    EXPECT_EQ(Quads(), 2u);
}

TEST_F(LinesTest, TextureModesLayTheirVRanges) {
    LINE_SetMaterial(material, LINE_TEX_CAPS);
    Strip(5);
    const float caps[4][2] = {{0, 0.33f}, {0.66f, 0.33f}, {0.33f, 0.66f}, {0.66f, 1}};
    for (size_t q = 0; q < 4; ++q) {
        EXPECT_FLOAT_EQ(Corner(q, 0).v, caps[q][0]) << q;
        EXPECT_FLOAT_EQ(Corner(q, 2).v, caps[q][1]) << q;
    }

    MEM_F_Reset();
    MTL_Reset();
    material = MTL_Create("MTL_LINETEST", MTL_TYPE_PNCT, ORDER_FX);
    LINE_SetMaterial(material, LINE_TEX_STRETCH);
    LINE_SetStripPointCount(4);
    Strip(4);
    for (size_t q = 0; q < 3; ++q) {
        EXPECT_FLOAT_EQ(Corner(q, 0).v, (float)q / 4 * 0.99f + 0.005f) << q;
        EXPECT_FLOAT_EQ(Corner(q, 3).v, (float)(q + 1) / 4 * 0.99f + 0.005f) << q;
    }
    EXPECT_EQ(lineState.pointCount, 0);  // the last point gives the count back
    Strip(2);
    EXPECT_FLOAT_EQ(Corner(3, 0).v, 0);  // no count given: the whole texture
    EXPECT_FLOAT_EQ(Corner(3, 3).v, 1);

    LINE_SetMaterial(material, LINE_TEX_FIXED);
    EXPECT_FLOAT_EQ(worldQuad[3].u, 1);
    EXPECT_FLOAT_EQ(worldQuad[0].v, 0);
}

TEST_F(LinesTest, BeamSegmentCountsAndAStraightBeamMeetsItsEnds) {
    struct Case {
        float length, segment;
        size_t quads;
    } cases[] = {{0.5f, 0.2f, 4}, {10, 0.2f, 20}, {0, 0.2f, 4}, {3, 0, 20}, {1.0f, 0.1f, 10}};
    size_t before = 0;
    for (const Case& c : cases) {
        LINE_SetSegmentLength(c.segment);
        const Vect a(0, 10, 0), b(c.length, 10, 0);
        LINE_DrawBeam(&a, &b, false);
        EXPECT_EQ(Quads() - before, c.quads) << c.length << " @ " << c.segment;
        before = Quads();
        for (size_t q = 0; q < Quads(); ++q)
            for (int k = 0; k < 4; ++k) ASSERT_FALSE(std::isnan(Corner(q, k).z));
    }

    // All amplitudes 0: a straight strip from a to b along its centre line.
    MEM_F_Reset();
    MTL_Reset();
    material = MTL_Create("MTL_LINETEST", MTL_TYPE_PNCT, ORDER_FX);
    LINE_SetMaterial(material, LINE_TEX_STRETCH);
    LINE_ResetBeam();
    const Vect a(1, 10, 0), b(2, 10, 0);
    LINE_DrawBeam(&a, &b, false);
    ASSERT_EQ(Quads(), 5u);
    EXPECT_FLOAT_EQ((Corner(0, 0).x + Corner(0, 1).x) / 2, 1);
    EXPECT_FLOAT_EQ((Corner(4, 2).x + Corner(4, 3).x) / 2, 2);
    for (size_t q = 0; q < 5; ++q) EXPECT_NEAR(Corner(q, 0).z, 0.25f, 1e-6) << q;
}

TEST_F(LinesTest, BeamShapingIsPinnedAtBothEndsAndTaperRestoresTheWidth) {
    frameTimer.gameTime = 1.7f;
    LINE_ResetBeam();
    LINE_SetArc(-1, nullptr);
    const Vect dir(1, 0, 0);
    LINE_SetWave(0.3f, 2, 0.5f, &dir);
    LINE_SetJitter(0.2f, false);
    LINE_SetWidth(0.1f);
    const Vect a(0, 10, 0), b(0, 12, 0);
    LINE_DrawBeam(&a, &b, true);
    ASSERT_EQ(Quads(), 10u);
    const PNCT_Vect s0 = Corner(0, 0), s1 = Corner(0, 1);
    EXPECT_NEAR(s0.x, 0, 1e-6);  // tapered to nothing and undisplaced at a
    EXPECT_NEAR(s0.z, 0, 1e-6);
    EXPECT_NEAR(s1.y, 10, 1e-6);
    const PNCT_Vect e2 = Corner(9, 2), e3 = Corner(9, 3);
    EXPECT_NEAR((e2.y + e3.y) / 2, 12, 1e-5);
    EXPECT_NEAR((e2.x + e3.x) / 2, 0, 1e-5);
    // The middle is lifted by the arc (-z is up).
    EXPECT_LT(Corner(5, 0).z, -0.5f);
    EXPECT_FLOAT_EQ(lineState.width, 0.1f);
}

TEST_F(LinesTest, LinesKeepTheirOwnColourAndNeedALitQuadMaterial) {
    WQUAD_SetColour(1, 0, 0, 1);  // left over by some other drawing
    const Vect a(0, 10, 0), b(1, 10, 0);
    LINE_ResetBeam();
    LINE_DrawBeam(&a, &b, false);
    EXPECT_EQ(Corner(0, 0).colour, QUAD_PackColour(0.5f, 0.5f, 0.5f, 1));
    LINE_SetColour(0.2f, 0.4f, 0.6f);
    LINE_DrawSegment(&a, &b);
    EXPECT_EQ(Corner(Quads() - 1, 3).colour, QUAD_PackColour(0.2f, 0.4f, 0.6f, 1));

    const size_t before = Quads();
    const int32_t screen = MTL_Create("MTL_SCREENTEST", MTL_TYPE_PRCT, ORDER_FX);
    for (int32_t bad : {0, screen, 999}) {
        LINE_SetMaterial(bad, LINE_TEX_STRETCH);
        LINE_DrawSegment(&a, &b);
        LINE_DrawBeam(&a, &b, true);
    }
    EXPECT_EQ(Quads(), before);
    EXPECT_TRUE(fxtest::QueuedScreen(screen).empty());
}

}  // namespace
