// Game modes and the screens of the front end.
#pragma once
#include <cstdint>

struct ModeState {
    int32_t current = 0;
    int32_t shown = 0;
    float brightness = 1.0f;
};
extern ModeState modeState;

// Set at start-up: the title runs the player pages first.
extern bool showPlayerPages;
// Set at start-up when the archives hold the intro voice.
extern bool introVoiceAvailable;

void MODE_Set(int32_t mode);
void MODE_UpdateTimer();
void MODE_Frame();
void FE_ChooseCursor();
