/*
 * Keeps the stage's fighters in numbered slots and runs their frame. A request stores a copy of
 * its spawn record in a free slot and sets the pending bit; CreatePendingFighters later turns it
 * into a live fighter. An entry of fighters is therefore a record or a fighter, and pendingMask
 * and aliveMask tell which cast is valid. Update removes, creates, thinks, pairs and moves;
 * PostUpdate follows with the steps after physics and the outcome tests. The free functions at the
 * end forward to the registered manager and do nothing or return a default without one.
 */
#include "src/action/action_fighter_manager.h"

#include "src/onigokko/chase_event.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/colosseum/arena_state.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/enemy_manager.h"
#include "src/fighter/fighter_classes.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/fighter/fighter_lines.h"
#include "src/fighter/name_key.h"
#include "src/hact/hact_manager.h"
#include "src/map/map_manager.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/stage/stage_state.h"
#include "src/action/listed_entity_managers.h"

namespace {
namespace fighter_manager {

CActionFighterManager* g_manager = nullptr;

constexpr int32_t kWeaponsManagerActionId = 159;
constexpr int32_t kCreationHeapCategory = 5;
constexpr int32_t kRecordHeapCategory = 2;
constexpr const char* kRecordSource = "src/action/action_fighter_manager";

// Walks a slot mask from slot 0 (the top bit) upward.
template <class F>
void ForEachSlot(uint32_t mask, F&& f) {
    // The mask is a copy, so f may clear bits of the member mask it came from, as
    // FreePendingRecord does, and the walk still visits the slots set at the start. For 0xA0000000
    // f gets 0, then 2.
    while (mask != 0) {
        const int32_t slot = std::countl_zero(mask);
        mask &= ~SlotBit(slot);
        f(slot);
    }
}

// Chasers are not included, although BuildFighter puts them in the opponent masks. Tests by role
// and tests by mask can therefore give different answers for a chaser.
bool IsOpponentRole(uint32_t role) { return role == kRoleEnemy || role == kRoleNamedEnemy; }

// The source need not end in a zero, since textSize bounds the scan, and the result is always
// terminated because the rest of out is cleared. With size 8, a text of 10 characters keeps 7.
// size must be at least 1, or size - 1 wraps round.
void CopyBounded(char* out, size_t size, const char* text, size_t textSize) {
    const size_t n = strnlen(text, textSize);
    const size_t k = n < size - 1 ? n : size - 1;
    std::memcpy(out, text, k);
    std::memset(out + k, 0, size - k);
}

// The battle events' story flags sit together in the scenario file's named flags from 3,000 on: the common
// flag that holds every paired and single event back, then each event's own flags in event order.
constexpr int16_t kBattleEventFlagBase = 3000;
constexpr std::array<BattleEventRow, kBattleEventRows> MakeBattleEventRows() {
    std::array<BattleEventRow, kBattleEventRows> rows{};
    constexpr int16_t common = kBattleEventFlagBase;
    // Paired events take two flags each: event 1 has 3001 and 3002, event 26 has 3051 and 3052.
    for (int16_t i = 1; i <= 26; ++i)
        rows[size_t(i - 1)] = {int16_t(common + 2 * i - 1), int16_t(common + 2 * i), common};
    // Single events follow on with one flag each, from 3053 for event 27 to 3080 for event 54.
    // They have no second flag, so the common one fills both remaining fields.
    for (int16_t i = 27; i <= 54; ++i) rows[size_t(i - 1)] = {int16_t(common + 26 + i), common, common};
    // Event 55 has three flags of its own, 3081 to 3083, and does not use the common flag.
    rows[54] = {int16_t(common + 81), int16_t(common + 82), int16_t(common + 83)};
    return rows;
}
constexpr std::array<BattleEventRow, kBattleEventRows> kBattleEventTable = MakeBattleEventRows();

}  // namespace fighter_manager
}  // namespace

// The index counts from 1. Any value outside the table yields the row of event 1, and that
// includes 0, which battleEventIndex uses for no event; a caller that must tell them apart has to
// test the index first.
const BattleEventRow& GetBattleEventRow(int32_t index) {
    return fighter_manager::kBattleEventTable[index >= 1 && index <= kBattleEventRows ? size_t(index - 1) : 0];
}

CActionFighterManager* GetFighterManager() { return fighter_manager::g_manager; }

CActionFighterManager::CActionFighterManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : EntityManagementMethod(id, priority, heapCategory, parentId) {
    enemyManager = new EnemyManager(this);
    // One block of nodes under the instance heap, recorded under the pool allocator's name.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    void* block = vqd::heap_alloc_aligned_tagged(sizeof(FighterAttachmentNode) * kAttachmentPoolNodes,
                                                 alignof(FighterAttachmentNode), "src/otl/pool_alloc", __LINE__);
    vqd::heap_pop_category();
    m_pool = static_cast<FighterAttachmentNode*>(block);
    // Both loops test m_pool, so a failed allocation leaves an empty free list and
    // TakeAttachmentNode simply returns null.
    for (uint32_t i = 0; m_pool != nullptr && i < kAttachmentPoolNodes; ++i) new (&m_pool[i]) FighterAttachmentNode();
    for (uint32_t i = 0; m_pool != nullptr && i + 1 < kAttachmentPoolNodes; ++i) m_pool[i].next = &m_pool[i + 1];
    m_freeNodes = m_pool;
    // Registered last, when the enemy manager and the node pool are already in place for whoever
    // calls GetFighterManager.
    fighter_manager::g_manager = this;
}

CActionFighterManager::~CActionFighterManager() {
    // Unregistered before the teardown, so code reached from it finds no manager. A different
    // manager that has registered since keeps its place.
    if (fighter_manager::g_manager == this) fighter_manager::g_manager = nullptr;
    delete enemyManager;
    enemyManager = nullptr;
    // With this flag RemoveFighters frees the waiting records and destroys all live fighters in
    // this one call. It must come before the pool is freed, so that the fighters are gone before
    // their attachment nodes' memory is.
    managerFlags |= kManagerRemoveAll;
    RemoveFighters();
    vqd::heap_free(m_pool);
}

// Returns null when the pool is used up, so callers must test the result. The node is unlinked, so
// its next does not lead into the free list.
FighterAttachmentNode* CActionFighterManager::TakeAttachmentNode() {
    FighterAttachmentNode* node = m_freeNodes;
    if (node != nullptr) {
        m_freeNodes = node->next;
        node->next = nullptr;
    }
    return node;
}

