// Hints: the watchers that ask for them, and their display clock.
#include "game/hints.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/timer.h"
#include "game/hud.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "render/language.h"

namespace {

// The hint code works on globals (hintState, hudState, gameState, languageTable, frameTimer), so
// each test starts from the values SetUp gives them. The time step is fixed at 0.01 s, which makes
// 100 frames one second; the frame counts in the tests rely on that.
class Hints : public ::testing::Test {
protected:
    void SetUp() override {
        hintState = HintState{};
        hudState = HudState{};
        hudState.hudShow = 1;
        gameState = GameState{};
        gameState.difficulty = 0;
        gameState.stage = 1;
        gameState.lowEnergyTime = 1000;  // keeps the low-energy watcher quiet
        languageTable.language = LANGUAGE_EN;
        frameTimer.gameDt = 0.01f;
    }
    void TearDown() override { languageTable.language = LANGUAGE_EN; }
    // One frame: the rules' watchers, then the HUD's display step.
    static void Frame() {
        // Watchers run first, so a request they make is already there for the draw step of the
        // same frame.
        HINT_Triggers();
        HINT_Draw();
    }
};

TEST_F(Hints, ShownHintFadesInStaysAndFadesOut) {
    HINT_Request(3);
    std::vector<float> timer;
    for (int i = 0; i < 700; i++) {
        HINT_Draw();
        timer.push_back(hintState.hintTimer);
    }
    EXPECT_EQ(hintState.hintShown, 3);
    // timer[i] is the value after i + 1 draws, so index 49 is 50 draws, or 0.5 s.
    EXPECT_NEAR(timer[49], 1.0f, 1e-3f) << "fades in over half a second";
    EXPECT_EQ(hintState.hintRequest, 0) << "released after the timer passed 6";
    EXPECT_GT(timer[350], 4.0f);
    EXPECT_LT(timer[650], 0.01f) << "gone about six seconds after it came";
    // With no new request the first hint comes back about 15 s after it went.
    for (int i = 0; i < 1300 && hintState.hintRequest == 0; i++) HINT_Draw();
    // The loop gives up after 1300 more draws (13 s), so a hint that never returns fails here with
    // the request still 0.
    EXPECT_EQ(hintState.hintRequest, 1);
}

TEST_F(Hints, RequestWhileShownSwitchesTextAndKeepsItVisible) {
    HINT_Request(2);
    for (int i = 0; i < 300; i++) HINT_Draw();
    ASSERT_GT(hintState.hintTimer, 1.0f);
    HINT_Request(5);
    // The new request puts the timer back to 1, the value reached at the end of the fade-in, so
    // the new text does not start from invisible.
    EXPECT_FLOAT_EQ(hintState.hintTimer, 1.0f);
    HINT_Draw();
    EXPECT_EQ(hintState.hintShown, 5);
}

TEST_F(Hints, RussianKeepsHintEightUntilItHasGone) {
    languageTable.language = LANGUAGE_RU;
    hintState.hintShown = 8;
    HINT_Request(3);
    EXPECT_EQ(hintState.hintRequest, 0);
    languageTable.language = LANGUAGE_EN;
    // Hint 8 is still the shown one here; only the language differs from the refused call above.
    HINT_Request(3);
    EXPECT_EQ(hintState.hintRequest, 3);
}

TEST_F(Hints, DrawnOnlyOnTheFirstStagesOfEasyAndMedium) {
    struct Case {
        int32_t difficulty, stage;
        bool drawn;
    } cases[] = {{0, 10, true}, {0, 11, false}, {1, 5, true}, {1, 6, false}, {2, 0, false}};
    for (const Case& c : cases) {
        // googletest runs SetUp once per test, not per case. Without this call hintShown would
        // still be 4 from the first case, and the undrawn cases would fail.
        SetUp();
        gameState.difficulty = c.difficulty;
        gameState.stage = c.stage;
        HINT_Request(4);
        for (int i = 0; i < 20; i++) HINT_Draw();
        EXPECT_EQ(hintState.hintShown == 4, c.drawn) << c.difficulty << " " << c.stage;
        EXPECT_EQ(hintState.hintRequest, 4) << "requests still stand";
    }
}

TEST_F(Hints, IdleHintsAlternateAtLeastTwentySecondsApart) {
    std::vector<std::pair<int, int>> seen;  // frame, hint
    for (int f = 0; f < 9000; f++) {
        const int32_t before = hintState.hintRequest;
        Frame();
        const int32_t r = hintState.hintRequest;
        // A request can stand for many frames, so only the frame in which it changes to 7 or 9 is
        // recorded.
        if ((r == 7 || r == 9) && r != before) seen.push_back({f, r});
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, 7);
    EXPECT_EQ(seen[1].second, 9);
    EXPECT_EQ(seen[2].second, 7);
    for (size_t i = 1; i < seen.size(); i++) EXPECT_GE(seen[i].first - seen[i - 1].first, 2000);
}

TEST_F(Hints, CrashesInTwoNearFramesAskForHintFive) {
    // An idle time far below zero keeps the idle hints from asking during these frames.
    gameState.idleTime = -1000;
    gameState.crashCount += 1;
    for (int i = 0; i < 100; i++) Frame();
    EXPECT_EQ(hintState.hintRequest, 0) << "a single crash frame";
    gameState.crashCount += 1;
    Frame();
    EXPECT_EQ(hintState.hintRequest, 5);
    EXPECT_FLOAT_EQ(gameState.crashCount, 0);
}

TEST_F(Hints, EnergyFreezeHoldsCrashAndLostBallCounts) {
    gameState.idleTime = -1000;
    gameState.activePowerUp = POWERUP_ENERGYFREEZE;
    gameState.crashCount = 5;
    gameState.lostBallCount = 5;
    Frame();
    EXPECT_EQ(hintState.hintRequest, 0);
    // The counts are cleared, not saved up, so what happens during the freeze cannot set off a
    // hint after it.
    EXPECT_EQ(gameState.crashCount, 0);
    EXPECT_EQ(gameState.lostBallCount, 0);
}

TEST_F(Hints, LostBallAndLowEnergyHintsCycle) {
    gameState.idleTime = -1000;
    std::vector<int32_t> lost;
    for (int k = 0; k < 4; k++) {
        // Clearing hintState each round shows that the place in the 2, 3, 4 cycle is not kept
        // there.
        hintState = HintState{};
        gameState.lostBallCount = 2.5f;
        HINT_Triggers();
        lost.push_back(hintState.hintRequest);
    }
    EXPECT_EQ(lost, (std::vector<int32_t>{2, 3, 4, 2}));

    gameState.energy = 0.2f;
    std::vector<int32_t> low;
    for (int k = 0; k < 4; k++) {
        hintState = HintState{};
        // Zero makes the low-energy watcher due again. Asking sets the time to 12, which would
        // keep the next round silent without this reset.
        gameState.lowEnergyTime = 0;
        frameTimer.gameDt = 0.01f;
        HINT_Triggers();
        low.push_back(hintState.hintRequest);
        EXPECT_FLOAT_EQ(gameState.lowEnergyTime, 12);
    }
    EXPECT_EQ(low, (std::vector<int32_t>{6, 7, 8, 6}));
}

}  // namespace
