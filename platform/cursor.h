// The mouse cursor behind the input module: its position in window pixels,
// warping, confinement, capture, relative motion where warping is not
// possible, and the cursor shapes (the system arrow and the game's own two).
#pragma once
#include <cstdint>

namespace plat {

// A cursor shape. The record exists even where the system cannot show
// shapes (then the system's own cursor stands in).
struct Cursor {
    int32_t id = 0;       // 0 the system arrow, 129 the game's normal, 130 its pressed cursor
    void* sdl = nullptr;  // the system's cursor object, when one could be made
};

// Starts following the mouse (needs SDL video); safe to call repeatedly.
void CursorInit();
// The cursor shape for an id (0, 129, 130); null for an unknown id.
Cursor* LoadCursor(int32_t id);
// Shows the given shape; null hides the cursor over the window.
void SetCursor(Cursor* cursor);
// The id of the shape shown, or -1 while no cursor is shown (tests).
int32_t ShownCursorId();
// The RGBA pixels (32 x 32) of the game's cursor images; hot spot at 0, 0.
const uint32_t* CursorImage(int32_t id);

// The cursor position in window pixels (outside the window it may be
// negative or beyond the window's size).
void GetCursorPos(int32_t* x, int32_t* y);
// Moves the cursor to a window position. Where the system cannot warp, the
// game's position is moved instead and the mouse runs in relative mode, so
// that the same motion reaches the game.
void WarpCursor(int32_t x, int32_t y);
// Leaves relative mode (called when the game stops warping).
void EndRelativeMode();
bool InRelativeMode();
// Whether the system can move the cursor; tests can force the answer (-1 restores it).
bool CanWarp();
void SetCanWarpForTests(int32_t canWarp);
// Keeps the cursor inside the window less inset pixels on every side, or lets it go.
void ConfineCursor(bool on, int32_t inset);
bool CursorConfined();
// Keeps mouse events coming while a button is held outside the window.
void CaptureMouse(bool on);
// The window's size in window pixels (0 x 0 without a window).
void GetWindowSize(int32_t* width, int32_t* height);

}  // namespace plat
