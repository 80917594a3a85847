// Pixel tests of the GL device on Mesa (SDL's offscreen driver). Each test
// saves the frame it checks under build/test-output/.
#include <gtest/gtest.h>

#include "gl_frames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/timer.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/device.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

struct ScreenVertex {  // pre-transformed: pixels, depth, rhw, colour, uv
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
struct WorldVertex {  // position, normal, colour, uv
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

constexpr uint32_t kW = 64, kH = 64;

struct GLDeviceTest : ::testing::Test {
    Dev8* dev = nullptr;

    void SetUp() override {
        ASSERT_TRUE(plat::Init());
        ASSERT_NE(plat::CreateMainWindow("Tessavon tests"), nullptr);
        appWindow = AppWindow{};
        appWindow.window = plat::MainWindow();
        RS_ResetForTests();
        TEX_ResetTable();
    }

    // A device with a back buffer of w x h, in the per-frame default states.
    void MakeDevice(uint32_t w = kW, uint32_t h = kH) {
        Dev8System* sys = DEV8_GetSystem();
        ASSERT_NE(sys, nullptr);
        Dev8PresentParams p;
        p.BackBufferWidth = w;
        p.BackBufferHeight = h;
        p.Windowed = true;
        ASSERT_EQ(sys->CreateDevice(appWindow.window, p, &dev), D3D_OK);
        DEV8_Set(dev);
        dev->SetViewport(Dev8Viewport{0, 0, w, h, 0, 1});
        RS_ResetCache();
        RS_SetDefaults();
        RS_Set(D3DRS_LIGHTING, 0);
        RS_SetCull(false);
        RS_SetFVF(0x144);
        dev->SetTexture(0, nullptr);
    }

    std::vector<uint8_t> Read(uint32_t* w = nullptr, uint32_t* h = nullptr) {
        uint32_t bw = 0, bh = 0;
        dev->ReadBackBuffer(&bw, &bh, nullptr, 0);
        std::vector<uint8_t> px((size_t)bw * bh * 4);
        EXPECT_TRUE(dev->ReadBackBuffer(&bw, &bh, px.data(), (uint32_t)px.size()));
        if (w) *w = bw;
        if (h) *h = bh;
        return px;
    }

    // Reads the frame and saves it for people to look at.
    std::vector<uint8_t> Snap(const std::string& name) { return TEST_SaveFrame(dev, name); }

    static const uint8_t* At(const std::vector<uint8_t>& px, uint32_t x, uint32_t y, uint32_t w = kW) {
        return &px[((size_t)y * w + x) * 4];
    }

    void Quad(float x0, float y0, float x1, float y1, float z, uint32_t colour, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1) {
        const ScreenVertex v[4] = {{x0, y0, z, 0.5f, colour, u0, v0},
                                   {x1, y0, z, 0.5f, colour, u1, v0},
                                   {x0, y1, z, 0.5f, colour, u0, v1},
                                   {x1, y1, z, 0.5f, colour, u1, v1}};
        RS_SetFVF(0x144);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
    }

