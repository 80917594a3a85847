// Player profiles: up to 10 local players, each kept as a scrambled token-text
// ".Plr" file in the "Players" folder of the data folder, the current player
// remembered in the registry value "CurrentPlayer", and the three player pages
// (create or welcome, delete, select).
#pragma once
#include <cstdint>

#include "core/files.h"

inline constexpr int32_t PLR_MAX_PLAYERS = 10;
inline constexpr int32_t PLR_NAME_SIZE = 32;    // wide units, the end mark included
inline constexpr int32_t PLR_SCORE_COUNT = 51;  // 50 stages used
inline constexpr int32_t PLR_FILE_SIZE = 40;    // a name of 31 characters and ".Plr"

struct Player {
    int32_t version = 1;             // -1 while a file is read: not (yet) valid
    char16_t name[PLR_NAME_SIZE] = {};  // also the file name
    int32_t continuePoint = 0;       // map point to continue from
    int32_t scores[PLR_SCORE_COUNT] = {};  // best score per stage
    float energy = 1.0f;             // craft energy carried between stages
    int32_t difficulty = 1;
    float effectsVolume = 0.8f;      // as the settings page left them
    float musicVolume = 0.6f;
    bool mute = false;
    // The file the profile was read from ("" for a player never saved), so a
    // profile stored as "ann.plr" is saved back there and not beside it.
    char16_t fileName[PLR_FILE_SIZE] = {};
};

struct PlayerState {
    Player players[PLR_MAX_PLAYERS];
    int32_t count = 0;           // kept without gaps, in load order
    Player* current = nullptr;
    Player* pending = nullptr;   // being created on the create page
    bool confirmDelete = false;  // the delete page is shown
    bool welcome = false;        // the create page shows as the welcome page
    bool defaultName = true;     // the first new player gets the user's name
    char16_t folder[APP_PATH_SIZE] = {};  // the players folder
};
extern PlayerState playerState;

// Makes and scans the players folder, loads the profiles, picks the current
// player and activates it.
void PLR_LoadAll(const char* folderName);
// The next free record with new-player values, counted in; null when 10 exist.
Player* PLR_New();
void PLR_InitDefaults(Player* player);
// Reads a ".Plr" file (scrambled or plain) into the record; true when valid.
bool PLR_Read(const char16_t* path, Player* player);
// Reads ".Plr" text already in memory (scrambled or plain; tests, fuzzing).
bool PLR_ReadText(const char* text, Player* player);
// The plain (unscrambled) ".Plr" text of a player, as the writer builds it.
void PLR_FormatText(const Player* player, char* out, int32_t size);
// Saves the player (null: the current one) as "<name>.Plr" in the players
// folder. A player still being created, a name that cannot be a file name or
// no player at all writes nothing and gives false.
bool PLR_Write(const Player* player);
// The player of that name (ignoring case); null name: the current player.
Player* PLR_FindByName(const char16_t* name);
int32_t PLR_IndexOf(const Player* player);
bool PLR_HasAny();
// True when another player has the same name (ignoring case).
bool PLR_NameTaken(const Player* player);
// Applies the current player: its mute switch, volumes and music-folder
// settings; "CurrentPlayer" := its name.
void PLR_Activate();
// The user's login name up to its first blank; empty when it has a character
// that may not stand in a file name or does not fit 29 characters.
void PLR_DefaultName(char16_t* buffer);
// Removes the player (with deleteFile also its file); no player is current
// afterwards and later records move down.
void PLR_Remove(Player* player, bool deleteFile);
// The create page shows as "PAG_PIWELCOME" until a player is created.
void PLR_SetWelcome();
// One frame of the player pages; true when a player was chosen.
bool PLR_RunPages();

// Names: equal ignoring case, and usable as a file name (not empty, every
// character typeable and allowed in a file name).
bool PLR_SameName(const char16_t* a, const char16_t* b);
bool PLR_NameUsable(const char16_t* name);
// Leading blanks removed and every run of blanks shrunk to one, in place.
void PLR_CleanName(char16_t* name);

// Tests: forget every player and switch (the folder stays).
void PLR_ResetForTests();
