// The intro story (pictures, captions, voice-overs) and the launch scene.
#pragma once
#include <cstdint>

struct GameObject;

struct IntroState {
    int32_t introStep = 0;       // 0..4 story steps, 5 first launch frame, 6 launch scene
    float introClock = 0;        // clock of the current step
    uint8_t voicePlayed[5] = {}; // set: that step's voice-over was started
    int32_t drumChannel = 0;     // stream channel of the drum loop, 0 none
    int32_t voiceChannel = 0;    // channel of the last voice-over, 0 none
    GameObject* launchCraft = nullptr;  // the craft of the launch scene
    float launchLift = 0;        // 0..1, read by the craft's process in the intro
    float launchPitch = 0;       // radians, read by the craft's process in the intro
    uint8_t launchSounds[5] = {};   // each one-shot sound of the scene has played
};
extern IntroState introState;

// Set once at start-up: the archives hold the intro music.
extern bool introMusicAvailable;

// Clears the intro on entering mode 15 (drum loop started by the caller).
void FE_ResetIntro();
// Ends the launch scene when the intro is left: its craft and engine sounds.
void FE_EndLaunchScene();
// Per frame while the intro is shown: story steps, captions, skip, the end.
void FE_IntroStory();
// Per frame from step 5: the 3D launch scene.
void FE_LaunchScene();
