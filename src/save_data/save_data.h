// The save-data object: the game data record and the rest of what a save holds, 126,112 bytes as the input
// recordings carry it; the save-slot files hold the game data record alone, in the remote storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "src/save_data/game_records.h"

class CProtagonistRecord;
class CSaveData;

// Where the game data record's parts sit (offsets from the record's start; little-endian fields).
namespace game_data {
constexpr uint32_t kRecordSize = 121456;
constexpr uint32_t kFormatVersion = 3;
constexpr int32_t kSections = 46;
constexpr uint32_t kSectionTableBias = 368;  // the section table sits this far before the record
struct SectionInfo {
    uint32_t offset;
    uint32_t size;
    uint32_t version;
};
extern const SectionInfo kSectionInfo[kSections];
// General section.
constexpr uint32_t kPlayTimeAt = 8;
constexpr uint32_t kOdometerAt = 12;  // f32: metres walked or run, never above 100,000
constexpr uint32_t kDifficultyAt = 20;       // the difficulty in force (the effective play level)
constexpr uint32_t kStartDifficultyAt = 21;  // the difficulty chosen when the play-through began
// Section 2, the mission layer's own record: the resume block (116 bytes).
constexpr uint32_t kMissionRecordAt = 22192;
constexpr uint32_t kResumeBlockAt = kMissionRecordAt + 4;
// Section 9 and its tallies (u32 at 4 + 4 i), each raised by one per event and never above 9,999.
constexpr uint32_t kTallySectionAt = 33904;
enum : int32_t {
    kTallyBattles = 0,        // a battle mission starts its fight
    kTallyContinues = 1,      // a continue after a game over
    kTallyEnemyEvents = 2,    // raised by enemy fighters
    kTallyBattleStarts = 4,   // a battle under a scenario whose parameter 28 is not 0
    kTallyEasyContinues = 6,  // a continue with the lowered difficulty
};
// Section 22, bowling: the best totals of a 3-frame and a 10-frame game, the games played (stops at 999)
// and whether the first practice throw was given.
constexpr uint32_t kBowlingAt = 62324;
constexpr uint32_t kBowlingBest3At = kBowlingAt + 4;
constexpr uint32_t kBowlingBest10At = kBowlingAt + 8;
constexpr uint32_t kBowlingGamesAt = kBowlingAt + 12;
constexpr uint32_t kBowlingFirstPracticeAt = kBowlingAt + 16;
constexpr int32_t kBowlingGamesMax = 999;
// Protagonist records.
constexpr uint32_t kProtagonistAt = 22464;
constexpr uint32_t kProtagonistBytes = 176;
// Inventory section and its parts (offsets from the section's start).
constexpr uint32_t kInventoryAt = 23168;
constexpr uint32_t kBagAt = 4;
constexpr uint32_t kBagEntries = 80;
constexpr uint32_t kEmptySlotEntry = 80;
constexpr uint32_t kStorageAt = 652;
constexpr uint32_t kKindListAt = 7052;
constexpr uint32_t kKindListEntries = 250;
constexpr uint32_t kEquipSlotsAt = 9052;
constexpr uint32_t kHeldMaskAt = 9148;
constexpr uint32_t kEquipModeAt = 9152;
constexpr uint32_t kObtainedBitsAt = 9160;
constexpr uint32_t kObtainedIds = 9216;
// Counters section.
constexpr uint32_t kCountersAt = 33480;
constexpr uint32_t kSingleSwitchAt = 4;
constexpr uint32_t kCounterValuesAt = 8;
constexpr uint32_t kRecordValuesAt = 264;
constexpr int32_t kCounterKinds = 16;
constexpr int32_t kRecordValueCount = 40;
constexpr int32_t kRecordValueMax = 999999999;
// Completion record tallies (offsets from section 11's start).
constexpr uint32_t kCompletionAt = 39492;
constexpr uint32_t kCollisionTallyAt = 261;
constexpr uint32_t kFlaggedObjectTallyAt = 262;
constexpr uint32_t kFighterEventTallyAt = 263;
constexpr uint32_t kChipIncomeTallyAt = 738;
constexpr uint32_t kFlaggedObjectFirstTallyAt = 740;
}  // namespace game_data

// One inventory entry: item id (0 empty), durability (0xFFFF unbreakable, else 0-10,000), a second value
// (above 0xFFFD fixed, else 0-10,000) and the count (0-99).
struct InventoryEntry {
    uint16_t item;
    uint16_t durability;
    uint16_t value;
    uint16_t count;

