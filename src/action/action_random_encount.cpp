/*
 * Fills the current stage area with groups of opponents and follows each one from waiting through
 * engaged to fought. SetupEncounterPoints chooses the points and has GenerateEncounter draw kind,
 * size, leader and members into a free slot. OnEncounterTalk then moves the group on: the first
 * talk engages it and builds the enemy entries, the next marks it fought and prepares the reward
 * that GrantReward later pays out. These steps share the slot array, and PostUpdate empties the
 * slots that are not engaged on request or when the stage row changes.
 */
#include "src/item_inventory.h"
#include "src/action/action_random_encount.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/fighter/name_key.h"
#include "src/human_info.h"
#include "src/hud/money_board.h"
#include "src/file/file_random_encount.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/encounter_talks.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/util/number_text.h"
#include "src/stage/stage_action.h"

namespace {
namespace random_encount {

constexpr const char* kSource = "src/action/action_random_encount";
// Only the second protagonist (index 1 of 0-3) remembers a flag from his encounter talks.
constexpr int32_t kRememberingProtagonist = 1;
constexpr int32_t kFlagRank = 772;       // a survival run draws its own rank
constexpr int32_t kFlagNoGangs = 14;
constexpr int32_t kFlagNoGangs2 = 1693;
constexpr int32_t kFlagGangBase = 60;    // the gang quests' flag groups follow this one
constexpr int32_t kFlagNoSpecial1 = 804;
constexpr int32_t kFlagNoSpecial2 = 805;
constexpr int32_t kSpecialTalk0 = 132791;
constexpr int32_t kSpecialTalk1 = 132792;
constexpr int32_t kMoneyCounter = 1;
constexpr int32_t kTalkSystemActionId = 37;
constexpr int32_t kMoneyBoardActionId = 76;     // the protagonist counter that holds money

bool Named(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }

// Gang g's flag group. Bit 0 means started; the group's last bit finished and the one before it the final
// stage, counted by the group's own size.
int32_t GangGroup(int32_t g) {
    // The gang groups are found by position: gang 0 uses the group right after the base flag's
    // group, gang 1 the one after that. If the base flag has no group the result is -1.
    const ScenarioFlagRef base = CScenarioState::GetNamedFlag(kFlagGangBase);
    return base.group >= 0 ? base.group + 1 + g : -1;
}
// The check on bit covers groups too small to have the stage asked for: an empty group has last
// bit -1 and final stage bit -2, and both read as not set. In a group of 5 flags, bit 0 is
// started, bit 3 the final stage and bit 4 finished.
bool GangBit(int32_t g, int32_t bit) { return bit >= 0 && CScenarioState::TestFlag(GangGroup(g), bit, 1) != 0; }
int32_t GangLastBit(int32_t g) { return CScenarioState::GroupFlagCount(GangGroup(g)) - 1; }
bool GangStarted(int32_t g) { return GangBit(g, 0); }
bool GangFinished(int32_t g) { return GangBit(g, GangLastBit(g)); }
bool GangAtFinalStage(int32_t g) { return GangBit(g, GangLastBit(g) - 1); }

float DistanceSq(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

uint32_t Bits(uint32_t mask) { return uint32_t(__builtin_popcount(mask)); }

constexpr const char* kDefaultModel = "c_em_default";

// The character list of a name, null when there is none (or no name).
human_draw::CHumanList* CharacterList(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    uint8_t key[32];
    MakeNameKey(key, name);
    return FindHumanList(key);
}

// The next model of the character list of that name (its rotation moved on by one, wrapping) into `out`;
// the default model when no such list exists or it is empty.
void NextListModel(const char* listName, char* out, size_t capacity) {
    // The default goes in first, terminated, so each early return below leaves a usable model name
    // in out.
    std::strncpy(out, kDefaultModel, capacity - 1);
    out[capacity - 1] = '\0';
    human_draw::CHumanList* list = CharacterList(listName);
    const uint32_t n = list != nullptr ? list->EntryCount() : 0;
    if (n == 0) return;
    // The rotation moves before it is read. In a list of 3 entries, rotation 0 becomes 1 and gives
    // entry 1, and rotation 2 wraps to entry 0. The position is kept in the list itself, so all
    // callers that use the same list share it.
    list->rotation = int32_t(uint32_t(list->rotation + 1) % n);
    const uint8_t* key = list->EntryName(uint32_t(list->rotation));
    if (key == nullptr) return;
    // A key holds its name's first 30 bytes after the two bytes of its sum.
    const size_t length = std::min<size_t>(kNameKeyNameBytes, capacity - 1);
    std::memcpy(out, key + 2, length);
    out[length] = '\0';
}

}  // namespace random_encount
}  // namespace

CActionRandomEncount::CActionRandomEncount(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using random_encount::kSource;
    // The code below treats each of the three allocations as one that may fail, so methods that
    // run later test the pointers before they walk the arrays.
    slots = static_cast<EncounterSlot*>(vqd::heap_alloc_tagged(sizeof(EncounterSlot) * kEncounterSlotCount, kSource, __LINE__));
    points = static_cast<EncounterPoint*>(vqd::heap_alloc_tagged(sizeof(EncounterPoint) * kEncounterPointCapacity, kSource, __LINE__));
    m_talkEnabled = static_cast<bool*>(vqd::heap_alloc_tagged(kEncounterSlotCount, kSource, __LINE__));
    if (points != nullptr) std::memset(static_cast<void*>(points), 0, sizeof(EncounterPoint) * kEncounterPointCapacity);
    if (m_talkEnabled != nullptr) std::memset(m_talkEnabled, 0, kEncounterSlotCount);
    // Fresh slots are free: clearing them must not read what the heap left there.
    if (slots != nullptr) std::memset(static_cast<void*>(slots), 0, sizeof(EncounterSlot) * kEncounterSlotCount);
    if (slots != nullptr)
        for (uint32_t i = 0; i < kEncounterSlotCount; ++i) ClearSlot(slots[i]);
}

CActionRandomEncount::~CActionRandomEncount() {
    vqd::heap_free(slots);
    vqd::heap_free(points);
    vqd::heap_free(m_talkEnabled);
}

void CActionRandomEncount::SetSlotTalk(EncounterSlot& slot, bool enabled) {
    // The talk switch is kept beside the slots, not in them, and is found by the slot's offset
    // from the start of the array. The slot passed in must therefore be an element of slots, never
    // a local copy.
    if (m_talkEnabled != nullptr && slots != nullptr) m_talkEnabled[&slot - slots] = enabled;
    EnableEncounterTalk(slot.talkId, enabled, &slot.talk);
}

void CActionRandomEncount::ClearSlot(EncounterSlot& slot) {
    // A freed group's leader no longer opens an encounter talk.
    if (slot.state != kEncounterFree) EnableEncounterTalk(slot.talkId, false);
    // Zeroing the slot is also what makes it free again. The talk has to be switched off before
    // this, because the memset wipes the talkId needed to do it.
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    // An area of -1 marks a slot without a group. CurrentArea gives 0 when there is no stage, so a
    // zeroed areaId could pass for a real match in SetupEncounterPoints.
    slot.areaId = -1;
    if (m_talkEnabled != nullptr && slots != nullptr) m_talkEnabled[&slot - slots] = false;
}

void CActionRandomEncount::Reset() {
    ++m_resets;
    // Unlike Refresh, this clears the engaged group as well, so the members of a battle in
    // progress can no longer be looked up afterwards.
    for (uint32_t i = 0; slots != nullptr && i < kEncounterSlotCount; ++i) ClearSlot(slots[i]);
    std::memset(bossActive, 0, sizeof bossActive);
    pointCount = 0;
    if (points != nullptr) std::memset(static_cast<void*>(points), 0, sizeof(EncounterPoint) * kEncounterPointCapacity);
    m_enemyCount = 0;
    m_kind = 0;
}

void CActionRandomEncount::RememberFlagForTalk(int32_t talkId) {
    // Clearing first means a talk without a matching row leaves nothing behind from the talk
    // before it.
    flagToSet = 0;
    if (GetCurrentProtagonist() != random_encount::kRememberingProtagonist) return;
    const uint32_t rows = std::min(g_EncounterFlagRowCount, kEncounterFlagRows);
    for (uint32_t i = 0; i < rows; ++i) {
        const EncounterFlagRow& row = g_EncounterFlagRows[i];
        // A row counts once its counter has reached 100, and the first such row for the talk wins.
        if (row.talkId != talkId || CScenarioState::GetNamedCounter(row.namedCounter) < 100) continue;
        flagToSet = uint32_t(row.namedFlag);
        return;
    }
}

void CActionRandomEncount::SetRememberedFlag() {
    // A pending flag or an empty memory ends the call without touching the scenario. The guard
    // object below lasts until the end of the method, so the flag is set while it is in force.
    if (flagPending != 0 || flagToSet == 0) return;
    ScenarioHooksOff quiet;
    CScenarioState::SetNamedFlag(int32_t(flagToSet), 1);
}

int32_t CActionRandomEncount::CurrentArea() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    return stage != nullptr ? stage->GetAreaId() : 0;
}

