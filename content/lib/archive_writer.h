// Collects the entries of the content build and writes the game archive and
// the fuzz seeds from them.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/lmo_format.h"
#include "lib/registry.h"

class ArchiveWriter : public ContentSink {
public:
    // Entries keep the order they are added in. `source` names who adds the
    // following entries (a generator or a data file), for error messages.
    void SetSource(const std::string& source) { source_ = source; }
    void Add(const std::string& cid, std::vector<uint8_t> bytes) override;

    // Errors met while adding (repeated or unusable CIDs); empty when none.
    const std::vector<std::string>& Errors() const { return errors_; }
    const std::vector<LMO_SourceEntry>& Entries() const { return entries_; }
    const std::vector<std::string>& Sources() const { return sources_; }

    // Builds the archive bytes; false with a reason.
    bool Build(std::vector<uint8_t>* out, std::string* why) const;

private:
    std::string source_;
    std::vector<LMO_SourceEntry> entries_;
    std::vector<std::string> sources_;
    std::vector<std::string> errors_;
};

// Writes bytes to path through a temporary file renamed into place, so a
// failed build never leaves a half-written file behind.
bool CONTENT_WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* why);

// Writes each entry to seeds/<KIND>/<CID> (KIND = the CID's first three
// letters) and the archive to seeds/LMO/<archiveName>, first clearing the
// seeds of earlier builds.
bool CONTENT_WriteSeeds(const std::filesystem::path& seeds, const std::vector<LMO_SourceEntry>& entries,
                        const std::vector<uint8_t>& archive, const std::string& archiveName, std::string* why);
