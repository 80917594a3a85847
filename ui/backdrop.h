// The backdrop, the title, the instructions, the tip page and text entry.
#pragma once

extern float fadeTileDelay[20];

void FE_ResetTitleRecords();
