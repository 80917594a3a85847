// Blocks: names, resting on the highest support, cell stacks of four,
// destruction with settling and falling, the row window of the per-frame
// update and its counts, the sweeps, and spheres against block instances.
#include "game/blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/timer.h"
#include "editor/editor.h"
#include "game/collision.h"
#include "game/objects.h"
#include "game/rules.h"
#include "world_fixtures.h"

namespace {

class BlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        MAP_Clear();
        for (auto& row : mapGrid)
            for (MapSquare& s : row) s.height = 0;
        levelState = LevelState();
        BLK_ClearAll();
        blockEditor = BlockEditorSettings();
        editorState = EditorState();
        gameState.reversed = 0;
        gameState.stage = 1;
        frameTimer.dt = 0;
        frameTimer.gameDt = 0;
    }

    // A block placed as the level reader does: linked, resting where it lands.
    Block* Add(int shape, int x, int y, int type = BLK_TYPE_NORM) {
        Block* b = BLK_Alloc();
        b->shape = (int16_t)shape;
        b->type = (int16_t)type;
        b->x = (int16_t)x;
        b->y = (int16_t)y;
        BLK_Link(b);
        b->z = b->restZ = BLK_RestHeight(b);
        return b;
    }

    static int Drawn() { return levelState.blockInstanceCount; }
    static bool IsDrawn(const Block* b) {
        for (int i = 0; i < levelState.blockInstanceCount; i++)
            if (blockInstances[i].source == b) return true;
        return false;
    }
};

TEST(BlockNames, ShapesAndTypesAreFoundInAnyCase) {
    EXPECT_EQ(BLK_FindShape("random"), 0);
    EXPECT_EQ(BLK_FindShape("Random"), 0);
    EXPECT_EQ(BLK_FindShape("111a"), 1);
    EXPECT_EQ(BLK_FindShape("a141"), 21);
    EXPECT_EQ(BLK_FindShape("222"), 14);
    EXPECT_EQ(BLK_FindShape("xyz"), 0);
    EXPECT_EQ(BLK_FindShape(nullptr), 0);
    EXPECT_EQ(BLK_FindType("perm"), BLK_TYPE_PERM);
    EXPECT_EQ(BLK_FindType("BRKb"), BLK_TYPE_BRKB);
    EXPECT_EQ(BLK_FindType("xyz"), BLK_TYPE_NORM);
}

TEST(BlockNames, ShapeTableFootprints) {
    // Every footprint cell (dx, dy) holds the height, stored at row 3 - dy.
    const BlockShape& s = blockShapes[BLK_FindShape("A311")];
    EXPECT_EQ(s.sizeX, 3);
    EXPECT_EQ(s.sizeY, 1);
    EXPECT_EQ(s.cellHeight[3][0], 1);
    EXPECT_EQ(s.cellHeight[3][2], 1);
    EXPECT_EQ(s.cellHeight[3][3], 0);
    EXPECT_EQ(s.cellHeight[2][0], 0);
    const BlockShape& t = blockShapes[BLK_FindShape("122")];
    EXPECT_EQ(t.cellHeight[3][0], 2);
    EXPECT_EQ(t.cellHeight[2][0], 2);
    EXPECT_EQ(t.cellHeight[1][0], 0);
    EXPECT_EQ(t.big, 1);
}

TEST_F(BlocksTest, BlockRestsOnTheHighestSupportUnderItsCells) {
    mapGrid[10][5].height = 0.5f;      // terrain under one cell of the big block
    Block* low = Add(1, 6, 11);        // a one-high block under another cell
    EXPECT_FLOAT_EQ(low->restZ, 0.0f);
    Block* big = Add(13, 5, 10);       // 2 x 2 over (5..6, 10..11)
    EXPECT_FLOAT_EQ(big->restZ, -1.0f);  // on top of the block, the higher support

    // A cube on terrain rests on the height of its cell's own grid point.
    mapGrid[40][3].height = -2.5f;
    EXPECT_FLOAT_EQ(Add(17, 3, 40)->restZ, -2.5f);
    EXPECT_FLOAT_EQ(BLK_SurfaceHeight(3.5f, 40.5f), -6.5f);  // "114": four high
}

