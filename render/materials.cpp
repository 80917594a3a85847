#include "render/materials.h"

void MTL_Reset() {}
int32_t MTL_Find(const char*) { return 0; }
void MTL_DrawAll() {}
// Empty slots of the archive's loader rows until the material files land.
int32_t MTL_Load_MEM(const char*, char*) { return 0; }
void MTL_ParseAll() {}
void MTL_LogCIDs() {}
