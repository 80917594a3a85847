// Text state, layout and drawing: every on-screen text, one screen quad per
// character, laid out in lines inside a box with inline codes for colour,
// size, justification, visibility and pen position.
#pragma once
#include <cstdint>

#include "render/fonts.h"

// Justification letters; the upper-case forms also centre the block vertically.
enum TextJustify : char {
    JUSTIFY_LEFT = 'l', JUSTIFY_CENTRE = 'c', JUSTIFY_RIGHT = 'r', JUSTIFY_FULL = 'j',
    JUSTIFY_LEFT_V = 'L', JUSTIFY_CENTRE_V = 'C', JUSTIFY_RIGHT_V = 'R', JUSTIFY_FULL_V = 'J',
};

enum TextEffect : int32_t { TEXT_EFFECT_NONE = 0, TEXT_EFFECT_BOUNCE = 1, TEXT_EFFECT_WOBBLE = 2, TEXT_EFFECT_PULSE = 3 };
enum TextCase : int32_t { TEXT_CASE_UPPER = 1, TEXT_CASE_TITLE = 2, TEXT_CASE_LOWER = 3 };

inline constexpr int32_t TXT_WORK_SIZE = 4096;

struct TextState {
    float red = 0.5f, green = 0.5f, blue = 0.5f;
    float alpha = 1.0f;
    float depth = 0.0003f;
    int32_t blend = -1;
    int32_t charLimit = -1;
    float lineLeft = -1.0f; // left x of the last line placed (the edit field's caret)
    float boxX = 0, boxY = 0, boxW = 1, boxH = 1;
    float rotation = 0, pivotX = 0, pivotY = 0;
    int32_t effect = TEXT_EFFECT_NONE;
    float effectClock = 0;
};
extern TextState textState;

void TXT_SetColour(float r, float g, float b);
void TXT_SetBlend(int32_t mode);
void TXT_SetDepth(float z);
void TXT_SetCharLimit(int32_t n);
void TXT_SetTransform(float angle, float pivotX, float pivotY);
void TXT_SetEffect(int32_t effect, float clock);
void TXT_SetBox(float x0, float y0, float x1, float y1);
void TXT_ResetState();
void TXT_DrawBoxFrame(float alpha, int32_t panelType);

bool TXT_Draw(const char16_t* text, float alpha, float sizeX, float sizeY, char justify);
bool TXT_Draw8(const char* text, float alpha, float sizeX, float sizeY, char justify);
// Runs the layout without drawing. Every output may be null. positions, when
// given, holds positionCapacity floats: the pen x before each blank and glyph
// the scan reaches, then the end x and -1 (cut to fit the capacity).
void TXT_Measure(const char16_t* text, float sizeX, float sizeY, float* width, float* height,
                 float* positions, int32_t positionCapacity, int32_t* lineCount);
void TXT_Measure8(const char* text, float sizeX, float sizeY, float* width, float* height,
                  float* positions, int32_t positionCapacity, int32_t* lineCount);

int32_t TXT_ChangeCase(char16_t* text, int32_t textCase);
int32_t TXT_ChangeCase8(char* text, int32_t textCase);
void TXT_Widen(const char* text, char16_t* out);
void TXT_Narrow(const char16_t* text, char* out);
void TXT_CopyWide(const char16_t* source, char16_t* destination);

void TXT_Init();
void TXT_Update();
bool TXT_CharEffect(int32_t index);

// Tests: called for every glyph TXT_Draw places (visible ones only), with the
// quad's corners in screen fractions before rotation and effects.
struct TextGlyphPlacement {
    const Glyph* glyph;
    float x0, y0, x1, y1;
    float red, green, blue, alpha;
    int32_t index;
};
using TextGlyphHook = void (*)(const TextGlyphPlacement& placement);
void TXT_SetGlyphHookForTests(TextGlyphHook hook);