TEST_F(BlocksTest, CellsHoldAtMostFourBlocks) {
    for (int i = 0; i < 4; i++) Add(1, 8, 30);
    EXPECT_EQ(blockCells[30][8].count, 4);
    EXPECT_FLOAT_EQ(blockCells[30][8].stack[3]->restZ, -3.0f);

    // The editor refuses a fifth block and gives its record back.
    int before = levelState.blockCount;
    BLK_Place(8, 30);
    EXPECT_EQ(levelState.blockCount, before);
    EXPECT_EQ(blockCells[30][8].count, 4);

    // Linked directly (as the level reader does) it stays out of the cell and
    // rests in no stack.
    Block* fifth = BLK_Alloc();
    fifth->shape = 1;
    fifth->x = 8;
    fifth->y = 30;
    EXPECT_FALSE(BLK_Fits(fifth));
    BLK_Link(fifth);
    EXPECT_EQ(blockCells[30][8].count, 4);
    EXPECT_FLOAT_EQ(BLK_RestHeight(fifth), 1000.0f);
}

TEST_F(BlocksTest, PlacementStaysInsideTheGrid) {
    struct Case { int shape, x, y; bool placed; } cases[] = {
        {1, 0, 0, true},   {1, 28, 498, true}, {1, 29, 10, false}, {1, 10, 499, false},
        {15, 25, 10, true}, {15, 26, 10, false}, {16, 10, 495, true}, {16, 10, 496, false},
        {1, -1, 10, false}, {1, 10, -1, false},
    };
    for (const Case& c : cases) {
        BLK_ClearAll();
        blockEditor.shape = c.shape;
        BLK_Place(c.x, c.y);
        EXPECT_EQ(levelState.blockCount, c.placed ? 1 : 0) << c.shape << " at " << c.x << "," << c.y;
    }
}

TEST_F(BlocksTest, FootprintsLeavingTheGridNeverTouchCellsOutsideIt) {
    // Corners the level reader could hand over unchecked.
    Block* wide = Add(15, 28, 499);  // 4 x 1 from column 28
    EXPECT_EQ(blockCells[499][28].count, 1);
    EXPECT_EQ(blockCells[499][29].count, 1);
    EXPECT_FALSE(BLK_InGrid(wide));
    EXPECT_FALSE(BLK_Fits(wide));
    Block* neg = Add(13, -1, -1);    // 2 x 2 reaching into the grid at (0, 0)
    EXPECT_EQ(blockCells[0][0].count, 1);
    BLK_Destroy(wide);
    BLK_Destroy(neg);
    EXPECT_EQ(blockCells[499][28].count, 0);
    EXPECT_EQ(blockCells[0][0].count, 0);
    EXPECT_FLOAT_EQ(BLK_SurfaceHeight(-3.0f, 600.0f), MAP_GetHeight(-3.0f, 600.0f));
}

TEST_F(BlocksTest, DestroyingTheBottomBlockLetsTheStackFall) {
    Block* a = Add(1, 12, 50);
    Block* b = Add(1, 12, 50);
    Block* c = Add(1, 12, 50);
    EXPECT_FLOAT_EQ(c->restZ, -2.0f);

    BLK_Destroy(a);
    EXPECT_EQ(a->shape, 0);
    EXPECT_EQ(levelState.blockCount, 3);
    EXPECT_EQ(levelState.blocksDestroyed, 1);
    ASSERT_EQ(blockCells[50][12].count, 2);
    EXPECT_EQ(blockCells[50][12].stack[0], b);
    EXPECT_EQ(blockCells[50][12].stack[1], c);
    EXPECT_FLOAT_EQ(b->restZ, 0.0f);
    EXPECT_FLOAT_EQ(c->restZ, -1.0f);
    EXPECT_FLOAT_EQ(b->z, -1.0f);  // still where it was: the fall is animated

    // Falling: 3 units per second of game time, stopping exactly at rest.
    levelState.scrollRow = 40;
    frameTimer.dt = 0.1f;
    frameTimer.gameDt = 0.1f;
    BLK_Update(false);
    EXPECT_NEAR(b->z, -0.7f, 1e-5f);
    for (int i = 0; i < 5; i++) BLK_Update(false);
    EXPECT_FLOAT_EQ(b->z, 0.0f);
    EXPECT_FLOAT_EQ(c->z, -1.0f);

    // Paused: a block hangs in the air while its hit lock still runs down.
    Block* d = Add(1, 14, 50);
    d->z = -3.0f;
    d->hitLock = 0.1f;
    frameTimer.gameDt = 0;
    frameTimer.dt = 0.05f;
    BLK_Update(false);
    EXPECT_FLOAT_EQ(d->z, -3.0f);
    EXPECT_NEAR(d->hitLock, 0.05f, 1e-6f);
    BLK_Update(false);
    BLK_Update(false);
    EXPECT_LT(d->hitLock, 0.0f);
}

