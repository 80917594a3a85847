/*
 * Edits a short text in the caller's buffer and draws it as a field with a caret. UI_TextEdit
 * trims the text to the field, draws it, handles the mouse, and only then passes the keys to
 * UI_EditTextKeys, so a typed character shows on the next frame. Focus and caret live in the
 * shared widgetState, and the field is known by its item number there. UI_EditTextKeys also works
 * alone, with or without a caret, and then has no need of that state.
 */
#include "ui/textedit.h"

#include <cctype>
#include <cmath>

#include "core/input.h"
#include "core/winmsg.h"
#include "render/fonts.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/widgets.h"

namespace {

WidgetState& ws = widgetState;

constexpr int32_t kMaskSize = 512;
constexpr int32_t kPositions = 520;

int32_t Length(const char16_t* text) {
    int32_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Moves the tail down by one, terminator included. With at on the terminator nothing changes; a
// larger index would read past the text.
void Remove(char16_t* text, int32_t at) {
    for (int32_t i = at; text[i]; ++i) text[i] = text[i + 1];
}

// Copies from the end backwards so that no character is overwritten before it has moved. The
// terminator moves as well, so the caller must have checked that there is room for one more
// character.
void Insert(char16_t* text, int32_t at, char16_t c) {
    int32_t n = Length(text);
    for (int32_t i = n; i >= at; --i) text[i + 1] = text[i];
    text[at] = c;
}

int32_t LineStart(const char16_t* text, int32_t at) {
    while (at > 0 && text[at - 1] != 10) --at;
    return at;
}

// Gives the index of the line break or of the terminator, not the one after it.
int32_t LineEnd(const char16_t* text, int32_t at) {
    while (text[at] && text[at] != 10) ++at;
    return at;
}

void MoveCaret(const char16_t* text, int* caret) {
    const int32_t len = Length(text);
    // The caret is clamped first, because the text may have become shorter since the caret was
    // stored, and the key steps below index with it.
    int32_t c = *caret < 0 ? 0 : *caret > len ? len : *caret;
    const uint8_t* pressed = inputState.pressed;
    if (pressed[VK_PRIOR]) c = 0;
    if (pressed[VK_NEXT]) c = len;
    if (pressed[VK_LEFT] && c > 0) --c;
    if (pressed[VK_RIGHT] && c < len) ++c;
    // Home and End from a line's edge go on to the whole text's edge.
    if (pressed[VK_HOME]) c = (c > 0 && text[c - 1] == 10) ? 0 : LineStart(text, c);
    if (pressed[VK_END]) c = text[c] == 10 ? len : LineEnd(text, c);
    if (pressed[VK_UP]) {
        const int32_t start = LineStart(text, c);
        if (start == 0) {
            c = 0;
        } else {
            // The column is kept where the upper line is long enough. In "abcd", break, "ef" with
            // the caret at 7, the line starts at 5, the column is 2 and the caret goes to 2.
            const int32_t column = c - start;
            const int32_t prevStart = LineStart(text, start - 1);
            const int32_t prevLen = (start - 1) - prevStart;
            c = prevStart + (column < prevLen ? column : prevLen);
        }
    }
    if (pressed[VK_DOWN]) {
        const int32_t start = LineStart(text, c);
        const int32_t end = LineEnd(text, c);
        if (text[end] == 0) {
            c = len;
        } else {
            const int32_t column = c - start;
            const int32_t nextStart = end + 1;
            // The same rule downwards: from column 4 of "abcd" above "ef", the next line starts at
            // 5 and is 2 long, so the caret stops at 7.
            const int32_t nextLen = LineEnd(text, nextStart) - nextStart;
            c = nextStart + (column < nextLen ? column : nextLen);
        }
    }
    *caret = c;
}

} // namespace

bool UI_EditTextKeys(char16_t* text, int32_t capacity, bool multiLine, bool anyChar, int* caret, int32_t caseChange) {
    if (!text) return false;
    const bool enter = inputState.pressed[VK_RETURN] != 0;
    // Enter ends a single-line edit before the text or the caret is touched.
    if (enter && !multiLine) return true;
    if (!enter && inputState.lastKey == 0) return false;

    if (caret) MoveCaret(text, caret);
    const int32_t len = Length(text);
    if (inputState.pressed[VK_DELETE] && caret && len > 0) {
        if (*caret < len) Remove(text, *caret);
    } else if (!inputState.pressed[VK_BACK]) {
        char16_t typed = enter ? (char16_t)10 : anyChar ? (char16_t)inputState.textChar : inputState.fileChar;
        // Only characters are typed: a navigation key leaves no zero behind.
        if (typed != 0 && len < capacity - 1) {
            if (caret) {
                Insert(text, *caret, typed);
                *caret += 1;
            } else {
                text[len] = typed;
                text[len + 1] = 0;
            }
        }
    } else if (caret) {
        if (*caret > 0) {
            Remove(text, *caret - 1);
            *caret -= 1;
        }
    } else if (len > 0) {
        text[len - 1] = 0;
    }
    // Applied to the whole text, not just to the new character.
    if (caseChange != 0) TXT_ChangeCase(text, caseChange);
    return false;
}

bool UI_TextEdit(char16_t* text, int32_t capacity, float x, float y, float halfW, float sizeX, float sizeY,
                 char justify, bool password, bool anyChar, bool framed, int32_t caseChange) {
    if (!text || capacity < 1) return false;
    const int32_t id = ws.itemId;
    if (ws.flatStyle) FNT_Select(FONT_ARIAL);
    ws.editCount += 1;
    const float hh = sizeY * 0.07f / 2;
    const float top = y - hh, bottom = y + hh;

    if (framed) {
        // A framed field waits for a click to get the focus, while one without a frame takes it by
        // itself and puts the caret at the end.
        UI_Frame(1, x - halfW, top, x + halfW, bottom, 1);
    } else if (ws.focusItem != id) {
        ws.focusItem = id;
        ws.caret = Length(text);
    }

    // The password mask stands in for the text from here on.
    static char16_t mask[kMaskSize];
    // Unless the mask replaces it, this is the caller's own buffer, so the fitting below shortens
    // the real text.
    char16_t* shown = text;
    const int32_t textLength = Length(text);
    if (password && textLength < kMaskSize - 1) {
        for (int32_t i = 0; i < textLength; ++i) mask[i] = u'-';
        mask[textLength] = 0;
        shown = mask;
    }

    // Fit: drop characters from the end until the text fits the field.
    static float positions[kPositions];
    float width = 0;
    TXT_SetBox(x - 0.5f, y, x + 0.5f, y + sizeY);
    TXT_Measure(shown, sizeX, sizeY, &width, nullptr, positions, kPositions, nullptr);
    // The field keeps 0.01 free at both sides: a halfW of 0.2 leaves 0.38 for the text.
    while (width > (halfW - 0.01f) * 2 && shown[0]) {
        shown[Length(shown) - 1] = 0;
        TXT_SetBox(x - 0.5f, y, x + 0.5f, y + sizeY);
        TXT_Measure(shown, sizeX, sizeY, &width, nullptr, positions, kPositions, nullptr);
    }
    const int32_t shownLength = Length(shown);
    const bool focused = ws.focusItem == id;
    if (focused) {
        // Fitting may have removed characters in front of the caret, so it is brought back before
        // it is used as an index into positions.
        if (ws.caret > shownLength) ws.caret = shownLength;
        if (ws.caret < 0) ws.caret = 0;
    }

    TXT_SetBox(x - halfW + 0.01f, top, x + halfW - 0.01f, bottom);
    TXT_Draw(shown, ws.alpha, sizeX, sizeY, (char)std::toupper((unsigned char)justify));
    const float lineStart = textState.lineLeft;

    // UI_BeginFrame runs caretBlink up to 0.4 and back to 0, so the caret shows in the second half
    // of that cycle.
    if (focused && ws.caretBlink > 0.2f) {
        float lineHeight = 0;
        // A fixed sample with tall and hanging letters gives the caret the same height whatever is
        // typed, even in an empty field.
        TXT_Measure8("PpQq", sizeX, sizeY, nullptr, &lineHeight, nullptr, 0, nullptr);
        const int32_t at = ws.caret < kPositions ? ws.caret : kPositions - 1;
        const float cx = positions[at] + lineStart;
        const float mid = (top + bottom) / 2;
        RS_SetTexture(TEX_Find("TEX_FX_WHITE"), 0);
        RS_SetBlend(BLEND_ADD);
        QUAD_SetRect(cx + 0.002f, mid - 0.4f * lineHeight + 0.0015f, cx + 0.006f, mid + 0.4f * lineHeight - 0.0015f);
        QUAD_SetZ(ws.depth);
        QUAD_SetUV(0, 0, 1, 1);
        QUAD_SetColour(0.2f * ws.alpha, 0.4f * ws.alpha, 0.6f * ws.alpha, 1);
        QUAD_Draw();
    }

    const float mx = inputState.mouseX, my = inputState.mouseY;
    const bool inside = mx > x - halfW && mx < x + halfW && my > top && my < bottom;
    if (!ws.greyed && !ws.inputLocked && inside) {
        ws.mouseTaken = true;
        if (inputState.leftClicked) {
            if (ws.focusItem != id) {
                ws.focusItem = id;
                ws.caret = Length(shown);
            } else {
                float best = 10;
                // Picks the caret place nearest to the mouse, the one behind the last character
                // included. With places at 0.10 and 0.12, a click at 0.113 gives index 1.
                for (int32_t i = 0; i <= shownLength && i < kPositions; ++i) {
                    const float d = std::fabs(positions[i] + lineStart - mx);
                    if (d < best) best = d, ws.caret = i;
                }
            }
        }
    } else if (inputState.leftClicked && ws.focusItem == id) {
        // A click elsewhere drops the focus and leaves before the keys are read, so this frame's
        // keys do not change the text.
        ws.focusItem = -1;
        UI_EndWidget();
        return false;
    }

    bool entered = false;
    if (ws.focusItem == id) {
        const int32_t before = Length(text);
        // The keys go to the real text even while the mask is shown.
        if (UI_EditTextKeys(text, capacity, false, anyChar, &ws.caret, caseChange)) {
            ws.focusItem = -1;
            entered = true;
        }
        // The length tells typing and deleting from mere caret moves, which stay silent.
        if (Length(text) != before) UI_PlayTypeSound();
    }
    UI_EndWidget();
    return entered;
}
