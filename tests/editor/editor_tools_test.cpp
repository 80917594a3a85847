/*
 * Runs the editor's tools on the global map, level and editor state and checks the squares,
 * heights, blocks, objects and decals they leave. A test fills editorState and inputState by hand
 * and then calls a tool function directly, or EDT_Page for one frame of the editor with its keys
 * and mouse. Tool calls take x before y while mapGrid and blockCells are indexed by row first, so
 * point (10, 20) is mapGrid[20][10]. The fixture does not reset the mode, so tests that run the
 * page set it themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "core/input.h"
#include "core/timer.h"
#include "editor/brushes.h"
#include "editor/editor.h"
#include "editor/mapgen.h"
#include "editor/rows.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "core/memory.h"
#include "platform/recording_device.h"
#include "render/maths.h"
#include "ui/modes.h"
#include "ui/widgets.h"

namespace {

// A game time step of 1 lets a brush stroke at pressure 1 reach its full effect at the centre in
// one call, which the height check counts on. The step goes back to 0 afterwards, since the timer
// is global.
struct EditorTools : ::testing::Test {
    void SetUp() override {
        MAP_Clear();
        editorState = EditorState{};
        frameTimer.gameDt = 1.0f;
        inputState = InputState{};
        widgetState = WidgetState{};
    }
    void TearDown() override { frameTimer.gameDt = 0; }
};

}  // namespace

TEST_F(EditorTools, HeightBrushStaysInsideTheGridAndFlattenKeepsItsCentre) {
    editorState.mode = EDITOR_HILLS;
    editorState.radius = 8;
    editorState.pressure = 1;
    editorState.brushHeight = -3;
    EDT_Brush(0, 498);  // a corner: only points inside the grid move
    EXPECT_NEAR(mapGrid[498][0].height, -3.0f, 1e-4);
    EXPECT_FLOAT_EQ(mapGrid[499][0].height, MAP_GetHeight(0, 3));  // row 499 untouched: same as a cleared row

    MAP_Clear();
    editorState.mode = EDITOR_FLATTEN;
    editorState.cursorX = 10;
    editorState.cursorY = 20;
    // The point under the cursor sets the level, so it must stay at -2 while the one two columns
    // away sinks from 1 toward it.
    mapGrid[20][10].height = -2;
    mapGrid[20][12].height = 1;
    EDT_Brush(10, 20);
    EXPECT_FLOAT_EQ(mapGrid[20][10].height, -2.0f);
    EXPECT_LT(mapGrid[20][12].height, 1.0f);

    // A stopped game moves nothing.
    frameTimer.gameDt = 0;
    const float before = mapGrid[20][12].height;
    EDT_Brush(10, 20);
    EXPECT_FLOAT_EQ(mapGrid[20][12].height, before);
}

TEST_F(EditorTools, ColourToolsOnObjectsAndGround) {
    levelState.objectCount = 1;
    levelState.objects[0] = LevelObject{};
    levelState.objects[0].x = 5;
    levelState.objects[0].y = 5;
    EDT_AbsorbObjectColors();  // grey ground (0.5)
    EXPECT_EQ(levelState.objects[0].colour.r, 127);
    editorState.pressure = 1;
    editorState.radius = 3;
    for (int i = 0; i < 20; ++i) EDT_BrushObjectColors(5, 5);
    EXPECT_EQ(levelState.objects[0].colour.g, 64);  // brush colour 0.5 drives bytes toward 64
}

TEST_F(EditorTools, InterpolateHeightsNeedsASelectionAndEases) {
    mapGrid[10][4].height = 0;
    mapGrid[14][4].height = -4;
    EDT_InterpolateHeights(false);
    EXPECT_FLOAT_EQ(mapGrid[12][4].height, MAP_GetHeight(4, 12));  // nothing without a selection
    editorState.selectionValid = 1;
    // Rows 10 and 14 are the fixed ends, 0 and -4. Row 12 lies halfway and gets -2; row 11 is a
    // quarter of the way, eased here and -1 in the straight form below.
    editorState.selX0 = 4, editorState.selX1 = 5, editorState.selY0 = 10, editorState.selY1 = 14;
    EDT_InterpolateHeights(false);
    EXPECT_NEAR(mapGrid[12][4].height, -2.0f, 1e-5);  // the eased middle
    EXPECT_NEAR(mapGrid[11][4].height, -4.0f * MATH_EaseInOut(0.25f), 1e-5);
    inputState.modifiers = 2;  // Ctrl alone: straight
    // The 9 shows that a height already there is replaced. Column 5 is selX1 itself, so the far
    // edge counts as selected for grid points.
    mapGrid[11][5].height = 9;
    mapGrid[10][5].height = 0;
    mapGrid[14][5].height = -4;
    EDT_InterpolateHeights(false);
    EXPECT_NEAR(mapGrid[11][5].height, -1.0f, 1e-5);
}

TEST_F(EditorTools, LaneBlocksAndTheGenerator) {
    // The lanes take up columns 5 to 24, cut into blocks of 4 by 4, and a square stands for the
    // block it lies in: column 6 and row 10 give columns 5..8 and rows 8..11.
    GEN_SetLaneBlock(2, 10, true);  // outside the lanes: nothing
    GEN_SetLaneBlock(27, 10, true);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(mapGrid[10][x].type, SQ_OUT01);
    GEN_SetLaneBlock(6, 10, true);  // lane 0: columns 5..8, rows 8..11
    EXPECT_EQ(mapGrid[8][5].type, SQ_IN01);
    EXPECT_EQ(mapGrid[11][8].type, SQ_IN01);
    EXPECT_EQ(mapGrid[12][5].type, SQ_OUT01);

    MATH_SetRandState(1);
    editorState.genLength = 0.25f;
    GEN_Map();
    // The corridor runs 112 rows and never closes; rows after it stay outside.
    for (int y = 1; y < 111; ++y) {
        bool open = false;
        for (int x = 5; x < 25; ++x) open = open || MAP_IsLevelSquare(mapGrid[y][x].type);
        EXPECT_TRUE(open) << "row " << y;
    }
    for (int x = 0; x < 30; ++x) EXPECT_FALSE(MAP_IsLevelSquare(mapGrid[130][x].type));
    EXPECT_GT(levelState.objectCount, 0);

    // No length: no corridor and no scenery.
    MAP_Clear();
    editorState.genLength = 0;
    GEN_Map();
    EXPECT_EQ(levelState.objectCount, 0);
    for (int x = 0; x < 30; ++x) EXPECT_FALSE(MAP_IsLevelSquare(mapGrid[20][x].type));
}

TEST_F(EditorTools, InsertRowsDuplicatesTheBandOfFour) {
    for (int x = 0; x < 30; ++x) {
        mapGrid[4][x].height = -1;
        mapGrid[7][x].height = -2;
        mapGrid[495][x].height = -3;
    }
    Block* b = BLK_Alloc();
    b->shape = (int16_t)BLK_FindShape("111A");
    b->x = 10, b->y = 6;
    BLK_Link(b);
    levelState.objectCount = 2;
    levelState.objects[0] = LevelObject{};
    levelState.objects[0].y = 6;
    levelState.objects[1] = LevelObject{};
    levelState.objects[1].y = 20;
    MRK_Add(5, MARK_WAIT);
    MRK_Add(4, MARK_CONTINUE);
    SPAWN_New(3, 9);

    // Row 6 is taken down to a multiple of 4, and the rows from 4 on are copied 4 further: row 8
    // gets old row 4, row 499 old row 495. Contents differ: the block in the band moves, the
    // object in it stays and gains a copy 4 rows on, and a mark on the band's first row stays
    // while the one on row 5 moves.
    EDT_InsertRows(6);  // band 4..7
    EXPECT_FLOAT_EQ(mapGrid[8][3].height, -1.0f);
    EXPECT_FLOAT_EQ(mapGrid[11][3].height, -2.0f);
    EXPECT_FLOAT_EQ(mapGrid[499][3].height, -3.0f);
    EXPECT_EQ(blockPool[0].y, 10);
    EXPECT_EQ(blockCells[10][10].count, 1);
    ASSERT_EQ(levelState.objectCount, 3);
    EXPECT_EQ(levelState.objects[0].y, 6);   // in the band: kept and copied
    EXPECT_EQ(levelState.objects[1].y, 24);  // after the band: moved
    EXPECT_EQ(levelState.objects[2].y, 10);
    EXPECT_EQ(levelState.marks[0].row, 9);
    EXPECT_EQ(levelState.marks[1].row, 4);
    EXPECT_EQ(spawnerTable.spawners[0].y, 13);
}

TEST_F(EditorTools, InPlayOnlyTheHidingKeyActs) {
    modeState.current = GM_LEVEL;
    editorState.active = 0;
    inputState.pressed[(int)'U'] = 1;
    inputState.pressed[(int)'B'] = 1;
    EDT_Page();
    EXPECT_EQ(editorState.widgetsHidden, 1);
    EXPECT_TRUE(widgetState.hidden);
    EXPECT_EQ(editorState.blocksView, 0);  // no other key does anything in play
    EDT_Page();  // still held down this frame: toggles back
    EXPECT_EQ(editorState.widgetsHidden, 0);
    EXPECT_FALSE(widgetState.hidden);
    inputState = InputState{};
}

TEST_F(EditorTools, WithTheFlagSetToolsActOnTheSquareUnderTheMouse) {
    RecordingDevice rec;
    rec.Install();
    MEM_F_Init();
    modeState.current = GM_LEVEL;
    editorState.active = 1;
    editorState.mode = EDITOR_TYPE;
    editorState.squareType = SQ_IN02;
    editorState.cursorX = 7;
    editorState.cursorY = 9;
    editorState.pickedSquare = &mapGrid[9][7];
    inputState.leftDown = 1;
    EDT_Page();
    EXPECT_EQ(mapGrid[9][7].type, SQ_IN02);

    // Shift + right click starts a selection; C copies it to the cursor.
    inputState = InputState{};
    editorState.mode = EDITOR_HILLS;
    editorState.cursorX = 2, editorState.cursorY = 2;
    // The first frame of the drag has the click as well as the held button and sets the anchor at
    // (2, 2). The click is cleared for the next frame, so that one moves the end to (3, 3) instead
    // of starting again.
    inputState.rightClicked = inputState.rightDown = 1;
    inputState.modifiers = 1;
    EDT_Page();
    editorState.cursorX = 3, editorState.cursorY = 3;
    inputState.rightClicked = 0;
    EDT_Page();
    ASSERT_TRUE(editorState.selectionValid);
    // One past the last square, 3 + 1: two squares in a row have three grid points, 2 to 4.
    EXPECT_EQ(editorState.selX1, 4);
    mapGrid[2][2].height = -5;
    editorState.copyHeight = 1;
    editorState.cursorX = 10, editorState.cursorY = 20;
    inputState = InputState{};
    inputState.pressed[(int)'C'] = 1;
    EDT_Page();
    EXPECT_FLOAT_EQ(mapGrid[20][10].height, -5.0f);
    editorState.active = 0;
    inputState = InputState{};
}

TEST_F(EditorTools, ToolLimits) {
    RecordingDevice rec;
    rec.Install();
    MEM_F_Init();
    modeState.current = GM_LEVEL;
    // The active flag is set here because SetUp, run before each case, clears it. The input is
    // emptied on both sides so that one key acts for one frame.
    const auto page = [](uint32_t vk) {
        editorState.active = 1;
        inputState = InputState{};
        inputState.pressed[vk] = 1;
        EDT_Page();
        inputState = InputState{};
    };
    // Grid point (10, 10) raised; the 2 x 2 squares from it selected and
    // copied (heights only) to the cursor.
    const auto copyTo = [&](int32_t x, int32_t y) {
        mapGrid[10][10].height = -5;
        editorState.mode = EDITOR_HILLS;
        // The rectangle is given as a drag from anchor to end; the page has to work out selX0 and
        // the rest from it before the key can copy.
        editorState.selecting = 1;
        editorState.anchorX = editorState.anchorY = 10;
        editorState.endX = editorState.endY = 11;
        editorState.copyHeight = 1;
        editorState.copyBlocks = 0;
        editorState.cursorX = x;
        editorState.cursorY = y;
        page('C');
    };
    // A setting of a tool set to start, then one key of the tool's panel.
    const auto stepped = [&](int32_t mode, int32_t* value, int32_t start, uint32_t vk) {
        // The setting is written when the case runs, not when the table is built, as SetUp resets
        // editorState in between. The pointer stays good because the reset assigns into the same
        // object.
        return [=, &page] {
            editorState.mode = mode;
            *value = start;
            page(vk);
        };
    };
    const auto decal = [](int32_t y0, int32_t y1) {
        LevelDecal& d = levelState.decals[levelState.decalCount++];
        d = LevelDecal{};
        d.x0 = 3, d.x1 = 6, d.y0 = y0, d.y1 = y1;
    };
    const auto rowsOf = [](int32_t i) { return std::pair{levelState.decals[i].y0, levelState.decals[i].y1}; };
    struct Case {
        const char* what;
        std::function<void()> run, check;
    };
    // Two rectangles share squares only when they overlap in both x and y: the selection covers 10
    // and 11 each way, so a copy at (11, 11) hits square (11, 11), while one at (11, 20) hits
    // none.
    const Case cases[] = {
        {"a copy overlapping its selection both ways is refused", [&] { copyTo(11, 11); },
         [] { EXPECT_FLOAT_EQ(mapGrid[11][11].height, 0.0f); }},
        {"a copy overlapping in x only is made", [&] { copyTo(11, 20); },
         [] { EXPECT_FLOAT_EQ(mapGrid[20][11].height, -5.0f); }},
        {"a copy overlapping in y only is made", [&] { copyTo(20, 11); },
         [] { EXPECT_FLOAT_EQ(mapGrid[11][20].height, -5.0f); }},
        {"TYPE - from the first type wraps to the last", stepped(EDITOR_TYPE, &editorState.squareType, 0, 0xBD),
         [] { EXPECT_EQ(editorState.squareType, MAP_SQUARE_TYPES - 1); }},
        {"TYPE + from the last type wraps to the first",
         stepped(EDITOR_TYPE, &editorState.squareType, MAP_SQUARE_TYPES - 1, 0xBB),
         [] { EXPECT_EQ(editorState.squareType, 0); }},
        {"the radius stays at 1 going down", stepped(EDITOR_HILLS, &editorState.radius, 1, 0xDB),
         [] { EXPECT_EQ(editorState.radius, 1); }},
        {"the radius stays at 8 going up", stepped(EDITOR_FLATTEN, &editorState.radius, 8, 0xDD),
         [] { EXPECT_EQ(editorState.radius, 8); }},
        {"rows inserted at 496 leave the grid; what lay past the band is dropped",
         [&] {
             // The band is 496..499, the last four rows, so its copy would start at row 500. Its
             // heights, -1 to -4, must stay, while the block from row 497 and the mark from row
             // 498 would go to 501 and 502 and are dropped.
             for (int32_t y = 496; y < MAP_HEIGHT; ++y) mapGrid[y][7].height = -(float)(y - 495);
             Block* b = BLK_Alloc();
             b->shape = 1, b->x = 7, b->y = 497;
             BLK_Link(b);
             MRK_Add(498, MARK_WAIT);
             decal(496, 499);
             EDT_InsertRows(496);
         },
         [&] {
             for (int32_t y = 496; y < MAP_HEIGHT; ++y) EXPECT_FLOAT_EQ(mapGrid[y][7].height, -(float)(y - 495));
             EXPECT_EQ(blockPool[0].shape, 0);
             EXPECT_EQ(levelState.markCount, 0);
             ASSERT_EQ(levelState.decalCount, 1);  // inside the band: it stays
             EXPECT_EQ(rowsOf(0), std::pair(496, 499));
         }},
        {"decals follow rows inserted at 480; those pushed past row 499 go",
         [&] {
             decal(470, 480);  // before the band
             decal(490, 495);  // after it: moves
             decal(490, 497);  // after it, would end past 499
             decal(482, 490);  // across the band's end: grows
             decal(482, 497);  // grows up to the last row
             // The band is 480..483. A decal starting after it moves by 4 (490..495 to 494..499)
             // and is dropped if that ends past 499; one that starts inside it and ends beyond
             // keeps its start and grows by 4, cut at 499 (497 + 4 = 501).
             EDT_InsertRows(483);
         },
         [&] {
             ASSERT_EQ(levelState.decalCount, 4);
             EXPECT_EQ(rowsOf(0), std::pair(470, 480));
             EXPECT_EQ(rowsOf(1), std::pair(494, 499));
             EXPECT_EQ(rowsOf(2), std::pair(482, 494));
             EXPECT_EQ(rowsOf(3), std::pair(482, 499));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called by hand so that a case starts from a cleared map and editor and does not depend
        // on the cases before it.
        SetUp();
        modeState.current = GM_LEVEL;
        c.run();
        c.check();
    }
    editorState.active = 0;
}
