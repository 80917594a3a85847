#include "ui/players.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/mp3.h"
#include "audio/sound.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/input.h"
#include "core/log.h"
#include "core/registry.h"
#include "core/token.h"
#include "core/wide.h"
#include "platform/system.h"
#include "render/fonts.h"
#include "render/language.h"
#include "render/text.h"
#include "ui/pages.h"
#include "ui/widgets.h"

PlayerState playerState;

namespace {

constexpr int32_t kWriteCapacity = 4096;
constexpr int32_t kRegistryNameSize = 64;

// Upper-case form of the characters a player name can hold (Latin and
// Cyrillic letters of the game's fonts), so that names compare as players see them.
char16_t FoldCase(char16_t c) {
    if (c >= u'a' && c <= u'z') return (char16_t)(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return (char16_t)(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c == 0x133 || c == 0x153) return (char16_t)(c - 1);
    if (c >= 0x430 && c <= 0x44F) return (char16_t)(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return (char16_t)(c - 0x50);
    return c;
}

bool EndsInPlr(const std::u16string& name) {
    if (name.size() < 3) return false;
    const char16_t* e = name.c_str() + name.size() - 3;
    return FoldCase(e[0]) == u'P' && FoldCase(e[1]) == u'L' && FoldCase(e[2]) == u'R';
}

// "<name>.Plr", the file named after the player.
void OwnName(const Player* p, char16_t* out) {
    WSTR_Copy(out, PLR_FILE_SIZE, p->name);
    WSTR_Append(out, PLR_FILE_SIZE, u".Plr");
}

bool IsFileIn(const char16_t* folder, const char16_t* file) {
    return plat::IsFile(FILE_SystemPath(folder, file));
}

// The file a player is saved to: "<name>.Plr", or the file it came from when
// that file is the player's name in another case. A file of that name that
// holds another profile is never written over: the player then goes back to
// the file it came from, and a player that came from none gets no file (an
// empty name).
void SaveName(const Player* p, char16_t* out) {
    char16_t own[PLR_FILE_SIZE];
    OwnName(p, own);
    if (p->fileName[0] && PLR_SameName(p->fileName, own)) {
        WSTR_Copy(out, PLR_FILE_SIZE, p->fileName);
        return;
    }
    if (IsFileIn(playerState.folder, own)) {
        WSTR_Copy(out, PLR_FILE_SIZE, p->fileName);
        return;
    }
    WSTR_Copy(out, PLR_FILE_SIZE, own);
}

int64_t ScoreSum(const Player& p) {
    int64_t sum = 0;
    for (int32_t score : p.scores) sum += score;
    return sum;
}

// How far a player got: the continue point, then the sum of the stage scores.
bool FurtherThan(const Player& a, const Player& b) {
    if (a.continuePoint != b.continuePoint) return a.continuePoint > b.continuePoint;
    return ScoreSum(a) > ScoreSum(b);
}

// Of two profiles holding one name, the one to keep: the one whose file is
// named after the player, else the one that got further (the first on a tie).
bool KeepsOver(const Player& later, const Player& first) {
    char16_t own[PLR_FILE_SIZE];
    OwnName(&later, own);
    const bool laterNamed = PLR_SameName(later.fileName, own);
    const bool firstNamed = PLR_SameName(first.fileName, own);
    if (laterNamed != firstNamed) return laterNamed;
    return FurtherThan(later, first);
}

void WriteCurrentToRegistry() {
    if (playerState.current) REG_WriteWideString("CurrentPlayer", playerState.current->name);
}

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Reads the words of the text now current in the token reader.
bool ReadWords(Player* p) {
    p->version = -1;
    p->energy = 1.0f;
    char word[TOK_WORD_SIZE];
    while (TOK_ReadWord(word, sizeof word)) {
        if (!std::strncmp(word, "PUB", 3)) {
            TOK_ReadInt();
        } else if (!std::strncmp(word, "ENE", 3)) {
            p->energy = FiniteOr(TOK_ReadFloat(), 1.0f);
        } else if (!std::strncmp(word, "DIF", 3)) {
            p->difficulty = TOK_ReadInt();
        } else if (!std::strncmp(word, "VOL", 3)) {
            p->musicVolume = FiniteOr(TOK_ReadFloat(), p->musicVolume);
            p->effectsVolume = FiniteOr(TOK_ReadFloat(), p->effectsVolume);
        } else if (!std::strncmp(word, "NAM", 3)) {
            TOK_ReadWideString(p->name, PLR_NAME_SIZE);
        } else if (!std::strncmp(word, "CON", 3)) {
            p->continuePoint = TOK_ReadInt();
        } else if (!std::strncmp(word, "SCO", 3)) {
            const int32_t n = TOK_ReadInt();
            // The rest of a long list is read and dropped; a count larger
            // than what the text holds stops at its end.
            for (int32_t i = 0; i < n && tokenState.cursor && *tokenState.cursor; ++i) {
                const int32_t v = TOK_ReadInt();
                if (i < PLR_SCORE_COUNT) p->scores[i] = v;
            }
        } else if (!std::strncmp(word, "VER", 3)) {
            p->version = TOK_ReadInt();
        } else if (!std::strncmp(word, "MUT", 3)) {
            p->mute = TOK_ReadBool();
        } else {
            break;
        }
    }
    TOK_End();
    // Only a file that had "VER" counts; a version of -1 marks one that is not valid.
    return p->version != -1;
}

void WriteWords(const Player* p) {
    TOK_WriteWord("VER");
    TOK_WriteInt(1);
    TOK_WriteWord("PUB");
    TOK_WriteInt(1);
    TOK_WriteWord("NAM");
    TOK_WriteWideString(p->name);
    TOK_WriteWord("VOLS");
    TOK_WriteFloat(p->musicVolume, -1);
    TOK_WriteFloat(p->effectsVolume, -1);
    TOK_WriteWord("MUTE");
    TOK_WriteBool(p->mute);
    TOK_WriteWord("CONTINUE");
    TOK_WriteInt(p->continuePoint);
    TOK_WriteWord("SCORES");
    TOK_WriteInt(PLR_SCORE_COUNT);
    for (int32_t score : p->scores) TOK_WriteInt(score);
    TOK_WriteWord("DIFF");
    TOK_WriteInt(p->difficulty);
    TOK_WriteWord("ENERGY");
    TOK_WriteFloat(p->energy, -1);
    TOK_WriteWord("END");
}

}  // namespace

bool PLR_SameName(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (FoldCase(*a) != FoldCase(*b)) return false;
    return *a == *b;
}

bool PLR_NameUsable(const char16_t* name) {
    if (!name || !name[0]) return false;
    for (const char16_t* c = name; *c; ++c)
        if (!FNT_FilterChar(*c, false)) return false;
    return true;
}

void PLR_CleanName(char16_t* name) {
    if (!name) return;
    const char16_t* src = name;
    char16_t* dst = name;
    while (*src == u' ') ++src;
    for (; *src; ++src) {
        if (*src == u' ' && src[1] == u' ') continue;
        *dst++ = *src;
    }
    *dst = 0;
}

void PLR_InitDefaults(Player* p) {
    if (!p) return;
    p->energy = 1.0f;
    p->difficulty = 1;
}

Player* PLR_New() {
    PlayerState& s = playerState;
    if (s.count >= PLR_MAX_PLAYERS) return nullptr;
    Player* p = &s.players[s.count++];
    *p = Player{};
    PLR_InitDefaults(p);
    return p;
}

bool PLR_Read(const char16_t* path, Player* p) {
    if (!p) return false;
    if (!TOK_BeginFile(path, false)) {
        p->version = -1;
        return false;
    }
    TOK_Unscramble();
    return ReadWords(p);
}

bool PLR_ReadText(const char* text, Player* p) {
    if (!p || !text) return false;
    // The reader unscrambles in place, so it works on a copy.
    const size_t n = std::strlen(text);
    std::string copy(text, n);
    TOK_BeginMemory(copy.data(), false);
    TOK_Unscramble();
    const bool ok = ReadWords(p);
    return ok;
}

void PLR_FormatText(const Player* p, char* out, int32_t size) {
    if (!out || size <= 0) return;
    out[0] = 0;
    if (!p) return;
    TOK_BeginWrite(nullptr, kWriteCapacity);
    WriteWords(p);
    std::snprintf(out, (size_t)size, "%s", TOK_Text() ? TOK_Text() : "");
    TOK_End();
}

bool PLR_Write(const Player* player) {
    PlayerState& s = playerState;
    const Player* p = player ? player : s.current;
    if (!p) return false;
    // A record still on the create page is not a player yet: saving it would
    // store whatever half-typed name it holds, or overwrite a namesake.
    if (p == s.pending) return false;
    if (!PLR_NameUsable(p->name)) {
        LOG_Write("Player name cannot be used as a file name, profile not saved\n");
        return false;
    }
    char16_t file[PLR_FILE_SIZE];
    SaveName(p, file);
    if (!file[0]) {
        LOG_Write("Player profile %s.Plr not saved: that file holds another profile\n", WSTR_ToUtf8(p->name).c_str());
        return false;
    }
    char16_t path[APP_PATH_SIZE];
    WSTR_Copy(path, APP_PATH_SIZE, FILE_MakePath(s.folder, file));

    TOK_BeginWrite(path, kWriteCapacity);
    WriteWords(p);
    TOK_Scramble();
    const bool ok = TOK_End();
    if (!ok) {
        LOG_Write("Unable to save player profile %s\n", WSTR_ToUtf8(file).c_str());
        return false;
    }
    WSTR_Copy(const_cast<Player*>(p)->fileName, PLR_FILE_SIZE, file);
    return true;
}

Player* PLR_FindByName(const char16_t* name) {
    PlayerState& s = playerState;
    if (!name) return s.current;
    for (int32_t i = 0; i < s.count; ++i)
        if (PLR_SameName(s.players[i].name, name)) return &s.players[i];
    return nullptr;
}

int32_t PLR_IndexOf(const Player* p) {
    const PlayerState& s = playerState;
    if (!p || p < s.players || p >= s.players + PLR_MAX_PLAYERS) return -1;
    return (int32_t)(p - s.players);
}

bool PLR_HasAny() { return playerState.count > 0; }

bool PLR_NameTaken(const Player* p) {
    const PlayerState& s = playerState;
    if (!p) return false;
    for (int32_t i = 0; i < s.count; ++i)
        if (&s.players[i] != p && PLR_SameName(s.players[i].name, p->name)) return true;
    return false;
}

void PLR_Activate() {
    const Player* p = playerState.current;
    if (!p) return;
    // A "MUTE" of "Config.txt" stays in force whatever the player's switch says.
    SND_SetMute(p->mute || appConfig.mute);
    // The volumes the settings page left in the profile come back with it.
    SND_SetEffectsVolume(p->effectsVolume);
    SND_SetMusicVolume(p->musicVolume);
    MP3_SetPlayer(playerState.folder, p->name);
    MP3_LoadSettings();
    WriteCurrentToRegistry();
}

void PLR_DefaultName(char16_t* buffer) {
    if (!buffer) return;
    buffer[0] = 0;
    const std::string user = plat::UserName();
    // The name must fit 29 characters and the end mark; a longer one is not used.
    char16_t wide[64];
    WSTR_FromUtf8(wide, 64, user.c_str());
    if (WSTR_Len(wide) > 29) return;
    for (const char16_t* c = wide; *c; ++c)
        if (!FNT_FilterChar(*c, false)) return;
    int32_t n = 0;
    while (wide[n] && wide[n] != u' ') ++n;
    wide[n] = 0;
    WSTR_Copy(buffer, PLR_NAME_SIZE, wide);
}

void PLR_Remove(Player* p, bool deleteFile) {
    PlayerState& s = playerState;
    const int32_t index = PLR_IndexOf(p);
    if (index < 0 || index >= s.count) return;
    // The file the profile lives in: a player never saved has none, and the
    // file named after it may hold another profile.
    if (deleteFile && p->fileName[0]) FILE_Delete(s.folder, p->fileName);
    if (s.pending == p) s.pending = nullptr;
    s.current = nullptr;
    for (int32_t i = index; i + 1 < s.count; ++i) s.players[i] = s.players[i + 1];
    --s.count;
    s.players[s.count] = Player{};
}

void PLR_SetWelcome() { playerState.welcome = true; }

void PLR_LoadAll(const char* folderName) {
    PlayerState& s = playerState;
    STR_FormatWide(s.folder, APP_PATH_SIZE, u"%s/%S", appPaths.dataDir, folderName ? folderName : "Players");
    FILE_CreateDir(s.folder, nullptr);

    const std::string systemFolder = FILE_SystemPath(s.folder, nullptr);
    for (const plat::DirEntry& entry : plat::ListFolder(systemFolder)) {
        if (s.count >= PLR_MAX_PLAYERS) break;
        if (entry.isDir) continue;
        char16_t wide[APP_PATH_SIZE];
        WSTR_FromUtf8(wide, APP_PATH_SIZE, entry.name.c_str());
        const int32_t len = WSTR_Len(wide);
        // File names hold a player name of up to 31 characters and ".Plr".
        if (len <= 4 || len >= PLR_FILE_SIZE - 4) continue;
        if (!EndsInPlr(std::u16string(wide))) continue;
        Player* p = &s.players[s.count];
        std::memset((void*)p, 0, sizeof *p);
        // A profile without "VOLS" keeps the volumes of a new player: zero
        // would silence the game as soon as the player is activated.
        p->effectsVolume = Player{}.effectsVolume;
        p->musicVolume = Player{}.musicVolume;
        char16_t path[APP_PATH_SIZE];
        STR_FormatWide(path, APP_PATH_SIZE, u"%s/%s", s.folder, wide);
        if (!PLR_Read(path, p)) continue;
        if (!PLR_NameUsable(p->name)) {
            LOG_Write("Player profile %s skipped: its name cannot be a file name\n", entry.name.c_str());
            continue;
        }
        WSTR_Copy(p->fileName, PLR_FILE_SIZE, wide);
        // Two files holding one player (a copy, an old backup): one is kept,
        // so the other can never be saved over the newer progress.
        Player* same = nullptr;
        for (int32_t i = 0; i < s.count && !same; ++i)
            if (PLR_SameName(s.players[i].name, p->name)) same = &s.players[i];
        if (same) {
            const bool replace = KeepsOver(*p, *same);
            LOG_Write("Player profile %s skipped: %s holds the same player\n",
                      WSTR_ToUtf8(replace ? same->fileName : p->fileName).c_str(),
                      WSTR_ToUtf8(replace ? p->fileName : same->fileName).c_str());
            if (replace) *same = *p;
            continue;
        }
        ++s.count;
    }
    for (int32_t i = s.count; i < PLR_MAX_PLAYERS; ++i) s.players[i] = Player{};

    s.current = nullptr;
    char16_t remembered[kRegistryNameSize] = {};
    if (REG_ReadWideString("CurrentPlayer", remembered, kRegistryNameSize) && remembered[0])
        s.current = PLR_FindByName(remembered);
    if (!s.current && s.count > 0) {
        s.current = &s.players[0];
        WriteCurrentToRegistry();
    }
    PLR_Activate();
}

namespace {

constexpr float kLineStep = 0.065f;  // list line spacing per unit of the style's sizeY

// The create (or welcome) page: a new player's name typed and checked.
bool RunCreatePage() {
    PlayerState& s = playerState;
    if (!s.pending && s.count == 0) {
        s.pending = PLR_New();
        if (s.pending && s.defaultName) PLR_DefaultName(s.pending->name);
    }
    s.defaultName = false;
    if (!s.pending) return false;

    PAG_SelectSlot(0);
    TXT_SetParam(1, "Tessavon");
    PAG_Load(s.welcome ? "PAG_PIWELCOME" : "PAG_PICREATE", 0, true, false, false);
    PageText* nameItem = PAG_FindText("Name", 0);
    PageText* cancel = PAG_FindText("cancel", 0);
    PageText* create = PAG_FindText("create", 0);
    if (nameItem) WSTR_Copy(nameItem->text, (int32_t)(sizeof nameItem->text / sizeof nameItem->text[0]), s.pending->name);
    if (cancel) cancel->greyed = s.count < 2;
    // A name that is empty, taken or no file name cannot be created.
    const bool acceptableBefore = PLR_NameUsable(s.pending->name) && !PLR_NameTaken(s.pending);
    if (create) create->greyed = !acceptableBefore;

    int32_t result = PAG_Draw(0);

    if (nameItem) {
        PLR_CleanName(nameItem->text);
        // The field may hold more than a name: the name keeps 31 characters.
        WSTR_Copy(s.pending->name, PLR_NAME_SIZE, nameItem->text);
    }
    const bool acceptable = PLR_NameUsable(s.pending->name) && !PLR_NameTaken(s.pending);
    if (create) create->greyed = !acceptable;
    if (acceptable && inputState.pressed[13]) {
        result = 1;
        if (!UI_PlayTypeSound()) UI_PlayClickSound();
    }

    if (result == 1) {
        bool chosen = false;
        char16_t name[PLR_NAME_SIZE];
        WSTR_Copy(name, PLR_NAME_SIZE, s.pending->name);
        if (PLR_NameTaken(s.pending)) {
            PLR_Remove(s.pending, false);
            s.current = PLR_FindByName(name);
            chosen = s.current != nullptr;
        } else if (!PLR_NameUsable(name)) {
            PLR_Remove(s.pending, false);
        } else {
            s.current = s.pending;
            s.pending = nullptr;
            PLR_Write(s.current);
            PLR_Activate();
            chosen = true;
        }
        s.pending = nullptr;
        UI_Reset();
        if (chosen) s.welcome = false;
        return chosen;
    }
    if (result == 2) {
        UI_Reset();
        PLR_Remove(s.pending, false);
        s.pending = nullptr;
    }
    return false;
}

void RunDeletePage() {
    PlayerState& s = playerState;
    if (PAG_Load("PAG_PIDELETE", 0, true, false, false)) {
        PageText* nameItem = PAG_FindText("Name", 0);
        if (nameItem && s.current)
            WSTR_Copy(nameItem->text, (int32_t)(sizeof nameItem->text / sizeof nameItem->text[0]), s.current->name);
    }
    const int32_t result = PAG_Draw(0);
    if (result == 1) {
        UI_Reset();
        if (s.current) PLR_Remove(s.current, true);
        s.confirmDelete = false;
        s.current = nullptr;
        if (s.count > 0) {
            s.current = &s.players[0];
            WriteCurrentToRegistry();
        }
    } else if (result == 2) {
        UI_Reset();
        s.confirmDelete = false;
    }
}

// Stretches the select page for n players: the list grows, what is above it
// moves up and what is below moves down.
void LayOutSelectPage(int32_t n) {
    PageText* name = PAG_FindText("name", 0);
    if (!name) return;
    const float d = name->sizeY * kLineStep * (float)(n - 1) / 2.0f;
    char box[16];
    for (int32_t i = 1; i <= 10; ++i) {
        std::snprintf(box, sizeof box, "box%d", i);
        PagePicture* b = PAG_FindPicture(box, 0);
        if (!b) continue;
        if (b->y - b->halfH <= name->y && name->y <= b->y + b->halfH)
            b->halfH += d;
        else if (b->y > name->y)
            b->y += d;
        else
            b->y -= d;
    }
    for (const char* up : {"title", "heading"})
        if (PageText* t = PAG_FindText(up, 0)) t->y -= d;
    for (const char* down : {"create", "delete", "select"})
        if (PageText* t = PAG_FindText(down, 0)) t->y += d;
    name->y -= d;
    name->text[0] = 0;
}

bool RunSelectPage() {
    PlayerState& s = playerState;
    bool chosen = false;
    if (PAG_Load("PAG_PISELECT", 0, true, false, false)) LayOutSelectPage(s.count);
    if (PageText* create = PAG_FindText("create", 0)) create->greyed = s.count >= PLR_MAX_PLAYERS;
    const float offsetX = pageState.offsetX, offsetY = pageState.offsetY, zoom = pageState.zoom;
    const int32_t result = PAG_Draw(0);
    if (result == 1) {
        UI_Reset();
        PLR_Write(s.current);
        if (Player* p = PLR_New()) {
            s.pending = p;
            s.current = p;
        }
    } else if (result == 2) {
        UI_Reset();
        if (s.current) s.confirmDelete = true;
    } else if (result == 3) {
        UI_Reset();
        if (s.current) chosen = true;
    }

    // The list of players, in the style of the page's "name" item.
    if (const PageText* style = PAG_FindText("name", 0)) {
        const float step = style->sizeY * kLineStep;
        const float x = style->x + offsetX;
        float y = style->y + offsetY - step * 0.05f;
        for (int32_t i = 0; i < s.count && !s.pending; ++i, y += step) {
            Player* p = &s.players[i];
            const float shade = p == s.current ? 1.0f : 0.5f;
            FNT_Select(style->font);
            TXT_SetBlend(style->blend);
            TXT_SetColour(style->r * shade, style->g * shade, style->b * shade);
            TXT_SetBox(x - 0.5f, y, x + 0.5f, 1.0f);
            TXT_SetTransform(style->rotation, x, y);
            TXT_Draw(p->name, style->alpha, style->sizeX * zoom, style->sizeY * zoom, 'c');
            FNT_Select(0);
            const float mx = inputState.mouseX, my = inputState.mouseY;
            if (mx > x - 0.5f && mx < x + 0.5f && my > y - 0.025f && my < y + 0.025f) {
                if (inputState.leftClicked && p != s.current) {
                    PLR_Write(s.current);
                    s.current = p;
                    UI_PlayClickSound();
                }
                if (inputState.doubleClick) chosen = true;
            }
        }
    }
    if (!s.current && s.count > 0 && !s.pending) {
        s.current = &s.players[0];
        WriteCurrentToRegistry();
    }
    return chosen;
}

}  // namespace

bool PLR_RunPages() {
    PlayerState& s = playerState;
    if (s.pending || s.count == 0) return RunCreatePage();
    bool chosen = false;
    if (s.confirmDelete)
        RunDeletePage();
    else
        chosen = RunSelectPage();
    if (chosen) {
        // The click is used up.
        inputState.leftClicked = 0;
        inputState.doubleClick = 0;
        if (s.current) PLR_Activate();
    }
    return chosen;
}

void PLR_ResetForTests() {
    char16_t folder[APP_PATH_SIZE];
    WSTR_Copy(folder, APP_PATH_SIZE, playerState.folder);
    playerState = PlayerState{};
    WSTR_Copy(playerState.folder, APP_PATH_SIZE, folder);
}
