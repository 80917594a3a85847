/*
 * Loads the main archives kind by kind, in the order of a table that pairs a three-letter prefix
 * with a loader. LMO_LoadAll walks the rows and LMO_LoadType goes through the entries for each
 * one; LMO_LoadCID fetches an entry, and the row's loader then passes lmoCurrentEntry on to its
 * module. The loaders take no arguments, so they depend on that shared entry having just been
 * filled. Row order is load order: textures come before the marker row that parses the materials.
 */
#include "app/loaders.h"

#include <strings.h>

#include <cstring>

#include "audio/sound.h"
#include "audio/streams.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/memory.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "render/puppets.h"
#include "render/textures.h"
#include "ui/loading.h"

// The built-in rows; APP_LoadGame appends the particle row at start-up. The
// marker row "-M-" holds the material pass as its loader.
LMO_FileType lmoFileTypes[LMO_FILE_TYPE_ROWS] = {
    {"TEX", LMO_LoadTEX, false}, {"PAG", nullptr, false},     {"MTL", LMO_LoadMTL, true},
    {"SND", LMO_LoadSND, false}, {"OGG", LMO_LoadOGG, true},  {"-M-", MTL_ParseAll, false},
    {"TXT", nullptr, false},     {"VSH", nullptr, false},     {"PAN", LMO_LoadPAN, true},
    {"PUP", LMO_LoadPUP, true},  {"LEV", nullptr, false},     {"BFM", LMO_LoadBFM, true},
};

void LMO_AddFileType(const char* prefix, LMO_Loader loader, bool keep) {
    int32_t i = 0;
    while (i < LMO_FILE_TYPE_ROWS && lmoFileTypes[i].prefix && lmoFileTypes[i].prefix[0]) ++i;
    // Index 38 is the last usable one of the 40, which leaves room for the empty row that ends the
    // table.
    if (i >= LMO_FILE_TYPE_ROWS - 1) {
        APP_FatalError("LMO : Added too many file types.");
        return;
    }
    // The prefix is duplicated, so the caller's string need not outlive the call.
    lmoFileTypes[i] = {MEM_StrDup(prefix), loader, keep};
    lmoFileTypes[i + 1].prefix = nullptr;
}

bool LMO_LoadAll() {
    LOG_Trace("LMO_LoadAll");
    LOAD_OnArchiveStart();
    for (int32_t i = 0; i < LMO_FILE_TYPE_ROWS && lmoFileTypes[i].prefix && lmoFileTypes[i].prefix[0]; ++i) {
        const LMO_FileType& row = lmoFileTypes[i];
        if (strcasecmp(row.prefix, "-M-") == 0) {
            // The marker: every material kept so far is parsed, now that its
            // textures exist.
            if (row.loader) row.loader();
            continue;
        }
        if (!LMO_LoadType(row.prefix, row.loader, row.keep)) return false;
    }
    MTL_LogCIDs();
    return true;
}

bool LMO_LoadType(const char* prefix, LMO_Loader loader, bool keep) {
    for (int32_t a = 0; a < lmoArchiveCount; ++a) {
        const LMO_Archive& archive = lmoArchives[a];
        if (!archive.isMain) continue;
        for (uint32_t i = 0; i < archive.entryCount; ++i) {
            const char* cid = archive.entries[i].cid;
            // Only the first three characters are compared, and case matters here, unlike in the
            // marker test.
            if (std::strncmp(cid, prefix, 3) == 0) {
                // Through the lookup: an archive opened earlier can supply the data.
                if (loader && LMO_LoadCID(cid, keep)) loader();
                // Taken before the counter moves, so it covers the entries already finished; a
                // total of 0 gives 0 instead of a division by zero.
                const float fraction = lmoProgress.total > 0 ? (float)lmoProgress.counter / (float)lmoProgress.total : 0.0f;
                ++lmoProgress.counter;
                // Limits redraws to steps of more than 1%. With a total of 150 an entry adds about
                // 0.0067, so every second one reports.
                if (fraction - lmoProgress.lastFraction > 0.01f) {
                    lmoProgress.lastFraction = fraction;
                    LOAD_OnProgress(fraction, false);
                }
            }
            // Tested after each entry, matching or not, so a quit during a long load stops it
            // promptly.
            if (appWindow.quit) return false;
        }
    }
    return true;
}

// ---- The row loaders: each hands the current entry to its module ----

void LMO_LoadTEX() { TEX_Load_MEM(lmoCurrentEntry.cid, lmoCurrentEntry.buffer, lmoCurrentEntry.size); }
void LMO_LoadMTL() { MTL_Load_MEM(lmoCurrentEntry.cid, lmoCurrentEntry.buffer); }
void LMO_LoadSND() { SND_LoadSample(lmoCurrentEntry.cid, lmoCurrentEntry.buffer, lmoCurrentEntry.size); }
void LMO_LoadOGG() { OGG_Register(lmoCurrentEntry.cid, lmoCurrentEntry.buffer, lmoCurrentEntry.size); }
void LMO_LoadPAN() { PAN_Register(lmoCurrentEntry.cid, lmoCurrentEntry.buffer, lmoCurrentEntry.size); }
// Sprite-puppet data is kept but never read.
void LMO_LoadPUP() {}
void LMO_LoadBFM() { MESH_Load(lmoCurrentEntry.cid, lmoCurrentEntry.buffer, lmoCurrentEntry.size); }
