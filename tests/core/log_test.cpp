/*
 * Checks the run log by writing through the LOG_ calls and comparing the text that lands in
 * Log.txt. The fixture points the data folder at a temporary one before it opens the log, since
 * the log is created there. Clipboard and message box hooks stand in for the desktop, so copies
 * and fatal reports can be examined without a user. The log, hooks, error state and appWindow are
 * global, so TearDown puts them back for the next test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/appwindow.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/log.h"
#include "core/timer.h"
#include "core/wide.h"
#include "platform/system.h"
#include "temp_folder.h"

namespace {

struct LogTest : ::testing::Test {
    TempFolder dir;
    void SetUp() override {
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, dir.Wide().c_str());
        // Entries are stamped from this clock; zero makes the header's stamps 00:00.00.
        frameTimer.totalTime = 0;
        LOG_Open();
        ASSERT_TRUE(LOG_IsOpen());
    }
    void TearDown() override {
        LOG_Close(false);
        // The hooks may hold references to locals of the test body, which are gone by now, so they
        // must not outlive the test.
        plat::SetClipboardHook(nullptr);
        plat::SetMessageBoxHook(nullptr);
        APP_ResetErrorsForTests();
        appWindow = AppWindow{};
    }
    // Reads the file again on each call, often while the log is still open, so the tests rely on
    // entries reaching the file as they are written. Binary mode keeps the bytes exact.
    std::string Log() const {
        std::ifstream f(dir.path / "Log.txt", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Moves on by one character after a match, so overlapping matches count too.
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(LogTest, HeaderEntriesSectionsAndFatalsAreByteExact) {
    const std::string header = Log();
    // Searching backwards from position 0 can only match at the very start. The text after the
    // operating system label depends on the machine, so it is left out.
    EXPECT_EQ(header.rfind("\n//---------------------------------------------\n// Tessavon Log Created\n"
                           "//---------------------------------------------\n\n00:00.00 : Tessavon v1.19.0 (Moth Lantern)\n"
                           "00:00.00 : Operating System : ",
                           0),
              0u)
        << header;
    // 125.5 seconds is 2 minutes and 5.5 seconds, stamped as 02:05.50.
    frameTimer.totalTime = 125.5f;
    LOG_Write("entry %d", 1);
    LOG_Fatal("broken");
    LOG_NewLine();
    LOG_Section("Part");
    // Cutting off the header's length leaves just what this test wrote.
    const std::string tail = Log().substr(header.size());
    EXPECT_EQ(tail,
              "02:05.50 : entry 1\n"
              "\n*************************** \\/ FATAL \\/ ***************************\n02:05.50 : broken"
              "\n*************************** /\\ FATAL /\\ ***************************\n"
              "\n"
              "\n//---------------------------------------------\n// Part\n//---------------------------------------------\n\n");
    EXPECT_STREQ(APP_TimeString(false), "2:05");
}

TEST_F(LogTest, EntryLengthLimit) {
    const std::string ok(511, 'a');
    // 32 + 480 = 512 characters, one more than the longest entry accepted. The change of letter
    // after 32 shows where the quoted part of the refusal ends.
    const std::string tooLong = std::string(32, 'b') + std::string(480, 'c');
    LOG_Write("%s", ok.c_str());
    LOG_Write("%s", tooLong.c_str());
    const std::string log = Log();
    EXPECT_NE(log.find(" : " + ok + "\n"), std::string::npos);
    EXPECT_NE(log.find("\n*** Log file entry exceeded limit (" + std::string(32, 'b') + ") ***\n"), std::string::npos);
    EXPECT_EQ(log.find("ccc"), std::string::npos);
}

TEST_F(LogTest, RequestLimitAndClosedLog) {
    // The header took its requests; fill up to 999, then the 1000th and later.
    while (LOG_RequestCount() < 998) LOG_Write("filler");
    // The last request that is written. The next one puts the limit notice in its place, and later
    // ones leave nothing.
    LOG_Write("entry 999");
    LOG_Section("request 1000");
    LOG_Write("request 1001");
    const std::string log = Log();
    EXPECT_NE(log.find("entry 999\n\n*** Log file limit reached ***\n"), std::string::npos);
    EXPECT_EQ(log.find("request 1000"), std::string::npos);
    EXPECT_EQ(log.find("request 1001"), std::string::npos);
    EXPECT_EQ(Count(log, "limit reached"), 1);

    LOG_Close(false);
    // Taken after the close, so only the write below could change it.
    const int before = LOG_RequestCount();
    LOG_Write("while closed");
    EXPECT_EQ(LOG_RequestCount(), before);  // not counted
}

TEST_F(LogTest, ClipboardCopyClosesTheLogAndAFailureReopensIt) {
    std::string copied;
    plat::SetClipboardHook([&](const char* text) {
        copied = text;
        return plat::ClipResult::Ok;
    });
    LOG_Write("before copy");
    LOG_Close(true);
    EXPECT_TRUE(LOG_CopyToClipboard());
    // The clipboard gets the whole file, closing lines included.
    EXPECT_EQ(copied, Log());
    EXPECT_NE(copied.find("before copy"), std::string::npos);
    EXPECT_NE(copied.find("// Closing Log"), std::string::npos);
    // The log stays closed after a successful copy, so this line is dropped.
    LOG_Write("after copy");
    EXPECT_EQ(Log().find("after copy"), std::string::npos);

    // A failed copy opens the log again and continues the same file, so the failure itself can be
    // logged.
    plat::SetClipboardHook([](const char*) { return plat::ClipResult::Failed; });
    EXPECT_FALSE(LOG_CopyToClipboard());
    EXPECT_TRUE(LOG_IsOpen());
    const std::string log = Log();
    EXPECT_NE(log.find("// Log Continued"), std::string::npos);
    EXPECT_NE(log.find(" : Couldn't copy log to clipboard\n"), std::string::npos);
}

TEST_F(LogTest, ALogThatCannotBeCreatedIsFatal) {
    LOG_Close(false);
    std::vector<std::string> boxes;
    // Answers Cancel at once and keeps the text, so no real box waits for a user.
    plat::SetMessageBoxHook([&](plat::BoxIcon, bool, const char*, const char* text) {
        boxes.push_back(text);
        return (int)plat::BOX_CANCEL;
    });
    // The parent folder does not exist, so the file cannot be created.
    WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, (dir.Wide() + u"/missing/folder").c_str());
    LOG_Open();
    EXPECT_FALSE(LOG_IsOpen());
    EXPECT_EQ(appWindow.quit, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Can't open the log file : LG0"), std::string::npos);
}
