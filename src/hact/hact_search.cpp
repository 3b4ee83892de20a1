/*
 * Matches heat-action table entries against the current situation and the fighters present, and
 * turns a match into a request. Each attempt runs TestSituation and then AssignActors, which fills
 * actorSlots, actorCount and used; these are scratch members, so Reset must come before an attempt
 * or the last one's actors would leak in. SearchAll offers matches to a fighter's pending setup.
 * RequestStart and RequestChain work on a single entry and, when no fighter is alive, reserve it
 * in the manager directly.
 */
#include "src/hact/hact_search.h"

#include <cmath>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_random_encount.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_range.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"

namespace {
namespace hact_search {

constexpr int32_t kDisposeManagerId = 101;
constexpr uint32_t kFighterEntityKind = 0x36000000u;

CActionFighterManager* Fighters() { return g_pActionManager != nullptr ? GetFighterManager() : nullptr; }

// One shared bit in either word is enough: a requirement of {6, 0} matches {2, 0}. A requirement
// with both words all ones also matches a candidate that has no bits, while an all-zero
// requirement matches nothing.
bool MasksMatch(const uint32_t* req, const uint32_t* have) {
    if ((req[0] & have[0]) != 0 || (req[1] & have[1]) != 0) return true;
    return req[0] == 0xFFFFFFFFu && req[1] == 0xFFFFFFFFu;
}

// Condition parameters are raw 32-bit words, so the bits are copied and not converted: 0x3F800000
// becomes 1.0.
float F32(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The Z part of a unit Z vector turned by the angle is its cosine, so 0x4000, a quarter turn,
// gives about 0.
float Cos16(uint32_t angle) { return RotateVectorY16(Vec4f{0.0f, 0.0f, 1.0f, 0.0f}, int32_t(angle & 0xFFFFu)).z; }

Vec4f Forward(const Fighter* f) { return RotateVectorY16(Vec4f{0.0f, 0.0f, 1.0f, 0.0f}, f->m_angle); }

// The horizontal unit vector from a to b; false when they stand on one spot.
bool UnitXZ(const Fighter* a, const Fighter* b, Vec4f* out) {
    const float dx = b->m_position.x - a->m_position.x, dz = b->m_position.z - a->m_position.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // Written as a negated comparison so that a NaN length is refused too, before it is divided
    // by.
    if (!(len > 0.0f)) return false;
    *out = Vec4f{dx / len, 0.0f, dz / len, 0.0f};
    return true;
}

}  // namespace hact_search
}  // namespace

// Angles are 16-bit and wrap. Centre 0 with half width 0x2000 gives lo 0xE000 and hi 0x2000, so
// the second return applies and 0xF000 is inside. Centre 0x4000 with half width 0x1000 does not
// wrap and accepts 0x3000 to 0x5000. When lo equals hi, as with half width 0x8000, every direction
// passes.
bool HActDirectionInWindow(uint32_t direction, uint32_t centre, uint32_t halfWidth) {
    const uint32_t a = direction & 0xFFFFu;
    const uint32_t lo = (centre - halfWidth) & 0xFFFFu;
    const uint32_t hi = (centre + halfWidth) & 0xFFFFu;
    if (lo < hi) return lo <= a && a <= hi;
    return a >= lo || a <= hi;
}

CLookForHAct::CLookForHAct(const HActTableView& tableArg, CHActInterface* candidatesArg, CActionHActManager* managerArg)
    : table(tableArg), candidates(candidatesArg), manager(managerArg) {
    Reset();
}

CLookForHAct::~CLookForHAct() {
    Reset();
    candidates = nullptr;
    manager = nullptr;
}

void CLookForHAct::Reset() {
    actorCount = 0;
    for (int32_t& u : used) u = 0;
    for (HActActorSlot& s : actorSlots) s = HActActorSlot{};
}

// ---- The idle search

void CLookForHAct::SearchAll() {
    if (candidates == nullptr) return;
    if (!IsMissionFlagBit31() && !IsMissionFlagBit30()) return;
    CHActInterfaceFighter* player = GetHActInterfaceFighter(GetPlayerFighter());
    const uint32_t n = table.GetEntryCount();
    for (uint32_t i = 0; i < n; ++i) {
        const HActEntry* e = table.GetEntry(i);
        // The unsigned cast drops negative kinds as well. IsKindEnabled accepts kinds of 4 and
        // above, but this search skips them, which leaves them to the explicit requests.
        if (uint32_t(e->kind) >= 4 || !IsKindEnabled(e)) continue;
        // A player-first entry gets one attempt, with the player as the acting fighter; other
        // entries are tried with each candidate in turn.
        if (e->flags & kHActEntryPlayerFirst) {
            Reset();
            if (player == nullptr) return;  // the rest of this frame's search waits for the player
            TryEntry(int32_t(i), e, player);
            continue;
        }
        for (CHActInterface* m = candidates; m != nullptr; m = m->next) {
            Reset();
            TryEntry(int32_t(i), e, m);
        }
    }
}

void CLookForHAct::TryEntry(int32_t index, const HActEntry* entry, CHActInterface* module) {
    if (entry == nullptr || module == nullptr) return;
    if (CHActInterface::Limitter* l = module->GetLimitter(); l != nullptr && !l->IsAllowed(entry->archiveNo)) return;
    CHActFighterSetup* setup = module->GetSetup();
    if (setup == nullptr) return;
    if (setup->entry != -1) {
        const HActEntry* held = setup->GetPendingEntry();
        // Equal priority does not displace: against a held priority of 5, a new 5 is turned away
        // and a 6 goes on. Of two equal matches the one already held therefore stays, which makes
        // table order matter.
        if (held != nullptr && held->priority >= entry->priority) return;
    }
    if (!TestSituation(entry) || !AssignActors(entry, module)) return;
    ReplacePending(setup, index, actorSlots, int32_t(actorCount), 0);
}

bool CLookForHAct::IsKindEnabled(const HActEntry* entry) const {
    if (entry == nullptr) return false;
    // Without a manager the flags read as 0, so kinds 0 to 3 count as disabled while other kinds
    // stay enabled.
    const uint32_t flags = manager != nullptr ? manager->m_flags : 0;
    switch (entry->kind) {
        case 0: return (flags & kHActFlagKind0) != 0;
        case 1: return (flags & kHActFlagKind1) != 0;
        case 2: return (flags & kHActFlagKind2) != 0;
        case 3: return (flags & kHActFlagKind3) != 0;
        default: return true;
    }
}

// ---- Situation conditions

bool CLookForHAct::TestSituation(const HActEntry* entry) const {
    // The reference is checked before the count, so an entry without one fails even when it lists
    // no conditions.
    if (entry == nullptr || !HActTableView::HasRef(&entry->situationConds)) return false;
    if (entry->situationCondCount == 0) return true;
    uint32_t n = 0;
    const HActSituationCond* conds = table.GetSituationConds(entry, &n);
    if (conds == nullptr) return false;  // a run outside the table is never playable
    for (uint32_t i = 0; i < n; ++i) {
        const HActSituationCond& c = conds[i];
        switch (c.type) {
            case 0:
                for (int32_t k = 0; k < 3; ++k) {
                    const char* name = table.Text(&c.names[k]);
                    if (name == nullptr || name[0] == '\0') continue;
                    // Row k is spread over three groups of words: two flag arguments in words k
                    // and 3 + k, and the expected value in 6 + k. A value other than 1 is taken as
                    // 0, and a row with no name is skipped.
                    const int32_t expected = int32_t(c.words[6 + k]) == 1 ? 1 : 0;
                    if (!CScenarioState::TestFlag(int32_t(c.words[k]), int32_t(c.words[3 + k]), expected)) return false;
                }
                break;
            case 1: {
                const uint32_t bits = manager != nullptr ? manager->m_situationBits : 0;
                for (int32_t k = 0; k < 3; ++k) {
                    // Three pairs of bit number and wanted value sit in words 6 to 11. Bits are
                    // counted from the top, so number 0 tests 0x80000000 and number 3 shifts by
                    // 28. A number of -1 leaves the pair unused; other numbers outside 0 to 31
                    // fail the entry, which also keeps the shift defined.
                    const int32_t bit = int32_t(c.words[6 + 2 * k]);
                    if (bit == -1) continue;
                    if (bit < 0 || bit > 31) return false;
                    if (((bits >> (31 - bit)) & 1u) != c.words[7 + 2 * k]) return false;
                }
                break;
            }
            case 2:
            case 3: {
                CActionFighterManager* fm = hact_search::Fighters();
                if (fm == nullptr) return false;
                const int32_t count = fm->CountOpponents();
                const int32_t limit = int32_t(c.words[6]);
                // Type 2 sets a maximum and type 3 a minimum, both inclusive: with a limit of 3,
                // three opponents satisfy either one.
                if (c.type == 2 ? !(limit >= count) : !(count >= limit)) return false;
                break;
            }
            case 4: {
                auto* d = dynamic_cast<CActionDisposeManager*>(GetActionById(hact_search::kDisposeManagerId));
                const int32_t group = int32_t(c.words[6] & 0xFFu);
                const int32_t count = int32_t(c.words[7] & 0xFFFFu);
                if (d == nullptr || !d->TestCondition(4, uint8_t(group), 0, -1) || !d->TestCondition(5, uint8_t(group), uint16_t(count), -1)) return false;
                break;
            }
            case 5: break;
            // An unknown situation type fails the entry, whereas TestActorConditions lets unknown
            // types pass.
            default: return false;
        }
    }
    return true;
}

// ---- Actors

bool CLookForHAct::PushActor(const HActActorReq* req, Fighter* fighter, CHActRange* range) {
    // Slots are filled in requirement order, and later conditions name earlier actors by that
    // index, so a requirement without a fighter still has to take up a slot.
    if (actorCount >= uint32_t(kHActMaxActors)) {
        vqd::debug_print("CLookForHAct: more than %d actors; the requirement is not filled\n", kHActMaxActors);
        return false;
    }
    HActActorSlot& s = actorSlots[actorCount++];
    s.requirement = req;
    s.spawnedHuman = nullptr;
    s.fighterSlot = -1;
    s.range = range;
    if (fighter != nullptr) {
        s.fighterSlot = fighter->GetSlot();
        // Marks the fighter as taken, so that TestCandidate refuses it for the remaining
        // requirements of this attempt.
        if (s.fighterSlot >= 0 && s.fighterSlot < 32) used[s.fighterSlot] = 1;
    }
    return true;
}

// Fills the requirements in table order and takes the first fit for each without going back. If a
// later requirement then finds nobody, the whole attempt fails, even where another earlier choice
// would have worked. A null self makes selectors 0 and 1 fail, while selectors 2 to 4 can still be
// filled.
bool CLookForHAct::AssignActors(const HActEntry* entry, CHActInterface* self) {
    if (entry == nullptr || !HActTableView::HasRef(&entry->actorReqs)) return false;
    if (entry->actorReqCount > uint32_t(kHActMaxActors)) return false;
    uint32_t n = 0;
    const HActActorReq* reqs = table.GetActorReqs(entry, &n);
    if (entry->actorReqCount != 0 && reqs == nullptr) return false;
    CHActFighterState* selfState = self != nullptr ? self->GetState() : nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        const HActActorReq* req = &reqs[i];
        CHActRange* range = nullptr;
        CHActFighterState* chosen = nullptr;
        switch (req->selector) {
            case 0:
                if (selfState == nullptr || !TestCandidate(req, selfState, entry->kind, &range)) return false;
                chosen = selfState;
                break;
            case 1: {
                CHActInterfaceFighter* target = selfState != nullptr ? selfState->GetTargetInterface() : nullptr;
                CHActFighterState* ts = target != nullptr ? target->GetState() : nullptr;
                if (ts == nullptr || !TestCandidate(req, ts, entry->kind, &range)) return false;
                chosen = ts;
                break;
            }
            case 2: {
                for (CHActInterface* m = candidates; m != nullptr && chosen == nullptr; m = m->next) {
                    CHActFighterState* s = m->GetState();
                    range = nullptr;
                    if (s != nullptr && TestCandidate(req, s, entry->kind, &range)) chosen = s;
                }
                // The enemy that retired last is considered only when no listed candidate fits. It
                // has to pass the same tests, including the check that it is not already used.
                if (chosen == nullptr) {
                    CActionFighterManager* fm = hact_search::Fighters();
                    const int32_t last = fm != nullptr ? int32_t(fm->lastRetiredEnemySlot) : 0xFF;
                    CHActInterfaceFighter* m = GetHActInterfaceFighter(GetFighterBySlot(last));
                    CHActFighterState* s = m != nullptr ? m->GetState() : nullptr;
                    range = nullptr;
                    if (s != nullptr && TestCandidate(req, s, entry->kind, &range)) chosen = s;
                }
                if (chosen == nullptr) return false;
                break;
            }
            case 3:
            case 4:
                if (!PushActor(req, nullptr, nullptr)) return false;
                // Goes straight to the next requirement, because the shared push below
                // dereferences chosen, which is null here.
                continue;
            default: return false;
        }
        if (!PushActor(req, chosen->GetFighter(), range)) return false;
    }
    return true;
}

