// The pointer on a real X server: a private Xvfb, SDL's x11 driver, and the
// steering frame as the game runs it (message pump, mouse update, keeping
// the mouse inside). The X11 part runs in a fresh copy of this test program
// (a death-test child), so that SDL starts on x11 there whatever driver the
// other tests of this process use. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/window.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/input.h"
#include "platform/cursor.h"
#include "platform/platform.h"

extern char** environ;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr const char* kDisplayVar = "TSV_TEST_X11_DISPLAY";

int g_failures = 0;
void Check(bool ok, const char* what, double got, double want) {
    if (ok) return;
    ++g_failures;
    std::fprintf(stderr, "FAILED: %s: got %.3f, want %.3f\n", what, got, want);
}

SDL_Window* Window() { return (SDL_Window*)plat::MainSdlWindow(); }

// The pointer's place in window pixels, as the X server has it.
void PointerInWindow(int* x, int* y) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(Window(), &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
}

// One frame of play as far as the pointer goes: messages, the mouse update,
// and the rules keeping the steering mouse inside.
void SteeringFrame() {
    SDL_Delay(5);
    APP_PumpMessages();
    INP_UpdateMouse();
    if (appWindow.focus) INP_KeepMouseInside();
}

// Runs in the child: opens the game's window on the X server and steers.
int SteerOnX11(const char* display) {
    setenv("DISPLAY", display, 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!plat::Init() || std::string(SDL_GetCurrentVideoDriver()) != "x11") {
        std::fprintf(stderr, "FAILED: SDL did not start on x11 (%s)\n", SDL_GetError());
        return 2;
    }
    appConfig = AppConfig{};
    appConfig.windowed = 1;
    appConfig.width = kWidth;
    appConfig.height = kHeight;
    appWindow = AppWindow{};
    appWindow.active = 1;
    if (!APP_CreateWindow(nullptr)) return 2;
    SDL_Window* w = Window();
    SDL_SetWindowSize(w, kWidth, kHeight);
    SDL_SetWindowPosition(w, 100, 80);
    SDL_ShowWindow(w);
    INP_InitCursors(nullptr);
    for (int i = 0; i < 400 && SDL_GetKeyboardFocus() != w; ++i) {
        SDL_SetWindowInputFocus(w);
        SDL_Delay(5);
        APP_PumpMessages();
    }
    if (SDL_GetKeyboardFocus() != w) {
        std::fprintf(stderr, "FAILED: the window never got the keyboard focus\n");
        return 2;
    }

    // Steering from the middle: from the second frame on the pointer is confined.
    SDL_WarpMouseInWindow(w, kWidth / 2, kHeight / 2);
    for (int i = 0; i < 5; ++i) SteeringFrame();
    Check(appWindow.focus == 1, "focus", appWindow.focus, 1);
    Check(plat::CursorConfined(), "confined while steering", plat::CursorConfined(), 1);

    // The player's pointer drifts past 0.8 of the window: it is brought back
    // to 0.4 and the game reads it there, with no jump in the steering.
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(w, &wx, &wy);
    SDL_WarpMouseGlobal(wx + (int)(0.9f * kWidth), wy + kHeight / 2);
    float largestDelta = 0;
    for (int i = 0; i < 6; ++i) {
        SteeringFrame();
        if (i > 0) largestDelta = std::fmax(largestDelta, std::fabs(inputState.deltaX));
    }
    int px = 0, py = 0;
    PointerInWindow(&px, &py);
    Check(std::abs(px - (int)(0.4f * kWidth)) <= 2, "pointer x after the drift (pixels)", px, 0.4 * kWidth);
    APP_PumpMessages();
    INP_UpdateMouse();
    Check(std::fabs(inputState.mouseX - 0.4f) < 0.01f, "mouseX read after the drift", inputState.mouseX, 0.4);
    Check(largestDelta < 0.01f, "steering delta after the warp", largestDelta, 0);

    // Motion that SDL delivers is where the mouse is, even when the server's
    // pointer query has not caught up with it (absolute motion from input
    // injected by other clients is not always seen by that query).
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(w);
    e.motion.x = kWidth / 4;
    e.motion.y = kHeight / 2;
    SDL_PushEvent(&e);
    APP_PumpMessages();
    INP_UpdateMouse();
    Check(std::fabs(inputState.mouseX - 0.25f) < 0.01f, "mouseX after a motion event", inputState.mouseX, 0.25);
    return g_failures == 0 ? 0 : 1;
}

// A private X server on a display it picks itself (no clash with others).
struct Xvfb {
    pid_t pid = -1;
    std::string display;

    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, (char* const*)argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid = -1;
            close(fds[0]);
            return false;
        }
        char number[32] = {};
        size_t got = 0;
        pollfd p{fds[0], POLLIN, 0};
        while (got < sizeof number - 1 && poll(&p, 1, 10000) > 0) {
            const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
            if (n <= 0) break;
            got += (size_t)n;
            if (number[got - 1] == '\n') break;
        }
        close(fds[0]);
        if (got == 0) return false;
        display = ":" + std::string(number, number[got - 1] == '\n' ? got - 1 : got);
        return true;
    }
    ~Xvfb() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

}  // namespace

TEST(InputX11, TheSteeringPointerIsBroughtBackWhileConfined) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child copy re-runs this body: it finds the display its parent started.
    Xvfb server;
    const char* display = std::getenv(kDisplayVar);
    std::string own;
    if (!display) {
        if (!server.Start()) GTEST_SKIP() << "no Xvfb to run an X server";
        own = server.display;
        setenv(kDisplayVar, own.c_str(), 1);
        display = own.c_str();
    }
    EXPECT_EXIT(std::exit(SteerOnX11(display)), ::testing::ExitedWithCode(0), "");
    unsetenv(kDisplayVar);
}
