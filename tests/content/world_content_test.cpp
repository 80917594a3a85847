// The built archive's level content: every block shape's mesh loads with a
// collision mesh that fills the shape's footprint and height in the block
// frame, scenery pieces collide, the level square materials are lit quads,
// and the textures the level and block code name are there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/lmo_format.h"
#include "game/blocks.h"
#include "render/materials.h"
#include "render/meshes.h"

namespace fs = std::filesystem;

namespace {

// Reads and parses the archive once for the suite; the tests share the resulting map of CID to
// bytes. Each entry is a copy of its own range of the archive, and if a CID occurred twice the
// later one would replace the earlier.
class WorldContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream f(fs::path(TSV_BUILD_DIR) / "Tessavon.lmo", std::ios::binary);
        archive.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::vector<LMO_Entry> list;
        std::string why;
        ASSERT_TRUE(LMO_ParseArchive(archive.data(), archive.size(), &list, &why)) << why;
        for (const LMO_Entry& e : list)
            entries[e.cid] = std::vector<uint8_t>(archive.begin() + e.offset, archive.begin() + e.offset + e.size);
    }
    // Looks up without inserting. Tests call this before they index entries, because operator[]
    // would add an empty entry for an absent CID.
    static bool Has(const std::string& cid) { return entries.count(cid) != 0; }

    static std::vector<uint8_t> archive;
    static std::map<std::string, std::vector<uint8_t>> entries;
};
std::vector<uint8_t> WorldContent::archive;
std::map<std::string, std::vector<uint8_t>> WorldContent::entries;

TEST_F(WorldContent, BlockMeshesCollideOverTheirWholeShape) {
    // The mesh and material tables are global and outlive a test, so each test that loads meshes
    // sets them up again first.
    MESH_Init();
    MTL_Reset();
    // Starts at 1, so shape 0 is not checked for a mesh.
    for (int s = 1; s < BLK_SHAPE_COUNT; s++) {
        const BlockShape& shape = blockShapes[s];
        ASSERT_TRUE(Has(shape.meshCid)) << shape.meshCid;
        std::vector<uint8_t>& bytes = entries[shape.meshCid];
        int32_t id = MESH_Load(shape.meshCid, bytes.data(), (int32_t)bytes.size());
        ASSERT_NE(id, 0) << shape.meshCid;
        const MESH* m = MESH_Get(id);
        ASSERT_NE(m->collision, nullptr) << shape.meshCid;
        EXPECT_STREQ(m->materialNames[0], "TEX_BLOCKS01") << shape.meshCid;
        EXPECT_EQ(m->boneCount, 0);
        // The bounds start inside out, so the first vertex sets both of them. A mesh without
        // positions would leave them at 1e9 and fail the checks below.
        Vect lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        const CollisionMesh& c = *m->collision;
        for (int i = 0; i < c.positionCount; i++) {
            const Vect& p = c.positions[i];
            lo = Vect(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
            hi = Vect(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
        }
        // In the block frame a shape reaches from -sizeX to 0 in x, from 0 to sizeY in y and from
        // 0 to its height in z. A shape of 2 by 3 with height 1 spans x -2..0, y 0..3, z 0..1. The
        // outline may be off by 0.05, but the bottom and top must match almost exactly.
        EXPECT_NEAR(lo.x, -(float)shape.sizeX, 0.05f) << shape.meshCid;
        EXPECT_NEAR(hi.x, 0.0f, 0.05f) << shape.meshCid;
        EXPECT_NEAR(lo.y, 0.0f, 0.05f) << shape.meshCid;
        EXPECT_NEAR(hi.y, (float)shape.sizeY, 0.05f) << shape.meshCid;
        EXPECT_NEAR(lo.z, 0.0f, 1e-5f) << shape.meshCid;
        EXPECT_NEAR(hi.z, (float)shape.height, 1e-5f) << shape.meshCid;
        // Each face normal follows its winding, the convention of the tests.
        for (int t = 0; t < c.triangleCount; t++) {
            const CollisionTriangle& tri = c.triangles[t];
            // The corners (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1). Swapping two corners
            // flips it, and the dot product with the stored normal becomes -1 in place of 1.
            Vect n = MATH_Cross(c.positions[tri.v[1]] - c.positions[tri.v[0]],
                                c.positions[tri.v[2]] - c.positions[tri.v[0]]);
            n.Normalise();
            ASSERT_NEAR(MATH_Dot(n, tri.normal), 1.0f, 1e-4f) << shape.meshCid << " triangle " << t;
        }
    }
}

TEST_F(WorldContent, SceneryPiecesHaveCollisionMeshes) {
    MESH_Init();
    MTL_Reset();
    // Only the presence of a collision mesh and the first material are checked here, not the
    // extents as for blocks.
    for (const char* cid : {"BFM_WALL01", "BFM_WALL02", "BFM_WALL03", "BFM_PILLAR01", "BFM_PILLAR02",
                            "BFM_PILLAR03", "BFM_WINDOW01"}) {
        ASSERT_TRUE(Has(cid)) << cid;
        std::vector<uint8_t>& bytes = entries[cid];
        int32_t id = MESH_Load(cid, bytes.data(), (int32_t)bytes.size());
        ASSERT_NE(id, 0) << cid;
        ASSERT_NE(MESH_Get(id)->collision, nullptr) << cid;
        EXPECT_STREQ(MESH_Get(id)->materialNames[0], "TEX_SCENERY01") << cid;
    }
}

TEST_F(WorldContent, LevelMaterialsAreLitQuadsAndTheirTexturesExist) {
    MTL_Reset();
    for (const char* cid : {"MTL_JOINTS01", "MTL_INSIDE01", "MTL_INSIDE02", "MTL_OUTSIDE01", "MTL_CONVH", "MTL_CONVV"}) {
        ASSERT_TRUE(Has(cid)) << cid;
        // MTL_Load_MEM takes no size, so the text needs an ending zero. Working on a copy also
        // keeps the shared entry as it was, since the loader is given a writable pointer.
        std::vector<uint8_t> text = entries[cid];
        text.push_back(0);
        int32_t index = MTL_Load_MEM(cid, (char*)text.data());
        ASSERT_NE(index, 0) << cid;
        EXPECT_EQ(MTL_Get(index)->type, MTL_TYPE_PNCT) << cid;
    }
    // These are expectations and not assertions, so one run names every absent texture.
    for (const char* cid : {"TEX_I01", "TEX_I02", "TEX_O01", "TEX_J01", "TEX_S01", "TEX_SCENERY01", "TEX_CONVH",
                            "TEX_CONVV", "TEX_BLOCKS01", "TEX_BLOCKS02A", "TEX_BLOCKS02B", "TEX_BLOCKS02C",
                            "TEX_BLOCKS03", "TEX_BLOCKS04"})
        EXPECT_TRUE(Has(cid)) << cid;
}

}  // namespace
