// The row marks' editor tools: the kind chooser, picking a mark's kind and
// the labels over the map. They act only while the editor flag is set.
#pragma once
#include <cstdint>

void MRK_PickKind(int32_t row);
void MRK_KindChooser(float x, float* y, float spacing);
void MRK_DrawLabels();
