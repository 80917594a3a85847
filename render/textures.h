// The texture table.
#pragma once

void TEX_ResetTable();
void TEX_AddPointFiltered(const char* cid);
