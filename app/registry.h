// The game's registry key, kept in a token-text file of the user's config folder.
#pragma once
#include <cstdint>

bool REG_Create(const char* keyPath);
bool REG_ReadString(const char* valueName, char* buffer, int32_t size);
bool REG_WriteString(const char* valueName, const char* text);
