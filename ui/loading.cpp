// Empty slots until the loading screen lands.
#include "ui/loading.h"

void LOAD_OnArchiveStart() {}
void LOAD_OnProgress(float, bool) {}
