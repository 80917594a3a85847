#include "ui/levellist.h"

void LEVLIST_SetPaths(const char*, const char*) {}
int32_t LEVLIST_Find(const char*) { return -1; }
bool LEVLIST_Select(int32_t, int32_t) { return false; }
