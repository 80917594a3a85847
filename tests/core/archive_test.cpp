/*
 * Tests how archives are found, searched and read, and how their entries are handed to loaders.
 * The fixture points the global paths at temporary folders, and a test writes archives there, has
 * LMO_FindArchives scan them and then loads by CID, opens a stream or runs the bulk load. Results
 * come back through globals, above all lmoCurrentEntry, lmoArchives and appWindow.quit, so the
 * fixture resets state around each test. What the player would be told is caught by a message box
 * hook and by reading the log. For the bulk load, the loader table's functions are swapped for
 * ones that record what they receive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/loaders.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/wide.h"
#include "platform/image.h"
#include "platform/recording_device.h"
#include "platform/system.h"
#include "../app/loader_table.h"
#include "render/device.h"
#include "render/renderstate.h"
#include "render/textures.h"
#include "temp_folder.h"
#include "told.h"

namespace fs = std::filesystem;

namespace {

// The string's ending zero is not included, so "hello" gives 5 bytes; the tests of entry sizes
// count on that.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// An archive without this entry is refused, so Write puts it first unless told not to. It then
// counts as an entry in the progress totals and in the expected load orders.
const LMO_SourceEntry kGameId = {"TXT_GAMEID", Bytes("#GAMEID TSVN\n")};

// An install folder of its own for each test, holding the archives it writes.
// Message boxes and the log show what the player is told.
class ArchiveTest : public ::testing::Test {
protected:
    LoaderTableGuard loaderTable;
    TempFolder install, data;
    fs::path dir;
    std::vector<std::string> boxes;  // "caption|text"

    // The paths are set before LOG_Open because the log is written to the data folder, where Log()
    // later reads it. Archives go into a separate folder, so the scan does not meet the log.
    void SetUp() override {
        dir = install.path / "game";
        fs::create_directories(dir);
        WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, dir.u16string().c_str());
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, data.Wide().c_str());
        appWindow = AppWindow{};
        LOG_Open();
        // Records the box in place of showing it and answers Cancel, so no test waits for a click.
        // The hook holds a pointer to this fixture, which is why TearDown has to remove it.
        plat::SetMessageBoxHook([this](plat::BoxIcon, bool, const char* caption, const char* text) {
            boxes.push_back(std::string(caption) + "|" + text);
            return (int)plat::BOX_CANCEL;
        });
        plat::SetClipboardHook([](const char*) { return plat::ClipResult::Ok; });
        Reset();
    }
    void TearDown() override {
        LOG_Close(false);
        plat::SetMessageBoxHook(nullptr);
        plat::SetClipboardHook(nullptr);
        APP_ResetErrorsForTests();
        // The bulk load's loading screen found no device and marked it lost.
        deviceState = DeviceState{};
        appWindow = AppWindow{};
        appPaths = AppPaths{};
    }
    // A fresh start for the next case of a table.
    void Reset() {
        // SetUp calls this too. In a table of cases it keeps the quit flag and the boxes of one
        // refused case from counting for the next.
        APP_ResetErrorsForTests();
        appWindow.quit = 0;
        // A program that loads is active (an error box clears it): the
        // loading screen's message pump takes what waits and never waits.
        appWindow.active = 1;
        boxes.clear();
    }
    // The caption and the text are one string joined by "|", so a search can match either, or the
    // place where they meet.
    bool Told(const std::string& what) const { return AnyHolds(boxes, what); }
    std::string Log() const { return LogText(data.path); }

    // Writes the bytes as given, which lets a test store damaged archives. The temporary stream
    // closes at the end of the statement, so the file is complete before anything scans it.
    void WriteRaw(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::vector<uint8_t> Build(const std::vector<LMO_SourceEntry>& entries) {
        std::vector<uint8_t> out;
        std::string why;
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(LMO_BuildArchive(entries, &out, &why)) << why;
        return out;
    }
    // Takes the entries by value, so putting the game id in front does not change the caller's
    // list.
    void Write(const std::string& name, std::vector<LMO_SourceEntry> entries, bool withGameId = true) {
        if (withGameId) entries.insert(entries.begin(), kGameId);
        WriteRaw(name, Build(entries));
    }
};

// What the recording loaders were handed, in order.
struct Handed {
    std::string cid;
    std::string data;
    bool keep;
};
std::vector<Handed> handed;

// Loaders take no arguments; they find their entry in lmoCurrentEntry. The text is copied by size,
// so zeros inside the data are kept.
void RecordingLoader() {
    handed.push_back({lmoCurrentEntry.cid, std::string(lmoCurrentEntry.buffer, lmoCurrentEntry.size),
                      lmoCurrentEntry.keep != 0});
}
void RecordingMarker() { handed.push_back({"-M-", "", false}); }

// Every row with a kind records what it is handed; the marker records itself.
void RecordAllRows() {
    // The list is global, so records of an earlier test are dropped here. Rows are changed up to
    // the first one without a prefix, so a row added after this call keeps the loader it came
    // with.
    handed.clear();
    for (LMO_FileType& row : lmoFileTypes) {
        if (!row.prefix) break;
        row.loader = std::strcmp(row.prefix, "-M-") == 0 ? RecordingMarker : RecordingLoader;
    }
}

std::string CurrentText() { return std::string(lmoCurrentEntry.buffer, lmoCurrentEntry.size); }

}  // namespace

TEST_F(ArchiveTest, AnEmptyFolderIsFineAndFindsNothing) {
    // Finding no archive is a success with a count of 0, and the bulk load then succeeds with
    // nothing to do.
    EXPECT_TRUE(LMO_FindArchives());
    EXPECT_EQ(lmoArchiveCount, 0);
    EXPECT_FALSE(LMO_Exists("TXT_GAMEID"));
    EXPECT_EQ(LMO_LoadCID("TXT_GAMEID", false), nullptr);
    EXPECT_TRUE(LMO_LoadAll());
}

TEST_F(ArchiveTest, EntriesLoadWithATrailingZeroAndFollowTheKeepFlag) {
    Write("Tessavon.lmo", {{"TXT_HELLO", Bytes("hello")}, {"MTL_A", Bytes("material")}, {"TEX_EMPTY", {}}});
    ASSERT_TRUE(LMO_FindArchives());
    EXPECT_EQ(lmoArchiveCount, 1);
    EXPECT_TRUE(lmoArchives[0].isMain);

    char* text = LMO_LoadCID("TXT_HELLO", false);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(lmoCurrentEntry.size, 5);
    EXPECT_STREQ(text, "hello");  // the zero after the data
    EXPECT_STREQ(lmoCurrentEntry.cid, "TXT_HELLO");

    char* empty = LMO_LoadCID("TEX_EMPTY", false);
    // An entry of no bytes still gives a buffer holding just the ending zero, which tells it from
    // an absent entry, where the result is null.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(lmoCurrentEntry.size, 0);
    EXPECT_EQ(empty[0], 0);

    // A kept buffer belongs to the caller and survives later loads; the entry
    // then loads only once until its mark is reset.
    char* kept = LMO_LoadCID("MTL_A", true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(LMO_LoadCID("TXT_HELLO", false), lmoCurrentEntry.buffer);
    EXPECT_STREQ(kept, "material");
    // The refused second load also resets the current entry, so its old CID does not stay behind.
    EXPECT_EQ(LMO_LoadCID("MTL_A", true), nullptr);
    EXPECT_STREQ(lmoCurrentEntry.cid, "CID_NULL");
    LMO_ResetCID("MTL_A");
    char* again = LMO_LoadCID("MTL_A", true);
    ASSERT_NE(again, nullptr);
    // Both buffers are still allocated here, so the new one must have another address.
    EXPECT_NE(again, kept);
    EXPECT_STREQ(again, "material");

    // Clears the current entry only; the two kept buffers belong to the test and stay readable.
    LMO_ReleaseBuffer();
    EXPECT_STREQ(lmoCurrentEntry.cid, "CID_NULL");
    EXPECT_EQ(lmoCurrentEntry.buffer, nullptr);
    EXPECT_EQ(lmoCurrentEntry.size, 0);
    EXPECT_EQ(lmoCurrentEntry.keep, 0);
    EXPECT_STREQ(kept, "material");
    EXPECT_STREQ(again, "material");
}

TEST_F(ArchiveTest, EarlierArchivesWinAndOnlyTheMainOneIsBulkLoaded) {
    // "Patch.lmo" opens before "TESSAVON.LMO" (name order); "Zextra.lmo" after.
    Write("TESSAVON.LMO", {{"TEX_A", Bytes("main A")}, {"TEX_B", Bytes("main B")}});
    Write("Patch.lmo", {{"TEX_A", Bytes("patch A")}, {"TEX_P", Bytes("patch only")}});
    Write("Zextra.lmo", {{"TEX_B", Bytes("extra B")}, {"TXT_Z", Bytes("extra only")}});
    ASSERT_TRUE(LMO_FindArchives());
    ASSERT_EQ(lmoArchiveCount, 3);
    EXPECT_STREQ(lmoArchives[0].name, "Patch.lmo");
    // The file is named in capitals, so the main archive is recognised whatever the case of its
    // name.
    EXPECT_TRUE(lmoArchives[1].isMain);
    // The three are the game id, TEX_A and TEX_B.
    EXPECT_EQ(lmoProgress.total, 3);  // entries of the main archive only

    ASSERT_NE(LMO_LoadCID("TEX_A", false), nullptr);
    EXPECT_EQ(CurrentText(), "patch A");
    // TEX_B is in the main archive and in Zextra.lmo; the main one comes first in name order and
    // wins.
    ASSERT_NE(LMO_LoadCID("TEX_B", false), nullptr);
    EXPECT_EQ(CurrentText(), "main B");
    ASSERT_NE(LMO_LoadCID("TXT_Z", false), nullptr);
    EXPECT_EQ(CurrentText(), "extra only");
    EXPECT_FALSE(LMO_Exists("tex_a"));  // CIDs compare with case

    // One archive alone.
    ASSERT_NE(LMO_LoadFromArchive("TEX_A", &lmoArchives[1], false), nullptr);
    EXPECT_EQ(CurrentText(), "main A");
    EXPECT_EQ(LMO_LoadFromArchive("TEX_P", &lmoArchives[1], false), nullptr);

    RecordAllRows();
    ASSERT_TRUE(LMO_LoadAll());
    // The main archive's TEX records, with the data the lookup finds first.
    ASSERT_GE(handed.size(), 3u);
    EXPECT_EQ(handed[0].cid, "TEX_A");
    EXPECT_EQ(handed[0].data, "patch A");
    EXPECT_EQ(handed[1].cid, "TEX_B");
    EXPECT_EQ(handed[1].data, "main B");
}

TEST_F(ArchiveTest, BulkLoadGoesRowByRowWithTheMaterialPassAtTheMarker) {
    // Records in an order unlike the table's; a kind without a row.
    Write("Tessavon.lmo", {{"BFM_MESH", Bytes("m")},
                           {"TXT_T", Bytes("t")},
                           {"ZZZ_NOROW", Bytes("z")},
                           {"OGG_O", Bytes("o")},
                           {"MTL_M", Bytes("mt")},
                           {"TEX_T1", Bytes("t1")},
                           {"SND_S", Bytes("s")},
                           {"TEX_T2", Bytes("t2")},
                           {"PFX_P", Bytes("p")}});
    ASSERT_TRUE(LMO_FindArchives());
    // Added before RecordAllRows so that the new row is part of the table it goes through. It is
    // the last row, so its entry is expected last.
    LMO_AddFileType("PFX", RecordingLoader, true);
    RecordAllRows();
    ASSERT_TRUE(LMO_LoadAll());

    std::vector<std::string> order;
    for (const Handed& h : handed) order.push_back(h.cid);
    // Kinds follow the table's order, and entries of one kind follow the archive's: TEX_T1 before
    // TEX_T2, and TXT_GAMEID, which Write put first, before TXT_T.
    const std::vector<std::string> expected = {"TEX_T1", "TEX_T2", "MTL_M",  "SND_S", "OGG_O",
                                               "-M-",    "TXT_GAMEID", "TXT_T", "BFM_MESH", "PFX_P"};
    EXPECT_EQ(order, expected);
    for (const Handed& h : handed) {
        // rfind with position 0 can match only at the start, so this asks whether the CID begins
        // with the prefix.
        const bool keptKind = h.cid.rfind("MTL", 0) == 0 || h.cid.rfind("OGG", 0) == 0 ||
                              h.cid.rfind("BFM", 0) == 0 || h.cid.rfind("PFX", 0) == 0;
        if (h.cid != "-M-") {
            EXPECT_EQ(h.keep, keptKind) << h.cid;
        }
    }
    // Every record of a kind with a row is counted; the kind without one is not.
    EXPECT_EQ(lmoProgress.total, 10);
    EXPECT_EQ(lmoProgress.counter, 9);
    EXPECT_GT(lmoProgress.lastFraction, 0.7f);
    EXPECT_LT(lmoProgress.lastFraction, 1.0f);
    // Kept kinds are marked loaded: a second pass hands them nothing.
    EXPECT_EQ(LMO_LoadCID("MTL_M", true), nullptr);
}

TEST_F(ArchiveTest, BuiltArchiveHandsEveryEntryToItsKindInTableOrder) {
    fs::copy_file(fs::path(TSV_BUILD_DIR) / "Tessavon.lmo", dir / "Tessavon.lmo");
    ASSERT_TRUE(LMO_FindArchives());
    ASSERT_EQ(lmoArchiveCount, 1);
    LMO_AddFileType("PFX", RecordingLoader, true);
    RecordAllRows();
    ASSERT_TRUE(LMO_LoadAll());
    EXPECT_FALSE(appWindow.quit);

    // The expected order is worked out from the live table and the archive's own directory, so the
    // test holds when the built content changes. For each row it scans all entries and takes those
    // whose first three characters match.
    std::vector<std::string> expected;
    for (const LMO_FileType& row : lmoFileTypes) {
        if (!row.prefix) break;
        if (std::strcmp(row.prefix, "-M-") == 0) {
            expected.push_back("-M-");
            continue;
        }
        for (uint32_t i = 0; i < lmoArchives[0].entryCount; ++i)
            if (std::strncmp(lmoArchives[0].entries[i].cid, row.prefix, 3) == 0)
                expected.push_back(lmoArchives[0].entries[i].cid);
    }
    std::vector<std::string> order;
    for (const Handed& h : handed) order.push_back(h.cid);
    EXPECT_EQ(order, expected);
}

TEST_F(ArchiveTest, EntryStreamsReadOnlyTheirEntry) {
    // With two entries in the archive, a stream that ran past the first would have more to read
    // than its 10 bytes.
    Write("Tessavon.lmo", {{"PAG_ONE", Bytes("first page")}, {"PAG_TWO", Bytes("second")}});
    ASSERT_TRUE(LMO_FindArchives());
    FILE* f = LMO_OpenCID("PAG_ONE", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lmoCurrentEntry.size, 10);
    // Opening a stream fills in the entry's size but loads no data, so there is no buffer.
    EXPECT_EQ(lmoCurrentEntry.buffer, nullptr);
    char text[64] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 10u);  // stops at the entry's end
    EXPECT_STREQ(text, "first page");
    // Rewinding leads back to the start of the entry, not to the start of the archive file.
    std::rewind(f);
    EXPECT_EQ(std::fgetc(f), 'f');
    std::fclose(f);

    // An absent CID is only logged and the program goes on, unlike the illegal modes below, which
    // set the quit flag.
    EXPECT_EQ(LMO_OpenCID("PAG_NONE", "r"), nullptr);
    EXPECT_FALSE(appWindow.quit);
    EXPECT_NE(Log().find("LMO_OpenCID : Could Not Find The CID (PAG_NONE)"), std::string::npos);

    // The archive's directory was read by LMO_FindArchives, so the entry is still known and the
    // failure comes from opening the file.
    fs::remove(dir / "Tessavon.lmo");
    EXPECT_EQ(LMO_OpenCID("PAG_ONE", "r"), nullptr);
    EXPECT_NE(Log().find("LMO_OpenCID : Could Load The Lmo (Tessavon.lmo)"), std::string::npos);

    // Writing modes, including those that would append or update, are refused.
    for (const char* mode : {"WB", "w", "a", "r+", "rb+"}) {
        Reset();
        EXPECT_EQ(LMO_OpenCID("PAG_ONE", mode), nullptr) << mode;
        EXPECT_TRUE(appWindow.quit) << mode;
        EXPECT_TRUE(Told(std::string("LMO_OpenCID used with illegal permissions : ") + mode)) << mode;
    }
    Reset();
    EXPECT_EQ(LMO_OpenCID("PAG_ONE", nullptr), nullptr);
    EXPECT_TRUE(appWindow.quit);
}

// A picture loaded for a page is not kept; opening the next page as a stream
// releases it (every page change would otherwise leak it). Kept buffers stay
// with whoever loaded them. The memory lines of the log count the blocks.
TEST_F(ArchiveTest, OpeningAStreamReleasesTheEntryLoadedBefore) {
    Write("Tessavon.lmo", {{"TEX_PIC", Bytes("picture")}, {"MTL_KEPT", Bytes("kept")}, {"PAG_ONE", Bytes("page")}});
    ASSERT_TRUE(LMO_FindArchives());
    // Turns on the log's memory lines, which the counts at the end of the test rely on.
    appConfig.logMem = 1;
    ASSERT_NE(LMO_LoadCID("TEX_PIC", false), nullptr);
    FILE* f = LMO_OpenCID("PAG_ONE", "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(lmoCurrentEntry.buffer, nullptr);
    EXPECT_EQ(lmoCurrentEntry.size, 4);

    char* kept = LMO_LoadCID("MTL_KEPT", true);
    ASSERT_NE(kept, nullptr);
    f = LMO_OpenCID("PAG_ONE", "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Turned off before the test frees the kept buffer itself. Its own MEM_Free therefore leaves
    // no line, and a "MTL_KEPT freed" in the log could only come from opening the stream.
    appConfig.logMem = 0;
    EXPECT_STREQ(kept, "kept");
    MEM_Free(kept, "MTL_KEPT");

    // Counts every place where the text occurs in the log, moving on one character after each
    // find.
    auto count = [&](const std::string& what) {
        const std::string log = Log();
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("TEX_PIC allocated"), 1);
    EXPECT_EQ(count("TEX_PIC freed"), 1);
    EXPECT_EQ(count("MTL_KEPT allocated"), 1);
    EXPECT_EQ(count("MTL_KEPT freed"), 0);
}

// A page picture goes into a given row of the texture table, replacing what
// the row held; a row that already shows the picture is left alone.
TEST_F(ArchiveTest, TemporaryTexturesReplaceTheTextureOfTheirRow) {
    RecordingDevice rec;
    rec.Install();
    RS_ResetForTests();
    TEX_ResetTable();
    // Every byte is 200, as the pixels do not matter; the widths 4 and 8 tell which picture a row
    // holds.
    auto png = [](uint32_t w, uint32_t h) {
        const std::vector<uint8_t> px((size_t)w * h * 4, 200);
        return IMG_EncodePng(px.data(), w, h, true);
    };
    Write("Tessavon.lmo", {{"TEX_PIC_A", png(4, 2)}, {"TEX_PIC_B", png(8, 8)}, {"TEX_PIC_EMPTY", {}}});
    ASSERT_TRUE(LMO_FindArchives());
    const TexHandle row = 30;

    EXPECT_TRUE(LMO_LoadTempTexture(row, "TEX_PIC_A"));
    EXPECT_STREQ(textureSlot[row].name, "TEX_PIC_A");
    EXPECT_EQ(TEX_GetWidth(row), 4);
    Dev8Texture* first = TEX_GetTexture(row);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rec.liveTextures, 1);

    // Starts the call counts afresh, so the creation of the first texture is not counted below.
    rec.ClearCalls();
    EXPECT_TRUE(LMO_LoadTempTexture(row, "tex_pic_a"));  // the same picture, whatever the case
    EXPECT_EQ(TEX_GetTexture(row), first);
    EXPECT_EQ(rec.Count(Dev8Op::CreateTexture), 0);

    EXPECT_TRUE(LMO_LoadTempTexture(row, "TEX_PIC_B"));
    EXPECT_STREQ(textureSlot[row].name, "TEX_PIC_B");
    EXPECT_EQ(TEX_GetWidth(row), 8);
    // One release and still one live texture: the old picture was let go when the new one took its
    // row.
    EXPECT_EQ(rec.Count(Dev8Op::TextureRelease), 1);
    EXPECT_EQ(rec.liveTextures, 1);

    // Absent or empty entries load nothing and leave the row as it was.
    EXPECT_FALSE(LMO_LoadTempTexture(row, "TEX_PIC_NONE"));
    // An empty entry does load, as a buffer of size 0, so it has to be turned down by its size and
    // not by a null pointer.
    EXPECT_FALSE(LMO_LoadTempTexture(row, "TEX_PIC_EMPTY"));
    EXPECT_STREQ(textureSlot[row].name, "TEX_PIC_B");
    EXPECT_NE(TEX_GetTexture(row), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("Loading Temporary Texture : TEX_PIC_A"), std::string::npos);
    EXPECT_NE(log.find("Loading Temporary Texture : TEX_PIC_B"), std::string::npos);
    // A picture that is already in its row is recognised before the log line is written, and the
    // empty entry writes none either.
    EXPECT_EQ(log.find("Loading Temporary Texture : tex_pic_a"), std::string::npos);
    EXPECT_EQ(log.find("Loading Temporary Texture : TEX_PIC_EMPTY"), std::string::npos);
    EXPECT_FALSE(appWindow.quit);

    // The table is emptied while the recording device is still installed, so the textures are
    // released to the device that made them.
    TEX_ResetTable();
    rec.Uninstall();
}

TEST_F(ArchiveTest, RefusedArchivesEndTheSearch) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* told;
    };
    std::vector<uint8_t> wrongKey = Build({kGameId});
    // Flipping some bits gives a different byte whatever value was there before.
    wrongKey[0] ^= 0x5A;
    std::vector<uint8_t> cut = Build({kGameId, {"TEX_A", Bytes("abcdef")}});
    // TEX_A is the last entry, so dropping 3 bytes leaves its recorded end beyond the end of the
    // file.
    cut.resize(cut.size() - 3);
    std::vector<uint8_t> shortHeader = Build({kGameId});
    shortHeader.resize(10);
    std::vector<uint8_t> noZero = Build({kGameId});
    // Writes over 32 bytes in the entry directory, so that a CID has no zero to end it.
    std::memset(noZero.data() + LMO_HEADER_SIZE + 256, 'X', 32);
    const char* kMismatch = "LMO file does not match EXE";
    const char* kDamaged = "LMO file is damaged : Tessavon.lmo";
    // The bar at the end ties the match to the caption, since the hook joins caption and text with
    // it.
    const char* kInvalid = "Invalid LMO Files Found : LM89|";  // the box's caption
    const Case cases[] = {
        {"wrong key", wrongKey, kMismatch},
        {"truncated header", shortHeader, kDamaged},
        {"entry past the end", cut, kDamaged},
        {"CID without its zero", noZero, kDamaged},
        {"no game id", Build({{"TEX_A", Bytes("a")}}), kInvalid},
        {"no game id key", Build({{"TXT_GAMEID", Bytes("#OTHER TSVN")}}), kInvalid},
        {"another game", Build({{"TXT_GAMEID", Bytes("#GAMEID OTHR")}}), kInvalid},
        {"game id key without a value", Build({{"TXT_GAMEID", Bytes("#GAMEID")}}), kInvalid},
    };
    for (const Case& c : cases) {
        // The folder is emptied for each case, so the scan meets only the archive of that case.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Reset();
        WriteRaw("Tessavon.lmo", c.bytes);
        EXPECT_FALSE(LMO_FindArchives()) << c.what;
        EXPECT_TRUE(appWindow.quit) << c.what;
        EXPECT_TRUE(Told(c.told)) << c.what;
        // A refused archive is not left in the list, so later lookups cannot read from it.
        EXPECT_EQ(lmoArchiveCount, 0) << c.what;
        EXPECT_FALSE(LMO_Exists("TXT_GAMEID")) << c.what;
    }
}

TEST_F(ArchiveTest, GameIdIsReadAsTokenText) {
    // The key and the value match in either case, brackets and commas separate tokens as spaces
    // do, and other tokens may come first.
    for (const char* text : {"#GAMEID TSVN", "#gameid(tsvn)", "#OTHER 1,#GameId,TsVn\r\n"}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        Reset();
        // Written without the standard game id, which would otherwise come first and hide the text
        // under test.
        Write("Tessavon.lmo", {{"TXT_GAMEID", Bytes(text)}}, false);
        EXPECT_TRUE(LMO_FindArchives()) << text;
        EXPECT_FALSE(appWindow.quit) << text;
    }
}

TEST_F(ArchiveTest, AnEleventhArchiveIsRefused) {
    // Each archive holds only the game id, which is enough to be accepted; ten of them fill the
    // list.
    for (int i = 0; i < 10; ++i) Write("A" + std::to_string(i) + ".lmo", {});
    ASSERT_TRUE(LMO_FindArchives());
    EXPECT_EQ(lmoArchiveCount, 10);
    Write("B.lmo", {});
    EXPECT_FALSE(LMO_FindArchives());
    EXPECT_TRUE(appWindow.quit);
    EXPECT_TRUE(Told("LMO : Too many LMO files found !"));
    // Unlike a damaged first archive, this refusal leaves the ten accepted ones listed.
    EXPECT_EQ(lmoArchiveCount, 10);
}

TEST_F(ArchiveTest, FoldersAndOtherFilesAreNotArchives) {
    // Neither the folder nor the file named just ".lmo" may count. The file's junk would be
    // refused as damaged if it were opened, so a successful scan shows that it was passed over.
    fs::create_directories(dir / "Folder.lmo");
    WriteRaw(".lmo", Bytes("junk"));
    WriteRaw("notes.txt", Bytes("junk"));
    Write("Tessavon.lmo", {});
    EXPECT_TRUE(LMO_FindArchives());
    EXPECT_EQ(lmoArchiveCount, 1);
}

TEST_F(ArchiveTest, TheLoaderTableHoldsThirtyNineRows) {
    int rows = 0;
    while (lmoFileTypes[rows].prefix) ++rows;
    EXPECT_EQ(rows, 12);
    // The 12 rows already in use and 27 added ones make 39. The last row, index 39, stays without
    // a prefix, because loops over the table stop at the first row that has none.
    for (; rows < LMO_FILE_TYPE_ROWS - 1; ++rows) LMO_AddFileType("XYZ", nullptr, false);
    EXPECT_FALSE(appWindow.quit);
    EXPECT_STREQ(lmoFileTypes[38].prefix, "XYZ");
    // Taking this row would use up the end mark, so it is refused with an error and index 39 stays
    // null.
    LMO_AddFileType("FUL", nullptr, false);
    EXPECT_TRUE(appWindow.quit);
    EXPECT_TRUE(Told("LMO : Added too many file types."));
    EXPECT_EQ(lmoFileTypes[39].prefix, nullptr);
}
