/*
 * Lays out, measures and draws text inside a box, with inline "~" codes for breaks, colour, size,
 * justification, tabs and hiding. The setters fill the shared textState, and TXT_Draw translates
 * the string, walks it line by line and then resets most of that state, so colour, effect, limit
 * and font must be set again before the next draw. Each line is handled twice: ScanLine finds
 * where it ends and how wide it is, then DrawText walks the same characters and emits quads.
 * TXT_Measure runs the same scan without drawing, so both break lines by the same rules. Static
 * buffers hold the translated and widened text, so draws must not be nested.
 */
#include "render/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/config.h"
#include "core/input.h"
#include "core/log.h"
#include "core/mathconst.h"
#include "core/timer.h"
#include "render/language.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "ui/widgets.h"

TextState textState;

namespace {

// Called with each glyph's placement before the font offset, rotation and effect are applied; the
// glyph is still drawn afterwards.
TextGlyphHook glyphHook = nullptr;
// Shared by the 8-bit entry points TXT_Draw8 and TXT_Measure8; each call overwrites what the last
// one left.
char16_t workBuffer[TXT_WORK_SIZE];

// Per-character phases of the bounce effect.
constexpr float BOUNCE[16] = {0.1f, 0.6f, 0.5f, 0.3f, 0.9f, 0.4f, 0.8f, 0.2f,
                              0.5f, 0.7f, 1.0f, 0.7f, 0.0f, 0.2f, 0.8f, 0.3f};

// The textures of the text being drawn, and which of them is bound.
struct TextTextures {
    // Chosen anew by DrawText for every text; extension is 0 when the font has no extension font.
    int32_t main = 0, extension = 0;
    // Must match what is really bound at stage 0, because DrawGlyph rebinds only when this differs
    // from the glyph's source.
    bool extensionBound = false;
};
TextTextures textTextures;


// ---- Inline codes ---------------------------------------------------------

enum CodeKind { CODE_BREAK, CODE_COLOUR, CODE_HIDE, CODE_JUSTIFY, CODE_SIZE, CODE_TAB, CODE_TILDE, CODE_CUT };

struct InlineCode {
    CodeKind kind;
    int32_t d[3];        // digits of ~C, ~S, ~T
    char16_t letter;     // the letter after ~H or ~M
    // Where reading resumes. For a cut code this is the terminator itself, so the loops over the
    // text see the end.
    const char16_t* next;
};

// The three digits as one decimal number: "~S150" gives 1, 5, 0 and so 150.
int32_t Number(const InlineCode& c) { return c.d[0] * 100 + c.d[1] * 10 + c.d[2]; }

// Reads the inline code at p (p[0] is '~'). A code cut short by the end of
// the text ends the text there instead of reading past it.
InlineCode ReadCode(const char16_t* p) {
    InlineCode c{CODE_TILDE, {0, 0, 0}, 0, p + 1};
    auto digits = [&](CodeKind kind) {
        for (int32_t i = 0; i < 3; ++i) {
            // Each character is tested before the next is read, so "~C9" at the end of a text
            // stops at the terminator and becomes CODE_CUT.
            if (!p[2 + i]) {
                c.kind = CODE_CUT;
                c.next = p + 2 + i;
                return;
            }
            c.d[i] = p[2 + i] - '0';
        }
        c.kind = kind;
        c.next = p + 5;
    };
    auto letter = [&](CodeKind kind) {
        if (!p[2]) {
            c.kind = CODE_CUT;
            c.next = p + 2;
            return;
        }
        c.kind = kind;
        c.letter = p[2];
        c.next = p + 3;
    };
    switch (p[1]) {
    case '~': c.kind = CODE_BREAK; c.next = p + 2; break;
    case 'C': digits(CODE_COLOUR); break;
    case 'H': letter(CODE_HIDE); break;
    case 'M': letter(CODE_JUSTIFY); break;
    case 'S': digits(CODE_SIZE); break;
    case 'T': digits(CODE_TAB); break;
    default: break; // the tilde is dropped; the next character reads normally
    }
    return c;
}

// "~S": a new horizontal size from the font scale; the vertical one keeps its ratio.
void ApplySize(const InlineCode& c, float fontScale, float& sx, float& sy) {
    // The number is a percentage of the font scale, not of the current size, so repeated codes do
    // not accumulate: "~S150" with scale 1 gives 1.5 each time.
    float newSx = float(Number(c)) / 100.0f * fontScale;
    // Must come before sx is overwritten, as it needs the old ratio. From sx 1 and sy 2, a new sx
    // of 1.5 gives sy 3. With sx at 0 there is no ratio and both become equal.
    sy = sx != 0 ? newSx * (sy / sx) : newSx;
    sx = newSx;
}

// A character without a glyph takes no width.
float Advance(const Glyph* g) { return g ? g->advance : 0.0f; }

// ---- Line breaking ----------------------------------------------------------

struct LineBreak {
    const char16_t* breakPoint = nullptr; // null: a word wider than the box ends the text
    float breakX = 0;
    // Blanks met on the line, including the one it breaks at.
    int32_t blanks = 0;
    // Set when the box ran out, which tells a wrapped line from one ended by a break code, a
    // newline or the end of the text.
    bool overflow = false;
    bool atHyphen = false;
    float sx = 0, sy = 0; // sizes at the break point
};

// Where the positions of TXT_Measure go.
struct PositionSink {
    float* out = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    void Put(float x) {
        if (out && count < capacity - 1) out[count++] = x; // the last slot is kept for -1
    }
};

// Pass 1: finds where the line starting at p ends. Measuring ignores "~M" and
// "~T" (justify null).
LineBreak ScanLine(const char16_t* p, float sx, float sy, char* justify, float boxW, PositionSink* positions,
                   float& endX) {
    // Walks forward, remembering the latest place where the line may break, until a forced break,
    // the end of the text or a glyph that passes boxW. On overflow the caller falls back to the
    // remembered place. The sizes are by-value parameters, so a "~S" met here does not reach the
    // caller except through the break's sx and sy.
    const Font* font = currentFont.font;
    const float blankAdvance = Advance(FNT_GetGlyph(' '));
    LineBreak lb;
    float x = 0;
    auto mark = [&](const char16_t* at, float bx) {
        // Sizes are saved with the place because a "~S" may follow it before the overflow; that
        // code belongs to the next line.
        lb.breakPoint = at;
        lb.breakX = bx;
        lb.sx = sx;
        lb.sy = sy;
    };
    for (;;) {
        char16_t c = *p;
        if (!c) {
            mark(p, x);
            break;
        }
        if (c == '\n') {
            mark(p + 1, x);
            break;
        }
        if (c == '\r') {
            ++p;
            continue;
        }
        if (c == '~') {
            InlineCode code = ReadCode(p);
            if (code.kind == CODE_BREAK) {
                mark(code.next, x);
                break;
            }
            // The caller reads the letter after the scan, so a "~M" in the middle of a line still
            // decides where the whole line starts.
            if (code.kind == CODE_JUSTIFY && justify) *justify = char(code.letter);
            if (code.kind == CODE_SIZE) ApplySize(code, font->scale, sx, sy);
            if (code.kind == CODE_TAB && justify) x = float(Number(code));
            p = code.next;
            continue;
        }
        // Records the left edge of a blank or glyph before its advance is added; codes and line
        // ends record nothing.
        if (positions) positions->Put(x);
        if (c == ' ') {
            float before = x;
            x += blankAdvance * sx;
            // The width is taken before the blank, so the blank a line wraps at does not disturb
            // centring or right alignment, while the next line starts after it.
            mark(p + 1, before);
            lb.atHyphen = false;
            ++lb.blanks;
            ++p;
            continue;
        }
        x += Advance(FNT_GetGlyph(c)) * sx;
        ++p;
        if (c == '-') {
            mark(p, x);
            lb.atHyphen = true;
        }
        // Tested only after a glyph, so a blank that crosses the edge does not wrap the line by
        // itself.
        if (x > boxW) {
            lb.overflow = true;
            break;
        }
    }
    endX = x;
    return lb;
}

// ---- Drawing ------------------------------------------------------------------

struct DrawContext {
    float red, green, blue;
    bool hidden;
    int32_t index;
    float sx, sy;
};

// Turns a glyph and a pen position into a quad: rectangle, texture part, colour, font offset,
// rotation about the pivot, texture, effect, draw. The offset comes before the rotation so that it
// turns with the text.
void DrawGlyph(const Glyph& g, float penX, float lineTop, const DrawContext& dc, float alpha) {
    TextGlyphPlacement placement;
    placement.glyph = &g;
    placement.x0 = penX - g.xOffset * dc.sx;
    placement.y0 = lineTop - g.yOffset * dc.sy;
    placement.x1 = placement.x0 + g.width * dc.sx;
    placement.y1 = placement.y0 + g.height * dc.sy;
    placement.red = dc.red;
    placement.green = dc.green;
    placement.blue = dc.blue;
    placement.alpha = alpha;
    placement.index = dc.index;
    if (glyphHook) glyphHook(placement);

    const Font* font = currentFont.font;
    QUAD_SetRect(placement.x0, placement.y0, placement.x1, placement.y1);
    QUAD_SetUV(g.u, g.v, g.u + g.width, g.v + g.height + 1.0f / 512.0f);
    QUAD_SetColour(dc.red, dc.green, dc.blue, alpha);
    if (font->offsetX != 0 || font->offsetY != 0) QUAD_Move(font->offsetX * dc.sx, font->offsetY * dc.sy);
    if (textState.rotation != 0) QUAD_RotateAbout(textState.rotation, textState.pivotX, textState.pivotY);
    // Switching textures only when the source changes keeps a run of glyphs from one font on a
    // single bind.
    if (bool(g.fromExtension) != textTextures.extensionBound) {
        textTextures.extensionBound = g.fromExtension;
        RS_SetTexture(g.fromExtension ? textTextures.extension : textTextures.main, 0);
    }
    // The effect colours the quad from the glyph's own colour.
    textState.red = dc.red, textState.green = dc.green, textState.blue = dc.blue;
    // A true result would skip the draw; TXT_CharEffect returns false for every effect, having
    // only reshaped or recoloured the current quad.
    if (textState.effect != TEXT_EFFECT_NONE && TXT_CharEffect(dc.index)) return;
    QUAD_Draw();
}

// The smaller copy of a font texture when the glyphs appear small on screen,
// so that they do not shimmer.
int32_t ChooseTexture(const Font* font, const Glyph* a, float sx) {
    if (!font) return 0;
    if (!a || (!font->tex128 && !font->tex256)) return font->texture;
    // The integer part, taken in floats: a size from a damaged page (huge, or
    // not a number) must not reach a conversion to int. Not a number keeps the
    // full-size texture.
    const float px = std::trunc(float(appConfig.width) * sx * a->width * 1.25f);
    // Glyph widths are fractions of the texture, so width * 128 is the glyph's size in the small
    // copy. With a screen 1920 wide and a width of 0.05, sx 0.04 gives 4 pixels, below 6.4, and
    // picks tex128; sx 0.08 gives 9, below 12.8, and picks tex256.
    if (font->tex128 && px < a->width * 128) return font->tex128;
    if (font->tex256 && px < a->width * 256) return font->tex256;
    return font->texture;
}

// Counts one blank or glyph against the character limit; true when the text must end.
bool LimitReached() {
    if (textState.charLimit == -1) return false;
    // A limit of 2 lets two characters through (1, then 0) and ends the text at the third. Codes
    // and line ends are not counted.
    --textState.charLimit;
    return textState.charLimit < 0;
}

void DrawText(const char16_t* original, const char16_t* text, float alpha, float sizeX, float sizeY, char justify) {
    const Font* font = currentFont.font;
    TextState& ts = textState;
    DrawContext dc{ts.red, ts.green, ts.blue, false, 0, font->scale * sizeX, font->scale * sizeY};

    RS_SetBlend(BlendMode(ts.blend));
    QUAD_SetZ(ts.depth);
    QUAD_ResetRHW();
    const Glyph* a = FNT_GetGlyph('A');
    textTextures.main = ChooseTexture(font, a, dc.sx);
    textTextures.extension = ChooseTexture(font->extension, a, dc.sx);
    textTextures.extensionBound = false;
    RS_SetTexture(textTextures.main, 0);

    float lineTop = ts.boxY;
    float penX = ts.boxX;
    // Capital letters also centre the text vertically; with small ones the first line sits at the
    // top of the box.
    if (justify == 'C' || justify == 'L' || justify == 'R' || justify == 'J') {
        float height = 0;
        // Takes the untranslated text, since TXT_Measure translates for itself.
        TXT_Measure(original, sizeX, sizeY, nullptr, &height, nullptr, 0, nullptr);
        // One line height is left out, so a single line lands on the middle of the box. With boxY
        // 0, boxH 1 and three lines of 0.1, the lines sit at 0.4, 0.5 and 0.6.
        lineTop = ts.boxY + ts.boxH * 0.5f - (height - font->lineHeight * dc.sy) * 0.5f;
    }
    ts.alpha = alpha;

    const float blankAdvance = Advance(FNT_GetGlyph(' '));
    const char16_t* p = text;
    for (;;) {
        float endX;
        // The scan gets copies of the sizes; the walk below meets the same "~S" codes and applies
        // them to dc itself.
        LineBreak lb = ScanLine(p, dc.sx, dc.sy, &justify, ts.boxW, nullptr, endX);
        if (!lb.breakPoint) break;

        float startX = penX, gap = 0;
        switch (justify) {
        case 'l': case 'L': startX = ts.boxX; break;
        case 'c': case 'C': startX = ts.boxX + ts.boxW * 0.5f - lb.breakX * 0.5f; break;
        case 'r': case 'R': startX = ts.boxX + ts.boxW - lb.breakX; break;
        case 'j': case 'J': {
            startX = ts.boxX;
            // Spread a full line over the box; a hyphen break has no trailing
            // blank, so all its blanks are gaps between words.
            int32_t gaps = lb.atHyphen ? lb.blanks : lb.blanks - 1;
            // With boxW 1, breakX 0.8 and three blanks, the last being the break, two gaps remain
            // and each grows by 0.1. Lines that did not overflow keep their natural spacing.
            if (lb.overflow && lb.blanks > 1 && gaps > 0) gap = (ts.boxW - lb.breakX) / float(gaps);
            break;
        }
        default: break; // an unknown letter leaves the pen where it stood
        }
        ts.lineLeft = startX;

        float x = startX;
        for (const char16_t* q = p; q < lb.breakPoint;) {
            char16_t c = *q;
            if (c == '\n' || c == '\r') {
                ++q;
                continue;
            }
            if (c == '~') {
                InlineCode code = ReadCode(q);
                switch (code.kind) {
                case CODE_COLOUR:
                    // Digits 0 to 9 map to 0 to 1: "~C905" gives red 1, green 0 and blue 0.56.
                    dc.red = float(code.d[0]) / 9.0f;
                    dc.green = float(code.d[1]) / 9.0f;
                    dc.blue = float(code.d[2]) / 9.0f;
                    break;
                // Only '1' hides; another letter shows text again. Hidden glyphs still advance the
                // pen, the effect index and the character limit, so the layout stays the same.
                case CODE_HIDE: dc.hidden = code.letter == '1'; break;
                case CODE_JUSTIFY: justify = char(code.letter); break;
                case CODE_SIZE: ApplySize(code, font->scale, dc.sx, dc.sy); break;
                case CODE_TAB: x = ts.boxX + float(Number(code)); break;
                default: break;
                }
                q = code.next;
                continue;
            }
            if (c == ' ') {
                if (LimitReached()) return;
                x += blankAdvance * dc.sx + gap;
                ++q;
                continue;
            }
            const Glyph* g = FNT_GetGlyph(c);
            if (LimitReached()) return;
            if (g && !dc.hidden) DrawGlyph(*g, x, lineTop, dc, alpha);
            x += Advance(g) * dc.sx;
            ++dc.index;
            ++q;
        }
        penX = x;
        lineTop += font->lineHeight * dc.sy;
        p = lb.breakPoint;
        // A break at the very end of the text adds no empty line; TXT_Measure stops the same way,
        // so the line counts agree.
        if (!*p) break;
    }
}

} // namespace

