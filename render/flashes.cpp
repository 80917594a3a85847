#include "render/flashes.h"

void FX_ResetAll() {}
