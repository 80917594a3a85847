/*
 * Reads and builds texts of words parted by blanks and brackets, through one shared tokenState
 * that holds the text, the cursor and whether the text is owned or being written. A Begin call
 * normally ends the text before it, and each read then leaves the cursor on the next word. Writes
 * append to a buffer that grows as needed, and TOK_End saves it when a path was given, frees it
 * when owned and clears the state. Only one text can be current at a time, so a nested Begin call
 * replaces the outer text.
 */
#include "core/token.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/files.h"
#include "core/memory.h"
#include "core/wide.h"

TokenSettings tokenSettings;
TokenState tokenState;

namespace {

// Shared by the calls that take no buffer: the next such read overwrites the word returned before.
char g_word[TOK_WORD_SIZE];
char16_t g_wide[TOK_WORD_SIZE];

bool IsSeparator(char c) {
    switch (c) {
    case ' ': case '\t': case '\n': case '\r': case '(': case ')':
        return true;
    case ',':
        // In comma mode "1,2" is two words; otherwise it is one.
        return tokenState.commaMode != 0;
    default:
        return false;
    }
}

void SkipSeparators() {
    if (!tokenState.cursor) return;
    while (*tokenState.cursor && IsSeparator(*tokenState.cursor)) ++tokenState.cursor;
}

// The whole-number reading of "%d": optional blanks, a sign and digits;
// 0 when no digit follows. Values beyond 32 bits are held at the limit.
int32_t ScanInt(const char* s) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (*s < '0' || *s > '9') return 0;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        // Held at 2^31 on every step so that long digits cannot overflow 64 bits. This is one
        // above the largest positive value, so that -2147483648 can still be reached.
        if (v > 2147483648ll) v = 2147483648ll;
    }
    if (negative) v = -v;
    if (v > 2147483647ll) v = 2147483647ll;
    return (int32_t)v;
}

bool IsInsideText(const char* p) {
    if (!tokenState.text || !p) return false;
    // A text being written has its length at hand. The end counts as inside, so a pointer to the
    // terminating zero still belongs to the text.
    const char* end = tokenState.text + (tokenState.writing ? tokenState.length : (int32_t)std::strlen(tokenState.text));
    return p >= tokenState.text && p <= end;
}

// Makes room for n more bytes and the terminating zero of a text being built.
bool Reserve(int32_t n) {
    TokenState& t = tokenState;
    if (!t.writing || !t.text || n < 0) return false;
    if ((int64_t)t.length + n + 1 <= t.capacity) return true;
    // Doubles until the text fits: capacity 64 with length 60 and 10 more bytes needs 71 and gives
    // 128. A refusal leaves the old text whole.
    int64_t wanted = t.capacity > 0 ? t.capacity : 64;
    while (wanted < (int64_t)t.length + n + 1) wanted *= 2;
    if (wanted > (1 << 30)) return false;
    char* grown = (char*)MEM_Alloc((int32_t)wanted, "TOK_Write");
    if (!grown) return false;
    std::memcpy(grown, t.text, (size_t)t.length + 1);
    MEM_Free(t.text, "TOK_Write");
    t.text = grown;
    // The old block is gone, so the cursor must leave it; it returns to the start of the text.
    t.cursor = grown;
    t.capacity = (int32_t)wanted;
    return true;
}

void Append(const char* s, int32_t n) {
    // Without room the piece is dropped whole, and the text stays terminated as it was.
    if (!Reserve(n)) return;
    TokenState& t = tokenState;
    std::memcpy(t.text + t.length, s, (size_t)n);
    t.length += n;
    t.text[t.length] = 0;
}

void Append(const char* s) { Append(s, (int32_t)std::strlen(s)); }

}  // namespace

void TOK_BeginMemory(const char* text, bool commaMode) {
    // Searching the text that is already current (a loaded file, or the text
    // just written) keeps it: ending it first would free what is about to be read.
    if (text && IsInsideText(text)) {
        // Saved now, because clearing the path and the writing mark below makes TOK_End skip the
        // save. The owned mark stays, so TOK_End still frees the block.
        if (tokenState.savePath[0] && tokenState.writing)
            FILE_Save(tokenState.savePath, nullptr, tokenState.text, tokenState.length);
        tokenState.savePath[0] = 0;
        tokenState.writing = 0;
    } else {
        TOK_End();
        tokenState.text = const_cast<char*>(text);
        // The text is only borrowed: TOK_End will not free it, and the caller must keep it alive
        // while it is read.
        tokenState.owned = 0;
    }
    tokenState.cursor = const_cast<char*>(text);
    tokenState.commaMode = commaMode ? 1 : 0;
    SkipSeparators();
}

