/*
 * Creates the drawing device and keeps it matched to the window settings. DEV_Init comes first: it
 * fills the shared deviceState with the display system, the desktop mode and a small windowed
 * device, which DEV_Begin then resets to the configured size. Later changes of mode and recovery
 * from loss also go through DEV_Reset, which keeps appWindow.active and renderReady at 0 while it
 * works. TestRestore polls for loss and resets when the device asks for it. The scene, clear and
 * present calls do nothing without a device.
 */
#include "render/device.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/log.h"
#include "core/timer.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "render/quads.h"
#include "render/renderstate.h"

DeviceState deviceState;

namespace {

// The present parameters shared by creation and every reset.
Dev8PresentParams BaseParams(uint32_t width, uint32_t height) {
    // The desktop format must have been read before this is called. Buffer count, swap effect and
    // the windowed flag are left to the caller.
    Dev8PresentParams p;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = deviceState.desktop.Format;
    p.DeviceWindow = appWindow.window;
    p.EnableAutoDepthStencil = true;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return p;
}

// The back buffer cannot be larger than the largest texture the device
// makes: a larger WIDTH or HEIGHT is brought down to it, and the log names
// the setting.
void HoldSizeToDevice(const char* key, int32_t& size, uint32_t largest) {
    // A limit of 0 is taken as no limit. One above 0x7FFFFFFF would turn negative in the cast, and
    // every size would then seem too large.
    if (largest == 0 || largest > 0x7FFFFFFFu || size <= (int32_t)largest) return;
    LOG_Write("DEV_Reset : %s %d is larger than the device can make; %d is used", key, size, (int)largest);
    // size refers to the setting itself, so later readers of appConfig see the reduced value.
    size = (int32_t)largest;
}

}  // namespace

// Each failure before the device exists is reported as fatal and returns false; after that,
// unreadable caps are only logged.
bool DEV_Init() {
    deviceState.d3d = DEV8_GetSystem();
    if (!deviceState.d3d) {
        APP_FatalError("%s requires OpenGL 3.3 or above.", APP_PRODUCT_NAME);
        return false;
    }
    DevResult hr = deviceState.d3d->GetAdapterDisplayMode(&deviceState.desktop);
    if (DEV_FAILED(hr)) {
        APP_FatalError("DEV_Init : Could read the display mode.(%s)", APP_DXErrorString(hr));
        return false;
    }
    LOG_NewLine();
    LOG_Write("Desktop : %d/%d/%d (Refresh %d)", (int)deviceState.desktop.Width, (int)deviceState.desktop.Height,
              (int)deviceState.desktop.Format, (int)deviceState.desktop.RefreshRate);

    Dev8AdapterIdentifier id;
    hr = deviceState.d3d->GetAdapterIdentifier(&id);
    if (DEV_FAILED(hr)) {
        APP_FatalError("DEV_Init : Could not get the adpater info.(%s)", APP_DXErrorString(hr));
        return false;
    }
    // Ends both strings by force before they are printed with %s, in case a name filled its whole
    // buffer.
    id.Description[sizeof id.Description - 1] = 0;
    id.Driver[sizeof id.Driver - 1] = 0;
    // An empty description leaves the default card name in place.
    if (id.Description[0]) std::snprintf(deviceState.cardName, sizeof deviceState.cardName, "%s", id.Description);
    LOG_Write("Testing Device : '%s'", deviceState.cardName);
    LOG_Write("Driver : '%s'", id.Driver);

    // This size serves only to create the device; DEV_Begin resets it to the configured one.
    Dev8PresentParams p = BaseParams(640, 480);
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    p.Windowed = true;
    Dev8* device = nullptr;
    hr = deviceState.d3d->CreateDevice(appWindow.window, p, &device);
    // Success with a null device counts as failure too, and DEV_E_FAIL then replaces the success
    // code in the message.
    if (DEV_FAILED(hr) || !device) {
        APP_FatalError("Could not create the OpenGL device. (%s)", APP_DXErrorString(DEV_FAILED(hr) ? hr : DEV_E_FAIL));
        return false;
    }
    deviceState.device = device;
    DEV8_Set(device);

    Dev8Caps caps;
    hr = device->GetDeviceCaps(&caps);
    if (DEV_FAILED(hr)) LOG_Write("DEV_Init : Could not read device caps.(%s)", APP_DXErrorString(hr));
    else DEV_LogCaps(&caps);

    // A new device has its own starting state, so anything remembered about earlier settings must
    // be forgotten or needed changes could be skipped.
    RS_ResetCache();
    QUAD_ResetRHW();
    return true;
}

