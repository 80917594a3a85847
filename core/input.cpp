/*
 * Gathers key, character and mouse messages as they arrive and turns them into values that hold
 * for a frame. Keys and characters go straight into inputState, while buttons, click position and
 * wheel wait in g until INP_UpdateMouse works out the frame's position, movement and clicks.
 * INP_EndFrame clears the per-frame key fields, so it must follow everything that reads them.
 * INP_KeepMouseInside leaves a flag by which the next INP_UpdateMouse knows that the mouse is
 * steering.
 */
#include "core/input.h"

#include <cmath>
#include <cstring>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/timer.h"
#include "core/winmsg.h"
#include "platform/dev8.h"

InputState inputState;
CursorState cursorState;

namespace {

struct Button {
    uint8_t raw = 0;      // down, from messages
    uint8_t latched = 0;  // went down since the last update
    uint8_t last = 0;     // down in the last frame
};

struct InputInternals {
    Button buttons[3];  // left, middle, right
    float clickX = 0, clickY = 0;
    uint8_t clickPending = 0;
    float doubleTimer = 0;
    // Set once an update without a left click has passed while doubleTimer runs.
    uint8_t quietFrame = 0;
    int32_t pendingWheel = 0;
    uint8_t warped = 0;
};
InputInternals g;

constexpr float kDoubleClickTime = 0.3f;
constexpr float kPositionLimit = 100000.0f;
constexpr int32_t kConfineInset = 2;

// NaN gives false too, as every comparison with it fails.
bool WithinLimit(float x, float y) {
    return x >= -kPositionLimit && x <= kPositionLimit && y >= -kPositionLimit && y <= kPositionLimit;
}

// Window pixels to fractions of the back buffer on screen.
void ToFraction(int32_t x, int32_t y, float* fx, float* fy) {
    float u = 0, v = 0;
    DEV8_WindowToBackBuffer(x, y, &u, &v);
    *fx = u;
    *fy = v;
}

// Fractions of the back buffer to window pixels: the mapping is a scale and
// an offset per axis, read back from two window points.
void ToWindow(float fx, float fy, int32_t* x, int32_t* y) {
    float u0, v0, u1, v1;
    ToFraction(0, 0, &u0, &v0);
    ToFraction(1000, 1000, &u1, &v1);
    // If pixel 0 maps to -0.125 and pixel 1000 to 1.125, du is 1.25 and the fraction 0.5 gives
    // 0.625 * 1000 / 1.25 = 500. A difference of 0 has no inverse, so that axis gives 0 instead of
    // a division by zero.
    const float du = u1 - u0, dv = v1 - v0;
    *x = du != 0 ? (int32_t)((fx - u0) * 1000.0f / du) : 0;
    *y = dv != 0 ? (int32_t)((fy - v0) * 1000.0f / dv) : 0;
}

// The result indexes InputInternals::buttons; for -1 *down is left untouched.
int ButtonOf(uint32_t message, bool* down) {
    switch (message) {
    case WM_LBUTTONDOWN: *down = true; return 0;
    case WM_LBUTTONUP: *down = false; return 0;
    case WM_MBUTTONDOWN: *down = true; return 1;
    case WM_MBUTTONUP: *down = false; return 1;
    case WM_RBUTTONDOWN: *down = true; return 2;
    case WM_RBUTTONUP: *down = false; return 2;
    default: return -1;
    }
}

struct CodeRange {
    uint16_t first, last;
};

// Every character a player may type (214 of them), as sorted inclusive ranges.
constexpr CodeRange TYPEABLE[] = {
    {0x0020, 0x0022}, {0x0024, 0x0024}, {0x0026, 0x0029}, {0x002B, 0x003B}, {0x003D, 0x003D},
    {0x003F, 0x005A}, {0x005C, 0x005C}, {0x005F, 0x005F}, {0x0061, 0x007A}, {0x00A1, 0x00A1},
    {0x00AB, 0x00AB}, {0x00BB, 0x00BB}, {0x00BF, 0x00CB}, {0x00CD, 0x00CF}, {0x00D1, 0x00D1},
    {0x00D3, 0x00D6}, {0x00D8, 0x00DC}, {0x00DF, 0x00EB}, {0x00ED, 0x00EF}, {0x00F1, 0x00F1},
    {0x00F3, 0x00F6}, {0x00F8, 0x00FC}, {0x00FF, 0x00FF}, {0x0132, 0x0133}, {0x0153, 0x0153},
    {0x0178, 0x0178}, {0x0401, 0x0401}, {0x0410, 0x044F}, {0x0451, 0x0451}, {0x2018, 0x2019},
    {0x201C, 0x201E}, {0x2026, 0x2026},
};

// Typeable characters that cannot stand in a file name.
constexpr uint16_t FILE_UNSAFE[] = {
    0x005C, 0x002F, 0x003A, 0x002A, 0x003F, 0x0022, 0x003C, 0x003E,
    0x007C, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E, 0x2026,
};

// Both ends of a range count: the first one admits 0x20 to 0x22, and 0x23 falls in the gap before
// 0x24.
bool IsTypeable(uint32_t code) {
    for (const CodeRange& r : TYPEABLE)
        if (code >= r.first && code <= r.last) return true;
    return false;
}

bool IsFileUnsafe(uint32_t code) {
    for (uint16_t c : FILE_UNSAFE)
        if (code == c) return true;
    return false;
}

}  // namespace

