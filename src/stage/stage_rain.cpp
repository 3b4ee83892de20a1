/*
 * Decides where rain falls in a stage area and switches its effects on and off. The two loaders
 * check big-endian files and convert them, and CStageRain accepts one only if its result is 1.
 * StartArea rebuilds the cover boxes, then starts streaks and effects; IsOpenSky combines the
 * stage's rain bit, the rain floor, those boxes and the map. Two started flags keep starts from
 * doubling and tell StopArea what to take down, so a loader in use must go through ForgetLoader
 * before it is destroyed.
 */
#include "src/stage/stage_rain.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/effect/effect_rain.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_range_check.h"

namespace stage {
namespace {

// Assembling single bytes works for any alignment and host byte order: 00 00 01 02 gives 258.
uint32_t RainU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool RainRefuse(const char* what, const char* why) {
    vqd::debug_printf_utf8("%s: %s, refused\n", what, why);
    return false;
}

constexpr uint32_t kRainRecordWords = kRainRecordSize / 4;

}  // namespace

// ---- the rain-streak file

const uint32_t* StageRainView::GetRecord(uint32_t i) const {
    return i < recordCount ? records + size_t(i) * kRainRecordWords : nullptr;
}

// The offset is in bytes and is not checked against the record size, so it must be a multiple of 4
// inside the record. A record index out of range reads as 0.
uint32_t StageRainView::Word(uint32_t i, uint32_t offset) const {
    const uint32_t* r = GetRecord(i);
    return r != nullptr ? r[offset / 4] : 0;
}

void StageRainView::Vector(uint32_t i, uint32_t offset, float out[4]) const {
    const uint32_t* r = GetRecord(i);
    // The words are already in host order, so their bits can be taken as floats directly.
    for (uint32_t k = 0; k < 4; ++k) out[k] = r != nullptr ? std::bit_cast<float>(r[offset / 4 + k]) : 0.0f;
}

const uint32_t* StageRainView::GetEntry(uint32_t i) const {
    const uint32_t* r = GetRecord(i);
    if (r == nullptr) return nullptr;
    const int32_t offset = int32_t(r[92 / 4]);
    if (offset == 0) return nullptr;
    // The offset counts bytes from the word that holds it, not from the start of the record: 400
    // means 100 words further on.
    const uint32_t* word = r + 92 / 4;
    return word + offset / 4;
}

bool ParseRainFile(StageRainView& view, const uint8_t* data, size_t bytes) {
    // Clearing the view first means that a refused file leaves it empty instead of holding the
    // previous data.
    view = StageRainView();
    if (data == nullptr || bytes < kRainHeaderSize) return RainRefuse("rain file", "shorter than its header");
    const uint32_t n = RainU32(data), m = RainU32(data + 4);
    // The sum is done in 64 bits, so large counts from the file cannot wrap round and pass the
    // size test.
    const uint64_t need = kRainHeaderSize + uint64_t(n) * kRainRecordSize + uint64_t(m) * kRainEntrySize;
    if (need > bytes) return RainRefuse("rain file", "records and entries run past the end");
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t index = RainU32(data + kRainHeaderSize + size_t(i) * kRainRecordSize + 80);
        // The index is turned into a pointer further down, so it must be below the entry count;
        // with no entries, any record makes the file refused.
        if (index >= m) return RainRefuse("rain file", "a record's entry index is outside the entries");
    }
    // Only the bytes the counts call for are converted; anything after them is ignored.
    std::vector<uint32_t> words(size_t(need / 4));
    for (size_t w = 0; w < words.size(); ++w) words[w] = RainU32(data + 4 * w);
    view.data = std::move(words);
    view.recordCount = n;
    view.entryCount = m;
    view.words[0] = view.data[2];
    view.words[1] = view.data[3];
    // These pointers are taken after the move, so they refer to the view's own storage.
    view.records = view.data.data() + kRainHeaderSize / 4;
    view.entries = view.records + size_t(n) * kRainRecordWords;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t* r = view.data.data() + kRainHeaderSize / 4 + size_t(i) * kRainRecordWords;
        const uint32_t* entry = view.entries + size_t(r[80 / 4]) * (kRainEntrySize / 4);
        // The word at byte 92 is overwritten with the distance to the record's entry, which
        // GetEntry follows. Entries lie behind all records, so the distance is never 0, the value
        // GetEntry takes for "none".
        r[92 / 4] = uint32_t(int32_t((entry - (r + 92 / 4)) * 4));
    }
    return true;
}

