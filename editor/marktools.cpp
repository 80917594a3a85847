/*
 * Chooses the mark kind held in editorState.markKind, by stepping through the kinds or copying one
 * from a placed mark, and draws each visible mark's name over the map.
 */
#include "editor/marktools.h"

#include <cstdio>

#include "core/input.h"
#include "editor/editor.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "render/camera.h"
#include "render/text.h"
#include "ui/widgets.h"

// The current kind stays when no mark stands on the row; with several, the last in the list wins.
void MRK_PickKind(int32_t row) {
    for (int32_t i = 0; i < levelState.markCount; ++i)
        if (levelState.marks[i].row == row) editorState.markKind = levelState.marks[i].kind;
}

void MRK_KindChooser(float x, float* y, float spacing) {
    UI_Label(MRK_KindName(editorState.markKind), x, *y);
    ButtonArgs minus;
    minus.text = "-";
    minus.x = 0.03f;
    minus.y = *y;
    minus.sizeHint = 0.05f;
    // Adding MARK_KIND_COUNT before subtracting keeps the remainder from going negative, so kind 0
    // steps back to the last one.
    if (UI_Button(minus) || inputState.pressed[0xBD]) editorState.markKind = (editorState.markKind + MARK_KIND_COUNT - 1) % MARK_KIND_COUNT;
    ButtonArgs plus = minus;
    plus.text = "+";
    plus.x = 0.17f;
    if (UI_Button(plus) || inputState.pressed[0xBB]) editorState.markKind = (editorState.markKind + 1) % MARK_KIND_COUNT;
    (void)x;
    *y += spacing;
}

void MRK_DrawLabels() {
    if (!editorState.active || editorState.view == EDITOR_VIEW_ZOOM) return;
    const float s = levelState.scrollRow;
    for (int32_t i = 0; i < levelState.markCount; ++i) {
        const int32_t row = levelState.marks[i].row;
        // Both bounds are exclusive: at scrollRow 10, rows 9 to 27 get labels.
        if (!((float)row > s - 2 && (float)row < s + 18)) continue;
        const Vect at(15, (float)row, MAP_GetHeight(15, (float)row) - 1);
        Vect screen;
        CAM_WorldToScreen(&screen, at);
        const float fx = screen.x, fy = screen.y;
        TXT_SetBox(fx - 0.5f, fy, fx + 0.5f, fy + 0.1f);
        TXT_Draw8(MRK_KindName(levelState.marks[i].kind), 1, 1, 1, 'c');
    }
}
