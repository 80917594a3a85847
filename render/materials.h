// Materials, material files and draw order.
#pragma once
#include <cstdint>

void MTL_Reset();
int32_t MTL_Find(const char* cid);
void MTL_DrawAll();