    // Refused (false) when the count is already 99 or more and amount is positive; a count reaching 0 clears
    // the entry and lets the save data unequip what pointed at it.
    bool AddCount(int32_t amount);
    void TakeOne();
    // Stores the count within 0-99.
    void SetCount(int32_t n);
};
static_assert(sizeof(InventoryEntry) == 8);

// Inventory list kinds.
enum : int32_t { kInventoryBag = 0, kInventoryEquip = 1, kInventoryStorage = 2, kInventoryKindList = 3 };
// Held masks.
enum : int32_t { kHeldSlot0 = 0x4000, kHeldSlot1 = 0x1000, kHeldSlot2 = 0x8000, kHeldEmpty = 0x2000 };

class CSaveData {
public:
    static constexpr size_t kImageSize = 126112;
    static constexpr int32_t kSlotLimit = 100;  // slot numbers at or above it have no file

    CSaveData() {
        std::memset(m_image, 0, sizeof(m_image));
        for (int32_t i = 0; i < game_data::kSections; ++i)
            m_sectionTable[i] = int32_t(game_data::kSectionInfo[i].offset + game_data::kSectionTableBias);
    }

    // Takes the remote storage the slot files live in (none while the store is not running).
    static void InitStorage();
    // Writes the object's image (kImageSize bytes).
    void WriteImage(void* out) const { std::memcpy(out, m_image, kImageSize); }
    // Takes an image written by WriteImage; false (and nothing changed) for any other size.
    bool ReadImage(const void* image, size_t size) {
        if (image == nullptr || size != kImageSize) return false;
        std::memcpy(m_image, image, kImageSize);
        return true;
    }
    void CopyFrom(const CSaveData& other) { std::memcpy(m_image, other.m_image, kImageSize); }

    // ---- save-slot files in the remote storage: "savegame<slot>.sav" (kind 0) or ".clr" (any other kind),
    // slots 0-99, each exactly one game data record.
    // Forms the slot file's name; false for a slot outside 0-99.
    static bool SlotFileName(int32_t kind, int32_t slot, char* out, size_t size);
    // Writes the live game data (format word 3) as the slot file, then the system data. The old file is
    // replaced by the write itself, so a failed write keeps it. 0, or -1 when nothing was written.
    int32_t WriteSlot(int32_t kind, int32_t slot);
    // Deletes the slot file; for kind 0 also the slot's companion "ScenarioStateString<slot>.bin".
    void DeleteSlot(int32_t kind, int32_t slot);
    // Probes the slot file without applying it: 0 when it holds one whole record, -1 when the slot is out of
    // range or the file is missing, -2 when its size is not one record or the read was short.
    int32_t ReadSlotFile(int32_t kind, int32_t flag, int32_t slot) const;
    // The slot file's time stamp in seconds, -1 when the slot is out of range or the file is missing.
    int64_t GetSlotTimestamp(int32_t kind, int32_t slot) const;
    // Applies a slot file that ReadSlotFile accepts (format word 3) and runs the post-load steps: 0. Anything
    // else leaves the game data as it was and runs nothing: -1.
    int32_t LoadSlot(int32_t kind, int32_t flag, int32_t slot);
    // The steps every successful load runs on the loaded record.
    void AfterLoad();
    // Tops up the unspent ability points of protagonists above level 1 so that every ability not learned
    // yet can still be bought with the points the remaining levels bring.
    void GuaranteeAbilityPoints();
    // Raised the first time a slot file is found since start-up (the title screen offers to continue).
    static inline bool s_saveFileSeen = false;
    static void RelinkStoryTimers(const CSaveData* loaded);
    uint32_t GetPlayTime() const { return m_playTime; }
    // The current difficulty byte of the game data (0-3).
    uint8_t GetDifficulty() const { return m_image[game_data::kDifficultyAt]; }
    // ---- snapshots: three full copies of the image (0 the mission's retry point, 1 the previous
    // play-through, 2 the live data kept aside while the load list reads each slot)
    static constexpr int32_t kSnapshotAreas = 3;
    void TakeSnapshot(int32_t area);
    // Copies the area back over the whole image (nothing for an area never taken), then relinks the story
    // timers.
    void RestoreSnapshot(int32_t area);
    // Copies one section (0-45) back from the area; after section 1 the story timers are relinked.
    void RestoreSection(int32_t area, int32_t section);
    // The game data of a snapshot area (null for an area never taken).
    uint8_t* SnapshotRecord(int32_t area);
    // The storage-wide delete of the mission layer's delete step: there is nothing to delete. 0.
    static int32_t DeleteStorage() { return 0; }
    int32_t GetCurrentProtagonistMaxHealth();
    int32_t GetCurrentProtagonistMaxHeat();
    // Prepares a new play-through from a loaded clear-data record.
    void CarryOverForNewGame();
    // Prepares free play after the story from a loaded clear-data record.
    void PreparePremiumAdventure(bool keepExtras);