void CActionFighterManager::ReturnAttachmentNode(FighterAttachmentNode* node) {
    // A pointer from outside the block is ignored. A node must be returned only once: a second
    // return in a row would link it to itself.
    if (node == nullptr || node < m_pool || node >= m_pool + kAttachmentPoolNodes) return;
    node->next = m_freeNodes;
    m_freeNodes = node;
}

Fighter* CActionFighterManager::GetFighter(int32_t slot) const {
    // IsLive guards the cast, since a pending slot holds a FighterSpawnRecord at the same place.
    return IsLive(slot) ? static_cast<Fighter*>(fighters[slot]) : nullptr;
}

Fighter* CActionFighterManager::FindFighterById(int32_t id) const {
    for (int32_t s = 0; s < kFighterSlots; ++s)
        if (Fighter* f = GetFighter(s); f != nullptr && f->GetEntityNumber() == id) return f;
    return nullptr;
}

// A dead fighter does not count as present, but a waiting record with the same number does. A
// record that still carries -1 gets its number in CreatePendingFighters and cannot be found by it
// before then.
bool CActionFighterManager::IsFighterIdPresent(int32_t id) const {
    if (Fighter* f = FindFighterById(id); f != nullptr && !f->IsDead()) return true;
    bool found = false;
    fighter_manager::ForEachSlot(pendingMask, [&](int32_t s) {
        const auto* r = static_cast<const FighterSpawnRecord*>(fighters[s]);
        if (r != nullptr && r->entityNumber == id) found = true;
    });
    return found;
}

// Returns 255 when there is no such slot. With slots 0, 2 and 5 alive, 2 gives 0, and 0 gives 5
// with wrap or 255 without. An s with bit 7 set, such as 255 or -1, starts from the highest slot,
// so an earlier result of 255 can be passed back in.
int32_t CActionFighterManager::GetPreviousSlot(int32_t s, int32_t wrap) const {
    const uint32_t alive = aliveMask;
    if (alive == 0) return 255;
    // Slot 0 is the top bit, so the lowest set bit belongs to the highest slot.
    const int32_t highest = 31 - std::countr_zero(alive);
    if (s & 0x80) return highest;
    for (int32_t i = std::min(s, kFighterSlots) - 1; i >= 0; --i)
        if (alive & SlotBit(i)) return i;
    return wrap ? highest : 255;
}

// The mirror of GetPreviousSlot: with slots 0, 2 and 5 alive, 2 gives 5, and 5 gives 0 with wrap
// or 255 without.
int32_t CActionFighterManager::GetNextSlot(int32_t s, int32_t wrap) const {
    const uint32_t alive = aliveMask;
    if (alive == 0) return 255;
    const int32_t lowest = std::countl_zero(alive);
    if (s & 0x80) return lowest;
    for (int32_t i = s + 1; i < kFighterSlots; ++i)
        if (i >= 0 && (alive & SlotBit(i))) return i;
    return wrap ? lowest : 255;
}

// Measured between root points, height included. A missing fighter gives 0, the same as two
// fighters in one spot, so the slots must be checked beforehand where that matters.
float CActionFighterManager::GetDistanceSq(int32_t a, int32_t b) const {
    Fighter* fa = GetFighter(a);
    Fighter* fb = GetFighter(b);
    if (fa == nullptr || fb == nullptr) return 0.0f;
    EntityVec4 pa, pb;
    fa->GetRootPoint(&pa);
    fb->GetRootPoint(&pb);
    const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
    return dx * dx + dy * dy + dz * dz;
}

// Unlike GetDistanceSq this uses the positions and leaves height out. ListOtherFighters sorts by
// this value.
float CActionFighterManager::GetDistanceSquaredXZ(int32_t a, int32_t b) const {
    Fighter* fa = GetFighter(a);
    Fighter* fb = GetFighter(b);
    if (fa == nullptr || fb == nullptr) return 0.0f;
    EntityVec4 pa, pb;
    fa->GetPosition(&pa);
    fb->GetPosition(&pb);
    const float dx = pb.x - pa.x, dz = pb.z - pa.z;
    return dx * dx + dz * dz;
}

int32_t CActionFighterManager::GetDirection(int32_t a, int32_t b) const {
    Fighter* fa = GetFighter(a);
    Fighter* fb = GetFighter(b);
    if (fa == nullptr || fb == nullptr) return 0;
    EntityVec4 pa, pb;
    fa->GetPosition(&pa);
    fb->GetPosition(&pb);
    return vqd::math_atan2_angle16(pb.x - pa.x, pb.z - pa.z);
}

int32_t CActionFighterManager::GetRelativeDirection(int32_t a, int32_t b) const {
    Fighter* fa = GetFighter(a);
    if (a == b || fa == nullptr || GetFighter(b) == nullptr) return 0;
    // The mask wraps the difference into 16 bits, so a turn to the other side comes out as a large
    // value: 0x1000 - 0x2000 gives 0xF000. The result is never negative.
    return (GetDirection(a, b) - fa->GetAngle()) & 0xFFFF;
}

int32_t CActionFighterManager::GetHeadingDifference(int32_t a, int32_t b) const {
    Fighter* fa = GetFighter(a);
    if (a == b || fa == nullptr || GetFighter(b) == nullptr) return 0;
    // Measured from the heading the motion displays, which is a separate value from the angle
    // GetRelativeDirection uses. A fighter without a motion falls back to that angle.
    const int32_t heading = fa->m_motion != nullptr ? fa->m_motion->displayHeading : fa->GetAngle();
    return (GetDirection(a, b) - heading) & 0xFFFF;
}

// Positive when b stands higher than a.
float CActionFighterManager::GetHeightDifference(int32_t a, int32_t b) const {
    Fighter* fa = GetFighter(a);
    Fighter* fb = GetFighter(b);
    if (fa == nullptr || fb == nullptr) return 0.0f;
    EntityVec4 pa, pb;
    fa->GetPosition(&pa);
    fb->GetPosition(&pb);
    return pb.y - pa.y;
}