bool DEV_Begin() {
    if (!deviceState.device) return false;
    if (appConfig.windowed) return DEV_Reset("DEV_Begin : Windowed");
    // The windowed pass places a normal window first; the configured size is
    // put back so that full screen uses it even if that pass changed it.
    const int32_t width = appConfig.width, height = appConfig.height;
    appConfig.windowed = 1;
    // The result is ignored, because the full-screen reset below decides the outcome.
    DEV_Reset("DEV_Begin : FullScreen (W)");
    // The windowed pass can shrink the size: 1920 by 1080 on a desktop of that same size does not
    // fit as a window and becomes 800 by 600.
    appConfig.width = width;
    appConfig.height = height;
    appConfig.windowed = 0;
    return DEV_Reset("DEV_Begin : FullScreen (F)");
}

// Settles the size, releases what cannot survive, resets the device, then rebuilds cached state
// and places the window. The size and mode come from appConfig, so callers change that first; from
// only labels the messages.
bool DEV_Reset(const char* from) {
    appWindow.active = 0;
    appWindow.renderReady = 0;
    Dev8Caps caps;
    // Device limits are applied before the window size is chosen, so that choice starts from a
    // size the device can make.
    if (deviceState.device && !DEV_FAILED(deviceState.device->GetDeviceCaps(&caps))) {
        HoldSizeToDevice("WIDTH", appConfig.width, caps.MaxTextureWidth);
        HoldSizeToDevice("HEIGHT", appConfig.height, caps.MaxTextureHeight);
    }
    DEV_ChooseWindowSize((int32_t)deviceState.desktop.Width, (int32_t)deviceState.desktop.Height);
    SND_Update();
    TIMER_Resync();
    // Must come before Reset: under Direct3D 8 rules, resources that do not survive a reset have
    // to be released first.
    DEV_ReleaseVolatile();

    Dev8PresentParams p = BaseParams((uint32_t)appConfig.width, (uint32_t)appConfig.height);
    if (appConfig.windowed) {
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
        p.Windowed = true;
    } else {
        p.BackBufferCount = 0;
        p.SwapEffect = D3DSWAPEFFECT_FLIP;
        p.Windowed = false;
        // Zero asks for the default refresh rate and presentation interval.
        p.FullScreenRefreshRateInHz = 0;
        p.FullScreenPresentationInterval = 0;
    }
    // A missing device takes the same path as a failed reset.
    const DevResult hr = deviceState.device ? deviceState.device->Reset(p) : DEV_E_FAIL;
    if (DEV_FAILED(hr)) {
        // A failure in normal running returns here with active and renderReady still 0, so drawing
        // stays off. While quitting it is only logged, the remaining steps run, and the final
        // return still gives false.
        if (!appWindow.quit) {
            APP_FatalError("DEV_Reset (from %s) : Could not reset the OpenGL device. (%s)", from ? from : "",
                           APP_DXErrorString(hr));
            return false;
        }
        LOG_Write("DEV_Reset (from %s) : Could not reset the OpenGL device. (%s)", from ? from : "",
                  APP_DXErrorString(hr));
    }
    // The reset puts device state back to its defaults, so the caches have to follow before
    // anything draws.
    RS_ResetCache();
    MTL_DeviceReset();
    DEV_SetWindowStyle(true);
    INP_ResetMouse();
    // Raised last, once the device, the caches and the window agree again.
    appWindow.active = 1;
    appWindow.renderReady = 1;
    return !DEV_FAILED(hr);
}

void DEV_Suspend() {
    appWindow.active = 0;
    appWindow.renderReady = 0;
}

// Raises deviceLost at the start and clears it only when the device tests usable, so every early
// return leaves it set. lostState holds the state last logged, so repeated polling writes one line
// per change.
bool TestRestore() {
    deviceState.deviceLost = 1;
    if (!deviceState.device) return false;
    const DevResult hr = deviceState.device->TestCooperativeLevel();
    if (hr == D3DERR_DEVICELOST) {
        if (deviceState.lostState != 1) {
            LOG_Write("TestCooperativeLevel = D3DERR_DEVICELOST");
            deviceState.lostState = 1;
        }
        return false;
    }
    if (hr == D3DERR_DEVICENOTRESET) {
        if (deviceState.lostState != 2) {
            LOG_Write("TestCooperativeLevel = D3DERR_DEVICENOTRESET");
            deviceState.lostState = 2;
        }
        // Returns false even if this reset succeeds; a later call has to find the device usable
        // before deviceLost clears.
        DEV_Reset("TestRestore : Device Not Reset");
        return false;
    }
    // Other failures are not logged and leave lostState as it was.
    if (DEV_FAILED(hr)) return false;
    if (deviceState.lostState != 0) {
        LOG_Write("TestCooperativeLevel = S_OK");
        deviceState.lostState = 0;
    }
    deviceState.deviceLost = 0;
    return true;
}

