// Block hits: cracking by the ball's power, breaking, ramming, recycling, the
// chains of strong hits, the edges of the grid and blocks already broken.
#include "game/blockhits.h"

#include <gtest/gtest.h>

#include "core/timer.h"
#include "editor/editor.h"
#include "game/blocks.h"
#include "game/craft.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"

namespace {

// Runs ball hits and craft ramming against hand-placed blocks on flat ground and checks what
// breaks, cracks, is replaced or pays points. A test adds blocks with Add, then calls Hit, which
// stores the power in the fixture's ball and passes GAME_HitBlock a temporary instance whose
// source is the block. The ball reaches the game code through gameState.hittingBall, so SetUp must
// point it there before the first Hit. Ramming goes through CRAFT_RamBlock instead and depends on
// gameState.activePowerUp. Results are read back from the block records, blockCells and gameState.
class BlockHitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MAP_Clear();
        // With every height at 0 a lone one-high block rests at z 0 and a second one on it at -1,
        // since up is negative z.
        for (auto& row : mapGrid)
            for (MapSquare& s : row) s.height = 0;
        levelState = LevelState();
        BLK_ClearAll();
        blockEditor = BlockEditorSettings();
        editorState = EditorState();
        gameState = GameState();
        ball = GameObject{};
        gameState.hittingBall = &ball;
    }

    Block* Add(int x, int y, int type = BLK_TYPE_NORM, int shape = 1) {
        Block* b = BLK_Alloc();
        b->shape = (int16_t)shape;
        b->type = (int16_t)type;
        b->x = (int16_t)x;
        b->y = (int16_t)y;
        // Linking comes before the rest height because the height depends on the block's place in
        // its cell's stack.
        BLK_Link(b);
        b->z = b->restZ = BLK_RestHeight(b);
        return b;
    }

    // Hits the block with a ball of the given power through its instance.
    void Hit(Block* b, float power) {
        // The power is not an argument of GAME_HitBlock, so it has to be in the ball before the
        // call.
        ball.userF1 = power;
        GameObject inst{};
        inst.source = b;
        GAME_HitBlock(&inst);
    }

    // A broken block keeps its record with shape 0, so a test may still read through the pointer
    // until BLK_ClearAll.
    static bool Alive(const Block* b) { return b->shape != 0; }

    GameObject ball;
};

TEST_F(BlockHitsTest, CrackingStagesByPower) {
    // The rows pin the power limits from both sides: a BRKB block only cracks at 0.3 but breaks at
    // 0.34. The -1 fills the after column where the block breaks and is not compared.
    const struct { int type; float p; int after; bool broken; } cases[] = {
        {BLK_TYPE_BRKA, 0.2f, BLK_TYPE_BRKB, false}, {BLK_TYPE_BRKA, 0.5f, BLK_TYPE_BRKC, false},
        {BLK_TYPE_BRKA, 0.7f, -1, true},             {BLK_TYPE_BRKB, 0.3f, BLK_TYPE_BRKC, false},
        {BLK_TYPE_BRKB, 0.34f, -1, true},            {BLK_TYPE_BRKC, 0.0f, -1, true},
        {BLK_TYPE_NORM, 0.0f, -1, true},             {BLK_TYPE_PERM, 1.0f, BLK_TYPE_PERM, false},
    };
    for (const auto& c : cases) {
        // A fresh block for each row keeps the hit lock of an earlier crack from swallowing the
        // next hit.
        BLK_ClearAll();
        Block* b = Add(10, 20, c.type);
        Hit(b, c.p);
        EXPECT_EQ(Alive(b), !c.broken) << c.type << " at " << c.p;
        if (!c.broken) { EXPECT_EQ(b->type, c.after) << c.type << " at " << c.p; }
        EXPECT_EQ(gameState.blockHit, 1);
    }
}

TEST_F(BlockHitsTest, ACrackLocksTheBlockForATenthOfASecond) {
    Block* b = Add(10, 20, BLK_TYPE_BRKA);
    Hit(b, 0.1f);
    EXPECT_EQ(b->type, BLK_TYPE_BRKB);
    EXPECT_FLOAT_EQ(b->hitLock, 0.1f);
    // No BLK_Update runs between the two hits, so the lock is still at its full 0.1 and this one
    // must change nothing.
    Hit(b, 0.1f);
    EXPECT_EQ(b->type, BLK_TYPE_BRKB);
    EXPECT_TRUE(Alive(b));
}

