/*
 * Checks path joining, whole-file loading and saving, reading of quoted text, and the search for
 * the install and data folders, all on real files in a temporary folder. The folder tests steer
 * the search through the current folder, APP_commandLine and XDG_DATA_HOME, then read the result
 * from appPaths. The install folder has to be known before the data folder is looked for, because
 * it is the fallback when the data folder cannot be used. APP_InitPaths runs the whole chain and
 * ends with an open log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/appwindow.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/wide.h"
#include "platform/system.h"
#include "temp_folder.h"
#include "test_env.h"

namespace {

std::string Narrow(const char16_t* w) { return WSTR_ToUtf8(w); }

// The current folder, the command line and appPaths belong to the whole process, so TearDown puts
// them back for the tests that follow.
struct PathsTest : ::testing::Test {
    TempFolder dir;
    ScopedEnv dataHome{"XDG_DATA_HOME", nullptr};
    std::string oldCwd = plat::CurrentDir();
    void TearDown() override {
        LOG_Close(false);
        // Goes back before dir is destroyed, so the process is not left standing in a folder that
        // is being removed.
        plat::ChangeDir(oldCwd);
        APP_commandLine = "";
        appPaths = AppPaths{};
    }
    // The parent folders are made first, since opening a stream does not create them. Existing
    // content is replaced.
    void Touch(const std::filesystem::path& p, const std::string& text = "") {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};

}  // namespace

// A separator is added only where none is there, and a trailing backslash counts as one and is
// kept. A null name gives the folder alone, and an empty folder gives the name without a leading
// separator.
TEST(Files, MakePathJoinsWithOneSeparator) {
    EXPECT_EQ(std::u16string(FILE_MakePath(u"data", u"Log.txt")), u"data/Log.txt");
    EXPECT_EQ(std::u16string(FILE_MakePath(u"data/", u"Log.txt")), u"data/Log.txt");
    EXPECT_EQ(std::u16string(FILE_MakePath(u"data\\", u"Log.txt")), u"data\\Log.txt");
    EXPECT_EQ(std::u16string(FILE_MakePath(u"data", nullptr)), u"data");
    EXPECT_EQ(std::u16string(FILE_MakePath(u"", u"Log.txt")), u"Log.txt");
    std::u16string longFolder(700, u'a');
    // The joined text would have 702 characters; it is cut to fit the buffer with its ending zero.
    EXPECT_EQ(WSTR_Len(FILE_MakePath(longFolder.c_str(), u"x")), APP_PATH_SIZE - 1);
}

TEST_F(PathsTest, LoadSaveAndQuotedText) {
    const std::u16string d = dir.Wide();
    Touch(dir.path / "empty.txt");
    // Starts at a value no file can have, so the 0 below must have been stored by the load.
    int32_t size = -1;
    char* block = FILE_Load(d.c_str(), u"empty.txt", &size);
    // An empty file still gives a block, holding just an ending zero, so null is left to mean that
    // the file could not be loaded. The caller frees the block.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(block[0], 0);
    MEM_Free(block, nullptr);
    EXPECT_EQ(FILE_Load(d.c_str(), u"missing.txt", &size), nullptr);

    // Saving replaces the file whole; the name is found again without regard to case.
    ASSERT_TRUE(FILE_Save(d.c_str(), u"Sub\\Data.bin", "a\0b", 3) == false);  // no such folder
    // Saving does not create folders, so the same save works only after this call.
    FILE_CreateDir(d.c_str(), u"Sub");
    ASSERT_TRUE(FILE_Save(d.c_str(), u"Sub\\Data.bin", "a\0b", 3));
    // Has a different length and a "\r\n", which must come back byte for byte with nothing left of
    // the first content.
    ASSERT_TRUE(FILE_Save(d.c_str(), u"Sub\\Data.bin", "xyz\r\n", 5));
    block = FILE_Load(d.c_str(), u"sub/DATA.BIN", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, size), "xyz\r\n");
    MEM_Free(block, nullptr);
    EXPECT_TRUE(FILE_Exists(d.c_str(), u"Sub/data.bin"));
    // No file with the extra ending may stay behind beside the saved one.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "Sub/Data.bin.new"));
    FILE_Delete(d.c_str(), u"Sub/Data.bin");
    EXPECT_FALSE(FILE_Exists(d.c_str(), u"Sub/Data.bin"));

    // Covers text outside quotes, which is skipped, a string far longer than the buffers, and a
    // last one that is never closed.
    Touch(dir.path / "q.txt", "junk \"first\" \"" + std::string(2000, 'x') + "\" \"third\" \"open");
    FILE* f = FILE_Open("rb", d.c_str(), u"q.txt");
    ASSERT_NE(f, nullptr);
    char small[8];
    FILE_ReadQuoted(f, small, sizeof small);
    EXPECT_STREQ(small, "first");
    char16_t wide[16];
    // Stores 15 characters and the ending zero. The other 1985 are read and dropped up to the
    // closing quote, or the next call would start inside this string.
    FILE_ReadQuotedWide(f, wide, 16);  // cut at the buffer, the stream stays in step
    EXPECT_EQ(std::u16string(wide), std::u16string(15, u'x'));
    FILE_ReadQuoted(f, small, sizeof small);
    EXPECT_STREQ(small, "third");
    FILE_ReadQuoted(f, small, sizeof small);  // the end of the stream ends the text
    EXPECT_STREQ(small, "open");
    FILE_Close(f);
}

TEST_F(PathsTest, InstallFolderIsTheCurrentOneWhenTheArchiveIsThere) {
    // Upper case here and mixed case in the next test: the archive is found by either spelling.
    Touch(dir.path / "TESSAVON.LMO");
    ASSERT_TRUE(plat::ChangeDir(dir.Str()));
    // Leads to a folder without the archive, so the result can only come from the current folder.
    APP_commandLine = "/somewhere/else/tessavon";
    APP_FindInstallDir();
    EXPECT_EQ(Narrow(appPaths.installDir), plat::CurrentDir());
}

TEST_F(PathsTest, InstallFolderIsTheProgramFolderWhenStartedElsewhere) {
    Touch(dir.path / "game/Tessavon.lmo");
    std::filesystem::create_directories(dir.path / "elsewhere");
    ASSERT_TRUE(plat::ChangeDir((dir.path / "elsewhere").string()));
    const std::string program = (dir.path / "game/tessavon").string();
    APP_commandLine = program.c_str();
    APP_FindInstallDir();
    // Both sides are resolved, because the temporary folder's path may pass through a symbolic
    // link.
    EXPECT_EQ(Narrow(appPaths.installDir), plat::RealPath((dir.path / "game").string()));
    EXPECT_EQ(plat::CurrentDir(), plat::RealPath((dir.path / "game").string()));

    // No archive anywhere: "." (the program's folder has become the current one).
    std::filesystem::remove(dir.path / "game/Tessavon.lmo");
    // The search before this one changed the current folder, so the test has to step out again.
    ASSERT_TRUE(plat::ChangeDir((dir.path / "elsewhere").string()));
    APP_FindInstallDir();
    EXPECT_EQ(Narrow(appPaths.installDir), ".");
}

TEST_F(PathsTest, DataFolderFallsBackWhenItCannotBeCreatedOrWritten) {
    // Not a folder made by the test, just a value that is easy to recognise when the data folder
    // falls back to it.
    WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, u"/install");
    const std::filesystem::path home = dir.path / "share";
    dataHome.Set(home.string());
    APP_FindDataDir();
    // Neither level below the share folder existed, so both were created by the search.
    EXPECT_EQ(Narrow(appPaths.dataDir), (home / "Moth Lantern/Tessavon").string());
    EXPECT_FALSE(std::filesystem::exists(home / "Moth Lantern/Tessavon/Tessavon"));  // the test file is gone

    // The folder cannot be created: a file stands where it should be.
    Touch(dir.path / "blocked/Moth Lantern");
    // The parent folder exists, but its first level is a plain file, so creating the path fails.
    dataHome.Set((dir.path / "blocked").string());
    APP_FindDataDir();
    EXPECT_EQ(Narrow(appPaths.dataDir), "/install");

    // The folder exists and holds "Settings.txt", but no file can be created
    // in it (a folder already takes the test file's name).
    Touch(home / "Moth Lantern/Tessavon/Settings.txt", "#WINDOWED(1)\n");
    // An existing settings file is not taken as proof that the folder can be written to; creating
    // the test file decides it.
    std::filesystem::create_directories(home / "Moth Lantern/Tessavon/Tessavon");
    dataHome.Set(home.string());
    APP_FindDataDir();
    EXPECT_EQ(Narrow(appPaths.dataDir), "/install");
}

TEST_F(PathsTest, DataFolderWithoutWritePermission) {
    // The superuser can write in spite of the mode set below, so the fallback would not happen.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, u"/install");
    const std::filesystem::path game = dir.path / "ro/Moth Lantern/Tessavon";
    std::filesystem::create_directories(game);
    // Read and enter, but no write: the folder exists, yet no file can be created in it.
    chmod(game.c_str(), 0555);
    dataHome.Set((dir.path / "ro").string());
    APP_FindDataDir();
    EXPECT_EQ(Narrow(appPaths.dataDir), "/install");
}

TEST_F(PathsTest, InitPathsOpensTheLogInTheDataFolder) {
    Touch(dir.path / "inst/Tessavon.lmo");
    // Makes this the install folder, since the archive is in the current folder.
    ASSERT_TRUE(plat::ChangeDir((dir.path / "inst").string()));
    dataHome.Set((dir.path / "share").string());
    ASSERT_TRUE(APP_InitPaths());
    EXPECT_TRUE(LOG_IsOpen());
    // Closed before it is read, so that buffered lines have reached the file.
    LOG_Close(false);
    std::ifstream f(dir.path / "share/Moth Lantern/Tessavon/Log.txt");
    std::stringstream s;
    s << f.rdbuf();
    // The log names the chosen folders in quotes, so the closing quote also proves that the path
    // ends there.
    EXPECT_NE(s.str().find("Data Dir = \"" + (dir.path / "share/Moth Lantern/Tessavon").string() + "\""),
              std::string::npos);
    EXPECT_NE(s.str().find("Install Dir = \"" + plat::CurrentDir() + "\""), std::string::npos);
}