void SetToWindowed() {
    if (deviceState.device && !appConfig.windowed) {
        // Set before the reset, which reads it to choose windowed parameters.
        appConfig.windowed = 1;
        DEV_Reset("SetToWindowed");
    }
    // Runs even when no switch was needed or there is no device.
    INP_ShowCursor(true);
}

void DEV_ReleaseVolatile() {
    // Mesh vertex and index buffers are dropped here and made again by each
    // mesh's next draw. (The screen-effect surfaces are never created, so
    // there are none to release.)
    MESH_ReleaseAllBuffers();
}

// Changes the configured size only in windowed mode, so that the window is smaller than the
// desktop where it can be. 1280 by 720 on a 1920 by 1080 desktop is kept.
void DEV_ChooseWindowSize(int32_t dw, int32_t dh) {
    if (!appConfig.windowed) return;
    // A desktop this small, including one reported as 0 by 0, leaves the settings alone.
    if (dw < 320 || dh < 200) return;
    const bool big = dw >= 800 && dh >= 600;
    // One short side replaces both: 1024 by 500 becomes 800 by 600.
    if (big && (appConfig.width < 800 || appConfig.height < 600)) {
        appConfig.width = 800;
        appConfig.height = 600;
    }
    // Both sides must be strictly smaller, so a window exactly as wide or as high as the desktop
    // goes to the fallback sizes.
    if (appConfig.width < dw && appConfig.height < dh) return;
    if (big) {
        appConfig.width = 800, appConfig.height = 600;
    } else if (dw >= 640 && dh >= 480) {
        appConfig.width = 640, appConfig.height = 480;
    } else {
        appConfig.width = 320, appConfig.height = 200;
    }
}

// With centre false, a window stays at the stored windowX and windowY. Those are overwritten in
// full screen, so coming back to a window needs centre true, as DEV_Reset passes.
void DEV_SetWindowStyle(bool centre) {
    Dev8System* sys = deviceState.d3d;
    if (!sys) return;
    int32_t sw = 0, sh = 0;
    sys->GetScreenSize(&sw, &sh);
    const int32_t w = appConfig.width, h = appConfig.height;
    if (appConfig.windowed) {
        if (centre) {
            // An 800 wide window on a 1920 wide screen starts at 960 - 400 = 560, plus the
            // configured offset.
            appWindow.windowX = sw / 2 - w / 2 + appConfig.xOffset;
            appWindow.windowY = sh / 2 - h / 2 + appConfig.yOffset;
        }
        appWindow.style = DEV_STYLE_WINDOWED;
        sys->PlaceWindow(appWindow.style, appWindow.windowX, appWindow.windowY, w, h);
        sys->SetCursorPos(appWindow.windowX + w / 2, appWindow.windowY + h / 2);
    } else {
        appWindow.style = DEV_STYLE_FULLSCREEN;
        sys->PlaceWindow(appWindow.style, 0, 0, sw, sh);
        // Full screen keeps the desktop's resolution, so the picture's origin
        // is where a real mode change of the configured size would put it,
        // and the cursor goes to the middle of the display.
        appWindow.windowX = appConfig.xOffset;
        appWindow.windowY = appConfig.yOffset;
        sys->SetCursorPos(sw / 2, sh / 2);
    }
    // No cursor until the input module picks the game's own for the frame.
    INP_SetCursor(nullptr);
}

