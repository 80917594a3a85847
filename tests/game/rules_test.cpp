// Game rules: energy changes, the start energy floor, the difficulty table,
// scrolling with its multiplier and the speed burst, the death sequence, the
// effect sound cool-downs and the row marks' script with the level's end.
#include "game/rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/appwindow.h"
#include "core/input.h"
#include "core/timer.h"
#include "editor/editor.h"
#include "audio/music.h"
#include "game/baddies.h"
#include "game/craft.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/sfx.h"
#include "ui/modes.h"
#include "ui/players.h"

namespace {

// Sets the shared game state by hand, steps the rules or the row marks, and reads the results back
// from the same globals. RulesTest resets those states and fixes the frame time at 0.01 s, so 100
// calls of GAME_Tick make one second. MarksTest also empties the mark list and calls MRK_Update
// directly, so the scroll row changes only where a test sets it. A mark that fires is first held
// in levelState.currentMark and handled by a later update, which is why tests often update twice
// before they look at the effect.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameState = GameState();
        baddieState = BaddieState();
        levelState = LevelState();
        editorState = EditorState();
        modeState = ModeState();
        modeState.current = modeState.shown = GM_LEVEL;
        // SFX_Play refuses while a page shows, and a brightness of 0.5 counts as one, so the sound
        // tests need 0 here.
        modeState.brightness = 0;
        frameTimer.dt = frameTimer.gameDt = 0.01f;
        frameTimer.speed = 1;
        SFX_ClearCooldowns();
    }
    void TearDown() override { frameTimer = FrameTimer(); }

    static void Ticks(int n) {
        for (int i = 0; i < n; ++i) GAME_Tick();
    }
};

TEST_F(RulesTest, EnergyChangesExplodeOnlyWhenAllowedAndStopWhileDyingOrEnding) {
    gameState.difficulty = 1;
    gameState.energy = 0.05f;
    GAME_AddEnergy(-0.1f, false);
    // 0.05 - 0.1 is clamped to 0. With the flag false the craft survives at zero, although the
    // damage still glows.
    EXPECT_EQ(gameState.energy, 0.0f);
    EXPECT_EQ(gameState.deathTimer, 0.0f);
    EXPECT_EQ(gameState.damageGlow, 1.0f);

    gameState.energy = 0.05f;
    GAME_AddEnergy(-0.1f, true);
    EXPECT_EQ(gameState.energy, 0.0f);
    EXPECT_EQ(gameState.deathTimer, 1.0f);
    EXPECT_EQ(gameState.helpCounter, 1);
    GAME_AddEnergy(0.5f, true);  // gains are ignored while dying too
    EXPECT_EQ(gameState.energy, 0.0f);

    gameState.deathTimer = 0;
    baddieState.levelEndTimer = 0.5f;
    GAME_AddEnergy(0.5f, true);
    EXPECT_EQ(gameState.energy, 0.0f);

    baddieState.levelEndTimer = 0;
    // From here losses are ignored, glow included, but gains still count: 0.5 + 0.8 is clamped to
    // 1.
    gameState.levelEndReached = 1;
    gameState.energy = 0.5f;
    gameState.damageGlow = 0;
    GAME_AddEnergy(-0.1f, true);
    EXPECT_EQ(gameState.energy, 0.5f);
    EXPECT_EQ(gameState.damageGlow, 0.0f);
    GAME_AddEnergy(0.8f, true);
    EXPECT_EQ(gameState.energy, 1.0f);
}

