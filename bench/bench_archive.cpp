// The bulk load of a large archive (4000 entries, about 40 MB, every kind of
// the loader table) beside reading the same file whole. "vs_read" is the
// ratio of the two times: what the directory walks, lookups, allocations and
// per-entry reads cost above the bytes themselves.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/loaders.h"
#include "core/archive.h"
#include "core/files.h"
#include "core/memory.h"

namespace {

constexpr int kEntries = 4000;
constexpr size_t kEntrySize = 10000;
std::string g_dir;

// Takes the place of the real loaders so that only the archive work is timed. Entries marked keep
// hand over their buffer, which would otherwise pile up with each run.
void FreeKeptLoader() {
    if (lmoCurrentEntry.keep) MEM_Free(lmoCurrentEntry.buffer, lmoCurrentEntry.cid);
}

// Runs once per process, with g_dir as the guard, so both benchmarks read the same file. Any
// failure it checks for aborts, since no figure would mean anything.
void Setup() {
    if (!g_dir.empty()) return;
    char tmpl[] = "/tmp/tsv_bench_archive_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_dir = tmpl;
    std::atexit([] {
        // The file goes first because rmdir removes only an empty folder.
        std::remove((g_dir + "/Tessavon.lmo").c_str());
        rmdir(g_dir.c_str());
    });
    const char* kinds[] = {"TEX", "MTL", "SND", "OGG", "TXT", "PAN", "BFM", "LEV", "PAG", "PFX"};
    std::vector<LMO_SourceEntry> entries;
    entries.push_back({"TXT_GAMEID", {'#', 'G', 'A', 'M', 'E', 'I', 'D', ' ', 'T', 'S', 'V', 'N'}});
    for (int i = 0; i < kEntries; ++i) {
        char cid[32];
        std::snprintf(cid, sizeof cid, "%s_ENTRY%05d", kinds[i % 10], i);
        entries.push_back({cid, std::vector<uint8_t>(kEntrySize, (uint8_t)i)});
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!LMO_BuildArchive(entries, &bytes, &why)) std::abort();
    FILE* f = std::fopen((g_dir + "/Tessavon.lmo").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    size_t i = 0;
    // Widens the path byte by byte, which is right for the plain ASCII path made above.
    for (; i < g_dir.size(); ++i) appPaths.installDir[i] = (char16_t)(uint8_t)g_dir[i];
    appPaths.installDir[i] = 0;
    // The table ends at a null prefix. Rows without a loader stay without one, and the "-M-" row
    // keeps its own.
    for (LMO_FileType& row : lmoFileTypes) {
        if (!row.prefix) break;
        if (row.loader && std::strcmp(row.prefix, "-M-") != 0) row.loader = FreeKeptLoader;
    }
    LMO_AddFileType("PFX", FreeKeptLoader, true);
    if (!LMO_FindArchives()) std::abort();
}

// The whole file into one block, as a lower bound for any loader.
size_t ReadWhole() {
    FILE* f = std::fopen((g_dir + "/Tessavon.lmo").c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    static std::vector<char> block;  // one block, so only the reading is timed
    block.resize(size);
    const size_t n = std::fread(block.data(), 1, block.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(block.data());
    return n;
}

// Clears the loaded marks and the progress figures first, so that each run does the full load
// again instead of starting from the finished state of the last one.
void LoadAllOnce() {
    for (uint32_t i = 0; i < lmoArchives[0].entryCount; ++i) lmoArchives[0].entries[i].loaded = 0;
    lmoProgress.counter = 0;
    lmoProgress.lastFraction = 0;
    if (!LMO_LoadAll()) std::abort();
}

// Wall time divided by runs, which must not be 0.
double MeanSeconds(void (*fn)(), int runs) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
}

void BM_ReadWholeFile(benchmark::State& state) {
    Setup();
    size_t bytes = 0;
    for (auto _ : state) bytes += ReadWhole();
    state.SetBytesProcessed((int64_t)bytes);
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

void BM_LoadAll(benchmark::State& state) {
    Setup();
    // Both means are taken before the timed loop, five runs each, so the ratio does not depend on
    // the iteration count. Loading in 30 ms against reading in 20 ms would give 1.5.
    const double read = MeanSeconds([] { ReadWhole(); }, 5);
    const double load = MeanSeconds(LoadAllOnce, 5);
    for (auto _ : state) LoadAllOnce();
    state.counters["vs_read"] = load / read;
    state.SetItemsProcessed(state.iterations() * kEntries);
    // Counts the payload alone, 4000 x 10000 = 40,000,000 bytes per iteration, without the
    // directory or the TXT_GAMEID entry.
    state.SetBytesProcessed(state.iterations() * (int64_t)(kEntries * kEntrySize));
}
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
