// Placeholder archives: none are found yet, and the bulk load has nothing to do.
#include "app/archive.h"

bool LMO_FindArchives() { return true; }
void LMO_AddFileType(const char*, LMO_Loader, bool) {}
bool LMO_LoadAll() { return true; }
bool LMO_Exists(const char*) { return false; }
