// The widget skin.
#pragma once

void SKIN_SliderCallback();
void SKIN_ButtonCallback();
void SKIN_RandomiseWindowTexture();
