#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "core/lmo_format.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

int RunContentBuild(const fs::path& content, const fs::path& out, const fs::path& seeds) {
    const std::string cmd = std::string("\"") + TSV_BUILD_DIR + "/tsv_content\" \"" + content.string() + "\" \"" +
                            out.string() + "\" \"" + seeds.string() + "\" > /dev/null 2>&1";
    return std::system(cmd.c_str());
}

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("tsv_content_test_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(ContentBuild, SameSourcesGiveTheSameArchiveAndItsSeeds) {
    // A second build of the sources gives the bytes of the normal build's archive.
    TempDir tmp;
    const fs::path content = fs::path(TSV_SOURCE_DIR) / "content";
    ASSERT_EQ(RunContentBuild(content, tmp.path / "a/Tessavon.lmo", tmp.path / "seedsA"), 0);
    const std::vector<uint8_t> a = ReadAll(tmp.path / "a/Tessavon.lmo");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, ReadAll(fs::path(TSV_BUILD_DIR) / "Tessavon.lmo"));

    std::vector<LMO_Entry> entries;
    std::string why;
    ASSERT_TRUE(LMO_ParseArchive(a.data(), a.size(), &entries, &why)) << why;
    bool hasGameId = false;
    for (const LMO_Entry& e : entries) {
        hasGameId |= std::string(e.cid) == "TXT_GAMEID";
        // Every entry is also a seed of its kind, byte for byte.
        const fs::path seed = tmp.path / "seedsA" / std::string(e.cid, 3) / e.cid;
        EXPECT_EQ(ReadAll(seed), std::vector<uint8_t>(a.begin() + e.offset, a.begin() + e.offset + e.size)) << e.cid;
    }
    EXPECT_TRUE(hasGameId);
    EXPECT_EQ(ReadAll(tmp.path / "seedsA/LMO/Tessavon.lmo"), a);
}

TEST(ContentBuild, DataFilesBecomeEntriesAndRepeatedCIDsFailTheBuild) {
    TempDir tmp;
    const fs::path content = tmp.path / "content";
    WriteText(content / "data/b/TXT_TWO.txt", "two");
    WriteText(content / "data/a/TXT_ONE.txt", "one");
    WriteText(content / "data/a/.hidden", "skipped");
    ASSERT_EQ(RunContentBuild(content, tmp.path / "out.lmo", tmp.path / "seeds"), 0);
    const std::vector<uint8_t> a = ReadAll(tmp.path / "out.lmo");
    std::vector<LMO_Entry> entries;
    std::string why;
    ASSERT_TRUE(LMO_ParseArchive(a.data(), a.size(), &entries, &why)) << why;
    std::vector<std::string> cids;
    for (const LMO_Entry& e : entries) cids.push_back(e.cid);
    // Generated entries (none here beyond the registered generators) come
    // first, then data files in path order.
    ASSERT_GE(cids.size(), 2u);
    EXPECT_EQ(cids[cids.size() - 2], "TXT_ONE");
    EXPECT_EQ(cids.back(), "TXT_TWO");

    // A second file with the same name (another extension) is refused, and
    // the archive of the earlier build is left as it was.
    WriteText(content / "data/b/TXT_ONE.tok", "again");
    EXPECT_NE(RunContentBuild(content, tmp.path / "out.lmo", tmp.path / "seeds"), 0);
    EXPECT_EQ(ReadAll(tmp.path / "out.lmo"), a);
}
