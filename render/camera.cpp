#include "render/camera.h"

void CAM_Update() {}
void CAM_Apply() {}
bool DBG_IsFlagSet(int) { return false; }
