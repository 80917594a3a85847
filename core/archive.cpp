/*
 * Opens the archives of the install folder, indexes their entries by CID and hands out entry data
 * as memory buffers or read-only streams. LMO_FindArchives starts afresh and passes each file to
 * LMO_OpenArchive, which checks it before its CIDs become findable. Lookups by CID alone then go
 * through one index, and loads put their result in the single shared lmoCurrentEntry, replacing
 * what was there. A buffer loaded without keep therefore lives only until the next load, release
 * or stream opening.
 */
#include "core/archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/appwindow.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/token.h"

LMO_Archive lmoArchives[LMO_MAX_ARCHIVES];
int32_t lmoArchiveCount = 0;
LMO_CurrentEntry lmoCurrentEntry;
LMO_Progress lmoProgress;

namespace {

// The first (archive, record) holding each CID, in opening order and then
// record order: the lookup answer of LMO_FindCID without a walk.
struct CidLocation {
    int32_t archive;
    uint32_t entry;
};
// The keys are views into the archives' directory blocks, not copies, so the index must be cleared
// whenever those blocks are freed.
std::unordered_map<std::string_view, CidLocation>& CidIndex() {
    static std::unordered_map<std::string_view, CidLocation> index;
    return index;
}

void SetCurrentCid(const char* cid) { std::snprintf(lmoCurrentEntry.cid, sizeof lmoCurrentEntry.cid, "%s", cid); }

// The system form of a file in the install folder.
std::string InstallPath(const char* name) {
    // An empty folder becomes "./", and an empty name gives the folder itself with its closing
    // slash, which LMO_FindArchives uses as a prefix.
    std::string dir = FILE_SystemPath(appPaths.installDir, nullptr);
    if (dir.empty()) dir.push_back('.');
    if (dir.back() != '/') dir.push_back('/');
    dir.append(name);
    return dir;
}

// Reads exactly size bytes at offset; false on a short read.
bool ReadAt(int fd, void* out, size_t size, uint64_t offset) {
    uint8_t* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        // pread may deliver less than asked, so the loop continues from where it stopped; 0 means
        // the file ended early. The descriptor's own position is never moved.
        const ssize_t n = pread(fd, p, size, (off_t)offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= (size_t)n;
        offset += (uint64_t)n;
    }
    return true;
}

// The game id of an archive: the word after the key "#GAMEID" of its token
// text must be "TSVN" (both in any case).
bool GameIdMatches(const char* text) {
    bool ok = false;
    if (TOK_FindKey(text, "GAMEID")) {
        const char* word = TOK_ReadWord();
        ok = word && strcasecmp(word, "TSVN") == 0;
    }
    TOK_End();  // the text is released next
    return ok;
}

// Only for slots that were opened: an untouched slot is zero-filled, and its fd of 0 would count
// as an open file. Closing the same slot twice does nothing more.
void CloseArchive(LMO_Archive& a) {
    if (a.fd >= 0) close(a.fd);
    a.fd = -1;
    if (a.directory) MEM_Free(a.directory, "LMO_Directory");
    a.directory = nullptr;
    a.entries = nullptr;
    a.entryCount = 0;
}

// A read-only stream over one entry's bytes of an archive file.
struct EntryStream {
    int fd;
    uint64_t start;
    int64_t size;
    int64_t pos;
};

ssize_t EntryStreamRead(void* cookie, char* buf, size_t size) {
    EntryStream* s = static_cast<EntryStream*>(cookie);
    const int64_t left = s->size - s->pos;
    if (left <= 0) return 0;
    // Cut the request at the entry's end: with size 100 and pos 90, a request for 64 bytes reads
    // 10.
    if ((int64_t)size > left) size = (size_t)left;
    ssize_t n;
    do n = pread(s->fd, buf, size, (off_t)(s->start + (uint64_t)s->pos));
    while (n < 0 && errno == EINTR);
    if (n > 0) s->pos += n;
    return n < 0 ? -1 : n;
}

int EntryStreamSeek(void* cookie, off64_t* offset, int whence) {
    EntryStream* s = static_cast<EntryStream*>(cookie);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
    const int64_t target = base + *offset;
    // The end itself is a valid position, from which reads return 0. A refused seek leaves pos
    // unchanged, so pos stays within 0 to size.
    if (target < 0 || target > s->size) return -1;
    s->pos = target;
    *offset = target;
    return 0;
}

// The stream owns both its descriptor and its cookie, so closing it gives up both.
int EntryStreamClose(void* cookie) {
    EntryStream* s = static_cast<EntryStream*>(cookie);
    close(s->fd);
    delete s;
    return 0;
}

}  // namespace