TEST_F(BlockHitsTest, RammingBreaksEveryBreakableTypeInOneTouch) {
    gameState.activePowerUp = 10;
    for (int type : {BLK_TYPE_NORM, BLK_TYPE_BRKA, BLK_TYPE_BRKB, BLK_TYPE_BRKC, BLK_TYPE_RECY}) {
        BLK_ClearAll();
        levelState.scrollRow = 100;  // behind the scroll: no replacement
        Block* b = Add(10, 20, type);
        GameObject inst{};
        inst.source = b;
        CRAFT_RamBlock(&inst);
        EXPECT_FALSE(Alive(b)) << type;
        EXPECT_EQ(gameState.ramming, 0);
    }
    // Without the power-up the craft's touch does nothing.
    gameState.activePowerUp = 0;
    Block* b = Add(12, 20);
    GameObject inst{};
    inst.source = b;
    CRAFT_RamBlock(&inst);
    EXPECT_TRUE(Alive(b));
}

TEST_F(BlockHitsTest, RecyclingBlockAheadSendsAReplacementFromAbove) {
    levelState.scrollRow = 10;
    Block* b = Add(10, 20, BLK_TYPE_RECY);
    // Saved before the hit, as the replacement's height is measured from where the struck block
    // stood: from 0 here to -8.
    const float z = b->z;
    const int before = levelState.blocksDestructible;
    Hit(b, 0.5f);
    EXPECT_FALSE(Alive(b));
    // One entry means that the broken block has left the cell and its replacement is already
    // linked there.
    ASSERT_EQ(blockCells[20][10].count, 1);
    const Block* n = blockCells[20][10].stack[0];
    EXPECT_EQ(n->type, BLK_TYPE_RECY);
    EXPECT_FLOAT_EQ(n->z, z - 8);
    EXPECT_EQ(levelState.blocksDestructible, before + 1);
    // Hitting the broken block's instance again in the same frame makes no
    // second replacement.
    Hit(b, 0.5f);
    EXPECT_EQ(blockCells[20][10].count, 1);

    levelState.scrollRow = 30;  // now behind the scroll
    BLK_ClearAll();
    Block* behind = Add(10, 20, BLK_TYPE_RECY);
    Hit(behind, 0.5f);
    EXPECT_EQ(blockCells[20][10].count, 0);
}

TEST_F(BlockHitsTest, StrongHitsTakeNeighboursButNeverPermanentBlocks) {
    Block* b = Add(10, 20);
    Block* left = Add(9, 20);
    Block* right = Add(11, 20, BLK_TYPE_PERM);
    // A neighbour taken by the chain breaks outright, even a type that a weak direct hit would
    // only crack.
    Block* ahead = Add(10, 21, BLK_TYPE_BRKA);
    Block* diagonal = Add(11, 21);
    Hit(b, 0.7f);
    EXPECT_FALSE(Alive(b));
    EXPECT_FALSE(Alive(left));
    EXPECT_TRUE(Alive(right));
    EXPECT_FALSE(Alive(ahead));
    EXPECT_TRUE(Alive(diagonal));

    // At a medium power only the stack of the same cell goes.
    BLK_ClearAll();
    // Added first, so it lies under top; the hit on top must reach down to it.
    Block* bottom = Add(10, 20);
    Block* top = Add(10, 20);
    Block* side = Add(9, 20);
    Hit(top, 0.5f);
    EXPECT_FALSE(Alive(top));
    EXPECT_FALSE(Alive(bottom));
    EXPECT_TRUE(Alive(side));
}

TEST_F(BlockHitsTest, ChainsStopAtTheEdgesOfTheGrid) {
    // A block at the last column must not take column 0 of the next row, nor
    // one at column 0 the last column of the row before.
    Block* edge = Add(29, 20);
    // In row-major order with 30 columns, (29, 20) is cell 629 and (0, 21) is cell 630, so a bare
    // step of one to the right would land on this block.
    Block* wrapped = Add(0, 21);
    Hit(edge, 0.9f);
    EXPECT_FALSE(Alive(edge));
    EXPECT_TRUE(Alive(wrapped));

    Block* first = Add(0, 30);
    // The same trap to the left: (0, 30) is cell 900 and (29, 29) is cell 899.
    Block* prevRowEnd = Add(29, 29);
    Hit(first, 0.9f);
    EXPECT_FALSE(Alive(first));
    EXPECT_TRUE(Alive(prevRowEnd));

    // Row 0 has no row before it, so the chain must skip that neighbour.
    Block* bottomRow = Add(5, 0);
    Hit(bottomRow, 0.9f);
    EXPECT_FALSE(Alive(bottomRow));
}

