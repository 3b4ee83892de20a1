// The random-encounter action (id 139): street groups that stand at the encounter points of an area, pick a
// fight when the player meets their leader, keep their state across area changes and hand out a reward after
// the fight. The encounter table (random_encount.bin) gives kinds, sizes, members and rewards.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/msg/encounter_talks.h"

struct EncounterGroupEntry;

constexpr int32_t kRandomEncountActionId = 139;
constexpr uint32_t kEncounterSlotCount = 256;
constexpr uint32_t kEncounterPointCapacity = 256;
constexpr uint32_t kEncounterPointsInMask = 32;  // the active-point mask holds 32 points
constexpr uint32_t kEncounterMembers = 8;
constexpr uint32_t kEncounterCandidates = 16;
constexpr int32_t kEncounterArea2 = 140;
constexpr uint16_t kEncounterBlockItem = 887;    // no point is activated while it is equipped
constexpr uint16_t kEncounterLureItems[2] = {877, 853};
constexpr uint16_t kEncounterRowItem = 837;

enum EncounterSlotState : uint8_t { kEncounterFree = 0, kEncounterWaiting = 1, kEncounterEngaged = 2, kEncounterFought = 3 };

// Handed to the talk system: which encounter message the leader's talk opens with.
struct EncounterTalkData {
    uint8_t messageType;
    uint8_t talkMode;
    uint16_t parameter;
};

// An encounter point as the talk system gives it: its talk entry id and the characters that may lead a group
// there (their talk ids and where their talks stand).
struct EncounterPoint {
    uint32_t talkEntryId;
    uint32_t candidateCount;
    int32_t candidates[kEncounterCandidates];
    float positions[kEncounterCandidates][4];
};

struct EncounterSlot {
    uint8_t state;
    uint8_t candidate;
    uint8_t point;
    uint8_t memberCount;
    uint8_t ordinaryCount;
    uint8_t coreCount;
    uint32_t boss;
    EncounterTalkData talk;
    int32_t talkId;
    uint32_t kind;
    uint32_t gang;
    uint8_t nameKey[32];
    int32_t areaId;
    uint32_t members[kEncounterMembers];
    char modelName[64];
    uint8_t talkHeight;  // the height byte of the leader's talk record (185 or 255)
};

// The prepared reward in the form the message system's give-money and give-item operations take.
struct EncounterReward {
    uint8_t zero[3];
    int8_t itemCount;  // 1 for an item, 0 for money
    uint8_t notice;
    uint16_t itemId;
    int32_t money;
};

// The input of the street-encounter record builder for one member beyond the leader. Kept as the builder reads
// it until the builder takes the engaged group's table entries.
struct EncounterEnemyEntry {
    uint8_t fighterKind;
    uint8_t modelKey[32];  // "c_em_default" when the entry names no model
    char itemName[10];
    uint16_t hp;  // 0 keeps the default
};

// A row of the table the remembered flag is chosen from: the talk, the named counter that must have reached
// 100 and the named flag it earns. The rows are configuration (33 at most); none are built in.
struct EncounterFlagRow {
    int32_t talkId;
    int32_t namedCounter;
    int32_t namedFlag;
};
// The encounter banners' layout names: one per ordinary kind (0-3) and one per gang of kind 4. The names are
// layout data; none are built in.
inline const char* g_EncounterKindBanners[4] = {};
inline const char* g_EncounterGangBanners[6] = {};
constexpr uint32_t kEncounterFlagRows = 33;
inline EncounterFlagRow g_EncounterFlagRows[kEncounterFlagRows] = {};
inline uint32_t g_EncounterFlagRowCount = 0;

class CActionRandomEncount : public CActionBase {
public:
    static constexpr uint32_t kBattleBits = (1u << 30) | (1u << 29) | (1u << 28) | (1u << 26);
    static constexpr uint32_t kRefreshBit = 1u << 31;
    static constexpr uint32_t kEntries = 33;