uint8_t CActionRandomEncount::AreaByte(int32_t index, uint8_t fallback) const {
    const CFileRandomEncount* table = GetRandomEncountFile();
    // The fallback serves both a missing table and an area without a row. The index itself is not
    // checked here, so the caller must keep it inside the row's battle bytes.
    const EncounterAreaRow* row = table != nullptr ? table->FindAreaRow(CurrentArea()) : nullptr;
    return row != nullptr ? row->battle[index] : fallback;
}

// ---- slots

EncounterSlot* CActionRandomEncount::FreeSlot() const {
    for (uint32_t i = 0; slots != nullptr && i < kEncounterSlotCount; ++i)
        if (slots[i].state == kEncounterFree) return &slots[i];
    return nullptr;
}

EncounterSlot* CActionRandomEncount::GetEngagedSlot() const {
    for (uint32_t i = 0; slots != nullptr && i < kEncounterSlotCount; ++i)
        if (slots[i].state == kEncounterEngaged) return &slots[i];
    return nullptr;
}

EncounterSlot* CActionRandomEncount::GetSlotByTalk(int32_t talkId) const {
    for (uint32_t i = 0; slots != nullptr && i < kEncounterSlotCount; ++i)
        if (slots[i].state != kEncounterFree && slots[i].talkId == talkId) return &slots[i];
    return nullptr;
}

