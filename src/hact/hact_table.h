// The heat-action table and the archive cache. The table ("data/hact/hact_csv.bin") is read in place after the
// loader converted it: every record below is native 32-bit words, and every reference is a self-relative
// offset (target address minus the field's address, 0 none). HActTableView resolves those references only
// after checking that the target, with its whole run of records, lies in the loaded buffer; everything that
// reads the table goes through it. HACT::ResourceManager owns the table loader and a FIFO cache of at most
// eight heat-action archives, of which the playing one is pinned.
#pragma once

#include <cstddef>
#include <cstdint>

class CActionHActManager;
class CFileHActCsv;
class CFileHActTevArchive;

// ---- Records of the converted table --------------------------------------------------------------------

// The table root: 12 words right after the 16-byte file header.
struct HActTableRoot {
    int32_t entries;  // ref: HActEntry[entryCount]
    uint32_t entryCount;
    int32_t actorReqs;  // ref: the actor-requirement pool
    uint32_t actorReqCount;
    int32_t effectDefs;  // ref: the effect-definition pool
    uint32_t effectDefCount;
    int32_t situationConds;  // ref: the situation-condition pool
    uint32_t situationCondCount;
    int32_t actorConds;  // ref: the actor-condition pool
    uint32_t actorCondCount;
    uint32_t tableSize;  // byte length of the table block from the entry array
    int32_t strings;     // ref: the string area
};
static_assert(sizeof(HActTableRoot) == 48);

// One heat action (a row of the table).
struct HActEntry {
    int32_t name;  // ref: string, unique key for requests by name
    int32_t archiveNo;
    int32_t kind;
    uint32_t priority;  // larger wins, compared unsigned
    uint32_t flags;     // kHActEntry* bits
    int32_t originMode;
    uint8_t unread0[20];
    float fixedPosition[3];
    int32_t fixedHeading;
    int32_t fixedCameraIndex;
    int32_t actorReqs;  // ref: first HActActorReq (slot order)
    uint32_t actorReqCount;
    int32_t effectDefs;  // ref: first HActEffectDef
    uint32_t effectDefCount;
    int32_t situationConds;  // ref: first HActSituationCond
    uint32_t situationCondCount;
    uint8_t unread1[8];
};
static_assert(sizeof(HActEntry) == 96);

// One actor slot's requirement.
struct HActActorReq {
    int32_t actorName;  // ref
    int32_t modelName;  // ref
    uint32_t kindSet[8];
    uint32_t situationMask[2];
    uint32_t weaponMask[2];
    int32_t rangeId;  // 31 none
    int32_t selector;
    uint32_t actorFlags;
    int32_t interfaceValue;
    int32_t actorConds;  // ref: first HActActorCond
    uint32_t actorCondCount;
};
static_assert(sizeof(HActActorReq) == 80);

// A typed test of one actor.
struct HActActorCond {
    int32_t type;
    int32_t names[3];  // refs
    uint32_t params[8];  // +16 onward, one word each
};
static_assert(sizeof(HActActorCond) == 48);

// A named effect of the heat action's timeline. The fields after the five names belong to the effect types.
struct HActEffectDef {
    int32_t name;  // ref
    int32_t type;
    uint32_t params0[6];  // +8..+31
    int32_t names[5];     // refs at +32..+48
    uint32_t params1[7];  // +52..+79 (+60 flag group, +64 flag bit or value number)
};
static_assert(sizeof(HActEffectDef) == 80);

// A condition on the battle situation.
struct HActSituationCond {
    int32_t type;
    int32_t names[3];  // refs
    uint32_t words[12];  // +16..+63
};
static_assert(sizeof(HActSituationCond) == 64);

constexpr int32_t kHActMaxActors = 18;
constexpr int32_t kHActCacheSlots = 8;
constexpr int32_t kHActCacheRing = 9;
constexpr int32_t kHActAnyKind = 0x7FFFFFFF;

// Entry flags.
constexpr uint32_t kHActEntryHoldOthers = 0x800;   // every alive fighter but the player is held each frame
constexpr uint32_t kHActEntryHoldPlayer = 0x1000;  // the player is held each frame
constexpr uint32_t kHActEntryPlayerFirst = 0x2000;
constexpr uint32_t kHActEntryFollowUpArchive = 0x4000;
constexpr uint32_t kHActEntryReactiveRange14 = 0x8000;
constexpr uint32_t kHActEntryStagePartOff = 0x10000;
constexpr uint32_t kHActEntryEnemyGaugesOff = 0x20000;
constexpr uint32_t kHActEntryGaugeHidden = 0x40000;
constexpr uint32_t kHActEntryFixedCamera = 0x80000;
constexpr uint32_t kHActEntryPromptSprite = 0x200000;
constexpr uint32_t kHActEntryMissionOption = 0x400000;
constexpr uint32_t kHActEntryPreloadStreams = 0x800000;  // streams switch to the preloading configuration
constexpr uint32_t kHActEntryStageSwitches = 0x1000000;
constexpr uint32_t kHActEntryKeepPopups = 0x2000000;  // the talk action's popups stay open
constexpr uint32_t kHActEntryOthersOff = 0x4000000;
constexpr uint32_t kHActEntryWanderGroup2Off = 0x8000000;
constexpr uint32_t kHActEntryWanderersOff = 0x10000000;
constexpr uint32_t kHActEntryKeepPassersBy = 0x20000000;
constexpr uint32_t kHActEntryKeepProps = 0x40000000;

