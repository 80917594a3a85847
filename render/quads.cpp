#include "render/quads.h"

void QUAD_ResetRHW() {}
