/*
 * Keeps the blocks of a level in a fixed pool and, for each map cell, a stack of pointers to the
 * blocks covering it, bottom first. Linking a block into its cells fixes what it rests on;
 * settling works out restZ from those stacks, and BLK_Update lets the visible z fall towards it.
 * BLK_Update also rebuilds the list of drawn instances, which collision, the smart bomb and editor
 * picking work from, so it has to run before them. A pool slot with shape 0 holds no block.
 * Heights grow downward: the top of a block is its z minus its height.
 */
#include "game/blocks.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/input.h"
#include "core/log.h"
#include "core/timer.h"
#include "editor/editor.h"
#include "game/collision.h"
#include "game/objects.h"
#include "game/picking.h"
#include "game/rules.h"
#include "game/stages.h"
#include "render/camera.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "ui/widgets.h"

// A shape row with the footprint cells (3 - dy, dx) set to its height.
static constexpr BlockShape MakeShape(int32_t index, const char* name, const char* mesh, int32_t sx, int32_t sy,
                                      int32_t h, int32_t big) {
    BlockShape s{index, name, mesh, sx, sy, h, big, {}};
    // For a shape of 2 by 1 this fills cellHeight[3][0] and cellHeight[3][1]. The rows are stored
    // flipped, so each reader has to apply the same 3 - dy.
    for (int32_t dy = 0; dy < sy && dy < 4; dy++)
        for (int32_t dx = 0; dx < sx && dx < 4; dx++) s.cellHeight[3 - dy][dx] = h;
    return s;
}

// A shape number is used directly as the index here, so the order must stay. BLK_RandomAlt also
// relies on the look-alikes standing together: 1 to 4, 5 and 6, 7 and 8, 9 and 10. Row 0 has no
// size and no mesh.
const BlockShape blockShapes[BLK_SHAPE_COUNT] = {
    MakeShape(0, "Random", nullptr, 0, 0, 0, 0),
    MakeShape(1, "111A", "BFM_BLOCK111A", 1, 1, 1, 0),
    MakeShape(2, "111B", "BFM_BLOCK111B", 1, 1, 1, 0),
    MakeShape(3, "111C", "BFM_BLOCK111C", 1, 1, 1, 0),
    MakeShape(4, "111D", "BFM_BLOCK111D", 1, 1, 1, 0),
    MakeShape(5, "211A", "BFM_BLOCK211A", 2, 1, 1, 0),
    MakeShape(6, "211B", "BFM_BLOCK211B", 2, 1, 1, 0),
    MakeShape(7, "121A", "BFM_BLOCK121A", 1, 2, 1, 0),
    MakeShape(8, "121B", "BFM_BLOCK121B", 1, 2, 1, 0),
    MakeShape(9, "112A", "BFM_BLOCK112A", 1, 1, 2, 0),
    MakeShape(10, "112B", "BFM_BLOCK112B", 1, 1, 2, 0),
    MakeShape(11, "122", "BFM_BLOCK122", 1, 2, 2, 1),
    MakeShape(12, "212", "BFM_BLOCK212", 2, 1, 2, 1),
    MakeShape(13, "221", "BFM_BLOCK221", 2, 2, 1, 1),
    MakeShape(14, "222", "BFM_BLOCK222", 2, 2, 2, 1),
    MakeShape(15, "411", "BFM_BLOCK411", 4, 1, 1, 1),
    MakeShape(16, "141", "BFM_BLOCK141", 1, 4, 1, 1),
    MakeShape(17, "114", "BFM_BLOCK114", 1, 1, 4, 1),
    MakeShape(18, "A311", "BFM_ARCH311", 3, 1, 1, 1),
    MakeShape(19, "A131", "BFM_ARCH131", 1, 3, 1, 1),
    MakeShape(20, "A411", "BFM_ARCH411", 4, 1, 1, 1),
    MakeShape(21, "A141", "BFM_ARCH141", 1, 4, 1, 1),
};

// Indexed by the BLK_TYPE_ values. The first row names no suffix or material because it uses the
// loaded meshes as they are; the mesh ids are filled in by BLK_LoadMeshes.
BlockType blockTypes[BLK_TYPE_COUNT] = {
    {"Norm", nullptr, nullptr, {}},
    {"BrkA", "2A", "MTL_BLOCKS02A", {}},
    {"BrkB", "2B", "MTL_BLOCKS02B", {}},
    {"BrkC", "2C", "MTL_BLOCKS02C", {}},
    {"Recy", "3", "MTL_BLOCKS03", {}},
    {"Perm", "4", "MTL_BLOCKS04", {}},
};

