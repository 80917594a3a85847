// The tip page's timing and input swallowing, the editor's text entry typing,
// and the backdrop tiles' fresh order whenever the backdrop is gone.
#include <gtest/gtest.h>

#include <cstring>

#include "app/input.h"
#include "app/timer.h"
#include "app/winmsg.h"
#include "render/maths.h"
#include "ui/backdrop.h"
#include "ui/modes.h"

namespace {

class BackdropTest : public ::testing::Test {
protected:
    void SetUp() override {
        modeState = ModeState{};
        inputState = InputState{};
        frameTimer = FrameTimer{};
        frameTimer.dt = 0.02f;
    }
};

TEST_F(BackdropTest, TipFadesInAcceptsAHeldButtonAfterPointNineAndFadesOutInHalfASecond) {
    strcpy(modeState.tipPage, "PAG_TIP_FIRING");
    inputState.leftDown = 1;  // held from the start: no effect before 0.9 s
    int frames = 0;
    while (modeState.tipTime < 2 && frames < 200) {
        inputState.leftDown = 1;
        FE_DrawTipPage();
        ++frames;
    }
    EXPECT_EQ(frames, 46);  // the first frame past 0.9 s
    frames = 0;
    while (modeState.tipPage[0] && frames < 200) FE_DrawTipPage(), ++frames;
    EXPECT_EQ(frames, 26);  // 0.04 per frame from 2 to past 3
    EXPECT_EQ(modeState.tipTime, 3.0f);
}

TEST_F(BackdropTest, TipClosesOnAButtonHeldAtTheFrameStartThoughTheCraftClearedItSince) {
    strcpy(modeState.tipPage, "PAG_TIP_FIRING");
    modeState.tipTime = 1;
    inputState.leftDown = 1;
    FE_SampleTipInput();     // before the world update
    inputState.leftDown = 0; // the craft's fly-in clears the button
    FE_DrawTipPage();
    EXPECT_EQ(modeState.tipTime, 2.0f);
}

TEST_F(BackdropTest, TipSwallowsInputAndStopsTheGame) {
    strcpy(modeState.tipPage, "PAG_TIP_FIRING");
    frameTimer.speed = 1;
    inputState.leftClicked = inputState.rightClicked = inputState.rightDown = 1;
    inputState.lastKey = VK_ESCAPE;
    inputState.pressed[VK_ESCAPE] = 1;
    FE_DrawTipPage();
    EXPECT_EQ(frameTimer.speed, 0.0f);
    EXPECT_EQ(inputState.leftClicked + inputState.rightClicked + inputState.rightDown, 0);
    EXPECT_EQ(inputState.lastKey, 0);
    EXPECT_EQ(inputState.pressed[VK_ESCAPE], 0);

    // Without a tip nothing is touched.
    modeState.tipPage[0] = 0;
    frameTimer.speed = 1;
    inputState.leftClicked = 1;
    FE_DrawTipPage();
    EXPECT_EQ(frameTimer.speed, 1.0f);
    EXPECT_EQ(inputState.leftClicked, 1);
}

TEST_F(BackdropTest, EntryTypesLettersThenDigitsThenSpaceUpToTheRoom) {
    struct Case {
        const char* before;
        const char* keys;  // virtual keys pressed in one frame
        bool backspace;
        int32_t maxLength;
        const char* after;
    };
    const Case cases[] = {
        {"", "B1A ", false, 12, "AB1 "},
        {"ABCDEFGHIJ", "XYZ", false, 12, "ABCDEFGHIJX"},  // room for one more (max - 1)
        {"ABCDEFGHIJK", "Q", false, 12, "ABCDEFGHIJK"},   // full
        {"AB", "", true, 12, "A"},
        {"", "", true, 12, ""},  // backspace on nothing
        {"AB", "C", true, 12, "AB"},  // typed, then the last character removed
    };
    for (const Case& c : cases) {
        inputState = InputState{};
        strcpy(modeState.entryText, c.before);
        modeState.entryLength = (int32_t)strlen(c.before);
        for (const char* k = c.keys; *k; ++k) inputState.pressed[(uint8_t)*k] = 1;
        inputState.pressed[VK_BACK] = c.backspace;
        FE_EntryTyping(c.maxLength);
        EXPECT_STREQ(modeState.entryText, c.after) << c.before << " + " << c.keys;
        EXPECT_EQ(modeState.entryLength, (int32_t)strlen(c.after));
    }
}

TEST_F(BackdropTest, TileDelaysAreRedrawnWhileTheBackdropIsGone) {
    modeState.backdrop = 0;
    for (float& d : fadeTileDelay) d = 0;
    FE_DrawFadeTiles();
    float first[20];
    memcpy(first, fadeTileDelay, sizeof first);
    bool anyNonZero = false;
    for (float d : first) {
        EXPECT_GE(d, 0.0f);
        EXPECT_LT(d, 0.3f);
        anyNonZero |= d != 0;
    }
    EXPECT_TRUE(anyNonZero);
    FE_DrawFadeTiles();
    EXPECT_NE(memcmp(first, fadeTileDelay, sizeof first), 0);
}

}  // namespace
