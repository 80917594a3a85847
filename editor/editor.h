// The level editor's record. The editor runs inside play mode while its flag
// is set; no control of the game sets it.
#pragma once
#include <cstdint>

struct MapSquare;

// The editor's tools.
enum EditorMode : int32_t {
    EDITOR_NONE = 0,
    EDITOR_AUTO = 1,
    EDITOR_TYPE = 2,
    EDITOR_HILLS = 3,
    EDITOR_FLATTEN = 4,
    EDITOR_SET_SQUARE = 5,
    EDITOR_COLOR = 6,
    EDITOR_OBJECTS = 7,
    EDITOR_BLOCKS = 8,
    EDITOR_BADDIES = 9,
    EDITOR_MARKS = 10,
    EDITOR_DECALS = 11,
};

enum EditorView : int32_t { EDITOR_VIEW_PLAY = 0, EDITOR_VIEW_PLAN = 1, EDITOR_VIEW_ZOOM = 2 };

struct EditorState {
    uint8_t active = 0;  // the editor flag
    uint8_t widgetsHidden = 0;
    uint8_t blocksView = 0;
    int32_t mode = 0;
    int32_t cursorX = 0, cursorY = 0;
    MapSquare* pickedSquare = nullptr;
    float pickDepth = 1000;
    int32_t objectKind = 0;
    int32_t squareType = 0;
    uint8_t selecting = 0;
    int32_t anchorX = 0, anchorY = 0, endX = 0, endY = 0;
    uint8_t selectionValid = 0;
    int32_t selX0 = 0, selY0 = 0, selX1 = 0, selY1 = 0;
    uint8_t copyType = 0, copyColour = 0, copyHeight = 0, copyObjects = 0, copyBlocks = 1;
    float brushHeight = -0.4f;
    float pressure = 0.5f;
    int32_t radius = 3;
    float brushColour[3] = {0.5f, 0.5f, 0.5f};
    uint8_t brushGrid = 1, brushObjects = 0, brushBlocks = 0, rotateNew = 0;
    float editorCameraX = 15;
    int32_t view = EDITOR_VIEW_PLAN;
    uint8_t viewBlocks = 1, viewObjects = 1;
    float genLength = 0.25f, genHeight = 0.25f, genEdge = 0.25f;
    int32_t markKind = 0;  // the mark kind that Insert places
};
extern EditorState editorState;

// The in-level panel and, with the editor flag set, the editor; each frame of
// the in-level mode.
void EDT_Page();
// The save, load and clear dialogs of game modes 5, 6 and 7.
void EDT_LevelDialog(int32_t mode);
// The chooser pages of game modes 8 (scenery meshes) and 9 (decal materials).
void EDT_MeshSelectPage();
void EDT_DecalSelectPage();
// The editor panels' widgets: a slider of the panels' width, and a label with
// "-" and "+" buttons buttonOffset either side of it (or the keys, 0 none),
// which returns -1, 0 or +1.
void EDT_Slider(float* value, const char* text, float x, float y);
int32_t EDT_Stepper(const char* label, float x, float y, float buttonOffset, uint32_t minusKey, uint32_t plusKey);
// One texture chooser row of the right column; advances *y by rowStep.
void EDT_TextureChooser(const char* label, int32_t* number, const char* letter, float x, float* y, float rowStep,
                        float halfGap);
// The lighting rows of the right column; advances *y.
void EDT_LightingPanel(float x, float* y, float halfGap, float rowStep, float step);