bool CLookForHAct::TestKindAndState(const HActActorReq* req, CHActFighterState* candidate) const {
    if (!hact_search::MasksMatch(req->situationMask, candidate->situationBits)) return false;
    if (!hact_search::MasksMatch(req->weaponMask, candidate->weaponBits)) return false;
    const Fighter* f = candidate->GetFighter();
    if (f == nullptr) return false;
    const int32_t k = f->GetFighterKind();
    const int32_t s = f->GetHActStance();
    // Bits 254 and 255 of the kind set stand for stances 2 and 4 and not for fighter kinds, so
    // either one admits a fighter whatever its kind. The two special kinds are kept out of this
    // shortcut and need their own bit or stance 6.
    if (k != kHActSpecialKindA && k != kHActSpecialKindB) {
        if (HActBitOf(req->kindSet, 254) && s == 2) return true;
        if (HActBitOf(req->kindSet, 255) && s == 4) return true;
    }
    // Stopping at 253 keeps a kind number from being looked up in the two stance bits.
    if (k >= 0 && k < 254 && HActBitOf(req->kindSet, uint32_t(k))) return true;
    // Stance 6 passes whatever the kind set holds, though the situation and weapon masks above
    // must still have matched.
    return s == 6;
}

bool CLookForHAct::TestCandidate(const HActActorReq* req, CHActFighterState* candidate, int32_t kind,
                                 CHActRange** outRange) const {
    // Cleared first, so that a refused candidate leaves no range behind for the caller to store.
    if (outRange != nullptr) *outRange = nullptr;
    CActionFighterManager* fm = hact_search::Fighters();
    if (req == nullptr || candidate == nullptr || fm == nullptr) return false;
    Fighter* f = candidate->GetFighter();
    if (f == nullptr) return false;
    const int32_t slot = f->GetSlot();
    // The bounds test comes before the lookup, so used is not indexed with a slot outside 0 to 31.
    if (slot < 0 || slot >= 32 || used[slot] != 0) return false;
    if (!TestKindAndState(req, candidate)) return false;
    CHActRange* range = nullptr;
    // Kind 0 compares heights with the actors chosen so far, so the first actor has nothing to
    // fail against. Kinds 1 to 3 need the named range unless the requirement gives id 31, meaning
    // none. In the remaining cases range stays null, and condition types 11 and 12 then fail.
    if (kind == 0) {
        for (uint32_t i = 0; i < actorCount; ++i) {
            const int32_t other = actorSlots[i].fighterSlot;
            if (GetFighterBySlot(other) == nullptr) continue;
            if (std::fabs(fm->GetHeightDifference(other, slot)) > kHActKind0MaxHeight) return false;
        }
    } else if (kind >= 1 && kind <= 3 && req->rangeId != kHActRangeIdNone) {
        range = candidate->FindRange(req->rangeId);
        if (range == nullptr) return false;
    }
    if (!TestActorConditions(req, candidate, range)) return false;
    if (outRange != nullptr) *outRange = range;
    return true;
}

