// The level list: level folders under the data folder with a current entry,
// meant for choosing among level sets. Nothing fills it, and its file
// "Level.bin" is neither read nor written; start-up still selects in it.
#pragma once
#include <cstdint>

#include "core/files.h"

inline constexpr int32_t LEVLIST_MAX_ENTRIES = 250;

struct LevelListEntry {
    const char* cid = nullptr;   // content id
    const char* name = nullptr;  // display name
    int32_t extra[3] = {};       // further words kept with the entry
};

struct LevelList {
    LevelListEntry entries[LEVLIST_MAX_ENTRIES];
    int32_t count = 0;
    int32_t current = 0;
    int32_t flag = 0;  // passed at selection
    char16_t levelsFolder[APP_PATH_SIZE] = {};  // data folder + "/Levels"
    char16_t listFile[APP_PATH_SIZE] = {};      // data folder + "/Level.bin"
    char productName[128] = {};
};
extern LevelList levelList;

void LEVLIST_SetPaths(const char* folderName, const char* productName);
// The first entry whose content id is cid exactly, else the first whose id
// equals "<levels folder>/<cid without its first four characters>/" ignoring
// case; -1 when none.
int32_t LEVLIST_Find(const char* cid);
// Swaps the entry whose display name is name (ignoring case) with slot.
void LEVLIST_MoveTo(const char* name, int32_t slot);
// Stores flag; -1 gives false, any other index becomes current and loads.
bool LEVLIST_Select(int32_t index, int32_t flag);
// The list file's loader: the list has no stored form, so it reads nothing.
void LEVLIST_Load();