EncounterSlot* CActionRandomEncount::GetSlotByAreaPoint(int32_t area, uint32_t point) const {
    for (uint32_t i = 0; slots != nullptr && i < kEncounterSlotCount; ++i)
        if (slots[i].state != kEncounterFree && slots[i].areaId == area && slots[i].point == point) return &slots[i];
    return nullptr;
}

uint32_t CActionRandomEncount::GetEngagedMemberCount() const {
    const EncounterSlot* s = GetEngagedSlot();
    // The leader is left out, so a group of 4 counts as 3. Testing memberCount first keeps an
    // empty group from wrapping round below zero.
    return s != nullptr && s->memberCount > 0 ? s->memberCount - 1u : 0;
}

const EncounterGroupEntry* CActionRandomEncount::GetEngagedMemberEntry(uint32_t k) const {
    const EncounterSlot* s = GetEngagedSlot();
    const CFileRandomEncount* table = GetRandomEncountFile();
    // Here k = 0 is the leader, unlike the count above, which leaves him out. The bound is the
    // size of the members array, not the group's own memberCount.
    if (s == nullptr || table == nullptr || k >= kEncounterMembers) return nullptr;
    return table->GetGroupEntry(AreaCode(s->areaId), int32_t(s->members[k]));
}

const char* CActionRandomEncount::GetEngagedBanner() const {
    const EncounterSlot* s = GetEngagedSlot();
    // Kinds 0 to 3 have a banner each, while kind 4 is a gang and takes the banner of its gang
    // number. With no engaged group, or with numbers outside these ranges, the first kind's banner
    // is used.
    if (s != nullptr && s->kind < 4) return g_EncounterKindBanners[s->kind];
    if (s != nullptr && s->kind == 4 && s->gang < 6) return g_EncounterGangBanners[s->gang];
    return g_EncounterKindBanners[0];
}

bool CActionRandomEncount::IsEngagedGang() const {
    const EncounterSlot* s = GetEngagedSlot();
    return s != nullptr && s->kind == 4;
}

bool CActionRandomEncount::IsEngagedSpecialGang() const {
    const EncounterSlot* s = GetEngagedSlot();
    return s != nullptr && s->kind == 4 && s->gang == 3;
}

void CActionRandomEncount::SetTalkMode(int32_t talkId, uint8_t mode) {
    EncounterSlot* s = GetSlotByTalk(talkId);
    if (s == nullptr) return;
    s->talk.talkMode = mode;
    // An enabled leader's talk moves on to the message of its new mode.
    if (IsTalkEnabled(uint32_t(s - slots))) SetSlotTalk(*s, true);
}

int32_t CActionRandomEncount::GetTalkMode(int32_t talkId) const {
    const EncounterSlot* s = GetSlotByTalk(talkId);
    // No group gives -1 here, so that it can be told from mode 0, whereas GetTalkMessageType below
    // answers 0 in the same case.
    return s != nullptr ? s->talk.talkMode : -1;
}

int32_t CActionRandomEncount::GetTalkMessageType(int32_t talkId) const {
    const EncounterSlot* s = GetSlotByTalk(talkId);
    return s != nullptr ? s->talk.messageType : 0;
}

EncounterTalkData* CActionRandomEncount::GetTalkData(int32_t talkId) const {
    EncounterSlot* s = GetSlotByTalk(talkId);
    return s != nullptr ? &s->talk : nullptr;
}

void CActionRandomEncount::CountBattleStart() {
    // The fifth call asks for the refresh and starts the count again. The slots are not emptied
    // here but in the next PostUpdate, so a battle that is just starting does not lose them
    // midway.
    if (++battleStartCount > 4) {
        battleStartCount = 0;
        RequestRefresh();
    }
}

// ---- gangs

int32_t CActionRandomEncount::CurrentGangQuest() const {
    // Gang quests are followed for protagonist 0 alone; for the others no quest is current, no
    // gang is finished and there is no final stage. If several quests are open, the lowest number
    // is taken.
    if (GetCurrentProtagonist() != 0) return -1;
    for (int32_t g = 0; g < 6; ++g)
        if (random_encount::GangStarted(g) && !random_encount::GangFinished(g)) return g;
    return -1;
}

int32_t CActionRandomEncount::FinishedGangCount() const {
    if (GetCurrentProtagonist() != 0) return 0;
    int32_t n = 0;
    for (int32_t g = 0; g < 6; ++g)
        n += random_encount::GangStarted(g) && random_encount::GangFinished(g) ? 1 : 0;
    return n;
}

bool CActionRandomEncount::IsGangFinalStage() const {
    if (GetCurrentProtagonist() != 0) return false;
    for (int32_t g = 0; g < 6; ++g)
        if (random_encount::GangAtFinalStage(g) && !random_encount::GangFinished(g)) return true;
    return false;
}