// The editor tool whose picking acts on blocks.
static constexpr int32_t kEditorBlocksMode = 8;

BlockEditorSettings blockEditor;
Block blockPool[BLK_MAX_BLOCKS];
BlockCell blockCells[MAP_HEIGHT][MAP_WIDTH];
// Refilled from the start by each BLK_Update; source points into blockPool, so an entry can
// outlive the block it shows until the next update.
GameObject blockInstances[BLK_MAX_INSTANCES];

// The drawable records start as a new object does, as far as drawing needs.
static bool InitStatics() {
    for (Block& b : blockPool) b.colour = Colour(128, 128, 128, 255);
    for (GameObject& o : blockInstances) {
        std::memset(&o, 0, sizeof o);
        o.colour = Colour(128, 128, 128, 255);
    }
    return true;
}
// Defined after the arrays it fills, since dynamic initialisation within one source file follows
// the order of definition.
static bool staticsReady = InitStatics();

// Null stands for a destroyed or unused slot as well as for a number outside the table, so callers
// need only one test before using the shape.
static const BlockShape* ShapeOf(const Block* b) {
    if (b->shape <= 0 || b->shape >= BLK_SHAPE_COUNT) return nullptr;
    return &blockShapes[b->shape];
}

static bool CellInGrid(int32_t x, int32_t y) { return x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_HEIGHT; }

// Calls fn(cellX, cellY, cellHeight) for every footprint cell of non-zero
// height that lies inside the grid.
template <typename Fn>
static void ForFootprint(const Block* b, Fn fn) {
    const BlockShape* s = ShapeOf(b);
    if (!s) return;
    for (int32_t dy = 0; dy < 4; dy++) {
        for (int32_t dx = 0; dx < 4; dx++) {
            int32_t h = s->cellHeight[3 - dy][dx];
            if (h == 0) continue;
            int32_t cx = b->x + dx, cy = b->y + dy;
            if (!CellInGrid(cx, cy)) continue;
            fn(cx, cy, h);
        }
    }
}

// Fills the mesh ids of every type. The plain meshes are looked up first because the other types
// are clones of them with the base material swapped for their own.
void BLK_LoadMeshes() {
    MTL_FromTexture("TEX_BLOCKS02A", 1, nullptr, nullptr);
    MTL_FromTexture("TEX_BLOCKS02B", 1, nullptr, nullptr);
    MTL_FromTexture("TEX_BLOCKS02C", 1, nullptr, nullptr);
    MTL_FromTexture("TEX_BLOCKS03", 1, nullptr, nullptr);
    MTL_FromTexture("TEX_BLOCKS04", 1, nullptr, nullptr);

    BlockType& norm = blockTypes[BLK_TYPE_NORM];
    norm.meshId[0] = 0;
    for (int32_t s = 1; s < BLK_SHAPE_COUNT; s++) norm.meshId[s] = MESH_Find(blockShapes[s].meshCid);

    int32_t baseMaterial = MTL_Find("MTL_BLOCKS01");
    for (int32_t t = 1; t < BLK_TYPE_COUNT; t++) {
        BlockType& type = blockTypes[t];
        int32_t material = MTL_Find(type.materialCid);
        type.meshId[0] = 0;
        for (int32_t s = 1; s < BLK_SHAPE_COUNT; s++) {
            type.meshId[s] = 0;
            // A shape whose mesh is missing has nothing to clone.
            if (norm.meshId[s] == 0) continue;
            char name[32];
            // Shape 111A with suffix 2A becomes "BFM_BLOCK111A2A", which gives each clone a name
            // of its own.
            snprintf(name, sizeof name, "%s%s", blockShapes[s].meshCid, type.meshSuffix);
            type.meshId[s] = MESH_Clone(norm.meshId[s], name);
            if (type.meshId[s]) MESH_ReplaceMaterial(type.meshId[s], baseMaterial, material);
        }
    }
}

void BLK_ClearAll() {
    std::memset(blockPool, 0, sizeof blockPool);
    std::memset(blockCells, 0, sizeof blockCells);
    levelState.blockCount = 0;
    // The instances of the old level point into the pool that is being
    // refilled; none may be collided with before the next BLK_Update.
    levelState.blockInstanceCount = 0;
}

