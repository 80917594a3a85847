// The level editor's page: two columns of widgets over the level, the tools'
// actions on the square under the mouse, the selection and copy, and the
// save, load and clear dialogs and chooser pages. It acts only while the
// editor flag is set, which no control of the game sets; in play only the
// widget-hiding key does anything.
#include "editor/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/input.h"
#include "core/log.h"
#include "core/registry.h"
#include "core/winmsg.h"
#include "core/timer.h"
#include "editor/brushes.h"
#include "editor/mapgen.h"
#include "editor/marktools.h"
#include "editor/rows.h"
#include "game/blocks.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "render/materials.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/backdrop.h"
#include "ui/modes.h"
#include "ui/widgets.h"

// Runs the editor as immediate-mode pages: each frame the widgets are drawn, and their return
// values change the shared state at once. EDT_Page sets the step size and camera, then draws the
// mode list and tool panel, applies the tool to the cursor square, updates the selection and draws
// the right column. Tools and selection meet in editorState, while the edited data lies in mapGrid
// and levelState. The dialogs and choosers take over by changing modeState and hand back by
// setting it to GM_LEVEL.
EditorState editorState;

namespace {

constexpr float kRow = 0.032f;

const char* const kModeNames[] = {"AUTO", "TYPE", "SET SQUARE", "HILLS", "FLATTEN", "COLOR",
                                  "OBJECTS", "BLOCKS", "BADDIES", "MARKS", "DECALS"};
// Runs parallel to kModeNames: EDT_Page pairs the two by index over 11 entries, so a new mode
// needs an entry at the same place in both and a higher loop count.
const int32_t kModeValues[] = {EDITOR_AUTO,    EDITOR_TYPE,    EDITOR_SET_SQUARE, EDITOR_HILLS,
                               EDITOR_FLATTEN, EDITOR_COLOR,   EDITOR_OBJECTS,    EDITOR_BLOCKS,
                               EDITOR_BADDIES, EDITOR_MARKS,   EDITOR_DECALS};
const char* const kOrientationNames[8] = {"0", "90", "180", "270", "R 0", "R 90", "R 180", "R 270"};

bool Pressed(uint32_t vk) { return inputState.pressed[vk] != 0; }

// With a result pointer the caller hands over a variable and the value this button stands for, as
// the mode list does with editorState.mode. Other callers act on the return value.
bool Button(const char* text, float x, float y, float sizeHint, int* result = nullptr, int32_t value = 0) {
    ButtonArgs a;
    a.text = text;
    a.x = x;
    a.y = y;
    a.sizeHint = sizeHint;
    a.result = result;
    a.value = value;
    return UI_Button(a);
}

// A stepper of the left column.
int Stepper(const char* label, float y, uint32_t minusKey = 0, uint32_t plusKey = 0) {
    return EDT_Stepper(label, 0.1f, y, 0.07f, minusKey, plusKey);
}

// A toggle drawn as a button "NAME : ON" or "NAME : OFF".
void Toggle(const char* name, const char* on, const char* off, uint8_t* flag, float x, float y, float size) {
    char text[48];
    // The text is made before the click is handled, so a flipped flag shows in the label from the
    // next frame on.
    std::snprintf(text, sizeof text, "%s : %s", name, *flag ? on : off);
    if (Button(text, x, y, size)) *flag = !*flag;
}

// The clamp makes the pointer valid for any cursor value; a cursor at -1, -1 gives mapGrid[0][0].
MapSquare* CursorSquare() {
    return &mapGrid[std::clamp(editorState.cursorY, 0, MAP_HEIGHT - 1)][std::clamp(editorState.cursorX, 0, MAP_WIDTH - 1)];
}

// The pressure slider and the radius stepper the height and colour brushes share.
void BrushRows(float& y) {
    EDT_Slider(&editorState.pressure, "Pressure", 0.1f, y);
    y += kRow;
    char text[48];
    std::snprintf(text, sizeof text, "Radius : %d", editorState.radius);
    // The keys are VK_OEM_4 for minus and VK_OEM_6 for plus. The clamp keeps the radius at 1 or
    // more, so the brushes always have a nonzero radius from here.
    editorState.radius = std::clamp(editorState.radius + Stepper(text, y, 0xDB, 0xDD), 1, 8);
    y += kRow;
}

// The panel of the current tool, in the left column.
void ToolPanel(float& y, float step) {
    char text[64];
    // Each row is drawn at y and then moves y on by one row, so the caller can carry on below the
    // panel whatever its height. Key presses tested here need no square under the mouse, unlike
    // those in ToolAction.
    switch (editorState.mode) {
    case EDITOR_AUTO:
        if (Button("GENERATE MAP", 0.1f, y, 0.38f)) GEN_Map();
        y += kRow;
        if (Button("GEN HEIGHT", 0.1f, y, 0.38f)) GEN_Height();
        y += kRow;
        if (Button("GEN LOOKS", 0.1f, y, 0.38f)) GEN_Looks();
        y += kRow;
        EDT_Slider(&editorState.genLength, "Length", 0.1f, y);
        y += kRow;
        EDT_Slider(&editorState.genHeight, "Height", 0.1f, y);
        y += kRow;
        EDT_Slider(&editorState.genEdge, "Edge", 0.1f, y);
        y += kRow;
        if (Pressed('I')) EDT_InsertRows(editorState.cursorY);
        break;
    case EDITOR_TYPE: {
        const int32_t t = std::clamp(editorState.squareType, 0, MAP_SQUARE_TYPES - 1);
        std::snprintf(text, sizeof text, "%s", squareTypes[t].name);
        // Adding MAP_SQUARE_TYPES before the remainder keeps it from going negative: type 0
        // stepped down becomes the last type, and the last stepped up becomes 0. The keys are
        // VK_OEM_MINUS and VK_OEM_PLUS.
        editorState.squareType = (t + Stepper(text, y, 0xBD, 0xBB) + MAP_SQUARE_TYPES) % MAP_SQUARE_TYPES;
        y += kRow;
        break;
    }
    case EDITOR_COLOR:
        BrushRows(y);
        EDT_Slider(&editorState.brushColour[0], "R", 0.1f, y);
        y += kRow;
        EDT_Slider(&editorState.brushColour[1], "G", 0.1f, y);
        y += kRow;
        EDT_Slider(&editorState.brushColour[2], "B", 0.1f, y);
        y += kRow;
        Toggle("GRID", "ON", "OFF", &editorState.brushGrid, 0.1f, y, 0.3f);
        y += kRow;
        Toggle("OBJS", "ON", "OFF", &editorState.brushObjects, 0.1f, y, 0.3f);
        y += kRow;
        Toggle("BLKS", "ON", "OFF", &editorState.brushBlocks, 0.1f, y, 0.3f);
        y += kRow;
        // Absorbing goes the other way from painting: objects and blocks take their colours from
        // the map, each group only if its toggle is on.
        if (Button("ABSORB", 0.1f, y, 0.3f)) {
            if (editorState.brushObjects) EDT_AbsorbObjectColors();
            if (editorState.brushBlocks) BLK_ColourFromMap();
        }
        y += kRow;
        if (Button("APPLY GRID", 0.1f, y, 0.3f))
            for (auto& row : mapGrid)
                for (MapSquare& p : row) {
                    p.r = editorState.brushColour[0];
                    p.g = editorState.brushColour[1];
                    p.b = editorState.brushColour[2];
                }
        y += kRow;
        // Repaints every object at once, with no falloff or strength. A brush value of 1 is passed
        // on as 0.5, whereas the grid above takes the brush values unchanged.
        if (Button("APPLY OBJS", 0.1f, y, 0.3f))
            for (int32_t i = 0; i < levelState.objectCount; ++i)
                levelState.objects[i].colour.SetFromFloats(editorState.brushColour[0] * 0.5f,
                                                           editorState.brushColour[1] * 0.5f,
                                                           editorState.brushColour[2] * 0.5f);
        y += kRow;
        break;
    case EDITOR_OBJECTS: {
        // The level page is left by setting both mode fields; the chooser sets both back when it
        // closes, having stored its pick in objectKind.
        if (Button(SCN_KindName(editorState.objectKind), 0.1f, y, 0.3f)) modeState.current = modeState.shown = GM_MESHSELECT;
        y += kRow;
        if (Button(editorState.rotateNew ? "ROT ON" : "ROT OFF", 0.1f, y, 0.3f)) editorState.rotateNew = !editorState.rotateNew;
        y += kRow;
        if (Pressed(VK_INSERT))
            SCN_Add(editorState.cursorX, editorState.cursorY, editorState.objectKind, editorState.rotateNew, true, 0, 0, 1.0f);
        LevelObject* o = levelState.selectedObject;
        if (o) {
            float rx = o->rotX, rz = o->rotZ;
            EDT_Slider(&rx, "X Rot", 0.1f, y);
            y += kRow;
            EDT_Slider(&rz, "Z Rot", 0.1f, y);
            y += kRow;
            o->rotX = rx;
            o->rotZ = rz;
            // The rows point straight at the object's fields. One click moves a value by 0.1 times
            // step, which is 0.1 normally, 0.01 with modifier bit 2 and 1 with modifier bit 1.
            const struct {
                const char* format;
                float* value;
            } rows[4] = {{"Sc : %0.2f", &o->scale}, {"X : %0.2f", &o->offX}, {"Y : %0.2f", &o->offY}, {"Z : %0.2f", &o->offZ}};
            for (const auto& r : rows) {
                std::snprintf(text, sizeof text, r.format, *r.value);
                *r.value += 0.1f * step * (float)Stepper(text, y);
                y += kRow;
            }
            if (Pressed('G')) editorState.objectKind = o->kind;
            if (Pressed(VK_DELETE)) {
                // The index comes from the pointer's place in the array, so selectedObject must
                // point into levelState.objects. Later objects move down one slot to keep their
                // order, after which the old pointer would name a different object and has to be
                // cleared.
                const int32_t i = (int32_t)(o - levelState.objects);
                for (int32_t k = i; k + 1 < levelState.objectCount; ++k) levelState.objects[k] = levelState.objects[k + 1];
                --levelState.objectCount;
                levelState.selectedObject = nullptr;
            }
        }
        break;
    }
    case EDITOR_BLOCKS:
        BLK_EditorPanel(0.1f, &y, 0.07f, kRow);
        break;
    case EDITOR_BADDIES:
        SPAWN_EditorPanel(0.1f, &y, 0.07f, kRow, step);
        break;
    case EDITOR_MARKS:
        MRK_KindChooser(0.1f, &y, kRow);
        break;
    case EDITOR_DECALS: {
        LevelDecal* d = levelState.selectedDecal;
        if (d) {
            if (Button(MTL_Get(d->material)->name, 0.1f, y, 0.3f)) modeState.current = modeState.shown = GM_DECALSELECT;
            y += kRow;
            // The stored value is clamped first because it also indexes the eight names. Adding 8
            // before the remainder turns 0 stepped down into 7.
            d->orientation = (std::clamp(d->orientation, 0, 7) + Stepper(kOrientationNames[std::clamp(d->orientation, 0, 7)], y, 0xBD, 0xBB) + 8) % 8;
            y += kRow;
            EDT_Slider(&d->r, "R", 0.1f, y);
            y += kRow;
            EDT_Slider(&d->g, "G", 0.1f, y);
            y += kRow;
            EDT_Slider(&d->b, "B", 0.1f, y);
            y += kRow;
            EDT_Slider(&d->a, "A", 0.1f, y);
            y += kRow;
        }
        break;
    }
    default:  // HILLS, FLATTEN, SET SQUARE and no tool yet
        BrushRows(y);
        std::snprintf(text, sizeof text, "Height : %0.2f", editorState.brushHeight);
        editorState.brushHeight += 0.1f * step * (float)Stepper(text, y, 0xBD, 0xBB);
        y += kRow;
        break;
    }
}

// The tool's action on the square under the mouse.
void ToolAction(float step) {
    (void)step;
    MapSquare* sq = CursorSquare();
    const int32_t cx = editorState.cursorX, cy = editorState.cursorY;
    switch (editorState.mode) {
    case EDITOR_AUTO:
        if (inputState.leftDown) GEN_SetLaneBlock(cx, cy, true);
        if (inputState.rightDown) GEN_SetLaneBlock(cx, cy, false);
        break;
    case EDITOR_TYPE:
        if (inputState.leftDown) {
            sq->type = editorState.squareType;
            // The new type must already be stored, as the joint call is given only the position.
            MAP_AutoJoint((float)cx, (float)cy);
        }
        // G picks up the value under the cursor for the tool's next use. The height, colour and
        // mark tools follow the same habit.
        if (Pressed('G')) editorState.squareType = sq->type;
        break;
    case EDITOR_HILLS:
    case EDITOR_FLATTEN:
        if (inputState.leftDown) EDT_Brush((float)cx, (float)cy);
        if (Pressed('G')) editorState.brushHeight = sq->height;
        break;
    case EDITOR_SET_SQUARE:
        // The square's corners are its own entry and the next ones in x and y, so the last column
        // and row are refused to keep cx + 1 and cy + 1 inside the grid.
        if (inputState.leftDown && cx < MAP_WIDTH - 1 && cy < MAP_HEIGHT - 1) {
            mapGrid[cy][cx].height = mapGrid[cy][cx + 1].height = editorState.brushHeight;
            mapGrid[cy + 1][cx].height = mapGrid[cy + 1][cx + 1].height = editorState.brushHeight;
            MAP_CalcNormals(cy - 2, cy + 2);
            BLK_Settle((float)(cy - 2), (float)(cy + 2));
        }
        // V makes the ramp along y and H along x. Both work on the selection, not on the cursor
        // square, and do nothing without one.
        if (Pressed('V')) EDT_InterpolateHeights(false);
        if (Pressed('H')) EDT_InterpolateHeights(true);
        if (Pressed('G')) editorState.brushHeight = sq->height;
        break;
    case EDITOR_COLOR:
        if (inputState.leftDown) {
            if (editorState.brushGrid) EDT_Brush((float)cx, (float)cy);
            if (editorState.brushObjects) EDT_BrushObjectColors((float)cx, (float)cy);
            if (editorState.brushBlocks) EDT_BrushBlockColors((float)cx, (float)cy);
        }
        if (Pressed('G')) {
            editorState.brushColour[0] = sq->r;
            editorState.brushColour[1] = sq->g;
            editorState.brushColour[2] = sq->b;
        }
        break;
    case EDITOR_OBJECTS:
        // A click is used here, not the held button, because a toggle repeated each frame would
        // flip back and forth.
        if (inputState.leftClicked) sq->split = !sq->split;
        if (Pressed(VK_DELETE) && editorState.selectionValid) {
            // Dropped before the array is compacted, since the entry it points to may move or go.
            levelState.selectedObject = nullptr;
            int32_t kept = 0;
            for (int32_t i = 0; i < levelState.objectCount; ++i) {
                const LevelObject& o = levelState.objects[i];
                const bool inside = o.x >= editorState.selX0 && o.x < editorState.selX1 && o.y >= editorState.selY0 &&
                                    o.y < editorState.selY1;
                // kept never runs ahead of i, so no object is overwritten before it has been read,
                // and the order stays. Of five objects with 1 and 3 inside, objects 0, 2 and 4 end
                // up in slots 0 to 2.
                if (!inside) levelState.objects[kept++] = o;
            }
            levelState.objectCount = kept;
        }
        break;
    case EDITOR_BLOCKS:
        if (inputState.leftClicked) BLK_Place(cx, cy);
        if (Pressed(VK_DELETE) && editorState.selectionValid)
            BLK_ClearArea(editorState.selX0, editorState.selY0, editorState.selX1 - editorState.selX0,
                          editorState.selY1 - editorState.selY0);
        break;
    case EDITOR_BADDIES:
        if (Pressed(VK_INSERT)) {
            // A selected spawner serves as the pattern for the new one; with none selected Insert
            // starts a fresh one.
            if (spawnerTable.selected)
                SPAWN_Copy(cx, cy);
            else
                SPAWN_New(cx, cy);
        }
        if (Pressed('P')) SPAWN_AddPathPoint(cx, cy);
        if (inputState.rightClicked) SPAWN_PickPathPoint(cx, cy);
        break;
    case EDITOR_MARKS:
        if (Pressed(VK_INSERT)) MRK_Add(cy, editorState.markKind);
        if (Pressed(VK_DELETE)) MRK_Remove(cy);
        if (Pressed('G')) MRK_PickKind(cy);
        break;
    case EDITOR_DECALS: {
        // The selection supplies the size of the new decal and the cursor its corner, so Insert
        // needs both a selection and a free slot.
        if (Pressed(VK_INSERT) && editorState.selectionValid && levelState.decalCount < LEV_MAX_DECALS) {
            const LevelDecal* from = levelState.selectedDecal;
            LevelDecal& d = levelState.decals[levelState.decalCount];
            const int32_t w = editorState.selX1 - editorState.selX0, h = editorState.selY1 - editorState.selY0;
            // The new slot lies past the last decal in use, so it cannot be the one from points
            // to. Everything is copied first and the corners are then set anew.
            d = from ? *from : LevelDecal{};
            if (!from) {
                d.material = MTL_Find("MTL_D_ARROW01");
                d.orientation = 0;
                d.r = d.g = d.b = 0.5f;
                d.a = 1;
            }
            d.x0 = cx;
            d.y0 = cy;
            // x1 and y1 are exclusive ends: a selection 4 wide placed at column 10 gives 10 to 14.
            // The limit keeps the decal from reaching past the last grid line.
            d.x1 = std::min(cx + w, MAP_WIDTH - 1);
            d.y1 = std::min(cy + h, MAP_HEIGHT - 1);
            levelState.selectedDecal = &levelState.decals[levelState.decalCount++];
            editorState.selecting = 1;
            editorState.anchorX = d.x0, editorState.anchorY = d.y0;
            // The selection is moved onto the decal. endX and endY are inclusive while x1 and y1
            // are not, hence the - 1; Selection adds it back later in the same frame.
            editorState.endX = d.x1 - 1, editorState.endY = d.y1 - 1;
        }
        if (Pressed(VK_DELETE) && levelState.selectedDecal) {
            const int32_t i = (int32_t)(levelState.selectedDecal - levelState.decals);
            for (int32_t k = i; k + 1 < levelState.decalCount; ++k) levelState.decals[k] = levelState.decals[k + 1];
            --levelState.decalCount;
            levelState.selectedDecal = nullptr;
            // The selection outlined the deleted decal, so it is ended together with it.
            editorState.selecting = 0;
        }
        if (inputState.leftClicked) {
            // Searching from the end picks the decal added last where several overlap.
            for (int32_t i = levelState.decalCount - 1; i >= 0; --i) {
                LevelDecal& d = levelState.decals[i];
                if (cx >= d.x0 && cx < d.x1 && cy >= d.y0 && cy < d.y1) {
                    levelState.selectedDecal = &d;
                    editorState.selecting = 1;
                    editorState.anchorX = d.x0, editorState.anchorY = d.y0;
                    editorState.endX = d.x1 - 1, editorState.endY = d.y1 - 1;
                    break;
                }
            }
        }
        break;
    }
    default:
        break;
    }
}

// A right click with modifier bit 1 starts a selection at the cursor, and one without it ends the
// selection. Holding the button then drags the far corner, while the anchor stays put.
void Selection() {
    EditorState& e = editorState;
    if (inputState.rightClicked) {
        if (inputState.modifiers & 1) {
            e.selecting = 1;
            e.anchorX = e.endX = e.cursorX;
            e.anchorY = e.endY = e.cursorY;
        } else {
            e.selecting = 0;
        }
    }
    if (inputState.rightDown && e.selecting) {
        e.endX = e.cursorX;
        e.endY = e.cursorY;
    }
    // The bounds below are refreshed only while selecting, so they hold old values when
    // selectionValid is 0 and must not be used then.
    e.selectionValid = e.selecting;
    if (e.selecting) {
        e.selX0 = std::min(e.anchorX, e.endX);
        // The ends are exclusive and the anchor may lie on either side: anchor 7 and end 4 give
        // selX0 = 4 and selX1 = 8.
        e.selX1 = std::max(e.anchorX, e.endX) + 1;
        e.selY0 = std::min(e.anchorY, e.endY);
        e.selY1 = std::max(e.anchorY, e.endY) + 1;
    }
}

// Copies the parts chosen by the copy toggles so that the selection's low corner lands on the
// cursor. It relies on the selection bounds, so it may only be called while selectionValid is set.
void CopySelection() {
    EditorState& e = editorState;
    const int32_t w = e.selX1 - e.selX0, h = e.selY1 - e.selY0;
    const bool overlapX = e.cursorX < e.selX1 && e.cursorX + w > e.selX0;
    const bool overlapY = e.cursorY < e.selY1 && e.cursorY + h > e.selY0;
    // Source and target must be apart, or the loop would read squares it has already overwritten.
    // Columns 4 to 8 copied to column 6 overlap, as 6 < 8 and 10 > 4, but this matters only if the
    // rows overlap too.
    if (overlapX && overlapY) return;
    // The loops include selX1 and selY1 because heights and colours sit on grid points, and n
    // squares have n + 1 of them. Types belong to whole squares, so the type copy below leaves
    // that extra line out.
    for (int32_t x = e.selX0; x <= e.selX1; ++x) {
        for (int32_t y = e.selY0; y <= e.selY1; ++y) {
            const int32_t dx = e.cursorX + x - e.selX0, dy = e.cursorY + y - e.selY0;
            // Both the source and the target are tested before either is indexed, so a copy that
            // hangs over the map's edge is cut there.
            if (x < 0 || y < 0 || x >= MAP_WIDTH || y >= MAP_HEIGHT) continue;
            if (dx < 0 || dy < 0 || dx >= MAP_WIDTH || dy >= MAP_HEIGHT) continue;
            const MapSquare& s = mapGrid[y][x];
            MapSquare& d = mapGrid[dy][dx];
            if (e.copyType && x < e.selX1 && y < e.selY1) d.type = s.type;
            if (e.copyColour) d.r = s.r, d.g = s.g, d.b = s.b;
            if (e.copyHeight) d.height = s.height;
        }
    }
    if (e.copyHeight) MAP_CalcNormals(e.cursorY - 2, e.cursorY + h + 2);
    if (e.copyBlocks) BLK_CopyArea(e.selX0, e.selY0, e.cursorX, e.cursorY, w, h);
    if (e.copyObjects) {
        // The count is taken before anything is appended, so the loop does not go on to copy its
        // own copies. It also stops when the object array is full.
        const int32_t existing = levelState.objectCount;
        for (int32_t i = 0; i < existing && levelState.objectCount < SCN_MAX_OBJECTS; ++i) {
            const LevelObject& o = levelState.objects[i];
            if (o.x < e.selX0 || o.x >= e.selX1 || o.y < e.selY0 || o.y >= e.selY1) continue;
            LevelObject& copy = levelState.objects[levelState.objectCount++];
            copy.SCN_Copy(&o);
            // The copy keeps its place within the area: an object at column 5 of a selection
            // starting at 4 lands on column 21 when the cursor is at 20.
            copy.x += e.cursorX - e.selX0;
            copy.y += e.cursorY - e.selY0;
        }
    }
}

void RightColumn(float step) {
    float y = kRow;
    const float x = 0.9f;
    UI_Label("COMMANDS", x, y);
    y += kRow;
    if (Button("LOAD", x, y, 0.25f)) MODE_Set(GM_LOADLEVEL);
    y += kRow;
    if (Button("SAVE", x, y, 0.25f)) MODE_Set(GM_SAVELEVEL);
    y += kRow;
    if (Button("CLEAR", x, y, 0.25f)) MODE_Set(GM_CLEARLEVEL);
    y += kRow;
    UI_Label("VIEW", x, y);
    y += kRow;
    Toggle("BLOCKS", "ON", "OFF", &editorState.viewBlocks, x, y, 0.25f);
    y += kRow;
    Toggle("OBJS", "ON", "OFF", &editorState.viewObjects, x, y, 0.25f);
    y += kRow;
    static const char* const kViews[3] = {"VIEW : PLAY", "VIEW : PLAN", "VIEW : ZOOM"};
    // The label needs an index from 0 to 2, hence the clamp; the click cycles 0, 1, 2 and back to
    // 0.
    if (Button(kViews[std::clamp(editorState.view, 0, 2)], x, y, 0.25f)) editorState.view = (editorState.view + 1) % 3;
    y += 3 * kRow;
    UI_Label("TEXTURES", x, y);
    y += kRow;
    // The order must match levelState.textureNumbers, which is indexed alongside. The first two
    // entries share a letter, so they choose from the same textures but keep separate numbers.
    static const struct {
        const char* label;
        const char* letter;
    } kTextures[5] = {{"INSIDE1", "I"}, {"INSIDE2", "I"}, {"OUTSIDE", "O"}, {"JOINTS", "J"}, {"SCENERY", "S"}};
    for (int i = 0; i < 5; ++i)
        EDT_TextureChooser(kTextures[i].label, &levelState.textureNumbers[i], kTextures[i].letter, x, &y, kRow, 0.07f);

    // The lighting panel and the copy toggles share the same place in the column; having a
    // selection decides which of them appears.
    if (!editorState.selectionValid) {
        EDT_LightingPanel(x, &y, 0.07f, kRow, step);
        return;
    }
    UI_Label("COPY", x, y);
    y += kRow;
    Toggle("TYPE", "YES", "NO", &editorState.copyType, x, y, 0.25f);
    y += kRow;
    Toggle("COLOR", "YES", "NO", &editorState.copyColour, x, y, 0.25f);
    y += kRow;
    Toggle("HEIGHT", "YES", "NO", &editorState.copyHeight, x, y, 0.25f);
    y += kRow;
    Toggle("BLOCKS", "YES", "NO", &editorState.copyBlocks, x, y, 0.25f);
    y += kRow;
    Toggle("OBJS", "YES", "NO", &editorState.copyObjects, x, y, 0.25f);
    y += kRow;
    // Both results are stored first, so that both buttons are drawn every frame. Testing the calls
    // directly with || would skip the second button whenever the first was pressed.
    const bool all = Button("ALL ON", x, y, 0.25f);
    y += kRow;
    const bool none = Button("ALL OFF", x, y, 0.25f);
    if (all || none)
        editorState.copyType = editorState.copyColour = editorState.copyHeight = editorState.copyBlocks =
            editorState.copyObjects = all ? 1 : 0;
}

// Lays out the buttons of a chooser page in columns; returns the next place.
void ChooserPlace(float& x, float& y) {
    // Moves down first and wraps after, so the caller draws at the current place and then calls
    // this. A new column starts at 0.13, the height at which the pages begin.
    y += kRow;
    if (y > 0.93f) {
        y = 0.13f;
        x += 0.25f;
    }
}

void ChooserTitle(const char* title) {
    TXT_SetBox(0, 0.06f, 1, 1);
    TXT_SetColour(0.5f, 0, 0);
    TXT_Draw8(title, 1, 0.7f, 1, 'c');
}

// Leaves the UI scale at 1, so a page has to draw its list at its own scale before calling this.
bool ChooserCancel() {
    UI_SetScale(0.35f);
    const bool cancel = Button("CANCEL", 0.5f, 0.96f, 0.2f);
    UI_SetScale(1);
    return cancel;
}

// First material index shown on the decal page. It is kept between visits, so the chooser reopens
// where it was left.
int32_t decalChooserFirst = 0;

}  // namespace

