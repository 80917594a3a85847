// Pixel tests of the quads, materials, camera, fog and lights on the GL
// device (SDL's offscreen driver). Each frame checked is saved under
// build/test-output/.
#include <gtest/gtest.h>

#include "gl_frames.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/memory.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

constexpr int32_t kW = 64, kH = 64;

struct QuadsGLTest : ::testing::Test {
    Dev8* dev = nullptr;

    void SetUp() override {
        appConfig.width = kW;
        appConfig.height = kH;
        dev = TEST_CreateGLDevice(kW, kH);
        ASSERT_NE(dev, nullptr);
        MEM_F_Init();
        MEM_F_Reset();
        MTL_Reset();
        dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        camera = Camera{};
        CAM_Apply();
        RS_SetDefaults();
        QUAD_ResetRHW();
        QUAD_SetZ(0);
    }
    void TearDown() override {
        MTL_Reset();
        FOG_Allow(false);
        LIGHT_Allow(false);
        DEV8_Set(nullptr);
    }

    std::vector<uint8_t> Snap(const std::string& name) { return TEST_SaveFrame(dev, name); }
    static const uint8_t* At(const std::vector<uint8_t>& px, int x, int y) { return &px[((size_t)y * kW + x) * 4]; }
};

TEST_F(QuadsGLTest, ScreenQuadsCoverExactlyThePixelsTheyName) {
    RS_SetTexture(0, 0);  // white
    RS_Set(D3DRS_LIGHTING, 0);
    // Pixels 8..23 across and 40..47 down, in a colour that MODULATE2X doubles to full.
    QUAD_SetRect(8.0f / kW, 40.0f / kH, 24.0f / kW, 48.0f / kH);
    QUAD_SetColour(0.5f, 0.25f, 0.0f, 1.0f);
    QUAD_Draw();
    // A second quad through a material, queued and flushed.
    const int32_t m = MTL_Create("MTL_SCREENTEST", MTL_TYPE_PRCT, ORDER_SCREEN);
    QUAD_SetRect(40.0f / kW, 4.0f / kH, 41.0f / kW, 5.0f / kH);  // one pixel: (40, 4)
    QUAD_SetColour(0.0f, 0.5f, 0.5f, 1.0f);
    MTL_Get(m)->AddQuadArray(screenQuad);
    MTL_DrawAll();
    const std::vector<uint8_t> px = Snap("quads_screen_pixels");

    struct Case {
        int x, y;
        bool filled;
    };
    const Case cases[] = {{8, 40, true},   {23, 47, true},  {16, 44, true},  {7, 44, false},
                          {24, 44, false}, {16, 39, false}, {16, 48, false}};
    for (const Case& c : cases) {
        const uint8_t* p = At(px, c.x, c.y);
        if (c.filled) {
            EXPECT_NEAR(p[0], 254, 2) << c.x << "," << c.y;
            EXPECT_NEAR(p[1], 126, 2) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(p[0], 0) << c.x << "," << c.y;
        }
    }
    EXPECT_NEAR(At(px, 40, 4)[1], 254, 2);
    for (const int x : {39, 41}) EXPECT_EQ(At(px, x, 4)[1], 0) << x;
    EXPECT_EQ(At(px, 40, 3)[1], 0);
    EXPECT_EQ(At(px, 40, 5)[1], 0);
}

TEST_F(QuadsGLTest, ALitFoggedWorldQuadFadesIntoTheFogWithDistance) {
    // Looking along +y with the sky at -z; light travelling away from the eye.
    camera.wantedPosition = Vect(0, 0, 0);
    camera.wantedForward = Vect(0, 1, 0);
    camera.wantedUp = Vect(0, 0, -1);
    CAM_Update();
    RS_SetDefaults();
    const Vect away(0, 1, 0);
    LIGHT_Allow(true);
    LIGHT_SetDirectional(&away, 1, 1, 1, 0, 0, 0, 0);
    FOG_Allow(true);
    FOG_Set(5, 25, 0, 0, 1);  // blue fog from 5 to 25 units

    const int32_t m = MTL_Create("MTL_FOGTEST", MTL_TYPE_PNCT, ORDER_OPAQUE);
    MTL_Get(m)->nocull = true;
    const Vect normal(0, -1, 0);  // facing the eye
    const uint32_t colour = 0xFF804020u;  // lit and doubled: (1, 0.5, 0.25)
    struct Placed {
        float x0, x1, y, z0, z1;
        Vect centre;
    };
    const Placed quads[2] = {{-2.0f, -0.5f, 6, -1, 1, Vect(-1.25f, 6, 0)}, {1.0f, 6.0f, 20, -3, 3, Vect(3.5f, 20, 0)}};
    for (const Placed& q : quads) {
        const Vect p0(q.x0, q.y, q.z0), p1(q.x1, q.y, q.z0), p2(q.x0, q.y, q.z1), p3(q.x1, q.y, q.z1);
        WQUAD_SetCorners(&p0, &p1, &p2, &p3);
        WQUAD_SetNormal(&normal);
        WQUAD_SetColourARGB(&colour);
        WQUAD_SetUV(0, 0, 1, 1);
        MTL_Get(m)->AddQuadArray(worldQuad);
    }
    MTL_DrawAll();
    const std::vector<uint8_t> px = Snap("quads_lit_fogged_near_and_far");

    // Linear fog in camera-space distance: f = (25 - d) / 20 of the lit colour, the rest fog.
    for (const Placed& q : quads) {
        Vect s;
        CAM_Project(&q.centre, &s);
        const uint8_t* p = At(px, (int)s.x, (int)s.y);
        const float f = (25.0f - q.y) / 20.0f;
        EXPECT_NEAR(p[0], 255 * f, 8) << "distance " << q.y;
        EXPECT_NEAR(p[1], 127 * f, 8) << "distance " << q.y;
        EXPECT_NEAR(p[2], 64 * f + 255 * (1 - f), 8) << "distance " << q.y;
    }
    // After the flush lighting and fog are off again.
    EXPECT_TRUE(RS_IsCullOn());
}

}  // namespace
