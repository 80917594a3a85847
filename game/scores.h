// Score pop-ups.
#pragma once

void SCORE_Init(const char* gameId);
