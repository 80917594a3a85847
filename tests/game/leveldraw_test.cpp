#include <gtest/gtest.h>

#include <cmath>

#include "core/memory.h"
#include "core/timer.h"
#include "editor/editor.h"
#include "game/levelcamera.h"
#include "game/leveldraw.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "platform/recording_device.h"
#include "render/camera.h"
#include "render/batch.h"
#include "render/materials.h"

namespace {

// The level materials as lit batch renderers, the map cleared.
struct LevelDrawTest : ::testing::Test {
    RecordingDevice rec;
    void SetUp() override {
        rec.Install();
        MEM_F_Init();
        MTL_Reset();
        for (const char* name : {"MTL_JOINTS01", "MTL_INSIDE01", "MTL_INSIDE02", "MTL_OUTSIDE01", "MTL_CONVH",
                                 "MTL_CONVV"})
            MTL_Create(name, MTL_TYPE_PNCT, ORDER_OPAQUE);
        MAP_InitMaterials();
        MAP_Clear();
        frameTimer.gameDt = 0;
        levelState.scrollRow = 0;
    }
    int TrianglesDrawn() {
        int n = 0;
        for (const Dev8Call& c : rec.calls)
            if (c.op == Dev8Op::DrawPrimitiveUP) n += (int)c.b;
        return n;
    }
};

}  // namespace

TEST_F(LevelDrawTest, QueuesTwoTrianglesPerVisibleSquare) {
    // OUT01 everywhere after the clear: 18 rows of 29 squares.
    LEV_Draw();
    rec.calls.clear();
    MTL_DrawAll();
    EXPECT_EQ(TrianglesDrawn(), 18 * 29 * 2);

    // Holes are not drawn.
    MAP_Clear();
    for (int x = 0; x < 30; ++x) mapGrid[3][x].type = SQ_HOLE;
    LEV_Draw();
    rec.calls.clear();
    MTL_DrawAll();
    EXPECT_EQ(TrianglesDrawn(), 17 * 29 * 2);
}

TEST_F(LevelDrawTest, RowWindowStaysInsideTheGrid) {
    levelState.scrollRow = 495.5f;  // past the camera's clamp: rows 495..498 only
    LEV_Draw();
    rec.calls.clear();
    MTL_DrawAll();
    EXPECT_EQ(TrianglesDrawn(), 4 * 29 * 2);
}

TEST_F(LevelDrawTest, ConveyorScrollWrapsAndStopsWhilePaused) {
    SquareType& conv = squareTypes[SQ_CONVL];  // u speed 1.5
    conv.scroll[0] = 0.8f;
    frameTimer.gameDt = 0.5f;
    LEV_Draw();
    EXPECT_NEAR(conv.scroll[0], 0.55f, 1e-5);
    frameTimer.gameDt = 0;
    LEV_Draw();
    EXPECT_NEAR(conv.scroll[0], 0.55f, 1e-5);
    EXPECT_FLOAT_EQ(squareTypes[SQ_IN01].scroll[0], 0.0f);
}

TEST_F(LevelDrawTest, DecalOrientationMapsTheTextureCorners) {
    const int32_t decal = MTL_Create("MTL_D_TEST", MTL_TYPE_PNCT, ORDER_DECAL);
    levelState.decalCount = 1;
    LevelDecal& d = levelState.decals[0];
    d = LevelDecal{};
    d.x0 = 4, d.y0 = 2, d.x1 = 6, d.y1 = 4, d.material = decal, d.orientation = 6;
    LEV_Draw();
    rec.calls.clear();
    MTL_DrawAll();
    // Find the decal's vertices: the (0, 0) texel at the near-left corner (4, 2)
    // and (1, 1) at the far-right corner (6, 4).
    bool nearLeft = false, farRight = false;
    for (const Dev8Call& c : rec.calls) {
        if (c.op != Dev8Op::DrawPrimitiveUP || c.bytes.size() % sizeof(PNCT_Vect)) continue;
        const PNCT_Vect* v = (const PNCT_Vect*)c.bytes.data();
        for (size_t i = 0; i < c.bytes.size() / sizeof(PNCT_Vect); ++i) {
            if (v[i].x == 4 && v[i].y == 2 && v[i].u == 0 && v[i].v == 0) nearLeft = true;
            if (v[i].x == 6 && v[i].y == 4 && v[i].u == 1 && v[i].v == 1) farRight = true;
        }
    }
    EXPECT_TRUE(nearLeft);
    EXPECT_TRUE(farRight);

    // Out of view: skipped whole.
    levelState.scrollRow = 30;
    LEV_Draw();
    rec.calls.clear();
    MTL_DrawAll();
    EXPECT_EQ(TrianglesDrawn(), 18 * 29 * 2);
}

TEST(LevelCamera, FixedViewWithoutACraft) {
    gameState.craft = nullptr;
    editorState.view = 1;
    editorState.editorCameraX = 15;
    MAP_Clear();
    levelState.scrollRow = -3;
    LEV_UpdateCamera();
    EXPECT_FLOAT_EQ(levelState.scrollRow, 0.0f);
    EXPECT_FLOAT_EQ(camera.wantedPosition.x, 15.0f);
    EXPECT_FLOAT_EQ(camera.wantedPosition.y, 6.0f);
    EXPECT_FLOAT_EQ(camera.wantedPosition.z, MAP_GetHeight(15, 6) - 13);
    // Straight down: z grows downward.
    EXPECT_NEAR(camera.wantedForward.z, 1.0f, 1e-5);
    levelState.scrollRow = 500;
    LEV_UpdateCamera();
    EXPECT_FLOAT_EQ(levelState.scrollRow, 481.0f);
}

TEST(LevelCamera, FollowsTheCraftInsideTheCorridor) {
    MAP_Clear();
    // Walls at columns 4 and 26: a corridor of level squares between them.
    for (int y = 0; y < 20; ++y)
        for (int x = 4; x <= 26; ++x) mapGrid[y][x].type = SQ_IN01;
    GameObject craft{};
    craft.position = Vect(25, 2, -1);
    gameState.craft = &craft;
    gameState.flyIn = 0;
    gameState.deathTimer = 0;
    levelState.scrollRow = 10;
    LEV_SnapCamera();
    frameTimer.gameDt = 0.02f;
    LEV_UpdateCamera();
    // Edges snap to 3 and 27 (the first squares that are not level squares):
    // f = min((24 - 10) / 15, 0.75) = 0.75, target x = 15 + 0.75 x 10.
    EXPECT_FLOAT_EQ(levelState.leftEdge, 3.0f);
    EXPECT_FLOAT_EQ(levelState.rightEdge, 27.0f);
    EXPECT_FLOAT_EQ(camera.wantedPosition.x, 22.5f);
    EXPECT_FLOAT_EQ(camera.wantedPosition.y, 9.0f);
    EXPECT_FLOAT_EQ(camera.wantedPosition.z, -10.0f);

    // Paused: nothing moves, the vectors are rebuilt all the same.
    frameTimer.gameDt = 0;
    craft.position.x = 5;
    LEV_UpdateCamera();
    EXPECT_FLOAT_EQ(levelState.cameraX, 22.5f);
    gameState.craft = nullptr;
}
