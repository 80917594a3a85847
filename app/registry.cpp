// Placeholder registry: nothing is stored yet.
#include "app/registry.h"

bool REG_Create(const char*) { return true; }
bool REG_ReadString(const char*, char*, int32_t) { return false; }
bool REG_WriteString(const char*, const char*) { return false; }
