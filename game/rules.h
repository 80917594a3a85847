// Game rules: difficulty, energy, scrolling, level start and end.
#pragma once
#include <cstdint>

struct GameObject;

struct GameState {
    int32_t loopChannel[5] = {-1, -1, -1, -1, -1};
    int32_t stage = 1;            // the current stage index 0..49 (row of the stage table)
    uint8_t reversed = 0;         // the level scrolls backwards
    GameObject* craft = nullptr;  // the player's craft while a level runs
    float flyIn = 0;              // non-zero while the craft flies in at the level start
    float startX = 0;             // the craft's start column
    float deathTimer = 0;         // runs while the craft's death sequence plays
};
extern GameState gameState;