TEST_F(RulesTest, StartLevelPlacesTheCraftAtTheCheckpointOrTheScrollAndPlaysTheStagesTune) {
    OBJ_Init();
    MAP_Clear();
    // Every row: a wall, then level squares from column 4 to 11 (the first
    // run, whose middle is x 8), then outside squares and a second run.
    for (auto& row : mapGrid)
        for (int x = 0; x < MAP_WIDTH; ++x) {
            // Columns 4 to 11 span x 4 to 12, so the middle is (4 + 12) / 2 = 8; in row 40 the run
            // is x 5 to 12 and gives 8.5. The second run from column 20 must not shift the result.
            row[x].type = (x >= 4 && x < 12) || x >= 20 ? SQ_IN01 : 0;
            row[x].height = -0.5f;
        }
    mapGrid[40][4].type = 0;  // in row 40 the run starts one column later: x 8.5
    const struct Case {
        const char* what;
        bool fromScroll;
        int checkpointRow;
        float scrollRow;     // before the start
        int stage;
        // The craft starts 5 rows ahead of the scroll: checkpoint 40 gives scroll 35, and scroll
        // 20 gives y 25. A fly-in starts 5 rows behind instead: scroll 0 gives -5 and scroll 2
        // gives -3.
        float craftY, scrollAfter, x;
        bool flyIn;
        // These names fit a cycle of four stages, stage % 4 + 1: stage 7 gives 04 and stage 8
        // gives 01 again.
        const char* tune;
    } cases[] = {
        {"the stage's start: flies in from behind", false, 5, 0, 0, -5, 0, 8, true, "MUS_LEVEL01"},
        {"a checkpoint", false, 40, 0, 7, 40, 35, 8.5f, false, "MUS_LEVEL04"},
        {"from the scroll", true, 40, 20, 8, 25, 20, 8, false, "MUS_LEVEL01"},
        {"from the scroll near the start", true, 40, 2, 2, -3, 2, 8, true, "MUS_LEVEL03"},
    };
    for (const Case& c : cases) {
        musicState = MusicState{};
        gameState.checkpointRow = c.checkpointRow;
        gameState.stage = c.stage;
        levelState.scrollRow = c.scrollRow;
        GAME_StartLevel(c.fromScroll, true);
        GameObject* craft = gameState.craft;
        ASSERT_NE(craft, nullptr) << c.what;
        EXPECT_EQ(craft->process, CRAFT_Process) << c.what;
        EXPECT_FLOAT_EQ(craft->position.y, c.craftY) << c.what;
        EXPECT_FLOAT_EQ(levelState.scrollRow, c.scrollAfter) << c.what;
        EXPECT_FLOAT_EQ(craft->position.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(gameState.startX, c.x) << c.what;
        EXPECT_FLOAT_EQ(craft->position.z, -0.5f) << c.what << ": on the terrain";
        EXPECT_EQ(gameState.flyIn, c.flyIn ? 1.0f : 0.0f) << c.what;
        ASSERT_NE(musicState.current, nullptr) << c.what;
        EXPECT_STREQ(musicState.current->name, c.tune) << c.what;
        EXPECT_EQ(gameState.scrollTarget, 1.0f);
        EXPECT_EQ(gameState.scrollSpeed, 0.0f);
        EXPECT_EQ(gameState.dropCooldown, 5.0f);
    }
    GAME_EndLevel();
    for (int i = 0; i < 6; ++i) OBJ_RunAll(false);
    musicState = MusicState{};
}

TEST_F(RulesTest, StartEnergyFloorByDifficulty) {
    // A stored value under the limit is replaced by 0.25, which is not the limit itself: on hard
    // 0.15 is kept while 0.05 is raised, and on easy even 0.45 is lowered to 0.25.
    const struct { float stored; int difficulty; float expected; } cases[] = {
        {0.45f, 0, 0.25f}, {0.5f, 0, 0.5f}, {0.45f, 1, 0.45f}, {0.29f, 1, 0.25f},
        {0.05f, 2, 0.25f}, {0.15f, 2, 0.15f}, {0.2f, 7, 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GAME_StartEnergy(c.stored, c.difficulty), c.expected) << c.stored << " " << c.difficulty;
}

TEST_F(RulesTest, DifficultyTableAndUnknownDifficultyKeepsValues) {
    gameState.difficulty = 2;
    GAME_ApplyDifficulty();
    EXPECT_EQ(gameState.maxBalls, 10.0f);
    EXPECT_FLOAT_EQ(gameState.shotCost, 0.4f);
    EXPECT_FLOAT_EQ(gameState.absorbRefund, 0.6f);
    EXPECT_FLOAT_EQ(gameState.minShotCost, 0.05f);
    gameState.difficulty = 5;
    GAME_ApplyDifficulty();
    EXPECT_EQ(gameState.maxBalls, 10.0f);
}

TEST_F(RulesTest, ScrollEasesAndTheMultiplierGrowsOnAnEmptyScreen) {
    gameState.scrollSpeed = 0;
    Ticks(50);  // 0.5 s at 2 per second
    EXPECT_NEAR(gameState.scrollSpeed, 1.0f, 1e-4f);
    Ticks(550);  // 6 s of an empty screen in all
    EXPECT_NEAR(gameState.scrollMultiplier, 3.0f, 1e-4f);
    levelState.blocksOnScreen = 3;
    const float before = levelState.scrollRow;
    Ticks(300);
    EXPECT_NEAR(gameState.scrollMultiplier, 2.0f, 0.02f);
    EXPECT_GT(levelState.scrollRow, before);

    // A low target is eased to without the speed burst's raise.
    gameState = GameState();
    gameState.scrollTarget = 0.5f;
    gameState.activePowerUp = POWERUP_SPEEDBURST;
    gameState.powerUpTime = 100;
    gameState.scrollSpeed = 0;
    Ticks(100);
    EXPECT_NEAR(gameState.scrollSpeed, 0.5f, 1e-4f);
    gameState.scrollTarget = 1;
    Ticks(200);
    // The burst raises the target of 1 to 3; from 0.5 at 2 per second that takes 1.25 of the 2 s.
    EXPECT_NEAR(gameState.scrollSpeed, 3.0f, 1e-4f);
}

TEST_F(RulesTest, ScrollBackwardsSetsReversed) {
    gameState.scrollTarget = -1.5f;
    GAME_Tick();
    EXPECT_EQ(gameState.reversed, 1);
    gameState.scrollTarget = 0;
    GAME_Tick();
    // A target of 0 keeps the flag, so a stop during a reverse still counts as reversed; the
    // positive target below clears it.
    EXPECT_EQ(gameState.reversed, 1);
    gameState.scrollTarget = 1;
    GAME_Tick();
    EXPECT_EQ(gameState.reversed, 0);
}

TEST_F(RulesTest, DeathSequenceRestoresEnergyAndAsksForTheMapAfterTwoSeconds) {
    playerState.current = &playerState.players[0];
    playerState.current->energy = 0.3f;
    gameState.deathTimer = 1;
    // The timer loses 0.005 a tick: 197 ticks leave 0.015, and two more take it past 0.01, where
    // the map is asked for and the timer held. As it is not 0, the craft still counts as dying.
    Ticks(197);
    EXPECT_EQ(modeState.changePending, 0);
    Ticks(2);
    EXPECT_EQ(modeState.pendingMode, GM_MAP);
    EXPECT_FLOAT_EQ(gameState.deathTimer, 0.01f);
    EXPECT_EQ(playerState.current->energy, 1.0f);
    playerState.current = nullptr;
}

TEST_F(RulesTest, EscapePausesUnlessAChangeIsPending) {
    gameState.deathTimer = 0.5f;
    modeState.changePending = 1;
    modeState.pendingMode = GM_STAGECOMPLETE;
    appWindow.focus = 1;
    // Set once for both ticks: the press that is refused while a change is pending is still there
    // for the second tick.
    inputState.lastKey = 27;
    GAME_Tick();
    EXPECT_EQ(modeState.pendingMode, GM_STAGECOMPLETE);
    modeState.changePending = 0;
    modeState.pendingMode = 0;
    GAME_Tick();
    EXPECT_EQ(modeState.pendingMode, GM_PAUSE);
    inputState.lastKey = 0;
}

TEST_F(RulesTest, EffectSoundCooldownsRunInRealTimeAndSkipWhileAPageShows) {
    SFX_Play(5);
    EXPECT_FLOAT_EQ(sfxCooldown[5], 0.1f);
    frameTimer.dt = 0.05f;
    frameTimer.gameDt = 0;  // paused game: the cool-down still runs
    SFX_TickCooldowns();
    SFX_Play(5);  // refused: the cool-down stays where it was
    EXPECT_FLOAT_EQ(sfxCooldown[5], 0.05f);
    SFX_Play(6);  // another sample plays at once
    EXPECT_FLOAT_EQ(sfxCooldown[6], 0.1f);
    SFX_TickCooldowns();
    SFX_TickCooldowns();
    SFX_Play(5);
    EXPECT_FLOAT_EQ(sfxCooldown[5], 0.1f);

    modeState.brightness = 0.5f;
    SFX_ClearCooldowns();
    SFX_Play(7);
    EXPECT_EQ(sfxCooldown[7], 0.0f);
    SFX_Play(-1);
    SFX_Play(SFX_SAMPLE_SLOTS);
}

class MarksTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // Comes after the base reset, which replaces levelState and the marks in it.
        MRK_Clear();
    }
};

