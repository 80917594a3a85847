// The level map grid and the current level record.
#pragma once

struct LevelState {
    float fogR = 0, fogG = 0, fogB = 0;
};
extern LevelState levelState;

void MAP_InitMaterials();
