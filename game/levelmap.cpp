/*
 * Keeps the level's grid of squares and the table of square types, and answers height, square and
 * type queries on them. MAP_Clear sets a plain default map, which the level reader then
 * overwrites. After the heights are in, MAP_CalcNormals derives each square's split and normals,
 * and MAP_ApplyTextures puts the level's numbered textures on the shared materials. MAP_AutoJoint
 * works on the same grid, picking wall pieces to fit their neighbours. The grid and levelState are
 * globals shared with the level reader and writer, so a change to heights needs the normals worked
 * out again.
 */
#include "game/levelmap.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "core/log.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/marks.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "render/materials.h"
#include "render/textures.h"

// Indexed row first, [y][x]; the position functions take x first.
MapSquare mapGrid[MAP_HEIGHT][MAP_WIDTH];
LevelState levelState;

// A row's position is its type number, stored in MapSquare::type, so the ranges in
// MAP_IsLevelSquare and MAP_IsWallType depend on this order. The first number is the slot in
// kSlotMaterials. The triple before the final pair is the neighbour code that MAP_AutoJoint
// matches. Names are what level texts contain, so renaming one turns its squares in saved levels
// into holes.
SquareType squareTypes[MAP_SQUARE_TYPES] = {
    {"Hole", 0, 0, 5, {0, 0, 0, 0}, {0, 0, 0}, {0, 0}},
    {"OUT01", 4, 1, 5, {0.25f, 0.25f, 0, 0}, {0, 0, 0}, {0, 0}},
    {"IN01", 2, 1, 0, {0.25f, 0.25f, 0, 0}, {0, 0, 0}, {0, 0}},
    {"IN02", 3, 1, 0, {0.25f, 0.25f, 0, 0}, {0, 0, 0}, {0, 0}},
    {"EndL", 1, 0, 0, {0, 0, 0.25f, 0.25f}, {0, 6, 0}, {0, 0}},
    {"EndR", 1, 0, 0, {0.5f, 0, 0.75f, 0.25f}, {0, 3, 0}, {0, 0}},
    {"EndT", 1, 0, 0, {0.75f, 0, 1, 0.25f}, {0, 2, 2}, {0, 0}},
    {"EndB", 1, 0, 0, {0.75f, 0.5f, 1, 0.75f}, {2, 2, 0}, {0, 0}},
    {"Horz", 1, 0, 0, {0.25f, 0, 0.5f, 0.25f}, {0, 7, 0}, {0, 0}},
    {"Vert", 1, 0, 0, {0.75f, 0.25f, 1, 0.5f}, {2, 2, 2}, {0, 0}},
    {"Cross", 1, 0, 0, {0, 0.5f, 0.25f, 0.75f}, {2, 7, 2}, {0, 0}},
    {"CornTL", 1, 0, 0, {0.25f, 0.25f, 0.5f, 0.5f}, {0, 6, 2}, {0, 0}},
    {"CornTR", 1, 0, 0, {0.5f, 0.25f, 0.75f, 0.5f}, {0, 3, 2}, {0, 0}},
    {"CornBL", 1, 0, 0, {0.25f, 0.5f, 0.5f, 0.75f}, {2, 6, 0}, {0, 0}},
    {"CornBR", 1, 0, 0, {0.5f, 0.5f, 0.75f, 0.75f}, {2, 3, 0}, {0, 0}},
    {"TJuncB", 1, 0, 0, {0, 0.75f, 0.25f, 1}, {0, 7, 2}, {0, 0}},
    {"TJuncL", 1, 0, 0, {0.25f, 0.75f, 0.5f, 1}, {2, 3, 2}, {0, 0}},
    {"TJuncT", 1, 0, 0, {0.5f, 0.75f, 0.75f, 1}, {2, 7, 0}, {0, 0}},
    {"TJuncR", 1, 0, 0, {0.75f, 0.75f, 1, 1}, {2, 6, 2}, {0, 0}},
    {"Block", 1, 0, 0, {0, 0.25f, 0.25f, 0.5f}, {0, 0, 0}, {0, 0}},
    {"ConvL", 5, 1, 1, {1, 1, 1.5f, 0}, {0, 0, 0}, {0, 0}},
    {"ConvR", 5, 1, 2, {1, 1, -1.5f, 0}, {0, 0, 0}, {0, 0}},
    {"ConvU", 6, 1, 3, {1, 1, 0, -1.5f}, {0, 0, 0}, {0, 0}},
    {"ConvD", 6, 1, 4, {1, 1, 0, 1.5f}, {0, 0, 0}, {0, 0}},
};

