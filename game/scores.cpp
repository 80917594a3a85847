#include "game/scores.h"

void SCORE_Init(const char*) {}
