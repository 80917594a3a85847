// The level text: a first part of keyword entries (textures, scroll, lighting,
// map, scenery, decals) ended by END, then the block, spawner and mark
// sections, each ended by END or the end of the file.
//
// Reading is hardened against bad files: every record is checked against the
// grid and the tables before it is kept, every number is held to the range the
// game can use, counts never run past the end of the text, and a number that
// does not scan ends the reading with a logged error, keeping what was read so
// far. A text that gives no map row, or stops at a bad word inside the map,
// is no level: the load fails.
#include "game/levelfile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/archive.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/levelscan.h"
#include "game/marks.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "render/materials.h"

namespace {

constexpr size_t kNameCap = 32;     // names: at most 31 characters
constexpr size_t kKeywordCap = 64;  // keyword words: at most 63

// Numbers from the file are held to what the game can use, so that no later
// sum or conversion to a whole number can overflow: cells within the map,
// world distances within two map lengths, colours 0..1.
constexpr float kWorldLimit = 2.0f * MAP_HEIGHT;
constexpr float kScaleLimit = 100.0f;
constexpr float kTurnLimit = 1000.0f;
constexpr int32_t kTextureLimit = 99;       // texture names carry two digits
constexpr int32_t kSpawnCountLimit = 1000;  // far above the live baddie slots

float Hold(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
int32_t Hold(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
float HoldWorld(float v) { return Hold(v, -kWorldLimit, kWorldLimit); }
float HoldColour(float v) { return Hold(v, 0.0f, 1.0f); }

// A word of the file as a log line shows it: bytes that are not printable
// text are written as \xNN.
std::string Shown(const char* word) {
    std::string out;
    for (const unsigned char* c = (const unsigned char*)word; *c; ++c) {
        if (*c >= 0x20 && *c < 0x7F && *c != '\\') {
            out += (char)*c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", *c);
            out += hex;
        }
    }
    return out;
}

bool IsWord(const char* word, const char* keyword) { return strcasecmp(word, keyword) == 0; }

// A first-part keyword is its first three characters, exactly.
bool IsKeyword(const char* word, const char* three) { return std::strncmp(word, three, 3) == 0; }

bool ReadFloats(LevelScanner& s, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        if (!s.Float(out[i]) || !std::isfinite(out[i])) return false;
    }
    return true;
}

bool ReadInts(LevelScanner& s, int32_t* out, int n) {
    for (int i = 0; i < n; ++i)
        if (!s.Int(out[i])) return false;
    return true;
}

uint8_t ColourByte(int32_t v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// --- first part -----------------------------------------------------------

// How the first part ended, for the decision whether the text is a level.
struct FirstPart {
    bool refused = false;  // the map is not 30 squares wide
    bool badMap = false;   // reading stopped at a word inside the map that is no number
    int32_t mapRows = 0;   // complete map rows read
};

// False when reading stops inside the map: at the end of the text (the file
// ends early) or, with part.badMap set, at a bad word.
bool ReadMap(LevelScanner& s, FirstPart& part) {
    int32_t wh[2];
    if (!ReadInts(s, wh, 2)) {
        part.badMap = !s.AtEnd();
        return false;
    }
    if (wh[0] != MAP_WIDTH) {
        part.refused = true;
        return false;
    }
    const int32_t rows = wh[1];
    char name[kNameCap];
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < MAP_WIDTH; ++x) {
            float v[4];
            if (!s.Word(name, sizeof name) || !ReadFloats(s, v, 4)) {
                part.badMap = !s.AtEnd();
                LOG_Write("LEV_Read : map square line %d,%d is %s", x, y, part.badMap ? "not a number" : "cut off");
                return false;
            }
            if (y >= MAP_HEIGHT) continue;  // rows beyond the grid are read and dropped
            MapSquare& sq = mapGrid[y][x];
            sq.type = MAP_FindSquareType(name);
            sq.height = HoldWorld(v[0]);
            sq.r = HoldColour(v[1]);
            sq.g = HoldColour(v[2]);
            sq.b = HoldColour(v[3]);
        }
        ++part.mapRows;
    }
    return true;
}

bool ReadScenery(LevelScanner& s) {
    int32_t count;
    if (!s.Int(count)) return false;
    levelState.objectCount = 0;
    char name[kNameCap];
    for (int32_t i = 0; i < count; ++i) {
        int32_t xy[2], rgb[3];
        float v[6];
        if (!s.Word(name, sizeof name) || !ReadInts(s, xy, 2) || !ReadFloats(s, v, 6) || !ReadInts(s, rgb, 3)) {
            LOG_Write("LEV_Read : scenery line %d is cut off or not a number", i);
            return false;
        }
        if (levelState.objectCount >= SCN_MAX_OBJECTS) continue;
        if (xy[0] < 0 || xy[0] >= MAP_WIDTH || xy[1] < 0 || xy[1] >= MAP_HEIGHT) {
            LOG_Write("LEV_Read : scenery object at %d,%d lies outside the map and is dropped", xy[0], xy[1]);
            continue;
        }
        LevelObject& o = levelState.objects[levelState.objectCount];
        o = LevelObject{};
        o.kind = SCN_FindKind(name);
        o.x = xy[0];
        o.y = xy[1];
        o.offX = HoldWorld(v[0]);
        o.offY = HoldWorld(v[1]);
        o.offZ = HoldWorld(v[2]);
        o.scale = Hold(v[3], -kScaleLimit, kScaleLimit);
        o.rotX = Hold(v[4], -kTurnLimit, kTurnLimit);
        o.rotZ = Hold(v[5], -kTurnLimit, kTurnLimit);
        o.colour.r = ColourByte(rgb[0]);
        o.colour.g = ColourByte(rgb[1]);
        o.colour.b = ColourByte(rgb[2]);
        o.colour.a = 255;
        o.mesh = SCN_LoadMesh(&o);
        if (o.mesh) ++levelState.objectCount;  // without a mesh the slot is reused
    }
    return true;
}

bool ReadDecals(LevelScanner& s) {
    int32_t count;
    if (!s.Int(count)) return false;
    levelState.decalCount = 0;
    char name[kNameCap];
    for (int32_t i = 0; i < count; ++i) {
        int32_t v[5];
        float c[4];
        if (!s.Word(name, sizeof name) || !ReadInts(s, v, 5) || !ReadFloats(s, c, 4)) {
            LOG_Write("LEV_Read : decal line %d is cut off or not a number", i);
            return false;
        }
        if (levelState.decalCount >= LEV_MAX_DECALS) continue;
        const int32_t material = MTL_Find(name);
        if (!material) continue;
        if (v[0] < 0 || v[1] < 0 || v[2] > MAP_WIDTH - 1 || v[3] > MAP_HEIGHT - 1 || v[0] >= v[2] ||
            v[1] >= v[3]) {
            LOG_Write("LEV_Read : decal %s (%d,%d)-(%d,%d) lies outside the map and is dropped", Shown(name).c_str(),
                      v[0], v[1], v[2], v[3]);
            continue;
        }
        LevelDecal& d = levelState.decals[levelState.decalCount++];
        d.x0 = v[0];
        d.y0 = v[1];
        d.x1 = v[2];
        d.y1 = v[3];
        d.orientation = (v[4] >= 0 && v[4] <= 7) ? v[4] : 0;
        d.material = material;
        d.r = HoldColour(c[0]);
        d.g = HoldColour(c[1]);
        d.b = HoldColour(c[2]);
        d.a = HoldColour(c[3]);
    }
    return true;
}

// Reads the first part; false when the file must be refused (part says why)
// or reading has to stop at a cut-off entry.
bool ReadFirstPart(LevelScanner& s, FirstPart& part) {
    char word[kKeywordCap];
    while (s.Word(word, sizeof word)) {
        bool good = true;
        if (IsKeyword(word, "END")) {
            return true;
        } else if (IsKeyword(word, "TX1")) {
            good = ReadInts(s, levelState.textureNumbers, 5);
            for (int32_t& t : levelState.textureNumbers) t = Hold(t, 0, kTextureLimit);
        } else if (IsKeyword(word, "MPO")) {
            float row;
            good = ReadFloats(s, &row, 1);
            if (good) levelState.scrollRow = Hold(row, 0.0f, (float)(MAP_HEIGHT - 1));
        } else if (IsKeyword(word, "LIG")) {
            float v[9];
            good = ReadFloats(s, v, 9);
            if (good) {
                levelState.fogMin = HoldWorld(v[0]);
                levelState.fogMax = HoldWorld(v[1]);
                levelState.bgRatio = HoldColour(v[2]);
                for (int i = 0; i < 3; ++i) {
                    levelState.fogColour[i] = HoldColour(v[3 + i]);
                    levelState.ambient[i] = HoldColour(v[6 + i]);
                }
            }
        } else if (IsKeyword(word, "MAP")) {
            good = ReadMap(s, part);
            if (part.refused) {
                LOG_Write("LEV_Read : the map is not %d squares wide", MAP_WIDTH);
                return false;
            }
        } else if (IsKeyword(word, "OBJ")) {
            good = ReadScenery(s);
        } else if (IsKeyword(word, "DEC")) {
            good = ReadDecals(s);
        }
        // Any other word is skipped by itself.
        if (!good) {
            LOG_Write("LEV_Read : entry %s is cut off or holds a bad number; reading stops there",
                      Shown(word).c_str());
            return false;
        }
    }
    return true;  // the end of the file also ends the first part
}

// --- later sections ---------------------------------------------------------

bool BLK_Load(LevelScanner& s) {
    BLK_ClearAll();
    levelState.blocksDestructible = 0;
    levelState.blocksDestroyed = 0;
    char shapeName[kNameCap], typeName[kNameCap];
    while (s.Word(shapeName, sizeof shapeName)) {
        if (IsWord(shapeName, "END")) return true;
        int32_t v[5];
        if (!s.Word(typeName, sizeof typeName) || !ReadInts(s, v, 5)) {
            LOG_Write("LEV_Read : block line %s is cut off or not a number", Shown(shapeName).c_str());
            return false;
        }
        Block* b = BLK_Alloc();
        if (!b) continue;  // the pool is full: the line is dropped
        const int32_t shape = BLK_FindShape(shapeName);
        if (!shape) continue;  // no such shape: the record stays free
        const BlockShape& sh = blockShapes[shape];
        // Compared without a sum, which a cell near the largest number would overflow.
        if (v[0] < 0 || v[1] < 0 || v[0] > MAP_WIDTH - sh.sizeX || v[1] > MAP_HEIGHT - sh.sizeY) {
            LOG_Write("LEV_Read : block %s at %d,%d lies outside the map and is dropped", Shown(shapeName).c_str(),
                      v[0], v[1]);
            continue;
        }
        b->shape = (int16_t)shape;
        b->type = (int16_t)BLK_FindType(typeName);
        b->x = (int16_t)v[0];
        b->y = (int16_t)v[1];
        b->colour.r = ColourByte(v[2]);
        b->colour.g = ColourByte(v[3]);
        b->colour.b = ColourByte(v[4]);
        BLK_Link(b);
        b->z = b->restZ = BLK_RestHeight(b);
        // Only blocks that were made count toward the stage's block bonus.
        if (b->type != BLK_TYPE_PERM) ++levelState.blocksDestructible;
    }
    return true;
}

// Segment lengths of a path, the heights read at the points' own offsets used
// as map coordinates, as the baddies have always measured them.
void ComputePathLengths(Spawner& sp) {
    const int32_t n = sp.pointCount;
    for (int32_t i = 0; i < n; ++i) {
        const PathPoint& a = sp.points[i];
        const PathPoint& b = sp.points[i + 1 < n ? i + 1 : 0];
        const float dx = (float)(a.dx - b.dx), dy = (float)(a.dy - b.dy);
        const float dz = MAP_GetHeight((float)a.dx, (float)a.dy) - MAP_GetHeight((float)b.dx, (float)b.dy);
        sp.points[i].length = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
}

bool SPAWN_Load(LevelScanner& s) {
    SPAWN_ClearAll();
    baddieState.spawned = 0;
    baddieState.killed = 0;
    Spawner* last = nullptr;
    char word[kNameCap];
    while (s.Word(word, sizeof word)) {
        if (IsWord(word, "END")) return true;
        if (IsWord(word, "CNT")) {
            int32_t count;
            if (!s.Int(count)) return false;
            if (last) last->count = Hold(count, 1, kSpawnCountLimit);
        } else if (IsWord(word, "PATH")) {
            int32_t n;
            if (!s.Int(n)) return false;
            int32_t kept = 0;
            for (int32_t i = 0; i < n; ++i) {
                int32_t p[2];
                if (!ReadInts(s, p, 2)) {
                    LOG_Write("LEV_Read : a spawner path is cut off");
                    return false;
                }
                if (last && kept < SPAWN_MAX_POINTS) {
                    last->points[kept].dx = (int16_t)Hold(p[0], -MAP_HEIGHT, MAP_HEIGHT);
                    last->points[kept].dy = (int16_t)Hold(p[1], -MAP_HEIGHT, MAP_HEIGHT);
                    ++kept;
                }
            }
            if (last) {
                last->pointCount = kept;
                ComputePathLengths(*last);
            }
        } else {
            int32_t xy[2];
            float rs[2];
            if (!ReadInts(s, xy, 2) || !ReadFloats(s, rs, 2)) {
                LOG_Write("LEV_Read : spawner %s is cut off or not a number", Shown(word).c_str());
                return false;
            }
            // A full table drops the spawner, and what follows it must not
            // land on the spawner before.
            last = SPAWN_New(0, 0);
            if (!last) continue;
            last->type = BAD_FindType(word);
            last->x = xy[0];
            last->y = xy[1];
            last->rotation = Hold(rs[0], -kTurnLimit, kTurnLimit);
            last->scale = Hold(rs[1], -kScaleLimit, kScaleLimit);
            if (xy[0] < 0 || xy[0] >= MAP_WIDTH || xy[1] < 0 || xy[1] >= MAP_HEIGHT) {
                LOG_Write("LEV_Read : spawner %s at %d,%d lies outside the map and is switched off", Shown(word).c_str(),
                          xy[0], xy[1]);
                last->type = 0;
                last->x = last->y = 0;
            }
        }
    }
    return true;
}

bool MRK_Read(LevelScanner& s) {
    MRK_Clear();
    char word[kNameCap];
    while (s.Word(word, sizeof word)) {
        if (IsWord(word, "END")) return true;
        int32_t row;
        if (!s.Int(row)) {
            LOG_Write("LEV_Read : mark %s has no row", Shown(word).c_str());
            return false;
        }
        if (row < 0 || row >= MAP_HEIGHT) {
            LOG_Write("LEV_Read : mark %s on row %d lies outside the map and is dropped", Shown(word).c_str(), row);
            continue;
        }
        MRK_Add(row, MRK_FindKind(word));
    }
    return true;
}

// --- writing ----------------------------------------------------------------

// Numbers are written in the "C" format whatever the locale.
struct Out {
    std::string s;
    void Str(const char* t) { s += t; }
    void Int(int32_t v) {
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s.append(buf, r.ptr);
    }
    void Fixed(float v, int decimals) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, (double)v, std::chars_format::fixed, decimals);
        s.append(buf, r.ptr);
    }
    void General(float v) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, (double)v, std::chars_format::general, 6);
        s.append(buf, r.ptr);
    }
    Out& Sp() {
        s += ' ';
        return *this;
    }
    void Nl() { s += '\n'; }
};

