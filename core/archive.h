// ".lmo" archives: finding and checking them, looking entries up by CID,
// loading an entry as the current entry and opening one as a stream.
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/lmo_format.h"

inline constexpr int32_t LMO_MAX_ARCHIVES = 10;
inline constexpr int32_t LMO_NAME_SIZE = 256;      // a whole file name of the system

// One opened archive. Its directory block stays in memory for the run.
struct LMO_Archive {
    char name[LMO_NAME_SIZE];  // file name in the install folder
    uint8_t* directory;        // dirSize bytes from file offset 0, header unscrambled
    LMO_Entry* entries;        // directory + 20
    uint32_t entryCount;
    uint64_t fileSize;
    uint8_t isMain;  // "Tessavon.lmo" in any case: bulk-loaded
    int fd;          // the file, kept open for loads; -1 when closed
};
extern LMO_Archive lmoArchives[LMO_MAX_ARCHIVES];
extern int32_t lmoArchiveCount;

// The one current entry that the loaders read.
struct LMO_CurrentEntry {
    char cid[LMO_CID_SIZE] = "CID_NULL";
    char* buffer = nullptr;  // size + 1 bytes, a zero after the data; null when none
    int32_t size = 0;        // bytes of data, without the zero
    uint8_t keep = 0;        // the buffer belongs to whoever loaded it
};
extern LMO_CurrentEntry lmoCurrentEntry;

// Progress of the bulk load for the loading screen.
struct LMO_Progress {
    int32_t counter = 0;
    int32_t total = 0;  // entries of the main archives
    float lastFraction = 0.0f;
};
extern LMO_Progress lmoProgress;

bool LMO_FindArchives();
bool LMO_OpenArchive(const char* fileName);
bool LMO_CheckHeader(uint8_t* header);
bool LMO_FindCID(const char* cid, LMO_Archive** archive, LMO_Entry** entry);
bool LMO_Exists(const char* cid);
char* LMO_LoadEntry(LMO_Archive* archive, LMO_Entry* entry, bool keep);
char* LMO_LoadCID(const char* cid, bool keep);
char* LMO_LoadFromArchive(const char* cid, LMO_Archive* archive, bool keep);
void LMO_ResetCID(const char* cid);
void LMO_ReleaseBuffer();
// A read-only stream of the entry's data: it starts at the entry's first byte
// and ends at its last, so a reader can never run into the next entry.
FILE* LMO_OpenCID(const char* cid, const char* mode);
