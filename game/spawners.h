// Spawners and their paths: where a level places its baddies and capsules.
// Once a frame SPAWN_Update runs the baddie timers, the level-end sequence
// that the boss's death starts, counts the baddies on screen and fires every
// spawner whose row has come into the spawn window.
#pragma once
#include <cstdint>

#include "render/maths.h"

inline constexpr int32_t SPAWN_MAX = 100;
inline constexpr int32_t SPAWN_MAX_POINTS = 20;
inline constexpr int32_t SPAWN_MAX_PREVIEWS = 64;

struct GameObject;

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
    int32_t previewsUsed = 0;
};
extern SpawnerTable spawnerTable;

// A path whose closing segment is shorter than this is travelled for ever.
inline constexpr float SPAWN_LOOP_LENGTH = 5.0f;

void SPAWN_ClearAll();
Spawner* SPAWN_New(int32_t x, int32_t y);
// The per-frame pass while a level is shown.
void SPAWN_Update();
// Fires the spawner: its capsule or its group of baddies.
void SPAWN_Trigger(Spawner* spawner);
// Moves the current object along the path; true when a path that is not a
// loop has been travelled to its end.
bool SPAWN_FollowPath(Spawner* spawner, float speed, float smoothing, float* distance, Vect* direction,
                      float offsetX, float offsetY);
// Editor operations.
Spawner* SPAWN_Copy(int32_t x, int32_t y);
void SPAWN_Delete(Spawner* spawner);
void SPAWN_AddPathPoint(int32_t x, int32_t y);
int32_t SPAWN_PickPathPoint(int32_t x, int32_t y);
// The editor's spawner panel: the current type with "-" and "+", and for the
// selected spawner its turn, scale and group size.
void SPAWN_EditorPanel(float x, float* y, float buttonOffset, float rowStep, float step);
