// The loader of a chaser type file ("data/chase/chaser_type/chaser_type_<difficulty>.bin"): its data hook
// hands the image to a chaser-type table, which checks it against the buffer.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"
#include "src/file/file_chaser_type.h"

class CFileChaserType : public CFileBase {
public:
    CFileChaserType(const char* path, ChaserTypeTable* table) : CFileBase(path, 2, kFileLoadAlloc, 0), target(table) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t) override {
        if (target == nullptr) return;
        target->Clear();
        if (result == 1 && buffer != nullptr) target->Parse(static_cast<const uint8_t*>(buffer), size);
    }
    // The prepared rows: a record (null past the count) and the count (0 before the data is prepared).
    const ChaserTypeRow* GetRecord(int32_t index) const { return target != nullptr ? target->GetRecord(index) : nullptr; }
    uint32_t GetRecordCount() const { return target != nullptr ? target->GetRecordCount() : 0; }

    ChaserTypeTable* target = nullptr;
};

// The chaser type file's name for a difficulty (0-3; any other value reads as normal).
const char* ChaserTypeFileName(int32_t difficulty);
