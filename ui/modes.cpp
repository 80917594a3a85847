#include "ui/modes.h"

ModeState modeState;
bool showPlayerPages = false;
bool introVoiceAvailable = false;

void MODE_Set(int32_t mode) {
    modeState.current = mode;
    modeState.shown = mode;
}
void MODE_UpdateTimer() {}
void MODE_Frame() {}
void FE_ChooseCursor() {}
