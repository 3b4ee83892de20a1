// EnemyManager: the per-frame group-combat step.
#include "src/fighter/enemy_manager.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/colosseum/arena.h"
#include "src/enemy/enemy_control.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/fighter/enemy.h"
#include "src/fighter/enemy_group_limits.h"
#include "src/hact/hact_manager.h"
#include "src/mission/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/stage/stage_action.h"

namespace {
namespace enemy_group {

// Points at even indexes stand at the full radius and odd ones 1.0 nearer, so the plain ring
// alternates between 5.0 and 4.0 and the guarded one between 3.5 and 2.5.
constexpr float kRingRadius = 5.0f;
constexpr float kGuardedRingRadius = 3.5f;
constexpr float kGuardRadius = 2.5f;
constexpr float kNeighbourHeight = 1.8f;
// This is compared with a squared horizontal distance, so the limit is 0.8 units.
constexpr float kNeighbourDistanceSq = 0.64f;
constexpr float kSeparationLength = 2.0f;
// Fighters with a running order are left out of readyMask, so this is also how long a normal order
// holds before the group step may replace it.
constexpr int32_t kOrderFrames = 60;
constexpr int32_t kEventFrameBound = 600;
constexpr float kTwoPi = 6.28318530717958647692f;

template <typename Fn>
void ForEachSlot(uint32_t mask, Fn fn) {
    while (mask != 0) {
        const int32_t s = std::countl_zero(mask);
        mask &= ~SlotBit(s);
        fn(s);
    }
}

// Goals that keep a fighter where it is, or shift it a little, start from this entity position.
// Distances to the centre in the scoring use RootPosition instead, so the two can differ during a
// motion.
void Position(const Fighter* f, float out[4]) {
    out[0] = f->m_position.x;
    out[1] = f->m_position.y;
    out[2] = f->m_position.z;
    out[3] = 0.0f;
}

// Where the fighter's body stands: its motion's root, which may run ahead of the entity's position.
void RootPosition(const Fighter* f, float out[4]) {
    f->GetRootPosition(out);
    out[3] = 0.0f;
}

EnemyControl* ControlOf(const Fighter* f) { return f != nullptr ? f->GetControl() : nullptr; }

constexpr int32_t kStageAction = 7;

// The fighter's stage area, looked up again from its root position (the area it stood in is tried first);
// an enemy keeps it. -1 when no area holds the point.
int32_t RefreshStageArea(const CActionStage& stage, Fighter* f) {
    float root[4];
    f->GetRootPosition(root);
    auto* e = dynamic_cast<Enemy*>(f);
    // Only an Enemy has somewhere to remember its area. Other fighters search with -1 as the first
    // guess each time. A failed search also overwrites the remembered area with -1.
    const int32_t area = stage.FindAreaIdAt(e != nullptr ? e->areaId : -1, root);
    if (e != nullptr) e->areaId = area;
    return area;
}

// The fighter's hand-1 objects are bound again while it stands in a loaded area that the stage does not
// want kept (its wanted value other than 1), outside heat actions.
void RefreshHandByArea(const CActionStage& stage, Fighter* f) {
    const int32_t area = RefreshStageArea(stage, f);
    // Area ids and positions in the streaming list are different numbers. An id without an index,
    // an index past the list or an empty entry leaves the hand objects as they are.
    const int32_t index = area >= 0 ? stage.FindAreaIndex(area) : -1;
    if (index < 0 || size_t(index) >= stage.streaming.areas.size()) return;
    const stage::CStageArea* a = stage.streaming.areas[size_t(index)].get();
    if (a != nullptr && a->want != 1 && !IsHActActive()) f->RefreshHand1();
}

// The scenario's named value n: the 32-bit value the named-timer table of the loaded scenario points it
// at; 0 without a loaded scenario or outside the table.
uint32_t NamedValue32(int32_t n) {
    const CScenarioState* s = CScenarioState::Get();
    // The table is read only from a header whose converted field is 1. The lookup then has two
    // stages: n picks a table entry, and that entry's index picks the value, so n is not itself a
    // value number.
    if (s == nullptr || s->data == nullptr || s->Header()->converted != 1) return 0;
    const ScenarioStateHeader* h = s->Header();
    if (n < 0 || uint32_t(n) >= h->namedTimerCount) return 0;
    const ScenarioNamedEntry* table = ScenarioRel<ScenarioNamedEntry>(h->namedTimerTable);
    return table != nullptr ? CScenarioState::GetValue32(table[n].index) : 0;
}

}  // namespace enemy_group
}  // namespace

const uint8_t* GetCurrentBattleSettings() {
    // The cast gives null both when no action has this id and when the action is of another type,
    // so callers have a single null case to handle.
    auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    return dispose != nullptr ? dispose->GetBattleSettings() : nullptr;
}

EnemyGroupLimits GetEnemyGroupLimits() {
    const uint8_t* settings = GetCurrentBattleSettings();
    // The empty result keeps the struct's defaults and leaves present false, which lets a caller
    // tell built-in limits from a disposition that happens to hold the same numbers.
    if (settings == nullptr) return {};
    return {true, settings[3], settings[4], settings[5]};
}

EnemyManager::EnemyManager(CActionFighterManager* manager) : fighterManager(manager) { Reset(); }

