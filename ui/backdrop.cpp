#include "ui/backdrop.h"

float fadeTileDelay[20] = {};

void FE_ResetTitleRecords() {}
