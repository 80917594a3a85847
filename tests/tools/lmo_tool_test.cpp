/*
 * Runs the built lmo program through the shell in a temporary folder and checks its pack, list and
 * extract commands by exit status, output text and files written. LMO_ParseArchive reads the
 * packed file inside the test, so the archive is judged apart from the tool's own reading of it.
 * The later steps build on the Test.lmo that pack wrote, so pack has to succeed first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../core/temp_folder.h"
#include "core/lmo_format.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

int Lmo(const std::string& args, const fs::path& out) {
    // Running in the folder of out lets args use bare file names; 2>&1 puts error messages in out
    // too.
    const std::string cmd = std::string("cd \"") + out.parent_path().string() + "\" && \"" + TSV_BUILD_DIR +
                            "/lmo\" " + args + " > \"" + out.string() + "\" 2>&1";
    // This is the shell's wait status, so compare it with 0 only.
    return std::system(cmd.c_str());
}

}  // namespace

TEST(LmoTool, PackListAndExtractRoundTrip) {
    TempFolder tmp;
    const fs::path src = tmp.path / "src";
    fs::create_directories(src);
    std::ofstream(src / "TXT_GAMEID.txt", std::ios::binary) << "#GAMEID TSVN\n";
    // The explicit length 7 keeps the zero byte and the two bytes after it, which a plain C string
    // would lose.
    std::ofstream(src / "TEX_DOT.png", std::ios::binary) << std::string("\x89PNG\0\1\2", 7);
    const fs::path out = tmp.path / "out.txt";

    ASSERT_EQ(Lmo("pack src Test.lmo", out), 0) << ReadAll(out);
    const std::string archive = ReadAll(tmp.path / "Test.lmo");
    std::vector<LMO_Entry> entries;
    std::string why;
    ASSERT_TRUE(LMO_ParseArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), &entries, &why))
        << why;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].cid, "TEX_DOT");  // name order, extension dropped
    EXPECT_STREQ(entries[1].cid, "TXT_GAMEID");

    ASSERT_EQ(Lmo("list Test.lmo", out), 0);
    const std::string listing = ReadAll(out);
    EXPECT_NE(listing.find("TEX_DOT"), std::string::npos);
    EXPECT_NE(listing.find("TXT_GAMEID"), std::string::npos);

    ASSERT_EQ(Lmo("extract Test.lmo TEX_DOT", out), 0) << ReadAll(out);
    EXPECT_EQ(ReadAll(tmp.path / "TEX_DOT"), std::string("\x89PNG\0\1\2", 7));
    EXPECT_NE(Lmo("extract Test.lmo TEX_NONE", out), 0);

    // A damaged archive is refused with a reason, not read.
    std::ofstream(tmp.path / "Bad.lmo", std::ios::binary) << archive.substr(0, 100);
    EXPECT_NE(Lmo("list Bad.lmo", out), 0);
    EXPECT_NE(ReadAll(out).find("lmo: "), std::string::npos);
}
