// SDL behind the window, message and clock services.
#include "platform/platform.h"

#include <SDL.h>

#include <chrono>
#include <deque>
#include <thread>

#include "core/winmsg.h"
#include "platform/keys.h"

namespace plat {
namespace {

// Set once SDL_Init succeeds. While it is false no SDL events are read, but messages added with
// PostMsg can still be taken.
bool g_initialised = false;
SDL_Window* g_window = nullptr;
// Holds translated SDL events and posted messages together, handed out in order of arrival. It has
// no lock.
std::deque<Msg> g_queue;
std::function<bool(Msg&)> g_waitHook;
// -1 asks SDL for the focus, 0 forces "no" and a positive value forces "yes".
int g_focusOverride = -1;
std::function<uint64_t()> g_testCounter;
uint64_t g_testFrequency = 0;
// Stays non-zero after the timer has fired, until CancelQuitAfter clears it.
SDL_TimerID g_quitTimer = 0;

void Push(uint32_t message, uint64_t wParam, int64_t lParam) {
    g_queue.push_back(Msg{message, wParam, lParam});
}

// Turns one SDL event into zero or more window messages on the queue.
void Translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        // SIGINT and SIGTERM arrive as this: end the program as closing the window does.
        Push(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        // Events of other windows are dropped. Before the main window exists there is nothing to
        // compare with, so they pass.
        if (g_window && e.window.windowID != SDL_GetWindowID(g_window)) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED:
            Push(WM_MOVE, 0, MAKELPARAM_XY(e.window.data1, e.window.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            Push(WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The message carries no dimensions: lParam is 0, and the receiver has to get the size
            // elsewhere.
            Push(WM_SIZE, SIZE_RESTORED, 0);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            // The window is never left maximised: maximising asks for full screen.
            if (g_window) SDL_RestoreWindow(g_window);
            Push(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Push(WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Push(WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Push(WM_KILLFOCUS, 0, 0);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const uint32_t vk = ScancodeToVirtualKey(e.key.keysym.scancode);
        if (vk == 0) break;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        const bool down = e.type == SDL_KEYDOWN;
        // Alt, F10 and anything pressed with Alt held are system keys.
        const bool sys = alt || vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU || vk == VK_F10;
        int64_t lParam = alt ? KEY_ALT_FLAG : 0;
        // Bit 30 marks a repeat from a held key, as in Windows key messages.
        if (e.key.repeat) lParam |= 1ll << 30;
        // Alt+A gives WM_SYSKEYDOWN with KEY_ALT_FLAG, while F10 alone gives it without the flag.
        // The Alt keys are also tested by number because their own release can arrive with the
        // modifier already cleared.
        if (sys)
            Push(down ? WM_SYSKEYDOWN : WM_SYSKEYUP, vk, lParam);
        else
            Push(down ? WM_KEYDOWN : WM_KEYUP, vk, lParam);
        break;
    }
    case SDL_TEXTINPUT: {
        // UTF-8 to UTF-16 units, one character message each.
        const unsigned char* s = (const unsigned char*)e.text.text;
        while (*s) {
            uint32_t cp = 0;
            int extra = 0;
            if (*s < 0x80) { cp = *s; extra = 0; }
            else if ((*s & 0xE0) == 0xC0) { cp = *s & 0x1F; extra = 1; }
            else if ((*s & 0xF0) == 0xE0) { cp = *s & 0x0F; extra = 2; }
            else if ((*s & 0xF8) == 0xF0) { cp = *s & 0x07; extra = 3; }
            else { ++s; continue; }
            ++s;
            bool bad = false;
            for (int i = 0; i < extra; ++i) {
                // The offending byte is not consumed, so it is decoded afresh as a possible first
                // byte. The terminating zero also fails this test, which keeps a cut-off sequence
                // from running past the end of the text.
                if ((*s & 0xC0) != 0x80) { bad = true; break; }
                cp = (cp << 6) | (*s & 0x3F);
                ++s;
            }
            if (bad) continue;
            if (cp < 0x10000) {
                Push(WM_CHAR, cp, 0);
            } else if (cp <= 0x10FFFF) {
                // Characters above 0xFFFF become a surrogate pair. For 0x1F600 the remainder is
                // 0xF600: its upper bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
                cp -= 0x10000;
                Push(WM_CHAR, 0xD800 + (cp >> 10), 0);
                Push(WM_CHAR, 0xDC00 + (cp & 0x3FF), 0);
            }
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t msg = 0;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: break;  // extra buttons are not used
        }
        if (msg) Push(msg, 0, MAKELPARAM_XY(e.button.x, e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        // Horizontal-only wheel events have no vertical meaning: ignore them.
        if (e.wheel.y == 0) break;
        int y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        // Each event counts as one notch of 120 whatever its size, so y = 3 and y = 1 give the
        // same message.
        const int16_t delta = (int16_t)(y > 0 ? 120 : -120);
        // The delta sits in bits 16 to 31. Going through uint16_t stops the sign from spreading
        // upwards: -120 becomes 0xFF88 and wParam 0xFF880000.
        Push(WM_MOUSEWHEEL, (uint64_t)(uint16_t)delta << 16, 0);
        break;
    }
    default:
        break;
    }
}

void PumpSdl() {
    if (!g_initialised) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

}  // namespace

bool Init() {
    if (g_initialised) return true;
    // Keeps SDL's own signal handlers on, which turn SIGINT and SIGTERM into SDL_QUIT. The hint
    // has to be set before SDL_Init, where the handlers are installed.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return false;
    }
    g_initialised = true;
    return true;
}

bool IsInitialised() { return g_initialised; }

void* CreateMainWindow(const char* title) {
    // A second call returns the existing window and ignores the new title.
    if (g_window) return g_window;
    if (!g_initialised) return nullptr;
    g_window = SDL_CreateWindow(title, 0, 0, 1, 1,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_OPENGL);
    if (g_window) SDL_SetWindowMinimumSize(g_window, 100, 100);
    return g_window;
}

void* MainWindow() { return g_window; }
void* MainSdlWindow() { return g_window; }

bool PeekMsg(Msg& out) {
    // SDL is polled only once the queue has run dry, and then all its pending events are
    // translated in one go.
    if (g_queue.empty()) PumpSdl();
    if (g_queue.empty()) return false;
    out = g_queue.front();
    g_queue.pop_front();
    return true;
}

// Loops because an SDL event may translate to no message at all. A hook replaces the blocking
// wait, and its message goes straight to the caller without passing through the queue.
bool WaitMsg(Msg& out) {
    for (;;) {
        if (PeekMsg(out)) return true;
        if (g_waitHook) {
            if (!g_waitHook(out)) return false;
            return true;
        }
        if (!g_initialised) return false;
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) return false;
        Translate(e);
    }
}

bool WaitForMsg(float ms) {
    if (!g_queue.empty()) return true;
    if (g_testCounter || !g_initialised) return false;
    // A sleeping thread wakes late on a busy machine: the last millisecond
    // is left to the caller's polling, so that the wait ends on time.
    const float sleep = ms - 1.0f;
    // Written as a negation so that a NaN wait also returns at once.
    if (!(sleep > 0)) return false;
    // Whole milliseconds in SDL's wait, which wakes for any event; the
    // fraction after them in a plain sleep.
    const int whole = (int)sleep;
    SDL_Event e;
    if (whole > 0 && SDL_WaitEventTimeout(&e, whole)) {
        Translate(e);
        return true;
    }
    // A wait of 3.5 ms leaves 2.5 to sleep: 2 ms in SDL's wait above, then 500 microseconds here.
    std::this_thread::sleep_for(std::chrono::microseconds((int64_t)((sleep - (float)whole) * 1000.0f)));
    return !g_queue.empty();
}

void PostMsg(const Msg& m) { g_queue.push_back(m); }
void ClearMessages() { g_queue.clear(); }
void SetWaitHook(std::function<bool(Msg&)> hook) { g_waitHook = std::move(hook); }

void PostQuitAfter(uint32_t ms) {
    // Removing the earlier timer first keeps at most one pending.
    CancelQuitAfter();
    g_quitTimer = SDL_AddTimer(
        ms,
        [](uint32_t, void*) -> uint32_t {
            // This runs on SDL's timer thread, so it goes through SDL's thread-safe event queue
            // and leaves g_queue alone. Returning 0 stops the timer from repeating.
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            return 0;
        },
        nullptr);
}

bool CancelQuitAfter() {
    if (!g_quitTimer) return false;
    // A timer that has fired is gone already and is not found.
    const bool waiting = SDL_RemoveTimer(g_quitTimer) == SDL_TRUE;
    g_quitTimer = 0;
    return waiting;
}

bool HasKeyboardFocus() {
    if (g_focusOverride >= 0) return g_focusOverride != 0;
    if (!g_initialised || !g_window) return false;
    return SDL_GetKeyboardFocus() == g_window;
}

void SetFocusOverride(int focus) { g_focusOverride = focus; }

uint64_t GetCounter() {
    // GetCounter and GetFrequency switch to the test clock on the same condition, so ticks and
    // frequency come from the same clock.
    if (g_testCounter) return g_testCounter();
    return SDL_GetPerformanceCounter();
}

uint64_t GetFrequency() {
    if (g_testCounter) return g_testFrequency;
    return SDL_GetPerformanceFrequency();
}

void SetTestClock(std::function<uint64_t()> counter, uint64_t frequency) {
    g_testCounter = std::move(counter);
    g_testFrequency = frequency;
}

void ClearTestClock() {
    g_testCounter = nullptr;
    g_testFrequency = 0;
}

// With a test clock, 5000 ticks at frequency 2000 give 2500 ms. The 32-bit result wraps after
// about 49.7 days, so compare times by unsigned subtraction.
uint32_t GetTickMs() {
    // A test clock with frequency 0 counts milliseconds directly.
    if (g_testCounter)
        return g_testFrequency ? (uint32_t)(g_testCounter() * 1000 / g_testFrequency) : (uint32_t)g_testCounter();
    return SDL_GetTicks();
}

}  // namespace plat
