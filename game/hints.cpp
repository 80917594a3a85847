#include "game/hints.h"

HintState hintState;

void HINT_Request(int32_t) {}
bool HINT_IsShowing() { return false; }
void HINT_Triggers() {}
void HINT_Draw() {}
