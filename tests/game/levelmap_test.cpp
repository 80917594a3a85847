// The level map grid: heights, splits and normals, the empty level, square
// types by name, terrain colours and the editor's wall joints.
#include "game/levelmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/materials.h"
#include "render/textures.h"

namespace {

class LevelMapTest : public ::testing::Test {
protected:
    void SetUp() override { MAP_Clear(); }
};

void SetHeights(int x, int y, float c, float d, float a, float b) {
    mapGrid[y][x].height = c;          // C (x, y)
    mapGrid[y][x + 1].height = d;      // D (x+1, y)
    mapGrid[y + 1][x].height = a;      // A (x, y+1)
    mapGrid[y + 1][x + 1].height = b;  // B (x+1, y+1)
}

TEST_F(LevelMapTest, HeightIsBilinearOverTheFourGridPoints) {
    SetHeights(10, 20, 0.0f, 1.0f, 2.0f, 5.0f);
    struct Case { float x, y, want; } cases[] = {
        {10.0f, 20.0f, 0.0f},
        {10.5f, 20.0f, 0.5f},
        {10.0f, 20.5f, 1.0f},
        // Bilinear, not by triangle: (0 + 0.5) and (2 + 1.5) blended half way.
        {10.5f, 20.5f, 2.0f},
        {10.25f, 20.75f, 0.75f * (2.0f + 0.75f) + 0.25f * 0.25f},
    };
    for (const Case& c : cases) EXPECT_NEAR(MAP_GetHeight(c.x, c.y), c.want, 1e-5f) << c.x << "," << c.y;
}

TEST_F(LevelMapTest, HeightClampsToTheGridWithTheLowerRowBoundAtThree) {
    mapGrid[3][0].height = -7.0f;
    mapGrid[1][0].height = 99.0f;
    EXPECT_FLOAT_EQ(MAP_GetHeight(-5.0f, 1.0f), -7.0f);

    mapGrid[498][28].height = 1.0f;
    mapGrid[498][29].height = 2.0f;
    mapGrid[499][28].height = 3.0f;
    mapGrid[499][29].height = 4.0f;
    float fx = 28.99f - 28.0f, fy = 498.99f - 498.0f;
    float h0 = 1.0f + fx, h1 = 3.0f + fx;
    EXPECT_NEAR(MAP_GetHeight(29.5f, 600.0f), h0 + (h1 - h0) * fy, 1e-4f);
}

TEST_F(LevelMapTest, SquareLookupStaysInsideTheGrid) {
    EXPECT_EQ(MAP_GetSquare(-3.0f, -3.0f), &mapGrid[0][0]);
    EXPECT_EQ(MAP_GetSquare(29.9f, 499.9f), &mapGrid[498][28]);
    EXPECT_EQ(MAP_GetSquare(1e9f, -1e9f), &mapGrid[0][28]);
    EXPECT_EQ(MAP_GetSquare(5.7f, 12.2f), &mapGrid[12][5]);
    const float nan = std::nanf("");
    EXPECT_EQ(MAP_GetSquare(nan, nan), &mapGrid[0][0]);
    EXPECT_FLOAT_EQ(MAP_GetHeight(nan, nan), mapGrid[3][0].height);
}

TEST_F(LevelMapTest, SquareIsSplitAlongTheSteeperDiagonal) {
    // D lowest (z = 1): |h(A) - h(D)| is the larger difference.
    SetHeights(4, 4, 0.0f, 1.0f, 0.0f, 0.0f);
    // A flat square: a tie keeps split 0 and the normals point up.
    SetHeights(8, 4, 0.0f, 0.0f, 0.0f, 0.0f);
    // B raised: the diagonal B-C differs more.
    SetHeights(12, 4, 0.0f, 0.0f, 0.0f, -1.0f);
    MAP_CalcNormals(4, 5);

    EXPECT_EQ(mapGrid[4][4].split, 1);
    EXPECT_EQ(mapGrid[4][8].split, 0);
    EXPECT_EQ(mapGrid[4][12].split, 0);
    const Vect& flat = mapGrid[4][8].normal1;
    EXPECT_FLOAT_EQ(flat.x, 0.0f);
    EXPECT_FLOAT_EQ(flat.y, 0.0f);
    EXPECT_FLOAT_EQ(flat.z, -1.0f);
    EXPECT_FLOAT_EQ(mapGrid[4][8].normal2.z, -1.0f);

    // Triangle A, B, D descends toward its sunken near corner D (row y): its
    // normal leans toward -y, still points up (negative z) and is unit length.
    const Vect& n = mapGrid[4][4].normal1;
    EXPECT_LT(n.y, 0.0f);
    EXPECT_LT(n.z, 0.0f);
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
}

TEST_F(LevelMapTest, NormalsSkipRowsOutsideTheRangeAndTheLastTwoRows) {
    SetHeights(0, 497, 0.0f, 1.0f, 0.0f, 0.0f);
    mapGrid[499][0].height = 5.0f;  // would split row 498 along A-D if it were computed
    MAP_CalcNormals(-10, 1000);
    EXPECT_EQ(mapGrid[497][0].split, 1);
    EXPECT_EQ(mapGrid[498][0].split, 0);
    EXPECT_FLOAT_EQ(mapGrid[498][0].normal1.z, -1.0f);

    MAP_Clear();
    for (int y : {2, 5, 8}) SetHeights(0, y, 0.0f, 1.0f, 0.0f, 0.0f);
    MAP_CalcNormals(5, 8);
    EXPECT_EQ(mapGrid[2][0].split, 0);
    EXPECT_EQ(mapGrid[5][0].split, 1);
    EXPECT_EQ(mapGrid[8][0].split, 0);
}

TEST_F(LevelMapTest, ClearLeavesAnEmptyCorridor) {
    mapGrid[100][15].type = SQ_IN01;
    mapGrid[100][15].height = 3.0f;
    MAP_Clear();
    const float byColumn[MAP_WIDTH] = {-4, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -2, -4};
    for (int y = 0; y < MAP_HEIGHT; y++) {
        for (int x = 0; x < MAP_WIDTH; x++) {
            const MapSquare& s = mapGrid[y][x];
            ASSERT_FALSE(MAP_IsLevelSquare(s.type));
            ASSERT_EQ(s.type, SQ_OUT01);
            ASSERT_EQ(s.height, byColumn[x]);
            ASSERT_EQ(s.r, 0.5f);
            ASSERT_EQ(s.normal1.z, -1.0f);
            ASSERT_EQ(s.normal2.z, -1.0f);
            ASSERT_EQ(s.split, 0);
        }
    }
}

TEST(LevelMapNames, SquareTypesAreFoundInAnyCase) {
    struct Case { const char* name; int32_t row; } cases[] = {
        {"ConvL", 20}, {"convl", 20}, {"CONVL", 20}, {"cOnVl", 20}, {"Hole", 0},  {"OUT01", 1},
        {"tjuncr", 18}, {"Block", 19}, {"ConvD", 23}, {"nothing", 0}, {"", 0},   {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MAP_FindSquareType(c.name), c.row) << (c.name ? c.name : "null");
}

TEST(LevelMapNames, SquareClasses) {
    EXPECT_FALSE(MAP_IsLevelSquare(SQ_HOLE));
    EXPECT_FALSE(MAP_IsLevelSquare(SQ_OUT01));
    EXPECT_TRUE(MAP_IsLevelSquare(SQ_IN01));
    EXPECT_TRUE(MAP_IsLevelSquare(SQ_BLOCK));
    EXPECT_FALSE(MAP_IsWallType(SQ_IN02));
    EXPECT_TRUE(MAP_IsWallType(SQ_ENDL));
    EXPECT_TRUE(MAP_IsWallType(SQ_BLOCK));
    EXPECT_FALSE(MAP_IsWallType(SQ_CONVL));
}

TEST(LevelMapColour, FloatsBecomeBgraBytes) {
    Colour c = MAP_ColourFromFloats(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.g, 127);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.a, 255);
    // Out-of-range channels are held to 0..1 instead of wrapping.
    Colour d = MAP_ColourFromFloats(1.2f, -0.5f, 2.0f);
    EXPECT_EQ(d.r, 255);
    EXPECT_EQ(d.g, 0);
    EXPECT_EQ(d.b, 255);
}

TEST_F(LevelMapTest, AutoJointPicksTheJointOfEachWallSquare) {
    // A plus sign of walls centred on (10, 10).
    for (int i = 9; i <= 11; i++) {
        mapGrid[10][i].type = SQ_BLOCK;
        mapGrid[i][10].type = SQ_BLOCK;
    }
    mapGrid[30][5].type = SQ_VERT;  // alone: keeps its type
    MAP_AutoJoint(10.0f, 10.0f);
    MAP_AutoJoint(5.0f, 30.0f);
    EXPECT_EQ(mapGrid[10][10].type, SQ_CROSS);
    EXPECT_EQ(mapGrid[10][9].type, SQ_ENDL);   // wall to its right only
    EXPECT_EQ(mapGrid[10][11].type, SQ_ENDR);  // wall to its left only
    EXPECT_EQ(mapGrid[11][10].type, SQ_ENDT);  // wall below only (row 10)
    EXPECT_EQ(mapGrid[9][10].type, SQ_ENDB);   // wall above only (row 10)
    EXPECT_EQ(mapGrid[30][5].type, SQ_VERT);
    EXPECT_EQ(mapGrid[10][12].type, SQ_OUT01);  // not a wall: untouched
}

TEST_F(LevelMapTest, AutoJointAtTheGridEdgesStaysInside) {
    for (int x = 0; x < MAP_WIDTH; x++) mapGrid[0][x].type = SQ_BLOCK;
    mapGrid[498][29].type = SQ_BLOCK;
    mapGrid[499][29].type = SQ_BLOCK;
    MAP_AutoJoint(0.0f, 0.0f);
    MAP_AutoJoint(29.0f, 0.0f);
    MAP_AutoJoint(29.0f, 499.0f);
    MAP_AutoJoint(-50.0f, -50.0f);
    EXPECT_EQ(mapGrid[0][0].type, SQ_ENDL);
    EXPECT_EQ(mapGrid[0][1].type, SQ_HORZ);
    EXPECT_EQ(mapGrid[0][29].type, SQ_ENDR);
    // Row 499 is never re-joined; row 498 sees the wall above it.
    EXPECT_EQ(mapGrid[498][29].type, SQ_ENDB);
    EXPECT_EQ(mapGrid[499][29].type, SQ_BLOCK);
}

TEST(LevelMaterials, SlotsTakeOnlyLitQuadMaterials) {
    MTL_Reset();
    int32_t joints = MTL_Create("MTL_JOINTS01", MTL_TYPE_PNCT, ORDER_OPAQUE);
    MTL_Create("MTL_INSIDE01", MTL_TYPE_CHUNK, ORDER_OPAQUE);
    int32_t convv = MTL_Create("MTL_CONVV", MTL_TYPE_PNCT, ORDER_OPAQUE);
    MAP_InitMaterials();
    EXPECT_EQ(levelState.materialSlots[0], nullptr);
    EXPECT_EQ(levelState.materialSlots[1], MTL_Get(joints));
    EXPECT_EQ(levelState.materialSlots[2], nullptr);  // not a lit quad renderer
    EXPECT_EQ(levelState.materialSlots[4], nullptr);  // missing
    EXPECT_EQ(levelState.materialSlots[6], MTL_Get(convv));
}

TEST(LevelMaterials, NumberedTexturesGoToTheLevelMaterials) {
    MTL_Reset();
    TEX_ResetTable();
    int32_t inside1 = MTL_Create("MTL_INSIDE01", MTL_TYPE_PNCT, ORDER_OPAQUE);
    int32_t inside2 = MTL_Create("MTL_INSIDE02", MTL_TYPE_PNCT, ORDER_OPAQUE);
    int32_t joints = MTL_Create("MTL_JOINTS01", MTL_TYPE_PNCT, ORDER_OPAQUE);
    std::strcpy(textureSlot[400].name, "TEX_I07");
    std::strcpy(textureSlot[401].name, "TEX_J03");
    MTL_Get(inside2)->texture = 55;
    levelState.textureNumbers[0] = 7;
    levelState.textureNumbers[1] = 99;  // no such texture: plain white
    levelState.textureNumbers[3] = 3;
    MAP_ApplyTextures();  // MTL_OUTSIDE01 and MTL_SCENERY01 are missing: logged, no harm
    EXPECT_EQ(MTL_Get(inside1)->texture, 400);
    EXPECT_EQ(MTL_Get(inside2)->texture, 0);
    EXPECT_EQ(MTL_Get(joints)->texture, 401);
    levelState = LevelState();
}

}  // namespace
