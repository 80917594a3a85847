// The drawing device: created once at start-up, switched between windowed
// and full screen by resets, recovered after loss; the window's size, style
// and placement; the per-frame clear, viewport and present.
#pragma once
#include <cstdint>

#include "platform/dev8.h"

struct DeviceState {
    Dev8System* d3d = nullptr;     // the display system; never released
    Dev8* device = nullptr;        // the device; never released
    Dev8DisplayMode desktop{};     // the desktop mode read at start-up
    Dev8Viewport viewport{};       // the viewport last set (read by the camera)
    uint8_t deviceLost = 0;        // from the start of each TestRestore until the device tests usable
    int32_t lostState = 0;         // last logged cooperative state: 0 usable, 1 lost, 2 not reset
    char cardName[512] = "No Card Found";
};
extern DeviceState deviceState;

// The window styles written into appWindow.style.
inline constexpr uint32_t DEV_STYLE_WINDOWED = 0x10CB0000u;    // visible, caption, system menu, min and max boxes
inline constexpr uint32_t DEV_STYLE_FULLSCREEN = 0x90080000u;  // pop-up, visible, system menu

bool DEV_Init();
bool DEV_Begin();
bool DEV_Reset(const char* from);
void DEV_Suspend();
bool TestRestore();
void SetToWindowed();
void DEV_ReleaseVolatile();
void DEV_ChooseWindowSize(int32_t desktopWidth, int32_t desktopHeight);
void DEV_SetWindowStyle(bool centre);
void DEV_LogCaps(const Dev8Caps* caps);
bool DEV_BeginScene();
void DEV_EndScene();
void DEV_SetViewport(int32_t width, int32_t height);
void DEV_Clear(int withDepth, int r, int g, int b);
void DEV_Present();
// The device reports itself lost (read by the window pump).
bool DEV_IsLost();