int32_t CActionFighterManager::ListOtherFighters(int32_t n, FighterDistanceEntry* entries, int32_t capacity,
                                                 uint32_t excludedRoles, int32_t all) const {
    if (entries == nullptr || capacity <= 0) return 0;
    // Cleared before the early returns below, so slot 255 marks the unused entries even when the
    // result is 0.
    for (int32_t i = 0; i < capacity; ++i) entries[i] = FighterDistanceEntry{255, 0.0f};
    const uint32_t live = aliveMask & ~pendingMask;
    uint32_t set = (all ? aliveMask : activeMask) & live;
    // Fighter n must itself be in the set. With one fighter or none in it there is nobody else to
    // list.
    if (std::popcount(set) <= 1 || n < 0 || n >= kFighterSlots || !(set & SlotBit(n))) return 0;
    set &= ~SlotBit(n);
    if (excludedRoles != 0) {
        fighter_manager::ForEachSlot(set, [&](int32_t s) {
            // excludedRoles has one bit per role, counted from the lowest bit. The test against 32
            // keeps the shift in range.
            if (roles[s] < 32 && (excludedRoles >> roles[s]) & 1u) set &= ~SlotBit(s);
        });
        if (set == 0) return 0;
    }
    FighterDistanceEntry found[kFighterSlots];
    int32_t count = 0;
    fighter_manager::ForEachSlot(set, [&](int32_t s) {
        found[count++] = FighterDistanceEntry{uint32_t(s), GetDistanceSquaredXZ(n, s)};
    });
    // The sort is stable, so fighters at equal distances stay in slot order and the list does not
    // flicker between them.
    if (count > 1)
        std::stable_sort(found, found + count,
                         [](const FighterDistanceEntry& a, const FighterDistanceEntry& b) { return a.key < b.key; });
    // Cut to the capacity only after sorting, so the nearest fighters are the ones kept.
    const int32_t kept = std::min(count, capacity);
    std::copy(found, found + kept, entries);
    return kept;
}

int32_t CActionFighterManager::CountActiveInGroup(int32_t group) const {
    int32_t count = 0;
    fighter_manager::ForEachSlot(activeMask, [&](int32_t s) {
        const Fighter* f = GetFighter(s);
        if (f != nullptr && fighter_manager::IsOpponentRole(roles[s]) && f->GetSpawnRecord().group == group) ++count;
    });
    fighter_manager::ForEachSlot(pendingMask, [&](int32_t s) {
        const auto* r = static_cast<const FighterSpawnRecord*>(fighters[s]);
        // The role comes from the record here, because roles[] is filled only when the fighter is
        // created.
        if (r != nullptr && fighter_manager::IsOpponentRole(r->role) && r->group == group) ++count;
    });
    return count;
}

int32_t CActionFighterManager::CountOpponents() const {
    return std::popcount(activeOpponentMask) + std::popcount(pendingMask);
}

// Goes by presence, not by health: a defeated enemy still counts until LeaveBattle or its removal
// clears the active bit. Requested enemies count too, so the gap between request and creation does
// not look like an empty field.
bool CActionFighterManager::AreEnemiesGone() const {
    bool gone = true;
    fighter_manager::ForEachSlot(activeMask, [&](int32_t s) {
        if (fighter_manager::IsOpponentRole(roles[s])) gone = false;
    });
    fighter_manager::ForEachSlot(pendingMask, [&](int32_t s) {
        const auto* r = static_cast<const FighterSpawnRecord*>(fighters[s]);
        if (r != nullptr && fighter_manager::IsOpponentRole(r->role)) gone = false;
    });
    return gone;
}

void CActionFighterManager::JudgeFightState() {
    CMissionVal& g = MissionGlobals();
    // A result stays once it is written: 2 when the player is dead, 1 when the enemies are gone.
    // Nothing is judged again until fightMode is back at 0.
    if (g.fightMode != 0) return;
    // Only a mission battle is won or lost.
    if (g_pMissionManager != nullptr && IsMissionFlagBit30() == 0) return;
    const Fighter* player = GetPlayer();
    if (player == nullptr) return;
    // Remembers that at least one enemy has been seen. Without it a battle would count as won in
    // the frames before its first enemy is requested.
    if (!AreEnemiesGone()) opponentsJoined = 1;
    // The player's death is tested first, so it decides when he and the last enemy fall in the
    // same frame.
    if (player->IsDead()) {
        g.fightMode = 2;
    } else if (opponentsJoined != 0 && AreEnemiesGone()) {
        g.fightMode = 1;
        opponentsJoined = 0;
    }
}

bool CActionFighterManager::IsSpecialBattle() const {
    return (battleEventIndex >= 1 && battleEventIndex <= 5) || battleEventIndex == 39;
}

bool CActionFighterManager::IsWeaponBattle() const {
    return IsMissionFlagBit30() != 0 && (battleEventIndex == 2 || battleEventIndex == 5 || battleEventIndex == 39);
}

// Only reserves a slot and stores a copy; the fighter appears in a later CreatePendingFighters.
// Returns the slot, or -1 for an unknown role or kind, a full set of slots or a failed allocation.
int32_t CActionFighterManager::RequestFighter(const FighterSpawnRecord& record) {
    // Only roles 1-6 have a class, and the kind must name a row before the table fills the record.
    if (record.role < kRolePlayer || record.role > kRoleChaser) return -1;
    if ((record.flags & kSpawnFromKindTable) && record.kind >= GetFighterKindCount()) return -1;
    const uint32_t taken = aliveMask | pendingMask | removeMask;
    // A full mask must leave here, since countl_one would give 32, which is no slot. Otherwise it
    // gives the first free one: 0xE0000000 has slots 0 to 2 taken and yields 3.
    if (taken == 0xFFFFFFFFu) return -1;
    const int32_t slot = std::countl_one(taken);
    // The record waits in a block of the instance heap that names this manager as its source.
    const bool pushed = vqd::heap_push_category(fighter_manager::kRecordHeapCategory, 0) != vqd::kHeapFail;
    void* block = vqd::heap_alloc_aligned_tagged(sizeof(FighterSpawnRecord), alignof(FighterSpawnRecord),
                                                 fighter_manager::kRecordSource, __LINE__);
    if (pushed) vqd::heap_pop_category();
    if (block == nullptr) return -1;
    // The slot owns this copy until FreePendingRecord deletes it, so the caller's record need not
    // outlive the call.
    auto* copy = new (block) FighterSpawnRecord(record);
    pendingMask |= SlotBit(slot);
    fighters[slot] = copy;
    return slot;
}

// The slot must be pending: its pointer is deleted as a record, which would be wrong for a live
// fighter.
void CActionFighterManager::FreePendingRecord(int32_t slot) {
    pendingMask &= ~SlotBit(slot);
    delete static_cast<FighterSpawnRecord*>(fighters[slot]);
    fighters[slot] = nullptr;
}

