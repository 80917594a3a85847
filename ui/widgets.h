// The immediate-mode widget kit: every button, slider, check box, label and
// panel of the front end is drawn and run by one call per frame. Widgets keep
// no objects between frames; the kit's one record remembers presses, drags,
// focus and eased scales by each widget's place in the frame's drawing order.
//
// Positions are fractions 0..1 of the screen (x right, y down); widths are
// fractions of the width, heights of the height. Colour 0.5 is neutral.
#pragma once
#include <cstdint>

#include "audio/sound.h"
#include "ui/textedit.h"

inline constexpr int32_t UI_MAX_ITEMS = 100;
inline constexpr int32_t UI_TOOLTIP_SIZE = 512;

// A text button. A "T_" text is a language key.
struct ButtonArgs {
    int* result = nullptr; // null: the value goes to widgetState.lastChosen
    int32_t value = 0;     // stored when the button is chosen
    const char* text = "";
    float x = 0.5f, y = 0.5f; // centre
    float sizeHint = 0;       // not used: buttons are sized from their text
    int32_t hotKey = 0;       // virtual key, 0 none
};

// A slider over a value 0..1.
struct SliderArgs {
    float* value = nullptr;
    const char* text = "";
    float x = 0.5f, y = 0.5f;
    float width = 0.2f; // half width; below 0 measured from the label
    int32_t style = 0;  // 0 plain, 1 arrow buttons, 2 and 3 "-" / "+", 3 and 4 flat grey bars
};

using ButtonSkinHook = bool (*)(int* result, int32_t value, const char* text, float x, float y, float sizeHint,
                                int32_t hotKey);
using SliderSkinHook = void (*)(float* value, const char* text, float x, float y, float width, int32_t style);
using CheckBoxSkinHook = void (*)(int* value, float x, float y, float size);

struct WidgetState {
    int32_t itemId = 0;
    int32_t pressedItem = -1;
    int32_t pressedLastFrame = -1;
    bool mouseTaken = false;
    bool mouseTakenLastFrame = false; // read by game code: a click a widget took is not the world's
    int32_t lastChosen = 0;
    bool hot = false;
    float itemScale[UI_MAX_ITEMS];
    int32_t dragItem = -1;
    int32_t focusItem = -1;
    int32_t caret = -1;
    float caretBlink = 0;
    int32_t editCount = 0;
    float alpha = 1;
    float scale = 1;
    float rotation = 0;
    float depth = 0.0003f;
    bool greyed = false, greyedReacts = false;
    bool inputLocked = false;
    bool hidden = false;
    bool flatStyle = false; // nothing in the game sets it
    char16_t tooltip[UI_TOOLTIP_SIZE] = {};
    char16_t shownTooltip[UI_TOOLTIP_SIZE] = {};
    float tooltipTimer = 0;
    float tooltipMouseX = 0, tooltipMouseY = 0;
    SampleId selectSound = 0, clickSound = 0, typeSound = 0;
    float sliderArrowGap = 0.07f;
    float sliderArrowSize = 0.06f;
    ButtonSkinHook buttonHook = nullptr;
    SliderSkinHook sliderHook = nullptr;
    CheckBoxSkinHook checkBoxHook = nullptr;

    WidgetState() {
        for (float& s : itemScale) s = 1;
    }
};
extern WidgetState widgetState;

// Frame protocol.
void UI_BeginFrame();
void UI_Reset();
// Interface samples by CID (null for none); then resets the kit.
void UI_SetSounds(const char* select, const char* click, const char* type);
void UI_SetSliderHook(SliderSkinHook hook);
void UI_SetButtonHook(ButtonSkinHook hook);
void UI_SetCheckBoxHook(CheckBoxSkinHook hook);

void UI_SetAlpha(float alpha);
void UI_SetScale(float scale);
void UI_SetRotation(float radians);
void UI_SetDepth(float z);
void UI_SetGreyed(bool greyed, bool reacts);
void UI_SetInputLocked(bool locked);
void UI_SetHidden(bool hidden);
void UI_SetTooltip(const char16_t* text);
// Ends the widget being drawn; returns the next widget's id (99 wraps to 0).
int32_t UI_EndWidget();

// Widgets. Each returns true on the frame it is chosen.
bool UI_Button(ButtonArgs args);
bool UI_BoxButton(int32_t value, const char* text, float x, float y);
bool UI_FlatButton(int* result, int32_t value, const char* text, float x, float y, float width, int32_t hotKey);
bool UI_ImageButton(int* result, int32_t value, int32_t textureNormal, int32_t textureSelected, float x, float y,
                    float halfW, float halfH, int32_t hotKey, bool mirror, bool quarterTurn);
void UI_CheckBox(int* value, float x, float y, float size);
void UI_Slider(SliderArgs args);
void UI_Label(const char* text, float x, float y);
// A panel over a rectangle: 0 the skinned window, 1 flat, 2 with a shadow.
void UI_Frame(int32_t type, float left, float top, float right, float bottom, float alpha);

void UI_UpdateTooltip();
bool UI_PlayHoverSound();
bool UI_PlayClickSound();
bool UI_PlayTypeSound();

// Shared by the kit and the skin: a press on the widget followed by a release
// over it. Claims the mouse when inside; returns clicked and sets hot.
bool UI_PressRelease(bool inside);
// Stores a hot key's value; true when the key of this frame matches.
bool UI_CheckHotKey(int* result, int32_t value, int32_t hotKey);
// Eases the current widget's scale toward 1.1 when hot, else 1, with the hover sound.
void UI_EaseScale(bool hot);
// The mouse turned back by the kit's rotation about (x, y).
void UI_MouseAt(float x, float y, float* mx, float* my);
// The current widget's row of the eased scales (row 0 when the id is out of range).
int32_t UI_ItemIndex();
// The width of a one-byte text at the given sizes, laid out in the current text box.
float UI_TextWidth(const char* text, float sx, float sy);
