#include "ui/players.h"

void PLR_LoadAll(const char*) {}
bool PLR_HasAny() { return false; }
bool PLR_FindByName(const char16_t*) { return false; }
void PLR_SetWelcome() {}
bool PLR_Write(const char16_t*) { return false; }