    Dev8Texture* Texture(uint32_t w, uint32_t h, const std::vector<uint8_t>& bgra) {
        Dev8Texture* t = nullptr;
        EXPECT_EQ(dev->CreateTexture(Dev8Image{w, h, bgra.data(), D3DFMT_R8G8B8}, D3DTEXF_LINEAR, &t), D3D_OK);
        return t;
    }
};

void ExpectNear(const uint8_t* px, int r, int g, int b, int tol, const char* what) {
    EXPECT_NEAR(px[0], r, tol) << what;
    EXPECT_NEAR(px[1], g, tol) << what;
    EXPECT_NEAR(px[2], b, tol) << what;
}

TEST_F(GLDeviceTest, ClearFillsTheViewportAndAlwaysWritesDepth) {
    MakeDevice();
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000u, 1.0f, 0);
    dev->SetViewport(Dev8Viewport{0, 0, 32, 32, 0, 1});
    dev->Clear(D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    dev->SetViewport(Dev8Viewport{0, 0, kW, kH, 0, 1});
    std::vector<uint8_t> px = Snap("clear_viewport_green_on_red");
    ExpectNear(At(px, 5, 5), 0, 255, 0, 0, "inside the small viewport");
    ExpectNear(At(px, 40, 5), 255, 0, 0, 0, "right of it");
    ExpectNear(At(px, 5, 40), 255, 0, 0, 0, "below it");

    // A frame that ended with depth writes off (text, blend mode -1) must not
    // stop the next frame's depth clear.
    Quad(0, 0, 64, 64, 0.2f, 0xFF808080u);  // writes depth 0.2
    RS_SetBlend(BLEND_ALPHA);               // depth writes off
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    RS_SetBlend(BLEND_OPAQUE);
    Quad(0, 0, 64, 64, 0.6f, 0xFF404080u);  // behind 0.2: only visible if depth was cleared
    px = Snap("clear_depth_after_zwrite_off");
    ExpectNear(At(px, 32, 32), 128, 128, 255, 2, "far quad after the depth clear");
}

// Clear, Present and a Reset each set GL states of their own (masks, viewport,
// framebuffer). Draws after them must still get the game's states: here a
// part-screen viewport, depth writes off and only red and alpha written.
TEST_F(GLDeviceTest, DrawsAfterClearPresentAndResetKeepTheirStates) {
    MakeDevice();
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
    // The bottom left 32 x 32: GL, counting from the bottom, sees the same
    // rectangle in back buffers of any height.
    auto part = [](uint32_t size) { return Dev8Viewport{0, size - 32, 32, 32, 0, 1}; };
    dev->SetViewport(part(kW));
    RS_Set(D3DRS_ZWRITEENABLE, 0);
    RS_Set(D3DRS_COLORWRITEENABLE, 0x9);  // red and alpha

    // A draw in these states before each step, so that the device has sent them.
    auto drawBefore = [&] { Quad(0, 0, 64, 64, 0.5f, 0xFF202020u); };
    // After it: a near grey quad, then a far brighter one that shows only if
    // the first wrote no depth; both drawn past the viewport. Red only comes
    // out as twice the far quad's level, never as the draw before's 64.
    auto drawAndCheck = [&](const std::string& name, uint32_t size, uint32_t far, int blue) {
        Quad(0, 0, 64, 64, 0.3f, 0xFF303030u);
        Quad(0, 0, 64, 64, 0.6f, far);
        const std::vector<uint8_t> px = TEST_SaveFrame(dev, name);
        ASSERT_EQ(px.size(), (size_t)size * size * 4);
        const int red = (int)std::min(255u, 2 * (far & 0xFF));
        ExpectNear(At(px, 8, size - 8, size), red, 0, blue, 1, (name + ": inside the viewport").c_str());
        ExpectNear(At(px, 40, 8, size), 0, 0, blue, 0, (name + ": outside the viewport").c_str());
    };

    // Clear writes every channel and depth, in the viewport only.
    drawBefore();
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
    drawAndCheck("state_after_clear", kW, 0xFF606060u, 255);

    // Present draws into the window with its own framebuffer, viewport and masks.
    drawBefore();
    dev->Present();
    drawAndCheck("state_after_present", kW, 0xFF7F7F7Fu, 255);

    // A reset to another size makes a new back buffer (black, depth 1) and
    // puts the viewport over all of it; the game sets its viewport again.
    drawBefore();
    Dev8PresentParams p;
    p.BackBufferWidth = p.BackBufferHeight = 48;
    p.Windowed = true;
    ASSERT_EQ(dev->Reset(p), D3D_OK);
    dev->SetViewport(part(48));
    drawAndCheck("state_after_reset", 48, 0xFF606060u, 0);
    RS_Set(D3DRS_COLORWRITEENABLE, 0xF);  // the device outlives the test
}

// The device sends back-to-back immediate draws as one; strips and fans must
// keep every triangle (odd strip triangles run the other way round), and a
// draw must keep the states it was made with when the next one changes them.
TEST_F(GLDeviceTest, GatheredDrawsKeepTheirTrianglesAndStates) {
    MakeDevice();
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    RS_SetCull(true);
    Quad(0, 0, 32, 32, 0.5f, 0xFF808080u);  // a strip of two clockwise triangles
    const ScreenVertex fan[4] = {{36, 36, 0.5f, 0.5f, 0xFF808080u, 0, 0},
                                 {60, 36, 0.5f, 0.5f, 0xFF808080u, 0, 0},
                                 {60, 60, 0.5f, 0.5f, 0xFF808080u, 0, 0},
                                 {36, 60, 0.5f, 0.5f, 0xFF808080u, 0, 0}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(ScreenVertex)), D3D_OK);
    RS_SetCull(false);
    std::vector<uint8_t> px = Snap("gathered_strip_and_fan_culled");
    ExpectNear(At(px, 4, 4), 255, 255, 255, 1, "strip, first triangle");
    ExpectNear(At(px, 28, 28), 255, 255, 255, 1, "strip, second triangle");
    ExpectNear(At(px, 56, 40), 255, 255, 255, 1, "fan, first triangle");
    ExpectNear(At(px, 40, 56), 255, 255, 255, 1, "fan, second triangle");
    ExpectNear(At(px, 50, 10), 0, 0, 0, 0, "nothing drawn");

