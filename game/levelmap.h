// The level map grid, the square types and the record of the current level.
//
// World axes: x across the 30 columns, y along the rows in the direction of
// travel, z down (a smaller z is higher); one square is one world unit.
#pragma once
#include <cstdint>

#include "game/leveldraw.h"
#include "game/marks.h"
#include "game/scenery.h"
#include "render/maths.h"

class Material;

inline constexpr int32_t MAP_WIDTH = 30;
inline constexpr int32_t MAP_HEIGHT = 500;
inline constexpr int32_t MAP_SQUARE_TYPES = 24;
inline constexpr int32_t MAP_MATERIAL_SLOTS = 7;

// One grid point: a vertex of the terrain (height, colour) and the square
// whose near corner it is (type, the normals of its two triangles, its split).
struct MapSquare {
    int32_t type;    // row of squareTypes, 0..23
    float height;    // z of the vertex; -4 lies 4 units above 0
    float r, g, b;   // vertex colour 0..1, 0.5 neutral
    Vect normal1;    // first triangle of the square
    Vect normal2;    // second triangle
    uint8_t split;   // 0: diagonal (x,y)-(x+1,y+1); 1: diagonal (x,y+1)-(x+1,y)
};

// The grid, row-major: mapGrid[y][x] is square (x, y).
extern MapSquare mapGrid[MAP_HEIGHT][MAP_WIDTH];

// What the craft feels on a square.
enum SquareEffect : int32_t {
    SQUARE_EFFECT_NONE = 0,
    SQUARE_EFFECT_PUSH_NEG_X = 1,
    SQUARE_EFFECT_PUSH_POS_X = 2,
    SQUARE_EFFECT_PUSH_POS_Y = 3,
    SQUARE_EFFECT_PUSH_NEG_Y = 4,
    SQUARE_EFFECT_LETHAL = 5,
};

// Square types by row.
enum SquareTypeRow : int32_t {
    SQ_HOLE = 0, SQ_OUT01, SQ_IN01, SQ_IN02,
    SQ_ENDL, SQ_ENDR, SQ_ENDT, SQ_ENDB, SQ_HORZ, SQ_VERT, SQ_CROSS,
    SQ_CORNTL, SQ_CORNTR, SQ_CORNBL, SQ_CORNBR,
    SQ_TJUNCB, SQ_TJUNCL, SQ_TJUNCT, SQ_TJUNCR, SQ_BLOCK,
    SQ_CONVL, SQ_CONVR, SQ_CONVU, SQ_CONVD,
};

struct SquareType {
    const char* name;
    int32_t materialSlot;  // level material slot 0..6
    int32_t tiled;         // 1: uv is (u scale, v scale, u speed, v speed); 0: an atlas cell
    int32_t floorEffect;   // SquareEffect
    float uv[4];           // not tiled: (left u, far v, right u, near v)
    int32_t joint[3];      // wall-joint pattern (above, sides, below)
    float scroll[2];       // running (u, v) offset of tiled types
};
extern SquareType squareTypes[MAP_SQUARE_TYPES];

// The current level.
struct LevelState {
    // Map and looks.
    float scrollRow = 0;                           // scroll position in rows
    int32_t textureNumbers[5] = {1, 1, 1, 1, 1};   // inside 1, inside 2, outside, joints, scenery
    float fogMin = 10, fogMax = 50;
    float bgRatio = 1;
    float fogColour[3] = {0, 0, 0};                // also the clear colour in play
    float ambient[3] = {0.5f, 0.5f, 0.5f};
    char levelName[64] = "L01";
    Material* materialSlots[MAP_MATERIAL_SLOTS] = {};

    // Scenery.
    int32_t objectCount = 0;
    LevelObject objects[SCN_MAX_OBJECTS];
    int32_t sceneryInstanceCount = 0;
    LevelObject* selectedObject = nullptr;         // the editor's selected object

    // Decals.
    int32_t decalCount = 0;
    LevelDecal decals[LEV_MAX_DECALS];
    LevelDecal* selectedDecal = nullptr;           // the editor's selected decal

    // Level camera.
    float leftEdge = 0;
    float rightEdge = 30;
    float cameraX = 15;
    float cameraZ = 0;
    float heading = 0;
    uint8_t snapCamera = 1;

    // Row marks.
    LevelMark marks[MRK_MAX_MARKS];
    int32_t markCount = 0;
    LevelMark* currentMark = nullptr;
    float markTimer = 0;

    // Block counters.
    int32_t blockCount = 0;
    int32_t blocksDestructible = 0;
    int32_t blocksDestroyed = 0;
    int32_t blockInstanceCount = 0;
    int32_t blocksOnScreen = 0;
};
extern LevelState levelState;

// Start-up of the level data: block meshes, baddie meshes, marks, the
// editor's scenery kind, the texture scrolls and the level material slots.
void MAP_InitMaterials();
// Makes the current level empty.
void MAP_Clear();
// Terrain z at a world point (bilinear over the four grid points).
float MAP_GetHeight(float x, float y);
// The square under a world point, clamped into the grid.
MapSquare* MAP_GetSquare(float x, float y);
// Row of the square type of that name (any case); 0 ("Hole") when none.
int32_t MAP_FindSquareType(const char* name);
bool MAP_IsLevelSquare(int32_t type);
bool MAP_IsWallType(int32_t type);
// Splits and normals of the squares of rows y0 .. y1-1 (at most row 497).
void MAP_CalcNormals(int32_t y0, int32_t y1);
// Binds the level's numbered textures to the level materials.
void MAP_ApplyTextures();
// Re-picks the joint type of the wall squares around (x, y) (editor).
void MAP_AutoJoint(float x, float y);

// The terrain vertex colour of three float channels: bytes b, g, r =
// trunc(255 x value) with each value held to 0..1, a = 255.
Colour MAP_ColourFromFloats(float r, float g, float b);
