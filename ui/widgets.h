// The immediate-mode widget kit.
#pragma once

using UI_SliderHook = void (*)();
using UI_ButtonHook = void (*)();

void UI_Reset();
void UI_SetSliderHook(UI_SliderHook hook);
void UI_SetButtonHook(UI_ButtonHook hook);
void UI_SetSounds(const char* select, const char* click, const char* third);
