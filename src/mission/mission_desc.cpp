/*
 * Holds the fixed table that ties each mission type code to a category bit and a stage, and the
 * two helpers that work on descriptors. A caller finds a row by its type with FindMissionDesc and
 * can take a copy with CopyMissionDescriptor to fill in the fields the table leaves at their
 * defaults. The rows are constant and shared, so changes belong in such a copy.
 */
#include "src/mission/mission_desc.h"

#include <cstring>

namespace {

// Sets the three fields that differ between rows; the rest keep the struct's defaults, such as
// empty model keys, protagonist 0 and weather 0. Being constexpr, it lets the table be initialised
// before code of other global constructors can run.
constexpr SMissionDesc Row(uint32_t attributes, int32_t type, int32_t stageId) {
    SMissionDesc d{};
    d.attributes = attributes;
    d.type = type;
    d.stageId = stageId;
    return d;
}

}  // namespace

// The row order is the lookup order (156 stands between 129 and 131).
const SMissionDesc MissionDescTable[] = {
    Row(MISSION_ATTR_SYSTEM, 101, -1),
    Row(MISSION_ATTR_SYSTEM, 102, -1),
    Row(MISSION_ATTR_EVENT, 103, -1),
    Row(MISSION_ATTR_SYSTEM, 104, -1),
    Row(MISSION_ATTR_SYSTEM, 105, -1),
    Row(MISSION_ATTR_SYSTEM, 106, -1),
    Row(MISSION_ATTR_SYSTEM, 107, -1),
    Row(MISSION_ATTR_SYSTEM, 108, -1),
    Row(MISSION_ATTR_SYSTEM, 110, -1),
    Row(MISSION_ATTR_SYSTEM, 112, -1),
    Row(MISSION_ATTR_SYSTEM, 114, -1),
    Row(MISSION_ATTR_SYSTEM, 116, -1),
    Row(MISSION_ATTR_SYSTEM, 123, -1),
    Row(MISSION_ATTR_SYSTEM, 124, -1),
    Row(MISSION_ATTR_SYSTEM, 125, -1),
    Row(MISSION_ATTR_SYSTEM, 127, -1),
    Row(MISSION_ATTR_SYSTEM, 128, -1),
    Row(MISSION_ATTR_SYSTEM, 129, -1),
    Row(MISSION_ATTR_SYSTEM, 156, -1),
    Row(MISSION_ATTR_SYSTEM, 131, -1),
    Row(MISSION_ATTR_SYSTEM, 133, -1),
    Row(MISSION_ATTR_SYSTEM, 140, -1),
    Row(MISSION_ATTR_SYSTEM, 141, -1),
    Row(MISSION_ATTR_SYSTEM, 142, -1),
    Row(MISSION_ATTR_SYSTEM, 144, -1),
    Row(MISSION_ATTR_SYSTEM, 145, -1),
    Row(MISSION_ATTR_SYSTEM, 146, -1),
    Row(MISSION_ATTR_SYSTEM, 147, -1),
    Row(MISSION_ATTR_SYSTEM, 148, -1),
    Row(MISSION_ATTR_SYSTEM, 150, -1),
    Row(MISSION_ATTR_SYSTEM, 151, -1),
    Row(MISSION_ATTR_MINIGAME, 201, 15),
    Row(MISSION_ATTR_MINIGAME, 202, 16),
    Row(MISSION_ATTR_MINIGAME, 203, 2),
    Row(MISSION_ATTR_MINIGAME, 204, 2),
    Row(MISSION_ATTR_MINIGAME, 205, 123),
    Row(MISSION_ATTR_MINIGAME, 207, 112),
    Row(MISSION_ATTR_MINIGAME, 208, 56),
    Row(MISSION_ATTR_MINIGAME, 209, 114),
    Row(MISSION_ATTR_MINIGAME, 210, 115),
    Row(MISSION_ATTR_MINIGAME, 211, 116),
    Row(MISSION_ATTR_MINIGAME, 212, 120),
    Row(MISSION_ATTR_MINIGAME, 213, 126),
    Row(MISSION_ATTR_MINIGAME, 214, 125),
    Row(MISSION_ATTR_MINIGAME, 215, 113),
    Row(MISSION_ATTR_MINIGAME, 216, 19),
    Row(MISSION_ATTR_MINIGAME, 217, 109),
    Row(MISSION_ATTR_MINIGAME, 218, 127),
    Row(MISSION_ATTR_MINIGAME, 219, 122),
    Row(MISSION_ATTR_MINIGAME, 220, 111),
    Row(MISSION_ATTR_MINIGAME, 221, 119),
    Row(MISSION_ATTR_MINIGAME, 227, 120),
    Row(MISSION_ATTR_MINIGAME, 228, 34),
    Row(MISSION_ATTR_MINIGAME, 229, 129),
    Row(MISSION_ATTR_MINIGAME, 230, 117),
    Row(MISSION_ATTR_MINIGAME, 231, 118),
    Row(MISSION_ATTR_MINIGAME, 232, 122),
    Row(MISSION_ATTR_MINIGAME, 233, 122),
    Row(MISSION_ATTR_MINIGAME, 234, 123),
    Row(MISSION_ATTR_MINIGAME, 235, 128),
    Row(MISSION_ATTR_MINIGAME, 236, 110),
    Row(MISSION_ATTR_MINIGAME, 237, 129),
    Row(MISSION_ATTR_MINIGAME, 238, 10),
    Row(MISSION_ATTR_MINIGAME, 299, 10),
    Row(MISSION_ATTR_ADVENTURE, 300, -1),
    Row(MISSION_ATTR_ADVENTURE, 301, -1),
    Row(MISSION_ATTR_ADVENTURE, 302, -1),
    Row(MISSION_ATTR_ADVENTURE, 303, -1),
    Row(MISSION_ATTR_ADVENTURE, 304, -1),
    Row(MISSION_ATTR_ADVENTURE, 305, -1),
    Row(MISSION_ATTR_ADVENTURE, 306, -1),
    Row(MISSION_ATTR_ADVENTURE, 307, -1),
    Row(MISSION_ATTR_BATTLE, 401, -1),
    Row(MISSION_ATTR_BATTLE, 403, -1),
    Row(MISSION_ATTR_BATTLE, 404, -1),
    Row(MISSION_ATTR_BATTLE, 408, -1),
    Row(MISSION_ATTR_BATTLE, 409, -1),
    Row(MISSION_ATTR_BATTLE, 412, 54),
    Row(MISSION_ATTR_BATTLE, 413, -1),
    Row(MISSION_ATTR_BATTLE, 414, -1),
    Row(MISSION_ATTR_EVENT, 1000, -1),
};

// The count is the table's size divided by the size of one row, so a new row is counted without
// further edits. This must stand after the table, where the array's length is known.
const SMissionDescList MissionDescList = {MissionDescTable, int32_t(sizeof MissionDescTable / sizeof MissionDescTable[0])};

void CopyMissionDescriptor(SMissionDesc* destination, const SMissionDesc* source) {
    // A null on either side leaves the destination untouched. Copying a descriptor onto itself is
    // skipped because memcpy does not allow overlapping ranges. The byte copy includes both model
    // keys and relies on the struct holding plain data only.
    if (destination != nullptr && source != nullptr && destination != source) std::memcpy(destination, source, sizeof *source);
}

const SMissionDesc* FindMissionDesc(const SMissionDescList& list, int32_t type) {
    // A linear scan, because the rows are not sorted by type. Type 203 yields the row with stage
    // 2, while 206 has no row and yields null. The result points into the list itself, so it lives
    // as long as the rows do.
    for (int32_t i = 0; list.rows != nullptr && i < list.count; ++i)
        if (list.rows[i].type == type) return &list.rows[i];
    return nullptr;
}