void TXT_SetGlyphHookForTests(TextGlyphHook hook) { glyphHook = hook; }

// ---- State ----------------------------------------------------------------------

void TXT_SetColour(float r, float g, float b) {
    textState.red = r;
    textState.green = g;
    textState.blue = b;
}
void TXT_SetBlend(int32_t mode) { textState.blend = mode; }
void TXT_SetDepth(float z) { textState.depth = z; }
void TXT_SetCharLimit(int32_t n) { textState.charLimit = n; }
void TXT_SetTransform(float angle, float pivotX, float pivotY) {
    textState.rotation = angle;
    textState.pivotX = pivotX;
    textState.pivotY = pivotY;
}
void TXT_SetEffect(int32_t effect, float clock) {
    textState.effect = effect;
    // A negative clock means the running frame time; a caller can pass its own to control the
    // phase.
    textState.effectClock = clock < 0 ? frameTimer.totalTime : clock;
}

void TXT_SetBox(float x0, float y0, float x1, float y1) {
    TextState& ts = textState;
    // Values below -99 act as markers: in x0 they select the whole 0..1 area, in x1 they turn (x0,
    // y0) into an anchor point.
    if (x0 < -99) {
        ts.boxX = 0, ts.boxY = 0, ts.boxW = 1, ts.boxH = 1;
    } else if (x1 < -99) {
        // An anchor: centred text puts its middle on x0.
        ts.boxX = x0 - 0.5f, ts.boxY = y0, ts.boxW = 1, ts.boxH = 1;
    } else {
        ts.boxX = x0, ts.boxY = y0, ts.boxW = x1 - x0, ts.boxH = y1 - y0;
    }
}