// Returns the group state to the start of a battle. It clears the counts that later steps compare
// against, so the first step after it cannot report a drop in opponents or named enemies.
void EnemyManager::Reset() {
    attackerLimit = 2;
    encircleLimit = 4;
    opponentCount = 0;
    namedCount = 0;
    battleFrames = 0;
    centreHeldKind = 0;
    pendingEvents = 0;
    groupEvents = 0;
    std::fill(std::begin(slotBytes), std::end(slotBytes), uint8_t(255));
    // An owner of -1 marks a free point, and AssignPoints hands out only points with that value.
    std::fill(std::begin(ringOwners), std::end(ringOwners), int8_t(-1));
    std::fill(std::begin(guardOwners), std::end(guardOwners), int8_t(-1));
    std::fill(std::begin(neighbourMasks), std::end(neighbourMasks), 0u);
    // The starting mode is 8 for arena kinds 13 to 28 and 2 otherwise. UpdateGroupCombat may later
    // change it to 9, or from 5 back to 2.
    groupMode = IsArenaKind13To28() ? 8 : 2;
    guardedRollCall = false;
    ++m_resets;
}

// Copies the control's groupTarget to the enemy's chosenTarget if that fighter exists, is live and
// is not dead, and otherwise sets both to -1. With chosenTarget at -1, Enemy::ChooseTarget falls
// back to the base fighter's choice, and AssignPoints may give the centre as a new target.
void EnemyManager::ValidateTarget(Fighter* f) {
    EnemyControl* c = enemy_group::ControlOf(f);
    Enemy* e = c != nullptr ? c->GetEnemy() : nullptr;
    if (c == nullptr) return;
    Fighter* t = c->groupTarget >= 0 ? fighterManager->GetFighter(c->groupTarget) : nullptr;
    if (t != nullptr && fighterManager->IsLive(c->groupTarget) && !t->IsDead()) {
        if (e != nullptr) e->chosenTarget = c->groupTarget;
    } else {
        c->groupTarget = -1;
        if (e != nullptr) e->chosenTarget = -1;
    }
}