void CActionRandomEncount::PickGang(EncounterSlot& slot) const {
    const int32_t quest = CurrentGangQuest();
    const int32_t finished = FinishedGangCount();
    // Draws from {0} and {2 .. top}: gang 1 is never drawn.
    auto drawGang = [](int32_t top) {
        // A top of 0 or 1 leaves one choice, gang 0. With top = 3 there are 3 choices, and the
        // picks 0, 1 and 2 give gangs 0, 2 and 3.
        const uint32_t choices = 1 + uint32_t(top >= 2 ? top - 1 : 0);
        const uint32_t pick = RandomEncountDraw() % choices;
        return pick == 0 ? 0u : pick + 1;
    };
    slot.talk.talkMode = 0;
    slot.talk.parameter = 0;
    if (quest >= 0) {
        // While a quest runs before its final stage, the group belongs to that quest's gang and
        // uses messages 4 to 9. In the final stage an earlier gang is drawn instead, with messages
        // from 10 upward.
        if (!IsGangFinalStage()) {
            slot.gang = uint32_t(quest);
            slot.talk.messageType = uint8_t(4 + quest);
        } else {
            slot.gang = drawGang(finished);
            slot.talk.messageType = uint8_t(10 + slot.gang);
        }
        return;
    }
    if (finished == 0) {
        slot.gang = 0;
        slot.talk.messageType = 4;
        return;
    }
    bool has[6] = {};
    uint32_t present = 0;
    // The groups that already exist: the slot being made is not one of them yet.
    for (uint32_t i = 0; slots != nullptr && i < kEncounterSlotCount; ++i) {
        const EncounterSlot& s = slots[i];
        if (&s == &slot) continue;
        if (s.state != kEncounterFree && s.kind == 4 && s.gang < 6 && !has[s.gang]) {
            has[s.gang] = true;
            ++present;
        }
    }
    // New gangs are drawn until two different ones are present; after that one of those present is
    // chosen again, which keeps the mix of gangs small.
    if (present < 2) {
        slot.gang = drawGang(finished - 1);
    } else {
        uint32_t pick = RandomEncountDraw() % present;
        for (uint32_t g = 0; g < 6; ++g) {
            if (!has[g]) continue;
            // This walks to the gang whose place among those present was drawn. With gangs 0 and 3
            // present, pick 0 gives gang 0 and pick 1 gives gang 3.
            if (pick-- == 0) {
                slot.gang = g;
                break;
            }
        }
    }
    slot.talk.messageType = uint8_t(10 + slot.gang);
}

// ---- areas and groups

uint32_t CActionRandomEncount::PointChanceForArea(int32_t area) const {
    const CFileRandomEncount* table = GetRandomEncountFile();
    const uint32_t density = table != nullptr ? table->GetDensity(area) : 0;
    // Each step of density is worth 25 percent, up to 100: density 3 gives 75, and 4 or more gives
    // 100. Density 0 means no encounters in the area.
    return density == 0 ? 0 : std::min<uint32_t>(25 * density, 100);
}

uint32_t CActionRandomEncount::ChooseActivePoints(int32_t area, uint32_t count) const {
    // The mask holds 32 points, bit 31 - p for point p.
    count = std::min(count, kEncounterPointsInMask);
    uint32_t chance = PointChanceForArea(area);
    // The test for a chance of 0 comes before the lure items, so a lure raises the chance of an
    // area that has encounters but cannot create them where the density is 0.
    if (count == 0 || IsPlayerItemEquipped(kEncounterBlockItem) != 0 || chance == 0) return 0;
    if (IsPlayerItemEquipped(kEncounterLureItems[0]) != 0 || IsPlayerItemEquipped(kEncounterLureItems[1]) != 0) chance = 100;
    // The mask takes the top count bits, so count = 3 gives 0xE0000000. A count of 32 needs its
    // own case because shifting a 32-bit value by 32 is undefined in C++.
    const uint32_t all = count >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> count);
    if (chance >= 100) return all;
    // With a chance of 50 and 8 points, k is 4 and the loop below stops at 5 points. Drawing a
    // point twice sets the same bit again, which is why the loop counts bits and not draws.
    const uint32_t k = std::max<uint32_t>(1, chance * count / 100);
    // The set must come to more than k points; when k already covers every point the draw could not end,
    // so every point is taken.
    if (k >= count) return all;
    uint32_t mask = 0;
    while (random_encount::Bits(mask) <= k) mask |= 0x80000000u >> (RandomEncountDraw() % count);
    return mask;
}

uint32_t CActionRandomEncount::PickEncounterKind(int32_t area) const {
    using namespace random_encount;
    const CFileRandomEncount* table = GetRandomEncountFile();
    const EncounterAreaRow* row = table != nullptr ? table->FindAreaRow(area) : nullptr;
    if (row == nullptr) return 0;
    uint32_t n = 4;
    // Kind 4, the gangs, enters the draw as a fifth choice after a gang has been finished or
    // during a final stage. In an earlier stage of a quest the kind is 4 outright, without a look
    // at the weights, unless one of the two no-gang flags is set.
    if (CurrentGangQuest() < 0) {
        if (FinishedGangCount() > 0) n = 5;
    } else if (IsGangFinalStage()) {
        n = 5;
    } else if (!Named(kFlagNoGangs) && !Named(kFlagNoGangs2)) {
        return 4;
    }
    if (Named(kFlagNoGangs) || Named(kFlagNoGangs2)) n = 4;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += row->kindWeights[i];
    if (sum == 0) return 0;  // no weight: the first kind rather than a division by nothing
    const uint32_t r = (RandomEncountDraw() >> 2) % sum;
    uint32_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
        at += row->kindWeights[i];
        // The weights are added up until they pass r. With weights 10, 0, 30 and 0 the sum is 40:
        // r = 9 gives kind 0 and r = 10 gives kind 2, as a kind without weight is never chosen.
        if (row->kindWeights[i] != 0 && r < at) return i;
    }
    return 0;
}

