// "Config.txt" (install folder, written by hand, never by the game) and
// "Settings.txt" (data folder: the display mode chosen in the game, which wins
// over "Config.txt" for the window mode and size).
#pragma once
#include <cstdint>

struct AppConfig {
    int32_t width = 800;     // back-buffer and window size in pixels
    int32_t height = 600;
    uint8_t windowed = 0;    // 0 full screen
    uint8_t testForHoles = 0;
    uint8_t mute = 0;
    uint8_t noSound = 0;
    int32_t xOffset = 0;     // added to the centred window position
    int32_t yOffset = 0;
    uint8_t logMem = 0;      // log every heap allocation and release
    uint8_t editor = 0;      // the level editor is switched on whenever a game starts
};
extern AppConfig appConfig;

void CFG_ReadConfig();
bool CFG_ReadSettings();
// Writes "Settings.txt" (to a new file renamed over the old one); a failure is fatal.
void CFG_WriteSettings();

// The same readers over a text already in memory (tests, fuzzing).
void CFG_ParseConfig(const char* text);
void CFG_ParseSettings(const char* text);