    CActionRandomEncount(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionRandomEncount() override;
    void PostUpdate() override;

    void SetupEncounterPoints(uint32_t count, const EncounterPoint* points);
    const EncounterTalkData* OnEncounterTalk(int32_t talkId);
    void RequestRefresh() { flags |= kRefreshBit; }
    // One stage change more; the fifth asks for a restart and the count starts again from 0.
    void CountStageChange() {
        if (++m_stageChanges < kStageChangesPerRestart) return;
        m_stageChanges = 0;
        RequestRefresh();
    }
    static constexpr int32_t kStageChangesPerRestart = 5;
    int32_t m_stageChanges = 0;
    void CountBattleStart();
    void ClearBattleBits() { flags &= ~kBattleBits; }
    bool HasBattleBits() const { return (flags & kBattleBits) != 0; }
    static uint32_t GetSlotCapacity() { return kEncounterSlotCount; }
    EncounterSlot* GetEngagedSlot() const;
    EncounterSlot* GetSlotByTalk(int32_t talkId) const;
    EncounterSlot* GetSlotByAreaPoint(int32_t area, uint32_t point) const;
    // The state of the group a person (talk id) leads: 1 waiting, 2 engaged, 3 fought; 0 when he leads none.
    int32_t GetLeaderState(int32_t talkId) const {
        const EncounterSlot* s = GetSlotByTalk(talkId);
        return s != nullptr ? int32_t(s->state) : int32_t(kEncounterFree);
    }
    // The encounter's state word: the engaged group's state, else a fought group's, else a waiting one's; -1
    // while no group is busy.
    int32_t GetStateWord() const {
        int32_t state = -1;
        for (uint32_t i = 0; i < kEncounterSlotCount; ++i) {
            const EncounterSlot* slot = GetSlot(i);
            if (slot == nullptr || slot->state == kEncounterFree) continue;
            if (slot->state == kEncounterEngaged) return kEncounterEngaged;
            if (slot->state == kEncounterFought || state < 0) state = slot->state;
        }
        return state;
    }
    uint32_t GetEngagedMemberCount() const;
    const EncounterGroupEntry* GetEngagedMemberEntry(uint32_t k) const;
    // The banner layout of the engaged group: by kind, or by gang for kind 4; the first kind's without one.
    const char* GetEngagedBanner() const;
    bool IsEngagedGang() const;
    bool IsEngagedSpecialGang() const;
    void SetTalkMode(int32_t talkId, uint8_t mode);
    int32_t GetTalkMode(int32_t talkId) const;
    int32_t GetTalkMessageType(int32_t talkId) const;
    EncounterTalkData* GetTalkData(int32_t talkId) const;
    uint32_t PointChanceForArea(int32_t area) const;
    void PrepareReward(uint32_t kind);
    void PrepareRewardForKind(uint32_t rewardKind);
    void GrantReward();
    uint8_t GetAreaBattleByte0() const { return AreaByte(1, 30); }
    uint8_t GetAreaBattleByte1() const { return AreaByte(0, 30); }
    uint8_t GetAreaBattleByte2() const { return AreaByte(3, 30); }
    uint8_t GetAreaAttackers() const { return AreaByte(2, 2); }
    uint8_t GetAreaBattleByte10() const { return AreaByte(4, 30); }
    void Reset();
    // The named flag a talk of the second protagonist earns once its counter reached 100 (rows of
    // g_EncounterFlagRows), remembered for after the fight; 0 when none.
    void RememberFlagForTalk(int32_t talkId);
    // Sets the remembered named flag (without the scenario's change reactions) unless setting is held.
    void SetRememberedFlag();

    // The steps of setting an area up, open for their callers and tests.
    uint32_t ChooseActivePoints(int32_t area, uint32_t count) const;
    uint32_t PickEncounterKind(int32_t area) const;
    void DrawEncounterSize(EncounterSlot& slot) const;
    void PickGang(EncounterSlot& slot) const;
    void GenerateEncounter(EncounterSlot& slot, uint32_t point, uint32_t candidate, int32_t talkId);
    int32_t CurrentGangQuest() const;
    int32_t FinishedGangCount() const;
    bool IsGangFinalStage() const;
    static int32_t CurrentArea();
    static int32_t AreaCode(int32_t area) { return area == 0 ? 0 : (area == kEncounterArea2 ? -2 : -1); }
    EncounterSlot* GetSlot(uint32_t i) const { return i < kEncounterSlotCount ? &slots[i] : nullptr; }
    // Whether the leader's talk of a slot is enabled (what the talk system is told).
    bool IsTalkEnabled(uint32_t slot) const { return slot < kEncounterSlotCount && m_talkEnabled[slot]; }

    // Fields, in order.
    uint32_t bossActive[5] = {};
    uint32_t rewardKind = 0;
    uint32_t flags = kRefreshBit;
    EncounterSlot* slots = nullptr;
    uint32_t engagedCount = 0;
    uint32_t pointCount = 0;
    EncounterPoint* points = nullptr;
    uint32_t flagPending = 0;
    uint32_t flagToSet = 0;
    uint8_t battleStartCount = 0;
    int32_t stageRow = -1;
    EncounterReward reward = {};
    int32_t m_resets = 0;

    // The builder's inputs (see EncounterEnemyEntry).
    // Fills the builder's inputs from the engaged group's members (called when a group is engaged).
    void TakeEngagedMembers();
    uint32_t GetEnemyCount() const { return m_enemyCount; }
    const EncounterEnemyEntry* GetEntry(uint32_t n) const { return n < kEntries ? &m_entries[n] : nullptr; }
    bool IsKind4() const { return m_kind == 4; }
    uint32_t m_enemyCount = 0;
    EncounterEnemyEntry m_entries[kEntries] = {};
    int32_t m_kind = 0;
    // The current encounter's main fighter number (-1 none), which the heat-action search reads. Who
    // writes it is not given, so it is whatever the starter of an encounter stores.
    int32_t m_mainFighterNumber = -1;

    // The gang members' encounter modes (256 records by entity id); the mode-change chips read and write
    // them. Who adds the records is not given, so it is whoever sets up an encounter. A changed mode has the
    // talk system re-pick the line the member shows over its head.
    static constexpr uint32_t kMemberRecords = 256;
    struct MemberRecord {
        uint32_t entityId;
        uint8_t mode;
    };
    // False when the table is full.
    bool AddMember(uint32_t entityId, uint8_t mode) {
        if (MemberRecord* r = MemberRecordOf(entityId)) {
            r->mode = mode;
            return true;
        }
        if (m_memberCount >= kMemberRecords) return false;
        m_members[m_memberCount++] = MemberRecord{entityId, mode};
        return true;
    }
    // The member's mode, -1 without a record.
    int32_t GetMemberMode(uint32_t entityId) const {
        const MemberRecord* r = MemberRecordOf(entityId);
        return r != nullptr ? r->mode : -1;
    }
    void SetMemberMode(uint32_t entityId, int32_t mode) {
        MemberRecord* r = MemberRecordOf(entityId);
        if (r == nullptr || r->mode == uint8_t(mode)) return;
        r->mode = uint8_t(mode);
        RepickEncounterMemberLine(entityId);
    }
    void ClearMembers() { m_memberCount = 0; }
    MemberRecord* MemberRecordOf(uint32_t entityId) const {
        for (uint32_t i = 0; i < m_memberCount; ++i)
            if (m_members[i].entityId == entityId) return const_cast<MemberRecord*>(&m_members[i]);
        return nullptr;
    }
    MemberRecord m_members[kMemberRecords] = {};
    uint32_t m_memberCount = 0;

private:
    uint8_t AreaByte(int32_t index, uint8_t fallback) const;
    void ClearSlot(EncounterSlot& slot);
    // Enables or disables the leader's talk of a slot, here and in the talk database.
    void SetSlotTalk(EncounterSlot& slot, bool enabled);
    void Refresh();
    EncounterSlot* FreeSlot() const;
    bool* m_talkEnabled = nullptr;
};
