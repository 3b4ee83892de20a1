// The mission descriptor: the record every mission is built from, its category bits, and the fixed table of
// descriptors looked up by type code.
#pragma once

#include <cstdint>

// Category bits of SMissionDesc::attributes; exactly one is set in every row of the table.
constexpr uint32_t MISSION_ATTR_MINIGAME = 0x08000000u;
constexpr uint32_t MISSION_ATTR_SYSTEM = 0x10000000u;
constexpr uint32_t MISSION_ATTR_EVENT = 0x20000000u;
constexpr uint32_t MISSION_ATTR_BATTLE = 0x40000000u;
constexpr uint32_t MISSION_ATTR_ADVENTURE = 0x80000000u;
// Adventure, battle, event or minigame: a mission in the world.
constexpr uint32_t MISSION_ATTR_WORLD = 0xE8000000u;

// The action id that stands for no action wherever an action id is stored.
constexpr int32_t kNoActionId = 315;

struct SMissionDesc {
    uint32_t attributes = 0;
    int32_t type = 0;
    int32_t stageId = -1;
    int32_t timeOfDay = 0;          // 0 night, 1 day, 2 evening, 3 special
    uint8_t playerModelKey[32] = {};  // name key: 16-bit byte sum, then up to 30 lower-cased name bytes
    uint8_t partnerModelKey[32] = {};
    int32_t protagonist = 0;        // 0-3
    int32_t weather = 0;            // 0 fair, 1 rain, 2 wet
};

struct SMissionDescList {
    const SMissionDesc* rows;
    int32_t count;
};

extern const SMissionDesc MissionDescTable[];
extern const SMissionDescList MissionDescList;

// Copies every field of a descriptor.
void CopyMissionDescriptor(SMissionDesc* destination, const SMissionDesc* source);
// The first row of a list whose type equals the code; null when the list is empty or no row matches.
const SMissionDesc* FindMissionDesc(const SMissionDescList& list, int32_t type);

class CMission;
// A new mission of the class that belongs to the descriptor's type, built from a copy of it; null for a code
// without a row (or when memory runs out). Allocations run under the heap category "MISSION".
CMission* CreateMission(const SMissionDesc* desc);
