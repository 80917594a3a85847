// One frame of the game's big block explosion drawn on the GL device (SDL's
// offscreen driver) with the particle textures and materials of the built
// content, saved under build/test-output/.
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
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/particles.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

constexpr int32_t kW = 128, kH = 128;

std::string Seed(const char* kind, const std::string& cid) {
    std::ifstream f(std::filesystem::path(TSV_BUILD_DIR) / "fuzz-seeds" / kind / cid, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ParticlesGLTest, ABlockExplosionLightsUpTheMiddleOfTheFrame) {
    ASSERT_TRUE(plat::Init());
    ASSERT_NE(plat::CreateMainWindow("Tessavon tests"), nullptr);
    appWindow = AppWindow{};
    appWindow.window = plat::MainWindow();
    appConfig.width = kW;
    appConfig.height = kH;
    RS_ResetForTests();
    TEX_ResetTable();
    MEM_F_Init();
    MEM_F_Reset();
    MTL_Reset();
    PFX_Init();
    Dev8* dev = nullptr;
    Dev8PresentParams params;
    params.BackBufferWidth = kW;
    params.BackBufferHeight = kH;
    params.Windowed = true;
    ASSERT_EQ(DEV8_GetSystem()->CreateDevice(appWindow.window, params, &dev), D3D_OK);
    DEV8_Set(dev);
    dev->SetViewport(Dev8Viewport{0, 0, (uint32_t)kW, (uint32_t)kH, 0, 1});
    RS_ResetCache();

    // The content the effect needs, loaded as the bulk load would: textures,
    // then materials and their parse pass, then the effect.
    std::vector<std::string> kept;
    for (const char* tex : {"TEX_PFX_FIRE", "TEX_PFX_DEBRIS", "TEX_PFX_SMOKE", "TEX_PFX_FLASH"}) {
        const std::string png = Seed("TEX", tex);
        ASSERT_FALSE(png.empty()) << tex;
        ASSERT_NE(TEX_Load_MEM(tex, png.data(), (int32_t)png.size()), 0) << tex;
    }
    for (const char* mtl : {"MTL_PFX_FIRE", "MTL_PFX_DEBRIS", "MTL_PFX_SMOKE", "MTL_PFX_FLASH"}) {
        kept.push_back(Seed("MTL", mtl));
        ASSERT_NE(MTL_Load_MEM(mtl, kept.back().data()), 0) << mtl;
    }
    MTL_ParseAll();
    kept.push_back(Seed("PFX", "PFX_BLOCKEXPLO_BIG"));
    const PfxEffectId id = PFX_Register("PFX_BLOCKEXPLO_BIG", kept.back().data(), (int32_t)kept.back().size());
    ASSERT_NE(id, 0);

    // Looking along +y at the block, 6 units away, world up (-z) at the top.
    camera = Camera{};
    camera.wantedPosition = Vect(0, 0, 0);
    camera.wantedForward = Vect(0, 1, 0);
    camera.wantedUp = Vect(0, 0, -1);
    CAM_Update();
    const Vect centre(0, 6, 0), forward(0, 1, 0), up(0, 0, -1);
    ASSERT_NE(PFX_Start(id, &centre, &forward, &up), 0);
    for (int i = 0; i < 8; ++i) PFX_Update(0.01f);
    EXPECT_GT(pfxPools.particleCount, 30);

    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    CAM_Apply();
    RS_SetDefaults();
    LIGHT_Allow(true);  // as in a level: the materials' unlit switch takes effect
    RS_Set(D3DRS_LIGHTING, 1);
    PFX_Draw();
    MTL_DrawAll();

    uint32_t w = 0, h = 0;
    std::vector<uint8_t> px = TEST_SaveFrame(dev, "particles_block_explosion_big", &w, &h);
    ASSERT_FALSE(px.empty());

    auto at = [&](int x, int y) { return &px[((size_t)y * w + x) * 4]; };
    // A hot middle: the flash and the flames are orange to white.
    const uint8_t* mid = at(kW / 2, kH / 2);
    EXPECT_GT(mid[0], 150);
    EXPECT_GT(mid[1], 80);
    // The burst stays a burst: the corners are still black, and it covers a
    // fair part of the frame.
    for (const auto& [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
        EXPECT_LT(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 30) << x << "," << y;
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) lit += at(x, y)[0] > 40;
    EXPECT_GT(lit, kW * kH / 20);
    EXPECT_LT(lit, kW * kH * 3 / 4);

    LIGHT_Allow(false);
    MTL_Reset();
    DEV8_Set(nullptr);
    MEM_F_Reset();
}