    // The older form of the counters: counter `counter` of protagonist 0-3 (4 the one being played), added
    // without a money-board notice; the same counters section as AddCounter, so the value is saved.
    int32_t GetCounter(int32_t protagonist, int32_t counter) const { return GetCounterFor(counter, protagonist); }
    void AddCounter(int32_t protagonist, int32_t counter, int32_t n) { AddCounter(counter, n, 0x80000000u, 0, protagonist); }
    // The first empty entry of a list of the protagonist being played (-1 when full).
    int32_t FindEmptyInventorySlot(int32_t list);
    // Puts an item into entry `slot` of a list: durability a, second value b, the count (1-99).
    void AddInventoryItem(int32_t list, int32_t slot, uint16_t item, uint16_t a, uint16_t b, int32_t count,
                          int32_t protagonist);
    // The older form: an unbreakable item with the count; the notice flag is the menus' business.
    void AddInventoryItem(int32_t list, int32_t slot, uint16_t item, uint8_t count, uint8_t /*notice*/) {
        AddInventoryItem(list, slot, item, 0xFFFF, 0xFFFF, count, 4);
    }
    // The item of an entry of a list of the protagonist being played (0 empty).
    uint16_t GetInventoryItem(int32_t list, int32_t slot) {
        const InventoryEntry* e = GetInventoryEntry(list, uint32_t(slot), 0, 4);
        return e != nullptr ? e->item : 0;
    }
    // ---- flag sets (section 14): 1,024 bits per protagonist and a shared set, bit n most significant first
    // A bit of the protagonist sets: of protagonist 0-3, or of any of the four for 4.
    int32_t TestProtagonistFlag(int32_t n, int32_t protagonist) const;
    // A bit of the shared set (the coin lockers keep bit 50 x bank + locker there).
    int32_t TestBit(int32_t n) const;
    // which 0: the set of the protagonist being played (set only while no protagonist holds the bit);
    // which 1: the shared set. Other values and bits outside 0-1,023 change nothing.
    void SetFlagBit(int32_t n, int32_t which, bool value);
    // The coin-locker bits: kind 0 the key of locker n (set for the protagonist being played unless one of
    // the four already holds it; cleared for whichever holds it), kind 1 the shared opened bit.
    void SetCoinLockerBit(int32_t n, int32_t kind, bool value);

    // ---- mail lists (section 12) of the protagonist being played
    static constexpr int32_t kMailRows = 256;
    static constexpr uint32_t kSharedMail = 0x02000000u;
    // Appends a mail (a shared one to protagonists 0, 1 and 3); nothing when the list holds it or is full.
    void AddProtagonistValue(uint32_t id, uint32_t flags);
    uint32_t FindProtagonistValue(uint32_t id) const;
    int32_t GetMailCount() const;
    uint32_t GetMailId(int32_t row) const;
    uint32_t GetMailFlags(int32_t row) const;
    void ChangeMailFlags(int32_t row, uint32_t bits, bool set);
    void ChangeMailFlagsById(uint32_t id, uint32_t bits, bool set);
    // The four protagonists' mail lists back to their first state: no mail, every count zero.
    void ResetMailboxBlock();

