// The game's registry key, kept as the token-text file "Registry.txt" in the
// user's config folder (the key path below it: MothLantern/Tessavon). Values
// are narrow text; each write is saved at once.
#pragma once
#include <cstdint>

// Opens or creates the key; false (logged) when its folder cannot be made,
// after which every registry call fails quietly.
bool REG_Create(const char* keyPath);
// Start-up makes the key before the log is open: this writes the failure line
// of such a REG_Create once the log is open (once; nothing when it succeeded).
void REG_LogFailure();
// The value cut to size - 1 bytes and terminated; false when absent.
bool REG_ReadString(const char* valueName, char* buffer, int32_t size);
bool REG_WriteString(const char* valueName, const char* text);
// Wide text stored as its length and character codes ("3 65 110 110").
bool REG_ReadWideString(const char* valueName, char16_t* out, int32_t size);
bool REG_WriteWideString(const char* valueName, const char16_t* text);

// Reads registry values from the text of a "Registry.txt" (tests, fuzzing).
void REG_LoadText(const char* text);
// Closes the key and forgets its values (tests).
void REG_Close();
