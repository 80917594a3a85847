// fuzz-seeds: LMO
// Any file dropped into the install folder as "*.lmo" is read by the game:
// the format reader, the archive search and check, lookups, loads and entry
// streams must refuse damaged archives without reading outside the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/loaders.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/files.h"
#include "core/lmo_format.h"
#include "core/memory.h"

namespace {
std::string g_dir;
volatile uint32_t g_sink;

// Reads every byte handed to a loader, so that a buffer shorter than its size shows.
void TouchLoader() {
    uint32_t sum = 0;
    for (int32_t i = 0; i <= lmoCurrentEntry.size; ++i) sum += (uint8_t)lmoCurrentEntry.buffer[i];
    g_sink = sum;
    // Kept buffers belong to the loader: this one has no further use for them.
    if (lmoCurrentEntry.keep) MEM_Free(lmoCurrentEntry.buffer, lmoCurrentEntry.cid);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/tsv_fuzz_archive_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_dir = tmpl;
    std::atexit([] {
        std::remove((g_dir + "/Tessavon.lmo").c_str());
        rmdir(g_dir.c_str());
    });
    size_t i = 0;
    for (; i < g_dir.size(); ++i) appPaths.installDir[i] = (char16_t)(uint8_t)g_dir[i];
    appPaths.installDir[i] = 0;
    for (LMO_FileType& row : lmoFileTypes) {
        if (!row.prefix) break;
        row.loader = std::strcmp(row.prefix, "-M-") == 0 ? nullptr : TouchLoader;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<LMO_Entry> entries;
    std::string why;
    LMO_ParseArchive(data, size, &entries, &why);

    const std::string path = g_dir + "/Tessavon.lmo";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    appWindow.quit = 0;
    if (LMO_FindArchives() && lmoArchiveCount > 0) {
        LMO_LoadAll();
        appWindow.quit = 0;
        const LMO_Archive& a = lmoArchives[0];
        for (uint32_t i = 0; i < a.entryCount && i < 64; ++i) {
            const std::string cid = a.entries[i].cid;
            LMO_ResetCID(cid.c_str());
            if (char* buffer = LMO_LoadCID(cid.c_str(), false)) g_sink = (uint8_t)buffer[lmoCurrentEntry.size];
            if (FILE* s = LMO_OpenCID(cid.c_str(), "r")) {
                char chunk[256];
                while (std::fread(chunk, 1, sizeof chunk, s) > 0) {
                }
                std::fclose(s);
            }
        }
    }
    LMO_ReleaseBuffer();
    return 0;
}
