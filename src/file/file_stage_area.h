// The stage's area-boundary file: one or more boundary sets of area records (one set current), each record
// an area id, four boundary planes, a centre, top and bottom heights and its adjacency lists.
//
// Layout (little-endian): u32 set count (1-16), u32 current set, then one u32 file offset per set. A set is
// u8 record count, 3 bytes padding, then that many records of 168 bytes sorted by ascending id:
//   +0 i32 id, +4 f32 planes[4][4] (normal x, y, z, offset d), +68 f32 centre[4], +84 f32 top,
//   +88 f32 bottom, +92 u8 adjacency count (<= 64), +93 u8 near count (<= adjacency count),
//   +94 u8 list starts[8], +102 u8 ids[64], +166 2 bytes padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

constexpr uint32_t kStageAreaRecordSize = 168;
constexpr uint32_t kStageAreaMaxAdjacency = 64;
constexpr uint32_t kStageAreaLists = 8;
constexpr uint32_t kStageAreaMaxSets = 16;

struct StageAreaRecord {
    int32_t id = 0;
    float planes[4][4] = {};
    float centre[4] = {};
    float top = 0.0f;
    float bottom = 0.0f;
    uint8_t adjacencyCount = 0;
    uint8_t nearCount = 0;
    uint8_t listStarts[kStageAreaLists] = {};
    uint8_t ids[kStageAreaMaxAdjacency] = {};

    // n.p + d > 0 for all four planes and bottom <= p.y <= top.
    bool Contains(const float p[3]) const;
    // Whether id is in adjacency list `list` (which runs from its start to the next list's start, the last
    // one to the adjacency count).
    bool ListHas(uint32_t list, int32_t id) const;
};

class CFileStageArea : public CFileBase {
public:
    CFileStageArea(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Checks and reads the whole image; false (and no records) for any malformed layout.
    bool Parse(const uint8_t* data, size_t bytes);
    // Selects the current boundary set; sets *changedFlag (when given) when the set changes.
    bool SelectSet(uint32_t set, uint8_t* changedFlag);

    uint32_t RecordCount() const;
    const StageAreaRecord* Record(uint32_t i) const;
    // Binary search of the current set by id; null when absent.
    const StageAreaRecord* FindArea(int32_t id) const;
    uint32_t SetCount() const { return m_setCount; }
    uint32_t CurrentSet() const { return m_currentSet; }

private:
    std::vector<StageAreaRecord> m_records;  // all sets, one after the other
    uint32_t m_setStart[kStageAreaMaxSets] = {};
    uint32_t m_setLength[kStageAreaMaxSets] = {};
    uint32_t m_setCount = 0;
    uint32_t m_currentSet = 0;
    uint32_t m_total = 0;
};
