// The particle system with its pool full: one frame's PFX_Update and PFX_Draw
// (quads queued into the material) for 2000 live particles.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "content/lib/pfx_write.h"
#include "core/memory.h"
#include "render/camera.h"
#include "render/materials.h"
#include "render/maths.h"
#include "render/particles.h"

namespace {

void BM_ParticlesFullPool(benchmark::State& state) {
    MEM_F_Init();
    MTL_Reset();
    PFX_Init();
    MTL_Create("MTL_PFX_BENCH", MTL_TYPE_PNCT, ORDER_FX);

    // A long fountain that always has more particles due than the pool holds.
    PfxwEffect fx;
    fx.spawners.push_back({});
    PfxwEmitter e;
    e.lifeMin = 1e6f;
    e.types = {0};
    e.rate = PFXW_Const({5000, 5000});
    e.particleLife = PFXW_Const({0.8f, 1.2f});
    e.extent = PFXW_Const({0.5f, 0.5f, 0.5f});
    e.spread = PFXW_Const({0.5f, 0.5f, 0.2f});
    e.speed = PFXW_Const({3, 5});
    e.spin = PFXW_Const({-2, 2});
    fx.emitters.push_back(e);
    PfxwParticle p;
    p.texture = "TEX_PFX_BENCH";
    p.gravity = -5;
    p.dragTime = 2;
    p.uStep = p.vStep = 0.5f;
    p.lastFrame = 3;
    p.sizeFactor = PFXW_Lerp({1}, {0.3f});
    p.colourA = PFXW_Lerp({1, 0.8f, 0.5f, 1}, {0, 0, 0, 0});
    fx.particles.push_back(p);
    static std::vector<uint8_t> bytes = PFXW_Write(fx, nullptr);
    const PfxEffectId id = PFX_Register("PFX_BENCH", reinterpret_cast<char*>(bytes.data()), (int32_t)bytes.size());
    const Vect position(15, 20, 0), forward(0, 1, 0), up(0, 0, -1);
    PFX_Start(id, &position, &forward, &up);
    camera.forward = Vect(0, 0.6f, 0.8f);
    camera.up = Vect(0, 0.8f, -0.6f);
    for (int i = 0; i < 50; ++i) PFX_Update(0.01f);

    for (auto _ : state) {
        PFX_Update(0.01f);
        PFX_Draw();
        benchmark::DoNotOptimize(pfxPools.particleCount);
        MTL_DeviceReset();  // drops the queued quads before their scratch memory goes
        MEM_F_Reset();
    }
    state.counters["particles"] = (double)pfxPools.particleCount;
}
BENCHMARK(BM_ParticlesFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
