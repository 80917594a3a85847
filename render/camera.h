// The camera.
#pragma once

void CAM_Update();
void CAM_Apply();
bool DBG_IsFlagSet(int flag);
