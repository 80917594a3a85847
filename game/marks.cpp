/*
 * Runs the row marks that steer a level's scrolling. Outside the editor, an update either works on
 * the current mark or, when there is none, scans the list in order and fires the first mark that
 * is due. A fired mark stays current, holding up the scan, until its handler reports it done,
 * which may take many frames. Scroll changes go out through gameState.scrollTarget, and the
 * level's end goes through LEV_Complete.
 */
#include "game/marks.h"

#include <strings.h>

#include "audio/music.h"
#include "editor/editor.h"
#include "render/lines.h"
#include "render/materials.h"
#include "game/baddies.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "core/timer.h"
#include "ui/modes.h"

namespace {
// The scroll mark row (trunc(scrollRow) + 5) of the latest scan that fired
// nothing; marks passed since then still fire. kNoRow: no scan yet.
constexpr int32_t kNoRow = -1000000;
int32_t lastScanRow = kNoRow;

// Indexed by MarkKind, so the order must match the enum; MRK_FindKind returns the index as the
// kind.
const char* const kKindNames[MARK_KIND_COUNT] = {
    "Wait",        "WaitRev",  "Speed1Now", "Speed2Now", "Speed3Now", "Speed4Now",
    "EndOfLevel",  "Reverse",  "StopReverse", "Continue", "Speed1",   "Speed2",
    "Speed3",      "Speed4",   "Zoom",        "VeryFast",
};
}  // namespace

const char* MRK_KindName(int32_t kind) {
    if (kind < 0 || kind >= MARK_KIND_COUNT) return kKindNames[0];
    return kKindNames[kind];
}

void MRK_Init() { MRK_Clear(); }

void MRK_Clear() {
    gameState.scrollTarget = 1;
    lastScanRow = kNoRow;
    levelState.markCount = 0;
    levelState.currentMark = nullptr;
    levelState.markTimer = 0;
}

// Arms every mark again but keeps the list. The timer needs no reset here because Fire zeroes it.
void MRK_ResetTriggers() {
    lastScanRow = kNoRow;
    levelState.currentMark = nullptr;
    for (int32_t i = 0; i < levelState.markCount; ++i) levelState.marks[i].triggered = 0;
}

int32_t MRK_FindKind(const char* name) {
    if (!name) return 0;
    for (int32_t k = 0; k < MARK_KIND_COUNT; ++k)
        if (strcasecmp(name, kKindNames[k]) == 0) return k;
    return 0;
}

// Keeps at most one mark per row, which MRK_Remove relies on when it stops at the first match. A
// full list or a taken row drops the new mark silently, and an unknown kind becomes Wait.
void MRK_Add(int32_t row, int32_t kind) {
    if (levelState.markCount >= MRK_MAX_MARKS) return;
    for (int32_t i = 0; i < levelState.markCount; ++i)
        if (levelState.marks[i].row == row) return;
    LevelMark& m = levelState.marks[levelState.markCount++];
    m.row = row;
    m.kind = (kind >= 0 && kind < MARK_KIND_COUNT) ? kind : 0;
    m.triggered = 0;
}

void MRK_Remove(int32_t row) {
    for (int32_t i = 0; i < levelState.markCount; ++i) {
        if (levelState.marks[i].row != row) continue;
        for (int32_t j = i; j + 1 < levelState.markCount; ++j) levelState.marks[j] = levelState.marks[j + 1];
        --levelState.markCount;
        // The shift moves other marks into the slot currentMark may point at, so the pointer
        // cannot be kept.
        levelState.currentMark = nullptr;
        return;
    }
}

