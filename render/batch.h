// Batch renderers of quads and triangles.
#pragma once

void MRM_InitDefaultWorld();
