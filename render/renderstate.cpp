#include "render/renderstate.h"

void RS_ResetCache() {}
void RS_SetDefaults() {}
void RS_Set(uint32_t, uint32_t) {}
