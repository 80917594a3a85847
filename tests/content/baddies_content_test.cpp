// The baddies' meshes in the built content keep what the baddie code relies
// on: every mesh the type table and the kinds name exists, the types with
// engine flames have their flame points, the boss has its mount bone and
// every animation its state machine plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/baddies.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "render/puppets.h"

namespace fs = std::filesystem;

namespace {

class BaddieContentTest : public ::testing::Test {
protected:
    // The material, mesh and animation tables are emptied before loading, so a test finds only
    // what this set-up put there.
    void SetUp() override {
        MTL_Reset();
        MESH_Init();
        PAN_Init();
        for (const char* kind : {"BFM", "PAN"}) {
            const fs::path dir = fs::path(TSV_BUILD_DIR) / "fuzz-seeds" / kind;
            ASSERT_TRUE(fs::exists(dir));
            for (const auto& e : fs::directory_iterator(dir)) {
                std::ifstream f(e.path(), std::ios::binary);
                // The extra parentheses round the first iterator keep the line from being read as
                // a function declaration.
                const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
                const std::string cid = e.path().filename().string();
                // The first letter tells the two kinds apart. Load results are not checked here;
                // an entry that did not load shows up when a test looks for its name.
                if (kind[0] == 'B')
                    MESH_Load(cid.c_str(), bytes.data(), (int32_t)bytes.size());
                else
                    PAN_Register(cid.c_str(), bytes.data(), (int32_t)bytes.size());
            }
        }
    }
};

bool HasNamedVertex(const MESH* m, const char* name) {
    for (int32_t i = 0; i < m->namedVertexCount; ++i)
        if (std::string(m->namedVertices[i].name) == name) return true;
    return false;
}

TEST_F(BaddieContentTest, EveryTypeMeshExistsWithItsFlamePoints) {
    // Row 0 is passed over, and a row with a null name ends the table.
    for (int32_t row = 1; baddieTypes[row].name; ++row) {
        const BaddieType& T = baddieTypes[row];
        const int32_t id = MESH_Find(T.meshCid);
        ASSERT_GT(id, 0) << T.name << " " << T.meshCid;
        const MESH* m = MESH_Get(id);
        // The flames are taken in order up to the first length that is not above zero: lengths 2,
        // 2, 0, 0 ask for V_TP01 with V_TD01 and V_TP02 with V_TD02. Four is the upper limit.
        for (int32_t i = 0; i < 4 && T.flameLength[i] > 0; ++i) {
            char tp[8], td[8];
            std::snprintf(tp, sizeof tp, "V_TP%02d", i + 1);
            std::snprintf(td, sizeof td, "V_TD%02d", i + 1);
            EXPECT_TRUE(HasNamedVertex(m, tp) && HasNamedVertex(m, td)) << T.meshCid << " flame " << i + 1;
        }
    }
    for (const char* part : {"BFM_TURRETBASE01", "BFM_GUN01", "BFM_BOUNCEBOTTOM01"}) EXPECT_GT(MESH_Find(part), 0) << part;
}

TEST_F(BaddieContentTest, TheBossHasItsMountBoneAndEveryAnimationItPlays) {
    const int32_t boss = MESH_Find("BFM_BOSS01");
    ASSERT_GT(boss, 0);
    const int32_t bones = MESH_BoneCount(boss);
    // Bones count from 0, so more than 13 of them means that index 13 exists.
    EXPECT_GT(bones, 13);
    for (const char* anim : {"PAN_BOSS01_WAIT", "PAN_BOSS01_ENCOUNTER", "PAN_BOSS01_WALKBACK", "PAN_BOSS01_CROUCH",
                             "PAN_BOSS01_POUNCE", "PAN_BOSS01_POUNCED", "PAN_BOSS01_LAY", "PAN_BOSS01_LAYED",
                             "PAN_BOSS01_WALK"}) {
        const int32_t id = PAN_Find(anim);
        ASSERT_GT(id, 0) << anim;
        // An animation made for another skeleton would have a different number of bones from the
        // mesh it is meant to move.
        EXPECT_EQ(animTable.rows[id].data->boneCount, bones) << anim;
    }
}

}  // namespace
