/*
 * Coordinates the chasers of a running chase once per frame and answers a few lookups about the
 * chase. Other code leaves a request behind, a knocked-down slot or a scenario flag, and a later
 * Update carries it out and clears it. Update then ranks the chasers and writes order and enabled
 * state into their controls. The long-chase variant runs that first, because its choice of leads
 * reads the enabled state.
 */
#include "src/chase/chaser_manager.h"

#include <new>

#include "engine/base/heap.h"
#include "src/action/action_fighter_manager.h"
#include "src/chase/chase_fighter_view.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_path_queries.h"
#include "src/chase/chase_project_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/msg/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/otl/rb_tree.h"
#include "src/util/math_helper.h"

namespace {
namespace chaser_manager_impl {

constexpr int32_t kKnockDownBlockA = 303, kKnockDownBlockB = 304;
constexpr int32_t kGroupNotice[3] = {860, 861, 862};
constexpr int32_t kGiveUpFlag = 923, kResetFlag = 924, kVariantFlag = 925;
constexpr int32_t kFighterResetState = 3;
constexpr int32_t kFighterHeldState = 20;

bool Flag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

IChaserControl* ControlOf(Fighter* f) { return f != nullptr ? f->GetChaseControl() : nullptr; }

Fighter* Live(CActionFighterManager* fm, int32_t s) { return fm->IsLive(s) ? fm->GetFighter(s) : nullptr; }

void FaceOpponent(Fighter* f) {
    Fighter* o = ChaseOpponentOf(f);
    if (o == nullptr) return;
    const Brix::vec4 from{f->m_position.x, f->m_position.y, f->m_position.z, 0.0f};
    const Brix::vec4 to{o->m_position.x, o->m_position.y, o->m_position.z, 0.0f};
    f->SetAngle(CalcYawAngle16(from, to));
}

}  // namespace chaser_manager_impl
}  // namespace

// Only stores the slot; the next Update outside a heat action acts on it. A second report before
// then replaces the first, and without a running chase the report is dropped.
void ChaseSetKnockedDownSlot(int32_t slot) {
    CActionChase* chase = GetChaseAction();
    if (chase != nullptr && chase->chaserManager != nullptr) chase->chaserManager->SetKnockedDownSlot(slot);
}