void WriteFirstPart(Out& o) {
    o.Str("TX1");
    for (int i = 0; i < 5; ++i) o.Sp().Int(levelState.textureNumbers[i]);
    o.Nl();
    o.Str("MPOS ");
    o.Fixed(levelState.scrollRow, 6);
    o.Nl();
    o.Str("LIGHT");
    const float light[9] = {levelState.fogMin,      levelState.fogMax,     levelState.bgRatio,
                            levelState.fogColour[0], levelState.fogColour[1], levelState.fogColour[2],
                            levelState.ambient[0],   levelState.ambient[1],   levelState.ambient[2]};
    for (float v : light) o.Sp().Fixed(v, 6);
    o.Nl();

    int32_t k = 0;
    for (int32_t y = 489; y >= 0 && k == 0; --y)
        for (int32_t x = 0; x < MAP_WIDTH; ++x)
            if (MAP_IsLevelSquare(mapGrid[y][x].type)) {
                k = y;
                break;
            }
    const int32_t rows = k + 20 > MAP_HEIGHT ? MAP_HEIGHT : k + 20;
    o.Str("MAP ");
    o.Int(MAP_WIDTH);
    o.Sp().Int(rows);
    o.Nl();
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < MAP_WIDTH; ++x) {
            const MapSquare& sq = mapGrid[y][x];
            const int32_t type = sq.type >= 0 && sq.type < MAP_SQUARE_TYPES ? sq.type : 0;
            o.Str(squareTypes[type].name);
            o.Sp().Fixed(sq.height, 2);
            o.Sp().Fixed(sq.r, 1);
            o.Sp().Fixed(sq.g, 1);
            o.Sp().Fixed(sq.b, 1);
            o.Nl();
        }

    o.Str("OBJ ");
    o.Int(levelState.objectCount);
    o.Nl();
    for (int32_t i = 0; i < levelState.objectCount; ++i) {
        const LevelObject& ob = levelState.objects[i];
        o.Str(SCN_KindName(ob.kind));
        o.Sp().Int(ob.x);
        o.Sp().Int(ob.y);
        for (float v : {ob.offX, ob.offY, ob.offZ, ob.scale, ob.rotX, ob.rotZ}) o.Sp().General(v);
        o.Sp().Int(ob.colour.r);
        o.Sp().Int(ob.colour.g);
        o.Sp().Int(ob.colour.b);
        o.Nl();
    }

    o.Str("DECAL ");
    o.Int(levelState.decalCount);
    o.Nl();
    for (int32_t i = 0; i < levelState.decalCount; ++i) {
        const LevelDecal& d = levelState.decals[i];
        o.Str(MTL_Get(d.material)->name);
        for (int32_t v : {d.x0, d.y0, d.x1, d.y1, d.orientation}) o.Sp().Int(v);
        for (float v : {d.r, d.g, d.b, d.a}) o.Sp().Fixed(v, 1);
        o.Nl();
    }
    o.Str("END\n");
}