// Takes the next slot and does not search for ones emptied by BLK_Destroy. The block comes back
// zeroed, with shape 0 and in no cell; the caller sets shape, x and y before BLK_Link. Null means
// the pool is full.
Block* BLK_Alloc() {
    if (levelState.blockCount < 0 || levelState.blockCount >= BLK_MAX_BLOCKS) return nullptr;
    Block* b = &blockPool[levelState.blockCount++];
    std::memset(b, 0, sizeof *b);
    return b;
}

// Ignores case. An unknown name gives 0, the "Random" row, which is not a shape that can be linked
// or drawn.
int32_t BLK_FindShape(const char* name) {
    if (!name) return 0;
    for (int32_t i = 1; i < BLK_SHAPE_COUNT; i++)
        if (strcasecmp(blockShapes[i].name, name) == 0) return i;
    return 0;
}

// An unknown name gives 0 and so cannot be told apart from "Norm".
int32_t BLK_FindType(const char* name) {
    if (!name) return 0;
    for (int32_t i = 0; i < BLK_TYPE_COUNT; i++)
        if (strcasecmp(blockTypes[i].name, name) == 0) return i;
    return 0;
}

bool BLK_InGrid(const Block* block) {
    const BlockShape* s = ShapeOf(block);
    if (!s) return false;
    return block->x >= 0 && block->y >= 0 && block->x + s->sizeX <= MAP_WIDTH && block->y + s->sizeY <= MAP_HEIGHT;
}

// Asks for room in every covered cell. It has to be asked before BLK_Link, which passes over a
// full cell without reporting it.
bool BLK_Fits(const Block* block) {
    if (!BLK_InGrid(block)) return false;
    bool fits = true;
    ForFootprint(block, [&](int32_t cx, int32_t cy, int32_t) {
        if (blockCells[cy][cx].count >= BLK_CELL_DEPTH) fits = false;
    });
    return fits;
}

// Adds the block on top of each stack, so the order of linking is the order of stacking that
// BLK_RestHeight goes by.
void BLK_Link(Block* block) {
    ForFootprint(block, [&](int32_t cx, int32_t cy, int32_t) {
        BlockCell& c = blockCells[cy][cx];
        if (c.count < BLK_CELL_DEPTH) c.stack[c.count++] = block;
    });
}

// Finds the cells from the block's shape and position, which must therefore still be those it was
// linked with.
void BLK_Unlink(Block* block) {
    ForFootprint(block, [&](int32_t cx, int32_t cy, int32_t) {
        BlockCell& c = blockCells[cy][cx];
        for (int32_t k = 0; k < c.count; k++) {
            if (c.stack[k] != block) continue;
            // Closing the gap keeps the order from bottom to top: A, B, C without A becomes B, C.
            for (int32_t m = k; m + 1 < c.count; m++) c.stack[m] = c.stack[m + 1];
            c.stack[--c.count] = nullptr;
            break;
        }
    });
}

// Works from restZ rather than z, so a block still falling already counts at its final place. With
// restZ 0 and a cell height of 2 the top is at -2. Cells outside the 4 by 4 window give 0.
float BLK_CellTop(const Block* block, int32_t cellX, int32_t cellY) {
    int32_t dx = cellX - block->x, dy = cellY - block->y;
    const BlockShape* s = ShapeOf(block);
    if (!s || dx < 0 || dx > 3 || dy < 0 || dy > 3) return 0;
    return block->restZ - (float)s->cellHeight[3 - dy][dx];
}

// The smallest candidate is the highest support, and that one carries the block: over ground at 0
// in one cell and a block top at -1 in another, it rests at -1. The block must be linked already,
// since its place in each stack tells what lies below; linked nowhere, it gets 1000.
float BLK_RestHeight(const Block* block) {
    float best = 1000.0f;
    ForFootprint(block, [&](int32_t cx, int32_t cy, int32_t) {
        const BlockCell& c = blockCells[cy][cx];
        int32_t k = -1;
        for (int32_t i = 0; i < c.count; i++)
            if (c.stack[i] == block) { k = i; break; }
        if (k < 0) return;
        float candidate = k == 0 ? mapGrid[cy][cx].height : BLK_CellTop(c.stack[k - 1], cx, cy);
        if (candidate < best) best = candidate;
    });
    return best;
}