void DEV_LogCaps(const Dev8Caps* c) {
    if (!c) return;
    LOG_NewLine();
    LOG_Write("Logging Device Capabilities :");
    // Values are printed as signed decimals, so a flag word with its top bit set shows as
    // negative: 0x80000000 appears as -2147483648.
    auto I = [](const char* name, uint32_t v) { LOG_Write("  - %s (%d)", name, (int)v); };
    auto F = [](const char* name, float v) { LOG_Write("  - %s (%f)", name, (double)v); };
    I("DeviceType", c->DeviceType);
    I("AdapterOrdinal", c->AdapterOrdinal);
    LOG_Write("  - Caps 1(%d) 2(%d) 3(%d)", (int)c->Caps, (int)c->Caps2, (int)c->Caps3);
    I("PresentationIntervals", c->PresentationIntervals);
    I("CursorCaps", c->CursorCaps);
    I("DevCaps", c->DevCaps);
    I("PrimitiveMiscCaps", c->PrimitiveMiscCaps);
    I("RasterCaps", c->RasterCaps);
    I("ZCmpCaps", c->ZCmpCaps);
    I("SrcBlendCaps", c->SrcBlendCaps);
    I("DestBlendCaps", c->DestBlendCaps);
    I("AlphaCmpCaps", c->AlphaCmpCaps);
    I("ShadeCaps", c->ShadeCaps);
    I("TextureCaps", c->TextureCaps);
    I("TextureFilterCaps", c->TextureFilterCaps);
    I("CubeTextureFilterCaps", c->CubeTextureFilterCaps);
    I("VolumeTextureFilterCaps", c->VolumeTextureFilterCaps);
    I("TextureAddressCaps", c->TextureAddressCaps);
    I("VolumeTextureAddressCaps", c->VolumeTextureAddressCaps);
    I("LineCaps", c->LineCaps);
    I("MaxTextureWidth", c->MaxTextureWidth);
    I("MaxTextureHeight", c->MaxTextureHeight);
    I("MaxVolumeExtent", c->MaxVolumeExtent);
    I("MaxTextureRepeat", c->MaxTextureRepeat);
    I("MaxTextureAspectRatio", c->MaxTextureAspectRatio);
    I("MaxAnisotropy", c->MaxAnisotropy);
    F("MaxVertexW", c->MaxVertexW);
    F("GuardBandLeft", c->GuardBandLeft);
    F("GuardBandTop", c->GuardBandTop);
    F("GuardBandRight", c->GuardBandRight);
    F("GuardBandBottom", c->GuardBandBottom);
    I("StencilCaps", c->StencilCaps);
    I("FVFCaps", c->FVFCaps);
    I("TextureOpCaps", c->TextureOpCaps);
    I("MaxTextureBlendStages", c->MaxTextureBlendStages);
    I("MaxSimultaneousTextures", c->MaxSimultaneousTextures);
    I("VertexProcessingCaps", c->VertexProcessingCaps);
    I("MaxActiveLights", c->MaxActiveLights);
    I("MaxUserClipPlanes", c->MaxUserClipPlanes);
    I("MaxVertexBlendMatrices", c->MaxVertexBlendMatrices);
    I("MaxVertexBlendMatrixIndex", c->MaxVertexBlendMatrixIndex);
    F("MaxPointSize", c->MaxPointSize);
    I("MaxPrimitiveCount", c->MaxPrimitiveCount);
    I("MaxVertexIndex", c->MaxVertexIndex);
    I("MaxStreams", c->MaxStreams);
    I("MaxStreamStride", c->MaxStreamStride);
    I("VertexShaderVersion", c->VertexShaderVersion);
    I("MaxVertexShaderConst", c->MaxVertexShaderConst);
    I("PixelShaderVersion", c->PixelShaderVersion);
    F("MaxPixelShaderValue", c->MaxPixelShaderValue);
    LOG_NewLine();
}

bool DEV_BeginScene() {
    if (!deviceState.device) return false;
    return !DEV_FAILED(deviceState.device->BeginScene());
}

void DEV_EndScene() {
    if (deviceState.device) deviceState.device->EndScene();
}

// -1 stands for the configured size, separately for each side; other negative values become 0.
void DEV_SetViewport(int32_t width, int32_t height) {
    if (width == -1) width = appConfig.width;
    if (height == -1) height = appConfig.height;
    Dev8Viewport v;
    v.X = 0;
    v.Y = 0;
    v.Width = (uint32_t)(width > 0 ? width : 0);
    v.Height = (uint32_t)(height > 0 ? height : 0);
    v.MinZ = 0.0f;
    v.MaxZ = 1.0f;
    // Recorded even without a device, so readers of deviceState see the latest request.
    deviceState.viewport = v;
    if (deviceState.device) deviceState.device->SetViewport(v);
}

void DEV_Clear(int withDepth, int r, int g, int b) {
    Dev8* dev = deviceState.device;
    if (!dev) return;
    // A channel of -1 asks for no colour clear: depth alone, or nothing.
    if (r == -1 || g == -1 || b == -1) {
        if (withDepth) dev->Clear(D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        return;
    }
    if (appConfig.testForHoles) {
        // Magenta and yellow alternate every 0.1 s of game time, so that
        // anything the frame fails to cover shows.
        if (((long long)std::trunc(frameTimer.gameTime * 10.0f)) & 1) r = 255, g = 0, b = 255;
        else r = 255, g = 255, b = 0;
    }
    // Only the low 8 bits of each channel are kept, so 256 wraps to 0. Red 255, green 128, blue 0
    // packs to 0xFFFF8000.
    const uint32_t colour = 0xFF000000u | ((uint32_t)(r & 0xFF) << 16) | ((uint32_t)(g & 0xFF) << 8) | (uint32_t)(b & 0xFF);
    // Depth 1 is the far end of the range, so whatever is drawn next lies in front of it.
    dev->Clear(D3DCLEAR_TARGET | (withDepth ? D3DCLEAR_ZBUFFER : 0u), colour, 1.0f, 0);
}

void DEV_Present() {
    if (deviceState.device) deviceState.device->Present();
}

// Reports what the last TestRestore found; the device is not asked again.
bool DEV_IsLost() { return deviceState.deviceLost != 0; }
