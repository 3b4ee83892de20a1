// The CPU opponent table and the voice cue tables.
// The CPU opponent table: a 16-byte header (word 2 the record count, word 3 kept) and 96-byte records, all
// big-endian; the floats of each record are swapped, its bytes kept.
#include "src/minigame/05Billiard/billiard_files.h"

#include <cstring>

#include "engine/system/debug_output.h"
#include "src/file/file_fixup.h"

namespace mng_billiard {

bool ParseBilliardCpu(const uint8_t* data, size_t size, std::vector<CBilliardCpuParameters>* records,
                      uint32_t* headerWord3) {
    if (data == nullptr || size < kBilliardCpuHeaderBytes) return false;
    const uint32_t count = file_fixup::LoadBe32(data + 8);
    // The count comes from the file, so the size is worked out in 64 bits, where a huge count
    // cannot wrap round to a small number. Three records need 16 + 3 * 96 = 304 bytes; extra bytes
    // at the end are accepted.
    const uint64_t need = uint64_t(kBilliardCpuHeaderBytes) + uint64_t(count) * kBilliardCpuRecordBytes;
    if (need > size) return false;
    // Records are built aside and moved out only at the end, so a refused table leaves the
    // caller's vector untouched.
    std::vector<CBilliardCpuParameters> out(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[kBilliardCpuRecordBytes];
        std::memcpy(record, data + kBilliardCpuHeaderBytes + uint64_t(i) * kBilliardCpuRecordBytes, sizeof record);
        // Ten floats at 0x20 to 0x47 and four at 0x50 to 0x5F are swapped; the bytes before,
        // between them stay in file order.
        for (uint32_t at = 0x20; at < 0x48; at += 4) file_fixup::Swap32At(record + at);
        for (uint32_t at = 0x50; at < 0x60; at += 4) file_fixup::Swap32At(record + at);
        std::memcpy(&out[i], record, sizeof record);
    }
    *records = std::move(out);
    if (headerWord3 != nullptr) *headerWord3 = file_fixup::LoadBe32(data + 12);
    return true;
}

bool ParseBilliardSETable(const uint8_t* data, size_t size, std::vector<uint32_t>* cues, uint32_t* sets) {
    if (data == nullptr || size < kBilliardSETableHeaderBytes) return false;
    const uint64_t tableBytes = uint64_t(kBilliardSETableEntries) * 4;
    const uint32_t count = file_fixup::LoadBe32(data + 8);
    if (uint64_t(kBilliardSETableHeaderBytes) + uint64_t(count) * tableBytes > size) return false;
    // The sets lie end to end in one flat array: entry e of set s is at s *
    // kBilliardSETableEntries + e.
    std::vector<uint32_t> out(size_t(count) * kBilliardSETableEntries);
    for (size_t i = 0; i < out.size(); ++i) out[i] = file_fixup::LoadBe32(data + kBilliardSETableHeaderBytes + 4 * i);
    *cues = std::move(out);
    *sets = count;
    return true;
}

}  // namespace mng_billiard

void CFileBilliardSETable::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    // Emptied before the result is checked, so a failed reload leaves no cues from the earlier
    // one.
    m_cues.clear();
    m_sets = 0;
    if (loadResult != 1 || buffer == nullptr) return;
    if (!mng_billiard::ParseBilliardSETable(static_cast<const uint8_t*>(buffer), bytes, &m_cues, &m_sets))
        vqd::debug_printf_raw("billiard: \"%s\" refused: its table count does not fit its %u bytes\n", path, bytes);
}

const uint32_t* CFileBilliardSETable::GetVoiceTable(int32_t voiceSet) const {
    // The negative test must come before the cast, which would turn -1 into a huge index. The
    // pointer returned is into m_cues and ends with the next load.
    if (!IsLoaded() || voiceSet < 0 || uint32_t(voiceSet) >= m_sets) return nullptr;
    return &m_cues[size_t(voiceSet) * mng_billiard::kBilliardSETableEntries];
}

void CFileBilliardCpu::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    m_records.clear();
    m_valid = false;
    if (loadResult != 1 || buffer == nullptr) return;
    // A table with a count of zero still parses as valid; GetRecord then returns null for every
    // index.
    m_valid = mng_billiard::ParseBilliardCpu(static_cast<const uint8_t*>(buffer), bytes, &m_records, &m_headerWord3);
    if (!m_valid) vqd::debug_printf_raw("billiard: \"%s\" refused: its record count does not fit its %u bytes\n", path, bytes);
}

const mng_billiard::CBilliardCpuParameters* CFileBilliardCpu::GetRecord(int32_t i) const {
    if (!IsLoaded() || i < 0 || uint32_t(i) >= m_records.size()) return nullptr;
    return &m_records[uint32_t(i)];
}
