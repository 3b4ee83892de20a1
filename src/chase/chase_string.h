// The chase voice-line table "data/chase/string.bin": per line a cue id (sheet in the high 16 bits, -1 none)
// and the caption's text id.
// Minimal for now: the table's reader comes with the chase HUD (subsystem 36, the voice-line table); the file
// is loaded so that readiness can be asked, and its entries are what the owner (or a test) puts in.
#pragma once

#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

constexpr const char* kChaseStringPath = "data/chase/string.bin";

struct ChaseVoiceLine {
    int32_t cueId = -1;
    int32_t textId = 0;
};

class CFileChaseString : public CFileBase {
public:
    explicit CFileChaseString(const char* path) : CFileBase(path, 2, kFileLoadAlloc, 0) {}
    // The entry of an index, or null outside the table.
    const ChaseVoiceLine* GetEntry(int32_t index) const {
        return index >= 0 && size_t(index) < entries.size() ? &entries[size_t(index)] : nullptr;
    }
    std::vector<ChaseVoiceLine> entries;
};