void EDT_Slider(float* value, const char* text, float x, float y) {
    SliderArgs a;
    a.value = value;
    a.text = text;
    a.x = x;
    a.y = y;
    a.width = 0.29f;
    a.style = 1;
    UI_Slider(a);
}

// Returns -1, 0 or 1 and leaves applying the step to the caller. A key of 0 means the button has
// no key. The button is asked before the key, so it is drawn even when the key is pressed, and
// plus wins if both fire.
int32_t EDT_Stepper(const char* label, float x, float y, float buttonOffset, uint32_t minusKey, uint32_t plusKey) {
    UI_Label(label, x, y);
    int32_t step = 0;
    if (Button("-", x - buttonOffset, y, 0.05f) || (minusKey && Pressed(minusKey))) step = -1;
    if (Button("+", x + buttonOffset, y, 0.05f) || (plusKey && Pressed(plusKey))) step = 1;
    return step;
}

void EDT_TextureChooser(const char* label, int32_t* number, const char* letter, float x, float* y, float rowStep,
                        float halfGap) {
    char text[64];
    std::snprintf(text, sizeof text, "%s : %d", label, *number);
    UI_Label(text, x, *y);
    auto exists = [letter](int32_t n) {
        char cid[32];
        std::snprintf(cid, sizeof cid, "TEX_%s%02d", letter, n);
        return TEX_Find(cid) != 0;
    };
    if (Button("-", x - halfGap, *y, 0.05f)) {
        // Stepping down from 1 wraps to the last number of the unbroken run from 1, at most 99.
        // With 1, 2, 3 and 5 present it lands on 3, because the search stops at the first gap.
        if (*number <= 1) {
            int32_t last = 1;
            while (last < 99 && exists(last + 1)) ++last;
            *number = last;
        } else {
            *number -= 1;
        }
        MAP_ApplyTextures();
    }
    if (Button("+", x + halfGap, *y, 0.05f)) {
        *number += 1;
        // Stepping up past the run goes back to 1. The map's textures are applied only after this,
        // once the number is final.
        if (!exists(*number)) *number = 1;
        MAP_ApplyTextures();
    }
    *y += rowStep;
}

