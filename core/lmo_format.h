// The ".lmo" archive format, shared by the game's reader, the content build
// and the lmo tool.
//
// Layout (little-endian): a 20-byte header stored scrambled, then entryCount
// directory records of 296 bytes stored plain, then the entries' data, each at
// the offset its record gives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t LMO_HEADER_SIZE = 20;
inline constexpr uint32_t LMO_ENTRY_SIZE = 296;
inline constexpr uint32_t LMO_CID_SIZE = 32;  // at most 31 characters and a zero

// The header key. Each header byte i is exclusive-or'ed with key[i % 8] when
// written and again when read. This only keeps the header from being plain
// text; it is obfuscation, not protection, and anyone can undo it. The reader
// and every writer use this one value, so archives built here open in the game.
inline constexpr uint8_t LMO_HEADER_KEY[8] = {0x54, 0x9B, 0x3E, 0xC7, 0x1D, 0x66, 0xA2, 0x08};

// The header after unscrambling.
struct LMO_Header {
    char magic[3];  // "LMO"
    uint8_t unused0;
    uint32_t entryCount;
    uint32_t dirSize;  // bytes from the start of the file to the end of the directory
    uint8_t unused1[8];
};
static_assert(sizeof(LMO_Header) == LMO_HEADER_SIZE);

// One directory record, used in place inside the directory block.
struct LMO_Entry {
    uint8_t unused[252];
    int32_t loaded;  // in memory only: 1 once loaded with keep
    char cid[LMO_CID_SIZE];
    uint32_t offset;
    int32_t size;
};
static_assert(sizeof(LMO_Entry) == LMO_ENTRY_SIZE);

// Scrambles or unscrambles (the same operation) the 20 header bytes in place.
void LMO_ScrambleHeader(uint8_t* header);

// True when an unscrambled header has the "LMO" magic.
bool LMO_HeaderMagicOk(const LMO_Header& header);

// Checks that an unscrambled header's directory fits a file of fileSize bytes
// (dirSize covers every record and lies inside the file). False with a reason.
bool LMO_CheckDirectoryFits(const LMO_Header& header, uint64_t fileSize, std::string* why);

// Checks one record against a file of fileSize bytes: its CID ends within its
// 32 bytes, its size is not negative and its data lies inside the file.
bool LMO_CheckEntry(const LMO_Entry& entry, uint64_t fileSize, std::string* why);

// One entry to write.
struct LMO_SourceEntry {
    std::string cid;
    std::vector<uint8_t> data;
};

// Builds a whole archive, entries in the given order, data back to back after
// the directory. Every byte is defined, so the same entries give the same
// bytes. False with a reason for a CID that is empty, too long or repeated,
// or for data that does not fit the format.
bool LMO_BuildArchive(const std::vector<LMO_SourceEntry>& entries, std::vector<uint8_t>* out, std::string* why);

// Reads a whole archive held in memory: checks the header, the directory and
// every record, and lists the records in order (with their offsets and sizes
// checked against size). False with a reason for anything that does not fit.
bool LMO_ParseArchive(const uint8_t* bytes, size_t size, std::vector<LMO_Entry>* entries, std::string* why);