void CFileStageRain::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    if (loadResult == 1 && buffer != nullptr) Parse(static_cast<const uint8_t*>(buffer), bytes);
}

bool CFileStageRain::Parse(const uint8_t* data, size_t bytes) {
    const bool ok = ParseRainFile(view, data, bytes);
    // The load result is replaced by the outcome of the parse, so a file that arrived but was
    // refused is also turned down by SetRainFile.
    result = ok ? 1 : 0;
    return ok;
}

// ---- the rain map

void CFileStageRainMap::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    if (loadResult == 1 && buffer != nullptr) Parse(static_cast<const uint8_t*>(buffer), bytes);
}

bool CFileStageRainMap::Parse(const uint8_t* data, size_t bytes) {
    // Emptied before any check, so that after a refusal IsRainCell answers 0 everywhere.
    width = height = 0;
    bits.clear();
    result = 0;
    if (data == nullptr || bytes < kRainMapHeaderSize) return RainRefuse("rain map", "shorter than its header");
    const uint32_t w = RainU32(data), h = RainU32(data + 4);
    // Each row is padded to whole bytes: a width of 10 takes 2 bytes.
    const uint64_t stride = (uint64_t(w) + 7) / 8;
    // The subtraction cannot wrap, because the header size was checked above.
    if (stride * h > bytes - kRainMapHeaderSize) return RainRefuse("rain map", "rows run past the end");
    width = w;
    height = h;
    bits.assign(data + kRainMapHeaderSize, data + kRainMapHeaderSize + stride * h);
    result = 1;
    return true;
}

int32_t CFileStageRainMap::IsRainCell(float x, float z) const {
    if (bits.empty()) return 0;
    const float fx = x + kRainMapOrigin, fz = z + kRainMapOrigin;
    // A negative cell, or one at or beyond the width or height, is outside (NaN too).
    if (!(fx >= 0.0f) || !(fz >= 0.0f) || !(fx < float(width)) || !(fz < float(height))) return 0;
    // Cells are one unit wide, and the conversion is defined only because the range test has
    // already removed negative, oversized and NaN values.
    const uint32_t col = uint32_t(fx), row = uint32_t(fz);
    const size_t stride = (size_t(width) + 7) / 8;
    // The leftmost cell of a byte is its highest bit: column 10 is in byte 1 of the row and is
    // shifted down by 5.
    return (bits[size_t(row) * stride + col / 8] >> (7 - col % 8)) & 1;
}

// ---- the rain area