void EDT_LightingPanel(float x, float* y, float halfGap, float rowStep, float step) {
    char text[64];
    *y += rowStep;
    UI_Label("LIGHTING", x, *y);
    *y += rowStep;
    // Takes the amount per click as an argument, so the ratio can move in steps a tenth the size
    // of the fog distances.
    const auto stepper = [&](const char* format, float* value, float by) {
        std::snprintf(text, sizeof text, format, *value);
        UI_Label(text, x, *y);
        if (Button("-", x - halfGap, *y, 0.05f)) *value -= by;
        if (Button("+", x + halfGap, *y, 0.05f)) *value += by;
        *y += rowStep;
    };
    stepper("Fog Min : %g", &levelState.fogMin, step);
    stepper("Fog Max : %g", &levelState.fogMax, step);
    stepper("BG Ratio : %g", &levelState.bgRatio, 0.1f * step);
    // Only the ratio is held in a range here; the two fog distances take whatever the clicks add
    // up to.
    levelState.bgRatio = std::clamp(levelState.bgRatio, 0.0f, 1.0f);
    static const char* const kFog[3] = {"Fog R", "Fog G", "Fog B"};
    static const char* const kAmb[3] = {"Amb R", "Amb G", "Amb B"};
    for (int i = 0; i < 3; ++i) {
        EDT_Slider(&levelState.fogColour[i], kFog[i], x, *y);
        *y += rowStep;
    }
    for (int i = 0; i < 3; ++i) {
        // Each slider's 0..1 covers ambient 0..1/3.
        float v = std::min(levelState.ambient[i] * 3.0f, 1.0f);
        const float before = v;
        EDT_Slider(&v, kAmb[i], x, *y);
        // Written back only when the slider moved. An ambient of 0.5 shows as a full slider and
        // would otherwise be cut to a third just by being drawn; a slider moved to 0.6 stores 0.2.
        if (v != before) levelState.ambient[i] = v / 3.0f;
        *y += rowStep;
    }
}