// A waiting record is freed at once. A live fighter is only marked and goes in the next
// RemoveFighters, so a fighter may ask for its own removal in the middle of its step.
void CActionFighterManager::RequestRemoval(int32_t slot) {
    if (slot < 0 || slot >= kFighterSlots || (removeMask & SlotBit(slot))) return;
    if (pendingMask & SlotBit(slot))
        FreePendingRecord(slot);
    else if (aliveMask & SlotBit(slot))
        removeMask |= SlotBit(slot);
}

void CActionFighterManager::RemoveDefeatedOpponents() {
    fighter_manager::ForEachSlot(opponentMask, [&](int32_t s) {
        if (Fighter* f = GetFighter(s); f != nullptr && f->IsDead()) RequestRemoval(s);
    });
}

void CActionFighterManager::RemoveOpponentsOfGroup(int32_t group, uint32_t mask) {
    fighter_manager::ForEachSlot(mask, [&](int32_t s) {
        if (Fighter* f = GetFighter(s); f != nullptr && f->GetSpawnRecord().group == group) RequestRemoval(s);
    });
}

// Sets only the active masks. opponentMask and npcMask are set at creation and kept until removal,
// so they also cover fighters who have left the battle.
void CActionFighterManager::JoinBattle(int32_t slot) {
    if (!IsLive(slot)) return;  // a removed or never created slot does not join
    const uint32_t bit = SlotBit(slot);
    activeMask |= bit;
    if (fighter_manager::IsOpponentRole(roles[slot])) {
        activeOpponentMask |= bit;
        lastRetiredEnemySlot = 255;
    } else if (roles[slot] == kRoleNpc) {
        activeNpcMask |= bit;
    }
}

// Takes the fighter out of the battle but not out of the world: its aliveMask bit stays, and
// JoinBattle can bring it back. An opponent's slot is remembered until another opponent joins or
// that slot is removed.
void CActionFighterManager::LeaveBattle(int32_t slot) {
    if (slot < 0 || slot >= kFighterSlots) return;
    const uint32_t bit = SlotBit(slot);
    activeMask &= ~bit;
    activeOpponentMask &= ~bit;
    activeNpcMask &= ~bit;
    if (fighter_manager::IsOpponentRole(roles[slot])) lastRetiredEnemySlot = uint8_t(slot);
    JudgeLessonLeave(GetFighter(slot));
}

void CActionFighterManager::AddOwnedObject(uint32_t id) {
    // An id beyond the capacity is not recorded, so ReleaseOwnedObjects will not delete that
    // object.
    if (ownedObjectCount < kOwnedObjectCapacity) ownedObjectIds[ownedObjectCount++] = id;
}

void CActionFighterManager::ReleaseOwnedObjects() {
    if (ownedObjectCount == 0) return;
    auto* weapons = dynamic_cast<EntityManagementMethod*>(GetActionById(fighter_manager::kWeaponsManagerActionId));
    // Without the weapons manager the ids are kept, so a later call can still delete the objects.
    if (weapons == nullptr) return;
    for (uint32_t i = 0; i < ownedObjectCount; ++i) {
        weapons->DeleteEntityById(ownedObjectIds[i]);
        ownedObjectIds[i] = 0;
    }
    ownedObjectCount = 0;
}

void CActionFighterManager::SelectBattleEventIndex() {
    // The first row whose own flag is set while its other two are clear; none: no battle event.
    battleEventIndex = 0;
    const auto on = [](int32_t flag) { return CScenarioState::TestNamedFlag(flag, 1) != 0; };
    // Rows are tried in order, so when events 4 and 9 both qualify, 4 is chosen.
    for (int32_t i = 1; i <= kBattleEventRows; ++i) {
        const BattleEventRow& row = GetBattleEventRow(i);
        if (on(row.set) && !on(row.clearA) && !on(row.clearB)) {
            battleEventIndex = i;
            return;
        }
    }
}

void CActionFighterManager::StartMissionBattle(int32_t value) {
    if (enemyManager != nullptr) enemyManager->ResetForBattle();
    // Chosen before the fighters are reset, so battleEventIndex already names the new battle
    // during ResetForStage.
    SelectBattleEventIndex();
    fighter_manager::ForEachSlot(aliveMask, [&](int32_t s) {
        if (Fighter* f = GetFighter(s)) f->ResetForStage(value);
    });
    // Forgets the ids without deleting the objects, unlike ReleaseOwnedObjects.
    ownedObjectCount = 0;
}

void CActionFighterManager::KillActiveEnemies() {
    fighter_manager::ForEachSlot(activeMask, [&](int32_t s) {
        Fighter* f = GetFighter(s);
        if (f != nullptr && fighter_manager::IsOpponentRole(roles[s])) f->RequestKill();
    });
}

void CActionFighterManager::SetAllInputModes(int32_t on) {
    fighter_manager::ForEachSlot(activeMask, [&](int32_t s) {
        Fighter* f = GetFighter(s);
        // Only switches between modes 0 and 1. A fighter in mode 2 or 3 keeps it, so the mode
        // given by SetSecondPadFighter survives this call.
        if (f != nullptr && f->GetInputMode() == (on ? 0 : 1)) f->SetInputMode(on ? 1 : 0);
    });
}

void CActionFighterManager::SetSecondPadFighter(int32_t on) {
    for (int32_t s = 0; s < kFighterSlots; ++s) {
        if (!(activeMask & SlotBit(s))) continue;
        Fighter* f = GetFighter(s);
        if (f == nullptr) continue;
        // The first active fighter whose mode is not 2 gets mode 3, and the search stops there.
        // Turning it off puts the first fighter found in mode 3 back to mode 1, whatever mode it
        // had before.
        if (on && f->GetInputMode() != 2) {
            f->SetInputMode(3);
            return;
        }
        if (!on && f->GetInputMode() == 3) {
            f->SetInputMode(1);
            return;
        }
    }
}

void CActionFighterManager::ClearBattleFlag27() {
    fighter_manager::ForEachSlot(activeMask, [&](int32_t s) {
        if (Fighter* f = GetFighter(s)) f->battleFlags &= ~(1u << 27);
    });
}

void CActionFighterManager::EndChaseForAll() {
    fighter_manager::ForEachSlot(aliveMask, [&](int32_t s) {
        if (Fighter* f = GetFighter(s)) f->LeaveChaseMode();
    });
}