CStageRain::CStageRain(CActionStage* owner) : stage(owner) {
    for (auto& m : coverBoxes)
        for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void CStageRain::SetRainFile(CFileStageRain* const* files, uint32_t count) {
    // Only the first file of the list is used, and anything but a successfully parsed one clears
    // the pointer.
    rainFile = files != nullptr && count > 0 && files[0] != nullptr && files[0]->result == 1 ? files[0] : nullptr;
}

void CStageRain::SetRainMapFile(CFileStageRainMap* const* files, uint32_t count) {
    rainMap = files != nullptr && count > 0 && files[0] != nullptr && files[0]->result == 1 ? files[0] : nullptr;
}

void CStageRain::ForgetLoader(const CFileBase* loader) {
    if (loader == nullptr) return;
    if (loader == rainFile) {
        // The streak groups were given this file's view, so they are removed before the file is
        // let go.
        if (streaksStarted != 0) {
            RemoveStageRainLineGroups(0);
            streaksStarted = 0;
        }
        rainFile = nullptr;
    }
    if (loader == rainMap) rainMap = nullptr;
}

// The started flags are left alone, so StopArea can still end what is running after a reset.
void CStageRain::Reset() {
    rainFile = nullptr;
    rainMap = nullptr;
    coverBoxCount = 0;
}

void CStageRain::BuildCoverBoxes() {
    coverBoxCount = 0;
    const CStageRangeCheckMan* ranges = stage != nullptr ? stage->rangeChecks : nullptr;
    if (ranges == nullptr) return;
    // Once the box array is full, further cover ranges are ignored.
    for (uint32_t r = 0; r < ranges->GetRangeCount() && coverBoxCount < kRainMaxCoverBoxes; ++r) {
        const SStageRange* range = ranges->GetRange(r);
        bool cover = false;
        for (uint32_t i = 0; i < range->itemCount && !cover; ++i) cover = range->items[i]->kind == kRangeKindRainCover;
        if (!cover) continue;
        const float* e = range->extents;
        // A flat box has no inverse: it covers nothing and takes no slot.
        if (e[0] == 0.0f || e[1] == 0.0f || e[2] == 0.0f || !std::isfinite(e[0] * e[1] * e[2])) continue;
        // Row-vector matrix M with l = p M: row i is the inverse rotation of axis i divided by the extents,
        // the last row takes the centre off.
        float* m = coverBoxes[coverBoxCount++];
        float rows[3][3];
        for (int i = 0; i < 3; ++i) {
            const float axis[3] = {i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
            StageRangeRotateInverse(rows[i], range->rotation, axis);
        }
        // Each column maps a point to one box axis, scaled so that the faces lie at -1 and 1. For
        // an unrotated box with centre x 10 and extent 2, the factor is 0.5 and the offset -5, so
        // x 12 gives 1.
        for (int j = 0; j < 3; ++j) {
            float t = 0.0f;
            for (int i = 0; i < 3; ++i) {
                m[i * 4 + j] = rows[i][j] / e[j];
                t -= range->centre[i] * rows[i][j];
            }
            m[12 + j] = t / e[j];
        }
        m[3] = m[7] = m[11] = 0.0f;
        m[15] = 1.0f;
    }
}

int32_t CStageRain::IsInCover(const float* p) const {
    if (p == nullptr) return 0;
    for (uint32_t b = 0; b < coverBoxCount; ++b) {
        const float* m = coverBoxes[b];
        bool inside = true;
        for (int j = 0; j < 3 && inside; ++j) {
            const float l = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
            // A point on a face counts as covered, and the loop stops at the first axis that lies
            // outside.
            inside = l >= -1.0f && l <= 1.0f;
        }
        if (inside) return 1;
    }
    return 0;
}

int32_t CStageRain::IsOpenSky(const float* p) const {
    if (p == nullptr || stage == nullptr) return 0;
    if (stage->HasRain() == 0) return 0;  // the stage's rain bit
    if (stage->IsBelowRainFloor(p) != 0) return 0;   // below the rain floor
    if (IsInCover(p) != 0) return 0;
    // The map has the last word where there is one; without it, every point that passed the tests
    // above is open.
    if (rainMap != nullptr) return rainMap->IsRainCell(p[0], p[2]);
    return 1;
}

void CStageRain::StartArea(int32_t rainState) {
    BuildCoverBoxes();
    // Streaks depend on the file's own switch and not on the rain state, so they can run while the
    // effects below do not.
    if (rainFile != nullptr && rainFile->streakSwitch != 0 && streaksStarted == 0) {
        AddStageRainLineGroup(0, &rainFile->GetView());
        streaksStarted = 1;
    }
    if ((rainState == 1 || rainState == 2) && stage != nullptr && stage->HasRain() != 0 && effectsStarted == 0) {
        StartFrontRain();
        StartRainParticles();
        SetReflectionRainMode();
        EnsureRainFilter();
        effectsStarted = 1;
    }
}

void CStageRain::StopArea(int32_t) {
    // What StartArea started is stopped, whatever the rain state is now.
    if (effectsStarted != 0) {
        // The effects are ended in the reverse order of their start.
        EndRainFilter();
        EndReflection();
        StopRainParticles();
        StopFrontRain();
        effectsStarted = 0;
    }
    if (streaksStarted != 0) {
        RemoveStageRainLineGroups(0);
        streaksStarted = 0;
    }
}

void CStageRain::SetSceneFlag(int32_t on) {
    // The stage id indexes sceneFlagGroup below, so only 0 to 151 may pass.
    if (stage == nullptr || stage->m_stageId < 0 || stage->m_stageId >= 152) return;
    const int32_t bit = stage->GetSceneFlagIndex(0);
    // A negative index means there is no flag to write.
    if (bit < 0) return;
    CScenarioState::SetFlag(stage->sceneFlagGroup[stage->m_stageId], bit, on != 0);
}

void CStageRain::SetRainSceneFlag(int32_t rainState) { SetSceneFlag(rainState == 1 || rainState == 2 ? 1 : 0); }

void CStageRain::ClearRainSceneFlag(int32_t) { SetSceneFlag(0); }

}  // namespace stage