// One step of group combat. It takes a roll call, turns changes since the last step into events,
// builds the ring and guard points, and sorts opponents by score. Ready fighters then get an
// order, which UpdatePhases turns into a phase and UpdateActions into an action. The sequence
// matters because each stage reads what the one before wrote, and the counts of the previous step
// must survive until the events are worked out.
void EnemyManager::UpdateGroupCombat() {
    using namespace enemy_group;
    ++m_steps;
    CActionFighterManager* m = fighterManager;
    if (m == nullptr) return;

    // 1. Limits.
    const EnemyGroupLimits limits = GetEnemyGroupLimits();
    attackerLimit = limits.present ? limits.attackers : 2;
    encircleLimit = limits.present ? limits.encirclers : 4;
    const int32_t step = limits.present ? limits.step : 1;
    // A limit of 0 or 1 is left alone by difficulty.
    if (attackerLimit > 1) {
        // Difficulty 1 adds nothing. With a limit of 2 and a step of 1, difficulty 3 gives (3 - 1)
        // * 1 + 2 = 4, and difficulty 0 gives 1. The clamp keeps the result at 1 or more and
        // within the byte it is stored in.
        const int32_t a = (GetGameDifficulty() - 1) * step + attackerLimit;
        attackerLimit = uint8_t(std::clamp(a, 1, 32));
    }
    // 2.
    if (IsArenaKind4Or5()) groupMode = 9;
    // 3. Nobody to coordinate.
    if (std::popcount(m->activeMask) <= 1) {
        // Clearing the remembered counts keeps the next battle from seeing a false drop in
        // opponents. Events posted while nobody is there to react are discarded too.
        battleFrames = 0;
        opponentCount = 0;
        namedCount = 0;
        centreHeldKind = 0;
        pendingEvents = 0;
        groupEvents = 0;
        return;
    }
    // 4, 5.
    if (!IsEnemyHeatActiveOrReserved()) ++battleFrames;
    const int32_t playerSlot = m->playerSlot;
    // Without an active player the step stops here. Existing orders stay as they were, and posted
    // events wait for a later step.
    if (playerSlot < 0 || !(m->activeMask & SlotBit(playerSlot)) || m->GetFighter(playerSlot) == nullptr) return;

    // 6.
    activeAllies = m->activeNpcMask;
    activeOpponents = m->activeOpponentMask;
    if (groupMode == 5) {
        // bossSlot still holds the previous step's result here. guardedRollCall says that result
        // came from a roll call made in mode 5, so a switch to mode 5 gets one full step to find
        // its boss before the mode can drop to 2.
        if (bossSlot == -1 && guardedRollCall) groupMode = 2;
        // Slots 9 to 11 count as guards while they are active opponents. A guard is treated as
        // unnamed in the roll call and the ranking, even if IsNamedEnemy says otherwise.
        guardMask = activeOpponents & (SlotBit(9) | SlotBit(10) | SlotBit(11));
    }

    // 7. The roll call.
    readyMask = 0;
    // Cleared only after the mode 5 check above has read the old value.
    bossSlot = -1;
    int32_t named = 0, armed = 0, special = 0;
    int32_t lastNamed = -1, lastOrdinary = -1;
    // The group gathers round the player unless a live fighter of kind 177 is found. That test
    // comes before the opponent and ally filter, so such a fighter need not belong to either side.
    int32_t centre = playerSlot;
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageAction));
    for (int32_t s = 0; s < kFighterSlots; ++s) {
        if (!m->IsLive(s)) continue;
        Fighter* f = m->GetFighter(s);
        if (f == nullptr) continue;
        if (f->GetFighterKind() == 177) centre = s;
        const uint32_t bit = SlotBit(s);
        if (!((activeOpponents | activeAllies) & bit)) continue;
        EnemyControl* c = f->GetControl();
        // A fighter is ready when its last order has run out. One without a control is not marked
        // ready and so gets no orders.
        if (c != nullptr && c->orderTimer <= 0) readyMask |= bit;
        const bool unnamed = !f->IsNamedEnemy() || (guardMask & bit);
        // This spawn flag makes an unnamed fighter count among the named ones, but does not make
        // it the boss.
        const bool bossFlagged = (f->GetSpawnRecord().flags & (1u << 27)) != 0;
        if (!unnamed) {
            ++named;
            // The boss is the named enemy in the lowest slot, while lastNamed ends up as the
            // highest slot that counted as named.
            if (bossSlot == -1) bossSlot = int8_t(s);
            lastNamed = s;
        } else if (bossFlagged) {
            ++named;
            lastNamed = s;
        } else {
            lastOrdinary = s;
        }
        if (GetFighterHeldKind(*f) != 0) ++armed;
        // groupAction is still the one chosen in the previous step, so this counts the special
        // fighters that were already on action 6.
        if (c != nullptr && (c->behaviourFlags & (1u << 10)) && c->groupAction == 6) ++special;
        if (stage != nullptr) RefreshHandByArea(*stage, f);
    }
    centreSlot = centre;
    guardedRollCall = groupMode == 5;
    Fighter* centreFighter = m->GetFighter(centre);

    // 8. Events.
    const int32_t opponents = std::popcount(activeOpponents);
    uint32_t events = 0;
    // Gives -1 for a missing slot or fighter, so the posture comparisons below fail without checks
    // of their own.
    auto postureOf = [&](int32_t s) { return s >= 0 && m->GetFighter(s) != nullptr ? m->GetFighter(s)->GetPosture() : -1; };
    // The two posture events belong to the opening of a battle and stop once battleFrames reaches
    // 600.
    if (battleFrames < kEventFrameBound) {
        if (postureOf(lastNamed) == 8) events |= 1u << 1;
        if (postureOf(lastOrdinary) == 8) events |= 1u << 0;
    }
    // Drops are measured against the counts the previous step stored. Going from 3 opponents to 1
    // raises bits 9 and 10, while going from 3 to 2 raises bit 9 alone.
    if (named < namedCount) events |= 1u << 8;
    if (opponents < opponentCount) {
        events |= 1u << 9;
        if (opponents == 1) events |= 1u << 10;
    }
    int32_t centreHeld = 0;
    if (centreFighter != nullptr) {
        centreHeld = GetFighterHeldKind(*centreFighter);
        if (centreFighter->TestStateBit3()) events |= 1u << 12;
        if (centreFighter->GetPosture() == 12) events |= postureOf(lastNamed) == 8 ? 1u << 14 : 1u << 13;
        // Raised when the centre is in state 14 and its held kind differs from the last step's.
        // The stored kind is updated below, so holding the same object does not raise it again.
        // The kind decides which of bits 4, 5 and 6 is set.
        if (centreFighter->GetState() == 14 && centreHeld != centreHeldKind && centreHeld >= 1 && centreHeld <= 26) {
            const int32_t k = centreHeld;
            if (k == 2 || k == 5 || k == 7 || k == 23)
                events |= 1u << 4;
            else if (k == 10 || k == 11 || k == 18 || k == 25)
                events |= 1u << 5;
            else
                events |= 1u << 6;
        }
        const int32_t maxHp = centreFighter->GetMaxHealth();
        // The percentage is a whole-number division, so the bit means less than 1 percent: 9 of
        // 1000 gives 0 and raises it, 10 of 1000 gives 1 and does not. Zero health also raises it.
        if (maxHp > 0 && centreFighter->GetHealth() * 100 / maxHp == 0) events |= 1u << 15;
    }
    events |= pendingEvents;
    // Posted events last for one step. They are merged first and then cleared.
    pendingEvents = 0;
    groupEvents = events;
    opponentCount = uint8_t(opponents);
    armedCount = uint8_t(armed);
    namedCount = uint8_t(named);
    specialCount = uint8_t(special);
    centreHeldKind = centreHeld;

    // 9. Neighbours: opponents standing too close, both ways.
    std::fill(std::begin(neighbourMasks), std::end(neighbourMasks), 0u);
    // Each pair is tested once, with j above i, and recorded in both masks. The separation pass
    // later removes one side of the pair.
    for (int32_t i = 0; i < kFighterSlots; ++i) {
        if (!(activeOpponents & SlotBit(i)) || m->GetFighter(i) == nullptr) continue;
        for (int32_t j = i + 1; j < kFighterSlots; ++j) {
            if (!(activeOpponents & SlotBit(j)) || m->GetFighter(j) == nullptr) continue;
            if (std::fabs(m->GetHeightDifference(i, j)) < kNeighbourHeight &&
                m->GetDistanceSquaredXZ(i, j) < kNeighbourDistanceSq) {
                neighbourMasks[i] |= SlotBit(j);
                neighbourMasks[j] |= SlotBit(i);
            }
        }
    }

    // 10. Free opponents.
    const int32_t allies = std::popcount(activeAllies);
    // Each ally is taken to occupy one opponent, or two when enough would still be left to
    // encircle. With a limit of 4 and one ally, 8 opponents give 4 < 6, so k is 2 and 6 are free;
    // 5 opponents give k = 1 and 4 free. The result is held at 1 or more.
    const int32_t k = encircleLimit < opponents - 2 * allies ? 2 : 1;
    const int32_t freeOpponents = std::max(1, opponents - k * allies);

    // 11. Lists.
    FighterDistanceEntry listA[kFighterSlots];
    FighterDistanceEntry listB[kFighterSlots];
    // Each mask has the bits of all roles but the wanted ones, which leaves list A with the
    // opponents and list B with the allies.
    const uint32_t allButOpponents = ~((1u << kRoleEnemy) | (1u << kRoleNamedEnemy));
    const uint32_t allButAllies = ~(1u << kRoleNpc);
    const int32_t countA = m->ListOtherFighters(centre, listA, kFighterSlots, allButOpponents, 0);
    const int32_t countB = m->ListOtherFighters(centre, listB, kFighterSlots, allButAllies, 0);
    if (countA == 0 && countB == 0) return;

    // 12. Counts.
    int32_t a = attackerLimit;
    // Each of these two items takes one attacker away, but together they cannot bring the number
    // below 1.
    if (IsPlayerItemEquipped(878)) a = std::max(1, a - 1);
    if (IsPlayerItemEquipped(911)) a = std::max(1, a - 1);
    int32_t e = encircleLimit;
    // This replaces the encircler limit before the attack base is chosen, so with items 885 and
    // 891 both equipped the attack base is still the attacker count.
    if (IsPlayerItemEquipped(885)) e = a;
    const int32_t attackBase = IsPlayerItemEquipped(891) ? e : a;
    // Neither count may exceed the free opponents at this point. With 3 attackers, 4 encirclers
    // and 2 free opponents, both counts become 2.
    encircleCount = std::min(e, freeOpponents);
    attackCount = std::min(attackBase, encircleCount);
    // There is at least one attacker more than there are listed allies, so 2 allies force 3
    // attackers even if the encircle count is smaller.
    if (attackCount <= countB) attackCount = countB + 1;
    // Story flag 638 holds the attackers back until the scenario's value 82 reaches 60.
    if (CScenarioState::TestNamedFlag(638, 1) && enemy_group::NamedValue32(82) < 60) attackCount = 0;

    // 13. The ring: at least 6 points, at most the 12 it has room for; opponents past 12 keep their own goal.
    ringCount = std::min(std::max(6, opponents), kEnemyRingPoints);
    float centrePos[4] = {};
    if (centreFighter != nullptr) RootPosition(centreFighter, centrePos);
    for (int32_t i = 0; i < 4; ++i) ringCentre[i] = centrePos[i];
    const float radius = groupMode == 5 ? kGuardedRingRadius : kRingRadius;
    for (int32_t j = 0; j < ringCount; ++j) {
        // Angles are 16-bit, with 65536 for a full turn. Eight points lie 8192 apart, or 45
        // degrees. Seven lie 9362 apart, and the rounding leaves the last gap slightly wider.
        const uint32_t theta = (uint32_t(65536 / ringCount) * uint32_t(j)) & 0xFFFF;
        const float t = float(theta) * (kTwoPi / 65536.0f);
        const float r = (j & 1) ? radius - 1.0f : radius;
        ringPoints[j][0] = centrePos[0] + r * std::cos(t);
        ringPoints[j][1] = centrePos[1];
        ringPoints[j][2] = centrePos[2] + r * std::sin(t);
        ringPoints[j][3] = 0.0f;
    }
    // When the ring shrinks, owners of the points that no longer exist are dropped, so they are
    // not carried over if it grows again.
    for (int32_t j = ringCount; j < kEnemyRingPoints; ++j) ringOwners[j] = -1;

    // 14. Ready fighters give their points back.
    for (int8_t& owner : guardOwners)
        if (owner >= 0 && (readyMask & SlotBit(owner))) owner = -1;
    // Fighters still under an order keep their point. Ready ones release theirs first, so
    // AssignPoints can share out the free points again in order of score.
    for (int8_t& owner : ringOwners)
        if (owner >= 0 && (readyMask & SlotBit(owner))) owner = -1;

    // 15. Guard points around the boss.
    if (bossSlot != -1) {
        Fighter* boss = m->GetFighter(bossSlot);
        if (boss != nullptr) {
            RootPosition(boss, bossPosition);
            const int32_t d = m->GetDirection(bossSlot, centre);
            for (int32_t g = 0; g < kEnemyGuardPoints; ++g) {
                // The points fan out in steps of 0x0CCC, about 18 degrees, from a start 0x2000 or
                // 45 degrees off the negated direction to the centre. The mask wraps negative sums
                // back into one turn.
                const uint32_t phi = uint32_t(g * 0x0CCC - d + 0x2000) & 0xFFFF;
                const float t = float(phi) * (kTwoPi / 65536.0f);
                guardPoints[g][0] = bossPosition[0] + kGuardRadius * std::cos(t);
                guardPoints[g][1] = bossPosition[1];
                guardPoints[g][2] = bossPosition[2] + kGuardRadius * std::sin(t);
                guardPoints[g][3] = 0.0f;
            }
        }
    }

    // 16. Rank scores.
    const uint32_t listed = ScoreOpponents(listA, countA);

    // 17. Separation steps (only towards neighbours listed later).
    for (int32_t l = countA - 1; l >= 0; --l) {
        // The list is now in score order and is walked from the end. Each fighter sums the offsets
        // from neighbours listed after it.
        const int32_t g = int32_t(listA[l].slot);
        if (g < 0 || g >= kFighterSlots) continue;
        for (float& v : separationSteps[g]) v = 0.0f;
        Fighter* fg = m->GetFighter(g);
        if (fg == nullptr) continue;
        float sum[3] = {};
        bool any = false;
        for (int32_t kk = l + 1; kk < countA; ++kk) {
            const int32_t h = int32_t(listA[kk].slot);
            if (h < 0 || h >= kFighterSlots || !(neighbourMasks[g] & SlotBit(h))) continue;
            Fighter* fh = m->GetFighter(h);
            if (fh == nullptr) continue;
            // Taking g out of the later fighter's mask leaves only the earlier one of the pair
            // with a neighbour. UpdatePhases then moves that one aside while the other goes on
            // with its order.
            neighbourMasks[h] &= ~SlotBit(g);
            sum[0] += fg->m_position.x - fh->m_position.x;
            sum[1] += fg->m_position.y - fh->m_position.y;
            sum[2] += fg->m_position.z - fh->m_position.z;
            any = true;
        }
        const float len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        // The sum is scaled to a length of 2: (0.3, 0, 0.4) has length 0.5 and becomes (1.2, 0,
        // 1.6). Bodies on exactly the same spot give length 0, and the step stays zero rather than
        // dividing by it.
        if (any && len > 0.0f)
            for (int32_t i = 0; i < 3; ++i) separationSteps[g][i] = sum[i] / len * kSeparationLength;
    }

    // 18. Orders by mode.
    const uint32_t readyOpponents = readyMask & activeOpponents & listed;
    // In this mode slots 1 and 2 are set on each other in every step, whether or not their orders
    // have run out.
    if (groupMode == 8) {
        const int32_t duel[2][2] = {{1, 2}, {2, 1}};
        for (const auto& pair : duel) {
            Fighter* f = m->GetFighter(pair[0]);
            if (f == nullptr) continue;
            EnemyControl* c = f->GetControl();
            if (Enemy* en = c != nullptr ? c->GetEnemy() : nullptr) en->chosenTarget = int8_t(pair[1]);
            if (c != nullptr) {
                c->groupTarget = int8_t(pair[1]);
                c->groupOrder = 7;
            }
        }
    } else if (groupMode == 9) {
        Fighter* player = m->GetFighter(playerSlot);
        // Slot 0 is the highest bit of a slot mask, so counting leading zeros gives the lowest
        // occupied slot.
        const int32_t lowestAlly = activeAllies != 0 ? std::countl_zero(activeAllies) : -1;
        for (int32_t i = 0; i < countA; ++i) {
            const int32_t s = int32_t(listA[i].slot);
            if (s < 0 || s >= kFighterSlots || !(readyOpponents & SlotBit(s))) continue;
            EnemyControl* c = ControlOf(m->GetFighter(s));
            if (c == nullptr) continue;
            c->groupOrder = 7;
            c->orderTimer = kOrderFrames;
            // The best-scored opponent takes the centre and the others the lowest ally, or no
            // target if there is none. An opponent the player is locked on to keeps the target it
            // has.
            if (i == 0)
                c->groupTarget = int8_t(centre);
            else if (!(player != nullptr && player->GetLockOnSlot() == s))
                c->groupTarget = int8_t(lowestAlly);
        }
    } else {
        const int32_t ringLimit = std::min(freeOpponents, ringCount);
        if (groupMode == 5 && bossSlot != -1) {
            // Guards and the rest are placed in separate calls, so guards take up none of the
            // ring's places.
            AssignPoints(listA, countA, readyOpponents & guardMask, 3, centre, guardPoints, guardOwners,
                         kEnemyGuardPoints);
            AssignPoints(listA, countA, readyOpponents & ~guardMask, ringLimit, centre, ringPoints, ringOwners,
                         ringCount);
        } else {
            AssignPoints(listA, countA, readyOpponents, ringLimit, centre, ringPoints, ringOwners, ringCount);
        }
        RankOpponents(listA, countA, activeOpponents & listed, readyMask);
    }

    // 19. Allies.
    if (groupMode != 8) OrderAllies(listB, countB, readyMask & activeAllies);

    // 20. Phases, then actions.
    UpdatePhases(listA, countA, activeOpponents & listed, readyMask & activeOpponents & listed);
    // Phases are settled for both sides before any action is chosen, since UpdateActions reads the
    // phase and may change it.
    UpdatePhases(listB, countB, activeAllies, readyMask & activeAllies);
    UpdateActions(listA, countA, activeOpponents & listed, readyMask & activeOpponents & listed);
    UpdateActions(listB, countB, activeAllies, readyMask & activeAllies);
}

