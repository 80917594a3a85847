// The camera that follows the level: where it sits and which way it looks.
#pragma once

// The next update jumps to its targets instead of easing.
void LEV_SnapCamera();
// Writes the camera's wanted position, forward and up for this frame.
void LEV_UpdateCamera();
