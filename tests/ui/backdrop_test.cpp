// The tip page's timing and input swallowing, the editor's text entry typing,
// and the backdrop tiles' fresh order whenever the backdrop is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/appwindow.h"
#include "core/input.h"
#include "core/timer.h"
#include "core/winmsg.h"
#include "render/maths.h"
#include "render/batch.h"
#include "ui/backdrop.h"
#include "ui/modes.h"
#include "ui/pages.h"
#include "ui_fixture.h"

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

// Where the instruction counter and the text entry put their glyphs, on the
// widget fixture's screen with a font of marked glyphs: the digits, "/" and
// "?" each have their own place in the font picture, so their quads can be
// told from everything else drawn.
class FrontTextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        static const char* kList =
            "32,0,0,0,0,10,0,0,0\n"
            "47,10,10,0,0,10,0,0,50\n"   // "/"
            "49,10,10,0,0,10,0,10,50\n"  // "1"
            "54,10,10,0,0,10,0,20,50\n"  // "6"
            "63,10,10,0,0,10,0,30,50\n"  // "?"
            "65,10,10,0,0,10,0,40,0\n"
            "66,10,10,0,0,10,0,50,0\n"
            "0,0,0,0,0,0,0,0,-1\n";
        UseGlyphs(kList);
        modeState = ModeState{};
        appWindow = AppWindow{};
    }
    // The top-left corner (in fractions of the screen) of the quad drawn with
    // the glyph whose picture starts at u (in texels); false when none was.
    bool GlyphAt(float u, float* x, float* y) const {
        for (const Dev8Call& c : rec.Calls(Dev8Op::DrawPrimitiveUP)) {
            std::vector<PRCT_Vect> v(c.bytes.size() / sizeof(PRCT_Vect));
            std::memcpy(v.data(), c.bytes.data(), v.size() * sizeof(PRCT_Vect));
            if (v.empty() || std::fabs(v[0].u - u / 100) > 1e-4f || std::fabs(v[0].v - 0.5f) > 1e-4f) continue;
            float x0 = v[0].x, y0 = v[0].y;
            for (const PRCT_Vect& p : v) x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y);
            *x = (x0 + 0.5f) / 800, *y = (y0 + 0.5f) / 600;
            return true;
        }
        return false;
    }
};

TEST_F(FrontTextTest, TheInstructionCounterHangsFromTheTopOfItsBoxAboveMainMenu) {
    modeState.instructionPage = 0;
    // The page itself stands loaded (and empty) in its slot: only the frame around it is drawn.
    PAG_Clear(0);
    std::strcpy(pageSlots[0].name, "PAG_INS01");
    rec.ClearCalls();
    Frame([] { FE_InstructionPages(); });
    PAG_Clear(0);
    pageSlots[0].name[0] = 0;
    EXPECT_FALSE(appWindow.quit);
    float x = 0, y = 0;
    ASSERT_TRUE(GlyphAt(0, &x, &y)) << "the \"/\" of 1/6";
    EXPECT_NEAR(y, 0.866f, 0.004f) << "top of the box, not its middle (0.933, on MAIN MENU at 0.921)";
    EXPECT_NEAR(x, 0.475f, 0.002f) << "the middle of three glyphs 0.05 wide, centred across the screen";
    ASSERT_TRUE(GlyphAt(20, &x, &y)) << "the 6";
    EXPECT_NEAR(y, 0.866f, 0.004f);
}

TEST_F(FrontTextTest, TheTypedEntrySitsOnItsPanelLine) {
    std::strcpy(modeState.entryText, "AB");
    modeState.entryLength = 2;
    rec.ClearCalls();
    Frame([] { FE_DrawTextEntry(0.5f, 1, nullptr, 12, false); });
    float x = 0, y = 0;
    ASSERT_TRUE(GlyphAt(30, &x, &y)) << "the ? after AB";
    EXPECT_NEAR(y, 0.5f, 0.004f) << "on the panel's line (0.44 to 0.56), not below it at 0.75";
    EXPECT_GT(x, 0.5f) << "AB? centred across the screen: the ? is right of the middle";
    EXPECT_LT(x, 0.7f);
}

}  // namespace
