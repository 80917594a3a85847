// The per-frame block work: the update pass over a full level pool with 256
// blocks in the row window, and a ball-sized sphere against those instances
// (each block with a box collision mesh), as a ball's sub-step does it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/blocks.h"
#include "game/collision.h"
#include "render/meshes.h"

namespace {

struct Box {
    MESH mesh{};
    CollisionMesh collision{};
    std::vector<Vect> positions;
    std::vector<CollisionTriangle> triangles;
};

// A unit block's box in the block frame, faces wound outwards.
void BuildCube(Box& b) {
    const Vect c[8] = {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {-1, 1, 1}};
    const int f[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    b.positions.assign(c, c + 8);
    for (const auto& q : f) {
        for (int t = 0; t < 2; t++) {
            CollisionTriangle tri{};
            tri.v[0] = (uint16_t)q[0];
            tri.v[1] = (uint16_t)q[t + 1];
            tri.v[2] = (uint16_t)q[t + 2];
            Vect n = MATH_Cross(c[tri.v[1]] - c[tri.v[0]], c[tri.v[2]] - c[tri.v[0]]);
            n.Normalise();
            tri.normal = n;
            b.triangles.push_back(tri);
        }
    }
    b.collision = CollisionMesh{b.positions.data(), 8, (int32_t)b.triangles.size(), b.triangles.data()};
    b.mesh.collision = &b.collision;
}

Box g_cube;

void FillLevel() {
    BuildCube(g_cube);
    MeshSlot& row = meshTable.rows[1];
    std::strcpy(row.name, "BFM_BENCHCUBE");
    row.kind = MESHKIND_ARCHIVE;
    row.data = &g_cube.mesh;
    meshTable.used = 2;
    blockTypes[BLK_TYPE_NORM].meshId[1] = 1;
    BLK_ClearAll();
    for (int i = 0; i < BLK_MAX_BLOCKS; i++) {
        Block* b = BLK_Alloc();
        b->shape = 1;
        b->x = (int16_t)(1 + i % 28);
        b->y = (int16_t)(1 + (i / 28) % 16 + (i / 448) * 40);
        BLK_Link(b);
        b->z = b->restZ = BLK_RestHeight(b);
    }
    levelState.scrollRow = 0;
}

void BM_BlockUpdate(benchmark::State& state) {
    FillLevel();
    for (auto _ : state) BLK_Update(false);
    state.SetItemsProcessed(state.iterations() * levelState.blockInstanceCount);
}
BENCHMARK(BM_BlockUpdate);

void BM_SphereAgainstBlocks(benchmark::State& state) {
    FillLevel();
    BLK_Update(false);
    for (auto _ : state) {
        Vect centre(14.3f, 8.5f, -1.1f), push(0, 0, 0);
        BLK_Collide(&centre, &push, 0.3f, nullptr);
        benchmark::DoNotOptimize(push);
    }
}
BENCHMARK(BM_SphereAgainstBlocks);

}  // namespace

BENCHMARK_MAIN();
