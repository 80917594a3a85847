// The world map of mode 11, the stage-complete page with its bonuses, and
// the game-complete page.
#pragma once
#include <cstdint>

// The map screen; returns 1 start, 2 back, 0 nothing.
int32_t FE_MapScreen();
// The three bonuses of the stage just finished.
void FE_ComputeStageBonus();
// The stage-complete page; returns its result (1 banks the stage).
int32_t FE_StageCompletePage();
// The game-complete page.
void FE_GameCompletePage();
// A stage's point on the screen, in fractions.
void FE_StagePoint(int32_t stage, float* x, float* y);