    // ---- arena record blocks (section 13, or 44 while protagonist 2 is played)
    uint8_t* GetArenaBlock(int32_t protagonist);
    void AddArenaTypeCountA(int32_t t);
    int32_t GetArenaTypeCountA(int32_t t);
    void AddArenaTypeCountB(int32_t t);
    int32_t GetArenaTypeCountB(int32_t t);
    void AddArenaFighterCountA(int32_t t, int32_t f);
    int32_t GetArenaFighterCountA(int32_t t, int32_t f);
    void AddArenaFighterCountB(int32_t t, int32_t f);
    int32_t GetArenaFighterCountB(int32_t t, int32_t f);
    void AddArenaEntryCountA(int32_t t, int32_t e);
    int32_t GetArenaEntryCountA(int32_t t, int32_t e);
    void AddArenaEntryCountB(int32_t t, int32_t e);
    int32_t GetArenaEntryCountB(int32_t t, int32_t e);
    uint32_t TestArenaFighterFlags(int32_t f, uint32_t mask);
    void SetArenaFighterFlags(int32_t f, uint32_t mask, bool on);
    uint32_t TestArenaEntryFlags(int32_t e, uint32_t mask);
    void SetArenaEntryFlags(int32_t e, uint32_t mask, bool on);
    void AddArenaRunCount();
    int32_t GetArenaRunCount();
    int32_t GetArenaBestRunCount();
    void SetArenaRunSwitch(int32_t v);
    int32_t GetArenaRunSwitch();
    void SetArenaLatch();
    int32_t GetArenaLatch();
    void SetArenaLastPicked(int32_t f);
    int32_t GetArenaLastPicked();
    void AddArenaPickCount();
    int32_t GetArenaPickCount();
    void AddArenaWaitCount(int32_t f);
    int32_t GetArenaWaitCount(int32_t f);
    void ClearArenaWaitCount(int32_t f);

    // ---- records that need the game data around their section
    // The chase record time for the current difficulty; 359,999 when no record has the name.
    int32_t GetChaseRecordTime(const char* name, int32_t rank);
    int32_t RecordChaseTime(const char* name, int32_t time);

    // Puts the game data record into its new-game state, section by section.
    void ResetGameData();
    // Brings what follows the game data up to date after it was reset or copied back wholesale: the models
    // of the hand items.
    void Refresh() { RefreshWeaponModels(); }

    // ---- the game data record (the first kRecordSize bytes of the image)
    uint8_t* Record() { return m_image; }
    const uint8_t* Record() const { return m_image; }
    // Section i through the section table (null outside 0-45).
    uint8_t* Section(int32_t i) {
        if (i < 0 || i >= game_data::kSections) return nullptr;
        return m_image + (m_sectionTable[i] - int32_t(game_data::kSectionTableBias));
    }
    int32_t m_sectionTable[game_data::kSections] = {};

    // Protagonist records: 0-3, 4 the one being played; null otherwise.
    CProtagonistRecord* GetProtagonistRecord(int32_t protagonist);

    // Inventory and equipment.
    InventoryEntry* GetInventoryEntry(int32_t kind, uint32_t index, int32_t ignoreMode, int32_t protagonist);
    int32_t GetInventoryCapacity(int32_t kind, int32_t allProtagonists, int32_t perProtagonistStorage);
    int32_t GetInventoryEntryIndex(int32_t kind, const InventoryEntry* entry, int32_t absolute, int32_t protagonist);
    InventoryEntry* GetProtagonistEquip(int32_t slot, int32_t protagonist);
    InventoryEntry* GetEquipEntryUnmapped(int32_t slot) { return GetProtagonistEquip(slot, 4); }
    bool IsEquipSlotUnmapped(int32_t) const { return EquipMode() == 25; }
    // 1 when the slot now points at the entry, 0 when refused (an entry outside the bag, a slot or
    // protagonist out of range).
    int32_t SetEquipSlot(int32_t slot, const InventoryEntry* entry, int32_t protagonist);
    int32_t ClearEquipSlot(int32_t slot, int32_t protagonist) { return SetEquipSlot(slot, Bag(game_data::kEmptySlotEntry), protagonist); }
    bool IsItemEquipped(uint16_t itemId);
    void FlagEquippedItems(int32_t count, const uint16_t* ids, int32_t* flags);
    bool IsEquippedEntry(const InventoryEntry* entry);
    void ConsumeEquippedItem(uint16_t itemId);
    int32_t GetEquipDurability(int32_t slot);
    int32_t GetEquipValue(int32_t slot);
    int32_t AddEquipDurability(int32_t slot, int32_t amount);
    int32_t AddEquipValue(int32_t slot, int32_t amount);
    void SetEquipDurability(int32_t slot, int32_t value);
    void SetEquipValue(int32_t slot, int32_t value);
    const char* GetEquipModelName(int32_t slot);
    bool IsEquipSlotFilled(int32_t slot);
    bool CanHoldSlot(int32_t held);
    int32_t GetHeldMask() const { return ReadS32(game_data::kInventoryAt + game_data::kHeldMaskAt); }
    bool CanSwitchHeld(int32_t held);
    // The held mask stored and applied to the HUD icon and the player's item effects, what the hands hold
    // left as it is (the battle style's change; the switch also creates the slot's weapon in the hands).
    void ApplyHeld(int32_t held);
    // Switches the held hand slot (0x4000, 0x1000, 0x8000 or 0x2000 empty hands) when allowed: the player's
    // item effects follow, then the slot's weapon is created in the player's hands.
    void SwitchHeld(int32_t held);
    // Creates the weapon of a held hand slot and puts it into the player's hands; empty hands hold nothing.
    void SpawnHeldWeapon(int32_t held);
    void SetEquipMode(int32_t mode, int32_t held);
    void SetInventoryEntry(InventoryEntry* entry, uint16_t itemId, uint16_t durability, uint16_t value);
    void OnInventoryEntryChanged(const InventoryEntry* entry);
    // Unequips the current protagonist's slots that wear the entry (before it empties).
    void UnequipEntrySlots(const InventoryEntry* entry);
    void RefreshWeaponModels();
    bool AreWeaponModelsReady() const;
    int32_t GetAccessoryBonus(int32_t stat);
    bool IsItemObtained(uint32_t itemId) const;
    InventoryEntry* Bag(uint32_t n) {
        return reinterpret_cast<InventoryEntry*>(m_image + game_data::kInventoryAt + game_data::kBagAt) + n;
    }
    // The names of the models requested for the three hand items (the whole reactive-object key fits).
    char m_weaponModels[3][17] = {};

