/*
 * Reads words and numbers from a text in memory by moving one cursor towards the end. Each read
 * skips white space first. The number readers work on a copy of the cursor and store it back only
 * on success, so a failed number stays in place for another kind of read.
 */
#include "game/levelscan.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void LevelScanner::SkipSpace() {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
}

bool LevelScanner::AtEnd() {
    SkipSpace();
    return p_ >= end_;
}

bool LevelScanner::Word(char* out, size_t cap) {
    SkipSpace();
    if (p_ >= end_ || cap == 0) return false;
    size_t n = 0;
    while (p_ < end_ && !IsSpace(*p_)) {
        // With cap 4, "abcdef" is stored as "abc", yet the cursor passes all six characters.
        if (n + 1 < cap) out[n++] = *p_;
        ++p_;
    }
    out[n] = 0;
    return true;
}

bool LevelScanner::Int(int32_t& out) {
    SkipSpace();
    const char* q = p_;
    bool neg = false;
    if (q < end_ && (*q == '+' || *q == '-')) {
        neg = *q == '-';
        ++q;
    }
    if (q >= end_ || !IsDigit(*q)) return false;
    int64_t v = 0;
    while (q < end_ && IsDigit(*q)) {
        // Growth stops once v exceeds INT_MAX, so 64 bits suffice for any digit count: 99999999999
        // stops at 9999999999 and is held to INT_MAX below.
        if (v < (int64_t)INT_MAX + 1) v = v * 10 + (*q - '0');
        ++q;
    }
    if (neg) v = -v;
    // Out-of-range numbers saturate instead of wrapping.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    out = (int32_t)v;
    p_ = q;
    return true;
}

bool LevelScanner::Float(float& out) {
    SkipSpace();
    const char* q = p_;
    if (q < end_ && (*q == '+' || *q == '-')) ++q;
    const char* digitsStart = q;
    while (q < end_ && IsDigit(*q)) ++q;
    bool any = q > digitsStart;
    if (q < end_ && *q == '.') {
        ++q;
        const char* frac = q;
        while (q < end_ && IsDigit(*q)) ++q;
        any = any || q > frac;
    }
    if (!any) return false;
    // An exponent counts only with a digit after it: "2e5" gives 200000, while "2e" gives 2 and
    // leaves the "e" unread.
    if (q < end_ && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end_ && (*e == '+' || *e == '-')) ++e;
        if (e < end_ && IsDigit(*e)) {
            while (e < end_ && IsDigit(*e)) ++e;
            q = e;
        }
    }
    // from_chars takes no leading '+'.
    const char* start = (*p_ == '+') ? p_ + 1 : p_;
    double v = 0;
    auto r = std::from_chars(start, q, v);
    if (r.ec == std::errc::result_out_of_range) {
        v = (*p_ == '-') ? -HUGE_VAL : HUGE_VAL;
    } else if (r.ec != std::errc()) {
        return false;
    }
    out = (float)v;
    p_ = q;
    return true;
}
