#include "game/marks.h"

#include <strings.h>

#include "game/levelmap.h"

namespace {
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

// The scroll target reset that goes with clearing the marks comes with the game rules.
void MRK_Clear() {
    levelState.markCount = 0;
    levelState.currentMark = nullptr;
    levelState.markTimer = 0;
}

void MRK_ResetTriggers() {
    levelState.currentMark = nullptr;
    for (int32_t i = 0; i < levelState.markCount; ++i) levelState.marks[i].triggered = 0;
}

int32_t MRK_FindKind(const char* name) {
    if (!name) return 0;
    for (int32_t k = 0; k < MARK_KIND_COUNT; ++k)
        if (strcasecmp(name, kKindNames[k]) == 0) return k;
    return 0;
}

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
        levelState.currentMark = nullptr;
        return;
    }
}

// The marks' per-frame script runs with the game rules; until then nothing fires.
void MRK_Update() {}
