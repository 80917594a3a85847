// Hints: a line of advice at the bottom of the screen on the first stages of
// easy and medium games, asked for when the player seems to need it.
#pragma once
#include <cstdint>

struct HintState {
    int32_t hintRequest = 0;  // hint asked for, 1..9; 0 none
    int32_t hintShown = 0;    // hint being shown
    float hintTimer = 0;      // rises 2 per second while a request stands, falls otherwise
};
extern HintState hintState;

void HINT_Request(int32_t hint);
bool HINT_IsShowing();
// The watchers of the game rules' frame: idle spells, low energy, crashes and
// lost balls request hints. Run once per frame in every mode.
void HINT_Triggers();
// The hint line, drawn by the HUD (only on the first stages of easy and medium).
void HINT_Draw();
