/*
 * Follows a failure from the call that raises it to what the user gets: message boxes, a copy of
 * the log on the clipboard and a report address for the browser. Three platform hooks record these
 * in the fixture instead of showing them. A soft error only leaves its code behind, which a later
 * fatal error puts in its message, and a fatal error sets appWindow.quit. Since only the first
 * failure of a run is reported, the kept state is cleared around each test. The last test stands
 * apart and checks small text formatters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/input.h"
#include "core/log.h"
#include "core/timer.h"
#include "core/wide.h"
#include "platform/system.h"
#include "render/device.h"
#include "temp_folder.h"

namespace {

// One message box as the hook received it. The texts are copied, so they can be compared after the
// call that built them has returned.
struct Box {
    plat::BoxIcon icon;
    bool okCancel;
    std::string caption, text;
};

struct ErrorsTest : ::testing::Test {
    TempFolder dir;
    std::vector<Box> boxes;
    std::vector<std::string> urls;
    std::vector<std::string> clipboard;
    // Given only to boxes that have a Cancel button; the others get OK.
    int answer = plat::BOX_OK;
    // Runs while the first box is still open, which lets a test raise a failure in the middle of a
    // report.
    std::function<void()> insideFirstBox;

    void SetUp() override {
        APP_ResetErrorsForTests();
        appWindow = AppWindow{};
        deviceState = DeviceState{};  // no card named yet
        inputState = InputState{};
        // The data folder must be set before the log is opened, because the log file is created in
        // it.
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, dir.Wide().c_str());
        LOG_Open();
        plat::SetMessageBoxHook([this](plat::BoxIcon icon, bool okCancel, const char* caption, const char* text) {
            boxes.push_back({icon, okCancel, caption, text});
            // The box is stored first, so the size is 1 only for the first box and a nested box
            // would not call this again.
            if (boxes.size() == 1 && insideFirstBox) insideFirstBox();
            return okCancel ? answer : (int)plat::BOX_OK;
        });
        plat::SetOpenURLHook([this](const char* url) {
            urls.push_back(url);
            return true;
        });
        plat::SetClipboardHook([this](const char* text) {
            clipboard.push_back(text);
            return plat::ClipResult::Ok;
        });
    }
    void TearDown() override {
        // The hooks hold a pointer to this fixture, so they are removed before it is destroyed.
        plat::SetMessageBoxHook(nullptr);
        plat::SetOpenURLHook(nullptr);
        plat::SetClipboardHook(nullptr);
        LOG_Close(false);
        APP_ResetErrorsForTests();
        appWindow = AppWindow{};
    }
};

}  // namespace

TEST_F(ErrorsTest, FatalReportShowsOnePairOfBoxesPerRun) {
    // A failure raised while the report is showing (as a device reset inside
    // it would) starts no second report.
    insideFirstBox = [] { APP_FatalError("nested failure"); };
    appWindow.active = appWindow.renderReady = 1;
    // 125.5 seconds is 2 minutes and 5.5 seconds: "02:05.50" in the log and "(2:05)" in the
    // address.
    frameTimer.totalTime = 125.5f;
    EXPECT_FALSE(APP_FatalError("Missing %s", "TEX_X"));
    EXPECT_FALSE(APP_FatalError("second failure"));
    EXPECT_EQ(appWindow.quit, 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].icon, plat::BoxIcon::Warning);
    EXPECT_FALSE(boxes[0].okCancel);
    EXPECT_EQ(boxes[0].caption, "Tessavon Report");
    EXPECT_EQ(boxes[0].text, "Tessavon has encountered the following problem :    \n\"Missing TEX_X\"    ");
    EXPECT_TRUE(boxes[1].okCancel);
    // A search from the end limited to position 0 matches only at the start, so this tests how the
    // text begins.
    EXPECT_EQ(boxes[1].text.rfind("We are sorry that Tessavon was unable to run correctly.", 0), 0u);
    EXPECT_NE(boxes[1].text.find("Thank you,\n" + std::string(supportSettings.email)), std::string::npos);
    ASSERT_EQ(clipboard.size(), 1u);
    EXPECT_NE(clipboard[0].find("02:05.50 : Tessavon Report : Missing TEX_X"), std::string::npos);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], std::string(supportSettings.site) +
                           "/Support/Report.htm?Game=Tessavon&Version=1.19.0&Error=Missing-TEX_X-(2:05)&Card=No-Card-Found");
    // The nested failure does not even reach the copied log.
    EXPECT_EQ(clipboard[0].find("nested failure"), std::string::npos);
}

TEST_F(ErrorsTest, SoftCodeIsCarriedAndCancelOpensNothing) {
    answer = plat::BOX_CANCEL;
    APP_SoftError("DSU01", "Sound start failed %d", 3);
    APP_SoftError("DSU02", "Another");
    // The first code is kept; the second soft error does not replace it.
    EXPECT_STREQ(APP_FirstErrorCode(), "DSU01");
    EXPECT_EQ(appWindow.quit, 0);
    EXPECT_TRUE(boxes.empty());
    APP_FatalError("Device lost");
    ASSERT_FALSE(boxes.empty());
    // The kept code is added inside the quotes, after the message.
    EXPECT_NE(boxes[0].text.find("\"Device lost (C:DSU01)\""), std::string::npos);
    EXPECT_TRUE(urls.empty());
    EXPECT_EQ(appWindow.quit, 1);
}

TEST_F(ErrorsTest, ReportAddressEncodesWhatWouldChangeTheQuery) {
    frameTimer.totalTime = 0;
    std::snprintf(deviceState.cardName, sizeof deviceState.cardName, "Mesa & Co #2");
    // The text is a format, so "%%" stands for one percent sign, which the address carries as
    // "%25". Blanks and "#" become "-", while each of the two UTF-8 bytes "\xc3\xa9" is encoded by
    // itself. In the card name " #2" turns into "--2", one dash for the blank and one for the "#".
    APP_FatalError("A#1 b&c=d+e%%f ?\xc3\xa9 \"q\"");
    ASSERT_EQ(urls.size(), 1u);
    const std::string& url = urls[0];
    EXPECT_NE(url.find("&Error=A-1-b%26c%3Dd%2Be%25f-%3F%C3%A9-%22q%22-(0:00)&Card=Mesa-%26-Co--2"), std::string::npos) << url;
    // TearDown leaves deviceState alone, so the name is put back here. The recorded address is a
    // copy and does not change.
    std::snprintf(deviceState.cardName, sizeof deviceState.cardName, "No Card Found");
    EXPECT_EQ(url.find(' '), std::string::npos);
    // A "#" would start the fragment and cut the rest off the query.
    EXPECT_EQ(url.find('#'), std::string::npos);
}

TEST_F(ErrorsTest, OpenURLReplacesBlanksAndRefusesOtherSchemes) {
    APP_OpenURL("%s/High Scores/%s.htm#top", supportSettings.site, "TSVN");
    // Refused before the hook is reached, so the list below still holds one address.
    APP_OpenURL("file:///etc/passwd");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], std::string(supportSettings.site) + "/High-Scores/TSVN.htm-top");
    EXPECT_EQ(appWindow.active, 1);
    EXPECT_EQ(appWindow.renderReady, 1);
}

TEST_F(ErrorsTest, InvalidResourcesOnlyBeforeQuit) {
    APP_InvalidResources("Invalid LMO Files Found : LM89");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, plat::BoxIcon::Error);
    EXPECT_EQ(boxes[0].caption, "Invalid LMO Files Found : LM89");
    EXPECT_NE(boxes[0].text.find("Please download the lastest version from"), std::string::npos);
    EXPECT_EQ(appWindow.quit, 1);
    // The first call has set quit, so this one shows nothing.
    APP_InvalidResources("again");
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ErrorsTest, LogHotkeyNeedsExactlyShiftAndCtrl) {
    inputState.lastKey = 116;
    // Has one more bit than the 3 used below, so the modifiers must match exactly and not merely
    // include Shift and Ctrl.
    inputState.modifiers = 7;
    APP_CheckLogHotkey();
    EXPECT_EQ(appWindow.quit, 0);
    inputState.modifiers = 3;
    APP_CheckLogHotkey();
    EXPECT_EQ(appWindow.quit, 1);
    ASSERT_EQ(clipboard.size(), 1u);
    // The closing line is in the copy, so the log is finished before it goes to the clipboard.
    EXPECT_NE(clipboard[0].find("// Closing Log"), std::string::npos);
    EXPECT_FALSE(LOG_IsOpen());
}

TEST(ErrorTexts, SmallFormatters) {
    // The cast keeps the bits of a code too large for a positive int32_t, giving the negative
    // number that the function takes.
    EXPECT_STREQ(APP_DXErrorString((int32_t)0x88760868u), "D3DERR_DEVICELOST");
    EXPECT_STREQ(APP_DXErrorString((int32_t)0x88780096u), "DSERR_BUFFERLOST");
    EXPECT_STREQ(APP_DXErrorString(12345), "Unknown");
    EXPECT_STREQ(STR_ByteToHex(0x0A), "0A");
    EXPECT_STREQ(STR_ByteToHex(0xFF), "FF");
    char16_t out[40];
    // Here %s takes wide text and %S narrow text. The width in %05.1f counts the point, so "2.2"
    // gets two zeros in front.
    STR_FormatWide(out, 40, u"%s=%S %d %05.1f %x%%", u"\u0416a", "b", -3, 2.25, 255);
    EXPECT_EQ(std::u16string(out), u"\u0416a=b -3 002.2 ff%");  // 2.25 rounds to even
    char16_t tiny[4];
    // The size counts the ending zero, which leaves room for three characters.
    STR_FormatWide(tiny, 4, u"%s", u"abcdef");
    EXPECT_EQ(std::u16string(tiny), u"abc");
}