// Scores each opponent and sorts the list so that the highest score comes first. The order decides
// who is placed, ranked and given targets first, and who steps aside. The returned mask holds the
// valid slots in the list, including those left unscored.
uint32_t EnemyManager::ScoreOpponents(FighterDistanceEntry* list, int32_t count) {
    CActionFighterManager* m = fighterManager;
    Fighter* centre = m->GetFighter(centreSlot);
    uint32_t listed = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = int32_t(list[i].slot);
        if (s < 0 || s >= kFighterSlots) continue;
        listed |= SlotBit(s);
        Fighter* f = m->GetFighter(s);
        EnemyControl* c = f != nullptr ? f->GetControl() : nullptr;
        // Fighters skipped here keep the key they arrived with, and are sorted by it among the
        // scored ones.
        if (f == nullptr || c == nullptr || f->GetInputMode() != 1) continue;
        // The small deduction keeps the incoming order between otherwise equal fighters. The third
        // entry starts at 0.998; if it is locked on to, armed and inside its engage range it
        // reaches 4.498.
        float score = 1.0f - 0.001f * float(i);
        if (centre != nullptr && centre->GetLockOnSlot() == s)
            score += 1.0f;
        else if (groupMode == 5 && (guardMask & SlotBit(s)))
            score -= 100.0f;
        if (c->groupAction == 6) score += 2.0f;
        if (f->IsNamedEnemy()) score += 1.0f;
        if (f->GetSpawnRecord().flags & (1u << 27)) score += 1.0f;
        const int32_t kind = f->GetFighterKind();
        if (kind == 4) score += 1.0f;
        if (kind >= 23 && kind <= 26) score += 1.5f;
        if (f->GetPosture() == 3 || f->GetPosture() == 6) score += 2.0f;
        if (c->behaviourFlags & (1u << 8)) score += 5.0f;
        if (GetFighterHeldKind(*f) != 0) score += 1.0f;
        if (centre != nullptr) {
            float a[4], b[4];
            enemy_group::RootPosition(f, a);
            enemy_group::RootPosition(centre, b);
            const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (dist < c->engageRange) score += 1.5f;
            if (dist < 1.4f) {
                score += 1.5f;
                // Within 1.4 units, more than four set bits in touchHistory add a further bonus.
                if (std::popcount(f->touchHistory) > 4) score += 2.0f;
            }
            if (dist > 18.0f) score -= 10.0f;
        }
        // The sort is ascending, so the score is negated to bring the best first.
        list[i].key = -score;
    }
    std::stable_sort(list, list + count,
                     [](const FighterDistanceEntry& x, const FighterDistanceEntry& y) { return x.key < y.key; });
    return listed;
}

