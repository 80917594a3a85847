// Keyboard and mouse input: window messages gathered into one record that
// stays stable during a frame, the cursor shape, and keeping the mouse inside
// the window while it steers the craft. Mouse positions are fractions of the
// back buffer's area on screen (a letterbox excluded).
#pragma once
#include <cstdint>

#include "platform/cursor.h"

// Bits of InputState::modifiers.
enum : int32_t { INP_SHIFT = 1, INP_CTRL = 2, INP_ENTER = 4 };

struct InputState {
    uint8_t held[256] = {};     // key is down
    uint8_t pressed[256] = {};  // key went down this frame
    int32_t lastKey = 0;        // last key pressed this frame other than Enter, Shift, Ctrl
    int32_t heldKey = 0;        // last key pressed while it is still held
    int32_t modifiers = 0;      // INP_SHIFT | INP_CTRL | INP_ENTER of this frame
    char16_t fileChar = 0;      // character typed this frame that may stand in a file name
    int32_t textChar = 0;       // any typeable character typed this frame
    float mouseX = 0, mouseY = 0;
    float deltaX = 0, deltaY = 0;
    float prevX = 0, prevY = 0;
    uint8_t outside = 0;  // the position is outside 0..1 in either axis
    uint8_t leftDown = 0, middleDown = 0, rightDown = 0;
    uint8_t leftClicked = 0, middleClicked = 0, rightClicked = 0;
    uint8_t doubleClick = 0;
    int32_t wheel = 0;  // +1 or -1 for a wheel turn since the last frame
};
extern InputState inputState;

using CursorCallback = void (*)();

// The cursor shapes and who chooses among them.
struct CursorState {
    plat::Cursor* arrow = nullptr;    // the system arrow
    plat::Cursor* normal = nullptr;   // the game's cursor (129)
    plat::Cursor* pressed = nullptr;  // the game's cursor while a button is down (130)
    CursorCallback callback = nullptr;
    uint8_t cursorShown = 1;
};
extern CursorState cursorState;

// Message side.
void INP_OnKey(uint32_t virtualKey, int down);
void INP_OnChar(uint32_t character);
void INP_OnMouseButton(uint32_t message, const int64_t* lParam);
void INP_OnWheel(int direction);

// Frame side.
void INP_UpdateMouse();
void INP_UpdateModifiers();
void INP_EndFrame();
void INP_ResetMouse();
void INP_GetCursor(float* x, float* y);
void INP_KeepMouseInside();

// Cursors.
void INP_InitCursors(CursorCallback callback);
plat::Cursor* INP_LoadCursor(int32_t id);
void INP_UpdateCursor();
void INP_ShowCursor(bool show);
void INP_SetCursor(plat::Cursor* cursor);
void INP_DefaultCursor();
void INP_HideCursor();

// The code when it may be typed (and, unless allowFileUnsafe, may stand in a
// file name); else 0.
char16_t FNT_FilterChar(uint32_t code, bool allowFileUnsafe);

// Tests: forget every button, timer and pending state.
void INP_ResetForTests();