// Runs after every TXT_Draw, including those that draw nothing. The box, depth, pivot and effect
// clock are kept, so they carry over to the next text.
void TXT_ResetState() {
    TXT_SetColour(0.5f, 0.5f, 0.5f);
    textState.effect = TEXT_EFFECT_NONE;
    textState.blend = -1;
    textState.rotation = 0;
    textState.charLimit = -1;
    FNT_Select(FONT_GAME);
}

void TXT_DrawBoxFrame(float alpha, int32_t panelType) {
    const TextState& ts = textState;
    UI_Frame(panelType, ts.boxX, ts.boxY, ts.boxX + ts.boxW, ts.boxY + ts.boxH, alpha);
}

// ---- Drawing and measuring --------------------------------------------------------

bool TXT_Draw(const char16_t* text, float alpha, float sizeX, float sizeY, char justify) {
    TextState& ts = textState;
    // Nothing is drawn, yet lineLeft is still set for left and centred text, as if a line of no
    // width had been laid out.
    if (!text || !text[0]) {
        if (justify == 'L' || justify == 'l') ts.lineLeft = ts.boxX;
        if (justify == 'C' || justify == 'c') ts.lineLeft = ts.boxX + ts.boxW * 0.5f;
        TXT_ResetState();
        return false;
    }
    if (!currentFont.font) {
        TXT_ResetState();
        return false;
    }
    // Measuring for vertical centring translates again into the shared
    // buffer, so lay out a copy.
    static char16_t translated[LANG_EXPAND_SIZE];
    TXT_CopyWide(LANG_Translate(text), translated);
    DrawText(text, translated, alpha, sizeX, sizeY, justify);
    TXT_ResetState();
    return true;
}

