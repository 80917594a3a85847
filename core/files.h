// The install and data folders, and the small file helpers every module uses.
// Paths are wide text; names that come from data may use "\" or "/".
#pragma once
#include <cstdint>
#include <cstdio>

inline constexpr int32_t APP_PATH_SIZE = 512;

struct AppPaths {
    char16_t installDir[APP_PATH_SIZE] = u".";  // holds the archives and "Config.txt"
    char16_t dataDir[APP_PATH_SIZE] = u".";     // receives everything the game writes
};
extern AppPaths appPaths;

// Finds both folders, opens the log and reads "Config.txt" then "Settings.txt".
bool APP_InitPaths();
// The install folder: the current folder when the main archive is there, else
// the program's own folder (which becomes the current folder).
void APP_FindInstallDir();
// The per-user data folder when it can be created and written, else the install folder.
void APP_FindDataDir();

// Folder + separator (unless the folder ends in one) + name, in one buffer
// that the next call overwrites. A null or empty name gives the folder alone.
const char16_t* FILE_MakePath(const char16_t* folder, const char16_t* name);
// Opens folder/name with a stdio mode ("r", "rb", "w", "wb", "a"). Reading
// finds a file whose name differs only in case, as the game's data expects.
FILE* FILE_Open(const char* mode, const char16_t* folder, const char16_t* name);
void FILE_Close(FILE* stream);
bool FILE_Exists(const char16_t* folder, const char16_t* name);
void FILE_Delete(const char16_t* folder, const char16_t* name);
void FILE_CreateDir(const char16_t* folder, const char16_t* name);
// The whole file in a new block of size + 1 bytes ending in 0 (free it with
// MEM_Free); the size without that byte goes to *size. Null when it cannot be read.
char* FILE_Load(const char16_t* folder, const char16_t* name, int32_t* size);
// Writes the bytes to a new file beside the target and renames it over the
// target, so a failed save leaves the old file whole. False when it fails.
bool FILE_Save(const char16_t* folder, const char16_t* name, const void* bytes, int32_t count);
// Skips to the first double quote and copies what follows up to the next one
// (or the end of the stream) into out, cut at size - 1 bytes and terminated.
// The stream always moves past the closing quote.
void FILE_ReadQuoted(FILE* stream, char* out, int32_t size);
// FILE_ReadQuoted into 1024 bytes, each byte widened into out (size units).
void FILE_ReadQuotedWide(FILE* stream, char16_t* out, int32_t size);

// The operating-system (UTF-8) form of folder/name, with "\" taken as a separator.
const char* FILE_SystemPath(const char16_t* folder, const char16_t* name);
