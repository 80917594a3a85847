/*
 * Bounded copy, append, conversion and comparison for zero-terminated 16-bit text. The functions
 * that fill a caller's buffer keep one unit for the terminator and do nothing when the buffer is
 * null or its size is not positive; a null source reads as empty text. Append builds on the copy,
 * while the two UTF-8 functions do their own surrogate and byte arithmetic.
 */
#include "core/wide.h"

int32_t WSTR_Len(const char16_t* text) {
    if (!text) return 0;
    int32_t n = 0;
    while (text[n]) ++n;
    return n;
}

void WSTR_Copy(char16_t* dst, int32_t size, const char16_t* src) {
    if (!dst || size <= 0) return;
    int32_t i = 0;
    if (src)
        for (; i < size - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
}

void WSTR_Append(char16_t* dst, int32_t size, const char16_t* src) {
    if (!dst || size <= 0) return;
    int32_t n = 0;
    while (n < size - 1 && dst[n]) ++n;
    // The scan stops at size - 1 at the latest, so the copy has at least one unit to terminate in.
    // With size 8 and five characters in dst, n is 5 and three units remain: two more characters
    // and the zero.
    WSTR_Copy(dst + n, size - n, src);
}

void WSTR_FromNarrow(char16_t* dst, int32_t size, const char* src) {
    if (!dst || size <= 0) return;
    int32_t i = 0;
    if (src)
        for (; i < size - 1 && src[i]; ++i) dst[i] = (char16_t)(unsigned char)src[i];
    dst[i] = 0;
}

std::u16string WSTR_Widen(const char* src) {
    std::u16string out;
    if (src)
        for (; *src; ++src) out.push_back((char16_t)(unsigned char)*src);
    return out;
}

std::string WSTR_ToUtf8(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (int32_t i = 0; text[i]; ++i) {
        uint32_t c = text[i];
        // Looking at text[i + 1] stays in bounds because text[i] is not the terminator. D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back((char)c);
        } else if (c < 0x800) {
            out.push_back((char)(0xC0 | (c >> 6)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back((char)(0xE0 | (c >> 12)));
            out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        } else {
            out.push_back((char)(0xF0 | (c >> 18)));
            out.push_back((char)(0x80 | ((c >> 12) & 0x3F)));
            out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void WSTR_FromUtf8(char16_t* dst, int32_t size, const char* utf8) {
    if (!dst || size <= 0) return;
    int32_t n = 0;
    const unsigned char* s = (const unsigned char*)(utf8 ? utf8 : "");
    while (*s && n < size - 1) {
        uint32_t c;
        int extra;
        if (*s < 0x80) { c = *s; extra = 0; }
        else if ((*s & 0xE0) == 0xC0) { c = *s & 0x1F; extra = 1; }
        else if ((*s & 0xF0) == 0xE0) { c = *s & 0x0F; extra = 2; }
        else if ((*s & 0xF8) == 0xF0) { c = *s & 0x07; extra = 3; }
        else { ++s; dst[n++] = 0xFFFD; continue; }
        ++s;
        bool bad = false;
        for (int i = 0; i < extra; ++i) {
            // The terminator fails this test as well, so a sequence cut short by the end of the
            // text is not read past. s stays on the offending byte, which is then decoded afresh.
            if ((*s & 0xC0) != 0x80) { bad = true; break; }
            c = (c << 6) | (*s & 0x3F);
            ++s;
        }
        if (bad || c > 0x10FFFF) c = 0xFFFD;
        if (c >= 0x10000) {
            // A surrogate pair is written whole or not at all; with one free unit left the text
            // ends before it.
            if (n + 2 > size - 1) break;
            c -= 0x10000;
            dst[n++] = (char16_t)(0xD800 + (c >> 10));
            dst[n++] = (char16_t)(0xDC00 + (c & 0x3FF));
        } else {
            dst[n++] = (char16_t)c;
        }
    }
    dst[n] = 0;
}

int WSTR_Compare(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) { ++a; ++b; }
    return (int)*a - (int)*b;
}