constexpr const char* kHActTablePath = "data/hact/hact_csv.bin";
constexpr const char* kHActArchiveFormat = "data/hact/hact_all/%04d";

// Writes "data/hact/hact_all/%04d" for the archive number into a buffer of `size` bytes (cut to fit).
void FormatHActArchivePath(char* buffer, size_t size, int32_t archiveNo);
// The same into a path buffer of the engine's 260 characters.
void FormatHActArchivePath(char* buffer, int32_t archiveNo);

// ---- Checked view --------------------------------------------------------------------------------------

// A read-only view of a converted table held in [data, data + size). Every reference is followed only when
// its target (and the whole run of records it starts) lies in the buffer and is 4-byte aligned; otherwise
// the answer is null (or a count of 0), never a read outside the buffer.
class HActTableView {
public:
    HActTableView() = default;
    HActTableView(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}

    bool IsValid() const { return Root() != nullptr; }
    const HActTableRoot* Root() const;
    // The number of entries whose records lie in the buffer (0 without a table).
    uint32_t GetEntryCount() const;
    // The entry at index, null when out of range.
    const HActEntry* GetEntry(uint32_t index) const;
    // The text a reference field leads to, terminated inside the buffer; null for 0 or a bad reference.
    const char* Text(const int32_t* field) const;
    // An entry's runs: the first record and the count, or null (count 0) when the reference is 0 or the run
    // does not fit. The actor run is refused when it holds more than 18 requirements.
    const HActActorReq* GetActorReqs(const HActEntry* entry, uint32_t* count) const;
    const HActEffectDef* GetEffectDefs(const HActEntry* entry, uint32_t* count) const;
    const HActSituationCond* GetSituationConds(const HActEntry* entry, uint32_t* count) const;
    const HActActorCond* GetActorConds(const HActActorReq* req, uint32_t* count) const;
    // Whether the reference field is non-zero (a run "exists", whether or not it checks out).
    static bool HasRef(const int32_t* field) { return *field != 0; }
    // The index of a record of the entry array, -1 when p is not one of its entries.
    int32_t IndexOf(const HActEntry* entry) const;

    const uint8_t* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

private:
    // The address a reference field leads to when [target, target + bytes) fits and is aligned; else null.
    const uint8_t* Follow(const int32_t* field, uint64_t bytes, bool aligned) const;
    bool Inside(const void* p, uint64_t bytes) const;

    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};

// One cached archive.
struct HActArchiveSlot {
    uint32_t archiveNo = 0;
    CFileHActTevArchive* loader = nullptr;
    uint32_t pinned = 0;
};

namespace HACT {

class ResourceManager {
public:
    explicit ResourceManager(CActionHActManager* owner);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Waits for the table loader and resolves the table's names.
    void FinishLoad();
    // The table root, null when the table did not load.
    const HActTableRoot* GetTable() const;
    HActTableView GetTableView() const;
    uint32_t GetEntryCount() const { return GetTableView().GetEntryCount(); }
    // The entry; an index at or above the count (compared unsigned) gives the first entry; null only when the
    // table has no entries.
    const HActEntry* GetEntry(int32_t index) const;
    int32_t FindEntryIndex(const char* name, int32_t byNameOnly, int32_t kind) const;
    const HActEntry* FindEntry(const char* name, int32_t byNameOnly, int32_t kind) const;

    void RequestArchive(int32_t archiveNo);
    int32_t IsArchiveLoaded(int32_t archiveNo) const;
    // The name other callers know IsArchiveLoaded by.
    int32_t FindArchive(int32_t archiveNo) const { return IsArchiveLoaded(archiveNo); }
    HActArchiveSlot* FindSlot(int32_t archiveNo) const;
    void ReleaseArchive(int32_t archiveNo);
    void ReleaseAllArchives();

    int32_t GetSlotCount() const { return count; }
    // The slot at ring position i counted from the oldest (0..count-1), null outside.
    HActArchiveSlot* GetSlotAt(int32_t i) const;

    CActionHActManager* owner = nullptr;
    HActArchiveSlot* ring[kHActCacheRing] = {};
    int64_t head = 0;
    int64_t tail = 0;
    int32_t count = 0;
    CFileHActCsv* table = nullptr;

private:
    void ReleaseAt(int32_t i);  // i counted from the oldest
    const uint8_t* m_resolvedData = nullptr;  // the table whose names were resolved
};

}  // namespace HACT
