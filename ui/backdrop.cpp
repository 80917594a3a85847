#include "ui/backdrop.h"

float fadeTileDelay[20] = {};

void FE_DrawFadeTiles() {}
int32_t FE_TitlePage() { return 0; }
int32_t FE_InstructionPages() { return 0; }
void FE_DrawTipPage() {}
void FE_DrawTextEntry(float, float, const char*, int32_t, bool) {}
void FE_ResetTitleRecords() {}
void FE_EntryTyping(int32_t) {}
