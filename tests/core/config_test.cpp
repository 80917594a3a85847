/*
 * Checks how text made of "#KEY(value)" entries becomes values in the global appConfig, both from
 * strings handed straight to the parsers and from Config.txt in the install folder and
 * Settings.txt in the data folder. The fixture points appPaths at two new folders and fixes the
 * desktop size, so the results do not hang on the real screen. Order matters when both files are
 * read: the settings come second and overwrite the keys they name. The last tests go the other
 * way, writing the settings and failing to write them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/wide.h"
#include "platform/system.h"
#include "temp_folder.h"

namespace {

// The code under test works on globals, so they are reset both before and after a test.
struct ConfigTest : ::testing::Test {
    TempFolder dir;
    void SetUp() override {
        appConfig = AppConfig{};
        std::filesystem::create_directories(dir.path / "install");
        std::filesystem::create_directories(dir.path / "data");
        // These wide paths must name the same folders as the ones created above, since Write and
        // Read reach them through dir.path.
        WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, (dir.Wide() + u"/install").c_str());
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, (dir.Wide() + u"/data").c_str());
        // Large enough that 1024x768, which the round trip test asks for, is not reduced by the
        // rule in SmallDesktopRule.
        plat::SetDesktopSizeForTests(1920, 1080);
    }
    void TearDown() override {
        plat::SetDesktopSizeForTests(0, 0);
        // A hook may hold references to locals of the test body, which are gone by now, so it must
        // not stay installed.
        plat::SetMessageBoxHook(nullptr);
        APP_ResetErrorsForTests();
        appConfig = AppConfig{};
        appPaths = AppPaths{};
        appWindow = AppWindow{};
    }
    // Binary mode keeps line ends as given, and the temporary stream closes with the statement, so
    // the file is complete before it is read.
    void Write(const char* where, const char* name, const std::string& text) {
        std::ofstream(dir.path / where / name, std::ios::binary) << text;
    }
    std::string Read(const char* where, const char* name) {
        std::ifstream f(dir.path / where / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(ConfigTest, NoFilesKeepTheDefaults) {
    CFG_ReadConfig();
    EXPECT_FALSE(CFG_ReadSettings());
    EXPECT_EQ(appConfig.width, 800);
    EXPECT_EQ(appConfig.height, 600);
    EXPECT_EQ(appConfig.windowed, 0);
    // The flags are summed, so a single one that is set fails the check.
    EXPECT_EQ(appConfig.mute + appConfig.noSound + appConfig.testForHoles + appConfig.logMem + appConfig.editor, 0);
}

TEST_F(ConfigTest, ConfigKeysAndPresenceKeys) {
    // Keys in any order and any case; a presence key is on even with the value 0.
    Write("install", "Config.txt",
          "#yoffset(-5) #Mute #nosound(0)\n#WINDOWED(0)\n#WIDTH(640)#HEIGHT(480) #XOFFSET 12 #TestForHoles #LOGMEM #Editor");
    CFG_ReadConfig();
    EXPECT_EQ(appConfig.width, 640);
    EXPECT_EQ(appConfig.height, 480);
    // The text says "#WINDOWED(0)", yet in the config the key's presence alone turns it on.
    EXPECT_EQ(appConfig.windowed, 1);
    EXPECT_EQ(appConfig.mute, 1);
    EXPECT_EQ(appConfig.noSound, 1);
    EXPECT_EQ(appConfig.testForHoles, 1);
    EXPECT_EQ(appConfig.logMem, 1);
    EXPECT_EQ(appConfig.editor, 1);
    // "#XOFFSET 12" has no brackets: the number is also found after a blank.
    EXPECT_EQ(appConfig.xOffset, 12);
    EXPECT_EQ(appConfig.yOffset, -5);
}

TEST_F(ConfigTest, SizeWithoutAUsableNumberLeavesTheSize) {
    // Three ways to have no usable size: no number at all, zero or negative, and text or nothing
    // in the brackets.
    for (const char* text : {"#WIDTH #HEIGHT", "#WIDTH(0) #HEIGHT(-3)", "#WIDTH(abc) #HEIGHT()"}) {
        appConfig = AppConfig{};
        CFG_ParseConfig(text);
        EXPECT_EQ(appConfig.width, 800) << text;
        EXPECT_EQ(appConfig.height, 600) << text;
        CFG_ParseSettings(text);
        EXPECT_EQ(appConfig.width, 800) << text;
    }
}

// Numbers at the ends of the range and numbers that are none: a size keeps
// only a usable (positive) number, which the device later holds to what it
// can make; an offset is held within four of the largest screens.
TEST_F(ConfigTest, OutsideNumbersAreHeldInRange) {
    // One number as text with the expected size and offset. A size of 800 means the default width
    // was kept.
    struct Case {
        const char* n;
        int32_t size, offset;
    } cases[] = {
        {"2147483647", 2147483647, 65536},
        {"99999999999", 2147483647, 65536},
        {"-2147483648", 800, -65536},
        {"nan", 800, 0},
        {"inf", 800, 0},
    };
    for (const Case& c : cases) {
        appConfig = AppConfig{};
        const std::string n = c.n;
        const std::string text = "#WIDTH(" + n + ")#XOFFSET(" + n + ")#YOFFSET(" + n + ")";
        CFG_ParseConfig(text.c_str());
        EXPECT_EQ(appConfig.width, c.size) << c.n;
        EXPECT_EQ(appConfig.xOffset, c.offset) << c.n;
        EXPECT_EQ(appConfig.yOffset, c.offset) << c.n;
        // Starts again from the defaults, so the height below can only come from the settings
        // parser.
        appConfig = AppConfig{};
        CFG_ParseSettings(("#WINDOWED(" + n + ")#HEIGHT(" + n + ")").c_str());
        // The table lists widths, so a kept default of 800 stands for a kept height of 600: "nan"
        // expects 600, "99999999999" expects 2147483647.
        EXPECT_EQ(appConfig.height, c.size == 800 ? 600 : c.size) << c.n;
    }
}

// Only a request for exactly 1024x768 is reduced, and only when the desktop is smaller in some
// direction: 1024x700 is wide enough but too low, so it gives 800x600, while 1280x1024 on 800x600
// stays as asked.
TEST_F(ConfigTest, SmallDesktopRule) {
    struct Case {
        int dw, dh, w, h, wantW, wantH;
    } cases[] = {
        {800, 600, 1024, 768, 800, 600},   {1024, 700, 1024, 768, 800, 600},  {1024, 768, 1024, 768, 1024, 768},
        {800, 600, 1280, 1024, 1280, 1024}, {800, 600, 1024, 600, 1024, 600},
    };
    for (const Case& c : cases) {
        appConfig = AppConfig{};
        // Must come before the parse, which compares the requested size with the desktop.
        plat::SetDesktopSizeForTests(c.dw, c.dh);
        const std::string text = "#WIDTH(" + std::to_string(c.w) + ")#HEIGHT(" + std::to_string(c.h) + ")";
        CFG_ParseConfig(text.c_str());
        EXPECT_EQ(appConfig.width, c.wantW) << text << " on " << c.dw << "x" << c.dh;
        EXPECT_EQ(appConfig.height, c.wantH) << text << " on " << c.dw << "x" << c.dh;
    }
}

TEST_F(ConfigTest, SettingsWinOverConfigAndRoundTrip) {
    Write("install", "Config.txt", "#WINDOWED #WIDTH(640) #HEIGHT(480) #MUTE");
    Write("data", "Settings.txt", "#WINDOWED(0)\n#WIDTH(1024)\n#HEIGHT(768)\n");
    CFG_ReadConfig();
    ASSERT_TRUE(CFG_ReadSettings());
    // In the settings the value counts: "(0)" turns off what the bare key in the config turned on.
    EXPECT_EQ(appConfig.windowed, 0);
    EXPECT_EQ(appConfig.width, 1024);
    EXPECT_EQ(appConfig.height, 768);
    // Settings.txt does not name this key, so the config's value stays.
    EXPECT_EQ(appConfig.mute, 1);

    // A mode change written and read back.
    appConfig.windowed = 1;
    appConfig.width = 640;
    appConfig.height = 480;
    CFG_WriteSettings();
    // The whole file is compared: the earlier 1024x768 is gone, and the mute flag, though still
    // on, is not written.
    EXPECT_EQ(Read("data", "Settings.txt"), "#WINDOWED(1)\n#WIDTH(640)\n#HEIGHT(480)\n");
    appConfig = AppConfig{};
    ASSERT_TRUE(CFG_ReadSettings());
    EXPECT_EQ(appConfig.windowed, 1);
    EXPECT_EQ(appConfig.width, 640);
    EXPECT_EQ(appConfig.height, 480);
}

TEST_F(ConfigTest, SettingsThatCannotBeSavedAreFatal) {
    std::string shown;
    // Keeps the first text only, because a fatal error shows more than one box. Cancel keeps the
    // report page from being opened.
    plat::SetMessageBoxHook([&](plat::BoxIcon, bool, const char*, const char* text) {
        if (shown.empty()) shown = text;
        return (int)plat::BOX_CANCEL;
    });
    // This folder is never created, so the settings file cannot be opened for writing.
    WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, (dir.Wide() + u"/missing").c_str());
    CFG_WriteSettings();
    EXPECT_EQ(appWindow.quit, 1);
    EXPECT_NE(shown.find("Unable To Save Settings : ST1"), std::string::npos);
}