void BLK_Save(Out& o) {
    for (int32_t i = 0; i < levelState.blockCount; ++i) {
        const Block& b = blockPool[i];
        if (b.shape <= 0) continue;
        o.Str(blockShapes[b.shape].name);
        o.Sp().Str(blockTypes[b.type].name);
        o.Sp().Int(b.x);
        o.Sp().Int(b.y);
        o.Sp().Int(b.colour.r);
        o.Sp().Int(b.colour.g);
        o.Sp().Int(b.colour.b);
        o.Nl();
    }
    o.Str("END\n");
}

void SPAWN_Save(Out& o) {
    for (int32_t i = 0; i < spawnerTable.count; ++i) {
        const Spawner& sp = spawnerTable.spawners[i];
        if (sp.type <= 0) continue;
        o.Str(baddieTypes[sp.type].name);
        o.Sp().Int(sp.x);
        o.Sp().Int(sp.y);
        o.Sp().Fixed(sp.rotation, 6);
        o.Sp().Fixed(sp.scale, 6);
        o.Nl();
        if (sp.pointCount > 0) {
            o.Str("PATH ");
            o.Int(sp.pointCount);
            for (int32_t p = 0; p < sp.pointCount; ++p) {
                o.Sp().Int(sp.points[p].dx);
                o.Sp().Int(sp.points[p].dy);
            }
            o.Nl();
        }
        if (sp.count > 1) {
            o.Str("CNT ");
            o.Int(sp.count);
            o.Nl();
        }
    }
    o.Str("END\n");
}

