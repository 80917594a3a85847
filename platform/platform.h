// Our own thin layer in place of the Windows window, message and timing
// services. Only platform/ includes SDL; everything else talks to this.
#pragma once
#include <cstdint>
#include <functional>

namespace plat {

// A window message in the shape the game's window procedure handles.
struct Msg {
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// Starts SDL's video and timer services. Called by main before anything else.
bool Init();
bool IsInitialised();

// The one main window, created hidden and 1 x 1. Returns the handle or null.
void* CreateMainWindow(const char* title);
void* MainWindow();
// Underlying SDL_Window* of the main window (for the device layer).
void* MainSdlWindow();

// Takes the next waiting message (translated from SDL events, or one a test
// posted). PeekMsg returns false when nothing waits; WaitMsg blocks until a
// message arrives and returns false only when waiting is impossible.
bool PeekMsg(Msg& out);
bool WaitMsg(Msg& out);
// Waits up to ms milliseconds for a message (it stays queued for the next
// PeekMsg); true when one waits. Returns at once under a test clock, whose
// time does not pass while the program sleeps.
bool WaitForMsg(float ms);
// Queues a message as if the platform had produced it (tests, and the default
// handling that turns one message into another).
void PostMsg(const Msg& m);
// Drops every queued message.
void ClearMessages();
// Tests: called instead of blocking when WaitMsg would wait on an empty queue.
// The hook fills the message and returns true, or returns false to make
// WaitMsg give up.
void SetWaitHook(std::function<bool(Msg&)> hook);

// Tests of the whole program: raises the quit event (as SIGINT would) after the
// given real milliseconds, from SDL's timer thread. One such timer at a time:
// a second call replaces the first.
void PostQuitAfter(uint32_t ms);
// Removes the quit timer before it fires; true when one was still waiting.
bool CancelQuitAfter();

// Whether the main window has the keyboard focus.
bool HasKeyboardFocus();
// Tests can force the answer (-1 restores the real one).
void SetFocusOverride(int focus);

// The monotonic high-resolution clock behind the frame timer.
uint64_t GetCounter();
uint64_t GetFrequency();
// Tests replace the clock: counter in ticks of the given frequency.
void SetTestClock(std::function<uint64_t()> counter, uint64_t frequency);
void ClearTestClock();
// Milliseconds since start (the multimedia-timer stand-in).
uint32_t GetTickMs();

}  // namespace plat
