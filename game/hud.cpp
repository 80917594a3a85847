#include "game/hud.h"

HudState hudState;

void HUD_Draw() {}
