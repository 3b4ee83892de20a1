// The identifiers and fixed tables of the motion system: motion ids and property indices, the built-in
// action-set key list, the human-kind action-set table, and the motion archives with their groups.
#pragma once

#include <cstdint>

namespace Motion {

constexpr int32_t kMotionNone = 0;
constexpr int32_t kMotionFallback = 12;         // played whenever a requested motion cannot be used
constexpr int32_t kNoData = 0x7fffffff;         // property index of "no motion data"
constexpr uint32_t kFileNoData = 0xFFFF;        // the same as stored in the property file
constexpr uint32_t kInvalidMotionValue = 0xffff;  // GetValue's answer for id 0 and ids past the free slots
constexpr int32_t kFreeSlots = 8;               // free motion ids N..N+7 and free data slots G..G+7

constexpr int32_t kActionSetKeyCount = 377;     // keys 0-376
constexpr int32_t kActionSetKeyNone = 377;
constexpr int32_t kActionSetNone = 325;
constexpr int32_t kHumanKindRows = 24;
constexpr int32_t kHumanKindColumns = 6;

// Keys the motion system names.
constexpr int32_t kKeyDash = 62;
constexpr int32_t kKeyIdle = 95;
constexpr int32_t kKeyRun = 184;
constexpr int32_t kKeyStand = 220;
constexpr int32_t kKeyWalk = 341;

// The name of key k (0-376), null outside.
const char* ActionSetKeyName(int32_t key);
// The key of a name, -1 when it is not in the list.
int32_t FindActionSetKey(const char* name);

// Motion archives: numbers 0-25 are the packs of the table, 27 the kept motions, 31 the all-motions pack.
constexpr int32_t kArchiveCount = 32;
constexpr int32_t kArchiveTableCount = 26;
constexpr int32_t kArchiveBattle = 1;
constexpr int32_t kArchiveCommon = 8;
constexpr int32_t kArchivePattern = 21;
constexpr int32_t kArchiveKept = 27;
constexpr int32_t kArchiveAll = 31;
constexpr const char* kMotionFolder = "data/motion/";
constexpr const char* kAllMotionsPath = "data/motion/all.par";
constexpr const char* kPropertyPath = "data/motion/property.bin";
constexpr const char* kActionSetPath = "data/motion/ActionSet.cas";

// The pack name of an archive number below 26 ("Battle.par"), null otherwise.
const char* ArchiveTableName(int32_t number);
// The group of an archive number (which members of a pack are loaded).
int32_t ArchiveGroup(int32_t number);

}  // namespace Motion

// One cell of the human-kind table (row 0-23, column 0-5); 325 (no set) outside the table.
int32_t GetHumanKindMotionSet(int32_t row, int32_t column);