bool TOK_BeginFile(const char16_t* path, bool commaMode) {
    // Done before loading, so after a failure there is no current text and reads find nothing.
    TOK_End();
    int32_t size = 0;
    char* text = FILE_Load(path, nullptr, &size);
    if (!text) return false;
    tokenState.text = text;
    tokenState.cursor = text;
    tokenState.owned = 1;
    tokenState.commaMode = commaMode ? 1 : 0;
    SkipSeparators();
    return true;
}

char* TOK_ReadWord() { return TOK_ReadWord(g_word, TOK_WORD_SIZE); }

char* TOK_ReadWord(char* buffer, int32_t size) {
    if (!buffer || size <= 0) return nullptr;
    SkipSeparators();
    // A reference, so the loop below moves the shared cursor itself.
    char*& c = tokenState.cursor;
    if (!c || !*c) return nullptr;
    int32_t n = 0;
    while (*c && !IsSeparator(*c)) {
        // A word longer than the buffer is cut; the rest of it is passed over.
        if (n < size - 1) buffer[n++] = *c;
        ++c;
    }
    buffer[n] = 0;
    SkipSeparators();
    return buffer;
}

int32_t TOK_ReadInt() {
    // A local buffer leaves a word returned earlier from g_word untouched.
    char word[TOK_WORD_SIZE];
    if (!TOK_ReadWord(word, sizeof word)) return 0;
    return ScanInt(word);
}

float TOK_ReadFloat() {
    char word[TOK_WORD_SIZE];
    if (!TOK_ReadWord(word, sizeof word)) return 0.0f;
    char* end = nullptr;
    const float v = std::strtof(word, &end);
    return end == word ? 0.0f : v;
}

bool TOK_ReadBool() {
    char word[TOK_WORD_SIZE];
    if (!TOK_ReadWord(word, sizeof word)) return false;
    // Only the first letter counts: "t" and "true" are true, while "T" and "1" are false.
    return word[0] == 't';
}

char16_t* TOK_ReadWideString() { return TOK_ReadWideString(g_wide, TOK_WORD_SIZE); }

char16_t* TOK_ReadWideString(char16_t* buffer, int32_t size) {
    if (!buffer || size <= 0) return nullptr;
    SkipSeparators();
    const char* p = tokenState.cursor;
    // Without an opening quote nothing is consumed but separators, so the item can still be read
    // as a word.
    if (!p || *p != '"') return nullptr;
    ++p;
    int32_t n = 0;
    // Two quotes open the codes form, unless they stand alone: "" followed by
    // a separator or the end is an empty plain text.
    const bool codes = *p == '"' && p[1] && !IsSeparator(p[1]);
    if (codes) {
        ++p;
        char code[16];
        int32_t len = 0;
        bool ended = false;
        for (; *p && *p != '"'; ++p) {
            if (*p == ' ') {
                code[len] = 0;
                const int32_t v = ScanInt(code);
                // A zero or unreadable code ends the text, yet the loop goes on so that the cursor
                // ends up behind the closing quote.
                if (v == 0) ended = true;
                if (!ended && n < size - 1) buffer[n++] = (char16_t)v;
                len = 0;
            } else if (len < (int32_t)sizeof code - 1) {
                code[len++] = *p;
            }
        }
    } else {
        // The unsigned cast keeps bytes above 127 at 128 to 255 instead of extending their sign.
        for (; *p && *p != '"'; ++p)
            if (n < size - 1) buffer[n++] = (char16_t)(unsigned char)*p;
    }
    if (*p == '"') ++p;
    buffer[n] = 0;
    tokenState.cursor = const_cast<char*>(p);
    SkipSeparators();
    return buffer;
}

bool TOK_FindKey(const char* text, const char* name) {
    TOK_BeginMemory(text, true);
    if (!name) return false;
    char word[TOK_WORD_SIZE];
    // Reading a key also skips the separators behind it, so on true the cursor stands on its
    // value, ready for the next read. Each search starts again at text, and the text stays current
    // afterwards.
    while (TOK_ReadWord(word, sizeof word))
        if (word[0] == '#' && strcasecmp(word + 1, name) == 0) return true;
    return false;
}

void TOK_SkipLine() {
    char*& c = tokenState.cursor;
    if (!c) return;
    while (*c && *c != '\n') ++c;
    if (*c == '\n') ++c;
}

