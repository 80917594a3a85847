#include "ui/widgets.h"

void UI_Reset() {}
void UI_SetSliderHook(UI_SliderHook) {}
void UI_SetButtonHook(UI_ButtonHook) {}
void UI_SetSounds(const char*, const char*, const char*) {}
