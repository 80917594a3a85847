// Scenery: meshes by kind and square, the pass that turns objects in view into
// instances, where the four placements put a wall, the editor's placement, and
// spheres against scenery and then blocks.
#include "game/scenery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/editor.h"
#include "game/blocks.h"
#include "game/collision.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "world_fixtures.h"

namespace {

class SceneryTest : public ::testing::Test {
protected:
    void SetUp() override {
        MAP_Clear();
        for (auto& row : mapGrid)
            for (MapSquare& s : row) s.height = 0;
        levelState = LevelState();
        editorState = EditorState();
        BLK_ClearAll();
        std::memset(&meshTable, 0, sizeof meshTable);
        world_test::BuildBox(wall, Vect(-0.2f, 0, 0), Vect(0, 1, 2));
        world_test::BuildBox(cube, Vect(-1, 0, 0), Vect(0, 1, 1));
        wall01 = world_test::Register(wall, 10, "BFM_WALL01");
        window01 = world_test::Register(wall, 12, "BFM_WINDOW01");
    }
    void TearDown() override {
        std::memset(&meshTable, 0, sizeof meshTable);
        blockTypes[BLK_TYPE_NORM].meshId[1] = 0;
    }

    LevelObject& Add(int kind, int x, int y, float rotZ = 0, float offX = 0, float offY = 0) {
        LevelObject& o = levelState.objects[levelState.objectCount++];
        o = LevelObject();
        o.kind = kind;
        o.x = x;
        o.y = y;
        o.rotZ = rotZ;
        o.offX = offX;
        o.offY = offY;
        o.scale = 1;
        o.mesh = SCN_LoadMesh(&o);
        return o;
    }

