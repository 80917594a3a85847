// Screen-space and world-space quads.
#pragma once

void QUAD_ResetRHW();
