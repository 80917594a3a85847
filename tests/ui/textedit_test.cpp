// The text edit field: its keys (typing, deleting, caret moves over lines),
// focus over frames, fitting, and the password mask.
#include "ui/textedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/winmsg.h"
#include "ui_fixture.h"

namespace {

// Makes EXPECT_EQ compare the characters; two plain pointers would be compared by address.
std::u16string Str(const char16_t* s) { return std::u16string(s); }

class TextEditTest : public UiTest {};

// Each case is one call of UI_EditTextKeys with a single key, made without Frame. The buffer has 8
// units, so it holds 7 characters and the closing zero. The result is false in all cases, which
// means that the edit goes on.
TEST_F(TextEditTest, KeysEditTheTextAndMoveTheCaret) {
    struct Case {
        const char* what;
        const char16_t* before;
        int caret;
        int key;         // virtual key pressed this frame (also lastKey), 0 none
        char16_t typed;  // fileChar of this frame
        bool multiLine;
        const char16_t* after;
        int caretAfter;
    };
    // The caret is an index into the text, and a line break counts as one character. In "abc\nde"
    // the second line starts at 4, so caret 5 is column 1 and up leads to 1. In "abc\nd" down from
    // column 3 finds a line of one character and stops at its end, 4 + 1 = 5.
    const Case cases[] = {
        {"type at the caret", u"ac", 1, 'B', u'b', false, u"abc", 2},
        {"type at capacity - 1 changes nothing", u"abcdefg", 7, 'H', u'h', false, u"abcdefg", 7},
        {"backspace before the caret", u"abc", 2, VK_BACK, 0, false, u"ac", 1},
        {"backspace at caret 0 changes nothing", u"abc", 0, VK_BACK, 0, false, u"abc", 0},
        {"delete at the caret", u"abc", 1, VK_DELETE, 0, false, u"ac", 1},
        {"delete at the end changes nothing", u"abc", 3, VK_DELETE, 0, false, u"abc", 3},
        {"a navigation key types no zero", u"abc", 1, VK_RIGHT, 0, false, u"abc", 2},
        {"left stops at 0", u"abc", 0, VK_LEFT, 0, false, u"abc", 0},
        {"home at a second line's start goes to the text's start", u"ab\ncd", 3, VK_HOME, 0, true, u"ab\ncd", 0},
        {"home inside a line goes to its start", u"ab\ncd", 4, VK_HOME, 0, true, u"ab\ncd", 3},
        {"end on a line break goes to the text's end", u"ab\ncd", 2, VK_END, 0, true, u"ab\ncd", 5},
        {"end inside a line goes to its end", u"ab\ncd", 0, VK_END, 0, true, u"ab\ncd", 2},
        {"up keeps the column", u"abc\nde", 5, VK_UP, 0, true, u"abc\nde", 1},
        {"down stops at the next line's end", u"abc\nd", 3, VK_DOWN, 0, true, u"abc\nd", 5},
        {"up on the first line goes to the start", u"abc", 2, VK_UP, 0, true, u"abc", 0},
        {"page down goes to the end", u"abc", 0, VK_NEXT, 0, false, u"abc", 3},
        {"enter in a multi-line text types a line break", u"ab", 1, VK_RETURN, 0, true, u"a\nb", 2},
    };
    for (const Case& c : cases) {
        // Nothing else clears the input between cases, so the key of the case before would still
        // count as pressed.
        inputState = InputState{};
        char16_t text[8] = {};
        for (int i = 0; c.before[i]; ++i) text[i] = c.before[i];
        int caret = c.caret;
        inputState.pressed[c.key] = 1;
        // Enter is given only through pressed, with no lastKey and no typed character, so the line
        // break must come from the key state alone.
        if (c.key != VK_RETURN) inputState.lastKey = c.key;
        inputState.fileChar = c.typed;
        EXPECT_FALSE(UI_EditTextKeys(text, 8, c.multiLine, false, &caret, 0)) << c.what;
        EXPECT_EQ(Str(text), Str(c.after)) << c.what;
        EXPECT_EQ(caret, c.caretAfter) << c.what;
    }
}

TEST_F(TextEditTest, EnterEndsASingleLineEdit_NoKeyChangesNothing) {
    char16_t text[8] = u"ab";
    int caret = 2;
    inputState.pressed[VK_RETURN] = 1;
    // True tells the caller that the edit is finished; the same key in a multi-line text returned
    // false above.
    EXPECT_TRUE(UI_EditTextKeys(text, 8, false, false, &caret, 0));
    inputState = InputState{};
    inputState.fileChar = u'x'; // a character without a key of this frame
    EXPECT_FALSE(UI_EditTextKeys(text, 8, false, false, &caret, 0));
    EXPECT_EQ(Str(text), u"ab");
}

TEST_F(TextEditTest, WithoutACaretTypingAppendsAndBackspaceDropsTheLast) {
    char16_t text[8] = u"ab";
    inputState.lastKey = 'C';
    inputState.textChar = u'/';
    inputState.fileChar = 0; // not safe in a file name
    // With the fourth argument true the character comes from textChar; the calls above pass false
    // and take fileChar. A null caret means that editing happens at the end of the text.
    UI_EditTextKeys(text, 8, false, true, nullptr, 0);
    EXPECT_EQ(Str(text), u"ab/");
    inputState.pressed[VK_BACK] = 1;
    inputState.lastKey = VK_BACK;
    // textChar still holds the slash from the first call, so this also checks that backspace
    // deletes without typing it again.
    UI_EditTextKeys(text, 8, false, true, nullptr, 0);
    EXPECT_EQ(Str(text), u"ab");
}

TEST_F(TextEditTest, AFieldNotDrawnForAFrameLosesTheFocus_AnUnframedOneTakesItBack) {
    char16_t text[16] = u"ab";
    // Builds the widget callback for Frame. framed is captured by value because the returned
    // lambda outlives this call, while text belongs to the test and must be shared so that edits
    // are kept. The field is the only widget drawn, so it is item 1 whenever it appears.
    auto field = [&](bool framed) {
        return [&text, framed] { UI_TextEdit(text, 16, 0.5f, 0.5f, 0.3f, 1, 1, 'c', false, false, framed, 0); };
    };
    // A click gives a framed field the focus with the caret at the end.
    MouseAt(0.5f, 0.5f);
    Press();
    Frame(field(true));
    Release();
    EXPECT_EQ(widgetState.focusItem, 1);
    EXPECT_EQ(widgetState.caret, 2);
    // By the start of the second empty frame a whole frame has gone by without the field being
    // drawn.
    Frame([] {});
    Frame([] {});
    EXPECT_EQ(widgetState.focusItem, -1);
    Frame(field(true));
    EXPECT_EQ(widgetState.focusItem, -1);
    // The mouse is moved off the field first, so the focus gained next cannot come from the
    // pointer.
    MouseAt(0.1f, 0.1f);
    Frame(field(false));
    EXPECT_EQ(widgetState.focusItem, 1);
    EXPECT_EQ(widgetState.caret, 2);
    // Typing reaches the focused field; a click outside drops the focus.
    inputState.lastKey = 'C';
    inputState.fileChar = u'c';
    Frame(field(true));
    EXPECT_EQ(Str(text), u"abc");
    // The mouse is still at x = 0.1, while the field covers 0.2 to 0.8, so this press lands
    // outside.
    Press();
    Frame(field(true));
    EXPECT_EQ(widgetState.focusItem, -1);
}

TEST_F(TextEditTest, ATextWiderThanItsFieldIsShortenedInPlace) {
    // Glyphs are 0.1 wide at size 1: a field of half width 0.215 holds four.
    char16_t text[16] = u"abcabcab";
    // The full width is 0.43: four glyphs take 0.4 and a fifth would need 0.5. The rest is cut
    // from the caller's own buffer.
    Frame([&] { UI_TextEdit(text, 16, 0.5f, 0.5f, 0.215f, 1, 1, 'c', false, false, true, 0); });
    EXPECT_EQ(Str(text), u"abca");
}

// Global because the glyph hook is a plain function with no state of its own; cleared before each
// length.
std::vector<int> glyphCodes;
void RecordGlyph(const TextGlyphPlacement& p) { glyphCodes.push_back(p.glyph->code); }

TEST_F(TextEditTest, PasswordsShowOneDashPerCharacterUnlessTooLongToMask) {
    TXT_SetGlyphHookForTests(RecordGlyph);
    for (int length : {3, 511}) {
        glyphCodes.clear();
        std::vector<char16_t> text(600, 0);
        for (int i = 0; i < length; ++i) text[i] = u'a';
        // At size 0.01 a glyph is 0.001 wide, so even 511 of them take 0.511 of the field's 0.6.
        // The text is therefore not shortened, and only the mask decides which glyph comes first.
        Frame([&] { UI_TextEdit(text.data(), 600, 0.5f, 0.5f, 0.3f, 0.01f, 1, 'c', true, false, true, 0); });
        ASSERT_FALSE(glyphCodes.empty()) << length;
        EXPECT_EQ(glyphCodes[0], length == 3 ? '-' : 'a') << length;
        EXPECT_EQ(text[0], u'a') << "the caller's text is never masked";
    }
    // The hook is global too and would go on recording the glyphs of later tests.
    TXT_SetGlyphHookForTests(nullptr);
}

} // namespace
