// The baddie work of a busy frame: a ball's sphere against 20 baddies in the
// live slots (the test walks only the slots), and 20 baddies with their
// parts and bullets running their processes for one frame.
#include <benchmark/benchmark.h>

#include "core/timer.h"
#include "game/baddies.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "game/spawners.h"

namespace {

void FillSlots() {
    for (int32_t i = 0; i < BAD_LIVE_SLOTS; ++i) {
        GameObject* b = OBJ_New(BAD_Process);
        b->userI1 = BAD_FindType(i % 3 == 0 ? "Turret1" : i % 3 == 1 ? "Tank1" : "Vert1");
        b->position = Vect((float)(i % 10) * 2.5f + 3, 6.0f + (float)(i / 10) * 4, 0);
        b->scale = Vect(0.7f, 0.7f, 0.7f);
        liveBaddies[i] = b;
    }
}

void ClearAll() {
    for (GameObject* o = objectLists.mainList.next; o != &objectLists.mainList; o = o->next) OBJ_Kill(o);
    for (int i = 0; i < 5; ++i) OBJ_RunAll(false);
    for (GameObject*& slot : liveBaddies) slot = nullptr;
}

void BM_SphereAgainstFullSlots(benchmark::State& state) {
    OBJ_Init();
    MAP_Clear();
    FillSlots();
    GameObject* ball = OBJ_New(nullptr);
    Vect push(0, 0, 0);
    float x = 0;
    for (auto _ : state) {
        ball->position = Vect(3 + x, 6, 0);
        x = x > 25 ? 0 : x + 0.37f;
        benchmark::DoNotOptimize(BAD_CollideSphere(ball, &push, 0.2f, 0.0001f));
    }
    ClearAll();
}
BENCHMARK(BM_SphereAgainstFullSlots);

void BM_TwentyBaddiesOneFrame(benchmark::State& state) {
    OBJ_Init();
    MAP_Clear();
    gameState = GameState{};
    GameObject* craft = OBJ_New(nullptr);
    craft->position = Vect(15, 2, 0);
    gameState.craft = craft;
    frameTimer.gameDt = 0.01f;
    baddieState.startGrace = -1;
    FillSlots();
    for (auto _ : state) {
        OBJ_RunAll(false);
        SPAWN_Update();
        for (GameObject* b : liveBaddies)
            if (b) b->userF1 = 1000;  // nothing dies while measured
    }
    gameState.craft = nullptr;
    ClearAll();
}
BENCHMARK(BM_TwentyBaddiesOneFrame);

}  // namespace

BENCHMARK_MAIN();
