/*
 * Builds archive images in memory with LMO_BuildArchive and reads them back with LMO_ParseArchive,
 * with no file on disk. One test compares the parsed entries with their sources, one feeds the
 * writer names it must refuse, and one damages a good image in a single place and expects the
 * parser to refuse it. The damage goes through HeaderOf and PutHeader for the scrambled header,
 * and through RecordOf for the directory records.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/lmo_format.h"

namespace {

// The closing zero is left out, so "abcd" gives four bytes.
std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// A failed build is recorded with the writer's reason, but the test goes on with whatever the
// output holds.
std::vector<uint8_t> BuildOrDie(const std::vector<LMO_SourceEntry>& entries) {
    std::vector<uint8_t> out;
    std::string why;
    EXPECT_TRUE(LMO_BuildArchive(entries, &out, &why)) << why;
    return out;
}

// The unscrambled header of an archive image, for editing in tests.
LMO_Header HeaderOf(const std::vector<uint8_t>& a) {
    LMO_Header h;
    std::memcpy(&h, a.data(), sizeof h);
    LMO_ScrambleHeader(reinterpret_cast<uint8_t*>(&h));
    return h;
}

// Scrambling twice gives the plain header back, so the same call serves here and in HeaderOf. The
// header comes by value, which leaves the caller's copy plain.
void PutHeader(std::vector<uint8_t>* a, LMO_Header h) {
    LMO_ScrambleHeader(reinterpret_cast<uint8_t*>(&h));
    std::memcpy(a->data(), &h, sizeof h);
}

// Points into the vector's own storage, so a resize makes it invalid. Record 1 starts at 20 + 296
// = 316.
LMO_Entry* RecordOf(std::vector<uint8_t>* a, int i) {
    return reinterpret_cast<LMO_Entry*>(a->data() + LMO_HEADER_SIZE + i * LMO_ENTRY_SIZE);
}

}  // namespace

TEST(LmoFormat, WrittenArchiveReadsBackEntryForEntry) {
    const std::vector<LMO_SourceEntry> in = {
        {"TXT_GAMEID", Bytes("#GAMEID TSVN\n")},
        {"TEX_EMPTY", {}},
        {"SND_BEEP", {0, 1, 2, 255}},
        {std::string(31, 'A'), Bytes("longest name")},
    };
    const std::vector<uint8_t> a = BuildOrDie(in);

    // The header is not stored plain, and unscrambles to the layout.
    EXPECT_NE(std::memcmp(a.data(), "LMO", 3), 0);
    const LMO_Header h = HeaderOf(a);
    EXPECT_TRUE(LMO_HeaderMagicOk(h));
    EXPECT_EQ(h.entryCount, 4u);
    // The directory size counts the header too: 20 + 296 * 4 = 1204.
    EXPECT_EQ(h.dirSize, 20u + 296u * 4u);

    std::vector<LMO_Entry> out;
    std::string why;
    ASSERT_TRUE(LMO_ParseArchive(a.data(), a.size(), &out, &why)) << why;
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(std::string(out[i].cid), in[i].cid);
        // Must stop the test on a mismatch, because the next line builds a range from this size.
        ASSERT_EQ((size_t)out[i].size, in[i].data.size());
        EXPECT_EQ(std::vector<uint8_t>(a.begin() + out[i].offset, a.begin() + out[i].offset + out[i].size), in[i].data);
        EXPECT_EQ(out[i].loaded, 0);
    }
    // Same entries, same bytes.
    EXPECT_EQ(BuildOrDie(in), a);
}

TEST(LmoFormat, WriterRefusesUnusableCIDs) {
    // An empty name, one of 32 characters (31 still fits beside its zero), and a name used twice.
    const std::vector<std::vector<LMO_SourceEntry>> bad = {
        {{"", {}}},
        {{std::string(32, 'A'), {}}},
        {{"TXT_A", {}}, {"TXT_A", {1}}},
    };
    for (const auto& entries : bad) {
        std::vector<uint8_t> out;
        std::string why;
        EXPECT_FALSE(LMO_BuildArchive(entries, &out, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(LmoFormat, DamagedArchivesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = BuildOrDie({{"TXT_GAMEID", Bytes("#GAMEID TSVN")}, {"TEX_A", Bytes("abcd")}});
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>*);
    };
    // The good image's directory ends at 20 + 2 * 296 = 612. A count of 3 would need 908, and
    // cutting at 316 leaves one record of two.
    const Case cases[] = {
        {"shorter than a header", [](std::vector<uint8_t>* a) { a->resize(19); }},
        {"wrong magic", [](std::vector<uint8_t>* a) { (*a)[0] ^= 1; }},
        {"cut inside the directory", [](std::vector<uint8_t>* a) { a->resize(20 + 296); }},
        {"count larger than the directory",
         [](std::vector<uint8_t>* a) { LMO_Header h = HeaderOf(*a); h.entryCount = 3; PutHeader(a, h); }},
        {"huge count in a small file",
         [](std::vector<uint8_t>* a) { LMO_Header h = HeaderOf(*a); h.entryCount = 0xFFFFFFFF; PutHeader(a, h); }},
        {"directory size past the end",
         [](std::vector<uint8_t>* a) { LMO_Header h = HeaderOf(*a); h.dirSize = 100000; PutHeader(a, h); }},
        {"data cut short", [](std::vector<uint8_t>* a) { a->pop_back(); }},
        {"offset past the end", [](std::vector<uint8_t>* a) { RecordOf(a, 1)->offset = 0xFFFFFFF0u; }},
        {"negative size", [](std::vector<uint8_t>* a) { RecordOf(a, 0)->size = -1; }},
        {"CID without its zero", [](std::vector<uint8_t>* a) { std::memset(RecordOf(a, 1)->cid, 'X', 32); }},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps the damages from adding up.
        std::vector<uint8_t> a = good;
        c.damage(&a);
        std::vector<LMO_Entry> out;
        std::string why;
        EXPECT_FALSE(LMO_ParseArchive(a.data(), a.size(), &out, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        // Holds even where record 0 is good and only record 1 is damaged.
        EXPECT_TRUE(out.empty()) << c.what;
    }
}