// Shares out points in list order, giving each candidate the nearest one still free. Earlier
// entries choose first, so a later one may have to walk further.
void EnemyManager::AssignPoints(const FighterDistanceEntry* list, int32_t count, uint32_t candidates, int32_t limit,
                                int32_t centre, float (*points)[4], int8_t* owners, int32_t pointCount) {
    CActionFighterManager* m = fighterManager;
    int32_t placed = 0;
    for (int32_t i = 0; i < count && candidates != 0; ++i) {
        const int32_t s = int32_t(list[i].slot);
        if (s < 0 || s >= kFighterSlots || !(candidates & SlotBit(s))) continue;
        candidates &= ~SlotBit(s);
        Fighter* f = m->GetFighter(s);
        EnemyControl* c = enemy_group::ControlOf(f);
        if (c == nullptr) continue;
        // A target already held is kept; only a fighter without one is given the centre.
        if (c->groupTarget == -1) c->groupTarget = int8_t(centre);
        const bool unnamed = !f->IsNamedEnemy() || (guardMask & SlotBit(s));
        // Named enemies and NPCs get a target but no point, and do not count towards the limit.
        if (!unnamed || f->IsNpc()) continue;
        if (placed < limit && placed < pointCount) {
            int32_t best = -1;
            float bestD = 10000.0f;
            for (int32_t p = 0; p < pointCount; ++p) {
                if (owners[p] != -1) continue;
                const float dx = points[p][0] - f->m_position.x;
                const float dy = points[p][1] - f->m_position.y;
                const float dz = points[p][2] - f->m_position.z;
                const float d = dx * dx + dy * dy + dz * dz;
                if (d < bestD) {
                    bestD = d;
                    best = p;
                }
            }
            // Point 0 is the fallback when no free point lies within 100 units, since bestD starts
            // at 10000 squared units. It may then change owner.
            if (best < 0) best = 0;
            owners[best] = int8_t(s);
            c->MoveTo(points[best]);
        } else {
            // Fighters past the limit are told to stay where they are and lose their target.
            float own[4];
            enemy_group::Position(f, own);
            c->SetGoal(own);
            c->groupTarget = -1;
        }
        ++placed;
    }
}