TEST_F(BlocksTest, SettlingFollowsChainsAcrossRows) {
    // B (rows 20..23) holds X (rows 22..25); Z (row 25) sits on X's top cell;
    // W (rows 23..25) rests on Z. When B goes, X drops in the first pass and Z,
    // outside the first band, in the second; W, on a row the first pass has
    // already seen, must still come down with Z.
    Block* base = Add(16, 4, 20);
    Block* x = Add(16, 4, 22);
    Block* z = Add(1, 4, 25);
    Block* w = Add(19, 4, 23);
    ASSERT_FLOAT_EQ(x->restZ, -1.0f);
    ASSERT_FLOAT_EQ(z->restZ, -2.0f);
    ASSERT_FLOAT_EQ(w->restZ, -3.0f);

    BLK_Destroy(base);
    EXPECT_FLOAT_EQ(x->restZ, 0.0f);
    EXPECT_FLOAT_EQ(z->restZ, -1.0f);
    EXPECT_FLOAT_EQ(w->restZ, -2.0f);
}

TEST_F(BlocksTest, ADestroyedBlockIsRemovedOnce) {
    Block* a = Add(1, 10, 20);
    BLK_Destroy(a);
    BLK_Destroy(a);
    EXPECT_EQ(levelState.blocksDestroyed, 1);
    EXPECT_EQ(levelState.blockCount, 1);
}

TEST_F(BlocksTest, UpdateDrawsTheRowWindowAndCountsBlocksAhead) {
    levelState.scrollRow = 10.5f;
    std::vector<Block*> byRow(40, nullptr);
    for (int y = 5; y <= 30; y++) byRow[y] = Add(1, 10, y);
    Block* perm = Add(1, 12, 15, BLK_TYPE_PERM);
    Block* recy = Add(1, 13, 15, BLK_TYPE_RECY);
    BLK_Update(false);
    for (int y = 5; y <= 30; y++) EXPECT_EQ(IsDrawn(byRow[y]), y >= 7 && y <= 28) << "row " << y;
    EXPECT_TRUE(IsDrawn(perm));
    EXPECT_TRUE(IsDrawn(recy));
    // Forwards: 12.5 < y < 22.5, rows 13..22, neither Perm nor Recy.
    EXPECT_EQ(levelState.blocksOnScreen, 10);

    gameState.reversed = 1;
    BLK_Update(false);
    // Backwards: 9.5 < y < 20.5, rows 10..20.
    EXPECT_EQ(levelState.blocksOnScreen, 11);

    // An instance takes the block's cell, bottom, size and colour.
    const GameObject* inst = nullptr;
    for (int i = 0; i < Drawn(); i++)
        if (blockInstances[i].source == byRow[12]) inst = &blockInstances[i];
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->position.x, 10.0f);
    EXPECT_EQ(inst->position.y, 12.0f);
    EXPECT_EQ(inst->userI1, 1);
    EXPECT_EQ(inst->up.z, -1.0f);
}

TEST_F(BlocksTest, AtMost256InstancesInPoolOrder) {
    levelState.scrollRow = 0;
    for (int i = 0; i < 257; i++) Add(1, i % 28, 1 + (i / 28) % 16);
    BLK_Update(false);
    EXPECT_EQ(Drawn(), 256);
    EXPECT_FALSE(IsDrawn(&blockPool[256]));
    EXPECT_TRUE(IsDrawn(&blockPool[255]));
}

TEST_F(BlocksTest, SmartBombReachAndPermanentBlocksByStage) {
    levelState.scrollRow = 10;
    Block* nearNorm = Add(1, 10, 20);
    Block* nearPerm = Add(1, 11, 20, BLK_TYPE_PERM);
    Block* edge = Add(1, 12, 24);   // row s + 14: out of reach
    Block* inside = Add(1, 13, 23);
    struct Case { int stage; bool permGoes; } cases[] = {{8, false}, {0, true}, {49, false}, {-3, false}, {77, false}};
    for (const Case& c : cases) {
        for (Block* b : {nearNorm, nearPerm, edge, inside}) {
            if (b->shape == 0) {
                b->shape = 1;
                BLK_Link(b);
            }
        }
        gameState.stage = c.stage;
        BLK_Update(false);
        BLK_SmartBomb();
        EXPECT_EQ(nearNorm->shape, 0) << c.stage;
        EXPECT_EQ(inside->shape, 0) << c.stage;
        EXPECT_EQ(edge->shape, 1) << c.stage;
        EXPECT_EQ(nearPerm->shape == 0, c.permGoes) << c.stage;
    }

    // The boss's clear always spares permanent blocks.
    for (Block* b : {nearNorm, nearPerm}) {
        if (b->shape == 0) {
            b->shape = 1;
            BLK_Link(b);
        }
    }
    gameState.stage = 0;
    BLK_Update(false);
    BLK_ClearScreen();
    EXPECT_EQ(nearNorm->shape, 0);
    EXPECT_EQ(nearPerm->shape, 1);
}

