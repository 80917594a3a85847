// Row marks: the level's script of scroll changes, waits, checkpoints and its end.
#pragma once
#include <cstdint>

// What a mark does when it fires (names as level files write them).
enum MarkKind : int32_t {
    MARK_WAIT = 0,
    MARK_WAITREV,
    MARK_SPEED1NOW,
    MARK_SPEED2NOW,
    MARK_SPEED3NOW,
    MARK_SPEED4NOW,
    MARK_ENDOFLEVEL,
    MARK_REVERSE,
    MARK_STOPREVERSE,
    MARK_CONTINUE,
    MARK_SPEED1,
    MARK_SPEED2,
    MARK_SPEED3,
    MARK_SPEED4,
    MARK_ZOOM,
    MARK_VERYFAST,
    MARK_KIND_COUNT
};

inline constexpr int32_t MRK_MAX_MARKS = 20;

struct LevelMark {
    int32_t row = 0;
    int32_t kind = 0;
    uint8_t triggered = 0;
};

// Name of a mark kind as level files write it.
const char* MRK_KindName(int32_t kind);

void MRK_Init();
void MRK_Clear();
void MRK_ResetTriggers();
int32_t MRK_FindKind(const char* name);
void MRK_Add(int32_t row, int32_t kind);
void MRK_Remove(int32_t row);
void MRK_Update();
// Ends the level: the stage-complete screen (the game-complete screen after
// the last stage). False while a mode change is pending or not in a level:
// callers that must end the level ask again next frame.
bool LEV_Complete();
