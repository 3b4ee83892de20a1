// The caption table "caption.bin" of the scenario folder: the captions that can open a battle, each with a
// condition and an action in scenario script code, two picture names, a caption kind and a label. The file is
// big-endian with file offsets; after parsing every number is in host order and every non-zero offset is
// self-relative (from its own field), 0 meaning none.
#pragma once

#include <cstdint>

#include "src/file/file_scenario_data_base.h"

constexpr uint32_t kCaptionHeaderBytes = 16;
constexpr uint32_t kCaptionRecordBytes = 32;

struct CaptionRecord {
    int32_t condition_offset;
    uint32_t condition_count;  // words
    int32_t action_offset;
    uint32_t action_count;  // words
    int32_t picture_offset;
    int32_t sub_picture_offset;
    uint32_t caption_kind;
    int32_t label_offset;

    const uint32_t* Condition() const { return Target<uint32_t>(condition_offset); }
    const uint32_t* Action() const { return Target<uint32_t>(action_offset); }
    const char* Picture() const { return Target<char>(picture_offset); }
    const char* SubPicture() const { return Target<char>(sub_picture_offset); }
    const char* Label() const { return Target<char>(label_offset); }

private:
    template <typename T>
    const T* Target(const int32_t& field) const {
        return field != 0 ? reinterpret_cast<const T*>(reinterpret_cast<const char*>(&field) + field) : nullptr;
    }
};
static_assert(sizeof(CaptionRecord) == kCaptionRecordBytes);

struct CaptionTable {
    int32_t records_offset;
    uint32_t record_count;
    int32_t code_offset;
    uint32_t code_count;
};
static_assert(sizeof(CaptionTable) == kCaptionHeaderBytes);

class CFileCaption : public CFileScenarioDataBase {
public:
    CFileCaption(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking);
    // Checks the file whole (counts, offsets and strings against its size, the record array and the code pool
    // aligned and apart, each record's code inside the pool), then swaps and links it. A file that fails a
    // check is refused (reported) and left untouched.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Record `index`, or null without a table or past the last record.
    const CaptionRecord* GetRecord(uint32_t index) const;
    uint32_t GetCount() const { return table != nullptr ? table->record_count : 0; }

    CaptionTable* table = nullptr;
};