// Gives orders to ready fighters by their place in the list. Fighters still under an order are not
// changed but are counted, so the places they hold are not handed out twice.
void EnemyManager::RankOpponents(const FighterDistanceEntry* list, int32_t count, uint32_t mask, uint32_t ready) {
    CActionFighterManager* m = fighterManager;
    int32_t rank = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = int32_t(list[i].slot);
        if (s < 0 || s >= kFighterSlots || !(mask & SlotBit(s))) continue;
        Fighter* f = m->GetFighter(s);
        if (f == nullptr) continue;
        EnemyControl* c = f->GetControl();
        const bool unnamed = !f->IsNamedEnemy() || (guardMask & SlotBit(s));
        const bool specialBit = c != nullptr && (c->behaviourFlags & (1u << 10));
        if ((ready & SlotBit(s)) && c != nullptr) {
            int32_t order;
            if (groupMode == 5 && (guardMask & SlotBit(s)))
                order = 2;
            else if (f->IsNpc())
                order = 10;
            else if (!unnamed)
                order = 7;
            else if (specialBit)
                order = specialCount < attackCount ? 4 : 1;
            else
                order = rank < attackCount ? 4 : (rank < encircleCount ? 3 : 2);
            c->groupOrder = order;
            c->orderTimer = enemy_group::kOrderFrames;
        }
        // Named enemies, NPCs and special fighters use up no rank, so they act in addition to the
        // normal attackers and encirclers.
        if (!f->IsNpc() && unnamed && !specialBit) ++rank;
    }
}

