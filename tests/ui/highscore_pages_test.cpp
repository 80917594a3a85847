/*
 * Plays the high-score dialog frame by frame, choosing page buttons by action id, and checks which
 * page is open, what is sent to the browser and how the display mode changes. The same id means
 * different things on different pages: 1 is submit on the main page, go on the confirm page and
 * back to full screen on the restore page. The opened addresses and the recorded device calls
 * stand in for a real browser and display.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/input.h"
#include "frontend1_fixture.h"
#include "platform/system.h"
#include "render/device.h"
#include "ui/highscores.h"

namespace {

class HighScorePagesTest : public FrontEndTest {
protected:
    // Addresses passed to the URL hook, in order; no browser starts.
    std::vector<std::string> opened;
    void SetUp() override {
        FrontEndTest::SetUp();
        deviceState = DeviceState{};
        appWindow = AppWindow{};
        ASSERT_TRUE(DEV_Init());
        appConfig.width = 800;
        appConfig.height = 600;
        highScoreState = HighScoreState{};
        // The hook holds this, so TearDown has to remove it before the fixture is destroyed.
        plat::SetOpenURLHook([this](const char* url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        plat::SetOpenURLHook(nullptr);
        highScoreState = HighScoreState{};
        deviceState = DeviceState{};
        FrontEndTest::TearDown();
    }
    // Without the overlay only the top page is drawn, so the chosen action
    // reaches that page alone.
    bool Run(int32_t action = 0, bool overlay = false) {
        return Choose(action, [overlay] { return HS_RunPages(overlay); });
    }
    // Counts device resets to the given mode since the last rec.ClearCalls; field c of a Reset
    // call is 1 for windowed and 0 for full screen.
    int ResetsTo(bool windowed) {
        int n = 0;
        for (const Dev8Call& c : rec.Calls(Dev8Op::Reset)) n += c.c == (windowed ? 1u : 0u);
        return n;
    }
};

}  // namespace

TEST_F(HighScorePagesTest, WithNothingPendingSubmitIsGreyedAndViewOpensThePlainPage) {
    // Drawn with the overlay and no action, so the main page's texts in slot 0 can be looked up.
    EXPECT_FALSE(Run(0, true));
    const PageText* submit = PAG_FindText("submit", 0);
    ASSERT_NE(submit, nullptr);
    EXPECT_TRUE(submit->greyed);
    EXPECT_EQ(std::u16string(PAG_FindText("info1", 0)->text), u"T_HS_03");
    EXPECT_FALSE(Run(2));  // view
    EXPECT_TRUE(highScoreState.confirmOpen);
    EXPECT_FALSE(highScoreState.submitMode);
    EXPECT_STREQ(PAG_GetSlot(1)->name, "PAG_HSCONFIRM");
    EXPECT_EQ(std::u16string(PAG_FindText("info1", 1)->text), u"T_HS_07");
    appConfig.windowed = 1;
    Run(1);  // go
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::string(highScoreSettings.site) + "/HighScores/Tessavon.htm");
    EXPECT_FALSE(highScoreState.confirmOpen);
    EXPECT_FALSE(highScoreState.restoreOpen);  // windowed: nothing to return to
}

TEST_F(HighScorePagesTest, SubmittingFromFullScreenOffersTheWayBack) {
    HS_AddPending("Main", 1200, "3");
    appConfig.windowed = 0;
    EXPECT_FALSE(Run());
    EXPECT_FALSE(PAG_FindText("submit", 0)->greyed);
    Run(1);  // submit
    EXPECT_TRUE(highScoreState.submitMode);
    // Drops earlier resets, so both counts below start from the go button.
    rec.ClearCalls();
    Run(1);  // go: the browser opens and the game leaves full screen
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("?submit="), std::string::npos);
    EXPECT_EQ(highScoreState.count, 0);
    EXPECT_TRUE(highScoreState.restoreOpen);
    EXPECT_EQ(appConfig.windowed, 1);
    EXPECT_EQ(ResetsTo(true), 1);
    Run();
    EXPECT_STREQ(PAG_GetSlot(1)->name, "PAG_HSRESTORE");
    Run(1);  // back to full screen
    EXPECT_FALSE(highScoreState.restoreOpen);
    EXPECT_EQ(appConfig.windowed, 0);
    // The log was not cleared in between: it now holds one reset to windowed and one to full
    // screen.
    EXPECT_EQ(ResetsTo(false), 1);
}

TEST_F(HighScorePagesTest, EscapeClosesTheTopPageFirst) {
    HS_AddPending("Main", 5, "1");
    Run(1);
    ASSERT_TRUE(highScoreState.confirmOpen);
    // Choose clears the key after its frame, hence the second assignment below. The first Escape
    // only closes the confirm page and keeps the pending row; the second makes Run return true,
    // which ends the dialog.
    inputState.lastKey = 27;
    EXPECT_FALSE(Run());
    EXPECT_FALSE(highScoreState.confirmOpen);
    EXPECT_EQ(highScoreState.count, 1);
    inputState.lastKey = 27;
    EXPECT_TRUE(Run());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Run(3));  // close
}