Fighter* CActionFighterManager::BuildFighter(const FighterSpawnRecord& record, int32_t slot) {
    Fighter* f = nullptr;
    const char* className = nullptr;
    switch (record.role) {
        case kRolePlayer:
            // Set before the constructor runs, as are the slot's alive bit and role in
            // CreatePendingFighters.
            playerSlot = int8_t(slot);
            lastRetiredEnemySlot = 255;
            f = new Hodan(record, this);
            className = "Hodan";
            break;
        case kRoleEnemy:
        case kRoleNamedEnemy:
            f = new Enemy(record, this);
            className = "Enemy";
            opponentMask |= SlotBit(slot);
            activeOpponentMask |= SlotBit(slot);
            managerFlags |= kManagerEnemyCreated;
            break;
        case kRoleNpc:
            f = new Npc(record, this);
            className = "Npc";
            npcMask |= SlotBit(slot);
            activeNpcMask |= SlotBit(slot);
            break;
        case kRoleMannequin:
            mannequinSlot = int8_t(slot);
            f = new Mannequin(record, this);
            className = "Mannequin";
            break;
        // A chaser enters the opponent masks, so RemoveDefeatedOpponents finds it, but
        // IsOpponentRole does not match it. It therefore does not hold up AreEnemiesGone, and
        // kManagerEnemyCreated is not set for it.
        case kRoleChaser:
            f = new Chaser(record, this);
            className = "Chaser";
            opponentMask |= SlotBit(slot);
            activeOpponentMask |= SlotBit(slot);
            break;
        default:
            return nullptr;
    }
    f->SetNameAndRegister(className);
    // An enemy placed where its scene puts it (its motion exists once it is set up): nothing pushes it and it
    // does not drop to the ground.
    if ((record.role == kRoleEnemy || record.role == kRoleNamedEnemy) && (record.flags & kSpawnCollisionOff) &&
        f->m_motion != nullptr) {
        f->m_motion->collision.SetEnabled(false);
        f->m_motion->collision.SetNoGravity(true);
    }
    f->SetUniqueId(kFighterEntityKind, uint32_t(record.entityNumber));
    // The body reports its fighter's id to whatever it touches.
    if (f->m_motion != nullptr) f->m_motion->collision.SetMask(f->GetId());
    return f;
}

void CActionFighterManager::CreatePendingFighters() {
    // Requests wait here, with their slots reserved, until the stage is loaded.
    if (pendingMask == 0 || !IsStageLoaded()) return;
    vqd::heap_push_category(fighter_manager::kCreationHeapCategory, 0);
    fighter_manager::ForEachSlot(pendingMask, [&](int32_t slot) {
        const uint32_t bit = SlotBit(slot);
        // Copied by value, because the next line deletes the stored record.
        FighterSpawnRecord record = *static_cast<FighterSpawnRecord*>(fighters[slot]);
        FreePendingRecord(slot);
        record.slot = uint8_t(slot);
        // The table row overwrites what the requester put in these fields, the role included.
        // Without a row the record is used as it came.
        if (record.flags & kSpawnFromKindTable) {
            if (const FighterKindEntry* row = GetFighterKindEntry(record.kind)) {
                fighter_manager::CopyBounded(record.displayName, sizeof record.displayName, row->displayName,
                                             sizeof row->displayName);
                // The row's name may fill its whole field with no closing zero. The extra cleared
                // byte supplies one before MakeNameKey reads it.
                char model[sizeof row->modelName + 1] = {};
                std::memcpy(model, row->modelName, sizeof row->modelName);
                MakeNameKey(record.modelKey, model);
                // The row's sub-name field is wider than the record's: at most 7 characters are kept.
                fighter_manager::CopyBounded(record.subName, sizeof record.subName, row->subName, sizeof row->subName);
                record.baseValueA = row->baseValueA;
                record.baseFlags = row->baseFlags;
                record.baseValueB = row->baseValueB;
                record.height = row->height;
                record.classValue = row->classValue;
                record.role = row->role;
                record.level = row->level;
            }
        }
        // -1 asks for a number made from the generation and the slot: generation 2 and slot 5 give
        // 69. Slots stay below 32, so two slots of one generation cannot share a number.
        if (record.entityNumber == -1) record.entityNumber = int32_t(32 * generation + uint32_t(slot));
        if ((record.role == kRoleEnemy || record.role == kRoleNamedEnemy) && (record.flags & kSpawnFromEntity)) {
            // A passer-by turned enemy keeps its motion collision even in the middle of a street encounter.
            // Only the motion collision keeps one body out of another (the body points sweep the world's
            // polygons, not other fighters), and nothing turns it back on once the fight runs: without it the
            // gang's leader walks into the player's own place, where no guard can face him.
            if (Entity* e = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(record.entityNumber))
                                                        : nullptr) {
                // Where the body stands and faces: the motion's placement, the entity's for one without.
                const Human* h = dynamic_cast<const Human*>(e);
                if (h != nullptr && h->m_motion != nullptr) {
                    h->m_motion->GetPosition(record.position);
                    record.heading = uint16_t(h->m_motion->transform.heading);
                } else {
                    EntityVec4 p;
                    e->GetPosition(&p);
                    record.position[0] = p.x;
                    record.position[1] = p.y;
                    record.position[2] = p.z;
                    record.position[3] = p.w;
                    record.heading = uint16_t(e->GetAngle());
                }
                // Set only when the entity was found and its placement copied; otherwise the
                // record keeps the requester's position and heading.
                record.flags |= kSpawnTookEntity;
            }
        }
        // Tested again although RequestFighter did so, because the kind row may have replaced the
        // role since.
        if (record.role < kRolePlayer || record.role > kRoleChaser) return;  // no class: the slot stays free
        // Marked live before the build, so that code reached from the constructor finds the slot's
        // bits and role in place. The bits are taken back below if no fighter is built.
        aliveMask |= bit;
        activeMask |= bit;
        createdMask |= bit;
        roles[slot] = record.role;
        if (BuildFighter(record, slot) == nullptr) {
            aliveMask &= ~bit;
            activeMask &= ~bit;
            createdMask &= ~bit;
        }
    });
    vqd::heap_pop_category();
}