char16_t FNT_FilterChar(uint32_t code, bool allowFileUnsafe) {
    if (!IsTypeable(code)) return 0;
    if (!allowFileUnsafe && IsFileUnsafe(code)) return 0;
    // The cast loses nothing, since the highest code that IsTypeable lets through is 0x2026.
    return static_cast<char16_t>(code);
}

void INP_OnKey(uint32_t vk, int down) {
    // The key tables have 256 places, so a higher code would write past them.
    if (vk > 255) return;
    if (down) {
        inputState.held[vk] = 1;
        inputState.pressed[vk] = 1;
        // Enter, Shift and Ctrl are reported as modifiers, so Shift pressed after a letter leaves
        // that letter in lastKey.
        if (vk != 13 && vk != 16 && vk != 17) inputState.lastKey = (int32_t)vk;
        inputState.heldKey = (int32_t)vk;
    } else {
        inputState.held[vk] = 0;
        // Only the latest key clears this: with A and then B down, releasing A keeps B.
        if (inputState.heldKey == (int32_t)vk) inputState.heldKey = 0;
    }
}

// The last character of a frame wins, and one that may not be typed sets both fields to 0.
void INP_OnChar(uint32_t character) {
    inputState.fileChar = FNT_FilterChar(character, false);
    inputState.textChar = FNT_FilterChar(character, true);
}

void INP_OnMouseButton(uint32_t message, const int64_t* lParam) {
    bool down = false;
    const int b = ButtonOf(message, &down);
    if (b < 0) return;
    if (down) {
        // Capture lets the button-up message arrive even when the pointer has left the window, so
        // raw does not stay set.
        plat::CaptureMouse(true);
        g.buttons[b].raw = 1;
        g.buttons[b].latched = 1;
        const int64_t l = lParam ? *lParam : 0;
        float x, y;
        // Signed words: while the mouse is captured a press left of or above the
        // window gives a negative position, not one near 65535.
        ToFraction((int32_t)(int16_t)(l & 0xFFFF), (int32_t)(int16_t)((l >> 16) & 0xFFFF), &x, &y);
        // A press beyond the limit still counts as a button down, but its position is not used.
        if (WithinLimit(x, y)) {
            g.clickX = x;
            g.clickY = y;
            g.clickPending = 1;
        }
    } else {
        plat::CaptureMouse(false);
        g.buttons[b].raw = 0;
    }
    INP_UpdateCursor();
}

// Turns do not add up: several in one frame give a single step in the last direction.
void INP_OnWheel(int direction) { g.pendingWheel = direction > 0 ? 1 : -1; }

void INP_GetCursor(float* x, float* y) {
    int32_t cx = 0, cy = 0;
    plat::GetCursorPos(&cx, &cy);
    float fx, fy;
    ToFraction(cx, cy, &fx, &fy);
    if (x) *x = fx;
    if (y) *y = fy;
}

void INP_UpdateMouse() {
    InputState& s = inputState;
    INP_UpdateCursor();

    // Confined while the window has the focus and the game is full screen or
    // steering (the mouse was warped since the last update).
    const bool confine = appWindow.focus && (!appConfig.windowed || g.warped);
    // Repeated on each update while confining, but called to release only when the confinement is
    // still on.
    if (confine != plat::CursorConfined() || confine) plat::ConfineCursor(confine, kConfineInset);
    if (!g.warped) plat::EndRelativeMode();
    // The flag lasts for one update, so steering in a window must call INP_KeepMouseInside every
    // frame to stay confined.
    g.warped = 0;

    float x, y;
    INP_GetCursor(&x, &y);
    // A press reports the place where it happened, not where the pointer has moved since, so a
    // quick click hits what was under it.
    if (g.clickPending) {
        x = g.clickX;
        y = g.clickY;
        g.clickPending = 0;
    }
    // Leaves before the buttons and the wheel are taken over, so latched presses and a pending
    // turn wait for the next update.
    if (!WithinLimit(x, y) || std::isnan(x) || std::isnan(y)) return;

    s.outside = (x < 0 || x > 1 || y < 0 || y > 1) ? 1 : 0;
    s.mouseX = x;
    s.mouseY = y;

    uint8_t* downs[3] = {&s.leftDown, &s.middleDown, &s.rightDown};
    uint8_t* clicks[3] = {&s.leftClicked, &s.middleClicked, &s.rightClicked};
    for (int b = 0; b < 3; ++b) {
        Button& btn = g.buttons[b];
        // A press and release between two updates leave raw at 0 but latched at 1, so the short
        // click still shows as down for one frame. Holding the button gives one click only,
        // because last is then set.
        const uint8_t down = (btn.raw || btn.latched) ? 1 : 0;
        *downs[b] = down;
        *clicks[b] = (down && !btn.last) ? 1 : 0;
        btn.last = down;
        btn.latched = 0;
    }

    s.deltaX = x - s.prevX;
    s.deltaY = y - s.prevY;
    s.doubleClick = 0;
    s.prevX = x;
    s.prevY = y;

    // A second left click within the time, after a frame without one, is a
    // double click; the click after it starts a new count.
    if (g.doubleTimer > 0) {
        if (!s.leftClicked) {
            g.quietFrame = 1;
        } else if (g.quietFrame) {
            s.doubleClick = 1;
            g.doubleTimer = 0;
        }
        // With dt 0.125 the timer runs 0.3, 0.175, 0.05, -0.075, so the second click counts in the
        // second or third update after the first. After a double click it drops from 0 to below,
        // which still means stopped.
        g.doubleTimer -= frameTimer.dt;
    } else if (s.leftClicked) {
        g.doubleTimer = kDoubleClickTime;
        g.quietFrame = 0;
    }

    s.wheel = g.pendingWheel;
    g.pendingWheel = 0;
}