// Unscrambles the header in place, so after success the caller reads plain fields from the same
// bytes. Pass it bytes as they came from the file.
bool LMO_CheckHeader(uint8_t* header) {
    LMO_ScrambleHeader(header);
    if (header[0] != 'L' || header[1] != 'M' || header[2] != 'O') {
        APP_FatalError("LMO file does not match EXE");
        return false;
    }
    return true;
}

// Can be run again: everything from an earlier run is closed and forgotten first, which ends the
// life of all archive and entry pointers handed out. A missing folder yields no names and still
// returns true; the first refused archive stops the search with false.
bool LMO_FindArchives() {
    for (int32_t i = 0; i < lmoArchiveCount; ++i) CloseArchive(lmoArchives[i]);
    lmoArchiveCount = 0;
    CidIndex().clear();
    lmoCurrentEntry = LMO_CurrentEntry();
    lmoProgress = LMO_Progress();

    // Every "*.lmo" of the install folder (the extension in any case), taken
    // in name order so that which archive wins a shared CID does not depend
    // on the file system.
    std::vector<std::string> names;
    const std::string folder = InstallPath("");
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* d = readdir(dir)) {
            const size_t len = std::strlen(d->d_name);
            // A bare ".lmo" has length 4 and is passed over; "a.lmo" has 5 and matches from its
            // second character.
            if (len <= 4 || strcasecmp(d->d_name + len - 4, ".lmo") != 0) continue;
            struct stat st;
            if (stat((folder + d->d_name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            names.emplace_back(d->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = strcasecmp(a.c_str(), b.c_str());
        // Names equal but for case are ordered by their bytes, so "A.lmo" comes before "a.lmo" on
        // each run.
        return c != 0 ? c < 0 : a < b;
    });
    for (const std::string& name : names)
        if (!LMO_OpenArchive(name.c_str())) return false;
    return true;
}

// True means the search may go on, even when this file was skipped; false means it was refused.
// The file's descriptor and directory block belong to this function until they are stored in a
// slot, after which CloseArchive gives them up.
bool LMO_OpenArchive(const char* fileName) {
    if (std::strlen(fileName) >= (size_t)LMO_NAME_SIZE) {
        LOG_Write("LMO : Archive name too long, skipped (%s)", fileName);
        return true;
    }
    const int fd = open(InstallPath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // an archive that cannot be opened is skipped
    struct stat st;
    const uint64_t fileSize = fstat(fd, &st) == 0 ? (uint64_t)st.st_size : 0;

    auto refuse = [fd]() {
        close(fd);
        return false;
    };
    auto damaged = [&](const std::string& why) {
        APP_FatalError("LMO file is damaged : %s : %s", fileName, why.c_str());
        return refuse();
    };

    uint8_t head[LMO_HEADER_SIZE];
    // The header is read alone first, because it tells how large the directory block is.
    if (!ReadAt(fd, head, sizeof head, 0)) return damaged("file is shorter than the archive header");
    if (!LMO_CheckHeader(head)) return refuse();
    LMO_Header header;
    std::memcpy(&header, head, sizeof header);
    std::string why;
    if (!LMO_CheckDirectoryFits(header, fileSize, &why)) return damaged(why);

    if (lmoArchiveCount >= LMO_MAX_ARCHIVES) {
        APP_FatalError("LMO : Too many LMO files found !");
        return refuse();
    }

    uint8_t* block = static_cast<uint8_t*>(MEM_Alloc((int32_t)header.dirSize, "LMO_Directory"));
    if (!block) return refuse();
    if (!ReadAt(fd, block, header.dirSize, 0)) {
        MEM_Free(block, "LMO_Directory");
        return damaged("directory cut short");
    }
    // The block was read from offset 0 and holds its own scrambled copy of the header, so it is
    // unscrambled and checked as well.
    if (!LMO_CheckHeader(block)) {
        MEM_Free(block, "LMO_Directory");
        return refuse();
    }
    LMO_Entry* entries = reinterpret_cast<LMO_Entry*>(block + LMO_HEADER_SIZE);
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        if (!LMO_CheckEntry(entries[i], fileSize, &why)) {
            MEM_Free(block, "LMO_Directory");
            return damaged(why);
        }
        // LMO_LoadEntry refuses an entry marked as loaded, so the value stored in the file must
        // not survive.
        entries[i].loaded = 0;
    }

    const int32_t index = lmoArchiveCount;
    LMO_Archive& a = lmoArchives[index];
    std::snprintf(a.name, sizeof a.name, "%s", fileName);
    a.directory = block;
    a.entries = entries;
    a.entryCount = header.entryCount;
    a.fileSize = fileSize;
    a.fd = fd;
    a.isMain = 0;

    // The game-id check loads from this archive alone; it is not yet counted,
    // so look its entry up directly.
    lmoArchiveCount = index + 1;
    // Loaded without keep, so the text stays with lmoCurrentEntry, the release below frees it, and
    // the entry can be loaded again later.
    const char* text = LMO_LoadFromArchive("TXT_GAMEID", &a, false);
    const bool idOk = text && GameIdMatches(text);
    LMO_ReleaseBuffer();
    if (!idOk) {
        // Give the slot back. Its CIDs are not in the index yet, so nothing there points into the
        // block being freed.
        lmoArchiveCount = index;
        CloseArchive(a);
        APP_InvalidResources("Invalid LMO Files Found : LM89");
        return false;
    }

    a.isMain = strcasecmp(fileName, (std::string(APP_PRODUCT_NAME) + ".lmo").c_str()) == 0;
    // Added rather than assigned, since two files whose names differ only in case both count as
    // main.
    if (a.isMain) lmoProgress.total += (int32_t)a.entryCount;
    // Earlier archives keep the CIDs they hold.
    for (uint32_t i = 0; i < a.entryCount; ++i)
        CidIndex().try_emplace(std::string_view(a.entries[i].cid), CidLocation{index, i});
    return true;
}

// The match is exact, including case. Either output may be null, and neither is written when
// nothing is found. The pointers hold until LMO_FindArchives runs again.
bool LMO_FindCID(const char* cid, LMO_Archive** archive, LMO_Entry** entry) {
    if (!cid) return false;
    const auto it = CidIndex().find(std::string_view(cid));
    if (it == CidIndex().end()) return false;
    if (archive) *archive = &lmoArchives[it->second.archive];
    if (entry) *entry = &lmoArchives[it->second.archive].entries[it->second.entry];
    return true;
}

bool LMO_Exists(const char* cid) { return LMO_FindCID(cid, nullptr, nullptr); }

// Releases the previous buffer before anything can fail, so an earlier unkept pointer is dead even
// if this returns null. With keep, the caller owns the new buffer and must free it.
char* LMO_LoadEntry(LMO_Archive* archive, LMO_Entry* entry, bool keep) {
    LMO_ReleaseBuffer();
    if (entry->loaded) return nullptr;  // a kept entry loads once
    SetCurrentCid(entry->cid);
    lmoCurrentEntry.keep = keep;
    if (archive->fd < 0) {
        archive->fd = open(InstallPath(archive->name).c_str(), O_RDONLY | O_CLOEXEC);
        if (archive->fd < 0) return nullptr;
    }
    // One byte more than the data, for the closing zero that lets text entries be read as strings.
    char* buffer = static_cast<char*>(MEM_Alloc(entry->size + 1, entry->cid));
    if (!buffer) return nullptr;
    if (!ReadAt(archive->fd, buffer, (size_t)entry->size, entry->offset)) {
        // The file changed under the game since it was opened.
        LOG_Write("LMO : Could not read %s from %s", entry->cid, archive->name);
        // The buffer is not in lmoCurrentEntry yet, so LMO_ReleaseBuffer would not free it.
        MEM_Free(buffer, entry->cid);
        return nullptr;
    }
    buffer[entry->size] = 0;
    lmoCurrentEntry.buffer = buffer;
    lmoCurrentEntry.size = entry->size;
    // Marked only after a complete read, so a failed load can be tried again.
    if (keep) entry->loaded = 1;
    return buffer;
}

char* LMO_LoadCID(const char* cid, bool keep) {
    LMO_Archive* archive;
    LMO_Entry* entry;
    if (!LMO_FindCID(cid, &archive, &entry)) return nullptr;
    return LMO_LoadEntry(archive, entry, keep);
}

// Walks one archive's records instead of the index, where an earlier archive holding the same CID
// would win. The game-id check depends on this.
char* LMO_LoadFromArchive(const char* cid, LMO_Archive* archive, bool keep) {
    if (!cid) return nullptr;
    for (uint32_t i = 0; i < archive->entryCount; ++i)
        if (std::strcmp(archive->entries[i].cid, cid) == 0) return LMO_LoadEntry(archive, &archive->entries[i], keep);
    return nullptr;
}

// Lets a kept entry load again. It frees nothing: the old buffer remains its owner's to release.
void LMO_ResetCID(const char* cid) {
    LMO_Entry* entry;
    if (LMO_FindCID(cid, nullptr, &entry)) entry->loaded = 0;
}

void LMO_ReleaseBuffer() {
    // The free needs the entry's CID as its tag, so it comes before the name is reset. A kept
    // buffer is only forgotten here. Calling this with nothing loaded is harmless.
    if (lmoCurrentEntry.buffer && !lmoCurrentEntry.keep) MEM_Free(lmoCurrentEntry.buffer, lmoCurrentEntry.cid);
    SetCurrentCid("CID_NULL");
    lmoCurrentEntry.buffer = nullptr;
    lmoCurrentEntry.size = 0;
    lmoCurrentEntry.keep = 0;
}

FILE* LMO_OpenCID(const char* cid, const char* mode) {
    // Only reading: any mode that could write into an archive is refused.
    if (!mode || (mode[0] != 'r' && mode[0] != 'R') || std::strchr(mode, '+')) {
        APP_FatalError("LMO_OpenCID used with illegal permissions : %s", mode ? mode : "(null)");
        return nullptr;
    }
    LMO_Archive* archive;
    LMO_Entry* entry;
    if (!LMO_FindCID(cid, &archive, &entry)) {
        LOG_Write("LMO_OpenCID : Could Not Find The CID (%s)", cid ? cid : "");
        return nullptr;
    }
    // The stream gets its own descriptor, because closing the stream closes it and the archive's
    // must stay open for loads.
    const int fd = open(InstallPath(archive->name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LOG_Write("LMO_OpenCID : Could Load The Lmo (%s)", archive->name);
        return nullptr;
    }
    EntryStream* s = new EntryStream{fd, entry->offset, entry->size, 0};
    // The null entry is the write function: the stream has none.
    const cookie_io_functions_t io = {EntryStreamRead, nullptr, EntryStreamSeek, EntryStreamClose};
    FILE* stream = fopencookie(s, "r", io);
    if (!stream) {
        // No stream took over the cookie, so it and its descriptor are released by hand.
        EntryStreamClose(s);
        LOG_Write("LMO_OpenCID : Could Load The Lmo (%s)", archive->name);
        return nullptr;
    }
    // The entry loaded before (a page picture, not kept) is released here: the
    // stream replaces it as the current entry, and nothing would free it later.
    LMO_ReleaseBuffer();
    // Only the size is published; the current entry has no buffer and keeps the name "CID_NULL"
    // while streaming.
    lmoCurrentEntry.size = entry->size;
    return stream;
}
