// "Config.txt" and "Settings.txt".
#pragma once
#include <cstdint>

struct AppConfig {
    int32_t width = 800;
    int32_t height = 600;
    // Cleared in APP_WndProc by a maximise command, which then resets the device and writes the
    // settings, in that order.
    uint8_t windowed = 0;
    uint8_t testForHoles = 0;
    uint8_t mute = 0;
    uint8_t noSound = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    uint8_t logMem = 0;
};
extern AppConfig appConfig;

void CFG_ReadConfig();
bool CFG_ReadSettings();
void CFG_WriteSettings();
