#include "game/scores.h"

ScoreState scoreState;

void SCORE_Init(const char*) {}
void SCORE_BeginPopup(float, float, float, float, float, int32_t) {}
void SCORE_SetPopupVelocity(Vect, float) {}
void SCORE_SetPopupFade(float, float) {}
void SCORE_AddPoints(int32_t, Vect) {}
void SCORE_EndPopup() {}
ScorePopup* SCORE_FreePopupSlot() { return nullptr; }
void SCORE_ClearPopups() {}
void SCORE_DrawPopups() {}
