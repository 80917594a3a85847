// The current screen and world quads: corner maths, colours, clipping, mouse
// tests and what their draws send.
#include <gtest/gtest.h>

#include <cmath>

#include "core/config.h"
#include "core/input.h"
#include "core/memory.h"
#include "platform/recording_device.h"
#include "render/maths.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

// Puts a recording device in place and gives shared globals known values. screenQuad and appConfig
// outlive a fixture object, so a test would otherwise see what the one before it left. worldQuad
// is not reset here, so a test that reads its corners sets them first.
class QuadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // At 800 x 600 a screen fraction gives an easy pixel number: 0.25 across is 200, 0.25 down
        // is 150.
        appConfig.width = 800;
        appConfig.height = 600;
        rec.Install();
        TEX_ResetTable();
        RS_ResetCache();
        RS_ResetForTests();
        QUAD_ResetRHW();
        QUAD_SetZ(0);
        QUAD_SetUV(0, 0, 1, 1);
    }
    // rec is a member and dies with the fixture, so it has to stop being the current device first.
    void TearDown() override { rec.Uninstall(); }

    // Takes pixels, not the 0..1 screen fractions that QUAD_SetRect takes.
    static void ExpectCorner(int i, float x, float y) {
        EXPECT_FLOAT_EQ(screenQuad[i].x, x) << "corner " << i;
        EXPECT_FLOAT_EQ(screenQuad[i].y, y) << "corner " << i;
    }

    RecordingDevice rec;
};

// Corners run top left, top right, bottom left, bottom right, so a strip makes two triangles that
// share the diagonal from corner 1 to corner 2.
TEST_F(QuadsTest, RectanglesAreStoredInPixelsInStripOrder) {
    QUAD_SetRect(0, 0, 1, 1);
    ExpectCorner(0, 0, 0);
    ExpectCorner(1, 800, 0);
    ExpectCorner(2, 0, 600);
    ExpectCorner(3, 800, 600);
    for (const PRCT_Vect& c : screenQuad) EXPECT_EQ(c.rhw, 0.5f);

    QUAD_SetRect(0.25f, 0.5f, 0.5f, 1.0f);
    // Offsets are screen fractions too: x moves by 0.25 * 800 = 200 and y by -0.5 * 600 = -300, so
    // 200..400 x 300..600 becomes 400..600 x 0..300.
    QUAD_Move(0.25f, -0.5f);
    ExpectCorner(0, 400, 0);
    ExpectCorner(3, 600, 300);
    QUAD_Scale(2, -1, -1);  // about the centre (500, 150)
    ExpectCorner(0, 300, -150);
    ExpectCorner(3, 700, 450);
}

TEST_F(QuadsTest, ColourChannelsAreTruncatedAndKeepTheirLowBits) {
    struct Case {
        float value;
        uint32_t byte;
    };
    // The value is multiplied by 255, cut to an integer and reduced to its low eight bits, with no
    // clamping: 1.2 gives 306 and 306 - 256 = 50, while -0.5 gives -127, whose low byte is 129.
    // NaN and 1e30 fit no 32-bit integer and must come out as 0.
    const Case cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {1.2f, 50}, {-0.5f, 129}, {NAN, 0}, {1e30f, 0}};
    for (const Case& c : cases) EXPECT_EQ(QUAD_ChannelByte(c.value), c.byte) << c.value;
    QUAD_SetColour(1, 1, 1, 1);
    EXPECT_EQ(screenQuad[2].colour, 0xFFFFFFFFu);
    WQUAD_SetColour(1.0f, 0.5f, 0.0f, 0.5f);
    // The arguments are red, green, blue, alpha, but alpha is packed in the top byte: 7F, FF, 7F,
    // 00.
    EXPECT_EQ(worldQuad[3].colour, 0x7FFF7F00u);
}

