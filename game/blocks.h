// Blocks: the bricks the player breaks. The block pool, the per-cell stacks,
// the shape and type tables, resting and falling, the sweeps, the per-frame
// instances that are drawn and collided with, and the editor's block tools.
#pragma once
#include <cstdint>

#include "game/levelmap.h"
#include "render/maths.h"

struct GameObject;

inline constexpr int32_t BLK_MAX_BLOCKS = 1000;
inline constexpr int32_t BLK_CELL_DEPTH = 4;
inline constexpr int32_t BLK_SHAPE_COUNT = 22;  // row 0 "Random" and 21 shapes
inline constexpr int32_t BLK_TYPE_COUNT = 6;
inline constexpr int32_t BLK_MAX_INSTANCES = 256;

enum BlockTypeRow : int32_t {
    BLK_TYPE_NORM = 0,
    BLK_TYPE_BRKA = 1,
    BLK_TYPE_BRKB = 2,
    BLK_TYPE_BRKC = 3,
    BLK_TYPE_RECY = 4,
    BLK_TYPE_PERM = 5,
};

// One block of the pool. shape 0 marks a free (or destroyed) record.
struct Block {
    int16_t shape;   // BlockShape row 1..21; 0 free
    int16_t type;    // BlockType row 0..5
    int16_t x, y;    // cell of the footprint's corner (lowest column, lowest row)
    float z;         // current height of the bottom face (z grows downwards)
    float restZ;     // height of the bottom face when resting
    Colour colour;
    float hitLock;   // seconds during which hits are ignored (real time)
};

// The stack of blocks on one cell, bottom first.
struct BlockCell {
    Block* stack[BLK_CELL_DEPTH];
    int32_t count;
};

struct BlockShape {
    int32_t index;      // equals the row
    const char* name;
    const char* meshCid;
    int32_t sizeX, sizeY;  // footprint in cells
    int32_t height;        // in world units
    int32_t big;
    int32_t cellHeight[4][4];  // [3 - dy][dx]
};

struct BlockType {
    const char* name;
    const char* meshSuffix;
    const char* materialCid;
    int32_t meshId[BLK_SHAPE_COUNT];  // by shape row; entry 0 stays 0
};

// The editor's block settings. Nothing in the game switches the editor on, so
// in play they keep these values: every block the dropper or a recycling
// block makes gets a random alternate of its shape family.
struct BlockEditorSettings {
    int32_t shape = 1;             // current shape (0 "Random")
    int32_t type = 0;              // current type
    uint8_t randomAlternates = 1;  // the alternates switch
    float r = 0.25f, g = 0.25f, b = 0.25f;  // colour sliders
    float rnd = 0;                 // random-colour amount
};
extern BlockEditorSettings blockEditor;

extern Block blockPool[BLK_MAX_BLOCKS];
extern BlockCell blockCells[MAP_HEIGHT][MAP_WIDTH];  // [y][x]
extern const BlockShape blockShapes[BLK_SHAPE_COUNT];
extern BlockType blockTypes[BLK_TYPE_COUNT];
// The drawable instances filled by the latest BLK_Update.
extern GameObject blockInstances[BLK_MAX_INSTANCES];

// Start-up: the type materials and the per-type mesh clones.
void BLK_LoadMeshes();
void BLK_ClearAll();
// The next pool record, all zeros; null when the pool is full.
Block* BLK_Alloc();
int32_t BLK_FindShape(const char* name);
int32_t BLK_FindType(const char* name);
// True when the block's footprint lies inside the grid.
bool BLK_InGrid(const Block* block);
bool BLK_Fits(const Block* block);
void BLK_Link(Block* block);
void BLK_Unlink(Block* block);
float BLK_CellTop(const Block* block, int32_t cellX, int32_t cellY);
float BLK_RestHeight(const Block* block);
void BLK_Settle(float lowRow, float highRow);
// z of the surface at a world point: the top of the cell's top block, or terrain.
float BLK_SurfaceHeight(float x, float y);
void BLK_Destroy(Block* block);
Vect* BLK_GetCentre(Vect* out, const Block* block);
int32_t BLK_RandomAlt(int32_t shape);
void BLK_SmartBomb();
void BLK_ClearScreen();
void BLK_RebuildGrid();

// Per frame while a level is shown: hit locks, falls, counts, instances.
void BLK_Update(bool editorNear);
// A sphere against the instances of the last BLK_Update.
void BLK_Collide(Vect* centre, Vect* pushSum, float radius, void (*callback)(GameObject* instance));

// Editor tools.
void BLK_ColourFromMap();
Block* BLK_ApplyColour(Block* block);
void BLK_Place(int32_t cellX, int32_t cellY);
void BLK_ClearArea(int32_t x, int32_t y, int32_t w, int32_t h);
void BLK_CopyArea(int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t w, int32_t h);
void BLK_EditorPanel(float x, float* y, float buttonOffset, float rowStep);
