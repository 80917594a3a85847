#include <gtest/gtest.h>

#include "core/timer.h"
#include "platform/platform.h"
#include "render/maths.h"

namespace {

// A test clock counting microseconds.
struct TestClock {
    uint64_t now = 1000000;
    TestClock() {
        plat::SetTestClock([this] { return now; }, 1000000);
    }
    ~TestClock() { plat::ClearTestClock(); }
    void AdvanceMs(double ms) { now += (uint64_t)(ms * 1000.0); }
};

// Starts the timer from a reset and takes the first (clamped) frame.
void ResetAndPrime(TestClock& clock) {
    TIMER_Reset();
    frameTimer.pendingMs = 0;
    frameTimer.lastCounter = (int64_t)clock.now;
}

}  // namespace

TEST(FrameTimer, ReleasesAtMostOneFramePerTenMilliseconds) {
    TestClock clock;
    ResetAndPrime(clock);
    clock.AdvanceMs(4);
    EXPECT_FALSE(TIMER_Update());
    clock.AdvanceMs(4);
    EXPECT_FALSE(TIMER_Update());
    clock.AdvanceMs(4);
    EXPECT_TRUE(TIMER_Update());
    EXPECT_NEAR(frameTimer.frameMs, 12.0, 1e-3);
    EXPECT_FLOAT_EQ(frameTimer.pendingMs, 0.0f);
}

TEST(FrameTimer, TimeToTheNextFrameCountsDownTheGate) {
    TestClock clock;
    ResetAndPrime(clock);
    EXPECT_FLOAT_EQ(TIMER_MsToNextFrame(), 10.0f);
    clock.AdvanceMs(4);
    EXPECT_FALSE(TIMER_Update());
    EXPECT_NEAR(TIMER_MsToNextFrame(), 6.0f, 1e-3f);
    clock.AdvanceMs(7);
    EXPECT_TRUE(TIMER_Update());
    EXPECT_FLOAT_EQ(TIMER_MsToNextFrame(), 10.0f);
}

TEST(FrameTimer, FirstFrameAfterResetIsClampedAndStallsCapDt) {
    TestClock clock;
    TIMER_Reset();
    frameTimer.pendingMs = 0;
    // lastCounter is 0 after a reset: the first frame measures from zero.
    EXPECT_TRUE(TIMER_Update());
    EXPECT_DOUBLE_EQ(frameTimer.frameMs, 100.0);
    EXPECT_NEAR(frameTimer.dt, 0.1f, 1e-6);

    // Ten raw frames in all, then each frame moves a tenth of the way.
    for (int i = 0; i < 9; ++i) {
        clock.AdvanceMs(20);
        ASSERT_TRUE(TIMER_Update());
        EXPECT_NEAR(frameTimer.dt, 0.02f, 1e-6);
    }
    clock.AdvanceMs(3000);  // a long stall is capped at 100 ms
    ASSERT_TRUE(TIMER_Update());
    EXPECT_DOUBLE_EQ(frameTimer.frameMs, 100.0);
    EXPECT_NEAR(frameTimer.smoothMs, 20.0f + (100.0f - 20.0f) * 0.1f, 1e-4);
    EXPECT_LE(frameTimer.dt, 0.1f);
}

TEST(FrameTimer, GameSpeedScalesGameTimeOnly) {
    TestClock clock;
    ResetAndPrime(clock);
    frameTimer.speed = 0.0f;
    const float total0 = frameTimer.totalTime;
    for (int i = 0; i < 5; ++i) {
        clock.AdvanceMs(16);
        ASSERT_TRUE(TIMER_Update());
    }
    EXPECT_FLOAT_EQ(frameTimer.gameDt, 0.0f);
    EXPECT_FLOAT_EQ(frameTimer.gameTime, 0.0f);
    EXPECT_GT(frameTimer.totalTime, total0);
    EXPECT_GT(frameTimer.dt, 0.0f);

    frameTimer.speed = 0.5f;
    clock.AdvanceMs(16);
    ASSERT_TRUE(TIMER_Update());
    EXPECT_FLOAT_EQ(frameTimer.gameDt, 0.5f * frameTimer.dt);
    EXPECT_FLOAT_EQ(frameTimer.gameTime, frameTimer.gameDt);
    EXPECT_FLOAT_EQ(frameTimer.prevGameTime, 0.0f);
}

TEST(FrameTimer, EveryCallDrawsOneRandomNumber) {
    TestClock clock;
    ResetAndPrime(clock);
    MATH_SetRandState(1);
    TIMER_Update();
    TIMER_Update();
    TIMER_Update();
    uint32_t expected = 1;
    for (int i = 0; i < 3; ++i) expected = expected * 214013u + 2531011u;
    EXPECT_EQ(MATH_GetRandState(), expected);
}

TEST(FrameTimer, TickFallbackHandlesWrapAround) {
    // Without a performance counter the millisecond ticks are used, wrapping at 2^32.
    uint32_t ticks = 0xFFFFFFF0u;
    plat::SetTestClock([&ticks] { return (uint64_t)ticks; }, 0);
    TIMER_Reset();
    frameTimer.lastTickMs = 0xFFFFFFF0u;
    frameTimer.pendingMs = 0;
    ticks = 0x00000004u;  // 20 ms later, across the wrap
    // GetTickMs reads the test clock as milliseconds when the frequency is 0.
    EXPECT_TRUE(TIMER_Update());
    EXPECT_NEAR(frameTimer.frameMs, 20.0, 1e-3);
    plat::ClearTestClock();
}

TEST(Random, GivesTheSequenceFromStateOne) {
    MATH_SetRandState(1);
    EXPECT_EQ(MATH_Rand(), 41);
    EXPECT_EQ(MATH_Rand(), 18467);
    EXPECT_EQ(MATH_Rand(), 6334);
    EXPECT_EQ(MATH_Rand(), 26500);
    EXPECT_EQ(MATH_Rand(), 19169);
}