void CActionRandomEncount::DrawEncounterSize(EncounterSlot& slot) const {
    const CFileRandomEncount* table = GetRandomEncountFile();
    // Under the survival flag the rank is drawn from 1 to 5; otherwise -1 is passed and the
    // table's own draw decides.
    const int32_t rank = random_encount::Named(random_encount::kFlagRank) ? int32_t(RandomEncountDraw() % 5 + 1) : -1;
    uint32_t core = table != nullptr ? table->DrawCoreCount(rank) : 0;
    uint32_t ordinary = table != nullptr ? table->DrawOrdinaryCount(rank) : 0;
    // A group has at least its leader, so a draw of nothing becomes one ordinary member.
    if (core == 0 && ordinary == 0) ordinary = 1;
    // Core members are capped first and the ordinary ones get the places left, so a group that is
    // too large loses ordinary members before core ones.
    core = std::min<uint32_t>(core, kEncounterMembers);
    if (core + ordinary > kEncounterMembers) ordinary = kEncounterMembers - core;
    // Kind 3 is always a single opponent, a core one if any core member was drawn.
    if (slot.kind == 3) {
        const bool wasCore = core != 0;
        core = wasCore ? 1 : 0;
        ordinary = wasCore ? 0 : 1;
    }
    slot.coreCount = uint8_t(core);
    slot.ordinaryCount = uint8_t(ordinary);
    slot.memberCount = uint8_t(core + ordinary);
}

void CActionRandomEncount::GenerateEncounter(EncounterSlot& slot, uint32_t point, uint32_t candidate, int32_t talkId) {
    using namespace random_encount;
    const int32_t area = CurrentArea();
    const int32_t code = AreaCode(area);
    const CFileRandomEncount* table = GetRandomEncountFile();
    slot.kind = PickEncounterKind(area);
    slot.talk.messageType = uint8_t(slot.kind);
    slot.candidate = uint8_t(candidate);
    slot.state = kEncounterWaiting;
    DrawEncounterSize(slot);
    if (slot.kind == 4) PickGang(slot);
    // The same key argument carries a gang number for kind 4 and the kind itself otherwise; listB
    // tells the table which of the two it is. The two must be passed as a pair in each lookup
    // below.
    const uint32_t key = slot.kind == 4 ? slot.gang : slot.kind;
    const bool listB = slot.kind == 4;
    std::memset(slot.members, 0, sizeof slot.members);
    // The leader comes from the core entries when the group has any core member, otherwise from
    // the ordinary ones.
    const int32_t leader = table != nullptr ? table->PickGroupEntry(slot.coreCount != 0 ? 1 : 0, key, code, listB) : -1;
    const EncounterGroupEntry* lead = leader >= 0 ? table->GetGroupEntry(code, leader) : nullptr;
    // Without a leader the slot stays waiting without area, point or talk; the next refresh frees it.
    if (lead == nullptr) return;
    slot.members[0] = uint32_t(leader);
    int32_t reference = -1;
    if (lead->boss != 0) {
        slot.boss = 1;
        if (slot.kind < 5) bossActive[slot.kind] = 1;
        reference = leader;
    }
    // extra is how many members should carry a held object: 0 to 4, or 0 to 3 under the survival
    // flag.
    int32_t extra = int32_t(RandomEncountDraw() % (Named(kFlagRank) ? 4 : 5));
    std::vector<int32_t> list(table->GroupListCount() > 0 ? 512 : 0);
    const uint32_t capacity = uint32_t(list.size());
    // Place 0 belongs to the leader, so filling starts at 1. The index runs on through the core
    // and ordinary loops, which keeps the members without gaps.
    uint32_t at = 1;
    const uint32_t core = slot.coreCount;
    if (core > 1 && capacity > 0) {
        const uint32_t n = table->ListGroupEntries(list.data(), capacity, 1, key, code, listB, reference, 2);
        for (; n > 0 && at < core; ++at) {
            // Entries are drawn with repetition, so a short list can still fill the group and the
            // same entry may appear twice. A core member that has a held object uses up one of the
            // extra ones.
            slot.members[at] = uint32_t(list[RandomEncountDraw() % n]);
            const EncounterGroupEntry* e = table->GetGroupEntry(code, int32_t(slot.members[at]));
            if (e != nullptr && e->heldObject != nullptr) --extra;
        }
    }
    const int32_t ordinary = slot.ordinaryCount;
    extra = std::clamp(extra, 0, ordinary);
    // Members with a held object first (about e of them), then members without one.
    for (int32_t pass = 0; pass < 2 && capacity > 0; ++pass) {
        const int32_t want = pass == 0 ? extra : ordinary - extra;
        const uint32_t n = table->ListGroupEntries(list.data(), capacity, 0, key, code, listB, -1, pass == 0 ? 0 : 1);
        // The bound on memberCount matters when the leader is himself ordinary, because
        // ordinaryCount includes him. With core 0, ordinary 3 and extra 1, the first pass fills
        // place 1, and the second wants two but stops after place 2, for 3 members in all.
        for (int32_t i = 0; n > 0 && i < want && at < kEncounterMembers && at < slot.memberCount; ++i, ++at)
            slot.members[at] = uint32_t(list[RandomEncountDraw() % n]);
    }
    // The two special talks apply to kinds 0 to 2, and one group per area may have mode 7 at a
    // time. The slot being made cannot count itself, as its areaId is still -1 here.
    if (slot.kind <= 2 && !Named(kFlagNoSpecial1) && !Named(kFlagNoSpecial2) && (talkId == kSpecialTalk0 || talkId == kSpecialTalk1)) {
        bool modeSevenInArea = false;
        for (uint32_t i = 0; i < kEncounterSlotCount; ++i)
            modeSevenInArea = modeSevenInArea || (slots[i].state != kEncounterFree && slots[i].areaId == area &&
                                                  slots[i].talk.talkMode == 7);
        if (!modeSevenInArea) {
            slot.talk.messageType = 16;
            slot.talk.talkMode = 7;
            slot.talk.parameter = talkId == kSpecialTalk0 ? 0 : 1;
        }
    }
    slot.point = uint8_t(point);
    slot.talkId = talkId;
    // Setting the area is the sign of success: SetupEncounterPoints compares areaId with the
    // current area to learn whether a leader was found.
    slot.areaId = area;
    MakeNameKey(slot.nameKey, lead->groupName != nullptr ? lead->groupName : "");
    // The leader wears the next model of his group's character list.
    NextListModel(lead->groupName, slot.modelName, sizeof slot.modelName);
    // Heavy-set leaders and talk modes 1 and 3 stand lower in their talk record.
    const char* group = lead->groupName != nullptr ? lead->groupName : "";
    const bool low = slot.talk.talkMode == 1 || slot.talk.talkMode == 3 || std::strstr(group, "Fat") != nullptr ||
                     std::strstr(group, "Mus") != nullptr;
    slot.talkHeight = low ? 185 : 255;
    PointEncounterTalkAt(talkId, slot.modelName, slot.talkHeight);
}

