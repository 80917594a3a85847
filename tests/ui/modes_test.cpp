// Mode changes through the backdrop fade, the fade's brightness and speed law,
// the stage-complete tally and banking.
#include <gtest/gtest.h>

#include "../core/log_capture.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/input.h"
#include "core/timer.h"
#include "core/wide.h"
#include "editor/editor.h"
#include "game/objects.h"
#include "game/rules.h"
#include "ui/modes.h"
#include "ui/players.h"

namespace {

class ModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        modeState = ModeState{};
        inputState = InputState{};
        frameTimer = FrameTimer{};
        gameState.stage = 0;
        frameTimer.dt = 0.02f;
    }
    // Runs fade frames until pred holds (or the frame budget runs out); returns the frames run.
    template <class P>
    int RunUntil(P pred, int budget = 500) {
        for (int i = 0; i < budget; ++i) {
            modeState.shown = modeState.current;
            MODE_FadeStep();
            if (pred()) return i + 1;
        }
        return -1;
    }
};

TEST_F(ModesTest, PauseShowsItsPageOnceBrightAndTakesOverAtTheTop) {
    MODE_Set(GM_LEVEL);
    modeState.backdrop = 0;
    MODE_Request(GM_PAUSE);
    MODE_Request(GM_MAP);  // the first request wins
    EXPECT_EQ(modeState.pendingMode, GM_PAUSE);

    ASSERT_GT(RunUntil([] { return modeState.shown == GM_PAUSE; }), 0);
    EXPECT_EQ(modeState.current, GM_LEVEL);
    EXPECT_NEAR(modeState.backdrop, 0.631f, 0.02f);
    EXPECT_GT(modeState.brightness, 0.0f);
    EXPECT_NEAR(frameTimer.speed, 0.0001f, 1e-6f);  // stopped since backdrop 0.5

    ASSERT_GT(RunUntil([] { return modeState.current == GM_PAUSE; }), 0);
    EXPECT_EQ(modeState.backdrop, 1.0f);
    EXPECT_EQ(modeState.changePending, 0);
    EXPECT_EQ(modeState.pendingMode, 0);
}

TEST_F(ModesTest, ResumeShowsTheLevelOnceThePageHasGoneAndEndsAtTheBottom) {
    MODE_Set(GM_PAUSE);
    modeState.backdrop = 1;
    MODE_Request(GM_LEVEL);
    ASSERT_GT(RunUntil([] { return modeState.shown == GM_LEVEL; }), 0);
    EXPECT_EQ(modeState.current, GM_PAUSE);
    EXPECT_LE(modeState.brightness, 0.0f);
    EXPECT_NEAR(modeState.backdrop, 0.631f, 0.02f);
    ASSERT_GT(RunUntil([] { return modeState.current == GM_LEVEL; }), 0);
    EXPECT_EQ(modeState.backdrop, 0.0f);
}

TEST_F(ModesTest, BackdropSettlesByModeWithoutARequest) {
    MODE_Set(GM_LEVEL);
    modeState.backdrop = 0.5f;
    RunUntil([] { return false; }, 40);
    EXPECT_EQ(modeState.backdrop, 0.0f);
    EXPECT_NEAR(frameTimer.speed, 1.0001f, 1e-5f);
    MODE_Set(GM_MAP);
    RunUntil([] { return false; }, 60);
    EXPECT_EQ(modeState.backdrop, 1.0f);
    EXPECT_EQ(modeState.brightness, 1.0f);
    // The intro without a request shows no backdrop at all.
    MODE_Set(GM_INTRO);
    RunUntil([] { return false; }, 1);
    EXPECT_EQ(modeState.backdrop, 0.0f);
}

TEST_F(ModesTest, FadeLevelLaw) {
    struct Row {
        float backdrop, brightness, speed;
    };
    const Row rows[] = {
        {0.0f, 0.0f, 1.0001f}, {0.25f, 0.0f, 0.5001f}, {0.5f, 0.0f, 0.0001f}, {1.0f, 1.0f, 0.0001f},
    };
    for (const Row& r : rows) {
        modeState.backdrop = r.backdrop;
        FE_UpdateFadeLevel();
        EXPECT_NEAR(modeState.brightness, r.brightness, 1e-5f) << r.backdrop;
        EXPECT_NEAR(frameTimer.speed, r.speed, 1e-5f) << r.backdrop;
    }
    modeState.backdrop = 0.8f;
    FE_UpdateFadeLevel();
    EXPECT_GT(modeState.brightness, 0.0f);
    EXPECT_LT(modeState.brightness, 1.0f);
}

TEST_F(ModesTest, SetToTheCurrentModeDoesNothingAndASetEndsAWaitingRequest) {
    MODE_Set(GM_MAP);
    modeState.timeInMode = 3;
    MODE_Set(GM_MAP);
    EXPECT_EQ(modeState.timeInMode, 3.0f);

    MODE_Request(GM_LEVEL);
    MODE_Set(GM_TITLE);
    EXPECT_EQ(modeState.changePending, 0);
    EXPECT_EQ(modeState.pendingMode, 0);
    // With no request left the mouse reaches the screens again.
    inputState.leftClicked = inputState.leftDown = 1;
    MODE_UpdateTimer();
    EXPECT_EQ(inputState.leftClicked, 1);
}

TEST_F(ModesTest, NoMouseButtonsReachTheScreensDuringAFade) {
    MODE_Set(GM_LEVEL);
    MODE_Request(GM_PAUSE);
    frameTimer.speed = 0;
    inputState.leftClicked = inputState.leftDown = inputState.rightClicked = inputState.rightDown = 1;
    MODE_UpdateTimer();
    EXPECT_EQ(inputState.leftClicked + inputState.leftDown + inputState.rightClicked + inputState.rightDown, 0);
    EXPECT_EQ(frameTimer.speed, 1.0f);
    EXPECT_NEAR(modeState.timeInMode, 0.02f, 1e-6f);
}


