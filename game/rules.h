// Game rules: difficulty, energy, scrolling, level start and end.
#pragma once
#include <cstdint>

struct GameState {
    int32_t loopChannel[5] = {-1, -1, -1, -1, -1};
};
extern GameState gameState;
