#include "game/objects.h"

void OBJ_Init() {}
void OBJ_UpdateMotions() {}
void OBJ_RunAll(int) {}
void OBJ_DrawAll() {}
