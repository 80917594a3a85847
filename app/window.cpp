/*
 * Creates the one window, pumps its messages and turns them into input calls and changes to the
 * shared appWindow state. APP_PumpMessages offers each message to the accelerator table first;
 * what the table does not take goes to APP_WndProc, and what that does not finish goes to
 * APP_DefWindowProc. Closing is a flag, not a teardown: the handlers set appWindow.quit and the
 * main loop acts on it. The active and focus flags set here decide whether frames run and whether
 * the pump waits.
 */
#include "app/window.h"

#include "audio/sound.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/input.h"
#include "core/winmsg.h"
#include "render/device.h"
#include "ui/skin.h"

namespace {

// The accelerator table: F1 and F2 are consumed, Alt+F4 quits.
const Accelerator kAccelerators[] = {
    {VK_F1, false, CMD_F1},
    {VK_F2, false, CMD_F2},
    {VK_F4, true, CMD_ALT_F4},
};
constexpr int kAcceleratorCount = sizeof kAccelerators / sizeof kAccelerators[0];

}  // namespace

const void* APP_LoadAccelerators() { return kAccelerators; }

bool APP_TranslateAccelerator(const void* accelerators, const plat::Msg& m) {
    // A null or foreign table matches nothing.
    if (accelerators != kAccelerators) return false;
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    // Alt has to match exactly, so Alt+F1 is not taken as F1, and F4 without Alt stays an ordinary
    // key.
    const bool alt = (m.lParam & KEY_ALT_FLAG) != 0;
    for (int i = 0; i < kAcceleratorCount; ++i) {
        const Accelerator& a = kAccelerators[i];
        if (a.key == m.wParam && a.alt == alt) {
            // Sent straight to the window procedure, not queued, so the command has taken effect
            // by the time this returns.
            APP_WndProc(appWindow.window, WM_COMMAND, a.command, 0);
            return true;
        }
    }
    return false;
}

// Alt+F4 takes two steps through the queue: the key posts SC_CLOSE, which comes back through
// APP_WndProc to here and posts WM_CLOSE, and that sets quit.
int64_t APP_DefWindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
    (void)lParam;
    switch (message) {
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window even before the accelerators are loaded.
        if (wParam == VK_F4 && (lParam & KEY_ALT_FLAG)) plat::PostMsg({WM_SYSCOMMAND, SC_CLOSE, 0});
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved by Windows and must be masked off
        // before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) plat::PostMsg({WM_CLOSE, 0, 0});
        return 0;
    default:
        return 0;
    }
}

bool APP_CreateWindow(void* instance) {
    appWindow.instance = instance;
    if (appWindow.quit) return false;
    // A second call keeps the existing window.
    if (!appWindow.window) {
        // Created tiny and hidden; the device code sizes, styles and shows it.
        appWindow.exStyle = 0;
        appWindow.style = 0x80000000u;  // WS_POPUP
        appWindow.window = plat::CreateMainWindow(APP_PRODUCT_NAME);
    }
    return true;
}

void APP_PumpMessages() {
    SKIN_RandomiseWindowTexture();
    // Worked out afresh on each pump, so a focus cleared by a handler lasts only until the next
    // call, unless the window is inactive by then.
    appWindow.focus = (plat::HasKeyboardFocus() && !DEV_IsLost() && appWindow.active) ? 1 : 0;
    plat::Msg m;
    for (;;) {
        bool got;
        // While minimised the pump waits for the next message, so no frames
        // run; it never waits once the program has been told to quit.
        if (appWindow.active || appWindow.quit)
            got = plat::PeekMsg(m);
        else
            got = plat::WaitMsg(m);
        // An empty queue ends the pump, which lets the main loop go on to its frame.
        if (!got || m.message == WM_QUIT) return;
        if (appWindow.accelerators && APP_TranslateAccelerator(appWindow.accelerators, m)) continue;
        APP_WndProc(appWindow.window, m.message, m.wParam, m.lParam);
    }
}

int64_t APP_WndProc(void* window, uint32_t message, uint64_t wParam, int64_t lParam) {
    (void)window;
    switch (message) {
    case WM_MOVE:
        appWindow.windowX = (int32_t)(uint16_t)(lParam & 0xFFFF);
        appWindow.windowY = (int32_t)(uint16_t)((lParam >> 16) & 0xFFFF);
        break;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) {
            appWindow.active = 0;
            appWindow.focus = 0;
            // The main loop stops updating sound once active is 0, so the loss of focus has to be
            // passed on here.
            SND_Update();
        } else {
            appWindow.active = 1;
        }
        break;
    case WM_CLOSE:
        appWindow.quit = 1;
        return 0;
    case WM_GETMINMAXINFO:
        // The platform window carries its 100 x 100 minimum size from creation.
        break;
    case WM_KEYDOWN:
        INP_OnKey((uint32_t)wParam, 1);
        return 0;
    case WM_KEYUP:
        INP_OnKey((uint32_t)wParam, 0);
        return 0;
    case WM_CHAR:
        INP_OnChar((uint32_t)wParam);
        break;
    case WM_COMMAND:
        if ((wParam & 0xFFFF) == CMD_ALT_F4) appWindow.quit = 1;
        break;
    case WM_SYSCOMMAND:
        // Maximising a windowed game switches it to full screen and saves that choice. Returning 1
        // keeps the command from APP_DefWindowProc.
        if (wParam == SC_MAXIMIZE) {
            if (appConfig.windowed) {
                appConfig.windowed = 0;
                DEV_Reset("Maximize");
                CFG_WriteSettings();
            }
            return 1;
        }
        if (wParam == SC_MAXIMIZE_CAPTION) return 1;
        if (wParam == SC_SYSMENU_CLICK) {
            appWindow.focus = 0;
            SND_Update();
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        INP_OnMouseButton(message, &lParam);
        break;
    case WM_MOUSEWHEEL:
        // The high word is a signed distance, so it needs the 16-bit cast: 0xFF88 is -120 and
        // gives -1. Only the direction is passed on.
        INP_OnWheel((int16_t)((wParam >> 16) & 0xFFFF) > 0 ? 1 : -1);
        break;
    case WM_ENTERSIZEMOVE:
        appWindow.focus = 0;
        SND_Update();
        break;
    default:
        break;
    }
    return APP_DefWindowProc(message, wParam, lParam);
}