void EDT_Page() {
    MRK_DrawLabels();
    if (Pressed('U')) editorState.widgetsHidden = !editorState.widgetsHidden;
    UI_SetHidden(editorState.widgetsHidden != 0);
    // The mark labels and the hide key come before this test and so run in every mode; the rest
    // needs the level mode and the active flag.
    if (modeState.current != GM_LEVEL || !editorState.active) return;

    float step = 1;
    if (inputState.modifiers & 2) step = 0.1f;
    // Tested last, so with both modifiers held the step is 10 and not 0.1.
    if (inputState.modifiers & 1) step = 10;
    if (Pressed('B')) editorState.blocksView = !editorState.blocksView;

    // Scaled by the frame time, so the speed does not depend on the frame rate: a dt of 0.02 moves
    // 0.14, or 1.4 with a step of 10.
    const float move = 7.0f * step * frameTimer.dt;
    if (inputState.held[VK_UP]) levelState.scrollRow += move;
    if (inputState.held[VK_DOWN]) levelState.scrollRow -= move;
    if (inputState.held[VK_LEFT]) editorState.editorCameraX -= move;
    if (inputState.held[VK_RIGHT]) editorState.editorCameraX += move;

    float y = kRow;
    UI_SetAlpha(1);
    UI_SetScale(0.2f);
    UI_Label("MODE", 0.1f, y);
    y += kRow;
    for (int i = 0; i < 11; ++i) {
        // All the buttons share editorState.mode as their result, each with its own value, so
        // choosing one replaces the mode before ToolPanel reads it.
        Button(kModeNames[i], 0.1f, y, 0.3f, &editorState.mode, kModeValues[i]);
        y += kRow;
    }
    ToolPanel(y, step);

    // The right column is drawn only further down, so this frame's widgets are not all known yet.
    // Last frame's flag stands in, to keep a click on a button from also editing the level behind
    // it.
    if (editorState.pickedSquare && !widgetState.mouseTakenLastFrame) ToolAction(step);

    // Comes after ToolAction, so that a selection the decal tool has just moved gets its bounds in
    // the same frame.
    Selection();
    if (editorState.selectionValid) {
        // y is where ToolPanel stopped, which puts this button right under the type stepper. The
        // mode is tested first, so in other modes the button is not drawn at all.
        if (editorState.mode == EDITOR_TYPE && Button("GRID SET", 0.1f, y, 0.25f))
            for (int32_t yy = editorState.selY0; yy < editorState.selY1 && yy < MAP_HEIGHT; ++yy)
                for (int32_t xx = editorState.selX0; xx < editorState.selX1 && xx < MAP_WIDTH; ++xx)
                    if (xx >= 0 && yy >= 0) mapGrid[yy][xx].type = editorState.squareType;
        if (Pressed('C')) CopySelection();
    }
    RightColumn(step);
    UI_SetScale(1);
}