namespace {


void Fire(LevelMark* m) {
    levelState.markTimer = 0;
    m->triggered = 1;
    levelState.currentMark = m;
}

// Handles the current mark for this frame; true when it is done.
bool Handle(LevelMark* m) {
    GameState& G = gameState;
    switch (m->kind) {
    case MARK_WAIT:
        G.scrollTarget = 0;
        if (levelState.blocksOnScreen != 0 || baddieState.onScreen != 0) return false;
        // The speed before the wait is not restored: a level scrolling at 3 goes on at 1.
        G.scrollTarget = 1;
        return true;
    case MARK_WAITREV:
        G.scrollTarget = 0;
        if (levelState.blocksOnScreen != 0) return false;
        // Asked again next frame while another mode change holds the request.
        return LEV_Complete();
    case MARK_SPEED1NOW: case MARK_SPEED1: G.scrollTarget = 1; return true;
    case MARK_SPEED2NOW: case MARK_SPEED2: G.scrollTarget = 2; return true;
    case MARK_SPEED3NOW: case MARK_SPEED3: G.scrollTarget = 3; return true;
    case MARK_SPEED4NOW: case MARK_SPEED4: G.scrollTarget = 4; return true;
    case MARK_ENDOFLEVEL:
        // A running death timer holds back the end. The handler never reports done, so this mark
        // stays current and LEV_Complete is asked again each frame once the timer passes 1.
        if (G.deathTimer != 0) return false;
        G.scrollTarget = 0;
        G.levelEndReached = 1;
        levelState.markTimer += frameTimer.gameDt;
        if (levelState.markTimer > 1) LEV_Complete();
        return false;
    case MARK_REVERSE: G.scrollTarget = -1.5f; return true;
    case MARK_STOPREVERSE:
        // Firing through a neighbouring row skips the direction test of the scan. After Speed2 on
        // row 40, a StopReverse on row 41 arrives here with target 2 and is armed again for the
        // way back.
        if (G.scrollTarget > 0) m->triggered = 0;
        else G.scrollTarget = 1;
        return true;
    case MARK_CONTINUE:
        G.checkpointRow = m->row;
        G.checkpointStage = G.stage;
        return true;
    case MARK_ZOOM: G.scrollTarget = 20; return true;
    case MARK_VERYFAST: {
        static const float kFast[3] = {5, 7.5f, 10};
        const int32_t d = G.difficulty;
        // Any other difficulty leaves the scroll target as it was.
        if (d >= 0 && d <= 2) G.scrollTarget = kFast[d];
        return true;
    }
    default:
        return true;
    }
}

// True when the scroll mark row r was reached: it is this frame's row, or a
// frame that moved more than one row passed it since the latest scan.
bool ScrollReached(int32_t r, int32_t now) {
    if (r == now) return true;
    // Without this test kNoRow would count as a real row far behind, and a first scan at row 200
    // would fire marks on all earlier rows.
    if (lastScanRow == kNoRow) return false;
    // From 10 to 13 this accepts rows 10 to 12, and from 13 back to 10 rows 13 to 11; the test
    // above covers the row now reached.
    return (lastScanRow < now) ? (r >= lastScanRow && r < now) : (r <= lastScanRow && r > now);
}

// In the editor the marks only show: a grey line across the map on each
// mark's row near the view.
void DrawEditorLines() {
    if (editorState.view == EDITOR_VIEW_ZOOM) return;
    LINE_SetColour(0.5f, 0.5f, 0.5f);
    LINE_SetMaterial(MTL_Find("MTL_PATHLINE"), LINE_TEX_STRETCH);
    LINE_SetWidth(0.4f);
    const float s = levelState.scrollRow;
    for (int32_t i = 0; i < levelState.markCount; ++i) {
        const float row = (float)levelState.marks[i].row;
        if (!(s - 2 < row && row < s + 18)) continue;
        for (int32_t x = 0; x < 28; x += 2) {
            // z points down, so subtracting 0.2 lifts the line above the terrain.
            const Vect a((float)x, row, MAP_GetHeight((float)x, row) - 0.2f);
            const Vect b((float)(x + 2), row, MAP_GetHeight((float)(x + 2), row) - 0.2f);
            LINE_DrawSegment(&a, &b);
        }
    }
}

}  // namespace

void MRK_Update() {
    if (editorState.active) {
        DrawEditorLines();
        return;
    }
    LevelState& L = levelState;
    if (L.currentMark) {
        LevelMark* done = L.currentMark;
        if (!Handle(done)) return;
        L.currentMark = nullptr;
        for (int32_t i = 0; i < L.markCount; ++i) {
            LevelMark* m = &L.marks[i];
            // A mark on the very next row follows at once, whatever its kind and wherever the
            // scroll or craft is.
            if (!m->triggered && m->row == done->row + 1) {
                Fire(m);
                // Handles the new mark in this same frame. Each step goes one row up, so the
                // recursion ends with the run of adjacent rows.
                MRK_Update();
                return;
            }
        }
        return;
    }
    // The trigger row lies 5 ahead of the scroll position: 12.7 gives 17.
    const int32_t now = (int32_t)L.scrollRow + 5;
    for (int32_t i = 0; i < L.markCount; ++i) {
        LevelMark* m = &L.marks[i];
        if (m->triggered) continue;
        if (m->kind >= MARK_CONTINUE) {
            // Kinds from Continue on wait for the craft, not the scroll. Any row behind it
            // qualifies, so a mark passed while another was current still fires later.
            if (gameState.craft && (float)m->row < gameState.craft->position.y) {
                Fire(m);
                return;
            }
            continue;
        }
        const bool reverseOnly = m->kind == MARK_WAITREV || m->kind == MARK_STOPREVERSE;
        if (reverseOnly ? m->row != now : !ScrollReached(m->row, now)) continue;
        // Scrolling forward over such a mark leaves it armed for the return and ends this frame's
        // scan.
        if (reverseOnly && gameState.scrollTarget > 0) {
            lastScanRow = now;
            return;
        }
        Fire(m);
        return;
    }
    lastScanRow = now;
}

bool LEV_Complete() {
    gameState.helpCounter = 0;
    // Refused calls leave before the music starts, so asking every frame does not restart it.
    if (modeState.changePending || modeState.current != GM_LEVEL) return false;
    if (gameState.stage == 49) {
        MODE_Set(GM_GAMECOMPLETE);
        return true;
    }
    MODE_Request(GM_STAGECOMPLETE);
    MUS_Play("MUS_MAP", true);
    return true;
}
