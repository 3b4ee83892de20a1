// The fishing game's two data tables: the fish of each kind (size, distance slot, bite window, time band,
// rarity, fight behaviour) and the items the treasure case can hold. Both files are big-endian and are
// turned into the machine's order in place when they arrive; a table whose counts do not fit its data is
// refused whole (row count 0), so nothing reads past the delivered bytes or indexes with a bad value.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr const char* kFishingFishPath = "data/minigame/fishing/fishing_fish.bin";
constexpr const char* kFishingTreasurePath = "data/minigame/fishing/fishing_treasure.bin";
constexpr uint32_t kFishingTableHeaderBytes = 16;
constexpr uint32_t kFishingFishRowBytes = 140;
constexpr uint32_t kFishingTreasureRowBytes = 16;
constexpr uint32_t kFishingKindCount = 18;
constexpr uint32_t kFishingTreasureRowLimit = 32;
constexpr uint32_t kFishingBehaviourLimit = 4;
constexpr uint32_t kFishingSlotLimit = 150;
constexpr uint32_t kFishingTreasureAlways = 0xFFFF;

struct FishingFishRow {
    uint32_t id;
    uint32_t sizeMin;
    uint32_t sizeMax;
    uint32_t slotMin;
    uint32_t slotMax;
    uint32_t biteMin;
    uint32_t biteMax;
    uint32_t timeBand;
    uint32_t rarity;
    uint32_t fightClass;
    uint32_t behaviourCount;
    uint32_t behaviours[4][2];  // (type 0-2, swim pattern 0-3)
    uint32_t swimRows[4][4];
};
static_assert(sizeof(FishingFishRow) == kFishingFishRowBytes);

struct FishingTreasureRow {
    uint32_t item;
    uint32_t gate;
    uint32_t weight;
    uint32_t reserved;
};
static_assert(sizeof(FishingTreasureRow) == kFishingTreasureRowBytes);

// Converts a delivered fish table in place and returns its row count, or -1 when the table is refused
// (nothing converted then): a count whose rows do not fit the size, more than 18 rows, a behaviour count
// above 4, a fight class or swim pattern outside 0-3, a behaviour type outside 0-2, a slot range outside
// 0-150 or reversed, a reversed size or bite range, a time band outside 0-3.
int32_t ConvertFishingFishTable(uint8_t* data, uint32_t size);
// The same for the treasure table: the count's rows must fit the size and stay within 32 rows.
int32_t ConvertFishingTreasureTable(uint8_t* data, uint32_t size);

class CFishingFishFile : public CFileBase {
public:
    CFishingFishFile(const char* path, uint32_t heapCategory, uint32_t mode) : CFileBase(path, heapCategory, mode, 0) {}
    ~CFishingFishFile() override = default;
    void OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t handle) override;
    // Row n, or null until the table has arrived; callers stay below the row count.
    const FishingFishRow* Row(uint32_t n) const;

    uint32_t rowCount = 0;
    // Set when delivered data was refused (the game reports it and ends).
    bool rejected = false;
};

class CFishingTreasureFile : public CFileBase {
public:
    CFishingTreasureFile(const char* path, uint32_t heapCategory, uint32_t mode) : CFileBase(path, heapCategory, mode, 0) {}
    ~CFishingTreasureFile() override = default;
    void OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t handle) override;
    const FishingTreasureRow* Row(uint32_t n) const;

    uint32_t rowCount = 0;
    bool rejected = false;
};
