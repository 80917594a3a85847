/*
 * Keeps textures in a fixed table where a row's name is both its lookup key and its in-use mark.
 * Loads by name take the matching row, or a free one if nothing matches, and end in
 * CreateFromFileInMemory, which decodes the bytes, creates the device texture and records its size
 * and alpha. Archive loads first bring the entry into lmoCurrentEntry and pass its buffer on. A
 * row needs its name before its texture is created, because the name selects point or linear
 * filtering.
 */
#include "render/textures.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/archive.h"
#include "core/errors.h"
#include "core/log.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "render/renderstate.h"

TextureSlot textureSlot[TEX_ROWS];

namespace {

struct PointFilterList {
    char names[TEX_POINT_FILTER_MAX][TEX_NAME_SIZE];
    int32_t count;
};
PointFilterList pointFiltered;

void SetName(TextureSlot& slot, const char* name) {
    std::snprintf(slot.name, sizeof slot.name, "%s", name);
}

// Names of the fixed rows 1..97: effects, widgets, fonts, page pictures and
// the numbered temporary rows.
void NameFixedRows() {
    static const char* const kFixed[] = {
        "TEX_NULL",      "TEX_FX_WHITE",  "TEX_FX_GLARE",    "TEX_FX_LENS",     "TEX_FX_THRUST",
        "TEX_FX_RED",    "TEX_FX_GREEN",  "TEX_FX_BLUE",     "TEX_FX_YELLOW",   "TEX_FX_PURPLE",
        "TEX_FX_FIRE",   "TEX_FX_SMOKE",  "TEX_FX_NOISE",    "TEX_ARROWON",     "TEX_ARROWOFF",
        "TEX_BAR",       "TEX_BUTTON",    "TEX_CHECKBOX",    "TEX_FONT_GAME",   "TEX_FONT_GAMEEX",
        "TEX_FONT_ARIAL", "TEX_FONT_ARIALEX",
    };
    static_assert(sizeof kFixed / sizeof kFixed[0] == 22);
    for (int32_t i = 0; i < 22; ++i) SetName(textureSlot[i], kFixed[i]);
    char name[TEX_NAME_SIZE];
    for (int32_t i = 0; i <= 34; ++i) {
        std::snprintf(name, sizeof name, "TEX_T_PAGE%02d", i);
        SetName(textureSlot[22 + i], name);
    }
    // The page rows end at 22 + 34 = 56, so these start at 57 and end at 57 + 40 = 97.
    for (int32_t i = 0; i <= 40; ++i) {
        std::snprintf(name, sizeof name, "TEX_T_%02d", i);
        SetName(textureSlot[57 + i], name);
    }
}

bool ValidRow(TexHandle row) { return row >= 0 && row < TEX_ROWS; }

}  // namespace

// Pointers are dropped without a Release call, so textures still held must be released before this
// runs. Rows from TEX_FIRST_DYNAMIC up are zeroed whole, which empties their names and makes them
// free again.
void TEX_ResetTable() {
    for (TextureSlot& slot : textureSlot) slot.texture = nullptr;
    for (int32_t i = TEX_FIRST_DYNAMIC; i < TEX_ROWS; ++i) textureSlot[i] = TextureSlot{};
    NameFixedRows();
}

TexHandle TEX_Find(const char* cid) {
    // An empty name matches nothing (free rows have empty names).
    if (!cid || !cid[0]) return 0;
    for (int32_t i = 1; i < TEX_ROWS; ++i)
        if (std::strcmp(textureSlot[i].name, cid) == 0) return i;
    return 0;
}

void TEX_Release(TexHandle row) {
    if (!ValidRow(row)) return;
    TextureSlot& slot = textureSlot[row];
    if (slot.texture) {
        // A stage still bound to this row must be re-sent once the row holds
        // a new texture.
        RS_ForgetTexture(row);
        slot.texture->Release();
    }
    // Clearing the name is what lets TEX_FreeSlot hand out a dynamic row again. Size and alpha
    // keep their old values until the next texture is created.
    slot.name[0] = 0;
    slot.texture = nullptr;
}

// Reserves nothing: the same row comes back until the caller names it, as TEX_Load_MEM does at
// once.
TexHandle TEX_FreeSlot() {
    for (int32_t i = TEX_FIRST_DYNAMIC; i < TEX_ROWS; ++i)
        if (!textureSlot[i].name[0]) return i;
    APP_FatalError("Reached Max Textures : DT0");
    return 0;
}

