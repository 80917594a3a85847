#include "game/levelmap.h"

LevelState levelState;

void MAP_InitMaterials() {}