// The materials of level slots 1..6 (slot 0, "Hole", is never drawn).
static const char* const kSlotMaterials[MAP_MATERIAL_SLOTS] = {
    nullptr, "MTL_JOINTS01", "MTL_INSIDE01", "MTL_INSIDE02", "MTL_OUTSIDE01", "MTL_CONVH", "MTL_CONVV",
};

// Holds v to lo..hi; NaN goes to lo, so a broken position still reads the grid.
static float Clampf(float v, float lo, float hi) {
    // The negated test catches NaN, for which every comparison is false; v < lo would let it
    // through to the integer casts.
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

Colour MAP_ColourFromFloats(float r, float g, float b) {
    Colour c;
    c.SetFromFloats(Clampf(r, 0, 1), Clampf(g, 0, 1), Clampf(b, 0, 1));
    return c;
}

void MAP_InitMaterials() {
    BLK_LoadMeshes();
    BAD_LoadMeshes();
    MRK_Init();
    editorState.objectKind = 0;
    for (SquareType& t : squareTypes) t.scroll[0] = t.scroll[1] = 0;
    for (int32_t k = 1; k < MAP_MATERIAL_SLOTS; k++) {
        levelState.materialSlots[k] = nullptr;
        int32_t index = MTL_Find(kSlotMaterials[k]);
        // A material that is not found leaves its slot null, so users of the slots must allow for
        // that.
        if (index == 0) continue;
        levelState.materialSlots[k] = MTL_GetOfType(index, MTL_TYPE_PNCT);
    }
    levelState.materialSlots[0] = nullptr;
}

void MAP_Clear() {
    BLK_ClearAll();
    SPAWN_ClearAll();
    MRK_Clear();
    levelState.objectCount = 0;
    levelState.selectedObject = nullptr;
    levelState.sceneryInstanceCount = 0;
    levelState.decalCount = 0;
    for (int32_t y = 0; y < MAP_HEIGHT; y++) {
        for (int32_t x = 0; x < MAP_WIDTH; x++) {
            MapSquare& s = mapGrid[y][x];
            // Distance to the nearer side: on a map 30 wide, columns 0 and 29 give 0 and sink to
            // -4, 1 and 28 to -2, 2 and 27 to -1.
            int32_t edge = x < MAP_WIDTH - 1 - x ? x : MAP_WIDTH - 1 - x;
            s.type = SQ_OUT01;
            s.height = edge == 0 ? -4.0f : edge == 1 ? -2.0f : edge == 2 ? -1.0f : 0.0f;
            s.r = s.g = s.b = 0.5f;
            s.normal1 = Vect(0, 0, -1);
            s.normal2 = Vect(0, 0, -1);
            s.split = 0;
        }
    }
}

// Blends the four corner heights, first along x, then along y: corners 0 and 2 on one row and 3
// and 3 on the next give 2 at the middle. The square's split is not consulted.
float MAP_GetHeight(float x, float y) {
    // The upper limits keep ix + 1 and iy + 1 inside the grid. Positions outside take the nearest
    // allowed height, and rows below 3 read as row 3; path offsets, which may be negative, rely on
    // this.
    x = Clampf(x, 0.0f, 28.99f);
    y = Clampf(y, 3.0f, 498.99f);
    int32_t ix = (int32_t)x, iy = (int32_t)y;
    float fx = x - (float)ix, fy = y - (float)iy;
    float h00 = mapGrid[iy][ix].height, h10 = mapGrid[iy][ix + 1].height;
    float h01 = mapGrid[iy + 1][ix].height, h11 = mapGrid[iy + 1][ix + 1].height;
    float h0 = h00 + (h10 - h00) * fx;
    float h1 = h01 + (h11 - h01) * fx;
    return h0 + (h1 - h0) * fy;
}

// Never null: a position outside gives a square near the edge. The pointer leads into the grid
// itself, so writes through it change the level.
MapSquare* MAP_GetSquare(float x, float y) {
    x = Clampf(x, 0.0f, 28.99f);
    y = Clampf(y, 0.0f, 498.99f);
    return &mapGrid[(int32_t)y][(int32_t)x];
}

int32_t MAP_FindSquareType(const char* name) {
    if (!name) return SQ_HOLE;
    for (int32_t i = 0; i < MAP_SQUARE_TYPES; i++)
        if (strcasecmp(squareTypes[i].name, name) == 0) return i;
    // An unknown name becomes a hole rather than an error, so a misspelt square in a level text
    // still loads.
    return SQ_HOLE;
}

bool MAP_IsLevelSquare(int32_t type) { return type > 1; }

bool MAP_IsWallType(int32_t type) { return type >= 4 && type <= 19; }

// Covers rows y0 up to but not including y1. A square reads the heights of its own row and the
// next, so after changing row y, pass y - 1 and y + 1.
void MAP_CalcNormals(int32_t y0, int32_t y1) {
    if (y0 < 0) y0 = 0;
    if (y1 > MAP_HEIGHT - 2) y1 = MAP_HEIGHT - 2;
    for (int32_t y = y0; y < y1; y++) {
        for (int32_t x = 0; x < MAP_WIDTH - 1; x++) {
            Vect A((float)x, (float)(y + 1), mapGrid[y + 1][x].height);
            Vect B((float)(x + 1), (float)(y + 1), mapGrid[y + 1][x + 1].height);
            Vect C((float)x, (float)y, mapGrid[y][x].height);
            Vect D((float)(x + 1), (float)y, mapGrid[y][x + 1].height);
            MapSquare& s = mapGrid[y][x];
            float dAD = std::fabs(A.z - D.z);
            float dBC = std::fabs(B.z - C.z);
            // The cut runs along the diagonal with the larger height difference: A = 0, D = 2, B =
            // C = 0 cuts from A to D. A tie cuts from B to C. All four triangles are wound the
            // same way, so their normals face the same side.
            if (dBC < dAD) {
                s.split = 1;
                MATH_TriangleNormal(&A, &B, &D, &s.normal1);
                MATH_TriangleNormal(&A, &D, &C, &s.normal2);
            } else {
                s.split = 0;
                MATH_TriangleNormal(&A, &B, &C, &s.normal1);
                MATH_TriangleNormal(&B, &D, &C, &s.normal2);
            }
        }
    }
}

// Sets the texture of a level material from a numbered texture name. A
// material missing from the archive is logged and left alone.
static void ApplyTexture(const char* material, const char* format, int32_t number) {
    char cid[32];
    // Pads to two digits: number 7 with "TEX_I%02d" gives TEX_I07.
    snprintf(cid, sizeof cid, format, number);
    int32_t index = MTL_Find(material);
    Material* m = index ? MTL_Get(index) : nullptr;
    if (!m) {
        LOG_Write("MAP_ApplyTextures : missing material %s\n", material);
        return;
    }
    m->texture = TEX_Find(cid);
}

void MAP_ApplyTextures() {
    ApplyTexture("MTL_INSIDE01", "TEX_I%02d", levelState.textureNumbers[0]);
    ApplyTexture("MTL_INSIDE02", "TEX_I%02d", levelState.textureNumbers[1]);
    ApplyTexture("MTL_OUTSIDE01", "TEX_O%02d", levelState.textureNumbers[2]);
    ApplyTexture("MTL_JOINTS01", "TEX_J%02d", levelState.textureNumbers[3]);
    ApplyTexture("MTL_SCENERY01", "TEX_S%02d", levelState.textureNumbers[4]);
    SCN_LoadAllMeshes();
}

static bool IsWallAt(int32_t i, int32_t j) {
    if (i < 0 || i >= MAP_WIDTH || j < 0 || j >= MAP_HEIGHT) return false;
    return MAP_IsWallType(mapGrid[j][i].type);
}

// Refits the walls around a position, since a changed square also alters which piece its
// neighbours need. Updating in place is sound because neighbours are tested only for being walls,
// and a wall is replaced only by another wall.
void MAP_AutoJoint(float x, float y) {
    for (int32_t i = (int32_t)(x - 1); (float)i <= x + 1; i++) {
        for (int32_t j = (int32_t)(y - 1); (float)j <= y + 1; j++) {
            if (i < 0 || i > MAP_WIDTH - 1 || j < 0 || j > MAP_HEIGHT - 2) continue;
            MapSquare& s = mapGrid[j][i];
            if (!MAP_IsWallType(s.type)) continue;
            int32_t above = IsWallAt(i, j + 1) ? 2 : 0;
            // Starts at 2, plus 1 for a wall at x - 1 and 4 for one at x + 1. Walls on both sides
            // and none above or below give 0, 7, 0, which is "Horz".
            int32_t sides = 2 + (i >= 1 && IsWallAt(i - 1, j) ? 1 : 0) + (i < MAP_WIDTH - 1 && IsWallAt(i + 1, j) ? 4 : 0);
            int32_t below = j > 0 && IsWallAt(i, j - 1) ? 2 : 0;
            // A wall with no neighbours codes as 0, 2, 0, which no row holds, so it keeps its
            // type.
            for (int32_t t = SQ_ENDL; t <= SQ_TJUNCR; t++) {
                const int32_t* p = squareTypes[t].joint;
                if (p[0] == above && p[1] == sides && p[2] == below) {
                    s.type = t;
                    break;
                }
            }
        }
    }
}