    // Opaque 128 on the left, then additive 128 on the right over grey 100.
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF646464u, 1.0f, 0);
    Quad(0, 0, 32, 64, 0.5f, 0xFF404040u);
    RS_SetBlend(BLEND_ADD);
    Quad(32, 0, 64, 64, 0.5f, 0xFF404040u);
    RS_SetBlend(BLEND_OPAQUE);
    px = Snap("gathered_opaque_then_additive");
    ExpectNear(At(px, 16, 32), 128, 128, 128, 2, "opaque draw");
    ExpectNear(At(px, 48, 32), 228, 228, 228, 2, "additive draw");
}

// The device may leave out a clear that the next draw paints over wholly;
// whatever the draw leaves of the cleared colour or depth must still show.
TEST_F(GLDeviceTest, AClearUnderTheNextDrawStillShowsWhereThatDrawLeavesIt) {
    MakeDevice();
    const struct {
        const char* name;
        BlendMode blend;
        float x0;          // left edge of the quad over the screen (0 covers it)
        bool counterClockwise;
        bool depthWrites;
        int left, right;   // red expected in column 0 and in the middle
    } cases[] = {
        {"clear_painted_over", BLEND_OPAQUE, 0, false, true, 0, 0},
        {"clear_under_blended_quad", BLEND_ADD, 0, false, true, 255, 255},
        {"clear_under_culled_quad", BLEND_OPAQUE, 0, true, true, 255, 255},
        {"clear_beside_narrower_quad", BLEND_OPAQUE, 1, false, true, 255, 0},
        {"clear_under_quad_without_depth_writes", BLEND_OPAQUE, 0, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Depth 0.2 everywhere from the frame before, then the clear.
        dev->Clear(D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        Quad(0, 0, 64, 64, 0.2f, 0xFF404040u);
        dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000u, 1.0f, 0);
        RS_SetBlend(c.blend);
        RS_SetCull(true);
        if (!c.depthWrites) RS_Set(D3DRS_ZWRITEENABLE, 0);
        const ScreenVertex v[4] = {{c.x0, 0, 0.5f, 0.5f, 0xFF000040u, 0, 0},
                                   {64, 0, 0.5f, 0.5f, 0xFF000040u, 0, 0},
                                   {c.x0, 64, 0.5f, 0.5f, 0xFF000040u, 0, 0},
                                   {64, 64, 0.5f, 0.5f, 0xFF000040u, 0, 0}};
        const ScreenVertex flipped[4] = {v[0], v[2], v[1], v[3]};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, c.counterClockwise ? flipped : v, sizeof(ScreenVertex)),
                  D3D_OK);
        RS_SetCull(false);
        RS_SetBlend(BLEND_OPAQUE);
        RS_Set(D3DRS_ZWRITEENABLE, 1);
        // Green in the bottom half at depth 0.7: behind the quad where it
        // wrote depth 0.5, in front of the cleared 1.0 elsewhere.
        Quad(0, 32, 64, 64, 0.7f, 0xFF004000u);
        const std::vector<uint8_t> px = Snap(c.name);
        EXPECT_NEAR(At(px, 0, 16)[0], c.left, 1) << "column 0";
        EXPECT_NEAR(At(px, 32, 16)[0], c.right, 1) << "middle";
        const bool quadDepth = c.blend == BLEND_OPAQUE && !c.counterClockwise && c.depthWrites;
        EXPECT_NEAR(At(px, 32, 48)[1], quadDepth ? 0 : 128, 1) << "green behind the quad's depth only";
    }
}