// All conditions must hold. A condition may refer to another actor by slot index, but only to one
// pushed before this candidate: an index at or past actorCount yields null, and types 7 to 9 fail
// on that. The order of requirements in the table is therefore part of the data's meaning.
bool CLookForHAct::TestActorConditions(const HActActorReq* req, CHActFighterState* candidate, CHActRange* range) const {
    uint32_t n = 0;
    const HActActorCond* conds = table.GetActorConds(req, &n);
    if (req->actorCondCount != 0 && conds == nullptr) return false;  // a run outside the table fails
    Fighter* f = candidate->GetFighter();
    CActionFighterManager* fm = hact_search::Fighters();
    const int32_t self = f != nullptr ? f->GetSlot() : -1;
    // The live fighter of an earlier actor slot, or null.
    auto actor = [this](uint32_t i) -> Fighter* {
        return i < actorCount ? GetFighterBySlot(actorSlots[i].fighterSlot) : nullptr;
    };
    for (uint32_t i = 0; i < n; ++i) {
        const HActActorCond& c = conds[i];
        const uint32_t* p = c.params;
        const int32_t expected = int32_t(p[0]);
        bool ok = true;
        switch (uint32_t(c.type)) {
            case 0:
            case 1: {
                if (f == nullptr) return false;
                const float pct = f->UsesAltGauge() ? f->GetAltGaugePercent() : f->GetHealthPercent();
                // The parameter is a fraction and the gauge a percentage, so 0.3 becomes a bound
                // of 30. Type 0 accepts values up to the bound, type 1 values from it upwards.
                const float bound = hact_search::F32(p[0]) * 100.0f;
                ok = c.type == 0 ? pct <= bound : pct >= bound;
                break;
            }
            case 2:
            case 3: {
                if (f == nullptr) return false;
                const float max = f->GetMaxHeat();
                const float ratio = max > 0.0f ? f->GetHeat() / max : 0.0f;  // no gauge: empty
                // Here both sides are fractions: with a parameter of 0.5, type 2 accepts a gauge
                // at most half full and type 3 one at least half full.
                ok = c.type == 2 ? hact_search::F32(p[0]) >= ratio : hact_search::F32(p[0]) <= ratio;
                break;
            }
            case 4: ok = f != nullptr ? (expected != 0) == (f->CanUseHeatStock() != 0) : expected == 0; break;
            case 5: ok = f != nullptr ? (expected != 0) == (f->IsMeterAboveTen() != 0) : expected == 0; break;
            case 6: ok = f != nullptr ? (expected != 0) == (f->TestStateBit3() != 0) : expected == 0; break;
            case 7: {
                Fighter* o = actor(p[0]);
                if (f == nullptr || o == nullptr || fm == nullptr) return false;
                const float lo = hact_search::F32(p[1]), hi = hact_search::F32(p[2]);
                const float d = fm->GetDistanceSquaredXZ(self, o->GetSlot());
                // The distance is already squared, so the bounds are squared as well: limits of 1
                // and 3 accept values from 1 to 9.
                ok = lo * lo <= d && d <= hi * hi;
                break;
            }
            case 8: {
                Fighter* o = actor(p[2]);
                if (f == nullptr || o == nullptr || o == f || fm == nullptr) return false;
                // Both views must fit: the direction from the candidate to the other actor within
                // p[1] of p[0], and the direction back within p[4] of p[3].
                ok = HActDirectionInWindow(uint32_t(fm->GetRelativeDirection(self, o->GetSlot())), p[0], p[1]) &&
                     HActDirectionInWindow(uint32_t(fm->GetRelativeDirection(o->GetSlot(), self)), p[3], p[4]);
                break;
            }
            case 9: {
                Fighter* a = actor(p[0]);
                Fighter* b = actor(p[1]);
                if (f == nullptr || a == nullptr || b == nullptr || a == f || b == f || a == b) return false;
                Vec4f u, v;
                // Both unit vectors start at actor b, one towards the candidate and one towards
                // actor a, so their dot product is the cosine of the angle between the two as seen
                // from b.
                if (!hact_search::UnitXZ(b, f, &u) || !hact_search::UnitXZ(b, a, &v)) return false;
                const float uv = u.x * v.x + u.z * v.z;
                const Vec4f ff = hact_search::Forward(f), fa = hact_search::Forward(a);
                const float uf = u.x * ff.x + u.z * ff.z, vg = v.x * fa.x + v.z * fa.z;
                // Cosine falls as the angle grows, so the larger angle p[3] gives the lower bound.
                // With p[2] 0x2000 and p[3] 0x6000, angles above 45 and up to 135 degrees pass. A
                // negative uf or vg means the fighter faces towards b, since its vector points
                // away from b.
                ok = hact_search::Cos16(p[3]) <= uv && uv < hact_search::Cos16(p[2]) && -1.0f <= uf && uf < 0.0f &&
                     -1.0f <= vg && vg < 0.0f;
                break;
            }
            // The parameter is the bare fighter number; the kind bits are added to form the full
            // entity id that GetId is compared with.
            case 10: ok = f != nullptr && f->GetId() == (p[0] | hact_search::kFighterEntityKind); break;
            case 11: ok = range != nullptr && range->GetKind() == int32_t(p[0]); break;
            case 12: {
                CHActRange* other = p[0] < actorCount ? actorSlots[p[0]].range : nullptr;
                // The link runs through the candidate's own range: its condition value names the
                // kind of range that the earlier actor must have been given.
                ok = other != nullptr && range != nullptr && uint32_t(other->GetKind()) == range->GetConditionValue();
                break;
            }
            case 13:
                if (range == nullptr) {
                    ok = expected == 0;
                } else {
                    // A stored id is not enough, because the linked object may have gone since; it
                    // counts only while the entity manager still finds it.
                    const bool exists = range->GetLinkedObjectId() != 0 && g_pEntityManager != nullptr &&
                                        g_pEntityManager->FindById(range->GetLinkedObjectId()) != nullptr;
                    ok = (expected != 0) == exists;
                }
                break;
            case 14: {
                auto* enc = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
                const int32_t main = enc != nullptr ? enc->m_mainFighterNumber : -1;
                // Without a random encounter the number is -1, which is masked to give 0x36FFFFFF.
                // An expected value of 1 asks for the main fighter, and other values ask for
                // anyone else.
                const uint32_t mainId = (uint32_t(main) & 0x00FFFFFFu) | hact_search::kFighterEntityKind;
                const bool same = f != nullptr && f->GetId() == mainId;
                ok = expected == 1 ? same : !same;
                break;
            }
            // The conditional applies to the whole && expression, so a missing fighter is treated
            // like one with the flag clear.
            case 15: ok = f != nullptr && f->IsBattleFlag20() ? expected != 0 : expected == 0; break;
            case 16: ok = expected == (f != nullptr ? f->GetGroupByte() : -1); break;
            // This compares the raw health value, unlike types 0 and 1, which use a percentage.
            case 17: ok = f != nullptr && expected >= f->GetHealth(); break;
            case 18: ok = f != nullptr && expected == f->GetPlayingMotionNo(); break;
            default: break;  // unknown types pass
        }
        if (!ok) return false;
    }
    return true;
}