void CActionRandomEncount::SetupEncounterPoints(uint32_t count, const EncounterPoint* in) {
    using namespace random_encount;
    // The request takes effect in a later PostUpdate, after the groups have been dealt with here.
    if (IsGangFinalStage()) RequestRefresh();
    if (count == 0 || in == nullptr || slots == nullptr || points == nullptr) return;
    count = std::min(count, kEncounterPointsInMask);
    const bool forced = IsPlayerItemEquipped(kEncounterBlockItem) != 0 || IsGangFinalStage();
    // Under a block item or in a final stage the waiting and fought groups go at once, but an
    // engaged group stays because its battle still reads the slot.
    if (forced)
        for (uint32_t i = 0; i < kEncounterSlotCount; ++i)
            if (slots[i].state != kEncounterEngaged) ClearSlot(slots[i]);
    // The points are copied, so the caller's array need not outlive this call. The count has been
    // cut to what a 32-bit mask can hold.
    std::memcpy(static_cast<void*>(points), in, sizeof(EncounterPoint) * count);
    pointCount = count;
    const int32_t area = CurrentArea();
    float player[4];
    GetPlayerPosition(player);
    EncounterSlot* nearest = nullptr;
    // This is a squared distance, so a group more than 1000 units from the player is never taken
    // as the nearest.
    float best = 1000000.0f;
    auto candidateOf = [&](uint32_t p) { return points[p].candidateCount > 0 ? RandomEncountDraw() % std::min(points[p].candidateCount, kEncounterCandidates) : 0u; };

    bool seen = false;
    for (uint32_t i = 0; i < kEncounterSlotCount && !seen; ++i) seen = slots[i].state != kEncounterFree && slots[i].areaId == area;
    // A slot of any state for this area means it has been visited already: its groups are kept and
    // at most one is added. Otherwise the area is filled from nothing in the else branch.
    if (seen) {
        const uint32_t n = Bits(ChooseActivePoints(area, count));
        uint32_t collected[kEncounterPointsInMask];
        uint32_t collectedCount = 0;
        uint32_t counted = 0;
        for (uint32_t p = 0; p < count; ++p) {
            EncounterSlot* s = GetSlotByAreaPoint(area, p);
            // Points without a group, or whose group has been fought, are gathered as places for a
            // new one.
            if (s == nullptr || s->state == kEncounterFought) {
                collected[collectedCount++] = p;
                continue;
            }
            if (s->state == kEncounterWaiting) {
                const uint32_t c = std::min<uint32_t>(s->candidate, kEncounterCandidates - 1);
                const float d = DistanceSq(points[p].positions[c], player);
                if (d < best) {
                    best = d;
                    nearest = s;
                }
            }
            PointEncounterTalkAt(s->talkId, s->modelName, s->talkHeight);
            // The mask matters here just as a yes or no: it is 0 when the area has no encounters
            // or the block item is worn. The call may still draw random numbers of its own, so its
            // mask need not match the one counted in n.
            SetSlotTalk(*s, ChooseActivePoints(area, count) != 0 || forced);
            ++counted;
        }
        for (uint32_t i = 0; collectedCount > 0 && i < collectedCount / 2; ++i)
            std::swap(collected[i], collected[RandomEncountDraw() % collectedCount]);
        // A group is added while the living ones number between 1 and n. If n is 5 and 3 are left,
        // one joins them; if every group here has been fought, counted is 0 and the area stays
        // quiet.
        if (!forced && collectedCount > 0 && counted >= 1 && counted <= n) {
            const uint32_t p = collected[0];
            EncounterSlot* s = points[p].candidateCount > 0 ? FreeSlot() : nullptr;
            if (s != nullptr) {
                const uint32_t c = candidateOf(p);
                GenerateEncounter(*s, p, c, points[p].candidates[c]);
                if (s->areaId == area) SetSlotTalk(*s, true);
            }
        }
    } else {
        const uint32_t mask = ChooseActivePoints(area, count);
        // The talk records are reset before the loop, since GenerateEncounter points a record at
        // each new leader as it goes.
        ResetEncounterTalkRecords();
        for (uint32_t p = 0; p < count; ++p) {
            // Bit 31 - p stands for point p, the same order ChooseActivePoints uses. A point
            // without candidates has no talk to give a leader and is passed over.
            if ((mask & (0x80000000u >> p)) == 0 || points[p].candidateCount == 0) continue;
            const uint32_t c = candidateOf(p);
            EncounterSlot* s = FreeSlot();
            if (s == nullptr) break;
            GenerateEncounter(*s, p, c, points[p].candidates[c]);
            // A slot whose leader could not be picked holds no group, so it cannot be the one kept silent.
            if (s->areaId != area) continue;
            SetSlotTalk(*s, true);
            // On a first visit to kEncounterArea2 no nearest group is noted, so none is silenced
            // there.
            if (area != kEncounterArea2) {
                const float d = DistanceSq(points[p].positions[c], player);
                if (d < best) {
                    best = d;
                    nearest = s;
                }
            }
        }
    }
    // The group nearest to the player on arrival stays silent.
    if (nearest != nullptr && nearest->state == kEncounterWaiting) SetSlotTalk(*nearest, false);
}