// Steers every listed ally towards its lock-on target, then gives new orders to the ready ones. An
// NPC with no opponent locked gets order 9, which leads to following the centre; one locked on to
// an opponent gets order 10.
void EnemyManager::OrderAllies(const FighterDistanceEntry* list, int32_t count, uint32_t ready) {
    CActionFighterManager* m = fighterManager;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = int32_t(list[i].slot);
        Fighter* f = s >= 0 && s < kFighterSlots ? m->GetFighter(s) : nullptr;
        EnemyControl* c = enemy_group::ControlOf(f);
        if (c != nullptr) c->MoveTowardFighter(m->GetFighter(f->GetLockOnSlot()), 0, 0);
    }
    const int32_t opponents = std::popcount(activeOpponents);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = int32_t(list[i].slot);
        if (s < 0 || s >= kFighterSlots || !(ready & SlotBit(s))) continue;
        Fighter* f = m->GetFighter(s);
        EnemyControl* c = enemy_group::ControlOf(f);
        if (c == nullptr) continue;
        if (f->IsNpc()) {
            const int32_t lock = f->GetLockOnSlot();
            if (lock == kNoSlot || m->GetFighter(lock) == nullptr) {
                c->groupTarget = int8_t(centreSlot);
                c->groupOrder = 9;
            } else if (lock == centreSlot) {
                c->groupTarget = -1;
                c->groupOrder = 9;
            } else {
                c->groupOrder = 10;
                // With one opponent left, bit 19 is set and that opponent is turned to the centre.
                // UpdateActions reads the bit and does not let the ally draw the opponent to
                // itself. In arena kinds 4 and 5 this waits until the opponent's health is 4 or
                // less.
                if (opponents == 1) {
                    Fighter* opp = m->GetFighter(lock);
                    if (IsArenaKind4Or5() && opp != nullptr && opp->GetHealth() > 4) {
                        c->behaviourFlags &= ~(1u << 19);
                    } else {
                        c->behaviourFlags |= 1u << 19;
                        if (EnemyControl* oc = enemy_group::ControlOf(opp)) oc->groupTarget = int8_t(centreSlot);
                    }
                } else {
                    c->behaviourFlags &= ~(1u << 19);
                }
            }
        }
        c->orderTimer = enemy_group::kOrderFrames;
    }
}

// Turns each order into a phase, including orders given in earlier steps, and overrides the result
// for ready fighters that stand too close to a neighbour.
void EnemyManager::UpdatePhases(const FighterDistanceEntry* list, int32_t count, uint32_t mask, uint32_t ready) {
    CActionFighterManager* m = fighterManager;
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = int32_t(list[i].slot);
        if (s < 0 || s >= kFighterSlots || !(mask & SlotBit(s))) continue;
        Fighter* f = m->GetFighter(s);
        if (f == nullptr) continue;
        // The ready fighters ahead of it in the list take the lower groups, so the order also settles who
        // gives way when two bodies meet.
        if (f->m_motion != nullptr) f->m_motion->collision.SetGroup(uint16_t(0x8000 + k));
        EnemyControl* c = f->GetControl();
        if (c == nullptr) continue;
        if (f->GetInputMode() != 1) {
            c->groupPhase = 0;
            continue;
        }
        switch (c->groupOrder) {
            case 2:
            case 5: c->groupPhase = 2; break;
            case 3:
                // The turn for phase 11 moves on every 64 battle frames. With 5 entries at frame
                // 200, 200 / 64 is 3 and 3 % 5 is 3, so slot 3 has it unless its behaviour bit 22
                // is set.
                c->groupPhase = (battleFrames / 64) % count == s && !(c->behaviourFlags & (1u << 22)) ? 11 : 4;
                break;
            case 4:
            case 7: c->groupPhase = 6; break;
            case 6: c->groupPhase = 4; break;
            case 8: c->groupPhase = 5; break;
            case 9: c->groupPhase = 9; break;
            case 10: c->groupPhase = 7; break;
            // UpdateActions has no case for phase 10, so a fighter under order 11 keeps the action
            // it was given until its timer runs out. Separation steps and reactions both rely on
            // this.
            case 11: c->groupPhase = 10; break;
            default: c->groupPhase = 1; break;
        }
        if (ready & SlotBit(s)) {
            // The goal is the fighter's own position plus its separation step. Order 11 for 120
            // frames keeps the ranking from replacing the step before it is finished.
            if (neighbourMasks[s] != 0) {
                float goal[4];
                enemy_group::Position(f, goal);
                for (int32_t j = 0; j < 3; ++j) goal[j] += separationSteps[s][j];
                c->SetGoal(goal);
                c->groupOrder = 11;
                c->groupPhase = 2;
                c->groupAction = 4;
                c->orderTimer = 120;
            }
            ++k;
        }
    }
}