bool TEX_IsPointFiltered(const char* cid) {
    if (!cid) return false;
    for (int32_t i = 0; i < pointFiltered.count; ++i)
        if (strcasecmp(pointFiltered.names[i], cid) == 0) return true;
    return false;
}

// Null, a name already listed in any letter case, and additions to a full list are ignored. The
// list is read when a texture is created, so a name must be added before its texture loads.
void TEX_AddPointFiltered(const char* cid) {
    if (!cid || TEX_IsPointFiltered(cid) || pointFiltered.count >= TEX_POINT_FILTER_MAX) return;
    std::snprintf(pointFiltered.names[pointFiltered.count], TEX_NAME_SIZE, "%s", cid);
    ++pointFiltered.count;
}

void TEX_ClearPointFilteredForTests() { pointFiltered.count = 0; }

TexHandle CreateFromFileInMemory(TexHandle row, const void* data, int32_t size) {
    if (row == 0) return 0;
    if (row < 0 || row >= TEX_ROWS) {
        APP_FatalError("Reached Max Textures : DT0");
        return 0;
    }
    TextureSlot& slot = textureSlot[row];
    // A row that already has a texture keeps it and the new data is ignored, so replacing a
    // picture takes a TEX_Release first.
    if (slot.texture) return row;
    const uint32_t filter = TEX_IsPointFiltered(slot.name) ? D3DTEXF_POINT : D3DTEXF_LINEAR;

    DecodedImage image;
    DevResult hr = IMG_Decode(data, size > 0 ? (size_t)size : 0, &image);
    Dev8Texture* texture = nullptr;
    if (hr == D3D_OK) {
        Dev8* dev = DEV8_Get();
        hr = dev ? dev->CreateTexture(image.View(), filter, &texture) : D3DERR_INVALIDCALL;
    }
    if (DEV_FAILED(hr) || !texture) {
        APP_FatalError("CreateFromFileInMemory : %d : %s", row, APP_DXErrorString(DEV_FAILED(hr) ? hr : DEV_E_FAIL));
        return 0;
    }
    // The row's earlier binding (if any) is stale now.
    RS_ForgetTexture(row);
    slot.texture = texture;
    slot.hasAlpha = !(image.sourceFormat == D3DFMT_R8G8B8 || image.sourceFormat == D3DFMT_X8R8G8B8 ||
                      image.sourceFormat == D3DFMT_DXT1);
    slot.width = (float)image.width;
    slot.height = (float)image.height;
    return row;
}

// After a failed creation the row keeps its name, so a later load of the same cid finds that row
// instead of using up another.
TexHandle TEX_Load_MEM(const char* cid, const void* data, int32_t size) {
    TexHandle row = TEX_Find(cid);
    if (row == 0) {
        row = TEX_FreeSlot();
        if (row == 0) return 0;
        SetName(textureSlot[row], cid ? cid : "");
    }
    return CreateFromFileInMemory(row, data, size);
}

Dev8Texture* TEX_GetTexture(TexHandle row) { return ValidRow(row) ? textureSlot[row].texture : nullptr; }
bool TEX_HasAlpha(TexHandle row) { return ValidRow(row) && textureSlot[row].hasAlpha; }
float TEX_GetWidth(TexHandle row) { return ValidRow(row) ? textureSlot[row].width : 0.0f; }
float TEX_GetHeight(TexHandle row) { return ValidRow(row) ? textureSlot[row].height : 0.0f; }

void LMO_LoadTexture(const char* cid) {
    if (!LMO_LoadCID(cid, false)) return;
    TEX_Load_MEM(cid, lmoCurrentEntry.buffer, lmoCurrentEntry.size);
}

bool LMO_LoadTempTexture(TexHandle row, const char* cid) {
    if (!cid || row <= 0 || row >= TEX_ROWS) return false;
    TextureSlot& slot = textureSlot[row];
    if (slot.texture && strcasecmp(slot.name, cid) == 0) return true;
    LMO_Archive* archive;
    // The entry is found and loaded before the row is released, so a missing or empty entry leaves
    // the old picture in place.
    if (!LMO_FindCID(cid, &archive, nullptr)) return false;
    if (!LMO_LoadFromArchive(cid, archive, false) || lmoCurrentEntry.size == 0) return false;
    LOG_Write("Loading Temporary Texture : %s", cid);
    TEX_Release(row);
    // Written after TEX_Release, which clears it, and before creation, which looks it up in the
    // point-filter list.
    std::snprintf(slot.name, sizeof slot.name, "%s", cid);
    CreateFromFileInMemory(row, lmoCurrentEntry.buffer, lmoCurrentEntry.size);
    return true;
}