TEST_F(GLDeviceTest, DepthTestKeepsTheNearerTriangleInEitherOrder) {
    MakeDevice();
    const char* const names[3] = {"depth_near_red_drawn_first", "depth_near_red_drawn_last",
                                  "depth_far_overlay_without_depth_writes"};
    for (int order = 0; order < 3; ++order) {
        dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // Red near (0.3) and blue far (0.6), overlapping in the middle.
        if (order == 1) {
            Quad(24, 24, 56, 56, 0.6f, 0xFF000080u);
            Quad(8, 8, 40, 40, 0.3f, 0xFF800000u);
        } else {
            // Last, the far quad as an overlay that writes no depth: it is
            // still hidden where the near quad wrote its depth.
            Quad(8, 8, 40, 40, 0.3f, 0xFF800000u);
            if (order == 2) RS_SetBlend(BLEND_ALPHA);
            Quad(24, 24, 56, 56, 0.6f, 0xFF000080u);
            RS_SetBlend(BLEND_OPAQUE);
        }
        const std::vector<uint8_t> px = Snap(names[order]);
        ExpectNear(At(px, 32, 32), 255, 0, 0, 1, "overlap");
        ExpectNear(At(px, 50, 50), 0, 0, 255, 1, "far only");
        ExpectNear(At(px, 12, 12), 255, 0, 0, 1, "near only");
    }
}

TEST_F(GLDeviceTest, ProjectedAndScreenVerticesShareOneDepthScale) {
    MakeDevice();
    // A left-handed perspective projection (near 0.1, far 500) and a world
    // quad facing the camera at distance 10; its depth is f/(f-n) (1 - n/10).
    const float n = 0.1f, f = 500.0f, d = 10.0f;
    const float cot = 1.0f / std::tan(0.785398f / 2);
    Dev8Matrix proj{};
    proj.m[0][0] = cot;
    proj.m[1][1] = cot;
    proj.m[2][2] = f / (f - n);
    proj.m[2][3] = 1;
    proj.m[3][2] = -n * f / (f - n);
    Dev8Matrix ident{};
    for (int i = 0; i < 4; ++i) ident.m[i][i] = 1;
    dev->SetTransform(D3DTS_PROJECTION, proj);
    dev->SetTransform(D3DTS_VIEW, ident);
    dev->SetTransform(D3DTS_WORLD, ident);
    const float depth = f / (f - n) * (1 - n / d);

    for (int behind = 0; behind < 2; ++behind) {
        dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // Clockwise as seen from the camera (left-handed: +x right, +y up).
        const WorldVertex w[4] = {{-20, 20, d, 0, 0, -1, 0xFF800000u, 0, 0},
                                  {20, 20, d, 0, 0, -1, 0xFF800000u, 1, 0},
                                  {-20, -20, d, 0, 0, -1, 0xFF800000u, 0, 1},
                                  {20, -20, d, 0, 0, -1, 0xFF800000u, 1, 1}};
        RS_SetFVF(0x152);
        RS_SetCull(true);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, w, sizeof(WorldVertex)), D3D_OK);
        RS_SetCull(false);
        Quad(16, 16, 48, 48, behind ? depth + 0.0005f : depth - 0.0005f, 0xFF000080u);
        const std::vector<uint8_t> px = Snap(behind ? "depth_scale_screen_quad_behind" : "depth_scale_screen_quad_in_front");
        ExpectNear(At(px, 4, 4), 255, 0, 0, 1, "world quad");
        if (behind) ExpectNear(At(px, 32, 32), 255, 0, 0, 1, "screen quad hidden");
        else ExpectNear(At(px, 32, 32), 0, 0, 255, 1, "screen quad in front");
    }
}

