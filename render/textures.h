// The texture table: every texture of the game lives in one row of a fixed
// table of 609 rows, and the row number is the texture handle used by
// materials, quads, widgets, text and pages. Rows 1-97 carry names fixed in
// the program; other TEX_ entries take a free row from 353-608.
#pragma once
#include <cstdint>

class Dev8Texture;

// A texture handle: a row of the table. 0 means no texture (binds white).
using TexHandle = int32_t;

inline constexpr int32_t TEX_ROWS = 609;
inline constexpr int32_t TEX_FIRST_DYNAMIC = 353;
inline constexpr int32_t TEX_NAME_SIZE = 32;
inline constexpr int32_t TEX_POINT_FILTER_MAX = 100;

struct TextureSlot {
    char name[TEX_NAME_SIZE];   // the CID, empty = free
    Dev8Texture* texture;       // the created texture, or null
    uint8_t hasAlpha;           // false only for 24-bit and 32-bit-without-alpha sources
    float width;                // source image size in pixels
    float height;
};

// The table (row = handle). Code outside this module reads it; the archive's
// temporary-texture loader renames rows.
extern TextureSlot textureSlot[TEX_ROWS];

void TEX_ResetTable();
// The first row 1..608 named exactly cid (case-sensitive); 0 when none or cid is empty.
TexHandle TEX_Find(const char* cid);
// Releases a row's texture and frees the row's name.
void TEX_Release(TexHandle row);
// The first row 353..608 with an empty name; fatal "Reached Max Textures : DT0" and 0 when none.
TexHandle TEX_FreeSlot();
bool TEX_IsPointFiltered(const char* cid);
void TEX_AddPointFiltered(const char* cid);
// Tests: empties the point-filter list, which start-up fills once per run.
void TEX_ClearPointFilteredForTests();
// Creates a row's texture from a whole PNG or JPEG file held in memory.
// Returns the row, or 0 on failure (fatal report).
TexHandle CreateFromFileInMemory(TexHandle row, const void* data, int32_t size);
// Loader of TEX_ archive entries.
TexHandle TEX_Load_MEM(const char* cid, const void* data, int32_t size);

// Readers of a row (safe for any handle; out-of-range rows read as empty).
Dev8Texture* TEX_GetTexture(TexHandle row);
bool TEX_HasAlpha(TexHandle row);
float TEX_GetWidth(TexHandle row);
float TEX_GetHeight(TexHandle row);

// Textures straight from the archives: an entry loaded into the row of its
// name, and a picture loaded into a given row unless that row already holds it.
void LMO_LoadTexture(const char* cid);
bool LMO_LoadTempTexture(TexHandle row, const char* cid);
