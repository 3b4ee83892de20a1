// The stage's area-boundary file: one or more boundary sets of area records (one set current), each record
// an area id, four boundary planes, a centre, top and bottom heights and its adjacency lists.
//
// Layout (little-endian): u32 set count (1-16), u32 current set, then one u32 file offset per set. A set is
// u8 record count, 3 bytes padding, then that many records of 168 bytes sorted by ascending id:
//   +0 i32 id, +4 f32 planes[4][4] (normal x, y, z, offset d), +68 f32 centre[4], +84 f32 top,
//   +88 f32 bottom, +92 u8 adjacency count (<= 64), +93 u8 near count (<= adjacency count),
//   +94 u8 list starts[8], +102 u8 ids[64], +166 2 bytes padding.
//
// The same file in its text form (the form the tools read and write) holds the corners of each area and its
// adjacency groups, then named special sets that give areas other adjacencies:
//   AreaNum:<count>
//   Area:<number>                 one block per area
//   position:<x>, <y>, <z>        four corners
//   height:<h>                    optional: bottom at corner 0's y, top h above it (else -100 and 100)
//   Adjacent:<own>, -<a>, <b>, -999, -<c>,    a '-' opens the next group; 999 is an empty group
//   [EX_AREA_DATA]  [EXNUM:<n>]  then per set  [EX:<name>]  and lines ExAdj<number>:<entries>
// Lines end at LF (a CR before it is dropped).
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

constexpr uint32_t kStageAreaEntries = 76;
constexpr uint32_t kStageAreaGroupStarts = 11;
constexpr uint32_t kStageAreaSetKeyBytes = 32;
constexpr uint32_t kStageAreaSetNameBytes = 30;
constexpr uint32_t kStageAreaTextMaxAreas = 255;
constexpr uint32_t kStageAreaTextMaxSets = 64;

// One area of the text form. Entry 0 is the area's own number; group g runs from start g + 1 to start
// g + 2 (group 0 the areas one ahead, 1 two ahead, 2 three or more, 3 those loaded last). Copied as a block.
struct StageAreaTextRecord {
    int32_t number = 0;
    float corners[4][4] = {};
    float planes[4][4] = {};  // unit normal x, y, z and d: positive inside the area
    float centre[4] = {};
    float top = 100.0f;
    float bottom = -100.0f;
    uint8_t entryCount = 0;
    uint8_t groupStarts[kStageAreaGroupStarts] = {};
    uint8_t entries[kStageAreaEntries] = {};
};

struct StageAreaTextSet {
    uint8_t key[kStageAreaSetKeyBytes] = {};  // byte sum (16-bit) of the folded name, then the name
    std::vector<StageAreaTextRecord> areas;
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

    // The planes through the four edges of the record's corners (corner k to k + 1, the last back to 0)
    // and the centre of the corners. A zero-length edge gives a plane of NaNs.
    static void ComputeEdgePlanes(StageAreaTextRecord* record);
    // Reads the text form; false (and no areas) when it does not open with an "AreaNum:" or "Area:" line.
    bool ParseText(const char* text, size_t bytes);
    // Reads one adjacency text (the entries after "Adjacent:" or "ExAdj<n>:") into the record: at most 76
    // entries and 10 group starts; the starts after the last group take the count.
    static void ParseAdjacency(const char* text, size_t bytes, StageAreaTextRecord* record);
    // The key a set name compares by: its first 30 bytes folded to lower case, after their 16-bit sum.
    static void MakeSetNameKey(const char* name, size_t bytes, uint8_t key[kStageAreaSetKeyBytes]);
    // Special set n's areas become the list in use for 0 <= n < SpecialSetCount(), else the default list;
    // *changedFlag (the stage's area-list flag, when given) is set so the stage picks its area again.
    void SelectAreaSet(int32_t n, uint8_t* changedFlag);
    // The record of the number in the list in use (by bisection); null when absent or nothing is read.
    // The text form's FindArea: it takes the same argument as the binary form's, so it has a name of its own.
    StageAreaTextRecord* FindAreaRecord(int32_t number);
    const std::vector<StageAreaTextRecord>& DefaultAreas() const { return m_textAreas; }
    const std::vector<StageAreaTextRecord>& AreasInUse() const;
    std::vector<StageAreaTextRecord>& AreasInUse();
    uint8_t AreaCount() const { return static_cast<uint8_t>(m_textAreas.size()); }
    int32_t SpecialSetCount() const { return static_cast<int32_t>(m_textSets.size()); }
    const StageAreaTextSet* SpecialSet(int32_t n) const;
    // The special set whose name matches (ASCII case aside); -1 when none.
    int32_t FindSpecialSet(const char* name) const;

private:
    std::vector<StageAreaRecord> m_records;  // all sets, one after the other
    uint32_t m_setStart[kStageAreaMaxSets] = {};
    uint32_t m_setLength[kStageAreaMaxSets] = {};
    uint32_t m_setCount = 0;
    uint32_t m_currentSet = 0;
    uint32_t m_total = 0;
    std::vector<StageAreaTextRecord> m_textAreas;  // sorted by area number
    std::vector<StageAreaTextSet> m_textSets;
    int32_t m_textSetInUse = -1;  // -1: the default list
};
