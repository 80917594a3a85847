// The content build: runs every generator, adds the hand-written entries of
// data/, and writes the game archive and the fuzz seeds.
//
//   tsv_content CONTENT_DIR OUT_ARCHIVE SEEDS_DIR
//
// The output depends only on the sources: generators run in name order, data
// files in path order, and every byte of the archive is defined.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/archive_writer.h"
#include "lib/registry.h"

namespace fs = std::filesystem;

std::vector<ContentGeneratorEntry>& ContentGenerators() {
    static std::vector<ContentGeneratorEntry> generators;
    return generators;
}

namespace {

// Every regular file under data/, in path order; hidden files are skipped.
bool ListDataFiles(const fs::path& dataDir, std::vector<fs::path>* files, std::string* why) {
    std::error_code ec;
    if (!fs::exists(dataDir, ec)) return true;
    for (fs::recursive_directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files->push_back(it->path());
    }
    if (ec) {
        *why = "cannot list " + dataDir.string() + ": " + ec.message();
        return false;
    }
    std::sort(files->begin(), files->end(),
              [](const fs::path& a, const fs::path& b) { return a.generic_string() < b.generic_string(); });
    return true;
}

bool ReadFile(const fs::path& path, std::vector<uint8_t>* bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    bytes->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "tsv_content: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CONTENT_DIR OUT_ARCHIVE SEEDS_DIR\n", argv[0]);
        return 2;
    }
    const fs::path contentDir = argv[1], outArchive = argv[2], seedsDir = argv[3];

    ArchiveWriter writer;

    // Data files are read first, so that two files with one CID fail the
    // build before any generator runs.
    std::vector<fs::path> files;
    std::string why;
    if (!ListDataFiles(contentDir / "data", &files, &why)) return Fail(why);
    ArchiveWriter dataFiles;
    for (const fs::path& file : files) {
        std::vector<uint8_t> bytes;
        if (!ReadFile(file, &bytes)) return Fail("cannot read " + file.string());
        dataFiles.SetSource(fs::relative(file, contentDir).generic_string());
        dataFiles.Add(file.stem().string(), std::move(bytes));
    }
    if (!dataFiles.Errors().empty()) {
        for (const std::string& e : dataFiles.Errors()) std::fprintf(stderr, "tsv_content: %s\n", e.c_str());
        return 1;
    }

    std::vector<ContentGeneratorEntry> generators = ContentGenerators();
    std::sort(generators.begin(), generators.end(),
              [](const ContentGeneratorEntry& a, const ContentGeneratorEntry& b) {
                  return std::string(a.name) < std::string(b.name);
              });
    for (const ContentGeneratorEntry& g : generators) {
        writer.SetSource(std::string("generator ") + g.name);
        g.run(writer);
    }

    // Generated entries first, then the data files in path order.
    for (size_t i = 0; i < dataFiles.Entries().size(); ++i) {
        writer.SetSource(dataFiles.Sources()[i]);
        writer.Add(dataFiles.Entries()[i].cid, dataFiles.Entries()[i].data);
    }

    if (!writer.Errors().empty()) {
        for (const std::string& e : writer.Errors()) std::fprintf(stderr, "tsv_content: %s\n", e.c_str());
        return 1;
    }

    std::vector<uint8_t> archive;
    if (!writer.Build(&archive, &why)) return Fail(why);
    if (!CONTENT_WriteSeeds(seedsDir, writer.Entries(), archive, outArchive.filename().string(), &why))
        return Fail(why);
    if (!CONTENT_WriteFile(outArchive, archive, &why)) return Fail(why);
    std::printf("tsv_content: %zu entries, %zu bytes -> %s\n", writer.Entries().size(), archive.size(),
                outArchive.string().c_str());
    return 0;
}