bool TXT_Draw8(const char* text, float alpha, float sizeX, float sizeY, char justify) {
    if (!text) return TXT_Draw(nullptr, alpha, sizeX, sizeY, justify);
    int32_t i = 0;
    // Each byte becomes the character of the same value. The cast keeps bytes from 128 up from
    // being sign-extended where char is signed. Longer text is cut to fit the buffer.
    for (; text[i] && i < TXT_WORK_SIZE - 1; ++i) workBuffer[i] = static_cast<unsigned char>(text[i]);
    workBuffer[i] = 0;
    return TXT_Draw(workBuffer, alpha, sizeX, sizeY, justify);
}

// Reports the widest line, the summed line heights, the line count and the character positions,
// wrapping at the current box width. Positions count from the start of their line and end with -1:
// two glyphs of advance 0.1 give 0, 0.1, 0.2, -1.
void TXT_Measure(const char16_t* text, float sizeX, float sizeY, float* width, float* height, float* positions,
                 int32_t positionCapacity, int32_t* lineCount) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (lineCount) *lineCount = 0;
    PositionSink sink{positions, positions ? positionCapacity : 0, 0};
    if (sink.out && sink.capacity > 0) sink.out[0] = 0;
    const Font* font = currentFont.font;
    if (!text || !text[0] || !font) {
        // Empty text still gives a usable list: 0 and -1, or just -1 when there is one slot.
        if (sink.out && sink.capacity > 0) sink.out[sink.capacity > 1 ? 1 : 0] = -1;
        return;
    }
    // Separate from the copy in TXT_Draw, which DrawText still has to lay out when it measures for
    // vertical centring.
    static char16_t translated[LANG_EXPAND_SIZE];
    TXT_CopyWide(LANG_Translate(text), translated);

    float sx = font->scale * sizeX, sy = font->scale * sizeY;
    float w = 0, h = 0, endX = 0;
    int32_t lines = 0;
    const char16_t* p = translated;
    for (;;) {
        LineBreak lb = ScanLine(p, sx, sy, nullptr, textState.boxW, &sink, endX);
        if (!lb.breakPoint) break;
        if (lb.breakX > w) w = lb.breakX;
        h += font->lineHeight * lb.sy;
        ++lines;
        // The next line starts with the size in force at the break, since ScanLine works on
        // copies.
        sx = lb.sx;
        sy = lb.sy;
        p = lb.breakPoint;
        if (!*p) break;
    }
    if (sink.out && sink.capacity > 0) {
        sink.Put(endX);
        // Put never fills the last slot, so count is at most capacity - 1 here.
        sink.out[sink.count] = -1;
    }
    if (width) *width = w;
    if (height) *height = h;
    if (lineCount) *lineCount = lines;
}

