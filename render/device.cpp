// Placeholder device: nothing is created, so the application never becomes
// active and no frames run until the device module exists.
#include "render/device.h"

#include "app/app.h"

bool DEV_Init() { return true; }
bool DEV_Begin() { return false; }
bool DEV_Reset(const char*) { return false; }
void DEV_Suspend() {
    appWindow.active = 0;
    appWindow.renderReady = 0;
}
bool TestRestore() { return true; }
void SetToWindowed() {}
bool DEV_BeginScene() { return true; }
void DEV_EndScene() {}
void DEV_SetViewport(int32_t, int32_t) {}
void DEV_Clear(int, int, int, int) {}
void DEV_Present() {}
bool DEV_IsLost() { return false; }