TEST_F(QuadsTest, TextureCoordinatesPlainAndTurned) {
    QUAD_SetUV(0.1f, 0.2f, 0.3f, 0.4f);
    const float plain[4][2] = {{0.1f, 0.2f}, {0.3f, 0.2f}, {0.1f, 0.4f}, {0.3f, 0.4f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(screenQuad[i].u, plain[i][0]);
        EXPECT_EQ(screenQuad[i].v, plain[i][1]);
    }
    WQUAD_SetUVRotated(0.1f, 0.2f, 0.3f, 0.4f);
    // A quarter turn of the picture: corner 0 takes the pair that the plain order gives corner 2,
    // corner 1 that of corner 0, corner 2 that of corner 3 and corner 3 that of corner 1.
    const float turned[4][2] = {{0.1f, 0.4f}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.3f, 0.2f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(worldQuad[i].u, turned[i][0]);
        EXPECT_EQ(worldQuad[i].v, turned[i][1]);
    }
}

TEST_F(QuadsTest, ClippingCutsPositionsAndTextureCoordinates) {
    struct Case {
        float left, top, right, bottom;
        bool outside;
        float x0, x1, u0, u1;  // left and right x and u after clipping
        float y0, y2, v0, v2;  // top and bottom y and v
    };
    // The quad spans x 0..100 (u 0..1) and y 0..200 (v 0..1).
    const Case cases[] = {
        {25, -10, 500, 500, false, 25, 100, 0.25f, 1, 0, 200, 0, 1},
        {-10, -10, 75, 500, false, 0, 100 - 25, 0, 0.75f, 0, 200, 0, 1},
        {-10, 50, 500, 150, false, 0, 100, 0, 1, 50, 150, 0.25f, 0.75f},
        {25, 50, 75, 150, false, 25, 75, 0.25f, 0.75f, 50, 150, 0.25f, 0.75f},
        {150, 0, 300, 200, true, 0, 100, 0, 1, 0, 200, 0, 1},   // wholly right of the quad
        {-300, 0, -150, 200, true, 0, 100, 0, 1, 0, 200, 0, 1}, // wholly left
        {0, 250, 100, 300, true, 0, 100, 0, 1, 0, 200, 0, 1},   // wholly below
    };
    // The clip bounds are pixels, and u and v are cut in proportion: a left bound of 25 on a width
    // of 100 gives u 0.25, a top bound of 50 on a height of 200 gives v 0.25. A result of true
    // means nothing overlaps, and the quad then keeps its corners.
    for (const Case& c : cases) {
        // Clipping rewrites screenQuad itself, so every case needs a fresh quad.
        QUAD_SetRect(0, 0, 100.0f / 800, 200.0f / 600);
        QUAD_SetUV(0, 0, 1, 1);
        EXPECT_EQ(QUAD_Clip(c.left, c.top, c.right, c.bottom), c.outside) << c.left << " " << c.right;
        EXPECT_FLOAT_EQ(screenQuad[0].x, c.x0);
        EXPECT_FLOAT_EQ(screenQuad[2].x, c.x0);
        EXPECT_FLOAT_EQ(screenQuad[1].x, c.x1);
        EXPECT_FLOAT_EQ(screenQuad[3].x, c.x1);
        EXPECT_FLOAT_EQ(screenQuad[0].u, c.u0);
        EXPECT_FLOAT_EQ(screenQuad[2].u, c.u0);
        EXPECT_FLOAT_EQ(screenQuad[1].u, c.u1);
        EXPECT_FLOAT_EQ(screenQuad[3].u, c.u1);
        // 200 / 600 has no exact float value, unlike 100 / 800, so y gets a wider tolerance than
        // x.
        EXPECT_NEAR(screenQuad[0].y, c.y0, 1e-3);
        EXPECT_NEAR(screenQuad[2].y, c.y2, 1e-3);
        EXPECT_FLOAT_EQ(screenQuad[0].v, c.v0);
        EXPECT_FLOAT_EQ(screenQuad[1].v, c.v0);
        EXPECT_FLOAT_EQ(screenQuad[2].v, c.v2);
        EXPECT_FLOAT_EQ(screenQuad[3].v, c.v2);
    }
}

TEST_F(QuadsTest, MouseInsideIsStrictAndUnrotateTurnsBack) {
    QUAD_SetRect(0.25f, 0.25f, 0.5f, 0.5f);  // pixels 200..400 x 150..300
    struct Case {
        float x, y;
        bool inside;
    };
    // The second to fifth points lie exactly on the left, right, top and bottom edges, and count
    // as outside.
    const Case cases[] = {{0.3f, 0.3f, true}, {0.25f, 0.3f, false}, {0.5f, 0.3f, false},
                          {0.3f, 0.25f, false}, {0.3f, 0.5f, false}, {0.1f, 0.3f, false}};
    for (const Case& c : cases) {
        inputState.mouseX = c.x, inputState.mouseY = c.y;
        EXPECT_EQ(QUAD_MouseInside(), c.inside) << c.x << "," << c.y;
    }
    inputState.mouseX = 0.6f, inputState.mouseY = 0.5f;
    float x, y;
    // The mouse is (0.1, 0) from the pivot. Undoing a clockwise quarter turn makes that (0, -0.1),
    // hence (0.5, 0.4). The turn works on screen fractions, with no correction for the screen's
    // aspect.
    QUAD_UnrotateMouse(MATH_PI / 2, 0.5f, 0.5f, &x, &y);
    EXPECT_NEAR(x, 0.5f, 1e-6);
    EXPECT_NEAR(y, 0.4f, 1e-6);
}

TEST_F(QuadsTest, RotationsTurnClockwiseOnScreen) {
    QUAD_SetRect(0.25f, 0.25f, 0.75f, 0.75f);  // 200..600 x 150..450, centre (400, 300)
    QUAD_Rotate(MATH_PI / 2);
    // The top-left corner goes to the top-right: clockwise with y down.
    EXPECT_NEAR(screenQuad[0].x, 550, 1e-3);
    // In pixels, corner 0 is (-200, -150) from the centre; a quarter turn maps (x, y) to (-y, x),
    // so it lands at (400 + 150, 300 - 200).
    EXPECT_NEAR(screenQuad[0].y, 100, 1e-3);
    QUAD_SetRect(0, 0, 0.5f, 0.5f);
    // The pivot is a screen fraction, here pixel (400, 300), so half a turn sends (0, 0) to (800,
    // 600).
    QUAD_RotateAbout(MATH_PI, 0.5f, 0.5f);
    EXPECT_NEAR(screenQuad[0].x, 800, 1e-3);
    EXPECT_NEAR(screenQuad[0].y, 600, 1e-3);
}

TEST_F(QuadsTest, WorldQuadScaleRotateAndLerp) {
    WQUAD_SetRect(1, 2, 3, 6, 5);
    WQUAD_Scale(2, -1, -1, -1);  // about the centre (2, 4)
    EXPECT_FLOAT_EQ(worldQuad[0].x, 0);
    EXPECT_FLOAT_EQ(worldQuad[0].y, 0);
    EXPECT_FLOAT_EQ(worldQuad[3].x, 4);
    EXPECT_FLOAT_EQ(worldQuad[3].y, 8);
    EXPECT_FLOAT_EQ(worldQuad[3].z, 5);
    // A pivot of 0, 0 is a real point, unlike -1, -1 above: y 0..8 shrinks towards 0 and becomes
    // 0..4.
    WQUAD_Scale(1, 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(worldQuad[3].y, 4);
    WQUAD_Move(1, 1);
    // After the move the quad spans 1..5 both ways, so half a turn about (3, 3) takes corner 0
    // from (1, 1) to (5, 5).
    WQUAD_Rotate(MATH_PI, -1, -1);  // about its centre: the corners swap places
    EXPECT_NEAR(worldQuad[0].x, 5, 1e-5);
    EXPECT_NEAR(worldQuad[0].y, 5, 1e-5);

    Vect p;
    WQUAD_SetRect(0, 0, 4, 2, 1);
    WQUAD_Lerp(&p, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 1);
    QUAD_SetRect(0, 0, 0.5f, 1);
    QUAD_SetZ(0.25f);
    // The result is in screen fractions although the corners are stored in pixels: halfway along
    // 0..400 is 200, and 200 / 800 = 0.25.
    QUAD_Lerp(&p, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 0.25f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 0.25f);
}

TEST_F(QuadsTest, DrawsSendTwoTriangleStrips) {
    QUAD_Draw();
    WQUAD_Draw();
    const auto draws = rec.Calls(Dev8Op::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 2u);
    // In the recorded call a is the primitive type, b the primitive count, c the vertex stride in
    // bytes and d the vertex format.
    EXPECT_EQ(draws[0].a, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draws[0].b, 2u);
    EXPECT_EQ(draws[0].c, 28u);
    EXPECT_EQ(draws[0].d, FVF_PRCT);
    EXPECT_EQ(draws[0].ptr, (const void*)screenQuad);
    EXPECT_EQ(draws[1].c, 36u);
    EXPECT_EQ(draws[1].d, FVF_PNCT);
}

TEST_F(QuadsTest, DrawTextureKeepsTheBindingFilterAndClamp) {
    // Texture 0 draws with what is bound and leaves filter and clamp as they were.
    RS_SetFilter(true);
    RS_SetClamp(1);
    RS_SetTexture(5, 0);
    // The log is emptied after the set-up binding, so a SetTexture counted below could only come
    // from the draw.
    rec.ClearCalls();
    QUAD_DrawTexture(0, true, true, false, false);
    EXPECT_EQ(rec.Count(Dev8Op::SetTexture), 0);
    EXPECT_EQ(RS_GetTexture(0), 5);
    EXPECT_TRUE(RS_IsFilterLinear());
    EXPECT_EQ(RS_GetClamp(), 1);
    // Clamp mode 1 leaves V wrapping. Reading the device as well as RS_GetClamp shows that the
    // mode was really sent back, not just remembered.
    EXPECT_EQ(rec.stageState[0][D3DTSS_ADDRESSV], D3DTADDRESS_WRAP);
    // Drawn with V clamped, full screen nudged up 0.001 of the height, neutral colour.
    EXPECT_NEAR(screenQuad[0].y, -0.6f, 1e-4);
    EXPECT_EQ(screenQuad[0].colour, 0xFF7F7F7Fu);
    const auto draws = rec.Calls(Dev8Op::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 1u);

    struct Case {
        bool mirrorU, flipV;
        float u0, v0, u3, v3;
    };
    const Case cases[] = {{false, false, 0, 0, 1, 1}, {true, false, 1, 0, 0, 1}, {false, true, 0, 1, 1, 0},
                          {true, true, 1, 1, 0, 0}};
    // Corners 0 and 3 are opposite, so together they show both ends of u and of v. flipV also
    // reverses the nudge, to +0.001 * 600 = 0.6 pixels.
    for (const Case& c : cases) {
        QUAD_DrawTexture(0, false, true, c.mirrorU, c.flipV);
        EXPECT_EQ(screenQuad[0].u, c.u0);
        EXPECT_EQ(screenQuad[0].v, c.v0);
        EXPECT_EQ(screenQuad[3].u, c.u3);
        EXPECT_EQ(screenQuad[3].v, c.v3);
        EXPECT_NEAR(screenQuad[0].y, c.flipV ? 0.6f : -0.6f, 1e-4);
    }
}

TEST_F(QuadsTest, DrawTextureIsPointFilteredOnlyForExactPictures) {
    // The picture counts as exact when its size equals the screen's, so the size set in SetUp is
    // replaced by that of the first texture.
    appConfig.width = 1024;
    appConfig.height = 768;
    const TexHandle exact = TEX_FreeSlot();
    std::snprintf(textureSlot[exact].name, 32, "TEX_EXACT");
    textureSlot[exact].width = 1024, textureSlot[exact].height = 768;
    const TexHandle other = TEX_FreeSlot();
    std::snprintf(textureSlot[other].name, 32, "TEX_OTHER");
    textureSlot[other].width = 512, textureSlot[other].height = 512;

    RS_SetFilter(true);
    rec.ClearCalls();
    QUAD_DrawTexture(exact, false, true, false, false);
    // Point filtering while drawing, linear again afterwards.
    const auto states = rec.Calls(Dev8Op::SetTextureStageState);
    bool sawPoint = false;
    // The filter is linear again once the draw returns, so only the call log can show that point
    // filtering was used.
    for (const Dev8Call& c : states) sawPoint |= c.b == D3DTSS_MINFILTER && c.c == D3DTEXF_POINT;
    EXPECT_TRUE(sawPoint);
    EXPECT_TRUE(RS_IsFilterLinear());

    rec.ClearCalls();
    QUAD_DrawTexture(other, false, true, false, false);
    // Linear was already set, so a picture of another size needs no filter call.
    EXPECT_EQ(rec.CountStage(0, D3DTSS_MINFILTER), 0);
    // A texture passed by handle stays bound after the draw.
    EXPECT_EQ(RS_GetTexture(0), other);
}

}  // namespace
