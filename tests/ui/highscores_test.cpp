/*
 * Checks the high-score submission from the pending rows to the finished address: rows are cleaned
 * and cut as they are added, joined into a plain text, given a checksum, scrambled to hex and
 * handed to the browser hook. The pending list is shared by all these functions, so the fixture
 * empties it before and after each test. A successful submit empties it as well, while one that is
 * not sent keeps it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "platform/system.h"
#include "ui/highscores.h"

namespace {

struct HighScoresTest : ::testing::Test {
    std::vector<std::string> opened;
    void SetUp() override {
        HS_ClearPending();
        plat::SetOpenURLHook([this](const char* url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        plat::SetOpenURLHook(nullptr);
        HS_ClearPending();
    }
    // Undoes the scrambling of a hex text (what the receiving site does).
    static std::string Unscramble(const std::string& hex) {
        // Two hex digits make one byte, so i / 2 is the byte's index, and the table repeats every
        // HS_TABLE_SIZE bytes. XOR with the same key byte restores the character. A lone last
        // digit is skipped.
        std::string text;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            const uint8_t b = (uint8_t)std::stoi(hex.substr(i, 2), nullptr, 16);
            text += (char)(b ^ (highScoreSettings.table[(i / 2) % HS_TABLE_SIZE] | 0x80));
        }
        return text;
    }
};

}  // namespace

TEST_F(HighScoresTest, ChecksumAndScrambling) {
    EXPECT_EQ(HS_Checksum("abc"), 40);  // (2 + 97 + 98 + 99) mod 256
    // 40 is 28 in hex.
    EXPECT_STREQ(STR_ByteToHex(HS_Checksum("abc")), "28");
    EXPECT_EQ(HS_Checksum(""), 2);
    std::string long254(254, '\xFF');  // the sum wraps
    // 2 + 254 * 255 is 64772; taking off 253 * 256 leaves 4.
    EXPECT_EQ(HS_Checksum(long254.c_str()), (2 + 254 * 255) % 256);

    char hex[16];
    HS_ScrambleToHex("abc", hex, sizeof hex);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02X%02X%02X", 'a' ^ (highScoreSettings.table[0] | 0x80),
                  'b' ^ (highScoreSettings.table[1] | 0x80), 'c' ^ (highScoreSettings.table[2] | 0x80));
    EXPECT_STREQ(hex, expected);
}

TEST_F(HighScoresTest, PendingRows) {
    HS_AddPending("Main", 1200, "Big Bob  x");
    HS_AddPending("Main", 5, "");
    HS_AddPending("Main", 6, nullptr);
    HS_AddPending(std::string(80, 'b').c_str(), 7, std::string(80, 'n').c_str());
    // Every space becomes a hyphen, two in a row becoming two, so the spaces between the fields of
    // a row stay unambiguous.
    EXPECT_STREQ(highScoreState.pending[0].name, "Big-Bob--x");
    EXPECT_STREQ(highScoreState.pending[1].name, "---");
    EXPECT_STREQ(highScoreState.pending[2].name, "---");
    // Board and name are each cut from 80 to 63 characters.
    EXPECT_EQ(std::string(highScoreState.pending[3].board), std::string(63, 'b'));
    EXPECT_EQ(std::string(highScoreState.pending[3].name), std::string(63, 'n'));
    // Four rows are there already, so i = 0 to 5 fill rows 4 to 9 and the last four calls add
    // nothing.
    for (int i = 0; i < 10; ++i) HS_AddPending("Main", i, "x");
    EXPECT_EQ(highScoreState.count, HS_MAX_PENDING);
    EXPECT_EQ(highScoreState.pending[9].score, 5);  // the eleventh and later rows are ignored

    char plain[HS_PLAIN_LIMIT + 1];
    HS_ClearPending();
    HS_AddPending("Main", 1200, "3");
    HS_AddPending("Side", -4, "a b");
    HS_BuildPlainText(plain, sizeof plain);
    EXPECT_STREQ(plain, "Tessavon\n0\nMain 1200 3\nSide -4 a-b\n");
}

TEST_F(HighScoresTest, PlainTextIsCutAt1023) {
    // A row takes 63 + 1 + 9 + 1 + 63 + 1 = 138 characters, so ten take 1380: over the limit but
    // well inside the buffer. The cut therefore comes from HS_PLAIN_LIMIT, not from the buffer
    // size.
    for (int i = 0; i < 10; ++i) HS_AddPending(std::string(63, 'b').c_str(), 123456789, std::string(63, 'n').c_str());
    char plain[2048];
    HS_BuildPlainText(plain, sizeof plain);
    EXPECT_EQ(std::string(plain).size(), (size_t)HS_PLAIN_LIMIT);
}

TEST_F(HighScoresTest, SubmitOpensTheScrambledAddressAndClears) {
    HS_AddPending("Main", 1200, "3");
    HS_Submit();
    ASSERT_EQ(opened.size(), 1u);
    const std::string url = opened[0];
    const std::string head = std::string(highScoreSettings.site) + "/HighScores/Tessavon.htm?submit=";
    ASSERT_EQ(url.rfind(head, 0), 0u) << url;
    const std::string value = url.substr(head.size());
    const std::string plain = "Tessavon\n0\nMain 1200 3\n";
    // The value is two digits of checksum, "02", the scrambled text and "00". The checksum is
    // taken over the plain text, before scrambling.
    EXPECT_EQ(value.substr(0, 2), STR_ByteToHex(HS_Checksum(plain.c_str())));
    EXPECT_EQ(value.substr(2, 2), "02");
    EXPECT_EQ(value.substr(value.size() - 2), "00");
    // The 6 is the two digits each of checksum, "02" and "00".
    EXPECT_EQ(Unscramble(value.substr(4, value.size() - 6)), plain);
    EXPECT_EQ(highScoreState.count, 0);

    // Nothing pending: the plain score page.
    HS_Submit();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], std::string(highScoreSettings.site) + "/HighScores/Tessavon.htm");
}

TEST_F(HighScoresTest, AnAddressTooLongForTheBrowserCallIsNotSent) {
    // Each row is 51 characters, which with the 11 of the heading makes 521, so the plain text is
    // not cut. In hex that is 1042 digits, plus 6 and the address before them.
    for (int i = 0; i < 10; ++i) HS_AddPending("Main", 1000 + i, std::string(40, 'n').c_str());
    HS_Submit();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(highScoreState.count, 10);  // kept, not reported as sent
}