TEST_F(MarksTest, WaitHoldsThenTheNextRowsFireInOneFrame) {
    MRK_Add(40, MARK_WAIT);
    MRK_Add(41, MARK_SPEED2NOW);
    MRK_Add(42, MARK_SPEED3NOW);
    levelState.scrollRow = 34.9f;
    MRK_Update();
    EXPECT_EQ(levelState.currentMark, nullptr);
    // A mark fires when the scroll is 5 rows short of it, so row 40 fires at 35.0 but not at 34.9.
    levelState.scrollRow = 35.0f;
    MRK_Update();  // fires; handled from the next frame
    ASSERT_NE(levelState.currentMark, nullptr);
    EXPECT_EQ(gameState.scrollTarget, 1.0f);
    levelState.blocksOnScreen = 2;
    MRK_Update();
    EXPECT_EQ(gameState.scrollTarget, 0.0f);
    EXPECT_EQ(levelState.currentMark->row, 40);
    levelState.blocksOnScreen = 0;
    // The scroll still stands at 35, where rows 41 and 42 are out of reach, yet both fire: the
    // rows directly after a finished wait are taken in the same update, and the last speed stays.
    MRK_Update();
    EXPECT_EQ(gameState.scrollTarget, 3.0f);
    EXPECT_EQ(levelState.currentMark, nullptr);
    EXPECT_EQ(levelState.marks[2].triggered, 1);
}