    // Counters, money and record values.
    int32_t AddCounter(int32_t n, int32_t amount, uint32_t flags, int32_t noticeArg, int32_t protagonist);
    int32_t GetCounter(int32_t n) const { return GetCounterFor(n, 4); }
    int32_t GetCounterFor(int32_t n, int32_t protagonist) const;
    int32_t SetCounterFor(int32_t n, int32_t value, int32_t protagonist);
    static int32_t GetCounterCap(int32_t n);
    void ResetCounter(int32_t n);
    void MergeCounters();
    void SetStartMoney();
    int32_t AddRecordValue(int32_t index, uint32_t amount);
    void ClearRecordValue(int32_t index);
    int32_t GetRecordValue(int32_t index) const;
    int32_t CountPlayerCollision();
    int32_t CountFlaggedObject();
    int32_t CountFighterEvent();
    int32_t CountFlaggedObjectFirst();
    int32_t CounterColumn(int32_t protagonist) const;

    int32_t ReadS32(uint32_t at) const {
        int32_t v;
        std::memcpy(&v, m_image + at, 4);
        return v;
    }
    void WriteS32(uint32_t at, int32_t v) { std::memcpy(m_image + at, &v, 4); }
    int32_t EquipMode() const { return ReadS32(game_data::kInventoryAt + game_data::kEquipModeAt); }

