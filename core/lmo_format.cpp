/*
 * Builds and reads whole archives in memory, testing the numbers before they are used.
 * LMO_BuildArchive checks all entries, then lays out header, directory and data and scrambles the
 * header alone. LMO_ParseArchive goes the other way: header, directory size and each record must
 * pass in turn before the list is handed over. Both rely on the same record layout, so a change on
 * one side needs its match on the other.
 */
#include "core/lmo_format.h"

#include <bit>
#include <cstring>
#include <set>

static_assert(std::endian::native == std::endian::little, "archive records are read in place as little-endian");

void LMO_ScrambleHeader(uint8_t* header) {
    for (uint32_t i = 0; i < LMO_HEADER_SIZE; ++i) header[i] ^= LMO_HEADER_KEY[i % 8];
}

bool LMO_HeaderMagicOk(const LMO_Header& header) {
    return header.magic[0] == 'L' && header.magic[1] == 'M' && header.magic[2] == 'O';
}

bool LMO_CheckDirectoryFits(const LMO_Header& header, uint64_t fileSize, std::string* why) {
    // Computed in 64 bits so that a huge entryCount cannot wrap to a small size. Two entries need
    // 20 + 2 * 296 = 612 bytes.
    const uint64_t needed = (uint64_t)LMO_HEADER_SIZE + (uint64_t)LMO_ENTRY_SIZE * header.entryCount;
    if (header.dirSize < needed) {
        if (why) *why = "directory size " + std::to_string(header.dirSize) + " is too small for " +
                        std::to_string(header.entryCount) + " entries";
        return false;
    }
    if (header.dirSize > fileSize || header.dirSize > 0x7FFFFFFFu) {
        if (why) *why = "directory runs past the end of the file";
        return false;
    }
    return true;
}

bool LMO_CheckEntry(const LMO_Entry& entry, uint64_t fileSize, std::string* why) {
    // This must come first, because the messages below read cid as zero-terminated text.
    if (std::memchr(entry.cid, 0, LMO_CID_SIZE) == nullptr) {
        if (why) *why = "an entry name has no end";
        return false;
    }
    // A loaded entry takes size + 1 bytes, which must stay a 32-bit size.
    if (entry.size < 0 || entry.size == 0x7FFFFFFF) {
        if (why) *why = std::string("entry ") + entry.cid + " has an unusable size";
        return false;
    }
    // In 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass; in 64 bits it is
    // 0x100000010.
    if ((uint64_t)entry.offset + (uint64_t)entry.size > fileSize) {
        if (why) *why = std::string("entry ") + entry.cid + " runs past the end of the file";
        return false;
    }
    return true;
}

bool LMO_BuildArchive(const std::vector<LMO_SourceEntry>& entries, std::vector<uint8_t>* out, std::string* why) {
    const uint64_t dirSize = (uint64_t)LMO_HEADER_SIZE + (uint64_t)LMO_ENTRY_SIZE * entries.size();
    uint64_t total = dirSize;
    std::set<std::string> seen;
    // This pass only checks and adds up. Nothing goes to out until all entries have passed, so a
    // failure leaves it unchanged.
    for (const LMO_SourceEntry& e : entries) {
        // A zero inside the name would end it early when read back, so two different names could
        // look the same.
        if (e.cid.empty() || e.cid.size() >= LMO_CID_SIZE || e.cid.find('\0') != std::string::npos) {
            if (why) *why = "bad CID \"" + e.cid + "\" (1 to 31 characters)";
            return false;
        }
        if (!seen.insert(e.cid).second) {
            if (why) *why = "CID " + e.cid + " added twice";
            return false;
        }
        total += e.data.size();
    }
    // Offsets are 32-bit unsigned and sizes 32-bit signed.
    if (total > 0xFFFFFFFFull || entries.size() > 0xFFFFFFFFull) {
        if (why) *why = "archive too large for the format";
        return false;
    }
    for (const LMO_SourceEntry& e : entries) {
        if (e.data.size() > 0x7FFFFFFFull) {
            if (why) *why = "entry " + e.cid + " too large for the format";
            return false;
        }
    }

    out->assign(total, 0);
    LMO_Header header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.magic, "LMO", 3);
    header.entryCount = (uint32_t)entries.size();
    header.dirSize = (uint32_t)dirSize;
    std::memcpy(out->data(), &header, sizeof header);
    LMO_ScrambleHeader(out->data());

    // With entries of 10 and 5 bytes the directory ends at 612, the offsets are 612 and 622, and
    // the archive has 627 bytes.
    uint64_t offset = dirSize;
    for (size_t i = 0; i < entries.size(); ++i) {
        LMO_Entry rec;
        std::memset(&rec, 0, sizeof rec);
        std::memcpy(rec.cid, entries[i].cid.data(), entries[i].cid.size());
        rec.offset = (uint32_t)offset;
        rec.size = (int32_t)entries[i].data.size();
        std::memcpy(out->data() + LMO_HEADER_SIZE + i * LMO_ENTRY_SIZE, &rec, sizeof rec);
        // An empty vector may have a null data pointer, which memcpy must not be given. Such an
        // entry shares its offset with the next one.
        if (!entries[i].data.empty()) std::memcpy(out->data() + offset, entries[i].data.data(), entries[i].data.size());
        offset += entries[i].data.size();
    }
    return true;
}

bool LMO_ParseArchive(const uint8_t* bytes, size_t size, std::vector<LMO_Entry>* entries, std::string* why) {
    entries->clear();
    if (size < LMO_HEADER_SIZE) {
        if (why) *why = "file is shorter than the archive header";
        return false;
    }
    LMO_Header header;
    // Unscrambling works on a copy, so the caller's bytes stay as they are and need no alignment.
    std::memcpy(&header, bytes, sizeof header);
    LMO_ScrambleHeader(reinterpret_cast<uint8_t*>(&header));
    if (!LMO_HeaderMagicOk(header)) {
        if (why) *why = "not an archive of this game (header does not match)";
        return false;
    }
    // Ties entryCount to the real file size before the resize below allocates memory for it.
    if (!LMO_CheckDirectoryFits(header, size, why)) return false;
    entries->resize(header.entryCount);
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        LMO_Entry& rec = (*entries)[i];
        std::memcpy(&rec, bytes + LMO_HEADER_SIZE + (size_t)i * LMO_ENTRY_SIZE, sizeof rec);
        if (!LMO_CheckEntry(rec, size, why)) {
            // Records accepted so far are dropped, so a failure does not leave a partial list.
            entries->clear();
            return false;
        }
    }
    return true;
}
