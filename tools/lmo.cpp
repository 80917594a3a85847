// lmo: lists, extracts and packs the game's ".lmo" archives.
//
//   lmo list ARCHIVE             one line per entry: CID, size, offset
//   lmo extract ARCHIVE CID [OUT] writes the entry's data to OUT (default: CID)
//   lmo pack DIR ARCHIVE          packs the files of DIR, each as the CID of its
//                                 name without extension, in name order
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/lmo_format.h"

namespace fs = std::filesystem;

namespace {

// Returns exit status 2 for a wrong command line, so scripts can tell it from the 1 that Fail
// returns for a failed operation.
int Usage() {
    std::fprintf(stderr,
                 "usage: lmo list ARCHIVE\n"
                 "       lmo extract ARCHIVE CID [OUT]\n"
                 "       lmo pack DIR ARCHIVE\n");
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "lmo: %s\n", message.c_str());
    return 1;
}

// Replaces whatever bytes held. An empty file succeeds and leaves an empty vector.
bool ReadAll(const fs::path& path, std::vector<uint8_t>* bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    bytes->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

bool WriteAll(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(data), (std::streamsize)size);
    // Closing flushes what is still buffered, so a write that fails only then, as on a full disk,
    // is seen in the stream state returned below.
    f.close();
    return (bool)f;
}

// Entries describe positions inside bytes, so the caller keeps both together. On failure why holds
// a message that names the archive, ready for Fail.
bool LoadArchive(const char* path, std::vector<uint8_t>* bytes, std::vector<LMO_Entry>* entries, std::string* why) {
    if (!ReadAll(path, bytes)) {
        *why = std::string("cannot read ") + path;
        return false;
    }
    if (!LMO_ParseArchive(bytes->data(), bytes->size(), entries, why)) {
        *why = std::string(path) + ": " + *why;
        return false;
    }
    return true;
}

int List(const char* archive) {
    std::vector<uint8_t> bytes;
    std::vector<LMO_Entry> entries;
    std::string why;
    // The whole archive is parsed before the first line is printed, so a bad archive gives an
    // error and no partial list.
    if (!LoadArchive(archive, &bytes, &entries, &why)) return Fail(why);
    for (const LMO_Entry& e : entries) std::printf("%-31s %10d %10u\n", e.cid, e.size, e.offset);
    return 0;
}

int Extract(const char* archive, const char* cid, const char* out) {
    std::vector<uint8_t> bytes;
    std::vector<LMO_Entry> entries;
    std::string why;
    if (!LoadArchive(archive, &bytes, &entries, &why)) return Fail(why);
    // The first record holding the CID, as the game looks it up.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const LMO_Entry& e) { return std::strcmp(e.cid, cid) == 0; });
    // The match is exact, including upper and lower case.
    if (it == entries.end()) return Fail(std::string("no entry ") + cid + " in " + archive);
    std::string target = out ? out : cid;
    // Applies only when the CID doubles as the file name: "a/b" or ".x" is refused, while an
    // explicit OUT is used as given.
    if (!out && (target.find('/') != std::string::npos || target[0] == '.'))
        return Fail(std::string("CID ") + cid + " is not a safe file name; give OUT");
    // The offset counts from the start of the archive, and its range is not checked again here;
    // that relies on LMO_ParseArchive having accepted the entry.
    if (!WriteAll(target, bytes.data() + it->offset, (size_t)it->size)) return Fail("cannot write " + target);
    return 0;
}

int Pack(const char* dir, const char* archive) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With ec passed in, a directory that cannot be opened gives an empty loop instead of an
    // exception, and the check after the loop reports it.
    for (const fs::directory_entry& d : fs::directory_iterator(dir, ec)) {
        const std::string name = d.path().filename().string();
        // Subdirectories are not entered, and names starting with a dot are left out.
        if (d.is_regular_file() && !name.empty() && name[0] != '.') files.push_back(d.path());
    }
    if (ec) return Fail(std::string("cannot list ") + dir + ": " + ec.message());
    // Directory order is unspecified; sorting makes the same files always pack in the same order.
    std::sort(files.begin(), files.end());
    std::vector<LMO_SourceEntry> entries;
    for (const fs::path& f : files) {
        LMO_SourceEntry e;
        // Only the last extension goes: "a.b.png" becomes "a.b". Files "a.png" and "a.txt" would
        // both become "a".
        e.cid = f.stem().string();
        if (!ReadAll(f, &e.data)) return Fail("cannot read " + f.string());
        entries.push_back(std::move(e));
    }
    std::vector<uint8_t> out;
    std::string why;
    // The archive is built completely in memory first, so a failure up to here leaves an existing
    // ARCHIVE file untouched.
    if (!LMO_BuildArchive(entries, &out, &why)) return Fail(why);
    if (!WriteAll(archive, out.data(), out.size())) return Fail(std::string("cannot write ") + archive);
    std::printf("%zu entries, %zu bytes\n", entries.size(), out.size());
    return 0;
}

}  // namespace

// The counts include the program name and the command, so "extract" takes 4 or 5. An unknown
// command or a wrong count ends in the usage text.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string cmd = argv[1];
    if (cmd == "list" && argc == 3) return List(argv[2]);
    if (cmd == "extract" && (argc == 4 || argc == 5)) return Extract(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (cmd == "pack" && argc == 4) return Pack(argv[2], argv[3]);
    return Usage();
}