    // Aligned so that the record's 32-bit fields and entries can be read in place.
    alignas(16) uint8_t m_image[kImageSize];
    uint32_t m_playTime = 0;            // frames
    // Where the resume block sits in the image: section 2 of the record, so a slot file carries it.
    uint32_t m_resumeBlockOffset = game_data::kResumeBlockAt;
    // ---- what the mission system asks of the record
    // The one-shot model-refresh request: section 10's costume-changed flag, raised when a costume choice
    // changes and consumed (read and cleared) by the next mission switch.
    void RequestModelRefresh() { SetCostumeChanged(Section(10)); }
    bool TakeModelRefreshRequest() { return TakeCostumeChanged(Section(10)) != 0; }
    // The chosen play level (the starting difficulty; 3 offers no continue) and the effective one (the
    // difficulty in force, 0 after a continue with the lowered difficulty).
    int32_t GetChosenPlayLevel() const { return m_image[game_data::kStartDifficultyAt]; }
    void SetChosenPlayLevel(int32_t level) { m_image[game_data::kStartDifficultyAt] = uint8_t(level < 0 ? 0 : level > 3 ? 3 : level); }
    void SetDifficulty(int32_t level) { m_image[game_data::kDifficultyAt] = uint8_t(level < 0 ? 0 : level > 3 ? 3 : level); }
    // Tally i of section 9 (game_data::kTally...), 0 outside 0-7; CountTally adds one, stopping at 9,999.
    int32_t GetTally(int32_t i) const;
    void CountTally(int32_t i);
    // The difficulty changes (continues with the lowered difficulty) that the records list and the clear
    // reward read.
    int32_t GetLoweredRetries() const { return GetTally(game_data::kTallyEasyContinues); }
    // The heat-action finishes of the protagonist being played (a byte of its record, stops at 50): raised
    // when a battle's finish effect starts during a heat action; the records list shows it.
    static constexpr int32_t kHeatFinishMax = 50;
    static constexpr uint32_t kHeatFinishByte = 38;
    void CountHeatFinish();
    int32_t GetHeatFinishes() const;
    // The distance walked or run (metres, within 0-100,000).
    float GetOdometer() const {
        float v;
        std::memcpy(&v, m_image + game_data::kOdometerAt, 4);
        return v;
    }
    void SetOdometer(float v) {
        v = v < 0.0f ? 0.0f : v > 100000.0f ? 100000.0f : v;
        std::memcpy(m_image + game_data::kOdometerAt, &v, 4);
    }
    // ---- the bowling record (section 22)
    int32_t GetBowlingBest(int32_t framesPerGame) const {
        return ReadS32(framesPerGame == 10 ? game_data::kBowlingBest10At : game_data::kBowlingBest3At);
    }
    // Keeps the total when it beats the stored best of that game length.
    void RecordBowlingTotal(int32_t framesPerGame, int32_t total) {
        const uint32_t at = framesPerGame == 10 ? game_data::kBowlingBest10At : game_data::kBowlingBest3At;
        if (total > ReadS32(at)) WriteS32(at, total);
    }
    int32_t GetBowlingGamesPlayed() const { return ReadS32(game_data::kBowlingGamesAt); }
    void CountBowlingGame() {
        const int32_t n = GetBowlingGamesPlayed();
        if (n < game_data::kBowlingGamesMax) WriteS32(game_data::kBowlingGamesAt, n < 0 ? 1 : n + 1);
    }
    // True the first time it is asked in a play-through (the first bowling game's practice throw).
    bool TakeBowlingFirstPractice() {
        if (m_image[game_data::kBowlingFirstPracticeAt] != 0) return false;
        m_image[game_data::kBowlingFirstPracticeAt] = 1;
        return true;
    }
    // The writes asked for so far and the kind of the last one (a count, so that a long session keeps no list).
    uint32_t m_slotWriteCount = 0;
    int32_t m_lastSlotWriteKind = -1;

private:
    struct Snapshot {
        std::unique_ptr<uint8_t[]> image;
        uint32_t playTime = 0;
    };
    Snapshot m_snapshots[kSnapshotAreas];

};

bool IsEntryBroken(const InventoryEntry* entry);
// The bag entry of equipment slot 0-5 of a protagonist (4 the one being played); null outside.
inline InventoryEntry* GetProtagonistEquipEntry(CSaveData* data, int32_t slot, int32_t protagonist) {
    return data != nullptr ? data->GetProtagonistEquip(slot, protagonist) : nullptr;
}

// The live save data; null until the save system exists.
inline CSaveData* g_pSaveData = nullptr;

// ---- record values the message scripts read: the game data's forty record values
// (0..999,999,999) while the save data exists, else a plain store of the same values (tools and tests
// without save data).
constexpr int32_t kSaveRecordValues = 40;
inline int32_t g_SaveRecordValues[kSaveRecordValues] = {};
inline int32_t GetRecordValue(int32_t n) {
    if (n < 0 || n >= kSaveRecordValues) return 0;
    return g_pSaveData != nullptr ? g_pSaveData->GetRecordValue(n) : g_SaveRecordValues[n];
}
inline void SetRecordValue(int32_t n, int32_t v) {
    if (n < 0 || n >= kSaveRecordValues) return;
    v = v < 0 ? 0 : v > game_data::kRecordValueMax ? game_data::kRecordValueMax : v;
    if (g_pSaveData == nullptr) {
        g_SaveRecordValues[n] = v;
        return;
    }
    g_pSaveData->ClearRecordValue(n);
    if (v > 0) g_pSaveData->AddRecordValue(n, uint32_t(v));
}
inline void AddRecordValue(int32_t n, int32_t amount) {
    if (n < 0 || n >= kSaveRecordValues) return;
    const int64_t v = int64_t(GetRecordValue(n)) + amount;
    SetRecordValue(n, int32_t(v < 0 ? 0 : v > game_data::kRecordValueMax ? game_data::kRecordValueMax : v));
}
// The save data's control overrides by entry (0 resets an entry). The text does not describe the
// override table that flags which entries a 0 resets, so the values are kept here as set.
inline int32_t g_ControlOverrides[32] = {};
inline void SetControlOverride(int32_t entry, int32_t value) {
    if (entry >= 0 && entry < 32) g_ControlOverrides[entry] = value;
}
