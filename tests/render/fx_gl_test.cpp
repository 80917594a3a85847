// Screen effects and lines drawn on the GL device (SDL's offscreen driver)
// with the built content's textures and materials: a beam, a glare and an engine flame in the
// world, then a flash and a fade over the frame. Frames are saved under
// build/test-output/.
#include <gtest/gtest.h>

#include "gl_frames.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/memory.h"
#include "core/timer.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/fades.h"
#include "render/flashes.h"
#include "render/lights.h"
#include "render/lines.h"
#include "render/materials.h"
#include "render/renderstate.h"
#include "render/textures.h"
#include "render/trails.h"
#include "game/objects.h"
#include "render/meshes.h"
#include "tests/render/fx_test_helpers.h"

namespace {

constexpr int32_t kW = 128, kH = 128;

std::string Seed(const char* kind, const std::string& cid) {
    std::ifstream f(std::filesystem::path(TSV_BUILD_DIR) / "fuzz-seeds" / kind / cid, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class FxGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        appConfig.width = kW;
        appConfig.height = kH;
        dev = TEST_CreateGLDevice(kW, kH);
        ASSERT_NE(dev, nullptr);
        MEM_F_Init();
        MEM_F_Reset();
        MTL_Reset();
        for (const char* tex : {"TEX_FX_WHITE", "TEX_FX_GLARE", "TEX_BALLELEC01", "TEX_FX_THRUST"}) {
            const std::string png = Seed("TEX", tex);
            ASSERT_FALSE(png.empty()) << tex;
            ASSERT_NE(TEX_Load_MEM(tex, png.data(), (int32_t)png.size()), 0) << tex;
        }
        for (const char* mtl : {"MTL_FX_GLARE", "MTL_BALLELEC01", "MTL_FX_THRUST"}) {
            kept.push_back(Seed("MTL", mtl));
            ASSERT_NE(MTL_Load_MEM(mtl, kept.back().data()), 0) << mtl;
        }
        MTL_ParseAll();
        camera = Camera{};
        camera.wantedPosition = Vect(0, 0, 0);
        camera.wantedForward = Vect(0, 1, 0);
        camera.wantedUp = Vect(0, 0, -1);
        CAM_Update();
    }
    void TearDown() override {
        MTL_Reset();
        DEV8_Set(nullptr);
        MEM_F_Reset();
    }
    std::vector<uint8_t> Read(const char* name) { return TEST_SaveFrame(dev, name); }
    static const uint8_t* At(const std::vector<uint8_t>& px, int x, int y) { return &px[((size_t)y * kW + x) * 4]; }
    Dev8* dev = nullptr;
    std::vector<std::string> kept;
};

TEST_F(FxGLTest, BeamGlareAndFlameShowWhereTheyWereQueued) {
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    CAM_Apply();
    RS_SetDefaults();
    LIGHT_Allow(true);  // as in a level: the materials' unlit switch takes effect
    RS_Set(D3DRS_LIGHTING, 1);
    // A straight beam across the middle of the frame, 6 units ahead.
    LINE_SetMaterial(MTL_Find("MTL_BALLELEC01"), LINE_TEX_CAPS);
    LINE_ResetBeam();
    LINE_SetWidth(0.15f);
    const Vect a(-2, 6, 0), b(2, 6, 0);
    LINE_DrawBeam(&a, &b, false);
    // A glare in the upper half (z points down).
    const Vect g(0, 6, -1.5f);
    FX_DrawGlare(&g, GLARE_TOPLEFT, 0.5f, 0.5f, 0.5f, 0.6f, 0);
    // An engine flame in the lower half, blowing to the right: screen quads
    // are culled like any other, so its corners must come out front-facing.
    MESH_Init();
    OBJ_Init();
    THRUST_Reset();
    THRUST_SetMaterial(MTL_Find("MTL_FX_THRUST"));
    const std::vector<uint8_t> mesh = fxtest::FlameMesh().Write();
    GameObject* craft = OBJ_New(nullptr);
    craft->mesh = MESH_Load("BFM_FLAMETEST", mesh.data(), (int32_t)mesh.size());
    craft->position = Vect(-1, 6, 1.5f);
    objectLists.current = craft;
    THRUST_SetColour(0.5f, 0.5f, 0.5f);
    THRUST_Draw(1, 2, 0.4f);
    MTL_DrawAll();
    LIGHT_Allow(false);
    const auto px = Read("fx_beam_glare_and_flame");

    const uint8_t* beam = At(px, kW / 2, kH / 2);
    EXPECT_GT(beam[0] + beam[1] + beam[2], 120) << "the beam crosses the middle";
    // Glare centre: 1.5 above the middle at depth 6 with a 90 degree field.
    const int gy = kH / 2 - (int)(1.5f / (6 * 0.41421f) * (kH / 2));
    const uint8_t* glow = At(px, kW / 2, gy);
    EXPECT_GT(glow[0] + glow[1] + glow[2], 120) << "the glare sits at its point";
    const int fy = kH / 2 + (kH / 2 - gy);
    int flame = 0;
    for (int x = kW / 2 - 20; x < kW / 2 + 20; ++x) flame += At(px, x, fy)[0] > 40;
    EXPECT_GT(flame, 5) << "the flame shows below the beam";
    for (const auto& [x, y] : {std::pair{2, 2}, {kW - 3, kH - 3}, {2, kH - 3}})
        EXPECT_LT(At(px, x, y)[0] + At(px, x, y)[1] + At(px, x, y)[2], 20) << x << "," << y;
}

TEST_F(FxGLTest, FlashAddsItsColourAndTheFadeDarkensEverything) {
    frameTimer.dt = 0.01f;
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020u, 1.0f, 0);
    RS_SetDefaults();
    for (FlashPreset& p : flashPresets) p.timer = 0;
    FX_Flash(2);  // red
    FX_DrawFlashes();
    const auto flashed = Read("fx_red_flash");
    const uint8_t* c = At(flashed, 10, 100);
    EXPECT_GT(c[0], 0x20 + 60);
    EXPECT_NEAR(c[1], 0x20, 3);
    EXPECT_NEAR(c[2], 0x20, 3);

    fadeState = FadeState{};
    FADE_SetLevel(0);  // black
    FADE_DrawOverlays();
    const auto black = Read("fx_fade_black");
    for (int i = 0; i < 3; ++i) EXPECT_LT(At(black, 64, 64)[i], 4) << i;
}

}  // namespace