void CActionRandomEncount::TakeEngagedMembers() {
    const EncounterSlot* s = GetEngagedSlot();
    // The entries are emptied before the engaged slot is tested, so without one the builder finds
    // a count of 0 and no members from an earlier battle.
    std::memset(static_cast<void*>(m_entries), 0, sizeof m_entries);
    m_enemyCount = 0;
    if (s == nullptr) return;
    m_kind = int32_t(s->kind);
    // Entry 0 is the leader, already in the world: his record is made from his person, and takes only his
    // fighter kind and strength from his table entry. The builder makes the members from entries 1 onward.
    const uint32_t count = std::min<uint32_t>(GetEngagedMemberCount(), std::min(kEntries, kEncounterMembers) - 1);
    // Each member wears the next model of its entry's character list that does not repeat the look of a
    // member placed before it.
    human_draw::CHumanInfo* placed[kEntries] = {};
    uint32_t placedCount = 0;
    for (uint32_t k = 0; k <= count; ++k) {
        EncounterEnemyEntry& e = m_entries[k];
        // The default model is set first and stays when the entry, its list or a distinct pick is
        // missing.
        MakeNameKey(e.modelKey, random_encount::kDefaultModel);
        const EncounterGroupEntry* g = GetEngagedMemberEntry(k);
        if (g == nullptr) continue;
        e.fighterKind = g->fighterKind;
        // The table value is wider than the field, so it is held at 65535 instead of wrapping to a
        // small number.
        e.hp = uint16_t(std::min<uint32_t>(g->baseValueA, 0xFFFFu));
        if (k == 0) continue;
        if (human_draw::CHumanList* list = random_encount::CharacterList(g->listName))
            if (const uint8_t* key = list->PickDistinct(placed, placedCount)) std::memcpy(e.modelKey, key, sizeof e.modelKey);
        if (human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(e.modelKey)) placed[placedCount++] = info;
        if (g->heldObject != nullptr) std::strncpy(e.itemName, g->heldObject, 7);  // at most 7 characters count
    }
    // The count leaves out the leader: 3 means that entries 1 to 3 are to be made.
    m_enemyCount = count;
}

const EncounterTalkData* CActionRandomEncount::OnEncounterTalk(int32_t talkId) {
    EncounterSlot* s = GetSlotByTalk(talkId);
    if (s == nullptr) return nullptr;
    if (s->state == kEncounterWaiting) {
        // Fought groups are kept until the next one is engaged, then freed together. Until then
        // their points read as fought, and a beaten boss keeps bossActive set for his kind.
        for (uint32_t i = 0; i < kEncounterSlotCount; ++i) {
            EncounterSlot& o = slots[i];
            if (o.state != kEncounterFought) continue;
            if (o.boss != 0 && o.kind < 5) bossActive[o.kind] = 0;
            ClearSlot(o);
        }
        s->state = kEncounterEngaged;
        TakeEngagedMembers();
    } else if (s->state == kEncounterEngaged) {
        // The state has to change before PrepareReward, which looks for a fought slot to see
        // whether its leader was a boss. With the old state a boss would not raise the reward row.
        s->state = kEncounterFought;
        flags &= ~((1u << 30) | (1u << 29) | (1u << 28));
        PrepareReward(s->kind);
        if (auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId)))
            dispose->reinforceActive = 0;
    }
    return &s->talk;
}

