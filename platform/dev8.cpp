/*
 * Keeps the program's current display system and device as unowned pointers, creating the GL
 * system on first request unless another was set.
 */
#include "platform/dev8.h"

#include "core/config.h"

namespace {
Dev8System* g_system = nullptr;
bool g_systemChosen = false;
Dev8* g_device = nullptr;
}  // namespace

Dev8System* DEV8_GetSystem() {
    if (!g_systemChosen) {
        g_systemChosen = true;
        g_system = DEV8_CreateGLSystem();
    }
    return g_system;
}

void DEV8_SetSystem(Dev8System* system) {
    // Null goes back to the default (the GL system, made when next asked for).
    g_systemChosen = system != nullptr;
    g_system = system;
}

Dev8* DEV8_Get() { return g_device; }
void DEV8_Set(Dev8* device) { g_device = device; }

bool DEV8_WindowToBackBuffer(int32_t x, int32_t y, float* fx, float* fy) {
    // Reads the pointer directly, because DEV8_GetSystem would create the GL system just to map a
    // point.
    if (g_systemChosen && g_system) return g_system->WindowToBackBuffer(x, y, fx, fy);
    const float u = appConfig.width > 0 ? (float)x / (float)appConfig.width : 0.0f;
    const float v = appConfig.height > 0 ? (float)y / (float)appConfig.height : 0.0f;
    if (fx) *fx = u;
    if (fy) *fy = v;
    // The upper edge is outside: at width 640, x = 639 passes but 640 gives 1.
    return u >= 0 && u < 1 && v >= 0 && v < 1;
}
