// The settings page "PAG_SETTINGS": windowed or full screen, one of three
// window sizes, the effects and music volumes. It opens over the title or
// pause screen, applies every change at once, and saves the display settings
// and the volumes when it closes.
#pragma once
#include <cstdint>

struct SettingsState {
    bool open = false;
    // The page's bindings, rebuilt every frame from the live settings.
    int fullScreen = 0;       // slot 1: 1 when the display is not windowed
    int sizeChoice = 0;       // slot 2: 0 for 640 (and any other width), 1 for 800, 2 for 1024
    float effectsVolume = 0;  // slot 3
    float musicVolume = 0;    // slot 4
};
extern SettingsState settingsState;

void SET_Reset();
bool SET_IsOpen();
// Opens or closes the page; closing an open page saves.
void SET_Open(bool open);
// One frame while open; true on the frame the page closes.
bool SET_Update();
// Binds, shows and applies the page.
void SET_RunPage();
// Writes "Settings.txt" and copies the volumes into the current player.
void SET_Save();
