// The immediate-mode widget kit.
#pragma once
#include <cstdint>

using UI_SliderHook = void (*)();
using UI_ButtonHook = void (*)();

void UI_Reset();
void UI_SetSliderHook(UI_SliderHook hook);
void UI_SetButtonHook(UI_ButtonHook hook);
void UI_SetSounds(const char* select, const char* click, const char* third);
// A panel over a rectangle (screen fractions): 0 the skinned window, 1 flat, 2 with shadow.
void UI_Frame(int32_t type, float left, float top, float right, float bottom, float alpha);
