// The level map grid and the current level record.
#pragma once
#include <cstdint>

#include "game/leveldraw.h"
#include "game/marks.h"

struct LevelState {
    float scrollRow = 0;
    float fogR = 0, fogG = 0, fogB = 0;

    // Decals (level drawing).
    int32_t decalCount = 0;
    LevelDecal decals[LEV_MAX_DECALS];

    // The level camera's smoothed corridor edges, position, heading and snap flag.
    float leftEdge = 0;
    float rightEdge = 30;
    float cameraX = 15;
    float cameraZ = 0;
    float heading = 0;
    uint8_t snapCamera = 1;

    // Row marks.
    LevelMark marks[MRK_MAX_MARKS];
    int32_t markCount = 0;
    LevelMark* currentMark = nullptr;
    float markTimer = 0;
};
extern LevelState levelState;

void MAP_InitMaterials();
