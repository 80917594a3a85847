// Spawners and their paths: where a level places its baddies and capsules.
#pragma once
#include <cstdint>

inline constexpr int32_t SPAWN_MAX = 100;
inline constexpr int32_t SPAWN_MAX_POINTS = 20;

struct PathPoint {
    int16_t dx = 0, dy = 0;  // cell relative to the spawner's
    float length = 0;        // segment to the next point (the last one back to point 0)
};

struct Spawner {
    int32_t type = 0;  // baddie type row; 0 none, never fired
    int32_t x = 0, y = 0;
    int32_t count = 1;
    float rotation = 0;  // turns
    float scale = 1;
    uint8_t spawned = 0;
    PathPoint points[SPAWN_MAX_POINTS];
    int32_t pointCount = 0;
};

struct SpawnerTable {
    Spawner spawners[SPAWN_MAX];
    int32_t count = 0;
    // Editor state.
    int32_t currentType = 1;
    Spawner* selected = nullptr;
    int32_t selectedPoint = 0;
};
extern SpawnerTable spawnerTable;

void SPAWN_ClearAll();
Spawner* SPAWN_New(int32_t x, int32_t y);
void SPAWN_Update();