void TXT_Measure8(const char* text, float sizeX, float sizeY, float* width, float* height, float* positions,
                  int32_t positionCapacity, int32_t* lineCount) {
    const char16_t* wide = nullptr;
    if (text) {
        int32_t i = 0;
        for (; text[i] && i < TXT_WORK_SIZE - 1; ++i) workBuffer[i] = static_cast<unsigned char>(text[i]);
        workBuffer[i] = 0;
        wide = workBuffer;
    }
    TXT_Measure(wide, sizeX, sizeY, width, height, positions, positionCapacity, lineCount);
}

// ---- Case and copies ------------------------------------------------------------

namespace {
char16_t CaseOf(char16_t c, const uint16_t* table) {
    // A zero entry means the character has no other case; characters beyond the table also stay as
    // they are.
    if (!table || c >= LANG_CASE_TABLE_SIZE || !table[c]) return c;
    return table[c];
}
char16_t ChangeOne(char16_t c, int32_t textCase, bool wordStart) {
    const LanguageTable& t = languageTable;
    switch (textCase) {
    case TEXT_CASE_UPPER: return CaseOf(c, t.upperTable);
    case TEXT_CASE_LOWER: return CaseOf(c, t.lowerTable);
    case TEXT_CASE_TITLE: return CaseOf(c, wordStart ? t.upperTable : t.lowerTable);
    default: return c;
    }
}
} // namespace