TEST_F(GLDeviceTest, CullingDropsCounterClockwiseFaces) {
    MakeDevice();
    const ScreenVertex cw[3] = {{4, 4, 0.5f, 0.5f, 0xFF808080u, 0, 0},
                                {28, 4, 0.5f, 0.5f, 0xFF808080u, 0, 0},
                                {4, 28, 0.5f, 0.5f, 0xFF808080u, 0, 0}};
    const ScreenVertex ccw[3] = {{36, 4, 0.5f, 0.5f, 0xFF808080u, 0, 0},
                                 {36, 28, 0.5f, 0.5f, 0xFF808080u, 0, 0},
                                 {60, 4, 0.5f, 0.5f, 0xFF808080u, 0, 0}};
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    RS_SetCull(true);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(ScreenVertex));
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ScreenVertex));
    std::vector<uint8_t> px = Snap("cull_ccw_keeps_clockwise_left");
    ExpectNear(At(px, 8, 8), 255, 255, 255, 1, "clockwise kept");
    ExpectNear(At(px, 40, 8), 0, 0, 0, 0, "counter-clockwise culled");
    RS_SetCull(false);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ScreenVertex));
    px = Snap("cull_none_draws_both");
    ExpectNear(At(px, 40, 8), 255, 255, 255, 1, "drawn without culling");
}

TEST_F(GLDeviceTest, AlphaTestDropsFiveAndKeepsSix) {
    MakeDevice();
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    RS_Set(D3DRS_ALPHATESTENABLE, 1);  // default test: alpha > 5
    Quad(0, 0, 32, 64, 0.5f, 0x05808080u);
    Quad(32, 0, 64, 64, 0.5f, 0x06808080u);
    const std::vector<uint8_t> px = Snap("alpha_test_5_dropped_6_kept");
    ExpectNear(At(px, 16, 32), 0, 0, 0, 0, "alpha 5");
    ExpectNear(At(px, 48, 32), 255, 255, 255, 1, "alpha 6");
}

TEST_F(GLDeviceTest, BlendModesGiveTheirColours) {
    MakeDevice();
    // Background 100; the quad's colour is 0x40 x 2 (MODULATE2X of white) = 128.
    const struct {
        BlendMode mode;
        int expect;
        const char* name;
    } cases[] = {
        {BLEND_OPAQUE, 128, "blend_opaque"},
        {BLEND_ADD, 228, "blend_add"},
        {BLEND_SUB, 50, "blend_subtract"},  // 100 x (1 - 128/255)
        {BLEND_INV, 100, "blend_invert"},   // 2 x 128 x 100 / 255
    };
    for (const auto& c : cases) {
        RS_SetBlend(BLEND_OPAQUE);
        dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF646464u, 1.0f, 0);
        RS_SetBlend(c.mode);
        Quad(0, 0, 64, 64, 0.5f, 0xFF404040u);
        const std::vector<uint8_t> px = Snap(c.name);
        ExpectNear(At(px, 32, 32), c.expect, c.expect, c.expect, 2, c.name);
    }
}

