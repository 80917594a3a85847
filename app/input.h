// Keyboard and mouse input, gathered from window messages and read each frame.
#pragma once
#include <cstdint>

struct InputState {
    // Stays 1 from key down to key up, whereas pressed stays 1 until INP_EndFrame, even if the key
    // is released sooner.
    uint8_t held[256] = {};
    uint8_t pressed[256] = {};
    int32_t lastKey = 0;
    // Survives the end of the frame, unlike lastKey, and returns to 0 when that same key is
    // released.
    int32_t heldKey = 0;
    // Bit 1 is Shift, 2 Control and 4 Enter.
    int32_t modifiers = 0;
    char16_t fileChar = 0;
    int32_t textChar = 0;
    float mouseX = 0, mouseY = 0;
    float deltaX = 0, deltaY = 0;
    float prevX = 0, prevY = 0;
    uint8_t outside = 0;
    uint8_t leftDown = 0, middleDown = 0, rightDown = 0;
    uint8_t leftClicked = 0, middleClicked = 0, rightClicked = 0;
    uint8_t doubleClick = 0;
    int32_t wheel = 0;
};
extern InputState inputState;

using CursorCallback = void (*)();

void INP_OnKey(uint32_t virtualKey, int down);
void INP_OnChar(uint32_t character);
void INP_OnMouseButton(uint32_t message, const int64_t* lParam);
void INP_OnWheel(int direction);
void INP_UpdateMouse();
void INP_UpdateModifiers();
void INP_EndFrame();
void INP_ResetMouse();
void INP_InitCursors(CursorCallback callback);