// Changes the text in place and returns its length. In title case a word starts at the first
// character or after a blank, and the other letters are lowered.
int32_t TXT_ChangeCase(char16_t* text, int32_t textCase) {
    if (!text) return 0;
    int32_t i = 0;
    for (; text[i]; ++i) text[i] = ChangeOne(text[i], textCase, i == 0 || text[i - 1] == ' ');
    return i;
}

int32_t TXT_ChangeCase8(char* text, int32_t textCase) {
    if (!text) return 0;
    // Works on the text in place; a letter whose other case is beyond one
    // byte (the upper case of U+00FF) is dropped, as narrowing drops it.
    int32_t out = 0;
    // Holds the character as read: once one has been dropped, text[i - 1] is no longer a reliable
    // neighbour, because out lags behind i.
    char16_t previous = 0;
    for (int32_t i = 0; text[i]; ++i) {
        char16_t c = static_cast<unsigned char>(text[i]);
        char16_t changed = ChangeOne(c, textCase, i == 0 || previous == ' ');
        previous = c;
        if (changed < 256) text[out++] = char(changed);
    }
    text[out] = 0;
    return out;
}

// The caller provides room for the text and its terminator; neither pointer may be null. The same
// holds for the two copies below.
void TXT_Widen(const char* text, char16_t* out) {
    int32_t i = 0;
    for (; text[i]; ++i) out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
}

