#include "ui/worldmap.h"

#include "game/stages.h"

int32_t FE_MapScreen() { return 0; }
void FE_ComputeStageBonus() {}
int32_t FE_StageCompletePage() { return 0; }
void FE_GameCompletePage() {}
void FE_StagePoint(int32_t stage, float* x, float* y) {
    *x = stageInfo[stage].mapX / 512.0f;
    *y = stageInfo[stage].mapY / 256.0f * 0.675f + 0.062f;
}
