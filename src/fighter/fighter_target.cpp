// The choice of the fighter to face: the lock-on search in a cone around the stick or the facing.
#include "engine/base/angle.h"
#include "src/action/action_fighter_manager.h"
#include "src/colosseum/arena_state.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_input.h"

namespace {
namespace fighter_target {

constexpr uint32_t kEnemyExcludedRoles = 116;  // bit n = role n: 2, 4, 5, 6
constexpr uint32_t kOtherExcludedRoles = 42;   // roles 1, 3, 5

bool IsLongWeapon(int32_t heldKind) {
    return heldKind == 10 || heldKind == 11 || heldKind == 18 || heldKind == 25 || heldKind == 19;
}

}  // namespace fighter_target
}  // namespace

// Returns the slot with the lowest score among living fighters within reach, height and cone, or
// kNoSlot. The outputs first and candidates are filled from the unfiltered list, so they can name
// a fighter the search itself rejects.
int32_t Fighter::FindTargetInCone(int32_t direction, int32_t* first, int32_t* candidates) {
    if (first != nullptr) *first = kNoSlot;
    if (candidates != nullptr) *candidates = 0;
    CActionFighterManager* m = GetFighterManager();
    if (m == nullptr) return kNoSlot;
    FighterDistanceEntry list[kFighterSlots];
    const uint32_t excluded = IsEnemy() || role == kRoleEnemy || role == kRoleNamedEnemy
                                  ? fighter_target::kEnemyExcludedRoles
                                  : fighter_target::kOtherExcludedRoles;
    const int32_t n = m->ListOtherFighters(slot, list, kFighterSlots, excluded, 0);
    if (candidates != nullptr) *candidates = n;
    if (n > 0 && first != nullptr) *first = int32_t(list[0].slot);
    const bool longWeapon = fighter_target::IsLongWeapon(GetHeldKind());
    // Compared with squared distances: 900 is a reach of 30 units, 144 of 12.
    const float maxSq = IsChasing() || longWeapon ? 900.0f : 144.0f;
    const float maxHeight = IsChasing() ? 3.0f : (longWeapon ? 4.0f : 1.0f);
    EntityVec4 me;
    GetPosition(&me);
    int32_t best = kNoSlot;
    float bestScore = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        Fighter* c = m->GetFighter(int32_t(list[i].slot));
        if (c == nullptr || c->IsDead()) continue;
        EntityVec4 p;
        c->GetPosition(&p);
        const float dsq = list[i].key;
        if (dsq > maxSq) continue;
        const float dh = p.y - me.y;
        if (dh > maxHeight || dh < -maxHeight) continue;
        // The 16-bit wrap gives the shorter signed turn: heading 0x1000 seen from direction 0xF000
        // is +0x2000, not -0xE000.
        const int32_t angle = int16_t(uint16_t(vqd::math_atan2_angle16(p.x - me.x, p.z - me.z) - direction));
        // 0x4000 is a quarter turn, so the cone is the half circle ahead.
        if (angle > 0x4000 || angle < -0x4000) continue;
        if (longWeapon && c->fightMotion.IsPartOn(17) && !IsOffHandReady()) continue;
        // 268435456 is 0x4000 squared, so a target at the cone's edge pays a full maxSq extra.
        // With maxSq 144, one 5 units away and 45 degrees off scores 36 + 25 = 61 and loses to one
        // straight ahead at 7 units, 49.
        const float score = float(angle) * float(angle) * maxSq / 268435456.0f + dsq;
        // An equal score keeps the earlier entry. Sight is tested last, only for a candidate that
        // would win, and a blocked one leaves the best unchanged.
        if (best != kNoSlot && score >= bestScore) continue;
        if (!HasLineOfSightTo(c, 1)) continue;
        best = int32_t(list[i].slot);
        bestScore = score;
    }
    return best;
}

int32_t Fighter::ChooseTarget() {
    CActionFighterManager* m = GetFighterManager();
    const int32_t protagonist = m != nullptr ? m->playerSlot : -1;
    const bool enemy = IsEnemy() || role == kRoleEnemy || role == kRoleNamedEnemy;
    // In the arena's tournament fights an enemy stays on the opponent it has.
    if (enemy && IsArenaKind13To28() && lockOnSlot != kNoSlot) return lockOnSlot;
    // States that keep the current target while the stick rests.
    if ((state == kStateDamage || state == kStateDown || state == kStateStep || state == kStateGetUp) &&
        inputRecord.stickMagnitude < kStickDeadZone)
        return lockOnSlot;
    // Here the target holds even while the stick is pushed.
    if (state == kStateAttack && attackMode == 1) return lockOnSlot;
    const int32_t direction =
        inputRecord.stickMagnitude > 0.9f ? int32_t(inputRecord.stickHeading) : (GetAngle() & 0xFFFF);
    int32_t first = kNoSlot, count = 0;
    const int32_t found = FindTargetInCone(direction, &first, &count);
    // The count is taken before the cone's filters, so a lone listed fighter is chosen even when
    // behind or out of reach.
    if (state == kStateRun && phase == 4 && count == 1) return enemy && protagonist >= 0 ? protagonist : first;
    if (found != kNoSlot) return found;
    // With nobody in the cone, an enemy falls back on the player's slot, the protagonist on no
    // target, and others on the first fighter listed.
    if (enemy) return protagonist >= 0 ? protagonist : kNoSlot;
    if (IsProtagonist() || role == kRolePlayer) return kNoSlot;
    return first;
}
