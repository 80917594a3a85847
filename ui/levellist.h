// The level list.
#pragma once
#include <cstdint>

void LEVLIST_SetPaths(const char* folder, const char* product);
int32_t LEVLIST_Find(const char* name);
bool LEVLIST_Select(int32_t index, int32_t flags);
