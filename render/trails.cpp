#include "render/trails.h"

void TRAIL_UpdateAll() {}
void THRUST_SetMaterial(int32_t) {}