void BLK_Settle(float lowRow, float highRow) {
    // Every block in the band is re-rested on each pass, the rows of earlier
    // passes included: a block resting on one that only settles in a later
    // pass must follow it down.
    float bandLow = lowRow, bandHigh = highRow;
    // A block may stand in the pool before the one it rests on and then sees the old height, so a
    // single pass is not enough. The limit of 10 bounds the work.
    for (int32_t pass = 0; pass < 10; pass++) {
        float minRow = 100000.0f, maxRow = -1000000.0f;
        for (int32_t i = 0; i < levelState.blockCount; i++) {
            Block& b = blockPool[i];
            if (b.shape == 0) continue;
            float y = (float)b.y;
            if (!(bandLow < y && y < bandHigh)) continue;
            float r = BLK_RestHeight(&b);
            if (r != b.restZ) {
                b.restZ = r;
                if (y < minRow) minRow = y;
                if (y > maxRow) maxRow = y;
            }
            // The editor shows the result at once; in play z stays behind and BLK_Update moves it.
            if (editorState.active) b.z = b.restZ;
        }
        // Changes in rows 10 to 12 make the next band cover rows 7 to 15. If nothing changed, the
        // start values leave low above high, and the remaining passes find no block.
        bandLow = minRow - 4.0f;
        bandHigh = maxRow + 4.0f;
    }
}

float BLK_SurfaceHeight(float x, float y) {
    // Written as a negated test so that a NaN coordinate also takes this way out instead of being
    // turned into an index.
    if (!(x >= 0.0f && x < (float)MAP_WIDTH && y >= 0.0f && y < (float)MAP_HEIGHT)) return MAP_GetHeight(x, y);
    const BlockCell& c = blockCells[(int32_t)y][(int32_t)x];
    if (c.count > 0) {
        const Block* top = c.stack[c.count - 1];
        const BlockShape* s = ShapeOf(top);
        // Uses the present z, so the surface comes down together with a falling block, and the
        // full height of the shape for whichever cell is asked.
        return top->z - (float)(s ? s->height : 0);
    }
    return MAP_GetHeight(x, y);
}

void BLK_Destroy(Block* block) {
    // A block that is already gone takes no second removal (and no second count).
    if (!block || block->shape == 0) return;
    // Unlinking needs the shape, so it comes before the shape is cleared. Settling comes last,
    // when the stacks no longer hold the block and those above can drop.
    BLK_Unlink(block);
    block->shape = 0;
    float y = (float)block->y;
    // Covers the rows y - 3 to y + 3. Shapes are up to 4 rows long, so a block starting at y - 3
    // can still reach row y.
    BLK_Settle(y - 4.0f, y + 4.0f);
    levelState.blocksDestroyed++;
}

// x and y are the low corner and z the underside: a 2 by 1 by 1 block at (4, 7) with z 0 has its
// centre at (5, 7.5, -0.5). Without a valid shape the sizes are 0 and the corner itself comes
// back.
Vect* BLK_GetCentre(Vect* out, const Block* block) {
    const BlockShape* s = ShapeOf(block);
    if (!s) s = &blockShapes[0];
    *out = Vect((float)block->x + (float)s->sizeX * 0.5f, (float)block->y + (float)s->sizeY * 0.5f,
                block->z - (float)s->height * 0.5f);
    return out;
}

// Swaps only among shapes of equal footprint and height, so a block that fitted before the swap
// fits after it.
int32_t BLK_RandomAlt(int32_t shape) {
    if (!blockEditor.randomAlternates) return shape;
    if (shape >= 1 && shape <= 4) return MATH_RandomInt(1, 4);
    if (shape == 5 || shape == 6) return MATH_RandomChance(50) ? 5 : 6;
    if (shape == 7 || shape == 8) return MATH_RandomChance(50) ? 7 : 8;
    if (shape == 9 || shape == 10) return MATH_RandomChance(50) ? 9 : 10;
    return shape;
}

// Destroys every block drawn this frame ahead of the craft, sparing permanent
// blocks unless permanentToo.
static void Sweep(bool permanentToo) {
    // Goes by the list of the last BLK_Update. BLK_Destroy leaves that list alone, so the loop can
    // run straight through it. At scroll row 20 the rows below 34 are cleared, although drawing
    // reaches further.
    float limit = levelState.scrollRow + 14.0f;
    for (int32_t i = 0; i < levelState.blockInstanceCount && i < BLK_MAX_INSTANCES; i++) {
        GameObject& inst = blockInstances[i];
        Block* b = (Block*)inst.source;
        if (!b || !(inst.position.y < limit)) continue;
        if (b->type == BLK_TYPE_PERM && !permanentToo) continue;
        BLK_Destroy(b);
    }
}

