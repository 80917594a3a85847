// A whole frame of a busy scene on the built content: stage 1 loaded from the
// archive, the camera over a block wave, the level pass (terrain, scenery,
// blocks) and particle explosions, flushed through the materials on the GL
// device (SDL's offscreen driver works without a display). Run it from the
// build folder, where Tessavon.lmo lies.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/loaders.h"
#include "app/window.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/timer.h"
#include "game/levelcamera.h"
#include "game/leveldraw.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "platform/platform.h"
#include "render/camera.h"
#include "render/device.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/particles.h"
#include "render/renderstate.h"

namespace {

bool StartGame() {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!plat::Init()) return false;
    appConfig.windowed = 1;
    appConfig.width = 800;
    appConfig.height = 600;
    // The level loader's temporary file goes to the current folder.
    appPaths.dataDir[0] = u'.';
    appPaths.dataDir[1] = 0;
    if (!APP_CreateWindow(nullptr)) return false;
    APP_InitModules();
    if (appWindow.quit || !LMO_FindArchives() || !LMO_LoadAll()) return false;
    MAP_InitMaterials();
    return LEV_Load("L01");
}

void BM_BusyLevelFrame(benchmark::State& state) {
    static const bool ready = StartGame();
    if (!ready) {
        state.SkipWithError("the game could not start on the built content (run from the build folder)");
        return;
    }
    static GameObject craft{};
    craft.position = Vect(15, 34, -1);
    gameState.craft = &craft;
    levelState.scrollRow = 28;
    LEV_SnapCamera();
    const PfxEffectId explosion = PFX_Find("PFX_BLOCKEXPLO_BIG");
    frameTimer.gameDt = frameTimer.dt = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state) {
        MEM_F_Reset();
        LEV_UpdateCamera();
        CAM_Update();
        if (explosion && frame++ % 10 == 0) {
            const Vect at(10.0f + (float)(frame % 10), 32, -1), dir(0, 0, -1), up(0, 1, 0);
            PFX_Start(explosion, &at, &dir, &up);
        }
        PFX_Update(frameTimer.gameDt);
        DEV_BeginScene();
        DEV_SetViewport(-1, -1);
        DEV_Clear(1, 30, 40, 60);
        CAM_Apply();
        RS_SetDefaults();
        FOG_Set(levelState.fogMin, levelState.fogMax, levelState.fogColour[0], levelState.fogColour[1],
                levelState.fogColour[2]);
        RS_Set(D3DRS_LIGHTING, 1);
        PFX_Draw();
        LEV_Draw();
        MTL_DrawAll();
        DEV_EndScene();
        DEV_Present();
    }
}
BENCHMARK(BM_BusyLevelFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