void CActionRandomEncount::Refresh() {
    engagedCount = 0;
    for (uint32_t i = 0; slots != nullptr && i < kEncounterSlotCount; ++i) {
        // The engaged group survives a refresh because its battle and the talk that ends it still
        // need the slot.
        if (slots[i].state == kEncounterEngaged) {
            ++engagedCount;
            continue;
        }
        ClearSlot(slots[i]);
    }
    std::memset(bossActive, 0, sizeof bossActive);
    flags &= ~kRefreshBit;
}

void CActionRandomEncount::PostUpdate() {
    // A requested refresh is carried out first, even when the conditions on the next line stop the
    // rest of the update.
    if ((flags & kRefreshBit) != 0) Refresh();
    if (IsMissionFlagBit31() == 0 || GetActionById(random_encount::kTalkSystemActionId) == nullptr) return;
    const CFileRandomEncount* table = GetRandomEncountFile();
    if (table != nullptr) {
        const int32_t row = table->FindStageRow();
        // stageRow remembers the last row seen, so the groups are dropped once per change and not
        // on every update.
        if (row != stageRow) {
            stageRow = row;
            Refresh();
        }
    }
}

// ---- rewards

void CActionRandomEncount::PrepareRewardForKind(uint32_t kind) {
    const CFileRandomEncount* table = GetRandomEncountFile();
    // Kinds 2 to 5 are item rewards; any other number, 0 included, is treated as 1, which is
    // money.
    rewardKind = kind >= 2 && kind <= 5 ? kind : 1;
    std::memset(&reward, 0, sizeof reward);
    if (table == nullptr) return;
    // Level 0 (no save data) counts as level 1.
    const int32_t level = std::max<int32_t>(GetLevel(0), 1);
    // Each five levels move one row down: levels 1 to 5 use row 0 and levels 6 to 10 row 1. The
    // row item and a beaten boss add one each, so level 12 with both reads row 2 + 1 + 1 = 4.
    uint32_t row = uint32_t((level - 1) / 5);
    if (IsPlayerItemEquipped(kEncounterRowItem) != 0) ++row;
    const EncounterSlot* fought = nullptr;
    for (uint32_t i = 0; fought == nullptr && i < kEncounterSlotCount; ++i)
        if (slots[i].state == kEncounterFought) fought = &slots[i];
    if (fought != nullptr && fought->boss != 0) ++row;
    if (rewardKind == 1) {
        // The money display comes up for the reward message, which names the amount.
        if (auto* board = dynamic_cast<CActionBoard*>(GetActionById(random_encount::kMoneyBoardActionId)))
            board->FlagWord() |= 1u << 26;
        reward.money = int32_t(table->DrawRewardCell(0, row).money);
        char text[64];
        FormatLargeNumber(text, sizeof text, reward.money, 0, false);
        SetEncounterRewardText(text);
        return;
    }
    // Reward kinds and grids are numbered differently: kind 2 reads grid 2, kind 3 grid 1, kind 4
    // grid 3 and kind 5 grid 4. Money has returned above with grid 0.
    static constexpr uint32_t kGridOfKind[6] = {0, 0, 2, 1, 3, 4};
    const EncounterRewardCell cell = table->DrawRewardCell(kGridOfKind[rewardKind], row);
    // A cell without an item sets the kind to 0, which makes GrantReward give nothing.
    if (!cell.hasItem) {
        rewardKind = 0;
        return;
    }
    reward.itemCount = 1;
    reward.notice = 1;
    reward.itemId = cell.itemId;
    SetEncounterRewardText(GetItemName(cell.itemId));
}

void CActionRandomEncount::PrepareReward(uint32_t kind) {
    const CFileRandomEncount* table = GetRandomEncountFile();
    uint32_t k = table != nullptr ? table->DrawRewardKind(kind) : 1;
    // During a survival battle the drawn kind is overruled and the reward is money.
    if (GetActionById(kSurvivalBattleActionId) != nullptr) k = 1;
    PrepareRewardForKind(k);
}

void CActionRandomEncount::GrantReward() {
    if (rewardKind == 1 && g_pSaveData != nullptr)
        g_pSaveData->AddCounter(GetCurrentProtagonist(), random_encount::kMoneyCounter, reward.money);
    if (rewardKind >= 2 && rewardKind <= 5 && reward.itemId != 0)
        ChangeItemCount(uint16_t(reward.itemId), int32_t(reward.itemCount), 0, reward.notice, 0);
    // Clearing the kind and the reward makes a second call harmless: nothing more is paid until
    // another reward has been prepared.
    rewardKind = 0;
    std::memset(&reward, 0, sizeof reward);
}
