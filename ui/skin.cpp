#include "ui/skin.h"

void SKIN_SliderCallback() {}
void SKIN_ButtonCallback() {}
void SKIN_RandomiseWindowTexture() {}
