/*
 * Validates and converts the ultimate-challenge table, then looks up records and rates results
 * against them. OnLoaded publishes records and count together, only after the conversion succeeds.
 * The free functions at the end reach the table through the scenario manager and treat a missing
 * or refused one as absent.
 */
#include "src/file/file_ultimate.h"

#include <cstdio>
#include <cstring>

#include "src/action/action_ultimate.h"
#include "src/scenario_manager/scenario_manager.h"

namespace {

uint32_t UltimateBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool UltimateRefuse(char* error, size_t errorSize, const char* why, uint32_t which) {
    if (error != nullptr && errorSize != 0) std::snprintf(error, errorSize, "%s %u", why, which);
    return false;
}

// Static storage keeps the reference returned by GetRecord valid even when no table is loaded.
const UltimateRecord kEmptyUltimateRecord = {};

}  // namespace

bool ConvertUltimateTable(uint8_t* bytes, size_t size, char* error, size_t errorSize, uint32_t* recordCount) {
    if (recordCount != nullptr) *recordCount = 0;
    if (bytes == nullptr || size < kUltimateRecordBytes) return UltimateRefuse(error, errorSize, "no record in bytes", uint32_t(size));
    // The records run up to the first text (or to the end of the file).
    size_t limit = size;
    uint32_t count = 0;
    // The file stores no count, so limit shrinks to the earliest text seen so far. If record 0's
    // title field at 48 holds 80, the text is at 128, so records at 0 and 64 fit and the count is
    // 2.
    for (size_t at = 0; at + kUltimateRecordBytes <= limit; at += kUltimateRecordBytes, ++count) {
        for (size_t field : {size_t{48}, size_t{52}}) {
            const int32_t rel = int32_t(UltimateBe32(bytes + at + field));
            if (rel == 0) continue;
            const int64_t text = int64_t(at + field) + rel;
            // Since a text cannot start before the end of its own record, limit never cuts into a
            // record already counted.
            if (text < int64_t(at + kUltimateRecordBytes) || uint64_t(text) >= size ||
                std::memchr(bytes + text, 0, size - size_t(text)) == nullptr)
                return UltimateRefuse(error, errorSize, "text outside the file in record", count);
            if (size_t(text) < limit) limit = size_t(text);
        }
    }
    // Runs after every check has passed, so a refused file is left unchanged. The text offsets are
    // already relative to their fields and need only the byte swap.
    for (size_t w = 0; w < size_t{count} * kUltimateRecordBytes / 4; ++w) {
        const uint32_t v = UltimateBe32(bytes + 4 * w);
        std::memcpy(bytes + 4 * w, &v, 4);
    }
    if (recordCount != nullptr) *recordCount = count;
    return true;
}

int32_t RateUltimateRecord(const UltimateRecord& r, int32_t v) {
    if (v == -1) return kUltimateRankFailed;
    if (r.kind == 4) return 4;
    // For this kind a higher value is better. With thresholds 600, 400, 200 and 100, a value of
    // 250 first passes at i = 2 and gets rank 2.
    if (r.kind == 1) {
        for (int32_t i = 0; i < 4; ++i)
            if (v >= r.thresholds[i]) return 4 - i;
        return kUltimateRankFailed;
    }
    // Here a lower value is better: with thresholds 10, 20, 30 and 40, a value of 25 gets rank 2.
    for (int32_t i = 0; i < 4; ++i)
        if (r.thresholds[i] >= v) return 4 - i;
    // Past the last threshold, kind 0 still counts as cleared with the lowest rank, while the
    // other kinds fail.
    return r.kind == 0 ? 1 : kUltimateRankFailed;
}

void CFileUltimate::OnLoaded(uint32_t, int32_t, uint32_t) {
    records = nullptr;
    count = 0;
    if (result != 1 || buffer == nullptr) return;
    char why[96];
    uint32_t n = 0;
    if (!ConvertUltimateTable(static_cast<uint8_t*>(buffer), size, why, sizeof why, &n)) {
        std::fprintf(stderr, "CFileUltimate: %s refused: %s\n", path, why);
        result = 0;
        return;
    }
    records = static_cast<const UltimateRecord*>(buffer);
    count = n;
}

const UltimateRecord& CFileUltimate::GetRecord(uint32_t n) const {
    if (records == nullptr) return kEmptyUltimateRecord;
    // Index 0 is valid here because an accepted table has at least one record.
    return records[n < count ? n : 0];
}

int32_t CFileUltimate::Rate(uint32_t n, int32_t v) const {
    // Needed because the empty record has kind 0, which would rate a value of 100 as rank 1
    // instead of failed.
    if (records == nullptr) return kUltimateRankFailed;
    return RateUltimateRecord(GetRecord(n), v);
}

const UltimateRecord& CFileUltimate::GetCurrentRecord() const {
    return GetRecord(GetUltimateChallengeNumber(GetUltimateChallengeGroup(), GetUltimateChallengeIndex()));
}

CFileUltimate* GetUltimateTable() {
    if (g_pScenarioManager == nullptr) return nullptr;
    // The cast gives null when the slot is empty or holds another type of file.
    auto* file = dynamic_cast<CFileUltimate*>(g_pScenarioManager->GetLoadedFile(4));
    return file != nullptr && file->IsReady() ? file : nullptr;
}

bool IsUltimateTutorialRow() {
    const CFileUltimate* table = GetUltimateTable();
    return table != nullptr && table->GetCurrentRecord().missionValue != 0;
}
