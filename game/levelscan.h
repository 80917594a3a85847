// The word and number scanner behind the level reader: the formatted-input
// rules of the level text (words separated by white space, decimal numbers),
// read from a whole file held in memory, in the "C" number format whatever the
// user's locale, and never past the end of the text or of a word buffer.
#pragma once
#include <cstddef>
#include <cstdint>

class LevelScanner {
public:
    LevelScanner(const char* text, size_t size) : p_(text), end_(text + size) {}

    // A word of at most cap-1 characters (longer words are cut, the rest
    // skipped); false at the end of the text.
    bool Word(char* out, size_t cap);
    // A decimal integer ("%d"): false when none stands next.
    bool Int(int32_t& out);
    // A decimal number ("%f", "%g"): false when none stands next.
    bool Float(float& out);
    bool AtEnd();

private:
    void SkipSpace();
    const char* p_;
    const char* end_;
};
