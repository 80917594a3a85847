#include "ui/widgets.h"

void UI_Reset() {}
void UI_SetSliderHook(UI_SliderHook) {}
void UI_SetButtonHook(UI_ButtonHook) {}
void UI_SetSounds(const char*, const char*, const char*) {}
void UI_Frame(int32_t, float, float, float, float, float) {}
