/*
 * Collects named entries, packs them into one archive and writes both entries and archive to disk
 * as seed files. A refused entry leaves a message in errors_ and is not kept, so one run can
 * gather several errors. Seed writing first empties the old seed folders, then sends every file
 * through CONTENT_WriteFile and stops at the first failed write, with the reason in *why.
 */
#include "lib/archive_writer.h"

#include <cctype>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

void ArchiveWriter::Add(const std::string& cid, std::vector<uint8_t> bytes) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].cid == cid) {
            errors_.push_back("CID " + cid + " from " + source_ + " is already made by " + sources_[i]);
            return;
        }
    }
    if (cid.empty() || cid.size() >= LMO_CID_SIZE) {
        errors_.push_back("CID \"" + cid + "\" from " + source_ + " is not 1 to 31 characters");
        return;
    }
    // CIDs also name seed files: printable, no path separators, no leading dot.
    for (char c : cid) {
        // Bytes above 127 are refused whether char is signed or not: negative values fall under
        // the first test, large ones under the second.
        if (c <= ' ' || c > '~' || c == '/' || c == '\\') {
            errors_.push_back("CID \"" + cid + "\" from " + source_ + " has a character CIDs cannot hold");
            return;
        }
    }
    if (cid[0] == '.') {
        errors_.push_back("CID \"" + cid + "\" from " + source_ + " starts with a dot");
        return;
    }
    // entries_ and sources_ grow together, because the duplicate check uses an entry's index to
    // find its source.
    entries_.push_back({cid, std::move(bytes)});
    sources_.push_back(source_);
}

bool ArchiveWriter::Build(std::vector<uint8_t>* out, std::string* why) const {
    return LMO_BuildArchive(entries_, out, why);
}

bool CONTENT_WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* why) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // The bytes go to a temporary file beside the target, so a failed write leaves the old file
    // untouched.
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            *why = "cannot write " + tmp.string();
            return false;
        }
        f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        // Closing flushes the buffer, so the check after it also catches errors that appear only
        // then, such as a full disk.
        f.close();
        if (!f) {
            *why = "cannot write " + tmp.string();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        *why = "cannot rename " + tmp.string() + " to " + path.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

namespace {
// Seed folders are named by three capital letters (entry kinds) or "LMO".
bool IsSeedFolderName(const std::string& name) {
    if (name.size() != 3) return false;
    for (char c : name)
        if (!std::isupper((unsigned char)c) && !std::isdigit((unsigned char)c)) return false;
    return true;
}
}  // namespace

bool CONTENT_WriteSeeds(const fs::path& seeds, const std::vector<LMO_SourceEntry>& entries,
                        const std::vector<uint8_t>& archive, const std::string& archiveName, std::string* why) {
    std::error_code ec;
    // Clear only what an earlier build wrote: the files of the seed folders.
    if (fs::is_directory(seeds, ec)) {
        for (const fs::directory_entry& d : fs::directory_iterator(seeds, ec)) {
            // Folders with other names, such as "Tex" or "notes", keep their files.
            if (!d.is_directory() || !IsSeedFolderName(d.path().filename().string())) continue;
            for (const fs::directory_entry& f : fs::directory_iterator(d.path(), ec))
                if (f.is_regular_file()) fs::remove(f.path(), ec);
        }
    }
    for (const LMO_SourceEntry& e : entries) {
        // The first three characters choose the folder: TEX_MAP goes to TEX/TEX_MAP.
        const std::string kind = e.cid.substr(0, 3);
        if (!CONTENT_WriteFile(seeds / kind / e.cid, e.data, why)) return false;
    }
    return CONTENT_WriteFile(seeds / "LMO" / archiveName, archive, why);
}
