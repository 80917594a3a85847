// Whole frames of the game on the built content at 1024 x 768, on the GL
// device (SDL's offscreen driver works without a display): the title page,
// the world map, the busiest frame of stage 1 (a block wave, two baddies,
// particles, the HUD and a hint), a boss frame, and the level pass alone.
// Frames run back to back through the real frame function, without the frame
// gate. Wall time and the whole process's CPU time are both reported, since
// the software renderer's raster threads do much of the work.
//
// Run it from the build folder, where Tessavon.lmo lies. Its data and
// settings go to "bench-home" in the current folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/loaders.h"
#include "app/window.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/registry.h"
#include "core/timer.h"
#include "game/baddies.h"
#include "game/hints.h"
#include "game/levelcamera.h"
#include "game/leveldraw.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "game/spawners.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "render/camera.h"
#include "render/device.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/maths.h"
#include "render/particles.h"
#include "render/renderstate.h"
#include "ui/modes.h"
#include "ui/players.h"
#include "ui/settings.h"

namespace {

uint64_t g_clockMs = 0;

// The game as the program starts it, with a player, on a clock that the
// benchmark advances: 20 ms per reading while loading (the splash screens
// pass in a moment), 10 ms per frame afterwards.
bool StartGame() {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string home = plat::CurrentDir() + "/bench-home";
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    if (!plat::Init()) return false;
    g_clockMs = 1000;
    plat::SetTestClock([] { return g_clockMs += 20; }, 1000);
    plat::SetFocusOverride(1);

    REG_Create(APP_REGISTRY_KEY);
    if (!APP_InitPaths()) return false;
    // Full screen: a window as large as the offscreen display would be made
    // smaller; full screen keeps the configured back buffer.
    appConfig.windowed = 0;
    appConfig.width = 1024;
    appConfig.height = 768;
    appConfig.noSound = 1;  // no mixer thread in the figures
    SET_Reset();
    if (!APP_CreateWindow(nullptr)) return false;
    APP_InitModules();
    if (appWindow.quit) return false;
    APP_LoadGame();
    if (appWindow.quit || modeState.current != GM_TITLE) return false;
    plat::SetTestClock([] { return g_clockMs; }, 1000);

    Player* p = PLR_New();
    if (!p) return false;
    const char16_t name[] = u"Bench";
    for (size_t i = 0; i < sizeof name / sizeof name[0]; ++i) p->name[i] = name[i];
    playerState.current = p;
    modeState.showPlayerPages = 0;
    return true;
}

bool Ready(benchmark::State& state) {
    static const bool ready = StartGame();
    if (!ready) state.SkipWithError("the game could not start on the built content (run from the build folder)");
    return ready;
}

// One frame of 10 ms; the world stands still when worldStep is false (game
// step 0), so that every frame draws the same busy scene.
void Frame(bool worldStep = true) {
    g_clockMs += 10;
    frameTimer.dt = 0.01f;
    frameTimer.gameDt = worldStep ? 0.01f : 0.0f;
    frameTimer.prevGameTime = frameTimer.gameTime;
    frameTimer.gameTime += frameTimer.gameDt;
    frameTimer.totalTime += frameTimer.dt;
    appWindow.focus = 1;
    APP_Frame();
}

void Frames(int n, bool worldStep = true) {
    for (int i = 0; i < n; ++i) Frame(worldStep);
}

// Switches to a front-end mode and lets the backdrop settle. The shared
// random sequence starts afresh, so that each screen comes out the same
// however many frames the benchmarks before it ran.
void ShowMode(GameMode mode) {
    MATH_SetRandState(1);
    if (modeState.current != mode) MODE_Set(mode);
    modeState.changePending = 0;
    modeState.pendingMode = 0;
    Frames(200);
}

// A stage started as the map starts it, without its tip page, the craft flown in.
void StartStage(int32_t stage, const char* level) {
    ShowMode(GM_MAP);
    gameState.stage = stage;
    gameState.difficulty = 0;  // hints show on the first stages of easy games
    gameState.checkpointRow = 5;
    gameState.checkpointStage = -1;
    LEV_Load(level);
    GAME_StartLevel(false, true);
    MODE_Set(GM_LEVEL);
    modeState.tipPage[0] = 0;
    Frames(130);
}

const Spawner* FirstSpawner(const char* type) {
    const int32_t t = BAD_FindType(type);
    for (int32_t i = 0; i < spawnerTable.count; ++i)
        if (spawnerTable.spawners[i].type == t) return &spawnerTable.spawners[i];
    return nullptr;
}

// Puts the scroll, and the craft with it, at row.
void ScrollTo(float row) {
    if (gameState.craft) gameState.craft->position.y += row - levelState.scrollRow;
    levelState.scrollRow = row;
}

void Explode(const char* effect, int count) {
    const PfxEffectId id = PFX_Find(effect);
    if (!id || !gameState.craft) return;
    const Vect& c = gameState.craft->position;
    for (int i = 0; i < count; ++i) {
        const Vect at(c.x - 4.0f + 2.0f * (float)i, c.y + 6.0f + (float)(i % 2), c.z), dir(0, 0, -1), up(0, 1, 0);
        PFX_Start(id, &at, &dir, &up);
    }
}

// Saves the last frame drawn as bench-home/<name>.png, to see what is measured.
void SaveFrame(const char* name) {
    Dev8* dev = DEV8_Get();
    uint32_t w = 0, h = 0;
    if (!dev) return;
    dev->ReadBackBuffer(&w, &h, nullptr, 0);
    std::vector<uint8_t> px((size_t)w * h * 4);
    if (dev->ReadBackBuffer(&w, &h, px.data(), (uint32_t)px.size()))
        IMG_SavePng((plat::CurrentDir() + "/bench-home/" + name + ".png").c_str(), px.data(), w, h, false);
}

// Draws the prepared screen frame after frame and reports frames per second.
void RunFrames(benchmark::State& state, const char* name, bool worldStep) {
    SaveFrame(name);
    for (auto _ : state) Frame(worldStep);
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_TitleScreen(benchmark::State& state) {
    if (!Ready(state)) return;
    ShowMode(GM_TITLE);
    RunFrames(state, "title", true);
}
BENCHMARK(BM_TitleScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_WorldMap(benchmark::State& state) {
    if (!Ready(state)) return;
    ShowMode(GM_MAP);
    RunFrames(state, "map", true);
}
BENCHMARK(BM_WorldMap)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Stage 1 where its first scouts come on: blocks ahead, two baddies on
// screen, explosions, the HUD and a hint line. The world is then held still.
void BM_StageOneBusy(benchmark::State& state) {
    if (!Ready(state)) return;
    StartStage(0, "L01");
    const Spawner* sp = FirstSpawner("Vert1");
    if (!sp) sp = FirstSpawner("Vert2");
    if (!sp) {
        state.SkipWithError("stage 1 has no scouts");
        return;
    }
    ScrollTo((float)sp->y - 14);
    for (int i = 0; i < 600 && baddieState.onScreen < 2; ++i) Frame();
    if (baddieState.onScreen < 2) {
        state.SkipWithError("fewer than two baddies came on screen");
        return;
    }
    HINT_Request(1);
    Explode("PFX_BLOCKEXPLO_BIG", 3);
    Frames(25);
    state.counters["baddies"] = (double)baddieState.onScreen;
    RunFrames(state, "stage1", false);
}
BENCHMARK(BM_StageOneBusy)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Stage 9's boss on screen, the world held still.
void BM_BossFrame(benchmark::State& state) {
    if (!Ready(state)) return;
    StartStage(8, "L09");
    const Spawner* sp = FirstSpawner("Boss01");
    if (!sp) {
        state.SkipWithError("stage 9 has no boss");
        return;
    }
    ScrollTo((float)sp->y - 14);
    Frames(150);
    if (!baddieState.bossActive) {
        state.SkipWithError("the boss did not come");
        return;
    }
    RunFrames(state, "boss", false);
}
BENCHMARK(BM_BossFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The level pass of stage 1 alone (terrain, scenery, blocks, particles),
// flushed through the materials, without pages or HUD.
void BM_BusyLevelFrame(benchmark::State& state) {
    if (!Ready(state)) return;
    StartStage(0, "L01");
    ScrollTo(28);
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
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusyLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