TEST_F(GLDeviceTest, TexturedQuadInPointAndLinearFiltering) {
    MakeDevice();
    // 2 x 2 texels: 100 and 200 grey in a checker (bytes b, g, r, a).
    std::vector<uint8_t> bgra(16);
    const uint8_t shades[4] = {100, 200, 200, 100};
    for (int i = 0; i < 4; ++i) bgra[i * 4] = bgra[i * 4 + 1] = bgra[i * 4 + 2] = shades[i], bgra[i * 4 + 3] = 255;
    Dev8Texture* tex = Texture(2, 2, bgra);
    ASSERT_NE(tex, nullptr);
    dev->SetTexture(0, tex);
    RS_SetClamp(3);

    RS_SetFilter(false);
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Quad(0, 0, 64, 64, 0.5f, 0xFF808080u);  // 0x80 under MODULATE2X shows the texel as it is
    std::vector<uint8_t> px = Snap("texture_point_checker");
    ExpectNear(At(px, 10, 10), 100, 100, 100, 1, "point, texel 0");
    ExpectNear(At(px, 31, 10), 100, 100, 100, 1, "point, texel 0 edge");
    ExpectNear(At(px, 32, 10), 200, 200, 200, 1, "point, texel 1 edge");
    ExpectNear(At(px, 50, 50), 100, 100, 100, 1, "point, texel 3");
    // A quad from 0 to the width covers the first and last rows and columns.
    ExpectNear(At(px, 0, 0), 100, 100, 100, 1, "top left pixel");
    ExpectNear(At(px, 63, 63), 100, 100, 100, 1, "bottom right pixel");
    ExpectNear(At(px, 63, 0), 200, 200, 200, 1, "top right pixel");

    RS_SetFilter(true);
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Quad(0, 0, 64, 64, 0.5f, 0xFF808080u);
    px = Snap("texture_linear_checker");
    ExpectNear(At(px, 0, 0), 100, 100, 100, 2, "linear, clamped corner");
    ExpectNear(At(px, 32, 32), 150, 150, 150, 4, "linear, centre");
    ExpectNear(At(px, 24, 10), 125, 125, 125, 12, "linear, between texels");
    tex->Release();
}

TEST_F(GLDeviceTest, DirectionalLightAndAmbientLightTheVertexColour) {
    MakeDevice();
    Dev8Matrix ident{};
    for (int i = 0; i < 4; ++i) ident.m[i][i] = 1;
    Dev8Matrix proj = ident;
    proj.m[2][2] = 500.0f / 499.9f;
    proj.m[2][3] = 1;
    proj.m[3][2] = -0.1f * 500.0f / 499.9f;
    proj.m[3][3] = 0;
    dev->SetTransform(D3DTS_PROJECTION, proj);
    dev->SetTransform(D3DTS_VIEW, ident);
    dev->SetTransform(D3DTS_WORLD, ident);
    RS_Set(D3DRS_LIGHTING, 1);
    // Travels away from the camera, onto the quad's camera-facing side.
    Dev8Light light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    light.Range = 10000;
    const struct {
        bool on;
        float ambient;
        int expect;
        const char* name;
    } cases[] = {
        {true, 0.0f, 255, "light_diffuse_full"},  // 0.5 colour x 1 x 2
        {false, 0.0f, 0, "light_off_black"},      // no global ambient
        {true, 0.5f, 255, "light_diffuse_and_ambient"},
    };
    for (const auto& c : cases) {
        light.Ambient = {c.ambient, c.ambient, c.ambient, 0};
        light.Diffuse = c.ambient > 0 ? Dev8Colour{0, 0, 0, 0} : Dev8Colour{1, 1, 1, 0};
        RS_SetLight(0, c.on ? &light : nullptr, true);
        dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        const WorldVertex w[4] = {{-5, 5, 2, 0, 0, -1, 0xFF808080u, 0, 0},
                                  {5, 5, 2, 0, 0, -1, 0xFF808080u, 1, 0},
                                  {-5, -5, 2, 0, 0, -1, 0xFF808080u, 0, 1},
                                  {5, -5, 2, 0, 0, -1, 0xFF808080u, 1, 1}};
        RS_SetFVF(0x152);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, w, sizeof(WorldVertex)), D3D_OK);
        const int want = c.ambient > 0 ? 128 : c.expect;  // 0.5 x 0.5 ambient x 2
        const std::vector<uint8_t> px = Snap(c.name);
        ExpectNear(At(px, 32, 32), want, want, want, 2, c.name);
    }
}

