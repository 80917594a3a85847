/*
 * Checks the TOK_ reader and writer, which share one current text: a begin call or TOK_FindKey
 * sets it, and the reads after that take up where the one before stopped. The order of the reads
 * in a test is therefore part of what it checks. The TOK_Write calls append to the text that
 * TOK_BeginWrite opened, and one test joins both halves through a file on disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/files.h"
#include "core/memory.h"
#include "core/token.h"
#include "temp_folder.h"

namespace {

// The current text outlives a test, so it is closed here even when a check has failed. TOK_End has
// to bear a second call after a test that closed its text itself.
struct TokenTest : ::testing::Test {
    void TearDown() override { TOK_End(); }
};

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(TokenTest, KeysAreFoundInAnyOrderIgnoringCase) {
    // The later key is looked up first: a search covers the whole text, not just what follows the
    // last read. WIDT is the start of WIDTH and must not match it.
    const char* text = "#WIDTH(800)#HEIGHT(600)";
    ASSERT_TRUE(TOK_FindKey(text, "height"));
    EXPECT_EQ(TOK_ReadInt(), 600);
    ASSERT_TRUE(TOK_FindKey(text, "Width"));
    EXPECT_EQ(TOK_ReadInt(), 800);
    EXPECT_FALSE(TOK_FindKey(text, "WIDT"));
    EXPECT_FALSE(TOK_FindKey(text, "DEPTH"));
}

TEST_F(TokenTest, SeparatorsAndCommaMode) {
    TOK_BeginMemory("  1,2,3\t(x)\r\ny", false);
    EXPECT_STREQ(TOK_ReadWord(), "1,2,3");
    EXPECT_STREQ(TOK_ReadWord(), "x");
    EXPECT_STREQ(TOK_ReadWord(), "y");
    EXPECT_EQ(TOK_ReadWord(), nullptr);

    TOK_BeginMemory("1,2,3", true);
    EXPECT_EQ(TOK_ReadInt(), 1);
    EXPECT_EQ(TOK_ReadInt(), 2);
    EXPECT_EQ(TOK_ReadInt(), 3);
    EXPECT_EQ(TOK_ReadInt(), 0);  // past the end
}

TEST_F(TokenTest, NumbersAndTruthValues) {
    // A number is taken from the front of a word and the rest of that word is dropped: 12abc gives
    // 12 and the next read is already at x. A word without a number gives 0 and is used up too.
    TOK_BeginMemory("12abc x -7 2.5 junk true True f", false);
    EXPECT_EQ(TOK_ReadInt(), 12);
    EXPECT_EQ(TOK_ReadInt(), 0);
    EXPECT_EQ(TOK_ReadInt(), -7);
    EXPECT_FLOAT_EQ(TOK_ReadFloat(), 2.5f);
    EXPECT_FLOAT_EQ(TOK_ReadFloat(), 0.0f);
    EXPECT_TRUE(TOK_ReadBool());
    EXPECT_FALSE(TOK_ReadBool());  // only a lower-case "t" is true
    EXPECT_FALSE(TOK_ReadBool());
    EXPECT_FALSE(TOK_ReadBool());  // none left
    EXPECT_FLOAT_EQ(TOK_ReadFloat(), 0.0f);
}

TEST_F(TokenTest, FloatsAreCutAsTheWriterCutsThem) {
    struct Case {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.5f, -1, "1.5"},   {2.0f, -1, "2"},     {3.14159f, 2, "3.14"}, {7.9f, 0, "7"},
        {0.25f, -1, "0.25"}, {0.999f, 1, "0.9"},  {-0.5f, 0, "-0"},      {100.0f, 3, "100"},
        {0.0f, -1, "0"},     {12.5f, 10, "12.5"},
    };
    // Digits are cut, not rounded (0.999 with 1 decimal gives 0.9), trailing zeros go (100 with 3
    // gives 100) and the sign stays on a zero (-0.5 with 0 gives -0).
    for (const Case& c : cases) {
        char out[64];
        TOK_FormatFloat(out, sizeof out, c.value, c.decimals);
        EXPECT_STREQ(out, c.text) << c.value << " with " << c.decimals;
    }
}

TEST_F(TokenTest, WideTextInBothForms) {
    char16_t buf[16];
    // Plain form, codes form, the empty codes form, and a plain empty text
    // that does not swallow the word after it.
    TOK_BeginMemory("\"abc\xe9\" \"\"72 105 \" \"\"\" \"\" next \"\"65 66", false);
    EXPECT_EQ(std::u16string(TOK_ReadWideString(buf, 16)), u"abc\u00e9");
    EXPECT_EQ(std::u16string(TOK_ReadWideString(buf, 16)), u"Hi");
    EXPECT_EQ(std::u16string(TOK_ReadWideString(buf, 16)), u"");
    EXPECT_EQ(std::u16string(TOK_ReadWideString(buf, 16)), u"");
    EXPECT_EQ(TOK_ReadWideString(buf, 16), nullptr);  // not on a quote
    EXPECT_STREQ(TOK_ReadWord(), "next");
    // Cut mid-text: the codes read so far stand (the unfinished last code is dropped).
    EXPECT_EQ(std::u16string(TOK_ReadWideString(buf, 16)), u"A");
    EXPECT_EQ(TOK_ReadWord(), nullptr);
}

TEST_F(TokenTest, OverlongInputIsCutAtTheBuffer) {
    // The excess of an overlong word or text must be read and dropped, or the next read would
    // start inside it: after the 2001 characters of the first word comes 5.
    std::string text = "#" + std::string(2000, 'K') + " 5 \"\"";
    for (int i = 0; i < 600; ++i) text += "65 ";
    text += "\" \"" + std::string(700, 'z') + "\"";
    TOK_BeginMemory(text.c_str(), false);
    char* word = TOK_ReadWord();
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(std::strlen(word), (size_t)TOK_WORD_SIZE - 1);
    char small[4];
    EXPECT_STREQ(TOK_ReadWord(small, sizeof small), "5");
    const char16_t* wide = TOK_ReadWideString();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide).size(), (size_t)TOK_WORD_SIZE - 1);
    char16_t tiny[3];
    EXPECT_EQ(std::u16string(TOK_ReadWideString(tiny, 3)), u"zz");
    EXPECT_EQ(TOK_ReadWord(), nullptr);
}

TEST_F(TokenTest, WrittenTextHasTheExactForm) {
    TOK_BeginWrite(nullptr, 8);  // grows past its first capacity
    TOK_WriteWord("#NAME");
    TOK_WriteWideString(u"Hi");
    TOK_WriteWideString(u"");
    TOK_WriteInt(-42);
    TOK_WriteBool(true);
    TOK_WriteBool(false);
    TOK_WriteFloat(3.14159f, 2);
    // A space goes before each item, and in the codes form one also follows each code, the last
    // included; the reader drops a code that nothing ends.
    EXPECT_STREQ(TOK_Text(), " #NAME \"\"72 105 \" \"\"\" -42 t f 3.14");
}

TEST_F(TokenTest, WrittenScrambledFileReadsBackUnchanged) {
    TempFolder dir;
    const std::u16string path = (dir.path / "p.Plr").u16string();
    TOK_BeginWrite(path.c_str(), 64);
    TOK_WriteWord("#PLAYER");
    TOK_WriteWideString(u"Ann \u0416");
    TOK_WriteInt(7);
    TOK_WriteFloat(0.75f, -1);
    TOK_WriteBool(true);
    // Scrambling works on the finished text, so it comes after the last write and before TOK_End
    // stores the file.
    TOK_Scramble();
    ASSERT_TRUE(TOK_End());
    const std::string stored = ReadAll(dir.path / "p.Plr");
    ASSERT_FALSE(stored.empty());
    EXPECT_TRUE((unsigned char)stored[0] & 0x80);
    EXPECT_EQ(stored.find("PLAYER"), std::string::npos);

    // The first pass reads the scrambled file, the second the same content as plain text, which
    // TOK_Unscramble must leave as it is.
    for (bool scrambled : {true, false}) {
        if (!scrambled) {
            std::ofstream(dir.path / "p.Plr", std::ios::binary) << " #PLAYER \"\"65 110 110 32 1046 \" 7 0.75 t";
        }
        ASSERT_TRUE(TOK_BeginFile(path.c_str(), false));
        TOK_Unscramble();
        ASSERT_TRUE(TOK_FindKey(TOK_Text(), "player"));  // searching the loaded text keeps it
        EXPECT_EQ(std::u16string(TOK_ReadWideString()), u"Ann \u0416");
        EXPECT_EQ(TOK_ReadInt(), 7);
        EXPECT_FLOAT_EQ(TOK_ReadFloat(), 0.75f);
        EXPECT_TRUE(TOK_ReadBool());
        TOK_End();
    }
    EXPECT_FALSE(TOK_BeginFile((dir.path / "missing.Plr").u16string().c_str(), false));
    EXPECT_EQ(TOK_Text(), nullptr);
}

TEST_F(TokenTest, CommentsAreSkippedOnlyWhenAsked) {
    TOK_BeginMemory("// note\n  word", false);
    EXPECT_EQ(TOK_SkipSpace(true), 'w');
    TOK_BeginMemory("// note\nword", false);
    EXPECT_EQ(TOK_SkipSpace(false), '/');
}
