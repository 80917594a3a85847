#include "game/blockhits.h"

void GAME_HitBlock(GameObject* instance) { (void)instance; }
