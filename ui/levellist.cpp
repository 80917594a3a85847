/*
 * Keeps a table of level folders with one current entry, plus the paths that lookups by content id
 * are built from. LEVLIST_SetPaths must run before LEVLIST_Find can match by folder.
 */
#include "ui/levellist.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <utility>

#include "core/errors.h"
#include "core/wide.h"

LevelList levelList;

void LEVLIST_SetPaths(const char* folderName, const char* productName) {
    LevelList& l = levelList;
    STR_FormatWide(l.levelsFolder, APP_PATH_SIZE, u"%s/%S", appPaths.dataDir, folderName ? folderName : "");
    STR_FormatWide(l.listFile, APP_PATH_SIZE, u"%s/Level.bin", appPaths.dataDir);
    std::snprintf(l.productName, sizeof l.productName, "%s", productName ? productName : "");
}

int32_t LEVLIST_Find(const char* cid) {
    const LevelList& l = levelList;
    if (!cid) return -1;
    for (int32_t i = 0; i < l.count; ++i)
        if (l.entries[i].cid && std::strcmp(l.entries[i].cid, cid) == 0) return i;
    // The folder search skips four characters, so a shorter id would be read past its end.
    // "ABC_Moon" looks for "<levels folder>/Moon/".
    if (std::strlen(cid) < 4) return -1;
    const std::string folder = WSTR_ToUtf8(l.levelsFolder);
    const std::string wanted = folder + "/" + (cid + 4) + "/";
    for (int32_t i = 0; i < l.count; ++i)
        if (l.entries[i].cid && strcasecmp(l.entries[i].cid, wanted.c_str()) == 0) return i;
    return -1;
}

void LEVLIST_MoveTo(const char* name, int32_t slot) {
    LevelList& l = levelList;
    if (!name || slot < 0 || slot >= l.count) return;
    for (int32_t i = 0; i < l.count; ++i) {
        if (l.entries[i].name && strcasecmp(l.entries[i].name, name) == 0) {
            // A swap loses no entry: the one that was in slot takes the found entry's place.
            std::swap(l.entries[i], l.entries[slot]);
            return;
        }
    }
}

bool LEVLIST_Select(int32_t index, int32_t flag) {
    // Stored even for -1, which leaves the current entry as it was.
    levelList.flag = flag;
    if (index == -1) return false;
    levelList.current = index;
    LEVLIST_Load();
    return true;
}

void LEVLIST_Load() {}