void MRK_Write(Out& o) {
    for (int32_t i = 0; i < levelState.markCount; ++i) {
        o.Str(MRK_KindName(levelState.marks[i].kind));
        o.Sp().Int(levelState.marks[i].row);
        o.Nl();
    }
    o.Str("END\n");
}

std::string LevelText() {
    Out o;
    WriteFirstPart(o);
    BLK_Save(o);
    SPAWN_Save(o);
    MRK_Write(o);
    return o.s;
}

// "Levels/<name>.lev" of the data folder, or empty when the name may not
// become a file name: no folders, no way out of "Levels".
std::u16string LevelFileName(const char* name) {
    if (!name || !*name || std::strpbrk(name, "/\\:") || name[0] == '.') return {};
    std::u16string file = u"Levels/";
    for (const char* c = name; *c; ++c) file += (char16_t)(unsigned char)*c;
    return file + u".lev";
}

// The editor's saved level of that name, when the name is one the editor
// could have saved and the file is there; else empty.
std::u16string SavedLevelFile(const char* name) {
    std::u16string file = LevelFileName(name);
    if (file.empty()) {
        LOG_Write("LEV_Load : Refused the level name (%s)", name);
        return {};
    }
    return FILE_Exists(appPaths.dataDir, file.c_str()) ? file : std::u16string();
}

}  // namespace

