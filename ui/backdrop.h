// The tiled backdrop of the front end, the title page, the instruction pages,
// the tip page over the first frames of a level and the one-line text entry.
#pragma once
#include <cstdint>

// One delay per backdrop tile (index 4 x column + row), each in [0, 0.3).
extern float fadeTileDelay[20];

void FE_DrawFadeTiles();
// The title page; returns the page's result (0 none).
int32_t FE_TitlePage();
// The instruction pages; returns 1 for the web site, -1 for back, else 0.
int32_t FE_InstructionPages();
void FE_DrawTipPage();
// Notes the left button before the world update, for the tip page's close.
void FE_SampleTipInput();
void FE_DrawTextEntry(float y, float size, const char* prefix, int32_t maxLength, bool noPanel);
// Refills the title's decoration records (which nothing draws).
void FE_ResetTitleRecords();
// Appends this frame's typed keys to the entry (the typing of FE_DrawTextEntry).
void FE_EntryTyping(int32_t maxLength);