TEST_F(ModesTest, TallyWaitsPerCategoryThenCountsOneUnitPerStep) {
    modeState.bonusLeft[0] = 2;
    modeState.bonusLeft[1] = 0;
    modeState.bonusLeft[2] = 3;
    for (float& d : modeState.bonusDelay) d = 0.25f;
    frameTimer.dt = 0.021f;  // one step per frame
    int frames = 0;
    while (modeState.bonusLeft[0] == 2 && frames < 100) MODE_TallyStep(), ++frames;
    EXPECT_EQ(frames, 13);  // 12 steps use up the 0.25 s delay, the 13th counts
    while (modeState.bonusLeft[0] > 0) MODE_TallyStep();
    EXPECT_EQ(modeState.bonusLeft[2], 3);  // baddies had nothing; energy waits its own delay
    for (int i = 0; i < 40; ++i) MODE_TallyStep();
    EXPECT_EQ(modeState.bonusLeft[2], 0);
}

TEST_F(ModesTest, TallyAtALowFrameRateRunsSeveralStepsAndEachLowersTheDelayByTheWholeFrame) {
    modeState.bonusLeft[0] = 10;
    modeState.bonusDelay[0] = 0.25f;
    frameTimer.dt = 0.105f;  // five steps per frame
    MODE_TallyStep();
    // Three steps take the delay below 0 (0.25 - 3 x 0.105), two count.
    EXPECT_EQ(modeState.bonusLeft[0], 8);
}

TEST_F(ModesTest, BankingLeadsToTheMapOrAfterTheLastStageToTheTitle) {
    MODE_Set(GM_STAGECOMPLETE);
    gameState.stage = 3;
    modeState.bonusLeft[1] = 7;
    MODE_BankStage();
    EXPECT_EQ(gameState.stage, 4);
    EXPECT_EQ(modeState.current, GM_MAP);
    EXPECT_EQ(modeState.mapFlash, 1.0f);
    EXPECT_EQ(modeState.bonusLeft[1], 0);

    MODE_Set(GM_STAGECOMPLETE);
    gameState.stage = 49;
    MODE_BankStage();
    EXPECT_EQ(gameState.stage, 50);
    EXPECT_EQ(modeState.current, GM_TITLE);
}

TEST_F(ModesTest, PlayShowsANewPlayerTheIntroAndOthersTheMapAtTheirContinuePoint) {
    struct Case {
        int32_t continuePoint, score;
        GameMode mode;
        int32_t stage;
    };
    const Case cases[] = {
        {0, 0, GM_INTRO, 0},
        {7, 1200, GM_MAP, 7},
        {50, 900, GM_MAP, 49},  // the completed game continues at the last stage
    };
    for (const Case& c : cases) {
        Player player;
        player.continuePoint = c.continuePoint;
        player.scores[3] = c.score;
        playerState.current = &player;
        modeState = ModeState{};
        MODE_Set(GM_TITLE);
        MODE_StartGame();
        EXPECT_EQ(modeState.current, c.mode) << c.continuePoint;
        EXPECT_EQ(gameState.stage, c.stage);
        EXPECT_EQ(modeState.introThenMap, c.mode == GM_INTRO ? 1 : 0);
        if (c.mode == GM_MAP) { EXPECT_EQ(modeState.totalScore, c.score); }
        playerState.current = nullptr;
    }
}

TEST_F(ModesTest, PlaySwitchesTheEditorOnOnlyWithTheConfigKey) {
    Player player;
    playerState.current = &player;
    for (const uint8_t key : {0, 1}) {
        appConfig.editor = key;
        editorState.active = 1;  // left on from before: a new game clears it
        modeState = ModeState{};
        MODE_Set(GM_TITLE);
        MODE_StartGame();
        EXPECT_EQ(editorState.active, key);
    }
    appConfig.editor = 0;
    editorState.active = 0;
    playerState.current = nullptr;
}

}  // namespace

// A stage whose level cannot be loaded is not played as an empty stage: the
// map stays, and the log says which stage failed.
TEST_F(ModesTest, AStageThatCannotBeLoadedStaysOnTheMap) {
    LogCapture log;
    OBJ_Init();
    // No archive holds the level: the archives are looked for in the log's
    // fresh folder, which has none (and no saved levels either).
    const bool hadArchives = lmoArchiveCount > 0;
    char16_t installDir[APP_PATH_SIZE];
    WSTR_Copy(installDir, APP_PATH_SIZE, appPaths.installDir);
    WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, appPaths.dataDir);
    ASSERT_TRUE(LMO_FindArchives());
    ASSERT_EQ(lmoArchiveCount, 0);
    modeState.current = modeState.shown = GM_MAP;
    gameState.craft = nullptr;
    gameState.stage = 2;
    MODE_StartStage();
    EXPECT_EQ(modeState.pendingMode, 0);
    EXPECT_EQ(gameState.craft, nullptr);
    EXPECT_FALSE(GAME_StartLevel(false, false));
    EXPECT_EQ(gameState.craft, nullptr);
    WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, installDir);
    if (hadArchives) LMO_FindArchives();
    const std::string text = log.Text();
    EXPECT_NE(text.find("MODE_StartStage : stage 3 (L03) could not be loaded; back to the map"), std::string::npos)
        << text;
    EXPECT_NE(text.find("GAME_StartLevel : the level L03 could not be loaded"), std::string::npos) << text;
}
