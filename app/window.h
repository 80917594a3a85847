// The one window: creation, the message pump and the window procedure.
#pragma once
#include <cstdint>
#include "platform/platform.h"

bool APP_CreateWindow(void* instance);
void APP_PumpMessages();
int64_t APP_WndProc(void* window, uint32_t message, uint64_t wParam, int64_t lParam);

// The accelerator table (F1, F2, Alt+F4), loaded after start-up.
struct Accelerator {
    uint32_t key;   // virtual key
    bool alt;       // needs Alt held
    uint32_t command;
};
const void* APP_LoadAccelerators();
// Offers a message to the accelerator table; true when it became a command.
bool APP_TranslateAccelerator(const void* accelerators, const plat::Msg& m);
// What the system does with a message the window procedure passes on.
int64_t APP_DefWindowProc(uint32_t message, uint64_t wParam, int64_t lParam);
