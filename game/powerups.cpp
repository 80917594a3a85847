#include "game/powerups.h"

void PWR_InitChances() {}