void BLK_SmartBomb() {
    int32_t stage = gameState.stage;
    // Only the low byte of the setting counts, and a stage outside the table spares the permanent
    // blocks.
    bool bombable = stage >= 0 && stage < STAGE_COUNT && (stageInfo[stage].permanentBombable & 0xFF) != 0;
    Sweep(bombable);
}

void BLK_ClearScreen() { Sweep(false); }

// Stacks the blocks in pool order, which may differ from the order they were linked in. Empty
// slots have no footprint and add nothing. The rest heights are left as they were.
void BLK_RebuildGrid() {
    std::memset(blockCells, 0, sizeof blockCells);
    for (int32_t i = 0; i < levelState.blockCount; i++) BLK_Link(&blockPool[i]);
}

// Takes the colour of the one map square at the block's own x and y, however large the block is,
// and keeps its alpha.
void BLK_ColourFromMap() {
    for (int32_t i = 0; i < levelState.blockCount; i++) {
        Block& b = blockPool[i];
        if (!CellInGrid(b.x, b.y)) continue;
        const MapSquare& m = mapGrid[b.y][b.x];
        Colour c = MAP_ColourFromFloats(m.r, m.g, m.b);
        b.colour.r = c.r;
        b.colour.g = c.g;
        b.colour.b = c.b;
    }
}

Block* BLK_ApplyColour(Block* block) {
    const BlockEditorSettings& e = blockEditor;
    float base[3] = {e.r * 255.0f, e.g * 255.0f, e.b * 255.0f};
    int32_t v[3];
    for (int32_t i = 0; i < 3; i++) {
        v[i] = (int32_t)base[i];
        // Each channel draws its own offset. With r at 0.5 and rnd at 0.5, a draw of -128 turns
        // 127 into 63. The limits below are needed because a value such as 300 would wrap to 44 as
        // a byte.
        if (e.rnd != 0.0f) v[i] += (int32_t)((float)MATH_RandomInt(-128, 255) * e.rnd);
        if (v[i] < 0) v[i] = 0;
        if (v[i] > 255) v[i] = 255;
    }
    block->colour.r = (uint8_t)v[0];
    block->colour.g = (uint8_t)v[1];
    block->colour.b = (uint8_t)v[2];
    return block;
}

void BLK_Place(int32_t cellX, int32_t cellY) {
    int32_t shape = blockEditor.shape;
    if (shape == 0) {
        static const int32_t kPairs[3] = {5, 7, 9};
        shape = MATH_RandomChance(50) ? 1 : kPairs[MATH_RandomInt(0, 3)];
    }
    if (shape < 1 || shape >= BLK_SHAPE_COUNT) return;
    const BlockShape& s = blockShapes[shape];
    if (cellX < 0 || cellX > MAP_WIDTH - 1 - s.sizeX || cellY < 0 || cellY > MAP_HEIGHT - 1 - s.sizeY) return;
    Block* b = BLK_Alloc();
    if (!b) return;
    b->type = (int16_t)blockEditor.type;
    b->shape = (int16_t)BLK_RandomAlt(shape);
    b->x = (int16_t)cellX;
    b->y = (int16_t)cellY;
    BLK_ApplyColour(b);
    // The block is linked first because BLK_RestHeight looks for it in the stacks. If it does not
    // fit, it is the newest slot, so lowering the count gives it back.
    if (BLK_Fits(b)) {
        BLK_Link(b);
        b->z = b->restZ = BLK_RestHeight(b);
    } else {
        std::memset(b, 0, sizeof *b);
        levelState.blockCount--;
    }
}

// Removes whole blocks as soon as one of their cells lies in the area, even when the rest of the
// block is outside.
void BLK_ClearArea(int32_t x, int32_t y, int32_t w, int32_t h) {
    for (int32_t cy = y; cy < y + h; cy++) {
        for (int32_t cx = x; cx < x + w; cx++) {
            if (!CellInGrid(cx, cy)) continue;
            BlockCell& c = blockCells[cy][cx];
            // Each removal moves the next block down to the bottom entry. An entry whose block has
            // shape 0 is refused by BLK_Destroy, and without the check on the count the loop would
            // never end.
            while (c.count > 0) {
                int32_t before = c.count;
                Block* bottom = c.stack[0];
                BLK_Destroy(bottom);
                if (c.count == before) break;  // a stale entry: nothing more to remove here
            }
        }
    }
}

