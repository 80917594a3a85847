// The camera that follows the level.
#pragma once

void LEV_UpdateCamera();
