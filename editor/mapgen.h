// The editor's random map generator: a corridor of five four-column lanes that
// open and close along the level, eased hills with raised edges, and walls,
// windows and pillars around the closed blocks.
#pragma once
#include <cstdint>

void GEN_Map();
void GEN_Height();
void GEN_Looks();
void GEN_SetLaneBlock(int32_t x, int32_t y, bool open);