void TXT_Narrow(const char16_t* text, char* out) {
    // Characters beyond one byte are left out, so the result can be shorter than the source.
    int32_t o = 0;
    for (int32_t i = 0; text[i]; ++i)
        if (text[i] < 256) out[o++] = char(text[i]);
    out[o] = 0;
}

void TXT_CopyWide(const char16_t* source, char16_t* destination) {
    int32_t i = 0;
    for (; source[i]; ++i) destination[i] = source[i];
    destination[i] = 0;
}

// Reshapes the quad DrawGlyph has just set up; i is the glyph's place in the text, which shifts
// the phase so that neighbours move out of step. It must run before QUAD_Draw.
bool TXT_CharEffect(int32_t i) {
    const TextState& ts = textState;
    const float t = ts.effectClock, fi = float(i);
    switch (ts.effect) {
    case TEXT_EFFECT_BOUNCE: {
        // Keeps the index in 0..15 for a negative i too: -1 gives 15.
        float b = BOUNCE[((i % 16) + 16) % 16];
        float h = std::sin(fi + b + 7 * t) * (0.04f * b + 0.04f);
        QUAD_Scale(1 + 0.2f * std::cos(fi + 8 * t), -1, -1);
        QUAD_Rotate(h * b * 10);
        // The absolute value makes the glyph only rise from its line, as y grows downwards, while
        // the signed h above tilts it both ways.
        QUAD_Move(0, -std::fabs(h));
        break;
    }
    case TEXT_EFFECT_WOBBLE:
        QUAD_Scale(1 + 0.4f * std::cos(fi + 8 * t), -1, -1);
        QUAD_Rotate(0.2f * std::cos(fi + 5 * t));
        break;
    case TEXT_EFFECT_PULSE: {
        float p = 1.5f * t - 0.1f * fi;
        float g = std::fmod(p, 2.0f);
        // Of each 2 units of p the first moves and the second rests, as the sine of a full turn is
        // 0. At 1.5 units a second a cycle takes about 1.33 seconds, and each glyph trails the one
        // before by about 0.07.
        if (g > 1) g = 1;
        float h = 0.5f * std::sin(2 * MATH_PI * g);
        QUAD_Rotate(-0.5f * h);
        // Cut at 0 after the rotation, so the glyph tilts both ways but grows and brightens only
        // in the first half of the swing. At the peak h is 0.5, taking a colour of 0.5 to 0.75.
        h = std::max(h, 0.0f);
        QUAD_Scale(1 + h, -1, -1);
        QUAD_SetColour(ts.red + (1 - ts.red) * h, ts.green + (1 - ts.green) * h, ts.blue + (1 - ts.blue) * h,
                       ts.alpha);
        break;
    }
    default: break;
    }
    return false;
}

void TXT_Init() {
    LANG_Init();
    FNT_LoadDefinitions();
    FNT_Select(FONT_GAME);
    // Not fatal: TXT_Draw and TXT_Measure check for a missing font and return early.
    if (!currentFont.font) LOG_Write("Text : no font could be loaded, no text will show");
}

// Shift+Ctrl+L reloads a loose language file, so translators see their edits.
void TXT_Update() {
    // Both low modifier bits must be set, and a table that did not come from a loose file is left
    // alone.
    if (languageTable.fromLooseFile && (inputState.modifiers & 3) == 3 && inputState.lastKey == 'L') LANG_Init();
}
