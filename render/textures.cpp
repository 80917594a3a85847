#include "render/textures.h"

void TEX_ResetTable() {}
void TEX_AddPointFiltered(const char*) {}
