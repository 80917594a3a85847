#include "game/powerups.h"

PowerUpRow powerUpTable[POWERUP_TYPES + 1] = {};

void PWR_InitChances() {}
void PWR_Drop(Vect) {}
void PWR_Process() {}
void PWR_SmartBomb() {}