void CActionFighterManager::RemoveFighters() {
    // The three bulk flags are tried from the widest down and only the first one set takes effect;
    // all are cleared afterwards. Waiting records are freed directly, since removeMask is for live
    // fighters.
    if (managerFlags & kManagerRemoveAll) {
        fighter_manager::ForEachSlot(pendingMask, [&](int32_t s) { FreePendingRecord(s); });
        removeMask = aliveMask;
    } else if (managerFlags & kManagerRemoveEnemies) {
        fighter_manager::ForEachSlot(pendingMask, [&](int32_t s) {
            const auto* r = static_cast<const FighterSpawnRecord*>(fighters[s]);
            if (r != nullptr && fighter_manager::IsOpponentRole(r->role)) FreePendingRecord(s);
        });
        removeMask = 0;
        fighter_manager::ForEachSlot(aliveMask, [&](int32_t s) {
            if (fighter_manager::IsOpponentRole(roles[s])) removeMask |= SlotBit(s);
        });
    } else if (managerFlags & kManagerRemoveAllButPlayer) {
        fighter_manager::ForEachSlot(pendingMask, [&](int32_t s) {
            const auto* r = static_cast<const FighterSpawnRecord*>(fighters[s]);
            if (r != nullptr && r->role != kRolePlayer) FreePendingRecord(s);
        });
        // playerSlot is -1 without a player, and then no bit is spared; the test also keeps -1 out
        // of the shift.
        removeMask = aliveMask & ~(playerSlot >= 0 ? SlotBit(playerSlot) : 0u);
    }
    fighter_manager::ForEachSlot(aliveMask & ~removeMask, [&](int32_t s) {
        Fighter* f = GetFighter(s);
        if (f == nullptr) return;
        EntityVec4 p;
        f->GetPosition(&p);
        const float floor = (f->attributeFlags & (1u << 13)) ? 1.0f : -50.0f;
        // A fighter stays while it has been airborne for 240 frames at most and is above the
        // floor. At a height of -60 it goes at once; after 241 frames in the air it goes at any
        // height.
        if (f->GetAirborneFrames() <= 240 && p.y > floor) return;
        // The player is put back at his placement instead of being removed, so a fall out of the
        // world does not end his slot.
        if (roles[s] == kRolePlayer) {
            f->RestorePlacement();
            return;
        }
        // An opponent who drops out counts as defeated. One already dead is skipped, so that this
        // path does not credit the same defeat again.
        if (fighter_manager::IsOpponentRole(roles[s]) && !f->IsDead()) f->CreditDefeat();
        removeMask |= SlotBit(s);
    });
    managerFlags &= ~(kManagerRemoveAll | kManagerRemoveEnemies | kManagerRemoveAllButPlayer);
    fighter_manager::ForEachSlot(removeMask, [&](int32_t s) {
        const uint32_t bit = SlotBit(s);
        // The entity is destroyed first; then the pointer and the slot's mask bits are cleared
        // together, which makes the slot free for RequestFighter.
        if (auto* f = static_cast<Fighter*>(fighters[s]); f != nullptr && (aliveMask & bit)) {
            DestroyWorldEntity(f);
        }
        fighters[s] = nullptr;
        removeMask &= ~bit;
        aliveMask &= ~bit;
        activeMask &= ~bit;
        opponentMask &= ~bit;
        activeOpponentMask &= ~bit;
        npcMask &= ~bit;
        activeNpcMask &= ~bit;
        pairedMask &= ~bit;
        // The recorded objects go with the player. The special slot numbers are reset as well, so
        // they cannot point at whoever takes the slot next.
        if (s == playerSlot) {
            playerSlot = -1;
            ReleaseOwnedObjects();
        }
        if (s == mannequinSlot) mannequinSlot = -1;
        if (s == lastRetiredEnemySlot) lastRetiredEnemySlot = 255;
    });
}

void CActionFighterManager::UpdateLineOfSight() {
    // Built anew on each call: a set bit means an unblocked line between that fighter's root point
    // and the player's. The player's own bit is never set, and without a player the mask stays
    // empty.
    lineOfSightMask = 0;
    Fighter* player = GetPlayer();
    if (player == nullptr) return;
    EntityVec4 from;
    player->GetRootPoint(&from);
    fighter_manager::ForEachSlot(aliveMask & ~SlotBit(playerSlot), [&](int32_t s) {
        Fighter* f = GetFighter(s);
        if (f == nullptr) return;
        EntityVec4 to;
        f->GetRootPoint(&to);
        if (!IsFighterLineBlocked(&from.x, &to.x, 1)) lineOfSightMask |= SlotBit(s);
    });
}