bool LEV_ReadText(const char* text, size_t size) {
    MAP_Clear();
    // The stage bonus reads these: a load that stops early must not leave the
    // previous level's counts behind.
    levelState.blocksDestructible = 0;
    levelState.blocksDestroyed = 0;
    baddieState.spawned = 0;
    baddieState.killed = 0;
    if (!text) return false;
    for (int i = 0; i < 5; ++i) levelState.textureNumbers[i] = i == 1 ? 2 : 1;
    LevelScanner s(text, size);
    FirstPart part;
    const bool whole = ReadFirstPart(s, part);
    if (part.refused) {
        MAP_Clear();
        return false;
    }
    // Not a level at all (empty, another kind of text, a map that never
    // comes), or a map broken by a bad word: nothing of it is played.
    if (part.mapRows == 0 || part.badMap) {
        LOG_Write(part.badMap ? "LEV_Read : reading stopped at a bad word inside MAP; the level is not loaded"
                              : "LEV_Read : no map row was read; the level is not loaded");
        MAP_Clear();
        return false;
    }
    MAP_CalcNormals(0, MAP_HEIGHT);
    if (whole && BLK_Load(s) && SPAWN_Load(s)) MRK_Read(s);
    MAP_ApplyTextures();
    return true;
}

bool LEV_Read(const char16_t* path) {
    int32_t size = 0;
    char* text = (char*)FILE_Load(path, nullptr, &size);
    if (!text) {
        MAP_Clear();
        return false;
    }
    const bool ok = LEV_ReadText(text, (size_t)size);
    MEM_Free(text, "LEV_Read");
    return ok;
}

