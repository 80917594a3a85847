// A frame's batched geometry: a few thousand quads queued into a dozen
// materials and flushed, against a plain copy of the same vertices.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "platform/recording_device.h"
#include "render/batch.h"
#include "render/materials.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

constexpr int kMaterials = 12;
constexpr int kQuads = 3000;

struct Scene {
    int32_t materials[kMaterials];
    Scene() {
        MEM_F_Init();
        TEX_ResetTable();
        RS_ResetCache();
        MTL_Reset();
        for (int i = 0; i < kMaterials; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "MTL_BENCH%02d", i);
            materials[i] = MTL_Create(name, MTL_TYPE_PNCT, 50 + i % 3);
        }
        WQUAD_SetRect(0, 0, 1, 1, 0);
    }
    void Queue() {
        for (int q = 0; q < kQuads; ++q) MTL_Get(materials[q % kMaterials])->AddQuadArray(worldQuad);
    }
};

// Queueing only: the scratch memory and the buffers, no device.
void BM_QueueQuads(benchmark::State& state) {
    Scene scene;
    DEV8_Set(nullptr);
    for (auto _ : state) {
        MEM_F_Reset();
        scene.Queue();
        MTL_DeviceReset();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.SetBytesProcessed(state.iterations() * kQuads * 6 * (int64_t)sizeof(PNCT_Vect));
}
BENCHMARK(BM_QueueQuads);

// The same vertices (six per quad) copied into one array.
void BM_MemcpyQuads(benchmark::State& state) {
    std::vector<PNCT_Vect> out((size_t)kQuads * 6);
    PNCT_Vect six[6] = {worldQuad[0], worldQuad[1], worldQuad[2], worldQuad[2], worldQuad[1], worldQuad[3]};
    for (auto _ : state) {
        for (int q = 0; q < kQuads; ++q) std::memcpy(&out[(size_t)q * 6], six, sizeof six);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.SetBytesProcessed(state.iterations() * kQuads * 6 * (int64_t)sizeof(PNCT_Vect));
}
BENCHMARK(BM_MemcpyQuads);

// Queue and flush through MTL_DrawAll on the recording device (which also
// copies every draw's vertices); reports the draws the device receives.
void BM_QueueAndFlush(benchmark::State& state) {
    Scene scene;
    RecordingDevice rec;
    rec.Install();
    int draws = 0;
    for (auto _ : state) {
        MEM_F_Reset();
        rec.ClearCalls();
        scene.Queue();
        MTL_DrawAll();
        draws = rec.Count(Dev8Op::DrawPrimitiveUP);
    }
    rec.Uninstall();
    state.counters["draws_per_frame"] = draws;
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_QueueAndFlush);

}  // namespace

BENCHMARK_MAIN();
