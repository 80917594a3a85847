#include "game/levelcamera.h"

void LEV_UpdateCamera() {}
