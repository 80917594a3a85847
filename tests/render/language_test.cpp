#include "render/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/errors.h"
#include "core/input.h"
#include "platform/system.h"

namespace {

const std::string BOM = "\xEF\xBB\xBF";

bool Load(const std::string& main, const std::string* over = nullptr, bool loose = false) {
    appWindow.quit = 0;
    return LANG_InitFromText(reinterpret_cast<const uint8_t*>(main.data()), int32_t(main.size()),
                             over ? reinterpret_cast<const uint8_t*>(over->data()) : nullptr,
                             over ? int32_t(over->size()) : 0, loose);
}

std::u16string Tr(const char16_t* key) { return LANG_Translate(key); }

} // namespace

TEST(Language, ReadsEntriesCommentsAndLineEnds) {
    ASSERT_TRUE(Load(BOM +
                     "/ remark with T_FAKE \"x\"\n"
                     "T_PLAIN \"hello\"\r\n"
                     "T_QUOTED\t\"a \"quoted\" word\"  / remark\n"
                     "T_TAIL \"cut here\" / a \"remark\"\r"
                     "\n\nfree text line\n"
                     "T_EMPTY \"\"\n"
                     "T_CODES \"~C900red~~next\"\n"
                     "T_LAST \"no line end\""));
    EXPECT_EQ(Tr(u"T_PLAIN"), u"hello");
    EXPECT_EQ(Tr(u"T_QUOTED"), u"a \"quoted\" word");
    EXPECT_EQ(Tr(u"T_TAIL"), u"cut here\" / a \"remark");
    EXPECT_EQ(Tr(u"T_EMPTY"), u"");
    EXPECT_EQ(Tr(u"T_CODES"), u"~C900red~~next");
    EXPECT_EQ(Tr(u"T_LAST"), u"no line end");
    EXPECT_EQ(Tr(u"T_FAKE"), u"T_FAKE");
    EXPECT_EQ(languageTable.count, 7); // six entries and the end marker
    EXPECT_FALSE(appWindow.quit);
}

TEST(Language, DecodesUtf8AndStopsAtBadBytes) {
    ASSERT_TRUE(Load(BOM + "T_A \"\xC3\xA9\xD0\x96\xE2\x80\xA6\xF0\x9F\x98\x80\"\n"
                           "T_B \"before\"\n"
                           "T_C \"x\xFFy\"\n"
                           "T_D \"after\"\n"));
    EXPECT_EQ(Tr(u"T_A"), u"\u00E9\u0416\u2026?");
    EXPECT_EQ(Tr(u"T_B"), u"before");
    // A bad lead byte ends the file: the entry it sits in and all later ones are lost.
    EXPECT_EQ(Tr(u"T_C"), u"T_C");
    EXPECT_EQ(Tr(u"T_D"), u"T_D");

    // A sequence cut by the end of the data, and a NUL, end the text too.
    ASSERT_TRUE(Load(BOM + "T_A \"ok\"\nT_B \"\xE2\x80"));
    EXPECT_EQ(Tr(u"T_A"), u"ok");
    ASSERT_TRUE(Load(BOM + "T_A \"ok\"\n" + std::string(1, '\0') + "T_B \"x\"\n"));
    EXPECT_EQ(Tr(u"T_B"), u"T_B");
}

TEST(Language, RefusesBadFiles) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"T_A \"plain ascii\"\n", false},        // no byte order mark
        {"\xEF\xBB", false},                     // shorter than the mark
        {BOM + "T_A \"unclosed\nT_B \"x\"\n", false},
        {BOM + "T_A \"fine\"\nT_B no quote at all", true}, // the data ends inside an entry
        {BOM, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.text), c.ok) << c.text;
        EXPECT_EQ(bool(appWindow.quit), !c.ok) << c.text;
    }
}

