// The loader table of the archives: the bulk load of the main archive, kind by
// kind, each entry handed to the loader of its three-letter kind.
#pragma once
#include <cstdint>

using LMO_Loader = void (*)();

inline constexpr int32_t LMO_FILE_TYPE_ROWS = 40;  // the last one always stays empty

// One row of the loader table; an empty (null) prefix ends the table.
struct LMO_FileType {
    const char* prefix;  // three-letter kind, or the marker "-M-"
    LMO_Loader loader;   // may be null: entries are only counted; the marker's runs once
    bool keep;
};
extern LMO_FileType lmoFileTypes[LMO_FILE_TYPE_ROWS];

void LMO_AddFileType(const char* prefix, LMO_Loader loader, bool keep);
bool LMO_LoadAll();
bool LMO_LoadType(const char* prefix, LMO_Loader loader, bool keep);

void LMO_LoadTEX();
void LMO_LoadMTL();
void LMO_LoadSND();
void LMO_LoadOGG();
void LMO_LoadPAN();
void LMO_LoadPUP();
void LMO_LoadBFM();