void CActionFighterManager::ResolvePairRequests() {
    // Rebuilt each frame in four steps: carry out releases, collect valid grab requests, settle
    // conflicts, then start the surviving pairs. Update uses the finished mask to run paired
    // fighters' state changes ahead of the rest.
    pairedMask = 0;
    const uint32_t live = aliveMask & ~pendingMask;
    fighter_manager::ForEachSlot(live, [&](int32_t s) {
        Fighter* f = GetFighter(s);
        if (f == nullptr || f->grabReleaseKind == 0) return;
        const int32_t kind = f->grabReleaseKind;
        // The partner gets the requested release kind and the requester gets 1. Clearing both pair
        // requests keeps either of them from starting a new grab in this same pass.
        if (Fighter* partner = GetFighter(f->grabPartnerSlot)) {
            partner->RunGrabRelease(kind);
            partner->ClearPairRequest();
        }
        f->RunGrabRelease(1);
        f->ClearPairRequest();
    });
    // The requesters, by slot.
    Fighter* requester[kFighterSlots] = {};
    uint32_t requesters = 0;
    const bool heat = IsHActActive();
    fighter_manager::ForEachSlot(activeMask & live, [&](int32_t s) {
        Fighter* f = GetFighter(s);
        if (f == nullptr || f->pendingGrabKind == 0) return;
        const int32_t target = f->pendingGrabPartner;
        Fighter* t = GetFighter(target);
        // The range test comes before SlotBit, so the shift stays in range. Past this point each
        // requester has an active target, which lets the code below use the target as a bit
        // without testing it again.
        if (target >= kFighterSlots || !(activeMask & SlotBit(target)) || (t != nullptr && t->IsInState15Or16() && heat)) {
            f->ClearPairRequest();
            return;
        }
        requester[s] = f;
        requesters |= SlotBit(s);
    });
    // Clears the fighter's request, its pointer and its bit together, so that the array and the
    // mask agree.
    auto drop = [&](int32_t s) {
        requester[s]->ClearPairRequest();
        requester[s] = nullptr;
        requesters &= ~SlotBit(s);
    };
    auto classOf = [&](int32_t s) { return requester[s]->GetGrabPhaseClass(requester[s]->pendingGrabPhase); };
    if (requesters != 0) {
        // Classes are settled from 3 down to 1, so a grab of a higher class cancels its target's
        // own request before that one gets a turn. A class outside this range cancels nobody, but
        // may still be granted below.
        for (int32_t c = 3; c >= 1; --c) {
            if (playerSlot >= 0 && (requesters & SlotBit(playerSlot)) && classOf(playerSlot) == c) {
                const int32_t target = requester[playerSlot]->pendingGrabPartner;
                // If his request still stands, the player wins his target from all rivals for it,
                // whatever their class.
                fighter_manager::ForEachSlot(requesters & ~SlotBit(playerSlot), [&](int32_t s) {
                    if (requester[s]->pendingGrabPartner == target) drop(s);
                });
            }
            // Within a class NPCs go first, then everyone in slot order. If enemies in slots 2 and
            // 5 grab each other in class 2, slot 2 is visited first and cancels 5; had 5 been in
            // class 3, it would have cancelled 2.
            for (int32_t pass = 0; pass < 2; ++pass) {
                fighter_manager::ForEachSlot(requesters, [&](int32_t s) {
                    // The walk runs on a copy of the mask, so a requester dropped a moment ago
                    // still comes up here with a null pointer.
                    if (requester[s] == nullptr || classOf(s) != c) return;
                    if (pass == 0 && roles[s] != kRoleNpc) return;
                    const int32_t target = requester[s]->pendingGrabPartner;
                    if (requesters & SlotBit(target)) drop(target);
                });
            }
        }
    }
    uint32_t granted = 0;
    fighter_manager::ForEachSlot(requesters, [&](int32_t s) {
        Fighter* f = requester[s];
        if (f == nullptr) return;
        const int32_t target = f->pendingGrabPartner;
        // A target can be taken once per frame. If slots 3 and 6 both still want slot 8, 3 gets it
        // and 6 loses its request.
        if (granted & SlotBit(target)) {
            f->ClearPairRequest();
            return;
        }
        Fighter* t = GetFighter(target);
        // The first argument is 1 for the fighter who grabs and 0 for the one grabbed. Both calls
        // read f's pending fields, so the request is cleared only after them.
        f->StartPairAction(1, f->pendingGrabKind, f->pendingGrabPhase, target);
        if (t != nullptr) t->StartPairAction(0, f->pendingGrabKind, f->pendingGrabPhase, s);
        granted |= SlotBit(target);
        f->ClearPairRequest();
        pairedMask |= SlotBit(s);
    });
    // Adds the fighters whose grab flag is set, so pairs from earlier frames stay in the mask and
    // not just those started now.
    fighter_manager::ForEachSlot(activeMask & live, [&](int32_t s) {
        if (Fighter* f = GetFighter(s); f != nullptr && (f->stateFlags & kStateFlagGrab19)) pairedMask |= SlotBit(s);
    });
}

void CActionFighterManager::UpdateChaseMode() {
    const CActionChase* chase = GetChaseAction();
    // Running alone turns the mode on; running together with ending, or no chase action, turns it
    // off. With neither bit, or with ending alone, the flag keeps its value.
    const uint8_t running = chase != nullptr ? chase->stateByte & (kChaseStateRunning | kChaseStateEnding) : 0;
    if (running == kChaseStateRunning)
        managerFlags |= kManagerChase;
    else if (chase == nullptr || running == (kChaseStateRunning | kChaseStateEnding))
        managerFlags &= ~kManagerChase;
    if (managerFlags & kManagerChase) UpdateChaseFighters();
}

void CActionFighterManager::Update() {
    // Lasts one frame: cleared here and set again by BuildFighter when an enemy is made below.
    managerFlags &= ~kManagerEnemyCreated;
    // Removal comes before creation, so a bulk removal also catches the records still waiting and
    // they are never built.
    RemoveFighters();
    CreatePendingFighters();
    UpdateLineOfSight();
    // The cliff match's falls come before anybody thinks: a fighter past the edge is out of this frame.
    if (IsArenaCliffMatch()) UpdateArenaCliffFalls();
    UpdateLessonMode();
    UpdateChaseMode();
    if (enemyManager != nullptr && (g_pMissionManager == nullptr || IsMissionFlagBit30() != 0))
        enemyManager->UpdateGroupCombat();
    const uint32_t live = aliveMask & ~pendingMask;
    // Each stage finishes for all fighters before the next begins, so everyone's input history is
    // in place before the first one thinks.
    fighter_manager::ForEachSlot(live, [&](int32_t s) {
        if (Fighter* f = GetFighter(s)) f->BeginFrame();
    });
    fighter_manager::ForEachSlot(activeMask & live, [&](int32_t s) {
        if (Fighter* f = GetFighter(s)) f->PushInputHistory();
    });
    fighter_manager::ForEachSlot(activeMask & live, [&](int32_t s) {
        if (Fighter* f = GetFighter(s)) f->UpdateThink();
    });
    // Needs the grab requests left by UpdateThink, and must run before the state changes that use
    // pairedMask.
    ResolvePairRequests();
    const uint32_t paired = pairedMask & aliveMask & ~pendingMask;
    fighter_manager::ForEachSlot(paired, [&](int32_t s) {
        if (Fighter* f = GetFighter(s)) f->UpdateStateChange();
    });
    // Leaves out those just handled, so each fighter changes state once per frame.
    fighter_manager::ForEachSlot(aliveMask & ~pendingMask & ~paired, [&](int32_t s) {
        if (Fighter* f = GetFighter(s)) f->UpdateStateChange();
    });
    // The fighters' motions (group 2): their update, then their poses on the job workers (a wake of the task
    // threads costs more than the few fighters' evaluations).
    if (MotionManager* motions = MotionManager::Get()) {
        motions->UpdateGroup(kFighterMotionGroup);
        motions->EvaluateGroupOnJobs(kFighterMotionGroup);
    }
    // Repeated because the motions have run since the first pass; what comes later in the frame
    // sees the new lines of sight.
    UpdateLineOfSight();
    if (IsMissionNotFinishing() == 0 && IsMissionFlagBit30() != 0 &&
        (battleEventIndex == 2 || battleEventIndex == 5 || battleEventIndex == 39))
        ScatterBattleWeapons();
}