// ---- Requests

void CLookForHAct::ReserveInManager(int32_t index, const HActEntry* entry) {
    if (manager == nullptr) return;
    if (manager->GetResources() != nullptr) manager->GetResources()->RequestArchive(entry->archiveNo);
    manager->m_entryIndex = index;
    manager->m_flags = (manager->m_flags & ~kHActFlagStartAwaited) | kHActFlagReserved;
    // Copies the unused slots too. Reset blanked them before the attempt, so no actor from an
    // earlier reservation survives in the manager.
    for (int32_t i = 0; i < kHActMaxActors; ++i) manager->m_actorSlots[i] = actorSlots[i];
}

// Gives up only the entry index and the actors; the manager's flags stay as they are.
void CLookForHAct::ClearManagerRequest() {
    if (manager == nullptr) return;
    manager->m_entryIndex = -1;
    for (HActActorSlot& s : manager->m_actorSlots) s = HActActorSlot{};
}

// Returns 1 once a request is placed. While fighters are alive, the start goes through the fighter
// whose attempt matched and the manager merely waits for it; otherwise the entry is reserved in
// the manager at once.
int32_t CLookForHAct::RequestStart(int32_t index) {
    if (g_pActionManager == nullptr || manager == nullptr) return 0;
    const HActEntry* entry = index >= 0 ? table.GetEntry(uint32_t(index)) : nullptr;
    if (entry == nullptr) {
        ClearManagerRequest();
        return 0;
    }
    CActionFighterManager* fm = hact_search::Fighters();
    const bool anyAlive = fm != nullptr && fm->aliveMask != 0;
    if (anyAlive) {
        for (CHActInterface* m = candidates; m != nullptr; m = m->next) {
            Reset();
            if (!TestSituation(entry) || !AssignActors(entry, m)) continue;
            bool heldPack = false;
            if (IsMissionFlagBit31() && !IsEscapeMissionActive() && !IsPursuitMissionActive() &&
                !(manager->m_flags & kHActFlagTexturePackReleased)) {
                // The stage's common-texture pack is held unloaded until the heat action ends.
                manager->HoldStageTexturePack();
                heldPack = true;
            }
            if (manager->GetResources() != nullptr) manager->GetResources()->RequestArchive(entry->archiveNo);
            // The entry and its actors are handed over before RequestHActStart below, so the
            // fighter already has them when it is asked to start.
            ReplacePending(m->GetSetup(), index, actorSlots, int32_t(actorCount), 1);
            // The start is awaited only when the fighter took it: a refused start would leave the manager
            // waiting for a reservation that never comes.
            CHActFighterState* s = m->GetState();
            Fighter* f = s != nullptr ? s->GetFighter() : nullptr;
            if (f == nullptr || f->RequestHActStart() == 0) {
                // No heat action follows a refused start: the pack it held is let load again.
                if (heldPack) manager->AllowStageTexturePack();
                // A refusal ends the search even if further candidates could match; control falls
                // through to ClearManagerRequest and the result is 0.
                break;
            }
            manager->m_flags |= kHActFlagStartAwaited;
            return 1;
        }
    } else {
        Reset();
        // There is no acting fighter here, so an entry that asks for self or for self's target
        // cannot be placed this way.
        if (TestSituation(entry) && AssignActors(entry, nullptr)) {
            ReserveInManager(index, entry);
            return 1;
        }
    }
    ClearManagerRequest();
    return 0;
}

