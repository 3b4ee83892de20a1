// Stage lists and area profiles: CR LF text of section tags ("*MDLNRM"), comments ("#") and entries with
// variant "(A)", time "[D]" / "[N-]" and S-tag "<SO012>" prefixes before a relative file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/file/file_base.h"

namespace stage {

constexpr uint8_t kProfileKindCount = 42;  // section tags 0-41; 42 marks an unknown tag
constexpr uint8_t kProfileUnknownKind = 42;
constexpr size_t kProfileMaxLine = 259;

// The name of section tag `kind` ("PFNAME" for 0); null for 42 and above.
const char* ProfileKindName(uint32_t kind);

struct StageProfileEntry {
    const char* name = nullptr;  // the rest of the line after the prefixes (points into the reader's text)
    uint8_t kind = 0;
    uint8_t timeMask = 15;     // bit 0 night, 1 day, 2 evening, 3 special
    uint8_t variantMask = 15;  // 1 (A), 2 (B), 4 (U)
    uint8_t tagNumber = 255;   // 255: no S-tag
    uint32_t tagMode = 0;      // 1 "<SO"/"<S", 0 "<SX"
};

class CFileStageProfile {
public:
    // Parses the text (a copy is kept; names point into it). A last line without CR LF is not read, empty
    // lines are skipped and a line longer than 259 characters is refused (skipped and counted). An empty
    // text has no entries and counts as loose files.
    void Parse(const char* data, size_t size);

    uint16_t EntryCount() const { return uint16_t(m_entries.size()); }
    const StageProfileEntry* Entries() const { return m_entries.data(); }
    const StageProfileEntry& Entry(size_t i) const { return m_entries[i]; }
    StageProfileEntry& MutableEntry(size_t i) { return m_entries[i]; }
    // 1 when any line used a "[x-]" time prefix, or when the text is empty.
    uint16_t LooseFiles() const { return m_looseFiles; }
    // Lines refused for being longer than 259 characters.
    uint32_t RefusedLines() const { return m_refusedLines; }

private:
    std::vector<char> m_text;
    std::vector<StageProfileEntry> m_entries;
    uint16_t m_looseFiles = 0;
    uint32_t m_refusedLines = 0;
};

// The loader of a stage list or area profile: reads the file through the file manager and parses it when
// it arrives. A failed load leaves an empty profile (no entries, loose files).
class CFileStageProfileFile : public CFileBase {
public:
    CFileStageProfileFile(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Hands the parsed profile over (an empty one when nothing arrived); the loader keeps none after.
    std::unique_ptr<CFileStageProfile> TakeProfile();

private:
    std::unique_ptr<CFileStageProfile> m_parsed;
};

}  // namespace stage