// A text longer than the line buffer is reported as too long, not as the
// missing quote that cutting it would make it look like.
TEST(Language, OverlongTextsAndMissingQuotesAreToldApart) {
    std::vector<std::string> boxes;
    plat::SetMessageBoxHook([&](plat::BoxIcon, bool, const char*, const char* text) {
        boxes.push_back(text);
        return (int)plat::BOX_CANCEL;
    });
    const struct {
        std::string text;
        const char* told;
    } cases[] = {
        {BOM + "T_PG_WELCOME \"" + std::string(9000, 'a') + "\"\n", "The text of T_PG_WELCOME exceeds 8192 characters."},
        {BOM + "T_PG_WELCOME \"" + std::string(9000, 'a') + "\n", "The text of T_PG_WELCOME exceeds 8192 characters."},
        {BOM + "T_PG_WELCOME \"never closed\nT_B \"x\"\n", "Invalid String Detected : PG_WELCOME"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        APP_ResetErrorsForTests();
        EXPECT_FALSE(Load(c.text));
        std::string all;
        for (const std::string& b : boxes) all += b + "\n";
        EXPECT_NE(all.find(c.told), std::string::npos) << all;
    }
    // The longest text that fits loads whole.
    const std::string longest(LANG_EXPAND_SIZE - 2, 'b');
    APP_ResetErrorsForTests();
    ASSERT_TRUE(Load(BOM + "T_LONG \"" + longest + "\"\n"));
    EXPECT_EQ(Tr(u"T_LONG").size(), longest.size());
    plat::SetMessageBoxHook(nullptr);
    APP_ResetErrorsForTests();
}

TEST(Language, OverrideReplacesWithoutCaseAndRefusesUnknownIds) {
    std::string over = BOM + "T_hello \"Hallo\"\n";
    ASSERT_TRUE(Load(BOM + "T_HELLO \"Hello\"\nT_BYE \"Bye\"\n", &over));
    EXPECT_EQ(Tr(u"T_HELLO"), u"Hallo");
    EXPECT_EQ(Tr(u"T_BYE"), u"Bye");

    std::string unknown = BOM + "T_NOPE \"x\"\n";
    EXPECT_FALSE(Load(BOM + "T_HELLO \"Hello\"\n", &unknown));
    EXPECT_TRUE(appWindow.quit);
    EXPECT_EQ(Tr(u"T_HELLO"), u"Hello"); // what was read stays
}

TEST(Language, LookupFirstCharacterAndOddKeys) {
    ASSERT_TRUE(Load(BOM + "T_ZED \"z\"\nT_ALPHA \"a\"\nT_ABC \"b\"\nT_A12345678901234567 \"long\"\n"));
    EXPECT_EQ(Tr(u"T_alpha"), u"T_alpha"); // the first character selects the index slot exactly
    EXPECT_EQ(Tr(u"T_ALPHA"), u"a");
    EXPECT_EQ(Tr(u"T_AbC"), u"b");       // the rest compares without case
    EXPECT_EQ(Tr(u"T_A12345678901234"), u"long"); // ids keep 15 characters
    EXPECT_EQ(Tr(u"T_"), u"T_");
    EXPECT_EQ(Tr(u"T_\u0416\u043E\u0440\u0430"), u"T_\u0416\u043E\u0440\u0430"); // no index beyond 255
    EXPECT_EQ(Tr(u"ZED"), u"ZED");
    EXPECT_EQ(LANG_Translate(nullptr), nullptr);
}

TEST(Language, LooseFileShowsKeysWhileShiftCtrlHeld) {
    ASSERT_TRUE(Load(BOM + "T_KEY \"text\"\n", nullptr, true));
    inputState.modifiers = 3;
    EXPECT_EQ(Tr(u"T_KEY"), u"T_KEY");
    inputState.modifiers = 1;
    EXPECT_EQ(Tr(u"T_KEY"), u"text");
    ASSERT_TRUE(Load(BOM + "T_KEY \"text\"\n"));
    inputState.modifiers = 3;
    EXPECT_EQ(Tr(u"T_KEY"), u"text");
    inputState.modifiers = 0;
}

TEST(Language, Parameters) {
    ASSERT_TRUE(Load(BOM + "T_NAME \"Ann\"\nT_GREET \"Hi ~1!\"\nT_MIX \"a ~2 b\"\n"));
    for (int i = 0; i < LANG_PARAM_COUNT; ++i) TXT_SetParam(i, "");
    EXPECT_EQ(Tr(u"T_MIX"), u"a  b"); // an empty slot inserts nothing
    EXPECT_EQ(Tr(u"x~~y ~x ~"), u"x~~y ~x ~");
    TXT_SetParam(1, "T_NAME"); // a parameter may itself be a key
    EXPECT_EQ(Tr(u"T_GREET"), u"Hi Ann!");
    TXT_SetParam(2, "~1 and \xE9"); // ...and use those already set
    EXPECT_EQ(Tr(u"T_MIX"), u"a Ann and \u00E9 b");
    TXT_SetParamNumber(3, -5);
    EXPECT_EQ(Tr(u"[~3]"), u"[-5]");
    TXT_SetParam(4, std::string(1000, 'w').c_str()); // cut to the slot's 255 characters
    EXPECT_EQ(Tr(u"~4").size(), 255u);
    TXT_SetParam(10, "ignored");
    TXT_SetParamNumber(-1, 1);
    // Translating the buffer's own contents again is safe.
    const char16_t* once = LANG_Translate(u"~1 ~1");
    EXPECT_EQ(std::u16string(LANG_Translate(once)), u"Ann Ann");
    // Output is cut at the buffer's end.
    TXT_SetParam(5, std::string(255, 'q').c_str());
    std::u16string many;
    for (int i = 0; i < 100; ++i) many += u"~5";
    EXPECT_EQ(Tr(many.c_str()).size(), size_t(LANG_EXPAND_SIZE - 1));
}

TEST(Language, LanguageNumberAndCaseTables) {
    ASSERT_TRUE(Load(BOM + "T_LANGUAGE \"RUSSIAN\"\n"));
    EXPECT_EQ(languageTable.language, LANGUAGE_RU);
    ASSERT_TRUE(Load(BOM + "T_LANGUAGE \"XX\"\n"));
    EXPECT_EQ(languageTable.language, LANGUAGE_RU); // unknown letters keep the number
    ASSERT_TRUE(Load(BOM + "T_OTHER \"GE\"\n"));
    EXPECT_EQ(languageTable.language, LANGUAGE_RU);
    ASSERT_TRUE(Load(BOM + "T_LANGUAGE \"EN\"\n"));
    EXPECT_EQ(languageTable.language, LANGUAGE_EN);

    const uint16_t* up = languageTable.upperTable;
    const uint16_t* low = languageTable.lowerTable;
    EXPECT_EQ(up[(int)'q'], 'Q');
    EXPECT_EQ(low[(int)'Q'], 'q');
    EXPECT_EQ(up[0x00FF], 0x0178u);
    EXPECT_EQ(up[0x0451], 0x0401u);
    EXPECT_EQ(low[0x0401], 0x0451u);
    EXPECT_EQ(up[0x044F], 0x042Fu);
    EXPECT_EQ(up[0x00EC], 0u);
    EXPECT_EQ(up[0x00F2], 0u);
    EXPECT_EQ(up[0x00E9], 0x00C9u);
    EXPECT_EQ(up[(int)'Q'], 0u);
}
