/*
 * Measures the time since the last call, gathers it until a frame is due, then smooths it and
 * advances the real and the game clock. TIMER_Update returns true only when it has released a
 * frame; on false the steps and clocks are those of the frame before. All state is in frameTimer,
 * so each loop that calls it continues the same clocks.
 */
#include "core/timer.h"

#include "core/log.h"
#include "core/random.h"
#include "platform/platform.h"

FrameTimer frameTimer;

bool TIMER_Update() {
    FrameTimer& t = frameTimer;
    // Every pass of every loop that calls the timer advances the shared generator once.
    (void)MATH_Rand();

    float ms;
    const uint64_t freq = plat::GetFrequency();
    if (freq != 0) {
        const int64_t counter = (int64_t)plat::GetCounter();
        const float product = (float)(counter - t.lastCounter) * 1000.0f;
        ms = product / (float)freq;
        t.lastCounter = counter;
    } else {
        const uint32_t now = plat::GetTickMs();
        double diff = (double)(int32_t)(now - t.lastTickMs);
        // A gap of 2^31 ms or more looks negative as a signed number and is lifted back. A wrapped
        // counter needs no lift: from 4294967290 to 10 is 16 ms.
        if (diff < 0) diff += 4294967296.0;
        ms = (float)diff;
        t.lastTickMs = now;
    }

    t.pendingMs += ms;
    // Short passes add up: three of 4 ms release one frame of 12 ms on the third.
    if (t.pendingMs < TIMER_GATE_MS) return false;

    t.frameMs = t.pendingMs;
    t.pendingMs = 0;

    // Limits how far a stall can move the game in one frame. After TIMER_Reset the last reading is
    // 0, so the first measurement can be huge and end here. The log count keeps long stalls from
    // using up the log's quota.
    if (t.frameMs > 100.0) {
        if (t.clampLogs < 50) {
            LOG_Write("DeltaTime = %f", t.frameMs);
            ++t.clampLogs;
        }
        t.frameMs = 100.0;
    }

    if (t.rawFrames > 0) {
        --t.rawFrames;
        t.smoothMs = (float)t.frameMs;
    } else {
        // Moves a tenth of the way to the new time: from 10 ms, a 20 ms frame gives 11.
        t.smoothMs += (float)((t.frameMs - t.smoothMs) * 0.1);
    }

    t.dt = t.smoothMs * 0.001f;
    t.gameDt = t.speed * t.dt;

    t.prevGameTime = t.gameTime;
    t.gameTime += t.gameDt;
    t.totalTime += t.dt;
    t.gameSecondAcc += t.gameDt;

    // Counts game seconds, so the rate is logged every 30 of them and not at all while speed is 0.
    while (t.gameSecondAcc >= 1.0) {
        t.gameSecondAcc -= 1.0;
        const float rate = 1000.0f / t.smoothMs;
        if (--t.fpsCountdown <= 0) {
            LOG_Write("FPS : %0.1f", rate);
            t.fpsCountdown = 30;
        }
    }
    return true;
}

float TIMER_MsToNextFrame() { return frameTimer.pendingMs < TIMER_GATE_MS ? TIMER_GATE_MS - frameTimer.pendingMs : 0.0f; }

// totalTime is not cleared: the log's time stamps stay monotonic across the
// splash screen's reset.
void TIMER_Reset() {
    FrameTimer& t = frameTimer;
    t.speed = 1.0f;
    t.lastCounter = 0;
    t.lastTickMs = 0;
    t.gameTime = 0;
    t.prevGameTime = 0;
    t.gameDt = 0;
    t.dt = 0;
    t.gameSecondAcc = 0;
    t.frameMs = 0;
    t.rawFrames = 10;
}

void TIMER_Resync() { frameTimer.rawFrames = 10; }