namespace {

// The name the load dialog last failed to load; its message shows while the
// entry still holds that name.
char g_loadFailed[sizeof modeState.entryText];

// Saving: the level name and the registry take the name only once the file
// is written.
void SaveLevel(const char* name) {
    if (!LEV_Save(name)) {
        LOG_Write("EDT_LevelDialog : Could not save the level (%s)", name);
        return;
    }
    std::snprintf(levelState.levelName, sizeof levelState.levelName, "%s", name);
    REG_WriteString("LevelName", name);
}

// Loading: a level that is missing or cannot be read leaves the level name
// and the registry as they were; false keeps the dialog open.
bool LoadLevel(const char* name) {
    // The name is set aside so that it can be put back whatever LEV_Load did to it before failing.
    char before[sizeof levelState.levelName];
    std::memcpy(before, levelState.levelName, sizeof before);
    if (!LEV_Load(name)) {
        std::memcpy(levelState.levelName, before, sizeof before);
        LOG_Write("EDT_LevelDialog : Could not load the level (%s)", name);
        std::snprintf(g_loadFailed, sizeof g_loadFailed, "%s", name);
        return false;
    }
    std::snprintf(levelState.levelName, sizeof levelState.levelName, "%s", name);
    REG_WriteString("LevelName", name);
    return true;
}

}  // namespace

