/*
 * Tests the registry kept as a text file under XDG_CONFIG_HOME, which the fixture points at a
 * temporary folder. Values are written, the key is closed and created again, and the reads then
 * show what survived in the file. Other tests load damaged text directly or block the folder, to
 * check that reads stay inside their buffers and that failures are reported.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/log.h"
#include "core/registry.h"
#include "temp_folder.h"
#include "told.h"
#include "test_env.h"

namespace {

struct RegistryTest : ::testing::Test {
    // Declared before configHome, whose initialiser reads its path.
    TempFolder dir;
    ScopedEnv configHome{"XDG_CONFIG_HOME", dir.Str()};
    // Runs before the members are destroyed, so the key closes while its folder still exists.
    void TearDown() override { REG_Close(); }
    std::string File() const {
        std::ifstream f(dir.path / "MothLantern/Tessavon/Registry.txt", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(RegistryTest, ValuesSurviveARestart) {
    ASSERT_TRUE(REG_Create("Software\\MothLantern\\Tessavon"));
    char buf[64];
    EXPECT_FALSE(REG_ReadString("LevelName", buf, sizeof buf));
    EXPECT_TRUE(REG_WriteString("LevelName", "L07 (a) #x"));
    EXPECT_TRUE(REG_WriteWideString("CurrentPlayer", u"Ann"));
    REG_Close();

    ASSERT_TRUE(REG_Create("Software\\MothLantern\\Tessavon"));
    // Names are matched without regard to case.
    ASSERT_TRUE(REG_ReadString("levelname", buf, sizeof buf));
    EXPECT_STREQ(buf, "L07 (a) #x");
    ASSERT_TRUE(REG_ReadString("CurrentPlayer", buf, sizeof buf));
    // A wide string is stored as its length followed by its character codes: 3, then A = 65 and n
    // = 110 twice.
    EXPECT_STREQ(buf, "3 65 110 110");
    char16_t name[64];
    ASSERT_TRUE(REG_ReadWideString("CurrentPlayer", name, 64));
    EXPECT_EQ(std::u16string(name), u"Ann");
    // The file holds that text again as codes, one per character: "3 65 " becomes 51 32 54 53 32.
    EXPECT_NE(File().find("#CurrentPlayer \"\"51 32 54 53 "), std::string::npos);
}

TEST_F(RegistryTest, BadStoredValuesNeverOverflow) {
    ASSERT_TRUE(REG_Create("Software\\MothLantern\\Tessavon"));
    REG_LoadText("#Long \"\"65 66 67 68 69 70 \" #Big \"\"57 57 57 57 32 54 53 32 54 54 \" "
                 "#Short \"\"53 32 54 53 \" #Empty \"\"\" #Cut \"\"65 66");
    char small[4];
    // Four bytes hold three characters and the zero, so ABCDEF is cut to ABC.
    ASSERT_TRUE(REG_ReadString("Long", small, sizeof small));
    EXPECT_STREQ(small, "ABC");
    char16_t wide[4];
    // "9999 65 66": the count claims more characters than are stored.
    EXPECT_FALSE(REG_ReadWideString("Big", wide, 4));
    // Decodes to "5 65", a count of five with one character behind it.
    EXPECT_FALSE(REG_ReadWideString("Short", wide, 4));
    EXPECT_FALSE(REG_ReadWideString("Empty", wide, 4));
    EXPECT_FALSE(REG_ReadWideString("Missing", wide, 4));
    ASSERT_TRUE(REG_ReadString("Cut", small, sizeof small));  // unfinished last code dropped
    EXPECT_STREQ(small, "A");

    // Here the count of 6 matches what is stored, so the value is cut to fit instead of refused.
    REG_WriteString("Many", "6 65 66 67 68 69 70");
    ASSERT_TRUE(REG_ReadWideString("Many", wide, 4));  // cut at the buffer
    EXPECT_EQ(std::u16string(wide), u"ABC");
    EXPECT_FALSE(REG_WriteString("two words", "x"));
}

TEST_F(RegistryTest, AKeyThatCannotBeCreatedFailsQuietly) {
    // A plain file with the folder's name makes creating the folder fail.
    std::ofstream(dir.path / "MothLantern") << "a file where the folder should be";
    EXPECT_FALSE(REG_Create("Software\\MothLantern\\Tessavon"));
    EXPECT_FALSE(REG_WriteString("LevelName", "L01"));
    EXPECT_FALSE(REG_Create("Software\\..\\..\\etc"));
}

// The key is made before the log is open; a key that cannot be made is still
// reported, once, as soon as the log is. Quit set before start-up ends
// WinMain right after the folders and the log.
TEST_F(RegistryTest, AKeyThatCannotBeCreatedAtStartUpIsLoggedOnceTheLogIsOpen) {
    TempFolder data;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the text that getenv returned; the pointer then only
    // tells whether the variable was set.
    const std::string oldData = old ? old : "";
    setenv("XDG_DATA_HOME", data.Str().c_str(), 1);
    std::ofstream(dir.path / "MothLantern") << "a file where the folder should be";
    LOG_Close(false);
    appWindow = AppWindow{};
    appWindow.quit = 1;
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    LOG_Close(false);
    appWindow = AppWindow{};
    appConfig = AppConfig{};
    if (old)
        setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    const std::string text = LogText(data.path / "Moth Lantern/Tessavon");
    const std::string line =
        "REG_Create : Could not create a registry key in HKEY_CURRENT_USER : Software\\MothLantern\\Tessavon\n";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << text;
    // Also fails if the header is missing, since npos is larger than any position.
    EXPECT_LT(text.find("Log Created"), at);
}