TEST_F(GLDeviceTest, IndexedDrawsStayInsideTheirBuffers) {
    MakeDevice();
    Dev8VertexBuffer* vb = nullptr;
    Dev8IndexBuffer* ib = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, 0x144, D3DPOOL_DEFAULT, &vb), D3D_OK);
    ASSERT_EQ(dev->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    const ScreenVertex v[4] = {{0, 0, 0.5f, 0.5f, 0xFF008000u, 0, 0},
                               {64, 0, 0.5f, 0.5f, 0xFF008000u, 0, 0},
                               {0, 64, 0.5f, 0.5f, 0xFF008000u, 0, 0},
                               {64, 64, 0.5f, 0.5f, 0xFF008000u, 0, 0}};
    std::memcpy(p, v, sizeof v);
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, idx, sizeof idx);
    ib->Unlock();
    dev->SetStreamSource(0, vb, sizeof(ScreenVertex));
    dev->SetIndices(ib, 0);
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // Asking for more than the buffers hold is refused, not read.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 3), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 5, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 2), D3DERR_INVALIDCALL);  // index 3 outside
    const std::vector<uint8_t> px = Snap("indexed_quad_green");
    ExpectNear(At(px, 32, 32), 0, 255, 0, 1, "indexed quad");
    vb->Release();
    ib->Release();
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);  // released
}

TEST_F(GLDeviceTest, FullScreenAndWindowedKeepTheBackBufferSize) {
    // The device module's own start: full screen with a back buffer smaller
    // than the 1024 x 768 desktop, then back to a window.
    appConfig = AppConfig{};
    appConfig.width = 800, appConfig.height = 450;
    appConfig.windowed = 0;
    ASSERT_TRUE(DEV_Init());
    ASSERT_TRUE(DEV_Begin());
    dev = DEV8_Get();
    uint32_t w = 0, h = 0;
    dev->ReadBackBuffer(&w, &h, nullptr, 0);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 450u);
    EXPECT_EQ(appWindow.style, DEV_STYLE_FULLSCREEN);

    // Shown letterboxed: 800 x 450 scaled by 1.28 to 1024 x 576, 96 pixels
    // of border above and below.
    float fx = -1, fy = -1;
    EXPECT_TRUE(DEV8_WindowToBackBuffer(512, 384, &fx, &fy));
    EXPECT_NEAR(fx, 0.5f, 1e-3f);
    EXPECT_NEAR(fy, 0.5f, 1e-3f);
    EXPECT_TRUE(DEV8_WindowToBackBuffer(0, 96, &fx, &fy));
    EXPECT_NEAR(fy, 0.0f, 1e-3f);
    EXPECT_FALSE(DEV8_WindowToBackBuffer(10, 20, &fx, &fy));  // in the border
    EXPECT_LT(fy, 0.0f);

    ASSERT_TRUE(DEV_BeginScene());
    DEV_SetViewport(-1, -1);
    DEV_Clear(1, 30, 60, 90);
    DEV_EndScene();
    std::vector<uint8_t> px = Snap("fullscreen_800x450_clear");
    EXPECT_EQ(px.size(), 800u * 450u * 4u);
    ExpectNear(&px[(225 * 800 + 400) * 4], 30, 60, 90, 0, "cleared");
    DEV_Present();

    // A window: 800 x 450 is below 800 x 600, so the window becomes 800 x 600.
    SetToWindowed();
    EXPECT_EQ(appConfig.windowed, 1);
    dev->ReadBackBuffer(&w, &h, nullptr, 0);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    EXPECT_EQ(appWindow.style, DEV_STYLE_WINDOWED);
    EXPECT_TRUE(DEV8_WindowToBackBuffer(400, 300, &fx, &fy));
    EXPECT_NEAR(fx, 0.5f, 1e-3f);
    EXPECT_NEAR(fy, 0.5f, 1e-3f);

    // Maximising asks for full screen again, with the window's size.
    appConfig.windowed = 0;
    ASSERT_TRUE(DEV_Reset("Maximize"));
    dev->ReadBackBuffer(&w, &h, nullptr, 0);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    EXPECT_TRUE(DEV8_WindowToBackBuffer(0, 0, &fx, &fy));  // 4:3 fills the 4:3 desktop
    EXPECT_NEAR(fx, 0.0f, 1e-3f);
}

}  // namespace
