#include "render/batch.h"

void MRM_InitDefaultWorld() {}
