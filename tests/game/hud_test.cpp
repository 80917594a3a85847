// The HUD's state: presence in real time, bars and panels in game time, the
// low-energy warning, and the top panel shared by power-ups and the boss.
#include "game/hud.h"

#include <gtest/gtest.h>

#include "core/timer.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/hints.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "ui/modes.h"

namespace {

// Runs HUD_Draw on freshly reset global state, so a test sets just the fields it is about. SetUp
// leaves mode 2, the editor off and no mode change pending, the combination in which the HUD
// shows.
class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        hudState = HudState{};
        hintState = HintState{};
        gameState = GameState{};
        gameState.difficulty = 2;
        baddieState = BaddieState{};
        modeState = ModeState{};
        modeState.current = 2;
        editorState.active = 0;
        frameTimer.dt = 0.01f;
        frameTimer.gameDt = 0.01f;
        frameTimer.gameTime = 0;
    }
    // Draws first and steps game time afterwards, so a test's first frame is drawn at game time 0.
    static void Frames(int n) {
        for (int i = 0; i < n; i++) {
            HUD_Draw();
            frameTimer.gameTime += frameTimer.gameDt;
        }
    }
};

TEST_F(Hud, FadesInWhilePlayingAndResetsWhenGone) {
    Frames(1);
    EXPECT_EQ(hintState.hintRequest, 1) << "the first hint comes with the HUD";
    Frames(80);
    EXPECT_FLOAT_EQ(hudState.hudShow, 1);
    // 81 frames have been drawn by now: 81 x 0.01 s x 0.5 = 0.405.
    EXPECT_NEAR(hudState.energyBar, 0.405f, 1e-3f) << "the bar fills at 0.5 per second";

    // Paused behind a page: the HUD goes in real time, the bars stand still.
    modeState.tipPage[0] = 'P';
    // Only game time stops; dt stays 0.01. 30 frames take hudShow from 1 to 0.5, and the 61st
    // passes zero, which resets the bar and the glow although game time stands still.
    frameTimer.gameDt = 0;
    gameState.energyGainGlow = 1;
    const float bar = hudState.energyBar;
    Frames(30);
    EXPECT_NEAR(hudState.hudShow, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(hudState.energyBar, bar);
    EXPECT_FLOAT_EQ(gameState.energyGainGlow, 1);
    Frames(31);
    EXPECT_EQ(hudState.hudShow, 0);
    EXPECT_EQ(hudState.energyBar, 0);
    EXPECT_EQ(gameState.energyGainGlow, 0);
    EXPECT_EQ(hintState.hintRequest, 0);
    EXPECT_EQ(hudState.powerUpPanelOut, 1);
}

TEST_F(Hud, StaysAwayOutsidePlay) {
    // Each case breaks one of the conditions for showing the HUD. SetUp runs again per case so
    // that nothing carries over.
    struct Case {
        int32_t mode;
        uint8_t editor, pending;
    } cases[] = {{11, 0, 0}, {2, 1, 0}, {2, 0, 1}};
    for (const Case& c : cases) {
        SetUp();
        modeState.current = c.mode;
        editorState.active = c.editor;
        modeState.changePending = c.pending;
        Frames(10);
        EXPECT_EQ(hudState.hudShow, 0) << c.mode;
        EXPECT_EQ(hintState.hintRequest, 0);
    }
    editorState.active = 0;
}

TEST_F(Hud, PendingShotCostNeverExceedsTheEnergy) {
    gameState.energy = 0.3f;
    gameState.pendingShotCost = 0.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(gameState.pendingShotCost, 0.3f);
}

TEST_F(Hud, LowEnergyWarningAlternatesAndRearmsTheAlarm) {
    gameState.energy = 0.2f;
    Frames(1);  // game time 0: the warning phase
    EXPECT_EQ(hudState.alarmPlayed, 1);
    // These draws fall at game times 0.01 to 0.49, all inside the first warning phase.
    Frames(49);
    EXPECT_EQ(hudState.alarmPlayed, 1) << "one alarm per warning phase";
    Frames(2);  // game time past 0.5: the percentage again
    EXPECT_EQ(hudState.alarmPlayed, 0);
    // Drawn at 0.52 to about 1.01, so the last frames are in the second warning phase and the
    // alarm is marked as played again.
    Frames(50);
    EXPECT_EQ(hudState.alarmPlayed, 1);
    gameState.energy = 0.3f;
    Frames(1);
    EXPECT_EQ(hudState.alarmPlayed, 0) << "no warning above a quarter";
}

TEST_F(Hud, PowerUpPanelSlidesOutChangesAndSlidesBackIn) {
    Frames(1);
    EXPECT_EQ(hudState.shownPowerUp, 0);
    gameState.activePowerUp = POWERUP_DOUBLEFIRE;
    gameState.powerUpTime = 9.7f;
    Frames(1);
    EXPECT_EQ(hudState.shownPowerUp, POWERUP_DOUBLEFIRE) << "the panel was out, so it changes at once";
    Frames(30);
    EXPECT_NEAR(hudState.powerUpPanelOut, 0, 1e-4f);
    EXPECT_FLOAT_EQ(hudState.shownPowerUpTime, 9.7f);

    gameState.activePowerUp = POWERUP_RAMMING;
    // A full slide takes about 0.3 s: 15 frames reach the middle, and the 31st has the old panel
    // fully out (1), where the shown type may change.
    Frames(15);
    EXPECT_EQ(hudState.shownPowerUp, POWERUP_DOUBLEFIRE) << "still sliding out";
    EXPECT_NEAR(hudState.powerUpPanelOut, 0.5f, 0.02f);
    Frames(16);
    EXPECT_EQ(hudState.shownPowerUp, POWERUP_RAMMING);

    // A boss pushes the power-up panel out and brings its own in.
    baddieState.bossActive = 1;
    baddieState.bossHealth = 1;
    // 40 frames outlast the slide and fill the boss bar to 40 x 0.01 x 0.5 = 0.2.
    Frames(40);
    EXPECT_EQ(hudState.powerUpPanelOut, 1);
    EXPECT_NEAR(hudState.bossPanelOut, 0, 1e-4f);
    EXPECT_NEAR(hudState.bossBar, 0.2f, 1e-3f);
}

}  // namespace
