// The widget skin: the game's look for text buttons and sliders (installed as
// the kit's hooks), textured windows with shimmering edges, wavy light bands
// and a darkening quad.
#pragma once
#include <cstdint>

struct SkinState {
    float windowU = 0, windowV = 0; // window pattern offset, new every main-loop pass
};
extern SkinState skinState;

bool SKIN_ButtonCallback(int* result, int32_t value, const char* text, float x, float y, float sizeHint,
                         int32_t hotKey);
void SKIN_SliderCallback(float* value, const char* text, float x, float y, float width, int32_t style);
// Three-part button frame; kind 0 draws nothing.
void SKIN_DrawButtonFrame(int32_t kind, int32_t id, float x, float y, float halfW, float halfH, float angle, bool hot,
                          bool selected, bool greyed, bool hasResult);
// A window panel, or two wavy bands for a thin wide panel.
void SKIN_DrawWindow(float cx, float cy, float halfW, float halfH, float alpha);
void SKIN_DrawPanelFrame(float cx, float cy, float halfW, float halfH, float brightness);
void SKIN_DrawWavyEdge(float y, float amplitude, float speed, float brightness, bool flip);
// Darkens a rectangle by amount; 0.999 or more paints it opaque black.
void SKIN_DrawWhiteQuad(float amount, float z, float x0, float y0, float x1, float y1);
void SKIN_RandomiseWindowTexture();