void EDT_LevelDialog(int32_t mode) {
    static const char* const kTitles[3] = {"Enter Save FileName", "Enter Load FileName", "Clear the Current Level ?"};
    static const char* const kConfirm[3] = {"SAVE", "LOAD", "CLEAR"};
    // k picks the title and the button text: 0 saves, 1 loads, 2 clears. This needs the three mode
    // numbers to follow one another in that order from GM_SAVELEVEL.
    const int32_t k = std::clamp(mode - GM_SAVELEVEL, 0, 2);
    const bool clear = k == 2;
    TXT_SetBox(0, clear ? 0.45f : 0.35f, 1, 1);
    TXT_SetColour(0.5f, 0, 0);
    TXT_Draw8(kTitles[k], 1, 0.8f, 1.2f, 'c');
    if (!clear) FE_DrawTextEntry(0.5f, 0.7f, nullptr, 12, false);
    if (k == 1 && g_loadFailed[0] && std::strcmp(g_loadFailed, modeState.entryText) == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Could not load %s", g_loadFailed);
        TXT_SetBox(0, 0.575f, 1, 1);
        TXT_SetColour(0.5f, 0, 0);
        TXT_Draw8(text, 1, 0.5f, 0.7f, 'c');
    }

    UI_SetScale(0.5f);
    const bool empty = !clear && modeState.entryText[0] == 0;
    UI_SetGreyed(empty, false);
    bool confirm = Button(kConfirm[k], 0.35f, clear ? 0.55f : 0.65f, 0.2f, nullptr, 1);
    UI_SetGreyed(false, false);
    // The greyed button is still drawn and asked, so its answer is dropped here when no name was
    // entered. Clearing needs no name and never counts as empty.
    if (empty) confirm = false;
    if (!empty && Pressed(VK_RETURN)) confirm = true;
    const bool cancel = Button("CANCEL", 0.65f, clear ? 0.55f : 0.65f, 0.2f, nullptr, 2);
    UI_SetScale(1);

    bool done = cancel;
    if (confirm) {
        char name[sizeof modeState.entryText];
        std::snprintf(name, sizeof name, "%s", modeState.entryText);
        done = true;
        if (k == 0) {
            SaveLevel(name);
        } else if (k == 1) {
            done = LoadLevel(name);
        } else {
            MAP_Clear();
        }
    }
    if (confirm || cancel) {
        // The click is used up here, so that it does not also act on the level once the mode has
        // changed.
        inputState.leftDown = 0;
        inputState.leftClicked = 0;
    }
    if (done) {
        // Forgotten on closing, or the dialog would open with the old message if the entry still
        // held that name.
        g_loadFailed[0] = 0;
        modeState.current = modeState.shown = GM_LEVEL;
    }
}