char TOK_SkipSpace(bool allowComments) {
    if (!tokenState.cursor) return 0;
    for (;;) {
        SkipSeparators();
        if (allowComments && tokenState.cursor[0] == '/' && tokenState.cursor[1] == '/') {
            TOK_SkipLine();
            continue;
        }
        // The character is only looked at, not consumed; 0 means the end of the text.
        return *tokenState.cursor;
    }
}

void TOK_Unscramble() {
    TokenState& t = tokenState;
    // A set high bit in the first byte is taken as the mark of a scrambled text; a text without it
    // is left alone.
    if (!t.text || !((unsigned char)t.text[0] & 0x80)) return;
    // XOR with the same key undoes itself, so this and TOK_Scramble must use the same scrambleKey.
    for (char* p = t.text; *p; ++p) *p = (char)(*p ^ tokenSettings.scrambleKey);
    t.cursor = t.text;
    SkipSeparators();
}

void TOK_BeginWrite(const char16_t* path, int32_t capacity) {
    TOK_End();
    TokenState& t = tokenState;
    if (capacity < 64) capacity = 64;
    t.text = (char*)MEM_Alloc(capacity, "TOK_BeginWrite");
    // The writing mark is still 0 here, so later writes are refused by Reserve.
    if (!t.text) return;
    t.text[0] = 0;
    t.cursor = t.text;
    t.owned = 1;
    t.writing = 1;
    t.length = 0;
    t.capacity = capacity;
    WSTR_Copy(t.savePath, (int32_t)(sizeof t.savePath / sizeof t.savePath[0]), path ? path : u"");
}

void TOK_WriteWord(const char* word) {
    // Every item brings its own leading space, so callers never write separators.
    Append(" ");
    Append(word ? word : "");
}

void TOK_WriteInt(int32_t value) {
    char line[16];
    std::snprintf(line, sizeof line, " %d", value);
    Append(line);
}

void TOK_WriteBool(bool value) { Append(value ? " t" : " f"); }

void TOK_FormatFloat(char* out, int32_t size, float value, int32_t decimals) {
    if (!out || size <= 0) return;
    char text[64];
    std::snprintf(text, sizeof text, "%f", (double)value);
    char* point = std::strchr(text, '.');
    // With 2 decimals 1.256 becomes "1.25"; a negative count keeps the six digits of "%f".
    if (decimals >= 0 && point) {
        // Cut, not rounded: the digits stand as "%f" gave them.
        if (decimals == 0)
            *point = 0;
        else if ((int32_t)std::strlen(point + 1) > decimals)
            point[1 + decimals] = 0;
    }
    // Zeros are trimmed only behind a point: "1.500000" becomes "1.5" and "2.000000" becomes "2",
    // but a "100" cut to no decimals must keep its zeros.
    if (std::strchr(text, '.')) {
        size_t n = std::strlen(text);
        while (n > 0 && text[n - 1] == '0') text[--n] = 0;
        if (n > 0 && text[n - 1] == '.') text[--n] = 0;
    }
    std::snprintf(out, (size_t)size, "%s", text);
}

void TOK_WriteFloat(float value, int32_t decimals) {
    char line[64];
    line[0] = ' ';
    TOK_FormatFloat(line + 1, sizeof line - 1, value, decimals);
    Append(line);
}

void TOK_WriteWideString(const char16_t* text) {
    Append(" \"\"");
    if (text) {
        char code[16];
        for (; *text; ++text) {
            // The space closes each code for the reader. "Hi" is written as ""72 105 ", and an
            // empty or null text as three quotes, which read back as empty.
            std::snprintf(code, sizeof code, "%d ", (int)*text);
            Append(code);
        }
    }
    Append("\"");
}

void TOK_Scramble() {
    TokenState& t = tokenState;
    if (!t.text || !t.text[0] || ((unsigned char)t.text[0] & 0x80)) return;
    const int32_t n = t.writing ? t.length : (int32_t)std::strlen(t.text);
    for (int32_t i = 0; i < n; ++i) t.text[i] = (char)(t.text[i] ^ tokenSettings.scrambleKey);
}

bool TOK_End() {
    TokenState& t = tokenState;
    bool ok = true;
    // The save must come before the block is freed. With nothing to save the result is true.
    if (t.savePath[0] && t.text && t.writing) ok = FILE_Save(t.savePath, nullptr, t.text, t.length);
    if (t.owned && t.text) MEM_Free(t.text, "TOK_End");
    // Clears every pointer and mark, so a second TOK_End does nothing and reads return null.
    t = TokenState{};
    return ok;
}

// The pointer holds only until the text grows or ends, since both can free its block.
const char* TOK_Text() { return tokenState.text; }