bool LEV_Load(const char* levelNameArg) {
    if (!levelNameArg) return false;
    // A copy first: the name may be the current level name itself.
    char name[sizeof levelState.levelName];
    std::snprintf(name, sizeof name, "%s", levelNameArg);
    if (strcasecmp(name, "TESTPLAY") != 0) std::memcpy(levelState.levelName, name, sizeof name);
    char cid[4 + sizeof name];
    std::snprintf(cid, sizeof cid, "LEV_%s", name);
    // The archives win; a name they lack is looked for among the editor's
    // saved levels. A level found nowhere leaves the map as it was.
    char* data = LMO_LoadCID(cid, false);
    const std::u16string saved = data ? std::u16string() : SavedLevelFile(name);
    if (!data && saved.empty()) {
        LOG_Write("LEV_Load : Could not find the level (%s)", cid);
        return false;
    }
    if (!data) return LEV_Read(FILE_MakePath(appPaths.dataDir, saved.c_str()));
    if (!FILE_Save(appPaths.dataDir, u"data.bin", data, lmoCurrentEntry.size)) {
        APP_FatalError("Unable to open temporary file.");
        return false;
    }
    const bool ok = LEV_Read(FILE_MakePath(appPaths.dataDir, u"data.bin"));
    FILE_Delete(appPaths.dataDir, u"data.bin");
    return ok;
}

bool LEV_WriteText(FILE* f) {
    const std::string text = LevelText();
    return f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

int32_t LEV_Save(const char* name) {
    const std::u16string file = LevelFileName(name);
    if (file.empty()) {
        LOG_Write("LEV_Save : Refused the level name (%s)", name ? name : "");
        return 0;
    }
    FILE_CreateDir(appPaths.dataDir, u"Levels");
    const std::string text = LevelText();
    return FILE_Save(appPaths.dataDir, file.c_str(), text.data(), (int32_t)text.size()) ? 1 : 0;
}
