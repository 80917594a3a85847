// Keys reach the input record; the mouse and cursors come with the input module.
#include "app/input.h"

#include <cstring>

InputState inputState;

void INP_OnKey(uint32_t vk, int down) {
    // Both key arrays have 256 entries; a larger code would index past them.
    if (vk > 255) return;
    if (down) {
        inputState.held[vk] = 1;
        inputState.pressed[vk] = 1;
        // Enter (13), Shift (16) and Control (17) count as modifiers and are not reported as the
        // last key.
        if (vk != 13 && vk != 16 && vk != 17) inputState.lastKey = (int32_t)vk;
        inputState.heldKey = (int32_t)vk;
    } else {
        inputState.held[vk] = 0;
        // Releasing an older key changes nothing: press A, press B, release A, and heldKey is
        // still B.
        if (inputState.heldKey == (int32_t)vk) inputState.heldKey = 0;
    }
}

void INP_OnChar(uint32_t) {}
void INP_OnMouseButton(uint32_t, const int64_t*) {}
void INP_OnWheel(int) {}
void INP_UpdateMouse() {}

void INP_UpdateModifiers() {
    // Shift and Enter together give 1 | 4 = 5.
    inputState.modifiers = (inputState.held[16] ? 1 : 0) | (inputState.held[17] ? 2 : 0) |
                           (inputState.held[13] ? 4 : 0);
}

void INP_EndFrame() {
    std::memset(inputState.pressed, 0, sizeof inputState.pressed);
    inputState.lastKey = 0;
    inputState.fileChar = 0;
    inputState.textChar = 0;
}

void INP_ResetMouse() {}
void INP_InitCursors(CursorCallback) {}
