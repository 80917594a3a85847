// The meshes and animations the content build writes read back through the
// game's own loaders and keep the contracts the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/timer.h"
#include "game/objects.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "render/puppets.h"

namespace fs = std::filesystem;

namespace {

// Reads the files of a kind on first use and keeps them for the whole run, so later tests load
// from memory. The returned reference stays valid when another kind is added, because map nodes do
// not move. A missing directory gives an empty map, and the next call looks again.
std::map<std::string, std::vector<uint8_t>>& Entries(const char* kind) {
    static std::map<std::string, std::map<std::string, std::vector<uint8_t>>> all;
    auto& entries = all[kind];
    if (entries.empty()) {
        const fs::path dir = fs::path(TSV_BUILD_DIR) / "fuzz-seeds" / kind;
        if (fs::exists(dir))
            for (const auto& e : fs::directory_iterator(dir)) {
                std::ifstream f(e.path(), std::ios::binary);
                entries[e.path().filename().string()] =
                    std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            }
    }
    return entries;
}

class MeshContentTest : public ::testing::Test {
protected:
    // The tables are reset and filled again for each test, so meshes posed or objects made by one
    // test do not reach the next. A failed load stops the set-up and names the entry.
    void SetUp() override {
        MTL_Reset();
        MESH_Init();
        PAN_Init();
        OBJ_Init();
        for (auto& [cid, bytes] : Entries("BFM")) ASSERT_GT(MESH_Load(cid.c_str(), bytes.data(), (int32_t)bytes.size()), 0) << cid;
        for (auto& [cid, bytes] : Entries("PAN")) ASSERT_GT(PAN_Register(cid.c_str(), bytes.data(), (int32_t)bytes.size()), 0) << cid;
    }
};

TEST_F(MeshContentTest, BlockShapesAreSolidAndRecolourable) {
    // The sizes are in whole block units and follow the digits of the name: 211 is 2 along x, 1
    // along y and 1 high.
    struct Shape { const char* cid; int sx, sy, h; };
    const Shape shapes[] = {
        {"BFM_BLOCK111A", 1, 1, 1}, {"BFM_BLOCK111B", 1, 1, 1}, {"BFM_BLOCK111C", 1, 1, 1}, {"BFM_BLOCK111D", 1, 1, 1},
        {"BFM_BLOCK211A", 2, 1, 1}, {"BFM_BLOCK211B", 2, 1, 1}, {"BFM_BLOCK121A", 1, 2, 1}, {"BFM_BLOCK121B", 1, 2, 1},
        {"BFM_BLOCK112A", 1, 1, 2}, {"BFM_BLOCK112B", 1, 1, 2}, {"BFM_BLOCK122", 1, 2, 2},  {"BFM_BLOCK212", 2, 1, 2},
        {"BFM_BLOCK221", 2, 2, 1},  {"BFM_BLOCK222", 2, 2, 2},  {"BFM_BLOCK411", 4, 1, 1},  {"BFM_BLOCK141", 1, 4, 1},
        {"BFM_BLOCK114", 1, 1, 4},  {"BFM_ARCH311", 3, 1, 1},   {"BFM_ARCH131", 1, 3, 1},   {"BFM_ARCH411", 4, 1, 1},
        {"BFM_ARCH141", 1, 4, 1},
    };
    const int32_t blocks01 = MTL_Find("MTL_BLOCKS01");
    // The id has to be real before the loop, since the material of every part is compared with it.
    ASSERT_GT(blocks01, 0);
    for (const Shape& s : shapes) {
        const MESH* m = MESH_Get(MESH_Find(s.cid));
        ASSERT_NE(m, nullptr) << s.cid;
        EXPECT_EQ(m->boneCount, 0) << s.cid;
        // A part holds a slot number, not a material id, so the id is looked up through the mesh's
        // own slots.
        for (int32_t p = 0; p < m->partCount; ++p) EXPECT_EQ(m->materials[m->parts[p].materialSlot], blocks01) << s.cid;
        ASSERT_NE(m->collision, nullptr) << s.cid;
        // The collision mesh fills the footprint: x -sizeX..0, y 0..sizeY, z 0..height.
        Vect lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        // The box starts inside out, so the first position sets both corners. A collision mesh
        // without positions would leave it that way and fail the checks below.
        for (int32_t i = 0; i < m->collision->positionCount; ++i) {
            const Vect& p = m->collision->positions[i];
            lo = Vect(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vect(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        // The comparison is exact, with no tolerance. BFM_BLOCK411 must span (-4, 0, 0) to (0, 1,
        // 1), as the block extends towards negative x from its origin.
        EXPECT_EQ(lo, Vect((float)-s.sx, 0, 0)) << s.cid;
        EXPECT_EQ(hi, Vect(0, (float)s.sy, (float)s.h)) << s.cid;
    }
}

TEST_F(MeshContentTest, SceneryCraftAndBall) {
    for (const char* cid : {"BFM_WALL01", "BFM_WALL02", "BFM_WALL03", "BFM_PILLAR01", "BFM_PILLAR02", "BFM_PILLAR03",
                            "BFM_WINDOW01"}) {
        const MESH* m = MESH_Get(MESH_Find(cid));
        ASSERT_NE(m, nullptr) << cid;
        EXPECT_STREQ(m->materialNames[0], "TEX_SCENERY01") << cid;
        EXPECT_NE(m->collision, nullptr) << cid;
        EXPECT_EQ(m->boneCount, 0) << cid;
    }
    for (const char* cid : {"BFM_UFO01", "BFM_UFOR01", "BFM_UFOR02", "BFM_UFOR03", "BFM_BALL01"})
        EXPECT_GT(MESH_Find(cid), 0) << cid;
    // The craft's two engine flames.
    GameObject* craft = OBJ_New(nullptr);
    // The named points are looked up through an object, so the craft needs its mesh before the
    // calls below.
    craft->SetMesh(MESH_Find("BFM_UFO01"), true);
    Vect base, tip;
    const char* const flames[2][2] = {{"V_TP01", "V_TD01"}, {"V_TP02", "V_TD02"}};
    for (const auto& names : flames) {
        MESH_GetVertexByCID(&base, craft, names[0]);
        MESH_GetVertexByCID(&tip, craft, names[1]);
        EXPECT_LT(tip.y, base.y) << "flames point backwards";
    }
}

TEST_F(MeshContentTest, BossPlaysEveryAnimation) {
    const int32_t id = MESH_Find("BFM_BOSS01");
    ASSERT_GT(MESH_BoneCount(id), 13) << "the turrets ride on bone 13";
    GameObject* boss = OBJ_New(nullptr);
    boss->SetMesh(id, true);
    // The puppet calls below take no object argument; they work on the current object, so the boss
    // is made current and set running first.
    boss->state = OBJSTATE_RUNNING;
    objectLists.current = boss;
    ASSERT_NE(boss->puppet, nullptr);
    for (const char* name : {"WAIT", "ENCOUNTER", "WALKBACK", "CROUCH", "POUNCE", "POUNCED", "LAY", "LAYED", "WALK"}) {
        const std::string cid = std::string("PAN_BOSS01_") + name;
        const int32_t anim = PAN_Find(cid.c_str());
        ASSERT_GT(anim, 0) << cid;
        EXPECT_EQ(animTable.rows[anim].data->boneCount, MESH_BoneCount(id)) << cid;
        EXPECT_GT(animTable.rows[anim].data->keys[0].time, 0.0f) << cid;
        ASSERT_TRUE(PUP_SetAnimation(anim, false)) << cid;
        bool ended = false;
        // 400 steps of 0.02 s allow 8 s of play. An animation that never ends therefore fails the
        // test instead of hanging it.
        for (int f = 0; f < 400 && !ended; ++f) {
            frameTimer.gameDt = 0.02f;
            objectLists.current = boss;
            PUP_Animate();
            ended = boss->puppet->ended;
        }
        EXPECT_TRUE(ended) << cid << " reaches its end";
        // Skinning comes after the last step, so the vertices read below are those of the final
        // pose.
        PUP_SkinVertices();
        const MESH* m = MESH_Get(boss->mesh);
        // The sum of the three distances must stay below 10: (3, 3, 3) gives 9 and passes, (4, 3,
        // 3) gives 10 and fails. A vertex flung far out by a bad bone transform is caught this
        // way.
        for (int32_t v = 0; v < m->vertexCount; ++v)
            ASSERT_LT(std::abs(m->vertices[v].x) + std::abs(m->vertices[v].y) + std::abs(m->vertices[v].z), 10.0f) << cid;
    }
}

}  // namespace
