// The fighter manager's world-object steps: weapons dropped into the weapon battles and impacts of moving
// objects on breakable ones.
#include <cmath>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter_sounds.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"

namespace {
namespace fighter_manager_objects {

// The position goes to SpawnObjectAt and the angle separately to StartMotionObject, so the object
// itself is spawned with an identity rotation.
struct Spot {
    float x, y, z, angle;
};
// ScatterBattleWeapons picks the index: 0 for event 2, 1 for event 5 and for event 39 while its
// named flag is clear, 2 for event 39 once it is set. Entries 0 and 2 share one position and
// differ only in angle, so a change to one position may need the other changed too.
constexpr Spot kSpots[3] = {
    {-23.5438f, -0.03147f, -71.53282f, 0.0f},
    {-66.77921f, -0.03147f, -83.89907f, 2.1816616f},
    {-23.5438f, -0.03147f, -71.53282f, 2.4434609f},
};
constexpr const char* kScatteredWeapon = "WETUJ0035";
// A squared distance, so the range is 3 units and the test needs no square root.
constexpr float kImpactRangeSq = 9.0f;
constexpr int32_t kImpactWear = -10;
constexpr uint32_t kKindFlagBreakable = 1u << 15;
constexpr uint32_t kKindFlagImpactCue = 1u << 20;
constexpr int32_t kImpactCueSlot = 2;  // the kind row's cue of an impact
constexpr int32_t kImpactCueCategory = 18;

// Ids are looked up afresh on each call because impactPairs stores ids and not pointers, which an
// object's removal would leave dangling.
bool ObjectExists(CActArmsDispose* arms, uint32_t id) {
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
        if (arms->GetObject(i)->GetId() == id) return true;
    return false;
}

reactive_object* ObjectOf(CActArmsDispose* arms, uint32_t id) {
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
        if (arms->GetObject(i)->GetId() == id) return arms->GetObject(i);
    return nullptr;
}

}  // namespace fighter_manager_objects
}  // namespace

// Drops at most one weapon per call, and only when one of the three motion categories has fewer
// objects than the current battle event wants. It does nothing during a heat action, without the
// arms manager, or in an event other than 2, 5 and 39.
void CActionFighterManager::ScatterBattleWeapons() {
    CActArmsDispose* arms = GetArmsDispose();
    if (IsHeatActionRunningOrReserved() || arms == nullptr) return;
    // Only a draw divisible by 60 goes on, so roughly one call in sixty reaches the spawn.
    if (Random15() % 60 != 0) return;
    int32_t counts[3] = {};
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        // Objects whose category lies outside 0 to 2 are not counted, which also keeps the index
        // inside the array.
        const int32_t c = arms->GetObject(i)->motionCategory;
        if (c >= 0 && c < 3) ++counts[c];
    }
    int32_t spot = 0, wanted = 0;
    if (battleEventIndex == 39) {
        // The flag moves event 39 to another spot and lowers the number wanted in each category
        // from two to one.
        const bool late = CScenarioState::TestNamedFlag(1578, 1) != 0;
        spot = late ? 2 : 1;
        wanted = late ? 1 : 2;
    } else if (battleEventIndex == 2) {
        spot = 0;
        wanted = 1;
    } else if (battleEventIndex == 5) {
        spot = 1;
        wanted = 1;
    } else {
        return;
    }
    int32_t candidates[3];
    int32_t n = 0;
    // With counts {2, 0, 1} and two wanted, the candidates become {1, 2} and n is 2. The check for
    // n of 0 below also protects the modulo at the end of the method.
    for (int32_t c = 0; c < 3; ++c)
        if (counts[c] < wanted) candidates[n++] = c;
    if (n == 0) return;
    const fighter_manager_objects::Spot& at = fighter_manager_objects::kSpots[spot];
    uint8_t key[16];
    MakeUpperNameKey16(fighter_manager_objects::kScatteredWeapon, key);
    const float identity[4] = {0, 0, 0, 1};
    uint32_t id = kEntityNoId;
    reactive_object* weapon = arms->SpawnObjectAt(key, EntityVec4{at.x, at.y, at.z, 0.0f}, identity, 0, 1, 1, &id);
    if (weapon == nullptr) return;
    const int32_t x = Random15();
    // The low five bits of the draw are dropped and the next ten choose the category. With two
    // candidates, a draw of 100 gives 100 >> 5 = 3 and 3 % 2 = 1, so the second candidate is
    // taken.
    weapon->StartMotionObject(at.angle, candidates[((x >> 5) & 0x3FF) % n]);
}

