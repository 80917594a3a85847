// The editor's painting tools: the terrain brush (raise, flatten, tint), the
// colour brush on scenery and blocks, colour absorption and height ramps.
#pragma once

void EDT_Brush(float x, float y);
void EDT_BrushObjectColors(float x, float y);
void EDT_BrushBlockColors(float x, float y);
void EDT_AbsorbObjectColors();
void EDT_InterpolateHeights(bool acrossColumns);
