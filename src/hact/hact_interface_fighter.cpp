/*
 * Snapshots a fighter's situation, holds the heat action proposed for it, and filters heat actions
 * by number. Prepare runs first: it blanks snapshot and proposal, then captures target, situation
 * bits, held weapon and containing ranges. ReplacePending can then fill the emptied setup, and
 * later proposals must beat the held priority unless forced. Fighters are kept as slot numbers in
 * the snapshot and looked up on each use, while table entries are kept as indices and resolved
 * through the manager, so both lookups can come back null.
 */
#include "src/hact/hact_interface_fighter.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_table.h"

namespace {
namespace hact_iface {

// The sign test must come before the cast: -1, the "nothing pending" index, would otherwise become
// row 4294967295.
const HActEntry* EntryOf(int32_t index) {
    CActionHActManager* m = GetHActManager();
    if (m == nullptr || m->GetResources() == nullptr || index < 0) return nullptr;
    return m->GetResources()->GetTableView().GetEntry(uint32_t(index));
}

void Identity(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

}  // namespace hact_iface
}  // namespace

// ---- CHActFighterState

CHActFighterState::CHActFighterState(Fighter* fighter) : fighterSlot(fighter != nullptr ? fighter->GetSlot() : -1) {}

// Works from the slot number saved at construction, so the fighter itself is not needed here.
CHActFighterState::~CHActFighterState() {
    if (CActionHActManager* m = GetHActManager()) m->ReleaseFighter(fighterSlot);
}

void CHActFighterState::ResetState() {
    target = -1;
    situationBits[0] = situationBits[1] = 0;
    weaponBits[0] = weaponBits[1] = 0;
    for (CHActRange*& r : ranges) r = nullptr;
    rangeCount = 0;
}

void CHActFighterState::SetSituationBit(uint32_t n) {
    if (n < 64) situationBits[n / 32] |= 0x80000000u >> (n % 32);
}

// Bits count from the top of each word: n = 33 sets 0x40000000 in word 1. An n of 64 or more is
// ignored.
void CHActFighterState::SetWeaponBit(uint32_t n) {
    if (n < 64) weaponBits[n / 32] |= 0x80000000u >> (n % 32);
}

// With no fighter in the slot it returns before writing, so the old values stay unless ResetState
// ran first.
void CHActFighterState::CaptureState() {
    Fighter* f = GetFighter();
    if (f == nullptr) return;
    const int32_t t = f->GetTargetSlot();
    target = int32_t(int8_t(uint8_t(t)));  // the fighter's 255 (none) becomes -1
    f->FillHActSituation(situationBits);
    weaponBits[0] = weaponBits[1] = 0;
    const int32_t held = f->GetHeldKind();
    // Held kinds outside 1..62 share bit 0. Kind 5 sets 0x04000000 in word 0; kind 63 sets
    // 0x80000000, the same as empty hands at 0.
    SetWeaponBit(held >= 1 && held <= 62 ? uint32_t(held) : 0u);
    // The ranges near the player that contain the fighter.
    for (CHActRange*& r : ranges) r = nullptr;
    rangeCount = 0;
    CActionHActManager* m = GetHActManager();
    if (m == nullptr) return;
    const float p[3] = {f->m_position.x, f->m_position.y, f->m_position.z};
    for (CHActRange* r = m->GetRangeList(1).head; r != nullptr; r = r->listNode.next)
        if (r->Contains(p)) AddRange(r);
}

Fighter* CHActFighterState::GetFighter() const { return GetFighterBySlot(fighterSlot); }
CHActInterfaceFighter* CHActFighterState::GetInterface() const { return GetHActInterfaceFighter(GetFighter()); }
Fighter* CHActFighterState::GetTargetFighter() const { return GetFighterBySlot(target); }
CHActInterfaceFighter* CHActFighterState::GetTargetInterface() const { return GetHActInterfaceFighter(GetTargetFighter()); }

CHActRange* CHActFighterState::FindRange(int32_t id) const {
    for (uint32_t i = 0; i < rangeCount; ++i)
        if (ranges[i] != nullptr && ranges[i]->GetRangeId() == id) return ranges[i];
    return nullptr;
}

// Unlike the situation words, the mask counts from its lowest bit, and ids fold modulo 32: ids 1
// and 33 both test bit 1.
bool CHActFighterState::HasRangeInMask(uint32_t mask) const {
    for (uint32_t i = 0; i < rangeCount; ++i) {
        if (ranges[i] == nullptr) continue;
        const uint32_t id = uint32_t(ranges[i]->GetRangeId());
        if ((mask >> (id % 32)) & 1u) return true;
    }
    return false;
}

bool CHActFighterState::AddRange(CHActRange* range) {
    if (rangeCount >= kMaxRanges) {
        vqd::debug_print("CHActFighterState: fighter %d stands in more than %u heat-action ranges; the rest is ignored\n",
                         fighterSlot, kMaxRanges);
        return false;
    }
    ranges[rangeCount++] = range;
    return true;
}

bool CHActFighterState::IsSpecialKind() const {
    const Fighter* f = GetFighter();
    return f != nullptr && (f->GetFighterKind() == 152 || f->GetFighterKind() == 153);
}

// ---- CHActFighterSetup

CHActFighterSetup::CHActFighterSetup() { hact_iface::Identity(finalMatrix); }

const HActEntry* CHActFighterSetup::GetPendingEntry() const { return hact_iface::EntryOf(entry); }

bool CHActFighterSetup::IsPendingKind2() const {
    const HActEntry* e = GetPendingEntry();
    return e != nullptr && e->kind == 2;
}

// Accepts kinds 0, 1 and 3. The unsigned cast turns a negative kind into a huge number, so one
// comparison rejects it too.
bool CHActFighterSetup::IsHActEntryKindAllowed() const {
    const HActEntry* e = GetPendingEntry();
    return e != nullptr && uint32_t(e->kind) < 4 && e->kind != 2;
}

// Leaves the slots array as it was; actorCount 0 marks it as unused, and ClearActorSlots does the
// wiping.
void CHActFighterSetup::ResetSetup() {
    hact_iface::Identity(finalMatrix);
    entry = -1;
    std::memset(startPosition, 0, sizeof startPosition);
    std::memset(finalPosition, 0, sizeof finalPosition);
    startHeading = finalHeading = 0;
    stateWord = spareWord = 0;
    flags = 0;
    actorCount = 0;
}

void CHActFighterSetup::ClearActorSlots() {
    actorCount = 0;
    for (HActActorSlot& s : slots) s = HActActorSlot{};
}

// Copies 18 slots whatever count says, so source must point to a full array of 18.
void CHActFighterSetup::SetActorSlots(const HActActorSlot* source, int32_t count) {
    for (int32_t i = 0; i < 18; ++i) slots[i] = source[i];
    actorCount = count;
}

bool ReplacePending(CHActFighterSetup* setup, int32_t entryIndex, const HActActorSlot* slots, int32_t actorCount,
                    int32_t force) {
    if (setup == nullptr) return false;
    // A tie keeps the held entry: held 5 refuses an offer of 5 and yields to 6. An offer without a
    // table row counts as priority 0, while a held index without a row always yields.
    if (force == 0 && setup->entry != -1) {
        const HActEntry* held = setup->GetPendingEntry();
        const HActEntry* offered = hact_iface::EntryOf(entryIndex);
        const uint32_t offeredPriority = offered != nullptr ? offered->priority : 0;
        if (held != nullptr && held->priority >= offeredPriority) return false;
    }
    setup->entry = entryIndex;
    setup->SetActorSlots(slots, actorCount);
    return true;
}

// ---- Limitter

int32_t CHActInterface::Limitter::IsAllowed(int32_t number) const {
    // Unrestricted allows every number; restricted with an empty list allows none.
    if (restricted == 0) return 1;
    for (int64_t i = 0; i < count; ++i)
        if (items[i] == number) return 1;
    return 0;
}

// Drops the first match and closes the gap in order: 4, 7, 9 without 7 becomes 4, 9. Add does not
// check for duplicates, so a number added twice needs two removals.
void CHActInterface::Limitter::Remove(int32_t number) {
    if (restricted == 0) return;
    for (int64_t i = 0; i < count; ++i) {
        if (items[i] != number) continue;
        for (int64_t k = i; k + 1 < count; ++k) items[k] = items[k + 1];
        --count;
        return;
    }
}

bool CHActInterface::Limitter::Add(int32_t number) {
    if (count >= kInline) {
        vqd::debug_print("CHActInterface::Limitter: list full (%d); heat action %d not added\n", kInline, number);
        return false;
    }
    items[count++] = number;
    return true;
}

// ---- CHActInterface

CHActInterface::CHActInterface() {
    if (CActionHActManager* m = GetHActManager()) m->RegisterInterface(this);
}

CHActInterface::~CHActInterface() {
    // Uses the manager stored at linking, so a module built when there was none skips this.
    if (linkedManager != nullptr) linkedManager->UnregisterInterface(this);
}

// ---- CHActInterfaceFighter

CHActInterfaceFighter::CHActInterfaceFighter(Fighter* fighter) : m_fighter(fighter) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    state = new (std::nothrow) CHActFighterState(fighter);
    setup = new (std::nothrow) CHActFighterSetup;
    vqd::heap_pop_category();
}

CHActInterfaceFighter::~CHActInterfaceFighter() {
    // setup is nulled before state goes, because deleting state calls the manager's ReleaseFighter
    // while this module is still linked; GetSetup then answers null, not a freed pointer.
    delete setup;
    setup = nullptr;
    delete state;
    state = nullptr;
}

void CHActInterfaceFighter::Prepare() {
    // Resetting first matters when CaptureState returns early: the snapshot is then blank, not
    // last time's.
    if (state != nullptr) state->ResetState();
    if (setup != nullptr) setup->ResetSetup();
    if (state != nullptr) state->CaptureState();
}

CHActInterfaceFighter* GetHActInterfaceFighter(Fighter* fighter) {
    if (fighter == nullptr) return nullptr;
    return dynamic_cast<CHActInterfaceFighter*>(fighter->FindModuleByName(kHActInterfaceFighterName));
}
