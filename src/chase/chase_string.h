// The chase voice-line table "data/chase/string.bin": per line a cue id (sheet in the high 16 bits, -1 no
// voice) and the key of its caption in the string table. The file is a 32-byte header (byte 5 the byte-order
// flag, non-zero big-endian; the word at 16 the entry count) and a table of entry offsets from the start of
// the file at 32; each entry is the cue id followed by the zero-terminated caption key. Everything is checked
// against the buffer before the header and the cue ids are swapped in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

constexpr const char* kChaseStringPath = "data/chase/string.bin";
constexpr uint32_t kChaseStringHeaderBytes = 32;
constexpr uint32_t kChaseStringCountAt = 16;

struct ChaseVoiceLine {
    int32_t cueId = -1;
    const char* captionKey = "";  // into the loaded file
};

// Checks a voice-line table image whole (header, count, offset table, every entry's cue id and the
// terminator of its caption key inside the buffer); when it passes, swaps the header words, the offsets and
// the cue ids to host order and fills the entries (pointing into the image). False, with the bytes untouched
// and no entries, for anything that fails.
bool PrepareChaseStringImage(uint8_t* data, size_t size, std::vector<ChaseVoiceLine>* entries);

class CFileChaseString : public CFileBase {
public:
    explicit CFileChaseString(const char* path) : CFileBase(path, 2, kFileLoadAlloc, 0) {}
    // Prepares the table when the load succeeded; a refused file leaves an empty table.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // The entry of an index, or null outside the table.
    const ChaseVoiceLine* GetEntry(int32_t index) const {
        return index >= 0 && size_t(index) < entries.size() ? &entries[size_t(index)] : nullptr;
    }
    // The entry count, 0 before the data is prepared or when the file was refused.
    uint32_t GetEntryCount() const { return uint32_t(entries.size()); }

    std::vector<ChaseVoiceLine> entries;
};
