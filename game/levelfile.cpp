#include "game/levelfile.h"

char levelName[64] = "L01";
