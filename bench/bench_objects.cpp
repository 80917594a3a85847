// The scheduler pass: 500 live processes that each wait one frame. The cost
// per process is two fibre switches and the list walk.
#include <benchmark/benchmark.h>

#include "game/objects.h"

namespace {

void WaitForever() {
    for (;;) OBJ_Wait(1);
}

void BM_RunAll500(benchmark::State& state) {
    OBJ_Init();
    for (int i = 0; i < 500; ++i) OBJ_New(WaitForever);
    OBJ_RunAll(false);  // start them all
    for (auto _ : state) OBJ_RunAll(false);
    state.SetItemsProcessed(state.iterations() * 500);
    OBJ_KillAllOf(WaitForever);
    for (int i = 0; i < 4; ++i) OBJ_RunAll(false);
}
BENCHMARK(BM_RunAll500);

}  // namespace

BENCHMARK_MAIN();
