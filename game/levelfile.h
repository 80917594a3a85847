// Level files: the level text format, reading, writing and loading a level
// from the archives.
#pragma once
#include <cstdint>
#include <cstdio>

// Loads the level entry "LEV_<name>" from the archives, or, when they have
// none, the editor's "Levels/<name>.lev" in the data folder (a name that
// could not be saved is refused); false when it is missing or cannot be read.
bool LEV_Load(const char* name);
// Makes the current level from a level text file.
bool LEV_Read(const char16_t* path);
// Makes the current level from level text in memory.
bool LEV_ReadText(const char* text, size_t size);
// Writes the current level to "Levels/<name>.lev" in the data folder; 0 when it
// cannot be written, 1 on success.
int32_t LEV_Save(const char* name);
// The whole level text of the current level.
bool LEV_WriteText(FILE* f);