void CActionFighterManager::PostUpdate() {
    // Runs one step for all live fighters before the next step starts. The masks are read anew for
    // each step, so a fighter removed in between is no longer visited.
    const auto each = [this](void (Fighter::*step)()) {
        fighter_manager::ForEachSlot(aliveMask & ~pendingMask, [&](int32_t s) {
            if (Fighter* f = GetFighter(s)) (f->*step)();
        });
    };
    // The fighters' motions follow the ground after the physics step.
    if (MotionManager* motions = MotionManager::Get()) motions->UpdateAfterPhysicsGroup(kFighterMotionGroup);
    each(&Fighter::UpdateMotionControl);
    each(&Fighter::UpdateAfterMotion);
    each(&Fighter::PostMotionUpdate);
    // The human's own per-frame step: its motion effects play (with the weapons the hands hold).
    each(&Fighter::PostUpdate);
    ResolveObjectImpacts();
    each(&Fighter::UpdateBodyCollision);
    each(&Fighter::UpdateObjectInteraction);
    // Each fighter's state step, the player's last; a fighter still standing then shows on the map for
    // this frame (kind 0 is no icon).
    const auto stateAndIcon = [](Fighter* f) {
        f->UpdateState();
        if (f->IsDead()) return;
        if (const int32_t icon = f->GetMapIconKind(); icon != 0) PushMapIcon(uint32_t(icon), f, 0, f->GetAngle());
    };
    const uint32_t player = playerSlot >= 0 ? SlotBit(playerSlot) : 0u;
    fighter_manager::ForEachSlot(aliveMask & ~pendingMask & ~player, [&](int32_t s) {
        if (Fighter* f = GetFighter(s)) stateAndIcon(f);
    });
    if (Fighter* p = GetPlayer()) stateAndIcon(p);
    each(&Fighter::RegenerateHealth);
    // The lesson and the fight are judged after all state steps, so the result rests on this
    // frame's deaths and not on half of them.
    if (managerFlags & kManagerLesson) JudgeLesson();
    JudgeFightState();
    // The chase counts laps and tests its outcome once every fighter has moved, but only while the chase
    // mode is on: a chase that has not started or is ending has no laps to count.
    if (managerFlags & kManagerChase) RunChaseLateStep();
    // Every fighter now stands where this frame leaves him: the crowd's grid searches find him in that cell.
    each(&Fighter::RefreshSpatialKey);
    // The first frame leaves createdMask alone, so its fighters count as newly created through the
    // second frame too. From then on the mask is emptied at the end of each frame.
    if (managerFlags & kManagerFirstFrame)
        managerFlags &= ~kManagerFirstFrame;
    else
        createdMask = 0;
}

bool CActionFighterManager::IsHeatActionRunningOrReserved() {
    const CActionHActManager* hact = GetHActManager();
    return hact != nullptr && hact->IsActiveOrReserved();
}

void RunChaseLateStep() {
    if (CActionChase* chase = GetChaseAction()) chase->PostFighterUpdate();
}

// The services on the live manager.
Fighter* GetPlayerFighter() {
    CActionFighterManager* m = GetFighterManager();
    return m != nullptr ? m->GetPlayer() : nullptr;
}
Fighter* GetPlayerFighterCopy() { return GetPlayerFighter(); }
Fighter* GetFighterBySlot(int32_t slot) {
    CActionFighterManager* m = GetFighterManager();
    return m != nullptr ? m->GetFighter(slot) : nullptr;
}
Fighter* GetMannequinFighter() {
    CActionFighterManager* m = GetFighterManager();
    // mannequinSlot is -1 while there is no mannequin, so this depends on IsLive turning that
    // value away.
    return m != nullptr ? m->GetFighter(m->mannequinSlot) : nullptr;
}
int32_t RequestFighter(const FighterSpawnRecord& record) {
    CActionFighterManager* m = GetFighterManager();
    return m != nullptr ? m->RequestFighter(record) : -1;
}
int32_t RequestFighterSpawn(const FighterCreationRecord& record) { return RequestFighter(record); }
void RemoveFighterBySlot(int32_t slot) {
    if (CActionFighterManager* m = GetFighterManager()) m->RequestRemoval(slot);
}
uint32_t GetFighterRole(int32_t slot) {
    CActionFighterManager* m = GetFighterManager();
    // RemoveFighters does not reset roles, so a nonzero role does not prove that a fighter is
    // still in the slot; GetFighterBySlot answers that.
    return m != nullptr && slot >= 0 && slot < kFighterSlots ? m->roles[slot] : 0;
}
int32_t CountActiveFighters() {
    CActionFighterManager* m = GetFighterManager();
    return m != nullptr ? std::popcount(m->activeMask) : 0;
}
bool AreEnemiesGone() {
    CActionFighterManager* m = GetFighterManager();
    // Without a manager there are no enemies, so the answer is true.
    return m == nullptr || m->AreEnemiesGone();
}
void KillActiveEnemies() {
    if (CActionFighterManager* m = GetFighterManager()) m->KillActiveEnemies();
}
void RequestRemoveAllFighters() {
    if (CActionFighterManager* m = GetFighterManager()) {
        m->managerFlags |= kManagerRemoveAll;
        // Carried out at once, unlike the two requests below, which wait for the next Update. No
        // Fighter pointer taken before this call may be used after it.
        m->RemoveFighters();
    }
}
void RequestRemoveEnemies() {
    if (CActionFighterManager* m = GetFighterManager()) m->managerFlags |= kManagerRemoveEnemies;
}
void RequestRemoveAllButPlayer() {
    if (CActionFighterManager* m = GetFighterManager()) m->managerFlags |= kManagerRemoveAllButPlayer;
}
void SetFighterManagerLocked(int32_t on) {
    if (CActionFighterManager* m = GetFighterManager()) m->SetLocked(on);
}
bool IsFighterManagerLocked() {
    CActionFighterManager* m = GetFighterManager();
    // Also true once the battle's end has been reported, even if SetFighterManagerLocked was never
    // called.
    return m != nullptr && ((m->managerFlags & kManagerLocked) != 0 || IsBattleEndReported());
}
void RevivePlayer() {
    if (Fighter* p = GetPlayerFighter()) p->Revive();
}
void SetPlayerHeatFull(int32_t fill) {
    Fighter* p = GetPlayerFighter();
    if (p == nullptr) return;
    // The extra 1 covers what the conversion to int cuts off: a maximum of 100.5 adds 101, and
    // emptying 37.6 adds -38. Either amount spans the whole gauge or all the heat held.
    if (fill)
        p->AddHeat(int32_t(p->GetMaxHeat() + 1.0f));
    else
        p->AddHeat(int32_t(-p->GetHeat() - 1.0f));
}
void StartPlayerHeatAction(int32_t /*value*/) {
    if (Fighter* p = GetPlayerFighter()) p->RequestHeatAction();
}