TEST_F(BlocksTest, RandomAlternatesStayInTheirFamily) {
    for (int i = 0; i < 200; i++) {
        int a = BLK_RandomAlt(2);
        EXPECT_TRUE(a >= 1 && a <= 4) << a;
        int b = BLK_RandomAlt(8);
        EXPECT_TRUE(b == 7 || b == 8) << b;
        EXPECT_EQ(BLK_RandomAlt(14), 14);
    }
    blockEditor.randomAlternates = 0;
    EXPECT_EQ(BLK_RandomAlt(2), 2);
}

TEST_F(BlocksTest, EditorColourAndCopyStayInRange) {
    blockEditor.r = 1.0f;
    blockEditor.g = 0.0f;
    blockEditor.b = 0.5f;
    blockEditor.rnd = 1.0f;
    Block b{};
    for (int i = 0; i < 50; i++) {
        BLK_ApplyColour(&b);
        EXPECT_LE(b.colour.g, 126);
    }
    Add(1, 3, 3);
    Add(13, 5, 3);
    BLK_CopyArea(0, 0, 24, 0, 10, 10);
    // The cube lands at column 27; the 2 x 2 would reach column 30 and is
    // given back.
    EXPECT_EQ(levelState.blockCount, 3);
    EXPECT_EQ(blockPool[2].x, 27);
    EXPECT_EQ(blockCells[3][27].count, 1);
    EXPECT_EQ(blockCells[3][29].count, 0);
}

// Spheres against instances: each touched block pushes, and the hit callback
// runs once per block; a block destroyed since the update takes no hit.
std::vector<GameObject*> g_hits;
void RecordHit(GameObject* instance) { g_hits.push_back(instance); }
void DestroyOnHit(GameObject* instance) {
    g_hits.push_back(instance);
    BLK_Destroy((Block*)instance->source);
}

TEST_F(BlocksTest, SphereTouchingTwoBlocksIsPushedOutOfBoth) {
    world_test::BoxMesh box;
    world_test::BuildBox(box, Vect(-1, 0, 0), Vect(0, 1, 1));
    blockTypes[BLK_TYPE_NORM].meshId[1] = world_test::Register(box, 590, "BFM_TESTCUBE");

    levelState.scrollRow = 0;
    Add(1, 5, 10);  // x 5..6, y 10..11
    Add(1, 6, 11);  // x 6..7, y 11..12
    BLK_Update(false);
    ASSERT_EQ(Drawn(), 2);

    // In the corner between the first block's +x wall and the second's -y
    // wall, 0.1 into each, at half height.
    Vect centre(6.2f, 10.8f, -0.5f);
    Vect push(0, 0, 0);
    g_hits.clear();
    BLK_Collide(&centre, &push, 0.3f, RecordHit);
    ASSERT_EQ(g_hits.size(), 2u);
    EXPECT_EQ(g_hits[0]->source, &blockPool[0]);
    EXPECT_EQ(g_hits[1]->source, &blockPool[1]);
    EXPECT_NEAR(centre.x, 6.3f, 1e-4f);
    EXPECT_NEAR(centre.y, 10.7f, 1e-4f);
    EXPECT_NEAR(centre.z, -0.5f, 1e-5f);
    EXPECT_NEAR(push.x, 1.0f, 1e-4f);
    EXPECT_NEAR(push.y, -1.0f, 1e-4f);
    EXPECT_NEAR(push.z, 0.0f, 1e-4f);
    push = Vect(0, 0, 0);

    // A callback that breaks the block: the next sweep of the same frame
    // meets the stale instance and leaves it alone.
    Vect again(5.5f, 10.5f, -1.2f);
    g_hits.clear();
    BLK_Collide(&again, &push, 0.3f, DestroyOnHit);
    BLK_Collide(&again, &push, 0.3f, DestroyOnHit);
    EXPECT_EQ(g_hits.size(), 1u);
    EXPECT_EQ(levelState.blocksDestroyed, 1);

    // Outside the widened footprint nothing is tested.
    Vect away(8.0f, 10.5f, -1.2f);
    g_hits.clear();
    BLK_Collide(&away, &push, 0.3f, RecordHit);
    EXPECT_TRUE(g_hits.empty());

    blockTypes[BLK_TYPE_NORM].meshId[1] = 0;
    std::memset(&meshTable.rows[590], 0, sizeof meshTable.rows[590]);
}

TEST_F(BlocksTest, ClearingTheLevelDropsLastFramesInstances) {
    levelState.scrollRow = 0;
    Add(1, 5, 5);
    BLK_Update(false);
    EXPECT_EQ(Drawn(), 1);
    BLK_ClearAll();
    EXPECT_EQ(Drawn(), 0);
}

}  // namespace