// The struck object sounds its kind's impact cue where it was hit (only kinds marked for it), and the
// particle manager plays the hit effect there, turned along the blow (the kind's own effect when it has one).
void CActionFighterManager::PlayImpactOn(reactive_object* struck, const float point[3], const float direction[3]) {
    using namespace fighter_manager_objects;
    const ArmsParameter* row = struck->param;
    const uint32_t cueFlags = kKindFlagBreakable | kKindFlagImpactCue;
    // Both flag bits must be set, hence the comparison with the whole mask and not with zero. A
    // cue id of -1 means the kind has no impact cue.
    if (row != nullptr && (struck->params.flags & cueFlags) == cueFlags && row->sound_ids[kImpactCueSlot] != -1) {
        const float at[4] = {point[0], point[1], point[2], 1.0f};
        PlayFighterSound(uint32_t(row->sound_ids[kImpactCueSlot]), kImpactCueCategory, at);
    }
    if (CActionPtcMan* ptc = GetPtcManager()) ptc->PlayDefaultHit(point, direction, row);
}

// Works in two stages: it first drops remembered impacts that are over, then tests flying objects
// against breakable ones. The dropping comes before the early returns, so old pairs are released
// even on calls that test nothing.
void CActionFighterManager::ResolveObjectImpacts() {
    CActArmsDispose* arms = GetArmsDispose();
    for (auto& pair : impactPairs) {
        if (pair[0] == 0 && pair[1] == 0) continue;
        reactive_object* first = arms != nullptr ? fighter_manager_objects::ObjectOf(arms, pair[0]) : nullptr;
        // A pair lasts while its moving object still flies and the struck one still exists, so one
        // flight wears the same target once and not on each call. Without the arms manager first
        // is null, and every pair is cleared.
        const bool keep = first != nullptr && (first->state & kObjFlying) &&
                          fighter_manager_objects::ObjectExists(arms, pair[1]);
        if (!keep) pair[0] = pair[1] = 0;
    }
    if (arms == nullptr || arms->GetObjectCount() == 0) return;
    // A missing mission manager counts as a mission battle here, so the test then goes on only in
    // an escape or pursuit mission.
    const bool missionBattle = g_pMissionManager == nullptr || IsMissionFlagBit30() != 0;
    if (missionBattle && !IsEscapeMissionActive() && !IsPursuitMissionActive()) return;
    std::vector<reactive_object*> moving, breakable;
    moving.reserve(arms->GetObjectCount());
    breakable.reserve(arms->GetObjectCount());
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        reactive_object* o = arms->GetObject(i);
        if ((o->state & kObjHeld) || o->params.kind == 10) continue;
        // An object can enter both lists, which is why the pair loop skips b == a.
        if ((o->state & kObjFlying) && o->StrikingPartCount() != 0) moving.push_back(o);
        if ((o->params.flags & fighter_manager_objects::kKindFlagBreakable) && o->TargetPartCount() != 0 &&
            !IsSpecialBattle())
            breakable.push_back(o);
    }
    if (moving.empty() || breakable.empty()) return;
    for (reactive_object* a : breakable) {
        // Set by the first hit and checked by all the inner loops, so a breakable takes at most
        // one hit per call. A moving object may still strike several breakables in that call.
        bool hit = false;
        EntityVec4 pa;
        a->GetPosition(&pa);
        for (int32_t tp = 0; tp < a->TargetPartCount() && !hit; ++tp) {
            for (reactive_object* b : moving) {
                if (b == a || hit) continue;
                EntityVec4 pb;
                b->GetPosition(&pb);
                const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
                if (dx * dx + dy * dy + dz * dz > fighter_manager_objects::kImpactRangeSq) continue;
                bool paired = false;
                // The order inside a pair matters: the moving object comes first and the struck
                // one second, as the clean-up at the top expects.
                for (const auto& pair : impactPairs) paired = paired || (pair[0] == b->GetId() && pair[1] == a->GetId());
                if (paired) continue;
                for (int32_t sp = 0; sp < b->StrikingPartCount() && !hit; ++sp) {
                    float point[3], direction[3];
                    if (!b->SweepPartAgainst(a, tp, sp, point, direction)) continue;
                    hit = true;
                    a->ChangeDurability(fighter_manager_objects::kImpactWear, point);
                    for (auto& pair : impactPairs) {
                        // Two zeros mark a free slot. The break is needed, or the same pair would
                        // fill every free slot.
                        if (pair[0] != 0 || pair[1] != 0) continue;
                        pair[0] = b->GetId();
                        pair[1] = a->GetId();
                        break;
                    }
                    PlayImpactOn(a, point, direction);
                }
            }
        }
    }
}
