#include "game/leveldraw.h"

void LEV_Draw() {}