void BLK_CopyArea(int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t w, int32_t h) {
    // Fixed before copying, so copies landing inside the source area are not copied again.
    int32_t n = levelState.blockCount;
    for (int32_t i = 0; i < n; i++) {
        Block src = blockPool[i];
        if (src.shape == 0) continue;
        // A block belongs to the area by its own x and y alone. With srcX 10 and dstX 30, one at x
        // 12 is copied to x 32.
        if (src.x < srcX || src.x > srcX + w - 1 || src.y < srcY || src.y > srcY + h - 1) continue;
        Block* b = BLK_Alloc();
        if (!b) return;
        b->type = src.type;
        b->shape = (int16_t)BLK_RandomAlt(src.shape);
        b->x = (int16_t)(src.x + (dstX - srcX));
        b->y = (int16_t)(src.y + (dstY - srcY));
        b->colour = src.colour;
        if (!BLK_InGrid(b)) {
            // A copy that would leave the grid is given back.
            std::memset(b, 0, sizeof *b);
            levelState.blockCount--;
            continue;
        }
        BLK_Link(b);
        b->z = b->restZ = BLK_RestHeight(b);
    }
}

// Draws the block settings row by row and moves *y on after each, so the caller can carry on below
// them.
void BLK_EditorPanel(float x, float* y, float buttonOffset, float rowStep) {
    BlockEditorSettings& e = blockEditor;
    char text[48];
    // Shapes step 1..21 and down past 1 to 0 ("Random"); up from 21 back to 1.
    const int32_t shape = e.shape >= 0 && e.shape < BLK_SHAPE_COUNT ? e.shape : 1;
    std::snprintf(text, sizeof text, "Shape : %s", blockShapes[shape].name);
    const int32_t shapeStep = EDT_Stepper(text, x, *y, buttonOffset, 0xBD, 0xBB);
    if (shapeStep < 0) e.shape = shape <= 0 ? BLK_SHAPE_COUNT - 1 : shape - 1;
    else if (shapeStep > 0) e.shape = shape >= BLK_SHAPE_COUNT - 1 ? 1 : shape + 1;
    *y += rowStep;

    const int32_t type = e.type >= 0 && e.type < BLK_TYPE_COUNT ? e.type : 0;
    std::snprintf(text, sizeof text, "Type : %s", blockTypes[type].name);
    // Adding the count keeps a step back from 0 positive: with six types, -1 + 6 gives the last
    // one, 5.
    e.type = (type + EDT_Stepper(text, x, *y, buttonOffset, 0, 0) + BLK_TYPE_COUNT) % BLK_TYPE_COUNT;
    *y += rowStep;

    ButtonArgs alts;
    alts.text = e.randomAlternates ? "RAND ALTS" : "NO ALTS";
    alts.x = x;
    alts.y = *y;
    alts.sizeHint = 0.3f;
    if (UI_Button(alts)) e.randomAlternates = !e.randomAlternates;
    *y += rowStep;

    const struct {
        const char* text;
        float* value;
    } sliders[4] = {{"RND", &e.rnd}, {"R", &e.r}, {"G", &e.g}, {"B", &e.b}};
    for (const auto& s : sliders) {
        EDT_Slider(s.value, s.text, x, *y);
        *y += rowStep;
    }
}

