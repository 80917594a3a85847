#include "platform/cursor.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/platform.h"

namespace plat {
namespace {

bool g_watching = false;
int32_t g_x = 0, g_y = 0;  // the last known position in window pixels
bool g_relative = false;
bool g_captured = false;  // a button is held: the window takes every motion
int32_t g_canWarpOverride = -1;
bool g_confined = false;
int32_t g_shownId = 0;
bool g_shown = true;

Cursor g_cursors[3] = {{0, nullptr}, {129, nullptr}, {130, nullptr}};
bool g_made[3] = {false, false, false};
uint32_t g_images[2][32 * 32];
bool g_imagesDrawn = false;

SDL_Window* Window() { return (SDL_Window*)MainSdlWindow(); }

int Follow(void*, SDL_Event* e) {
    if (e->type == SDL_MOUSEMOTION) {
        if (g_relative) {
            g_x += e->motion.xrel;
            g_y += e->motion.yrel;
        } else {
            g_x = e->motion.x;
            g_y = e->motion.y;
        }
    } else if ((e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) && !g_relative) {
        g_x = e->button.x;
        g_y = e->button.y;
    }
    return 1;
}

// Whether the system reports the pointer position outside the window.
bool GlobalPositionWorks() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "windows") == 0 ||
                      std::strcmp(driver, "cocoa") == 0);
}

// The game's arrow, drawn once: a light body with a dark rim, blue-white for
// the normal cursor and amber for the pressed one.
void DrawImages() {
    if (g_imagesDrawn) return;
    g_imagesDrawn = true;
    const float px[] = {0, 0, 6, 10, 13, 9, 16};
    const float py[] = {0, 22, 17, 26, 25, 16, 16};
    const int n = 7;
    auto inside = [&](float x, float y) {
        bool in = false;
        for (int i = 0, j = n - 1; i < n; j = i++)
            if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
        return in;
    };
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const float cx = x + 0.5f, cy = y + 0.5f;
                uint32_t pixel = 0;
                if (inside(cx, cy)) {
                    const float t = cy / 26.0f;
                    const int r = k ? 255 : (int)(200 + 55 * (1 - t));
                    const int g = k ? (int)(200 - 60 * t) : (int)(230 + 25 * (1 - t));
                    const int b = k ? 40 : 255;
                    pixel = 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
                } else if (inside(cx - 1, cy) || inside(cx + 1, cy) || inside(cx, cy - 1) || inside(cx, cy + 1) ||
                           inside(cx - 1, cy - 1) || inside(cx + 1, cy + 1)) {
                    pixel = 0xFF101018u;
                }
                g_images[k][y * 32 + x] = pixel;
            }
}

}  // namespace

void CursorInit() {
    if (g_watching || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_AddEventWatch(Follow, nullptr);
    g_watching = true;
}

const uint32_t* CursorImage(int32_t id) {
    DrawImages();
    if (id == 129) return g_images[0];
    if (id == 130) return g_images[1];
    return nullptr;
}

Cursor* LoadCursor(int32_t id) {
    const int slot = id == 0 ? 0 : id == 129 ? 1 : id == 130 ? 2 : -1;
    if (slot < 0) return nullptr;
    Cursor& c = g_cursors[slot];
    if (!g_made[slot] && SDL_WasInit(SDL_INIT_VIDEO)) {
        g_made[slot] = true;
        if (slot == 0) {
            c.sdl = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        } else {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom((void*)CursorImage(id), 32, 32, 32, 32 * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
            if (s) {
                c.sdl = SDL_CreateColorCursor(s, 0, 0);
                SDL_FreeSurface(s);
            }
        }
        SDL_ClearError();
    }
    return &c;
}

void SetCursor(Cursor* cursor) {
    if (!cursor) {
        g_shown = false;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    g_shown = true;
    g_shownId = cursor->id;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (cursor->sdl) SDL_SetCursor((SDL_Cursor*)cursor->sdl);
    else SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
}

int32_t ShownCursorId() { return g_shown ? g_shownId : -1; }

void GetCursorPos(int32_t* x, int32_t* y) {
    CursorInit();
    int32_t cx = g_x, cy = g_y;
    SDL_Window* w = Window();
    // The window's own motion events give the position while the pointer is
    // over it or captured by it; the system's global pointer state is asked
    // only for a pointer outside. (X11 refreshes that state from raw device
    // motion only, so it lags behind a grab or a warp of the pointer.)
    const bool tracked = g_captured || SDL_GetMouseFocus() == w;
    if (!g_relative && !tracked && w && SDL_WasInit(SDL_INIT_VIDEO) && GlobalPositionWorks()) {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(w, &wx, &wy);
        cx = gx - wx;
        cy = gy - wy;
    }
    if (x) *x = cx;
    if (y) *y = cy;
}

bool CanWarp() {
    if (g_canWarpOverride >= 0) return g_canWarpOverride != 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return !(driver && std::strcmp(driver, "wayland") == 0);
}

void SetCanWarpForTests(int32_t canWarp) { g_canWarpOverride = canWarp; }

void WarpCursor(int32_t x, int32_t y) {
    CursorInit();
    g_x = x;
    g_y = y;
    SDL_Window* w = Window();
    if (CanWarp()) {
        if (w && SDL_WasInit(SDL_INIT_VIDEO)) {
            // SDL does not warp the pointer of a window whose mouse rect is
            // set (on X11 its pointer barriers stay and the warp is dropped),
            // so the confinement is lifted for the warp and set again.
            const SDL_Rect* rect = SDL_GetWindowMouseRect(w);
            const SDL_Rect kept = rect ? *rect : SDL_Rect{};
            if (rect) SDL_SetWindowMouseRect(w, nullptr);
            SDL_WarpMouseInWindow(w, x, y);
            if (rect) SDL_SetWindowMouseRect(w, &kept);
            SDL_ClearError();
        }
        return;
    }
    if (!g_relative) {
        g_relative = true;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_TRUE);
    }
}

void EndRelativeMode() {
    if (!g_relative) return;
    g_relative = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        // Put the system cursor where the game's position is.
        if (SDL_Window* w = Window()) SDL_WarpMouseInWindow(w, g_x, g_y);
    }
}

bool InRelativeMode() { return g_relative; }

void ConfineCursor(bool on, int32_t inset) {
    g_confined = on;
    SDL_Window* w = Window();
    if (!w || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        SDL_Rect r{inset, inset, width - 2 * inset, height - 2 * inset};
        if (r.w < 1) r.w = 1;
        if (r.h < 1) r.h = 1;
        SDL_SetWindowMouseRect(w, &r);
    } else {
        SDL_SetWindowMouseRect(w, nullptr);
    }
    SDL_ClearError();
}

bool CursorConfined() { return g_confined; }

void CaptureMouse(bool on) {
    g_captured = on;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
        SDL_ClearError();
    }
}

void GetWindowSize(int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    if (SDL_Window* win = Window()) SDL_GetWindowSize(win, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

}  // namespace plat
