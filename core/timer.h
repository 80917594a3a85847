// The frame timer: when the next frame may run, and the two clocks.
#pragma once
#include <cstdint>

struct FrameTimer {
    float dt = 0;           // smoothed real seconds of the last frame (at most 0.1)
    float gameDt = 0;       // dt x speed: the game time step
    float speed = 1.0f;     // game speed (0 while paused)
    float gameTime = 0;     // game seconds since the last reset
    float prevGameTime = 0; // gameTime before this frame's step
    float totalTime = 0;    // real seconds since start
    float pendingMs = 0;    // milliseconds measured since the last released frame
    double frameMs = 0;     // the last released frame's milliseconds after the clamp
    float smoothMs = 0;     // smoothed frame milliseconds
    int32_t rawFrames = 10; // frames still taken unsmoothed
    double gameSecondAcc = 0;
    int32_t fpsCountdown = 30;
    int32_t clampLogs = 0;
    int64_t lastCounter = 0;
    uint32_t lastTickMs = 0;
};
extern FrameTimer frameTimer;

// Frames are released at most once per this many milliseconds.
inline constexpr float TIMER_GATE_MS = 10.0f;

bool TIMER_Update();
// Milliseconds still to pass before TIMER_Update releases the next frame.
float TIMER_MsToNextFrame();
void TIMER_Reset();
void TIMER_Resync();