void EDT_MeshSelectPage() {
    ChooserTitle("Mesh Selection");
    UI_SetScale(0.25f);
    float x = 0.38f, y = 0.13f;
    bool chosen = false;
    for (int32_t kind = 0; kind < SCN_KIND_COUNT; ++kind) {
        if (Button(SCN_KindName(kind), x, y, 0.35f, &editorState.objectKind, kind)) chosen = true;
        ChooserPlace(x, y);
    }
    if (chosen && levelState.selectedObject) {
        // The kind is set before the mesh is loaded, as SCN_LoadMesh gets only the object. With no
        // object selected, the choice just sets the kind for new ones.
        levelState.selectedObject->kind = editorState.objectKind;
        levelState.selectedObject->mesh = SCN_LoadMesh(levelState.selectedObject);
    }
    // ChooserCancel is called first on purpose: with chosen in front, the button would not be
    // drawn and the scale not put back on the frame of a choice.
    if (ChooserCancel() || chosen) modeState.current = modeState.shown = GM_LEVEL;
}

void EDT_DecalSelectPage() {
    ChooserTitle("Decal Selection");
    UI_SetScale(0.25f);
    float x = 0.38f, y = 0.13f;
    bool chosen = false;
    int32_t count = 0;
    // count ends one past the highest named material, so unnamed entries in between do not cut the
    // list short.
    for (int32_t i = 1; i < MTL_MAX; ++i)
        if (MTL_Get(i)->name[0]) count = i + 1;
    // A page covers 50 material indexes, not 50 buttons; those that are not decals are skipped and
    // take up no place.
    for (int32_t i = decalChooserFirst; i < count && i < decalChooserFirst + 50; ++i) {
        const char* name = MTL_Get(i)->name;
        // Decal materials only: "D_" as the fifth and sixth characters.
        if (std::strlen(name) < 6 || name[4] != 'D' || name[5] != '_') continue;
        // The first four characters are left off the button, so MTL_D_ARROW01 reads D_ARROW01. A
        // click counts only while a decal is selected to receive the material.
        if (Button(name + 4, x, y, 0.35f) && levelState.selectedDecal) {
            levelState.selectedDecal->material = i;
            chosen = true;
        }
        ChooserPlace(x, y);
    }
    const int32_t off = TEX_Find("TEX_ARROWOFF"), on = TEX_Find("TEX_ARROWON");
    // The list above is already drawn, so a turned page shows from the next frame. Starting at 0
    // and moving by 50 both ways, the first index never falls below 0.
    if (decalChooserFirst > 0 && UI_ImageButton(nullptr, 0, off, on, 0.2f, 0.5f, 0.1f, 0, 0, true, false))
        decalChooserFirst -= 50;
    if (decalChooserFirst + 50 < count && UI_ImageButton(nullptr, 0, off, on, 0.8f, 0.5f, 0.1f, 0, 0, false, false))
        decalChooserFirst += 50;
    if (ChooserCancel() || chosen) modeState.current = modeState.shown = GM_LEVEL;
}