// Turns each phase into an action, mostly from the distance to the goal, then lets this step's
// events override it and checks the target last. Some phases leave the action unchanged when a
// fighter is not ready and out of range, so a running action is not cut short.
void EnemyManager::UpdateActions(const FighterDistanceEntry* list, int32_t count, uint32_t mask, uint32_t ready) {
    CActionFighterManager* m = fighterManager;
    Fighter* centre = m->GetFighter(centreSlot);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = int32_t(list[i].slot);
        if (s < 0 || s >= kFighterSlots || !(mask & SlotBit(s))) continue;
        Fighter* f = m->GetFighter(s);
        EnemyControl* c = enemy_group::ControlOf(f);
        if (c == nullptr) continue;
        if (f->GetInputMode() != 1) {
            c->groupPhase = 0;
            continue;
        }
        const bool isReady = (ready & SlotBit(s)) != 0;
        const int32_t lock = f->GetLockOnSlot();
        Fighter* lockFighter = m->GetFighter(lock);
        // Shared by phase 9 and by phases 5 and 7 when they have nobody to follow.
        // MoveTowardFighter runs first because the tests use the goalDistance it leaves behind.
        auto phase9 = [&]() {
            const int32_t clear = c->MoveTowardFighter(centre, 0, 0);
            const bool sees = centre != nullptr && centre->HasLineOfSightToSlot(s, 0);
            // A ready fighter needs a clear way, a distance of at most 4.0 and the centre's line
            // of sight. One under an order skips these tests and stops within 1.5 units.
            const bool near = (clear != 0 && c->goalDistance <= 4.0f && sees) || !isReady;
            c->groupAction = near && c->goalDistance < 1.5f ? 1 : 4;
        };
        switch (c->groupPhase) {
            case 0: c->groupAction = 0; break;
            case 1:
            case 8: c->groupAction = 1; break;
            case 2: c->groupAction = c->goalDistance < 1.0f ? 2 : 4; break;
            case 3: c->groupAction = 5; break;
            case 4: {
                const int32_t clear = c->MoveTowardFighter(lockFighter, 0, 0);
                // Inside the attack range the action is 3, between that and the engage range it is
                // 2, and beyond it a ready fighter closes in with action 4.
                if (clear != 0 && c->goalDistance < c->engageRange)
                    c->groupAction = c->goalDistance < c->attackRange ? 3 : 2;
                else if (isReady)
                    c->groupAction = 4;
                break;
            }
            case 5:
            case 7: {
                // The tests short-circuit, so a fighter locked on to the centre, or with aiFlags
                // bit 22, does not have its goal moved before phase 9 sets it.
                const bool follow = !(c->aiFlags & (1u << 22)) && lock != centreSlot &&
                                    c->MoveTowardFighter(lockFighter, 0, 0) != 0;
                if (!follow) {
                    c->groupPhase = 9;
                    phase9();
                    break;
                }
                c->groupTarget = int8_t(lock);
                if (isReady && c->goalDistance >= c->engageRange) {
                    c->groupAction = 4;
                } else if (c->groupPhase == 7) {
                    c->groupAction = 6;
                    EnemyControl* lc = enemy_group::ControlOf(lockFighter);
                    // The opponent an ally engages is made to target that ally. Opponents are
                    // handled before allies, so ValidateTarget passes this on to the opponent's
                    // chosenTarget in the next step.
                    if (lc != nullptr && !(c->behaviourFlags & (1u << 19)) && groupMode != 9) lc->groupTarget = int8_t(s);
                } else {
                    c->groupAction = 1;
                }
                break;
            }
            case 9: phase9(); break;
            case 6: {
                const int32_t clear = c->MoveTowardFighter(lockFighter, 0, 0);
                const int32_t held = GetFighterHeldKind(*f);
                // Held kinds 25 and 18 may attack without a clear way, but still need the range
                // and a line of sight.
                if ((clear != 0 || held == 25 || held == 18) && c->goalDistance < c->engageRange &&
                    f->HasLineOfSightToSlot(lock, 1))
                    c->groupAction = 6;
                else if (isReady)
                    c->groupAction = 4;
                break;
            }
            case 11: c->groupAction = 10; break;
            default: break;
        }
        // Reactions to this frame's events.
        if (m->battleEventIndex != 48) {
            const uint32_t eventsNow = groupEvents;
            // The low 24 event bits are used up: once seen, they are removed from the fighter's
            // masks and do not trigger it again until the masks are refilled. The top 8 bits stay.
            const uint32_t clearBits = eventsNow & 0x00FFFFFFu;
            static constexpr int32_t kActions[3] = {7, 8, 9};
            static constexpr int32_t kTimers[3] = {15, 180, 600};
            for (int32_t r = 0; r < 3; ++r) {
                const bool shared = (c->reactionMasks[r] & eventsNow) != 0;
                c->reactionMasks[r] &= ~clearBits;
                // If bit 9 is in the second mask and an opponent has just gone, the fighter takes
                // action 8 for 180 frames. When several masks match, the last one decides.
                if (shared && c->groupAction != kActions[r]) {
                    // Queued and held inputs are dropped and the four cooldowns set again, so that
                    // nothing left from the old action runs into the reaction.
                    c->ClearQueue();
                    c->ClearHeldInputs();
                    for (int32_t q = 0; q < 4; ++q)
                        c->CooldownOf(q) = uint8_t(EnemyControl::PercentLerp(c->chances[q], 1, c->cooldownCap));
                    c->groupOrder = 11;
                    c->groupAction = kActions[r];
                    c->orderTimer = kTimers[r];
                }
            }
        }
        // Runs after the phase code, which may have just changed groupTarget.
        ValidateTarget(f);
    }
}

// Stores events for the next group step. A second post before that step replaces the first rather
// than adding to it, and without a fighter manager or enemy manager the word is dropped.
void PostEnemyGroupEvents(uint32_t word) {
    CActionFighterManager* fighters = GetFighterManager();
    if (fighters != nullptr && fighters->enemyManager != nullptr) fighters->enemyManager->pendingEvents = word;
}