TEST_F(BlockHitsTest, PointsByDifficultyBlockKindAndChain) {
    // Neighbours laid out around the struck block at (10, 20).
    enum Chain { NONE, BELOW, FOUR_AROUND, BELOW_PERM };
    // In the labels b is the base value and c what it comes to at the difficulty. A struck block
    // of a type other than norm pays twice c, while one taken by a chain pays c once: at power 0.5
    // on medium c is 40, so a norm block with a BRKA below it gives 40 + 40 = 80.
    const struct Case {
        const char* what;
        int difficulty, type;
        float p;
        bool ram;
        Chain chain;
        int points;
    } cases[] = {
        {"norm, p 0.3, hard: b 12, c 30", 2, BLK_TYPE_NORM, 0.3f, false, NONE, 30},
        {"norm, weakest ball, medium: b held at 5", 1, BLK_TYPE_NORM, 0.05f, false, NONE, 10},
        {"norm, full power, easy: b held at 25", 0, BLK_TYPE_NORM, 1.0f, false, NONE, 25},
        {"BrkA broken at 0.7, easy: twice c", 0, BLK_TYPE_BRKA, 0.7f, false, NONE, 50},
        {"BrkC, p 0.2, hard: twice c", 2, BLK_TYPE_BRKC, 0.2f, false, NONE, 30},
        {"Recy ahead, p 0.5, medium: twice c", 1, BLK_TYPE_RECY, 0.5f, false, NONE, 80},
        {"rammed norm, easy: b 10", 0, BLK_TYPE_NORM, 0, true, NONE, 10},
        {"rammed BrkB, hard: twice c", 2, BLK_TYPE_BRKB, 0, true, NONE, 60},
        {"rammed: no chain", 0, BLK_TYPE_NORM, 0, true, BELOW, 10},
        {"the next block of the cell, p 0.5, medium", 1, BLK_TYPE_NORM, 0.5f, false, BELOW, 80},
        {"no chain at p 0.3", 1, BLK_TYPE_NORM, 0.3f, false, BELOW, 20},
        {"a permanent block below is not taken", 1, BLK_TYPE_NORM, 0.5f, false, BELOW_PERM, 40},
        {"four cells around at p 0.7, easy: c each, whatever their type", 0, BLK_TYPE_NORM, 0.7f, false,
         FOUR_AROUND, 25 * 5},
        {"a Recy block takes no block of its cell", 1, BLK_TYPE_RECY, 0.5f, false, BELOW, 80},
    };
    for (const Case& c : cases) {
        BLK_ClearAll();
        levelState.scrollRow = 0;
        // Zeroed for each row, so that the final check compares the points of a single strike.
        gameState.score = 0;
        gameState.difficulty = c.difficulty;
        gameState.activePowerUp = c.ram ? 10 : 0;
        gameState.hittingBall = &ball;  // ramming clears it
        // This must come before the struck block is added, or it would lie on top of it instead of
        // below.
        if (c.chain == BELOW || c.chain == BELOW_PERM) Add(10, 20, c.chain == BELOW ? BLK_TYPE_BRKA : BLK_TYPE_PERM);
        if (c.chain == FOUR_AROUND)
            for (auto [x, y] : {std::pair{9, 20}, {11, 20}, {10, 19}, {10, 21}}) Add(x, y, BLK_TYPE_BRKB);
        Block* b = Add(10, 20, c.type);
        // A ram does not use the row's power, which is why those rows leave it at 0.
        if (c.ram) {
            GameObject inst{};
            inst.source = b;
            CRAFT_RamBlock(&inst);
        } else {
            Hit(b, c.p);
        }
        EXPECT_FALSE(Alive(b)) << c.what;
        EXPECT_EQ(gameState.score, c.points) << c.what;
    }
}

}  // namespace