TEST_F(MarksTest, AMarkPassedBetweenTwoFramesStillFires) {
    // Row 20 is due at scroll row 15, which no update sees, so the mark can fire only by
    // comparison with the previous frame's position.
    MRK_Add(20, MARK_SPEED2NOW);
    levelState.scrollRow = 13.5f;
    MRK_Update();
    levelState.scrollRow = 16.2f;  // row 20 lay between the two frames
    MRK_Update();
    ASSERT_NE(levelState.currentMark, nullptr);
    MRK_Update();
    EXPECT_EQ(gameState.scrollTarget, 2.0f);
}

TEST_F(MarksTest, ReverseOnlyMarksWaitForABackwardScroll) {
    MRK_Add(30, MARK_STOPREVERSE);
    MRK_Add(50, MARK_SPEED2NOW);
    levelState.scrollRow = 25;
    MRK_Update();
    EXPECT_EQ(levelState.currentMark, nullptr);
    levelState.scrollRow = 45;  // the forward scroll passes it: the other mark still fires
    MRK_Update();
    ASSERT_NE(levelState.currentMark, nullptr);
    EXPECT_EQ(levelState.currentMark->row, 50);
    MRK_Update();
    EXPECT_EQ(levelState.marks[0].triggered, 0);
    // With a negative target the mark on row 30 can fire: the first update takes it, and the
    // second handles it and turns the scroll forward again.
    gameState.scrollTarget = -1.5f;
    levelState.scrollRow = 25;
    MRK_Update();
    MRK_Update();
    EXPECT_EQ(gameState.scrollTarget, 1.0f);
}

