#include "src/file/file_stage_area.h"

#include <cstring>

#include "engine/system/debug_output.h"

namespace {
namespace file_stage_area_read {

uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float ReadLeFloat(const uint8_t* p) {
    const uint32_t bits = ReadLe32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

bool Refuse(const char* why) {
    vqd::debug_printf_utf8("stage area file: %s\n", why);
    return false;
}

}  // namespace file_stage_area_read
}  // namespace

bool StageAreaRecord::Contains(const float p[3]) const {
    for (const float* pl : planes)
        if (!(pl[0] * p[0] + pl[1] * p[1] + pl[2] * p[2] + pl[3] > 0.0f)) return false;
    return bottom <= p[1] && p[1] <= top;
}

bool StageAreaRecord::ListHas(uint32_t list, int32_t id) const {
    if (list >= kStageAreaLists) return false;
    const uint32_t count = adjacencyCount;
    const uint32_t begin = listStarts[list] < count ? listStarts[list] : count;
    uint32_t end = list + 1 < kStageAreaLists ? listStarts[list + 1] : count;
    if (end > count || end < begin) end = count;
    for (uint32_t i = begin; i < end; ++i)
        if (int32_t(ids[i]) == id) return true;
    return false;
}

void CFileStageArea::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    Parse(static_cast<const uint8_t*>(buffer), size);
}

bool CFileStageArea::Parse(const uint8_t* data, size_t bytes) {
    using namespace file_stage_area_read;
    m_records.clear();
    m_setCount = m_currentSet = m_total = 0;
    if (data == nullptr || bytes < 8) return Refuse("shorter than its header");
    const uint32_t sets = ReadLe32(data);
    const uint32_t current = ReadLe32(data + 4);
    if (sets == 0 || sets > kStageAreaMaxSets) return Refuse("set count outside 1-16");
    if (current >= sets) return Refuse("current set outside the sets");
    if (bytes < 8 + size_t(sets) * 4) return Refuse("set table past the end");
    std::vector<StageAreaRecord> records;
    uint32_t starts[kStageAreaMaxSets] = {};
    uint32_t lengths[kStageAreaMaxSets] = {};
    for (uint32_t s = 0; s < sets; ++s) {
        const size_t offset = ReadLe32(data + 8 + s * 4);
        if (offset > bytes || bytes - offset < 4) return Refuse("set offset past the end");
        const uint32_t count = data[offset];
        if ((bytes - offset - 4) / kStageAreaRecordSize < count) return Refuse("records past the end");
        starts[s] = uint32_t(records.size());
        lengths[s] = count;
        for (uint32_t r = 0; r < count; ++r) {
            const uint8_t* p = data + offset + 4 + size_t(r) * kStageAreaRecordSize;
            StageAreaRecord rec;
            rec.id = int32_t(ReadLe32(p));
            for (int i = 0; i < 16; ++i) rec.planes[i / 4][i % 4] = ReadLeFloat(p + 4 + i * 4);
            for (int i = 0; i < 4; ++i) rec.centre[i] = ReadLeFloat(p + 68 + i * 4);
            rec.top = ReadLeFloat(p + 84);
            rec.bottom = ReadLeFloat(p + 88);
            rec.adjacencyCount = p[92];
            rec.nearCount = p[93];
            if (rec.adjacencyCount > kStageAreaMaxAdjacency) return Refuse("more than 64 adjacency ids");
            if (rec.nearCount > rec.adjacencyCount) return Refuse("near count above the adjacency count");
            std::memcpy(rec.listStarts, p + 94, kStageAreaLists);
            for (uint8_t start : rec.listStarts)
                if (start > rec.adjacencyCount) return Refuse("adjacency list starts past its ids");
            std::memcpy(rec.ids, p + 102, kStageAreaMaxAdjacency);
            if (r > 0 && records.back().id >= rec.id) return Refuse("records not sorted by id");
            records.push_back(rec);
        }
    }
    m_records = std::move(records);
    std::memcpy(m_setStart, starts, sizeof starts);
    std::memcpy(m_setLength, lengths, sizeof lengths);
    m_setCount = sets;
    m_currentSet = current;
    m_total = uint32_t(m_records.size());
    return true;
}

bool CFileStageArea::SelectSet(uint32_t set, uint8_t* changedFlag) {
    if (set >= m_setCount) return false;
    if (set != m_currentSet && changedFlag != nullptr) *changedFlag = 1;
    m_currentSet = set;
    return true;
}

uint32_t CFileStageArea::RecordCount() const { return m_setCount == 0 ? 0 : m_setLength[m_currentSet]; }

const StageAreaRecord* CFileStageArea::Record(uint32_t i) const {
    if (i >= RecordCount()) return nullptr;
    return &m_records[m_setStart[m_currentSet] + i];
}

const StageAreaRecord* CFileStageArea::FindArea(int32_t id) const {
    uint32_t lo = 0;
    uint32_t hi = RecordCount();
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const StageAreaRecord* r = Record(mid);
        if (r->id == id) return r;
        if (r->id < id) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}