// Runs once a frame over the blocks near the scroll row: counts, lowers, lists, draws and, in the
// editor, picks them. Blocks outside the window neither fall nor have their hit lock run down.
void BLK_Update(bool editorNear) {
    LevelState& L = levelState;
    float s = L.scrollRow;
    float lowOffset = editorNear ? 6.0f : -4.0f;
    L.blockInstanceCount = 0;
    L.blocksOnScreen = 0;

    bool picking = editorState.active && editorState.mode == kEditorBlocksMode &&
                   (inputState.rightClicked || inputState.lastKey == 'G' || inputState.lastKey == 'T' ||
                    inputState.lastKey == 'C');
    Block* chosen = nullptr;
    float chosenDist = 10000.0f;

    for (int32_t i = 0; i < L.blockCount && L.blockInstanceCount < BLK_MAX_INSTANCES; i++) {
        Block& b = blockPool[i];
        const BlockShape* shape = ShapeOf(&b);
        if (!shape) continue;
        float y = (float)b.y;
        // At scroll row 20 this takes rows 17 to 37, or 27 to 37 with editorNear.
        if (!(s + lowOffset < y && y < s + 18.0f)) continue;

        b.hitLock -= frameTimer.dt;

        if (b.type != BLK_TYPE_RECY && b.type != BLK_TYPE_PERM) {
            // Recycling and permanent blocks are not counted. At scroll row 20 the count covers
            // rows 23 to 31, or 20 to 29 when reversed.
            bool counted = gameState.reversed ? (s - 1.0f < y && y < s + 10.0f) : (s + 2.0f < y && y < s + 12.0f);
            if (counted) L.blocksOnScreen++;
        }

        // Larger z is lower, so adding makes the block fall. The limit stops it at its support and
        // also lifts it at once if restZ has moved up.
        b.z += 3.0f * frameTimer.gameDt;
        if (b.z > b.restZ) b.z = b.restZ;

        GameObject& inst = blockInstances[L.blockInstanceCount];
        objectLists.current = &inst;
        inst.source = &b;
        int32_t type = b.type >= 0 && b.type < BLK_TYPE_COUNT ? b.type : 0;
        int32_t mesh = blockTypes[type].meshId[b.shape];
        inst.SetMesh(mesh, true);
        inst.colour = b.colour;
        inst.position = Vect((float)b.x, y, b.z);
        inst.forward = Vect(0, 1, 0);
        inst.up = Vect(0, 0, -1);
        inst.scale = Vect(1, 1, 1);
        // BLK_Collide reads the footprint back from these two for its first, coarse test.
        inst.userI1 = shape->sizeX;
        inst.userI2 = shape->sizeY;
        // The record may have shown another block in the last frame, so nothing worked out for the
        // old position may be kept.
        inst.worldValid = 0;
        inst.inverseValid = 0;
        if (mesh) MESH_Draw(mesh);
        L.blockInstanceCount++;

        if (picking && PICK_PointInObject(inputState.mouseX, inputState.mouseY, &inst)) {
            Vect d = inst.position - camera.position;
            float dist = d.Length();
            // Of several blocks under the mouse the one nearest the camera is chosen.
            if (dist < chosenDist) {
                chosenDist = dist;
                chosen = &b;
            }
        }
    }
    objectLists.current = nullptr;

    // Acts after the loop, so a removal and the settling it causes do not disturb the pass. C
    // colours the block, G copies its shape and type into the settings, T gives it the set type,
    // and a right click without these keys removes it.
    if (chosen && !(inputState.modifiers & 1)) {
        if (inputState.lastKey == 'C') {
            BLK_ApplyColour(chosen);
        } else if (inputState.lastKey == 'G') {
            blockEditor.shape = chosen->shape;
            blockEditor.type = chosen->type;
        } else if (inputState.lastKey == 'T') {
            chosen->type = (int16_t)blockEditor.type;
        } else {
            BLK_Destroy(chosen);
        }
    }
}

// Tests the sphere against the blocks listed by the last BLK_Update and adds up the push of all it
// touches. It only adds to pushSum, so the caller provides the starting value.
void BLK_Collide(Vect* centre, Vect* pushSum, float radius, void (*callback)(GameObject* instance)) {
    float margin = radius * 1.2f;
    int32_t n = levelState.blockInstanceCount;
    for (int32_t i = 0; i < n && i < BLK_MAX_INSTANCES; i++) {
        GameObject& inst = blockInstances[i];
        const Block* b = (const Block*)inst.source;
        // A block destroyed since the last update takes no more hits.
        if (!b || b->shape == 0) continue;
        const Vect& p = inst.position;
        // A cheap test in x and y spares most blocks the exact one. With radius 0.5 the margin is
        // 0.6, so a block 2 wide at x 10 is tried for centres between 9.4 and 12.6.
        if (!(p.x - margin < centre->x && centre->x < p.x + (float)inst.userI1 + margin)) continue;
        if (!(p.y - margin < centre->y && centre->y < p.y + (float)inst.userI2 + margin)) continue;
        if (!COL_SphereVsObject(centre, radius, &inst)) continue;
        *pushSum += collisionState.worldPushNormal;
        // Called after the push has been taken, so a block broken by its hit still pushes back
        // this once. The callback may destroy other blocks in the list, which is why the shape is
        // tested afresh on each turn.
        if (callback) callback(&inst);
    }
}
