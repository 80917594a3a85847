/*
 * Runs the settings page as a per-frame round trip: the live display and sound state is copied
 * into settingsState, the page edits the copies, and differences are pushed back in the same call.
 * The copies are refilled on the next frame, so an edit not applied at once would be lost.
 * SET_Update drives this while the page is open and saves on the closing frame.
 */
#include "ui/settings.h"

#include "audio/sound.h"
#include "core/config.h"
#include "render/device.h"
#include "ui/pages.h"
#include "ui/players.h"
#include "ui/widgets.h"

SettingsState settingsState;

void SET_Reset() { settingsState.open = false; }

bool SET_IsOpen() { return settingsState.open; }

void SET_Open(bool open) {
    const bool wasOpen = settingsState.open;
    settingsState.open = open;
    if (!open && wasOpen) SET_Save();
}

void SET_Save() {
    CFG_WriteSettings();
    if (Player* p = playerState.current) {
        p->effectsVolume = soundState.effectsVolume;
        p->musicVolume = soundState.musicVolume;
    }
}

void SET_RunPage() {
    SettingsState& s = settingsState;
    // The bound variables live in the module record, so the page never holds
    // a pointer to a variable that is gone.
    s.fullScreen = appConfig.windowed ? 0 : 1;
    s.sizeChoice = appConfig.width == 800 ? 1 : appConfig.width == 1024 ? 2 : 0;
    s.effectsVolume = soundState.effectsVolume;
    s.musicVolume = soundState.musicVolume;
    PAG_BindToggle(1, &s.fullScreen);
    PAG_BindToggle(2, &s.sizeChoice);
    PAG_BindSlider(3, &s.effectsVolume);
    PAG_BindSlider(4, &s.musicVolume);

    if (PAG_Show("PAG_SETTINGS", true) == 1) s.open = false;

    if (s.musicVolume != soundState.musicVolume) SND_SetMusicVolume(s.musicVolume);
    if (s.effectsVolume != soundState.effectsVolume) SND_SetEffectsVolume(s.effectsVolume);

    if (s.fullScreen && appConfig.windowed) {
        appConfig.windowed = 0;
        DEV_Reset("Options:FullScreen");
    } else if (!s.fullScreen && !appConfig.windowed) {
        appConfig.windowed = 1;
        DEV_Reset("Options:Windowed");
    }
    struct Size {
        int32_t width, height;
        const char* reason;
    };
    static const Size kSizes[3] = {{640, 480, "Options:640"}, {800, 600, "Options:800"}, {1024, 768, "Options:1024"}};
    // Picking 800 at width 640 resets the device once: on the next frame the width reads back as
    // choice 1 and already matches.
    if (s.sizeChoice >= 0 && s.sizeChoice < 3 && appConfig.width != kSizes[s.sizeChoice].width) {
        appConfig.width = kSizes[s.sizeChoice].width;
        appConfig.height = kSizes[s.sizeChoice].height;
        DEV_Reset(kSizes[s.sizeChoice].reason);
    }
}

bool SET_Update() {
    SET_RunPage();
    // The page's clicks do not reach the screen below.
    widgetState.lastChosen = 0;
    if (settingsState.open) return false;
    UI_Reset();
    // SET_RunPage has already cleared open, so SET_Open(false) would see a closed page here and
    // skip the save.
    SET_Save();
    return true;
}