void CChaserManager::Update() {
    using namespace chaser_manager_impl;
    CActionFighterManager* fm = GetFighterManager();
    if (fm == nullptr) return;
    // While this holds, steps 1, 2 and 4 wait with their slot, countdown and flags kept, whereas
    // the group notice and the ranking still run.
    const bool heat = IsHActActive();
    // 1. The knocked-down chaser stops; the others hear of it and everybody turns to the opponent.
    if (!heat && knockedDownSlot >= 0) {
        // Either flag mutes the reaction only: the countdown below still starts and the slot is
        // still used up.
        if (!Flag(kKnockDownBlockA) && !Flag(kKnockDownBlockB)) {
            for (int32_t s = 0; s < kFighterSlots; ++s) {
                Fighter* f = Live(fm, s);
                IChaserControl* c = ControlOf(f);
                if (f == nullptr || f->IsChaserClass() == 0 || c == nullptr || ChaseOpponentOf(f) == nullptr) continue;
                if (s == knockedDownSlot)
                    f->RequestChaseState(kFighterHeldState, uint32_t(kChaseKnockDownFrames));
                else if (c->IsEnabled() != 0)
                    c->Notify();
                FaceOpponent(f);
            }
        }
        // Set before step 2, which takes one off in this same frame, so 180 reads 179 when Update
        // returns.
        startCountdown = kChaseKnockDownFrames;
        knockedDownSlot = -1;
    }
    // 2.
    if (!heat && startCountdown > 0) --startCountdown;
    // 3. The group notice.
    if (Flag(kGroupNotice[0]) || Flag(kGroupNotice[1]) || Flag(kGroupNotice[2])) {
        // All three are cleared together, so a frame with two of them set still sends one notice
        // per enabled control.
        for (int32_t n : kGroupNotice) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t s = 0; s < kFighterSlots; ++s)
            if (IChaserControl* c = ControlOf(Live(fm, s)); c != nullptr && c->IsEnabled() != 0) c->Notify();
    }
    // 4. The scenario's one-shot commands to a chase of one enemy.
    if (!heat && (Flag(kGiveUpFlag) || Flag(kResetFlag))) {
        // The variant flag changes a command but does not start one; alone it stays set until a
        // give-up or reset comes.
        const bool r = Flag(kVariantFlag);
        Fighter* player = fm->GetPlayer();
        Fighter* g = ChaseOpponentOf(player);
        const bool one = __builtin_popcount(fm->opponentMask) == 1;
        if (player != nullptr) {
            // Reset is tested first, so it wins when both flags are set.
            if (Flag(kResetFlag)) {
                if (ChaseHasChaseSlot(player) && one && g != nullptr) {
                    player->RequestState(kFighterResetState);
                    g->RepositionOnPath(r ? 3.0f : 8.0f);
                    g->RequestState(kFighterResetState);
                }
            } else if (ChaseHasChaseSlot(player) && one && g != nullptr) {
                g->RequestState(kFighterResetState);
                if (IChaserControl* c = ControlOf(g)) {
                    if (r)
                        c->ForceVitalityLow(60);
                    else
                        c->SetGiveUp(180);
                }
            } else if (!ChaseHasChaseSlot(player) && r) {
                for (int32_t s = 0; s < kFighterSlots; ++s) {
                    if ((fm->activeOpponentMask & SlotBit(s)) == 0) continue;
                    if (IChaserControl* c = ControlOf(Live(fm, s)); c != nullptr && c->IsEnabled() != 0) c->Notify();
                }
            }
        }
        // Cleared even when no branch matched, so a command that found no suitable chase is
        // dropped rather than carried over to a later frame.
        CScenarioState::SetNamedFlag(kGiveUpFlag, 0);
        CScenarioState::SetNamedFlag(kResetFlag, 0);
        CScenarioState::SetNamedFlag(kVariantFlag, 0);
    }
    // 5. The input freeze.
    Fighter* player = fm->GetPlayer();
    for (int32_t s = 0; s < kFighterSlots; ++s) {
        Fighter* f = Live(fm, s);
        if (f == nullptr || f == player) continue;
        // Written every frame with 0 or 1, so the freeze lifts by itself on the first Update after
        // the heat action.
        if (IChaserControl* c = ControlOf(f)) c->SetInputSuppressed(heat ? 1 : 0);
    }
    // 6. The ranking by path distance plus route cost to the opponent.
    const int32_t scene = ChaseSceneKind();
    Brix::keyed_pair entries[kChaseRankEntries];
    int32_t n = 0;
    for (int32_t s = 0; s < kFighterSlots && n < int32_t(kChaseRankEntries); ++s) {
        Fighter* f = Live(fm, s);
        IChaserControl* c = ControlOf(f);
        Fighter* o = ChaseOpponentOf(f);
        if (f == nullptr || !f->IsChasing() || c == nullptr || o == nullptr) continue;
        float key = 0.0f;
        if (scene == 9 && c->IsReacting() == 0) {
            // In scene 9 a chaser that is not reacting is keyed by slot: slot 0 gets 100000000,
            // slot 1 about 100020000. Floats of that size are 8 apart, so the keys stay distinct,
            // and they dwarf ordinary path distances.
            const float k = float(s + 10000);
            key = k * k;
        } else {
            float distance = 0.0f, cost = 0.0f;
            // A failed distance or cost leaves the chaser out of the ranking, and this Update then
            // gives it neither a new order nor a new enabled state.
            if (ChaseFighterDistance(&distance, nullptr, f, o) == 0) continue;
            auto* at = g_pEntityManager != nullptr ? dynamic_cast<PathNode*>(g_pEntityManager->FindById(o->GetPathNodeId())) : nullptr;
            if (ChasePathCost(&cost, c->GetStartNode(), at) == 0) continue;
            key = distance + cost;
        }
        entries[n++] = Brix::keyed_pair{uint32_t(s), key};
    }
    SortByKey(entries, n);
    for (int32_t j = 0; j < n; ++j) {
        IChaserControl* c = ControlOf(fm->GetFighter(int32_t(entries[j].id)));
        if (c == nullptr) continue;
        c->SetOrder(j);
        // With five ranked, ranks 0 to 2 are enabled and 3 and 4 disabled. The ranking loop does
        // not ask IsEnabled, and other scenes leave the state alone.
        if (scene == 9 || scene == 14 || scene == 31) c->SetEnabled(j < 3 ? 1 : 0);
    }
    // 7.
    ++updates;
    ++frames;
}

void CChaserManagerLong03::Update() {
    using namespace chaser_manager_impl;
    // Must come first: it may switch chasers off, and the leads are then checked against the new
    // state.
    CChaserManager::Update();
    CActionFighterManager* fm = GetFighterManager();
    if (fm == nullptr) return;
    for (int32_t& lead : leads) {
        IChaserControl* c = lead >= 0 ? ControlOf(Live(fm, lead)) : nullptr;
        // A lead is given up as soon as its fighter is gone or disabled; -1 frees the entry for
        // the loop below in the same call.
        if (c == nullptr || c->IsEnabled() == 0) lead = -1;
    }
    // Each empty lead slot goes to exactly one fighter: the first enabled chase participant of the active
    // enemy side that holds no lead slot yet.
    for (int32_t i = 0; i < kChaseLeadSlots; ++i) {
        if (leads[i] >= 0) continue;
        for (int32_t s = 0; s < kFighterSlots; ++s) {
            if ((fm->activeOpponentMask & SlotBit(s)) == 0) continue;
            Fighter* f = Live(fm, s);
            IChaserControl* c = ControlOf(f);
            if (f == nullptr || !f->IsChasing() || c == nullptr || c->IsEnabled() == 0) continue;
            // 3 means no lead yet. With leads {4, -1, 7} and slots 4, 5 and 7 eligible, filling
            // index 1 passes over 4 and takes 5; the lowest slot wins, not the nearest chaser.
            if (GetLeadIndex(s) != 3) continue;
            c->SetLeadSlot(i);
            leads[i] = s;
            break;
        }
    }
}

