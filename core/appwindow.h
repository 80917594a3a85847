// The application flags every module reads, written by the spine, the window
// messages and the device; the command line; and the product constants.
#pragma once
#include <cstdint>

struct AppWindow {
    uint8_t quit = 0;        // set to end the program; never cleared
    uint8_t active = 0;      // not minimised, device usable
    uint8_t renderReady = 0; // device ready for drawing
    uint8_t stepMode = 0;    // single-step mode (nothing in the game sets it)
    uint8_t stepNow = 0;     // run one frame in single-step mode
    uint8_t focus = 1;       // keyboard focus, device not lost and active
    void* window = nullptr;       // the one main window (platform handle)
    void* instance = nullptr;     // the program instance
    const void* accelerators = nullptr; // accelerator table once loaded
    uint32_t style = 0x80000000u; // WS_POPUP at creation
    uint32_t exStyle = 0;
    int32_t windowX = 0, windowY = 0; // client position from the last move message
};

extern AppWindow appWindow;

// The command line given to WinMain: the program's own path comes first.
extern const char* APP_commandLine;

// Product constants.
inline constexpr const char* APP_PRODUCT_NAME = "Tessavon";
inline constexpr const char* APP_GAME_ID = "TSVN";
inline constexpr const char* APP_VERSION = "1.19.0";
inline constexpr const char* APP_MAKER = "Moth Lantern";
inline constexpr const char* APP_REGISTRY_KEY = "Software\\MothLantern\\Tessavon";
