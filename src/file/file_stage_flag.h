// The stage flag table "data/stage/FLAG_DATA/stage_flag.dat": one record per stage id (water, wind, area
// limits, stage bits, time availability, area mask, clip distances, floor height) and, per stage id, the
// stage whose common-texture pack goes with it.
//
// Layout (little-endian): u32 record count, u32 record stride (at least 64), the records, then one i32
// texture-pack stage per record (-1 none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

struct StageFlagRecord {
    float waterHeight = 0.0f;
    float waterFlowX = 0.0f, waterFlowZ = 0.0f;
    float waterParam = 0.0f;
    int32_t wind16 = 0, wind20 = 0;
    uint32_t wind24 = 0;
    float wind28 = 0.0f, wind32 = 0.0f;
    int32_t pendingLimitPlusOne = 0;  // offset 36
    uint32_t stageBits = 0;           // offset 40
    uint32_t timeBits = 0;            // offset 44
    uint32_t areaMask = 0;            // offset 48
    float nearClip = 0.0f, farClip = 0.0f, floorHeight = 0.0f;
};

constexpr uint32_t kStageFlagMinStride = 64;

class CFileStageFlag : public CFileBase {
public:
    CFileStageFlag(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Checks and reads the whole table; false (and no records) when it is malformed.
    bool Parse(const uint8_t* data, size_t bytes);

    uint32_t RecordCount() const { return uint32_t(m_records.size()); }
    // The record of a stage id; null outside the table.
    const StageFlagRecord* Record(int32_t stageId) const;
    // The stage whose common-texture pack goes with stageId; -1 none or outside the table.
    int32_t TexturePackStage(int32_t stageId) const;

private:
    std::vector<StageFlagRecord> m_records;
    std::vector<int32_t> m_packStages;
};