    world_test::BoxMesh wall, cube;
    int32_t wall01 = 0, window01 = 0;
};

TEST_F(SceneryTest, MeshVariantChangesEveryFourSquaresAndFallsBack) {
    world_test::BoxMesh other;
    int32_t wall03 = world_test::Register(other, 11, "BFM_WALL03");
    LevelObject a, b, w, p, odd;
    a.kind = SCN_KIND_WALL, a.x = 3, a.y = 10;  // ((10/4) + (3/4)) mod 3 + 1 = 3
    b.kind = SCN_KIND_WALL, b.x = 4, b.y = 10;  // ((10/4) + (4/4)) mod 3 + 1 = 1
    w.kind = SCN_KIND_WINDOW, w.x = 3, w.y = 10;
    p.kind = SCN_KIND_PILLAR, p.x = 0, p.y = 0;
    odd.kind = 7;
    EXPECT_EQ(SCN_LoadMesh(&a), wall03);
    EXPECT_EQ(SCN_LoadMesh(&b), wall01);
    EXPECT_EQ(SCN_LoadMesh(&w), window01);
    EXPECT_EQ(SCN_LoadMesh(&p), 0);  // no pillar mesh at all
    EXPECT_EQ(SCN_LoadMesh(&odd), 0);
    std::memset(&meshTable.rows[11], 0, sizeof meshTable.rows[11]);
    EXPECT_EQ(SCN_LoadMesh(&a), wall01);
}

TEST(SceneryNames, KindsAreFoundInAnyCase) {
    EXPECT_EQ(SCN_FindKind("window"), SCN_KIND_WINDOW);
    EXPECT_EQ(SCN_FindKind("PILLAR"), SCN_KIND_PILLAR);
    EXPECT_EQ(SCN_FindKind("Wall"), SCN_KIND_WALL);
    EXPECT_EQ(SCN_FindKind("tree"), SCN_KIND_WALL);
    EXPECT_EQ(SCN_FindKind(nullptr), SCN_KIND_WALL);
}

TEST_F(SceneryTest, PassDrawsTheObjectsInViewInRecordOrder) {
    levelState.scrollRow = 10.0f;
    Add(SCN_KIND_WALL, 5, 8);   // s - 2: not drawn
    Add(SCN_KIND_WALL, 5, 9);
    Add(SCN_KIND_WALL, 5, 27);
    Add(SCN_KIND_WALL, 5, 28);  // s + 18: not drawn
    LevelObject& meshless = Add(SCN_KIND_PILLAR, 6, 12);
    EXPECT_EQ(meshless.mesh, 0);
    SCN_Draw();
    ASSERT_EQ(levelState.sceneryInstanceCount, 2);
    EXPECT_EQ(sceneryInstances[0].source, &levelState.objects[1]);
    EXPECT_EQ(sceneryInstances[1].source, &levelState.objects[2]);
    EXPECT_EQ(objectLists.current, nullptr);

    levelState.scrollRow = 10.9f;  // row 9 is s - 1.9
    SCN_Draw();
    EXPECT_EQ(sceneryInstances[0].source, &levelState.objects[1]);

    levelState.objectCount = 0;
    for (int i = 0; i < 200; i++) Add(SCN_KIND_WALL, i % 29, 12 + i % 5);
    SCN_Draw();
    EXPECT_EQ(levelState.sceneryInstanceCount, 128);
    EXPECT_EQ(sceneryInstances[127].source, &levelState.objects[127]);
}

TEST_F(SceneryTest, TheFourPlacementsPutAWallOnTheFourEdgesOfItsSquare) {
    // A wall runs along local y from 0 to 1 at local x 0.
    struct Case { float rotZ, offX, offY; Vect from, to; } cases[] = {
        {0.0f, 0, 0, {7, 20, 0}, {7, 21, 0}},      // the x edge
        {0.25f, 0, 1, {7, 21, 0}, {8, 21, 0}},     // the y + 1 edge
        {0.5f, 1, 1, {8, 21, 0}, {8, 20, 0}},      // the x + 1 edge
        {0.75f, 1, 0, {8, 20, 0}, {7, 20, 0}},     // the y edge
    };
    levelState.scrollRow = 10;
    for (const Case& c : cases) Add(SCN_KIND_WALL, 7, 20, c.rotZ, c.offX, c.offY);
    SCN_Draw();
    ASSERT_EQ(levelState.sceneryInstanceCount, 4);
    for (int i = 0; i < 4; i++) {
        Matrix4* w = sceneryInstances[i].GetWorldMatrix();
        Vect l0(0, 0, 0), l1(0, 1, 0), inside(-0.1f, 0.5f, 0), a, b, in;
        w->TransformPoint(&a, &l0);
        w->TransformPoint(&b, &l1);
        w->TransformPoint(&in, &inside);
        EXPECT_NEAR(a.x, cases[i].from.x, 1e-5f) << i;
        EXPECT_NEAR(a.y, cases[i].from.y, 1e-5f) << i;
        EXPECT_NEAR(b.x, cases[i].to.x, 1e-5f) << i;
        EXPECT_NEAR(b.y, cases[i].to.y, 1e-5f) << i;
        // The wall's body lies inside the square.
        EXPECT_TRUE(in.x > 7 && in.x < 8 && in.y > 20 && in.y < 21) << i;
    }
}

std::vector<GameObject*> g_scenery, g_blocks;
void OnScenery(GameObject* o) { g_scenery.push_back(o); }
void OnBlock(GameObject* o) { g_blocks.push_back(o); }

TEST_F(SceneryTest, SpheresHitSceneryThenBlocks) {
    blockTypes[BLK_TYPE_NORM].meshId[1] = world_test::Register(cube, 20, "BFM_BLOCK111A");
    levelState.scrollRow = 10;
    Add(SCN_KIND_WALL, 10, 20);  // x 10..10.2 (body toward +x), y 20..21, z -2..0
    Block* b = BLK_Alloc();
    b->shape = 1;
    b->x = 15;
    b->y = 20;
    BLK_Link(b);
    b->z = b->restZ = BLK_RestHeight(b);
    SCN_Draw();
    BLK_Update(false);

    GameObject caller{};
    objectLists.current = &caller;

    // Scenery only: pushed off the wall's -x face.
    g_scenery.clear();
    g_blocks.clear();
    Vect p(9.9f, 20.5f, -1.0f), out;
    EXPECT_TRUE(SCN_Collide(&p, &out, 0.3f, OnScenery, OnBlock, false));
    EXPECT_NEAR(p.x, 9.7f, 1e-4f);
    EXPECT_NEAR(out.x, -1.0f, 1e-4f);
    EXPECT_EQ(g_scenery.size(), 1u);
    EXPECT_TRUE(g_blocks.empty());

    // A block only, with its push ignored: no contact reported, yet the
    // block's handler runs.
    Vect q(15.5f, 20.5f, -1.2f);
    g_scenery.clear();
    EXPECT_FALSE(SCN_Collide(&q, &out, 0.3f, OnScenery, OnBlock, true));
    EXPECT_TRUE(out == Vect(0, 0, 0));
    EXPECT_EQ(g_blocks.size(), 1u);
    EXPECT_TRUE(g_scenery.empty());

    // The same touch counted: the block's push comes into out.
    Vect r(15.5f, 20.5f, -1.2f);
    EXPECT_TRUE(SCN_Collide(&r, &out, 0.3f, nullptr, nullptr, false));
    EXPECT_NEAR(out.z, -1.0f, 1e-4f);

    // Nothing near: false, out zero.
    Vect s(20.0f, 20.5f, -1.0f);
    EXPECT_FALSE(SCN_Collide(&s, &out, 0.3f, OnScenery, OnBlock, false));

    EXPECT_EQ(objectLists.current, &caller);
    objectLists.current = nullptr;
}

TEST_F(SceneryTest, EditorPlacementTurnsAndCaps) {
    // A wall given an offset is never put on its far edges.
    for (int i = 0; i < 20; i++) {
        levelState.objectCount = 0;
        SCN_Add(4, 4, SCN_KIND_WALL, false, false, 0.5f, 0, 1);
        const LevelObject& o = levelState.objects[0];
        EXPECT_EQ(o.rotZ, 0.0f);
        EXPECT_FLOAT_EQ(o.offX, 0.5f);
        EXPECT_EQ(o.colour.r, 64);
        EXPECT_EQ(levelState.selectedObject, &o);
        SCN_Add(4, 4, SCN_KIND_WALL, true, false, 0, 0.5f, 1);
        const LevelObject& t = levelState.objects[1];
        EXPECT_EQ(t.rotZ, 0.25f);
        EXPECT_FLOAT_EQ(t.offY, 1.5f);
    }
    // A copy of a turned selection is turned too.
    levelState.objects[1].scale = 2;
    SCN_Add(6, 6, SCN_KIND_WINDOW, false, true, 0, 0, 1);
    const LevelObject& c = levelState.objects[2];
    EXPECT_EQ(c.kind, SCN_KIND_WALL);
    EXPECT_EQ(c.scale, 2);
    EXPECT_TRUE(c.rotZ == 0.25f || c.rotZ == 0.75f);

    levelState.objectCount = SCN_MAX_OBJECTS;
    SCN_Add(1, 1, SCN_KIND_WALL, false, false, 0, 0, 1);
    EXPECT_EQ(levelState.objectCount, SCN_MAX_OBJECTS);

    LevelObject copy;
    copy.SCN_Copy(&levelState.objects[2]);
    EXPECT_EQ(copy.kind, c.kind);
    EXPECT_EQ(copy.rotZ, c.rotZ);
}

}  // namespace
