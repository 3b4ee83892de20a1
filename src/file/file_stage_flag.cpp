/*
 * Turns a loaded stage flag image into two parallel arrays indexed by stage id, one of records and
 * one of texture-pack stages. OnLoaded hands the buffer to Parse once the load has succeeded, and
 * Parse checks the sizes before it fills either array. The two lookups then read only those
 * arrays, so an id outside them, or a table that was refused, gives null or -1.
 */
#include "src/file/file_stage_flag.h"

#include <cstring>

#include "engine/system/debug_output.h"

namespace {
namespace file_stage_flag_read {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float LeFloat(const uint8_t* p) {
    const uint32_t bits = Le32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace file_stage_flag_read
}  // namespace

void CFileStageFlag::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    Parse(static_cast<const uint8_t*>(buffer), size);
}

bool CFileStageFlag::Parse(const uint8_t* data, size_t bytes) {
    using namespace file_stage_flag_read;
    m_records.clear();
    // Both arrays are emptied before the first check, so a refused image leaves no entries from an
    // earlier parse.
    m_packStages.clear();
    if (data == nullptr || bytes < 8) {
        vqd::debug_printf_utf8("stage flags: shorter than the header\n");
        return false;
    }
    const uint32_t count = Le32(data);
    const uint32_t stride = Le32(data + 4);
    const size_t body = bytes - 8;
    // Dividing instead of multiplying keeps a huge count from overflowing the test. With 2 records
    // of 64 bytes the body needs 136 bytes: 136 / 64 allows 2, and the 8 left over hold 2 pack
    // entries.
    if (stride < kStageFlagMinStride || count > body / stride || (body - size_t(count) * stride) / 4 < count) {
        vqd::debug_printf_utf8("stage flags: %u records of %u bytes do not fit %u bytes\n", unsigned(count),
                               unsigned(stride), unsigned(bytes));
        return false;
    }
    m_records.resize(count);
    m_packStages.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Stepping by the file's stride skips extra bytes at the end of a longer record.
        const uint8_t* p = data + 8 + size_t(i) * stride;
        StageFlagRecord& r = m_records[i];
        r.waterHeight = LeFloat(p);
        r.waterFlowX = LeFloat(p + 4);
        r.waterFlowZ = LeFloat(p + 8);
        r.waterParam = LeFloat(p + 12);
        r.wind16 = int32_t(Le32(p + 16));
        r.wind20 = int32_t(Le32(p + 20));
        r.wind24 = Le32(p + 24);
        r.wind28 = LeFloat(p + 28);
        r.wind32 = LeFloat(p + 32);
        r.pendingLimitPlusOne = int32_t(Le32(p + 36));
        r.stageBits = Le32(p + 40);
        r.timeBits = Le32(p + 44);
        r.areaMask = Le32(p + 48);
        r.nearClip = LeFloat(p + 52);
        r.farClip = LeFloat(p + 56);
        r.floorHeight = LeFloat(p + 60);
        m_packStages[i] = int32_t(Le32(data + 8 + size_t(count) * stride + size_t(i) * 4));
    }
    return true;
}

const StageFlagRecord* CFileStageFlag::Record(int32_t stageId) const {
    if (stageId < 0 || uint32_t(stageId) >= m_records.size()) return nullptr;
    return &m_records[size_t(stageId)];
}

int32_t CFileStageFlag::TexturePackStage(int32_t stageId) const {
    if (stageId < 0 || uint32_t(stageId) >= m_packStages.size()) return -1;
    return m_packStages[size_t(stageId)];
}