// The slot >= 0 test matters for -1, which would otherwise match an empty lead and report its
// index instead of 3.
int32_t CChaserManagerLong03::GetLeadIndex(int32_t slot) const {
    for (int32_t i = 0; i < kChaseLeadSlots; ++i)
        if (leads[i] == slot && slot >= 0) return i;
    return 3;
}

CChaserManager* CreateChaserManager() {
    vqd::heap_push_category(2, 0);
    const int32_t scene = ChaseSceneKind();
    CChaserManager* m = scene == 14 || scene == 31 ? static_cast<CChaserManager*>(new (std::nothrow) CChaserManagerLong03())
                                                   : new (std::nothrow) CChaserManager();
    vqd::heap_pop_category();
    return m;
}

CChaserManager* GetChaserManager() {
    CActionChase* chase = GetChaseAction();
    return chase != nullptr ? chase->chaserManager : nullptr;
}

bool IsPathEdgeBusy(uint32_t edgeId) {
    CActionFighterManager* fm = GetFighterManager();
    if (fm == nullptr || edgeId == 0) return false;  // a mode value of 0 claims nothing
    for (int32_t s = 0; s < kFighterSlots; ++s)
        if (IChaserControl* c = chaser_manager_impl::ControlOf(chaser_manager_impl::Live(fm, s)); c != nullptr && c->GetMode() == edgeId)
            return true;
    return false;
}

ChaseHumanList* CollectNearbyHumans(ChaseHumanList* owner, const ct::vec4& centre, float radius, uint8_t /*filter*/) {
    if (owner == nullptr) return nullptr;
    owner->items.clear();
    if (g_pEntityManager == nullptr) return owner;
    // Cells are sampled every 4 units, with 4 added at the far side: centre 10 and radius 5 give x
    // = 5, 9, 13 and 17, the last lying past the edge at 15.
    const int32_t x0 = int32_t(centre.x - radius), x1 = int32_t(centre.x + radius) + 4;
    const int32_t z0 = int32_t(centre.z - radius), z1 = int32_t(centre.z + radius) + 4;
    const float r2 = radius * radius;
    for (int32_t x = x0; x < x1; x += 4)
        for (int32_t z = z0; z < z1; z += 4) {
            // The lookup passes height 0; height counts only in the distance test below, where a
            // human exactly at the radius is kept.
            const CActEntityManager::Range range = g_pEntityManager->FindSpatialCell(HashGridCell(x, 0, z));
            for (otl::rb_node* n = range.first; n != range.second; n = otl::rb_next(n)) {
                auto* h = dynamic_cast<Human*>(static_cast<otl::tree_node<uint32_t, Entity>*>(n)->value);
                if (h == nullptr || dynamic_cast<Fighter*>(h) != nullptr) continue;  // passers-by only
                EntityVec4 q;
                h->GetPosition(&q);
                const float dx = q.x - centre.x, dy = q.y - centre.y, dz = q.z - centre.z;
                if (dx * dx + dy * dy + dz * dz > r2) continue;
                bool listed = false;
                for (Human* k : owner->items) listed = listed || k == h;
                if (!listed) owner->items.push_back(h);
            }
        }
    return owner;
}

// The first path section that has a group decides; path sections without one are passed over.
uint32_t ChaseProjectPathGroupId(CChaseProjectManager* project) {
    if (project == nullptr) return 0;
    for (uint32_t i = 0; i < project->GetSectionCount(); ++i)
        if (auto* path = dynamic_cast<CFileChaseProjectPath*>(project->GetSection(i)); path != nullptr && path->GetGroup() != nullptr)
            return path->GetGroup()->GetId();
    return 0;
}

uint32_t ChaseChaserGraphId(uint8_t fighterSlot) {
    CActionChase* chase = GetChaseAction();
    CChaseProjectManager* project = chase != nullptr ? chase->GetProjectManager() : nullptr;
    const uint32_t id = project != nullptr ? project->GetChaserEntityId(fighterSlot) : 0;
    return id != 0 && ChaseIsPathGroup(id) ? id : 0;
}