// Finds the follow-up entry by name and, unlike RequestStart, reserves it in the manager even
// while fighters are alive, without asking a fighter to start.
int32_t CLookForHAct::RequestChain(const char* name) {
    if (manager == nullptr || manager->GetResources() == nullptr) return 0;
    const int32_t index = manager->GetResources()->FindEntryIndex(name, 1, kHActAnyKind);
    const HActEntry* entry = index >= 0 ? table.GetEntry(uint32_t(index)) : nullptr;
    if (entry == nullptr) {
        // Nothing follows: the finished heat action's entry and actors are given up as for one that cannot play.
        ClearManagerRequest();
        return 0;
    }
    CActionFighterManager* fm = hact_search::Fighters();
    const bool anyAlive = fm != nullptr && fm->aliveMask != 0;
    if (anyAlive) {
        for (CHActInterface* m = candidates; m != nullptr; m = m->next) {
            Reset();
            if (!TestSituation(entry) || !AssignActors(entry, m)) continue;
            ReserveInManager(index, entry);
            for (uint32_t i = 0; i < actorCount; ++i) {
                Fighter* f = GetFighterBySlot(actorSlots[i].fighterSlot);
                // Actors already in the heat-action state are left alone; only those joining for
                // the follow-up are queued. Slots without a live fighter are passed over.
                if (f != nullptr && !f->IsInHActState()) f->QueueHeatPartner();
            }
            return 1;
        }
    } else {
        Reset();
        if (TestSituation(entry) && AssignActors(entry, nullptr)) {
            ReserveInManager(index, entry);
            return 1;
        }
    }
    // Reached when no attempt matched: the previous entry and actors are dropped, so the manager
    // does not keep them as if they were the follow-up.
    ClearManagerRequest();
    return 0;
}