TEST_F(MarksTest, ContinueFiresOnceTheCraftPassesIt) {
    MRK_Add(12, MARK_CONTINUE);
    gameState.stage = 4;
    // This mark goes by the craft, not the scroll: row 12 is long passed at scroll 20, but the
    // mark waits until the craft's y is greater than 12. Being level with it is not enough.
    levelState.scrollRow = 20;
    MRK_Update();
    EXPECT_EQ(levelState.currentMark, nullptr);  // no craft
    GameObject craft{};
    craft.position = Vect(15, 12, 0);
    gameState.craft = &craft;
    MRK_Update();
    EXPECT_EQ(levelState.currentMark, nullptr);  // not yet beyond
    craft.position.y = 12.01f;
    MRK_Update();
    MRK_Update();
    EXPECT_EQ(gameState.checkpointRow, 12);
    EXPECT_EQ(gameState.checkpointStage, 4);
    gameState.craft = nullptr;
}

TEST_F(MarksTest, EndOfLevelAsksForStageCompleteUntilTheRequestIsTaken) {
    MRK_Add(10, MARK_ENDOFLEVEL);
    levelState.scrollRow = 5;
    MRK_Update();
    modeState.changePending = 1;  // e.g. the pause was asked for first
    modeState.pendingMode = GM_PAUSE;
    // The pending pause is not overwritten in 150 updates. The mark keeps asking, so its own
    // request goes through once the other has been taken.
    for (int i = 0; i < 150; ++i) MRK_Update();
    EXPECT_EQ(gameState.levelEndReached, 1);
    EXPECT_EQ(gameState.scrollTarget, 0.0f);
    EXPECT_EQ(modeState.pendingMode, GM_PAUSE);
    modeState.changePending = 0;
    modeState.pendingMode = 0;
    MRK_Update();
    EXPECT_EQ(modeState.pendingMode, GM_STAGECOMPLETE);
}

TEST_F(MarksTest, WaitRevEndsTheLevelOnceTheScreenIsClearAndTheRequestIsTaken) {
    MRK_Add(20, MARK_WAITREV);
    gameState.scrollTarget = -1.5f;
    levelState.scrollRow = 15;
    MRK_Update();
    levelState.blocksOnScreen = 1;
    MRK_Update();
    EXPECT_EQ(gameState.scrollTarget, 0.0f);
    levelState.blocksOnScreen = 0;
    modeState.current = GM_PAUSE;  // paused at that moment
    MRK_Update();
    // Outside the level mode the request is not made, and the mark stays current so that a later
    // update can ask again.
    EXPECT_EQ(modeState.changePending, 0);
    modeState.current = GM_LEVEL;
    MRK_Update();
    EXPECT_EQ(modeState.pendingMode, GM_STAGECOMPLETE);
    EXPECT_EQ(levelState.currentMark, nullptr);
}

TEST_F(MarksTest, LevelCompleteOnTheLastStageShowsTheGameComplete) {
    gameState.helpCounter = 3;
    gameState.stage = 49;
    EXPECT_TRUE(LEV_Complete());
    // After the last stage the mode switches within the call, not through a pending request. The
    // help counter is cleared even by the refused call below.
    EXPECT_EQ(modeState.current, GM_GAMECOMPLETE);
    EXPECT_EQ(gameState.helpCounter, 0);
    gameState.helpCounter = 3;
    EXPECT_FALSE(LEV_Complete());  // not in a level any more
    EXPECT_EQ(gameState.helpCounter, 0);
}

}  // namespace
