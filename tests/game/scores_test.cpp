// Score pop-ups: collecting points into one number, the score, and the
// pop-up's life in game time.
#include "game/scores.h"

#include <gtest/gtest.h>

#include "../core/temp_folder.h"
#include "core/files.h"
#include "core/timer.h"
#include "game/rules.h"

namespace {

// Drives the score collector from begin to end and then runs the drawing pass that ages what it
// made. Amounts added between SCORE_BeginPopup and SCORE_EndPopup become one pop-up in
// scoreState.popups and one addition to gameState.score. SCORE_DrawPopups then advances age and
// position by frameTimer.gameDt and frees the slot at the end of its life. These globals outlive a
// test, so SetUp resets them before each one.
class ScorePopups : public ::testing::Test {
protected:
    void SetUp() override {
        scoreState = ScoreState{};
        gameState.score = 0;
        frameTimer.gameDt = 0.01f;
    }
    // Zero points mark a free slot, so counting nonzero entries counts the pop-ups still alive.
    static int32_t Used() {
        int32_t n = 0;
        for (const ScorePopup& p : scoreState.popups) n += p.points != 0;
        return n;
    }
    static void Popup(int32_t points, Vect at, float life = 1) {
        SCORE_BeginPopup(life, 0.2f, 0.3f, 0.8f, 1.0f, 0);
        SCORE_AddPoints(points, at);
        SCORE_EndPopup();
    }
};

TEST_F(ScorePopups, AmountsShowAsOneNumberAtTheirMeanPosition) {
    gameState.score = 100;
    SCORE_BeginPopup(1, 0.2f, 0.3f, 0.8f, 0.6f, 0);
    // The vector gives only a direction and the second argument the speed: (3, 0, 4) has length 5,
    // yet the stored velocity has length 1.4.
    SCORE_SetPopupVelocity(Vect(3, 0, 4), 1.4f);
    SCORE_AddPoints(20, Vect(0, 0, 0));
    SCORE_AddPoints(10, Vect(3, 6, 0));
    SCORE_AddPoints(10, Vect(6, 0, -3));
    SCORE_EndPopup();
    EXPECT_EQ(gameState.score, 140);
    ASSERT_EQ(Used(), 1);
    const ScorePopup& p = scoreState.popups[0];
    EXPECT_EQ(p.points, 40);
    // The mean is not weighted by points: x is (0 + 3 + 6) / 3 = 3, where weighting would give 90
    // / 40 = 2.25.
    EXPECT_FLOAT_EQ(p.position.x, 3);
    EXPECT_FLOAT_EQ(p.position.y, 2);
    EXPECT_FLOAT_EQ(p.position.z, -1);
    EXPECT_NEAR(p.velocity.Length(), 1.4f, 1e-5f);
    EXPECT_FLOAT_EQ(p.fadeIn, 0.2f);
    EXPECT_FLOAT_EQ(p.fadeOut, 0.5f);
    // A second end without new points shows and adds nothing.
    SCORE_EndPopup();
    EXPECT_EQ(gameState.score, 140);
    EXPECT_EQ(Used(), 1);
}

TEST_F(ScorePopups, EndWithoutPointsAddsNothing) {
    SCORE_BeginPopup(1, 1, 1, 1, 1, 0);
    // A zero vector has no direction to scale; it must stay zero, since dividing by its length
    // would give NaN.
    SCORE_SetPopupVelocity(Vect(0, 0, 0), 1.4f);
    EXPECT_EQ(scoreState.collecting.velocity, Vect(0, 0, 0));
    SCORE_EndPopup();
    EXPECT_EQ(gameState.score, 0);
    EXPECT_EQ(Used(), 0);
}

TEST_F(ScorePopups, PointsCountWhenEverySlotIsTaken) {
    // One pop-up more than there are slots: the last finds no place, but its 10 points still reach
    // the score.
    for (int32_t i = 0; i < SCORE_POPUP_SLOTS + 1; i++) Popup(10, Vect(1, 1, 1));
    EXPECT_EQ(gameState.score, 10 * (SCORE_POPUP_SLOTS + 1));
    EXPECT_EQ(Used(), SCORE_POPUP_SLOTS);
    SCORE_ClearPopups();
    EXPECT_EQ(Used(), 0);
}

TEST_F(ScorePopups, LivesInGameTimeAndFreezesWhilePaused) {
    SCORE_BeginPopup(1, 1, 1, 1, 1, 0);
    SCORE_SetPopupVelocity(Vect(0, 0, -1), 2);
    SCORE_SetPopupFade(0.25f, 0.75f);
    SCORE_AddPoints(500, Vect(10, 20, 0));
    SCORE_EndPopup();
    const ScorePopup& p = scoreState.popups[0];

    frameTimer.gameDt = 0;
    for (int i = 0; i < 50; i++) SCORE_DrawPopups();
    EXPECT_FLOAT_EQ(p.age, 0);
    EXPECT_EQ(p.position, Vect(10, 20, 0));

    frameTimer.gameDt = 0.01f;
    // 50 frames of 0.01 s make 0.5 s, and at speed 2 along -z that moves the pop-up by 1.
    for (int i = 0; i < 50; i++) SCORE_DrawPopups();
    EXPECT_NEAR(p.age, 0.5f, 1e-4f);
    EXPECT_NEAR(p.position.z, -1.0f, 1e-4f);
    EXPECT_EQ(p.points, 500);
    // Frame 99 ends at age 0.99 and frame 101 at 1.01, so rounding around exactly 1 cannot upset
    // the test.
    for (int i = 0; i < 49; i++) SCORE_DrawPopups();
    EXPECT_EQ(p.points, 500) << "still shown just before its life ends";
    for (int i = 0; i < 2; i++) SCORE_DrawPopups();
    EXPECT_EQ(p.points, 0) << "freed once its life is over";
}

TEST_F(ScorePopups, APopupWithoutLifeIsFreedAtOnce) {
    Popup(50, Vect(0, 0, 0), 0);
    SCORE_DrawPopups();
    EXPECT_EQ(Used(), 0);
}

TEST_F(ScorePopups, InitMakesTheScoresFolderAndKeepsFourLettersOfTheId) {
    TempFolder temp;
    const std::u16string dir = temp.Wide();
    // u16string::copy writes no terminator, so the next line has to add it.
    dir.copy(appPaths.dataDir, APP_PATH_SIZE - 1);
    appPaths.dataDir[dir.size()] = 0;
    SCORE_Init("TSVNLONG");
    EXPECT_TRUE(std::filesystem::is_directory(temp.path / "Scores"));
    EXPECT_STREQ(scoreState.gameId, "TSVN");
    SCORE_Init(nullptr);
    EXPECT_STREQ(scoreState.gameId, "");
}

}  // namespace
