// Small helpers for the game's wide text (16-bit code units) and its edges
// with the operating system, which takes UTF-8.
#pragma once
#include <cstdint>
#include <string>

// Length in code units up to the terminating zero (0 for null).
int32_t WSTR_Len(const char16_t* text);
// Copies src into dst of size units, cut at the buffer and always terminated.
void WSTR_Copy(char16_t* dst, int32_t size, const char16_t* src);
// Appends src to the text in dst (size units), cut at the buffer.
void WSTR_Append(char16_t* dst, int32_t size, const char16_t* src);
// Widens narrow text byte by byte (each byte becomes the character of the same code).
void WSTR_FromNarrow(char16_t* dst, int32_t size, const char* src);
std::u16string WSTR_Widen(const char* src);
// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD) and back.
std::string WSTR_ToUtf8(const char16_t* text);
void WSTR_FromUtf8(char16_t* dst, int32_t size, const char* utf8);
// Compares two wide texts exactly (<0, 0, >0).
int WSTR_Compare(const char16_t* a, const char16_t* b);
