// One frame of skinned animation: PUP_AnimateAll on the boss (14 bones) and
// skinning its mesh copy. Reads the boss from the built content's seeds, so run
// it from the build folder (or the folder above it).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/timer.h"
#include "game/objects.h"
#include "render/meshes.h"
#include "render/puppets.h"

namespace {

std::vector<uint8_t> ReadSeed(const std::string& kindAndCid) {
    for (const char* root : {"fuzz-seeds/", "build/fuzz-seeds/", "../fuzz-seeds/"}) {
        std::ifstream f(root + kindAndCid, std::ios::binary);
        if (f) return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return {};
}

void BM_AnimateBoss(benchmark::State& state) {
    static std::vector<uint8_t> mesh = ReadSeed("BFM/BFM_BOSS01");
    static std::vector<uint8_t> walk = ReadSeed("PAN/PAN_BOSS01_WALK");
    if (mesh.empty() || walk.empty()) {
        state.SkipWithError("build the content first (fuzz-seeds/BFM/BFM_BOSS01)");
        return;
    }
    MESH_Init();
    PAN_Init();
    OBJ_Init();
    GameObject* boss = OBJ_New(nullptr);
    boss->SetMesh(MESH_Load("BFM_BOSS01", mesh.data(), (int32_t)mesh.size()), true);
    boss->state = OBJSTATE_RUNNING;
    objectLists.current = boss;
    PUP_SetAnimation(PAN_Register("PAN_BOSS01_WALK", walk.data(), (int32_t)walk.size()), false);
    frameTimer.gameDt = 1.0f / 60;
    for (auto _ : state) {
        PUP_AnimateAll();
        objectLists.current = boss;
        PUP_SkinVertices();
        benchmark::DoNotOptimize(MESH_Get(boss->mesh)->vertices[0]);
    }
}
BENCHMARK(BM_AnimateBoss);

}  // namespace

BENCHMARK_MAIN();
