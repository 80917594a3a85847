#include "render/materials.h"

void MTL_Reset() {}
int32_t MTL_Find(const char*) { return 0; }
void MTL_DrawAll() {}
