// Token text: the one text syntax of the game's data files. Words separated by
// blanks, tabs, line ends and parentheses (and commas in comma mode), keys
// written "#NAME", decimal numbers, truth values by a first letter "t", and
// quoted wide text. One text is read or written at a time.
#pragma once
#include <cstdint>

inline constexpr int32_t TOK_WORD_SIZE = 512;

// The byte every player file is scrambled with (its top bit must be set).
// It is obfuscation so that profiles are not plain text, not protection.
struct TokenSettings {
    uint8_t scrambleKey = 0xB7;
};
extern TokenSettings tokenSettings;

struct TokenState {
    char* text = nullptr;     // the current text (zero-terminated)
    char* cursor = nullptr;   // read position
    uint8_t commaMode = 0;    // "," separates words too
    uint8_t owned = 0;        // the text was allocated here; TOK_End frees it
    uint8_t writing = 0;      // a text is being built
    int32_t length = 0;       // bytes written so far (writing)
    int32_t capacity = 0;     // bytes allocated for the text being built
    char16_t savePath[512] = {};  // written by TOK_End when not empty
};
extern TokenState tokenState;

// Reading.
void TOK_BeginMemory(const char* text, bool commaMode);
bool TOK_BeginFile(const char16_t* path, bool commaMode);
// The next word in the static word buffer (or buffer, cut at size - 1 bytes);
// null at the end of the text.
char* TOK_ReadWord();
char* TOK_ReadWord(char* buffer, int32_t size);
int32_t TOK_ReadInt();
float TOK_ReadFloat();
bool TOK_ReadBool();
// Quoted wide text, plain ("abc") or codes (""97 98 99 ") form, into the
// static wide buffer (or buffer, cut at size - 1 units); null when the
// cursor is not on a quote.
char16_t* TOK_ReadWideString();
char16_t* TOK_ReadWideString(char16_t* buffer, int32_t size);
// Restarts the text in comma mode and finds the key "#name", ignoring case;
// true with the cursor on its first value.
bool TOK_FindKey(const char* text, const char* name);
char TOK_SkipSpace(bool allowComments);
void TOK_SkipLine();
void TOK_Unscramble();

// Writing.
void TOK_BeginWrite(const char16_t* path, int32_t capacity);
void TOK_WriteWord(const char* word);
void TOK_WriteInt(int32_t value);
void TOK_WriteBool(bool value);
void TOK_WriteFloat(float value, int32_t decimals);
void TOK_WriteWideString(const char16_t* text);
void TOK_Scramble();
// Saves a text being written (when it has a path), frees an owned text and
// leaves no text current. False only when a save failed.
bool TOK_End();

// The text being built (for callers that use it before TOK_End).
const char* TOK_Text();
// The float as the writer cuts it, without the leading blank (tests, tools).
void TOK_FormatFloat(char* out, int32_t size, float value, int32_t decimals);