void INP_UpdateModifiers() {
    inputState.modifiers = (inputState.held[16] ? INP_SHIFT : 0) | (inputState.held[17] ? INP_CTRL : 0) |
                           (inputState.held[13] ? INP_ENTER : 0);
}

// held and heldKey stay, as they describe keys that are still down.
void INP_EndFrame() {
    std::memset(inputState.pressed, 0, sizeof inputState.pressed);
    inputState.lastKey = 0;
    inputState.fileChar = 0;
    inputState.textChar = 0;
}

// Buttons that are physically down are forgotten too and count again only after their next down
// message.
void INP_ResetMouse() {
    for (Button& b : g.buttons) b = Button{};
    g.clickPending = 0;
    g.doubleTimer = 0;
    g.quietFrame = 0;
    g.pendingWheel = 0;
    InputState& s = inputState;
    s.leftDown = s.middleDown = s.rightDown = 0;
    s.leftClicked = s.middleClicked = s.rightClicked = 0;
    s.doubleClick = 0;
    s.wheel = 0;
    plat::CaptureMouse(false);
}

void INP_KeepMouseInside() {
    if (!appWindow.focus) return;
    g.warped = 1;
    InputState& s = inputState;
    bool moved = false;
    // The jump goes past the middle to leave room in the direction of travel: 0.15 becomes 0.6, so
    // the mouse can move on by 0.4 before the next jump.
    auto keep = [&](float& v) {
        if (v < 0.2f) {
            v = 0.6f;
            moved = true;
        } else if (v > 0.8f) {
            v = 0.4f;
            moved = true;
        }
    };
    keep(s.mouseX);
    keep(s.mouseY);
    if (moved) {
        int32_t x, y;
        ToWindow(s.mouseX, s.mouseY, &x, &y);
        plat::WarpCursor(x, y);
        // The new position becomes the base of the next delta, so the jump is not taken for
        // movement. It is read back because whole pixels round it.
        INP_GetCursor(&s.prevX, &s.prevY);
    }
}

plat::Cursor* INP_LoadCursor(int32_t id) {
    plat::Cursor* c = plat::LoadCursor(id);
    return c ? c : plat::LoadCursor(0);
}

// The shapes must be loaded before the callback runs, since it picks among them.
void INP_InitCursors(CursorCallback callback) {
    plat::CursorInit();
    cursorState.arrow = plat::LoadCursor(0);
    cursorState.normal = INP_LoadCursor(129);
    cursorState.pressed = INP_LoadCursor(130);
    cursorState.callback = callback ? callback : INP_DefaultCursor;
    cursorState.callback();
}

void INP_UpdateCursor() {
    if (cursorState.cursorShown) {
        if (cursorState.callback) cursorState.callback();
    } else {
        INP_HideCursor();
    }
}

void INP_ShowCursor(bool show) {
    cursorState.cursorShown = show ? 1 : 0;
    INP_UpdateCursor();
}

void INP_SetCursor(plat::Cursor* cursor) { plat::SetCursor(cursor); }

// The position is tested first, so outside the picture the arrow shows even while a button is
// down.
void INP_DefaultCursor() {
    const InputState& s = inputState;
    if (s.outside)
        INP_SetCursor(cursorState.arrow);
    else if (s.leftDown || s.middleDown || s.rightDown)
        INP_SetCursor(cursorState.pressed);
    else
        INP_SetCursor(cursorState.normal);
}

// The cursor disappears only over the picture; outside it the arrow stays.
void INP_HideCursor() { INP_SetCursor(inputState.outside ? cursorState.arrow : nullptr); }

void INP_ResetForTests() {
    g = InputInternals{};
    inputState = InputState{};
    plat::EndRelativeMode();
    plat::ConfineCursor(false, 0);
}
