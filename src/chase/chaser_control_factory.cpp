// The role classes of the enemy control, the per-character classes built on them and the factory keyed by
// the fighter's chase kind (0-39).
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "src/action/act_arms_dispose.h"
#include "src/reactive_object/reactive_object.h"
#include "src/action/action_fighter_manager.h"
#include "src/chase/chase_fighter_view.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/chase/chase_navigator.h"
#include "src/chase/chase_path_finder.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_path_queries.h"
#include "src/chase/chase_project_manager.h"
#include "src/chase/chase_section.h"
#include "src/chase/chaser_control.h"
#include "src/chase/chaser_manager.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/entity/entity_registry.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/random15.h"

namespace {
namespace chaser_factory_impl {

// Used by the group pursuit of kinds 17 and 20 and by the kind 27 runner, so a change here alters
// the pace of all three.
constexpr float kScale05 = kChaseSpeedScale * 0.5f;
// Kind 9: the reach of the weapon it grabs for while it runs, and its strike back.
constexpr float kWeaponNearby = 3.0f;
// Compared with the absolute value of the path distance, so the sign of that distance does not
// matter to the strike.
constexpr float kStrikeGap = 1.5f;
// Counted down once per ComputeMove call, so it is measured in calls of the control and not in
// seconds.
constexpr int32_t kStrikeCooldown = 120;
// Kind 14: the special action of its leap at the pursuer.
constexpr uint32_t kLeapSpecial = 5;

// A role class or per-character class that only tunes the speed scale, the motion set and the movement type.
class Tuned : public CChaserControlEnemy {
public:
    // The scale is kept in the object and handed out through GetSpeedScale. A negative motion set,
    // the -1 several subclasses pass, leaves the fighter's motions as they are.
    Tuned(Fighter* o, PathGroup* g, int32_t type, CChaserManager* m, float scale, int32_t motionSet)
        : CChaserControlEnemy(o, g, type, m), speedScale(scale) {
        if (motionSet >= 0 && owner != nullptr) owner->SetMovesetForKind(0, motionSet);
    }
    float GetSpeedScale() override { return speedScale; }
    float speedScale;
};

// The escape role classes leave the path when the fighter's leave-path test allows it, else run the enemy
// move.
template <int32_t Type>
class CChaserControlEscapeRole : public Tuned {
public:
    // Passes -1 for the motion set, so a subclass that wants its own motions has to set them in
    // its constructor body, as kind 19 does.
    CChaserControlEscapeRole(Fighter* o, PathGroup* g, CChaserManager* m, float scale = kChaseSpeedScale)
        : Tuned(o, g, Type, m, scale, -1) {}
    int32_t ComputeMove(FighterInputRecord* input) override {
        // The leave-path press replaces the whole move for this call: the function returns before
        // any steering is written. When the test fails, the input reaches the enemy move
        // untouched.
        if (owner != nullptr && owner->TestLeavePath() != 0) {
            input->pressed |= kChaseActLeavePath;
            return 1;
        }
        return CChaserControlEnemy::ComputeMove(input);
    }
};
class CChaserControlEscapeFree : public CChaserControlEscapeRole<kChaseRunAway> {
    using CChaserControlEscapeRole::CChaserControlEscapeRole;
};
class CChaserControlEscapeOneWay : public CChaserControlEscapeRole<kChaseRunAwayOneWay> {
    using CChaserControlEscapeRole::CChaserControlEscapeRole;
};

class CChaserControlEscapePoint : public Tuned {
public:
    CChaserControlEscapePoint(Fighter* o, PathGroup* g, CChaserManager* m, int32_t motionSet = -1)
        : Tuned(o, g, kChaseRunToEscapePoints, m, kChaseSpeedScale, motionSet) {
        // The used marks live on the graph's nodes and not in this object, so they outlast a
        // control. Clearing them here gives a new runner every free path point of its graph again.
        // Nodes of another class, without a record or with another record type are passed over,
        // and without a graph nothing is cleared.
        if (graph == nullptr) return;
        for (PathLink* l = graph->m_nodes.First(); l != nullptr; l = graph->m_nodes.Next(l))
            if (auto* n = dynamic_cast<CChasePathNode*>(static_cast<PathNode*>(l->owner));
                n != nullptr && n->record != nullptr && n->record->type == kChaseFreePathPointRecord)
                n->escapeUsed = false;
    }
};

// The roof policeman: waits for the scenario flag of its role, turns to the opponent, then pursues.
class CChaserControlPoliceRoof : public Tuned {
public:
    // Starts with motion set 131. ComputeMove later swaps in 133 when the scenario flag lets the
    // policeman go, and 132 when he wakes, so the set passed here covers just the waiting part.
    CChaserControlPoliceRoof(Fighter* o, PathGroup* g, CChaserManager* m) : Tuned(o, g, kChaseGoAfter, m, kChaseSpeedScale * 0.7f, 131) {
        // The bit comes back in state 10 of ComputeMove, once the turn to the opponent is done or
        // the wait was skipped.
        controlBits &= uint8_t(~kAwake);
        // Drawn once per object and kept, so policemen built together run at slightly different
        // speeds. A draw of 16384 gives about 0.075, and the largest possible loss is 0.15.
        penalty = float(Random15()) / 32767.0f * 0.15f;
    }
    // Latches the notice. State 11 consumes it, so one that arrives during the wait, the turn or a
    // disabled spell is kept until the policeman may act on it.
    void Notify() override { notified = true; }
    // Answers a point beside the opponent instead of its centre: from the opponent, one own
    // collision radius towards this fighter, on the ground plane. With the opponent at x 0, this
    // fighter at x 4 and a radius of 0.35, the target is x 0.35.
    ct::vec4 GetOpponentPosition() override {
        Fighter* o = ChaseOpponentOf(owner);
        if (o == nullptr) return ct::vec4{0, 0, 0, 0};
        ct::vec4 p = ChaseFighterPosition(o);
        const ct::vec4 me = ChaseFighterPosition(owner);
        ct::vec4 d{me.x - p.x, 0, me.z - p.z, 0};
        const float len = std::sqrt(d.x * d.x + d.z * d.z);
        const float r = ChaseCollisionRadius(owner);
        // When both stand on the same spot the length is 0 and the division is skipped, which
        // leaves the opponent's own position as the target.
        if (len > 0.0f) p = p + d * (r / len);
        return p;
    }
    // Takes the personal penalty off the normal rate, and a further 0.1 when the order is not 0. A
    // base of 1.0 with a penalty of 0.05 gives 0.95 at order 0 and 0.85 at order 2. The clamp
    // keeps the result between 0 and 4.
    float GetRunSpeedRate() override {
        float rate = CChaserControlEnemy::GetRunSpeedRate() - penalty - (order != 0 ? 0.1f : 0.0f);
        return rate < 0.0f ? 0.0f : rate > 4.0f ? 4.0f : rate;
    }
    int32_t ComputeMove(FighterInputRecord* input) override;

    float penalty = 0.0f;
    bool notified = false;
    // 0 waits for the flag, 1 swaps the motions, 2 looks for the opponent, 5 turns, 10 wakes and
    // 11 pursues. The other numbers are never assigned.
    int32_t state = 0;
    int32_t timer = 0;
    int32_t specialTimer = 0;
};

// A state machine in which "continue" runs the next state in the same call and "return" ends the
// call. Nothing sends it back to an earlier state, so the wait, the turn and the waking happen
// once per object.
int32_t CChaserControlPoliceRoof::ComputeMove(FighterInputRecord* input) {
    Fighter* opponent = ChaseOpponentOf(owner);
    CActionChase* chase = GetChaseAction();
    if (opponent == nullptr || chase == nullptr) return 0;
    // Polled on every call while the state is still 0. Roles 4 to 8 map to flags 842 to 846, so
    // role 6 waits for flag 844. A fighter with no record or another role goes straight to state
    // 10 and can already pursue in its first call.
    if (state == 0) {
        int32_t next = 10;
        if (const ChaserRecord* r = ChaseFindChaserRecord(int32_t(owner->GetId()))) {
            const uint32_t role = r->head.word2;
            if (role >= 4 && role <= 8) next = CScenarioState::TestNamedFlag(int32_t(842 + role - 4), 1) != 0 ? 1 : 0;
        }
        state = next;
    }
    const ct::vec4 me = ChaseFighterPosition(owner), you = ChaseFighterPosition(opponent);
    // The longest run of states within one call is three passes, such as 1, 2, 5 or 5, 10, 11, so
    // the limit of eight merely bounds the loop.
    for (int32_t guard = 0; guard < 8; ++guard) {
        switch (state) {
        case 0:
            SteerToward(input, navigator->steeringPoint, 0.0f, true);
            // The timer starts at 0, so the first waiting call performs the special action at
            // once. After that a new pause of 300 to 599 calls is drawn each time.
            if (specialTimer > 0) {
                --specialTimer;
            } else {
                input->pressed |= kChaseActSpecial;
                input->held |= 0x400;
                specialTimer = Random15() % 300 + 300;
            }
            return 1;
        case 1:
            owner->RequestState(3);
            owner->SetMovesetForKind(0, 133);
            state = 2;
            continue;
        case 2: {
            float a[4] = {me.x, me.y, me.z, 0}, b[4] = {you.x, you.y, you.z, 0};
            bool go = IsChaseCorridorBlocked(a, b, 0.35f, 4, 2.0f) == 0;
            // A policeman who cannot reach the opponent by a clear corridor may still be set off
            // by a colleague: a clear corridor to another active fighter whose control is already
            // reacting is enough. The alarm can pass along a chain of policemen this way.
            if (!go)
                if (CActionFighterManager* fm = GetFighterManager())
                    for (int32_t s = 0; s < kFighterSlots && !go; ++s) {
                        if ((fm->activeOpponentMask & SlotBit(s)) == 0) continue;
                        Fighter* f = fm->GetFighter(s);
                        // Leaving out the owner matters, since a corridor from a fighter to itself
                        // has no length and says nothing about the opponent.
                        IChaserControl* c = f != nullptr && f != owner ? f->GetChaseControl() : nullptr;
                        if (c == nullptr || c->IsReacting() == 0) continue;
                        float p[4] = {me.x, me.y, me.z, 0}, q[4] = {f->m_position.x, f->m_position.y, f->m_position.z, 0};
                        go = IsChaseCorridorBlocked(p, q, 0.35f, 4, 2.0f) == 0;
                    }
            if (!go) {
                SteerToward(input, navigator->steeringPoint, 0.25f, false);
                return 1;
            }
            state = 5;
            // Sixteen calls of turning follow. The state is entered in this same call, so the
            // first step of the turn is taken now.
            timer = 16;
            continue;
        }
        case 5:
            if (timer > 0) {
                --timer;
                // Angles use 65536 units for a full turn, with 0 along +z. An opponent straight
                // along +x gives a quarter turn, 16384.
                const int32_t want = int32_t(std::lround(std::atan2(you.x - me.x, you.z - me.z) * (32768.0f / 3.14159265f)));
                // Cutting the difference to 16 signed bits picks the shorter way round. From 30000
                // to -30000 the plain difference is -60000, which wraps to 5536, a small turn
                // across the seam.
                const int32_t diff = int16_t(uint16_t(want - int32_t(owner->m_angle)));
                // A third of what is left is turned per call, so the turn starts fast and eases
                // in: 6000 units remaining become 4000, then 2667. Integer division drops a
                // remainder of one or two units.
                owner->SetAngle(int32_t(owner->m_angle) + diff / 3);
                return 1;
            }
            ScheduleReaction(0, 10);
            state = 10;
            continue;
        case 10:
            // Runs once, because the state moves on to 11 and nothing leads back here.
            controlBits |= kAwake;
            owner->RequestState(3);
            owner->SetMovesetForKind(0, 132);
            state = 11;
            continue;
        case 11: {
            // Once the knock-down pause is over, a free policeman leaves the path where the fighter allows it.
            const int32_t countdown = manager != nullptr ? manager->startCountdown : 0;
            // Without a manager the countdown counts as 0 and does not hold the policeman back.
            // This test comes before the enabled test, so even a disabled policeman may leave the
            // path.
            if (owner->IsInChaseIntro() == 0 && owner->state == 0 && owner->TestLeavePath() != 0 && countdown == 0) {
                input->pressed |= kChaseActLeavePath;
                return 1;
            }
            // A disabled policeman, or one in a decided chase, just gets steering. Any pending
            // notice stays latched, because it is read further down.
            if (IsEnabled() == 0 || (chase->stateByte & kChaseStateDecided) != 0) {
                SteerToward(input, navigator->steeringPoint, 0.0f, true);
                return 1;
            }
            if (notified) {
                notified = false;
                float a[4] = {me.x, me.y, me.z, 0}, b[4] = {you.x, you.y, you.z, 0};
                float c[4] = {me.x, me.y, me.z, 0}, d[4] = {you.x, you.y, you.z, 0};
                // The two tests are combined: 0x100 needs the corridor clear and the line blocked,
                // and the other three combinations give 0x200.
                const bool corridor = IsChaseCorridorBlocked(a, b, 0.35f, 4, 1.15f) != 0;
                const bool line = IsChaseLineBlocked(c, d, 275, 1.15f) != 0;
                input->pressed |= kChaseActSpecial;
                input->held |= !corridor && line ? 0x100 : 0x200;
                // Here the fighter faces the opponent in a single step, unlike the gradual turn of
                // state 5, so the special action pressed in this call starts in the right
                // direction.
                owner->SetAngle(int32_t(std::lround(std::atan2(you.x - me.x, you.z - me.z) * (32768.0f / 3.14159265f))));
                return 1;
            }
            return CChaserControlEnemy::ComputeMove(input);
        }
        default: return CChaserControlEnemy::ComputeMove(input);
        }
    }
    return 1;
}

class CChaserControlPoliceTorigai final : public CChaserControlPoliceRoof {
public:
    using CChaserControlPoliceRoof::CChaserControlPoliceRoof;
    // During the intro the rate is a fixed 0.75, so neither the random penalty nor the order
    // deduction applies until the intro ends.
    float GetRunSpeedRate() override { return owner->IsInChaseIntro() != 0 ? 0.75f : CChaserControlPoliceRoof::GetRunSpeedRate(); }
};

// Kinds 9, 14 and 20 answer 1 in their extra value slot.
class Extra : public Tuned {
public:
    using Tuned::Tuned;
    int32_t GetExtraValue() override { return 1; }
};

// Kind 20 (and 17 on it): the group pursuit. Lead slots 0 and 1 close in on the opponent, lead slot 2
// runs ahead of it to cut it off on the route to the chase's goal; it starts disabled and not awake.
class CChaserControlPursuitFree20 : public Extra {
public:
    CChaserControlPursuitFree20(Fighter* o, PathGroup* g, CChaserManager* m, int32_t motionSet = -1)
        : Extra(o, g, kChaseGoAfter, m, kScale05, motionSet) {
        // A virtual call in a constructor reaches the version known to this class, also when a
        // kind 17 object is being built.
        SetEnabled(0);
        // ComputeMove sets the bit again on a call that finds the control enabled.
        controlBits &= uint8_t(~kAwake);
    }
    // Slot 2 throws away the old route and starts the interception from state 0, even if the slot
    // was already 2. The other slots leave the route data alone, since GetOpponentPosition and
    // GetRunSpeedRate test the slot before using it.
    void SetLeadSlot(int32_t slot) override {
        leadSlot = slot;
        if (slot == 2) {
            routeValid = false;
            interceptState = 0;
        }
    }
    float GetRunSpeedRate() override {
        if (leadSlot == 2) {
            // The lowest difficulty is tested first, so there the interceptor keeps 0.7 in every
            // intercept state. On the others it runs at 0.785 in states 1 to 4 and at the normal
            // rate otherwise.
            if (GetGameDifficulty() == 0) return 0.7f;
            if (interceptState >= 1 && interceptState <= 4) return 0.785f;
        }
        return CChaserControlEnemy::GetRunSpeedRate();
    }
    ct::vec4 GetOpponentPosition() override {
        // This is how the interception steers the ordinary enemy move: Intercept writes
        // interceptPoint and then calls Pursue, which is given that point as if the opponent stood
        // there. Scene kind 31 keeps the real opponent as the target.
        if (leadSlot == 2 && routeValid && ChaseSceneKind() != 31) return interceptPoint;
        Fighter* o = ChaseOpponentOf(owner);
        if (o == nullptr) return ct::vec4{0, 0, 0, 0};
        ct::vec4 p = ChaseFighterPosition(o);
        const ct::vec4 me = ChaseFighterPosition(owner);
        ct::vec4 d{me.x - p.x, 0, me.z - p.z, 0};
        const float len = std::sqrt(d.x * d.x + d.z * d.z);
        // Both radii count here, so the target is the point where the two bodies touch. Radii of
        // 0.3 and 0.4 put it 0.7 from the opponent's centre.
        const float r = ChaseCollisionRadius(owner) + ChaseCollisionRadius(o);
        if (len > 0.0f) p = p + d * (r / len);
        return p;
    }
    int32_t ComputeMove(FighterInputRecord* input) override;

    int32_t attackCooldown = 0;
    // While it is above 0, bit 31 of behaviour survives from one call to the next. A value of 8
    // keeps the bit through the next seven calls, and the eighth clears it.
    int32_t holdTimer = 0;
    bool routeValid = false;
    // Points into the path graph and is not owned. Once the route is valid it is compared with a
    // fresh search before each use in state 2.
    PathEdge* chosenEdge = nullptr;
    // 5 means idle: Intercept has no case for it and returns 0, so no interception begins until
    // SetLeadSlot is given slot 2.
    int32_t interceptState = 5;
    int32_t phase = 0;  // the approach phase in sub-state 2, the wait counter in sub-state 4
    ct::vec4 interceptPoint{};

private:
    // Names the base class outright, because a virtual call would land in this class's own
    // ComputeMove again.
    int32_t Pursue(FighterInputRecord* input) { return CChaserControlEnemy::ComputeMove(input); }
    // The return value counts just when done comes back true. Otherwise the caller goes on to its
    // last step, where the order decides between pursuing and standing.
    int32_t Intercept(FighterInputRecord* input, Fighter* opponent, CActionChase* chase, bool* done);
    // Turns the owner a third of the remaining angle towards the opponent, by the shorter way
    // round the 65536-unit circle.
    void TurnThird(Fighter* opponent) {
        const ct::vec4 me = ChaseFighterPosition(owner), you = ChaseFighterPosition(opponent);
        const int32_t want = int32_t(std::lround(std::atan2(you.x - me.x, you.z - me.z) * (32768.0f / 3.14159265f)));
        const int32_t diff = int16_t(uint16_t(want - int32_t(owner->m_angle)));
        owner->SetAngle(int32_t(owner->m_angle) + diff / 3);
    }
    // Whether the opponent is free decides if a close attack may start. Both parts must hold:
    // state 0 and the low bit of facingWallHistory clear.
    static bool IsFree(const Fighter* f) { return f->state == 0 && (f->facingWallHistory & 1u) == 0; }
    void Special(FighterInputRecord* input, uint16_t value) {
        input->pressed |= kChaseActSpecial;
        input->held |= value;
    }
};

// The steps are ordered by priority and most return at once: waiting, then attacks, then the lead
// slot's own behaviour, then the order. A step moved up would take calls away from those below it.
int32_t CChaserControlPursuitFree20::ComputeMove(FighterInputRecord* input) {
    Fighter* opponent = ChaseOpponentOf(owner);
    CActionChase* chase = GetChaseAction();
    if (opponent == nullptr || navigator == nullptr || chase == nullptr) return 0;
    // 1.
    if (holdTimer > 0) --holdTimer;
    // Cleared before the later steps run, so a call that wants the bit has to set it again or keep
    // holdTimer above 0.
    if (holdTimer == 0) behaviour &= ~(1u << 31);
    behaviour |= (1u << 25) | (1u << 29);
    if (IsEnabled() != 0) controlBits |= kAwake;
    const ct::vec4 me = ChaseFighterPosition(owner), you = ChaseFighterPosition(opponent);
    const float dx = you.x - me.x, dz = you.z - me.z;
    const float across = std::sqrt(dx * dx + dz * dz);
    // 2. Waiting.
    if (IsEnabled() == 0 || (chase->stateByte & kChaseStateDecided) != 0) {
        // The fighter keeps turning while it waits. An awake one 4 units or more away is also
        // steered, while a nearer or unawake one has its held input overwritten with the absolute
        // request alone.
        TurnThird(opponent);
        if ((controlBits & kAwake) != 0 && across >= 4.0f)
            SteerToward(input, navigator->steeringPoint, 0.0f, true);
        else
            input->held = kChaseReqAbsolute;
        return 1;
    }
    // 3. Attacks.
    const float gap = std::fabs(owner->GetPathDistance());
    // The call that counts the cooldown from 1 to 0 does not attack yet, but the lead-slot step
    // below already sees 0 in that same call.
    if (attackCooldown > 0) {
        --attackCooldown;
    } else if (owner->state == 0 || owner->state == 1) {
        float a[4] = {me.x, me.y, me.z, 0}, b[4] = {you.x, you.y, you.z, 0};
        const bool armed = owner->m_arms.GetObjectInHand(0) != nullptr || owner->m_arms.GetObjectInHand(1) != nullptr;
        // The jump needs an object in either hand, at most 15 units of path and a clear corridor.
        // It sets no cooldown, so it is pressed again on each call for which all of this still
        // holds.
        if (armed && gap <= 15.0f && IsChaseCorridorBlocked(a, b, 0.35f, 275, 1.15f) == 0) {
            input->pressed |= kChaseActJump;
            return 1;
        }
        if (gap <= 1.0f && leadSlot == 2 && IsFree(opponent)) {
            Special(input, 0x600);
            // The next attack has to wait 60 to 179 calls.
            attackCooldown = Random15() % 120 + 60;
            return 1;
        }
        if (gap <= 1.3f && leadSlot != 2 && IsFree(opponent)) {
            Special(input, 0x500);
            attackCooldown = Random15() % 120 + 60;
            return 1;
        }
    }
    // 4. Lead slots 0 and 1 close in.
    if (leadSlot == 0 || leadSlot == 1) {
        // In scene kind 31 the leads skip all spacing rules and simply pursue.
        if (ChaseSceneKind() == 31) return Pursue(input);
        if (attackCooldown == 0) {
            // Slot 1 starts to hold back at 3.5 units and slot 0 at 1.5, which staggers the two
            // behind the opponent.
            const float reach = leadSlot == 1 ? 3.5f : 1.5f;
            if (order != 0 && gap < reach && navigator->path.from != nullptr && navigator->path.to != nullptr) {
                // Measured on the ground: the steering point sits at its node's height above the feet.
                const float sx = navigator->steeringPoint.x - me.x, sz = navigator->steeringPoint.z - me.z;
                // Within 0.1 units of the steering point (0.01 squared) there is no useful
                // direction left, so the fighter stands. Farther off it pursues with bit 31 set
                // for some calls.
                if (sx * sx + sz * sz < 0.01f) {
                    input->held = kChaseReqAbsolute;
                    return 1;
                }
                behaviour |= 1u << 31;
                holdTimer = 8;
                return Pursue(input);
            }
        } else {
            // During the cooldown both slots use the same 1.5 units, and they go on pursuing
            // whether or not the bit is set.
            if (gap < 1.5f) {
                behaviour |= 1u << 31;
                holdTimer = 8;
            }
            return Pursue(input);
        }
    } else if (leadSlot == 2) {
        // 5. Lead slot 2 intercepts.
        bool done = false;
        const int32_t r = Intercept(input, opponent, chase, &done);
        if (done) return r;
    }
    // 6.
    if (order < 5) return Pursue(input);
    // Reached by fighters of order 5 and up. They turn to the opponent, and the record is then
    // emptied, so nothing written earlier in the call remains.
    TurnThird(opponent);
    *input = FighterInputRecord{};
    return 1;
}

// Predicts the opponent's route to the goal, picks an edge on it and sends the fighter to a point
// on a line across that edge. States: 0 picks the edge, 1 resets the phase, 2 goes to the point
// and holds it, 3 and 4 go for the opponent directly.
int32_t CChaserControlPursuitFree20::Intercept(FighterInputRecord* input, Fighter* opponent, CActionChase* chase, bool* done) {
    // Ids are resolved anew on each call, and id 0 or a missing manager gives null. The
    // dynamic_cast of a null pointer is null too, so one test further down covers every failure.
    auto byId = [](uint32_t id) -> Entity* { return id != 0 && g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr; };
    auto* group = dynamic_cast<PathGroup*>(byId(opponent->GetPathEntityId()));
    auto* at = dynamic_cast<CChasePathNode*>(byId(opponent->GetPathNodeId()));
    auto* goalNode = dynamic_cast<CChasePathNode*>(byId(chase->GetGoalNodeId()));
    if (group == nullptr || at == nullptr || goalNode == nullptr) return 0;
    // A chain without repeats cannot be longer than the node count, so this bound ends the walks
    // below even if the parent links formed a ring.
    const uint64_t bound = group->m_nodes.Count() + 1;
    CChasePathFinder finder;
    // The search leaves its result in the nodes' m_searchParent links. Both walks below read them,
    // so it has to run first, and it runs on each call because the opponent moves on.
    finder.Search(group, at, goalNode, 0, 0, nullptr, 1);
    if ((interceptState == 1 || interceptState == 2) && routeValid && chosenEdge != nullptr) {
        bool onRoute = false;
        uint64_t left = bound;
        for (PathNode* n = goalNode; n != nullptr && n->m_searchParent != nullptr && left-- != 0 && !onRoute; n = n->m_searchParent)
            onRoute = n->FindEdgeTo(n->m_searchParent) == chosenEdge;
        // The opponent now has another way to the goal. With routeValid false the target is the
        // opponent itself again until a new edge is chosen.
        if (!onRoute) {
            routeValid = false;
            interceptState = 0;
        }
    }
    const ct::vec4 me = ChaseFighterPosition(owner), you = ChaseFighterPosition(opponent);
    for (int32_t again = 0; again < 3; ++again) {
        switch (interceptState) {
        case 0: {
            // The chain is walked from the goal back towards the opponent, at most once round the graph, and
            // stops at a missing parent.
            chosenEdge = nullptr;
            CChasePathNode* ownerAt = dynamic_cast<CChasePathNode*>(byId(owner->GetPathNodeId()));
            PathNode* N = goalNode;
            for (uint64_t left = bound; N != nullptr && left-- != 0;) {
                PathNode* P = N->m_searchParent;
                if (P == nullptr) break;
                PathNode* Q = P->m_searchParent;
                // Q is two nodes before N. On a route A, B, C, D with the opponent at A, the walk
                // tries D, then C, where Q is A, and takes the edge B to C. If the owner's node is
                // D, the walk stops there first and takes C to D. A route too short for either
                // match leaves no edge, and the next call tries again.
                if (Q == at || N == ownerAt) {
                    chosenEdge = P->FindEdgeTo(N);
                    break;
                }
                N = P;
            }
            if (chosenEdge != nullptr) interceptState = 1;
            return 0;
        }
        case 1:
            interceptState = 2;
            phase = 0;
            return 0;
        case 2: {
            if (chosenEdge == nullptr) {
                interceptState = 0;
                return 0;
            }
            // From here on GetOpponentPosition answers interceptPoint, which is filled in before
            // any Pursue below reads it.
            routeValid = true;
            const EntityVec4 e0 = chosenEdge->GetEndNode(0)->Position(), e1 = chosenEdge->GetEndNode(1)->Position();
            const ct::vec4 mid{(e0.x + e1.x) * 0.5f, (e0.y + e1.y) * 0.5f, (e0.z + e1.z) * 0.5f, 0.0f};
            ct::vec4 along = ct::safe_normalize(ct::vec4{e1.x - e0.x, 0.0f, e1.z - e0.z, 0.0f});
            const ct::vec4 perp{-along.z, 0.0f, along.x, 0.0f};
            // Projects the opponent onto the line through the edge's middle, at right angles to
            // the edge. For an edge from (0, 0) to (4, 0) in x and z and an opponent at (5, 3),
            // the middle is (2, 0) and the point is (2, 3): the fighter matches the opponent's
            // sideways offset.
            interceptPoint = mid + perp * ((you.x - mid.x) * perp.x + (you.z - mid.z) * perp.z);
            const ct::vec4 up{0.0f, 1.0f, 0.0f, 0.0f};
            const ct::vec4 from = mid + up, to = interceptPoint + up;
            // A sphere of radius 0.35 is swept from the middle to the point, one unit up. Where it
            // hits something, the point is pulled back to the hit position.
            ct::moving_sphere sweep{ct::with_w(from, 0.35f), ct::safe_normalize(to - from), ct::with_w(to, std::sqrt(ct::dot(to - from, to - from))), to - from};
            ct::hit_result hit{};
            if (ct::sphere_sweep(&hit, sweep, 0xFFFFFFFFu) != 0) interceptPoint = ct::with_w(hit.position, 0.0f);
            const float ox = you.x - me.x, oz = you.z - me.z;
            if (ox * ox + oz * oz < 1.0f) {
                // The opponent is within one unit. The state is changed before ComputeMove is
                // entered again, so the inner call cannot come back to this branch and the
                // recursion stops after one level.
                interceptState = 3;
                *done = true;
                return ComputeMove(input);
            }
            const float ix = interceptPoint.x - me.x, iz = interceptPoint.z - me.z;
            const float d = std::sqrt(ix * ix + iz * iz);
            *done = true;
            if (phase == 0) {
                // The distance from the middle measured along the edge, whatever the sideways
                // offset. For the edge above, an owner at (2.5, 8) gives 0.5, which is under 1 and
                // ends the approach.
                const float t = (me.x - mid.x) * along.x + (me.z - mid.z) * along.z;
                if (std::fabs(t) < 1.0f) phase = 1;
                return Pursue(input);
            }
            if (phase == 1) {
                // Between 0.5 and 0.75 units the hold is renewed on each call, so the fighter
                // settles onto the point instead of switching at the boundary.
                if (d > 0.5f && d < 0.75f) holdTimer = 6;
                if (holdTimer > 0) {
                    behaviour |= 1u << 31;
                    return Pursue(input);
                }
                if (d < 0.5f) {
                    input->held = kChaseReqAbsolute;
                    TurnThird(opponent);
                    return 1;
                }
                // With no hold running, this catches a distance of exactly 0.5, which neither the
                // band above nor the standing test takes.
                if (d < 0.75f) {
                    behaviour |= 1u << 31;
                    return Pursue(input);
                }
                // Too far from the point, so the loop runs state 2 once more in the same call, now
                // in phase 2.
                phase = 2;
                *done = false;
                continue;
            }
            // Phase 1 is left at 0.75 units but regained below 0.5, and the gap between the two
            // stops the phases from alternating.
            if (d < 0.5f) phase = 1;
            return Pursue(input);
        }
        case 3:
            // Here phase becomes the countdown of state 4, which gives the direct approach 30
            // calls before a new edge is chosen.
            phase = 30;
            interceptState = 4;
            return 0;
        case 4:
            if (--phase <= 0) interceptState = 0;
            // routeValid is still true, so writing the opponent's position here turns the pursuit
            // straight onto the opponent.
            interceptPoint = you;
            if (std::fabs(owner->GetPathDistance()) <= 1.5f && IsFree(opponent)) {
                Special(input, 0x600);
                attackCooldown = Random15() % 120 + 60;
                interceptState = 0;
                *done = true;
                return 1;
            }
            return 0;
        default: return 0;
        }
    }
    return 0;
}

// Kind 9: runs to escape points and, between runs, catches its breath and strikes back at its pursuer.
class CChaserControlEscapePoint9 final : public CChaserControlEscapePoint {
public:
    CChaserControlEscapePoint9(Fighter* o, PathGroup* g, CChaserManager* m) : CChaserControlEscapePoint(o, g, m, 130) {}
    // Kind 9 does not derive from Extra, so it repeats the answer itself.
    int32_t GetExtraValue() override { return 1; }
    // A negative override means none and leaves the answer to the base class. ComputeMove resets
    // both overrides on each call, and the active state may then set them.
    int32_t IsInRange() override { return lowOverride >= 0 ? lowOverride : CChaserControlEscapePoint::IsInRange(); }
    float GetRunSpeedRate() override { return rateOverride >= 0.0f ? rateOverride : CChaserControlEscapePoint::GetRunSpeedRate(); }
    int32_t ComputeMove(FighterInputRecord* input) override;

    // state 0 runs, 1 slows down, 2 rests, 3 runs again, 4 waits for the pursuer and 5 turns to
    // it. cycles counts finished rounds and limits the rests to two.
    int32_t state = 0, timer = 0, cycles = 0;
    int32_t lowOverride = -1;
    float rateOverride = -1.0f;
    bool freed = false;  // the flee saw the chaser run free since it began
    int32_t attackCooldown = 0;

private:
    bool WeaponNearby() const;
    bool StrikeBack(FighterInputRecord* input, Fighter* opponent);
};

// A weapon lies in the world within 3 units (horizontally) that this chaser does not hold.
bool CChaserControlEscapePoint9::WeaponNearby() const {
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return false;
    const ct::vec4 me = ChaseFighterPosition(owner);
    const float centre[3] = {me.x, me.y, me.z};
    std::vector<reactive_object*> objects;
    arms->CollectObjectsInSphere(&objects, centre, kWeaponNearby, 0);
    const int32_t slot = owner->GetSlotIndex();
    for (reactive_object* o : objects) {
        if (o == nullptr || (o->state & kObjWeapon) == 0) continue;
        // Just the chaser's own weapon is left out: one held by another fighter still counts as
        // nearby.
        if ((o->state & kObjHeld) != 0 && o->HolderFighterSlot() == slot) continue;
        EntityVec4 p;
        o->GetPosition(&p);
        const float dx = p.x - me.x, dz = p.z - me.z;
        if (dx * dx + dz * dz <= kWeaponNearby * kWeaponNearby) return true;
    }
    return false;
}

// Between its runs the chaser strikes back at a pursuer close in front of it, at most every 120 frames: a
// free pursuer within a quarter turn while it runs (state 3), otherwise within an eighth.
bool CChaserControlEscapePoint9::StrikeBack(FighterInputRecord* input, Fighter* opponent) {
    // Called at the end of ComputeMove, so states 2 and 5, which return earlier, never strike this
    // way.
    if (attackCooldown > 0 || opponent == nullptr || owner->state != 0) return false;
    if (opponent->state == 23 || opponent->specialKind != 2) return false;
    if (std::fabs(owner->GetPathDistance()) > kStrikeGap) return false;
    const ct::vec4 me = ChaseFighterPosition(owner), you = ChaseFighterPosition(opponent);
    const int32_t want = int32_t(std::lround(std::atan2(you.x - me.x, you.z - me.z) * (32768.0f / 3.14159265f)));
    // The wrapped difference without its sign, from 0 to 32768, so left and right are treated
    // alike.
    const int32_t off = std::abs(int32_t(int16_t(uint16_t(want - int32_t(owner->m_angle)))));
    uint16_t move = 0;
    if (state == 3) {
        if (off > 0x4000 || opponent->state != 0 || (opponent->facingWallHistory & 1u) != 0) return false;
        move = 0x600;
    } else {
        if (off > 8192) return false;
        move = 0x500;
    }
    input->pressed |= kChaseActSpecial;
    input->held |= move;
    attackCooldown = kStrikeCooldown;
    return true;
}

int32_t CChaserControlEscapePoint9::ComputeMove(FighterInputRecord* input) {
    // The states below set the bits they need on each call, so clearing them first keeps one
    // state's bits from leaking into the next.
    behaviour &= ~((1u << 26) | (1u << 27) | (1u << 28) | (1u << 29));
    CActionChase* chase = GetChaseAction();
    const uint32_t number = ChaseEscapePointNumber(GetPathEdgeInfo());
    if (chase != nullptr && (chase->stateByte & kChaseStateDecided) == 0 &&
        int32_t(number) != CScenarioState::GetNamedCounter(56)) {
        // Published just when the number differs from the stored counter and the chase is
        // undecided. The number 999 clears the flag and any other sets it.
        CScenarioState::SetNamedFlag(841, number != 999 ? 1 : 0);
        SetChaseNamedCounter(56, int32_t(number));
    }
    lowOverride = -1;
    rateOverride = -1.0f;
    if (attackCooldown > 0) --attackCooldown;
    Fighter* opponent = ChaseOpponentOf(owner);
    const ct::vec4 me = ChaseFighterPosition(owner);
    // Without an opponent its position is taken as the chaser's own, which makes the distance 0.
    // Tests that need a real pursuer therefore check the pointer as well.
    const ct::vec4 you = opponent != nullptr ? ChaseFighterPosition(opponent) : me;
    const float dx = you.x - me.x, dz = you.z - me.z, d2 = dx * dx + dz * dz;
    switch (state) {
    case 0: {
        const float vitality = owner->GetChaseStaminaPercent();
        // The first rest starts below 72 percent stamina and the second below 40. After two rounds
        // the test fails for good and the chaser keeps running in state 0.
        if (cycles <= 1 && vitality < (cycles == 1 ? 40.0f : 72.0f)) {
            state = 1;
            timer = 480;
        }
        break;
    }
    case 1: {
        behaviour |= 1u << 29;
        blockedEpisodes = 0;
        if (timer > 0) --timer;
        // Roughly the first half of the 480 calls runs at 0.75 and answers 1 for the range, the
        // rest runs at 0.25 and answers 0.
        const bool early = timer > 240;
        rateOverride = early ? 0.75f : 0.25f;
        lowOverride = early ? 1 : 0;
        const bool blocked = (owner->facingWallHistory & 1u) != 0;
        // The slowdown ends early when the low bit of facingWallHistory is set, but only after it
        // has been seen clear. Without this memory, a bit already set on entry would end the state
        // at once.
        if (!blocked) freed = true;
        if ((freed && blocked) || timer == 0) {
            state = 2;
            // The rest lasts 90 calls in the first round and 110 in the second.
            timer = cycles * 20 + 90;
            freed = false;
        }
        break;
    }
    case 2:
        behaviour |= 1u << 27;
        input->pressed |= kChaseActHold;
        input->held |= kChaseReqHold;
        if (timer > 0) --timer;
        if (timer > 30) behaviour |= 1u << 29;
        // The timer starts above 30 and drops by one per call, so it meets 30 exactly once and the
        // stamina is given once per rest.
        if (timer == 30) {
            owner->AddChaseStamina(4500);
            breathTimer = 60;
        }
        if (timer == 0) {
            timer = 1200;
            state = 3;
            CallGoalHook();
        }
        return 1;
    case 3:
        behaviour |= (1u << 26) | (1u << 27) | (1u << 28);
        // Gives 0.825 in the first round and 0.85 in the second.
        rateOverride = float(cycles) * 0.025f + 0.825f;
        if (timer > 0) --timer;
        // The timer of 1200 calls ends the run even if the goal is never reached.
        if (IsAtGoal() || timer == 0) {
            state = 4;
        } else if (WeaponNearby()) {
            input->pressed |= kChaseActSpecial;
            input->held |= 0x900;
        }
        break;
    case 4: {
        behaviour |= 1u << 27;
        rateOverride = 0.0f;
        float a[4] = {me.x, me.y, me.z, 0}, b[4] = {you.x, you.y, you.z, 0};
        // Seeing takes a pursuer within 10 units (100 squared), clear sight and a clear corridor.
        // The cheap tests stand first, so the two world queries are skipped for a distant pursuer.
        const bool sees = opponent != nullptr && d2 <= 100.0f &&
                          ChaseSightBlocked(a, b, 1.15f, kChaseOpponentSightMask) == 0 &&
                          IsChaseCorridorBlocked(a, b, 0.35f, 275, 1.15f) == 0;
        if (sees || owner->state == 3) {
            state = 5;
            timer = 16;
        }
        break;
    }
    case 5:
        behaviour |= 1u << 27;
        // Without an opponent there is nothing to turn to, and the round ends at once.
        if (timer > 0 && opponent != nullptr) {
            --timer;
            const int32_t want = int32_t(std::lround(std::atan2(dx, dz) * (32768.0f / 3.14159265f)));
            const int32_t diff = int16_t(uint16_t(want - int32_t(owner->m_angle)));
            owner->SetAngle(int32_t(owner->m_angle) + diff / 3);
            return 1;
        }
        ++cycles;
        state = 0;
        ScheduleReaction(0, 6);
        // Up close, within 2.25 units, it strikes. Farther off it performs a special action that
        // depends on the round: 0x200 after the first and 0x400 after the second.
        if (d2 <= 2.25f * 2.25f) {
            input->pressed |= kChaseActSpecial;
            input->held |= 0x500;
        } else if (cycles <= 2) {
            input->pressed |= kChaseActSpecial;
            input->held |= cycles == 1 ? 0x200 : 0x400;
        }
        return 1;
    default: break;
    }
    if (StrikeBack(input, opponent)) return 1;
    return CChaserControlEscapePoint::ComputeMove(input);
}

// The role classes and the per-character classes that only choose a movement type, a speed scale or a
// motion set.
template <int32_t Type, int32_t ScaleThousandths = 350, int32_t MotionSet = -1>
class CChaserControlRole : public Tuned {
public:
    // The scale travels as whole thousandths because C++ before C++20 takes no floating-point
    // template arguments: 259 becomes 0.259.
    CChaserControlRole(Fighter* o, PathGroup* g, CChaserManager* m)
        : Tuned(o, g, Type, m, float(ScaleThousandths) / 1000.0f, MotionSet) {}
};
class CChaserControlPursuitFree : public CChaserControlRole<kChaseGoAfter> { using CChaserControlRole::CChaserControlRole; };
class CChaserControlPolice : public CChaserControlRole<kChaseGoAfter> { using CChaserControlRole::CChaserControlRole; };
class CChaserControlMannequin : public CChaserControlRole<kChaseRunAway> { using CChaserControlRole::CChaserControlRole; };
class CChaserControlTutorial : public CChaserControlRole<kChaseRunAway> { using CChaserControlRole::CChaserControlRole; };
class CChaserControlEnemy10 : public CChaserControlRole<kChaseRunAwayOneWay, 350, 128> { using CChaserControlRole::CChaserControlRole; };
class CChaserControlEnemy15 : public CChaserControlRole<kChaseRunAwayOneWay, 259> { using CChaserControlRole::CChaserControlRole; };
// Kinds 16 and 18 run one way on the plain enemy move.
class CChaserControlEnemy16 : public CChaserControlRole<kChaseRunAwayOneWay> { using CChaserControlRole::CChaserControlRole; };
class CChaserControlEnemy18 : public CChaserControlRole<kChaseRunAwayOneWay> { using CChaserControlRole::CChaserControlRole; };
// The shared scale of kinds 19, 21 and 29.
constexpr float kScale074 = kChaseSpeedScale * 0.74f;
class CChaserControlEscapeOneWay19 : public CChaserControlEscapeOneWay {
public:
    CChaserControlEscapeOneWay19(Fighter* o, PathGroup* g, CChaserManager* m) : CChaserControlEscapeOneWay(o, g, m, kScale074) {
        // The first argument is 15 here, while the constructor of Tuned passes 0, so this set
        // cannot be handed up as a motionSet.
        if (owner != nullptr) owner->SetMovesetForKind(15, 126);
    }
};
class CChaserControlEscapeOneWay21 : public CChaserControlEscapeOneWay {
public:
    CChaserControlEscapeOneWay21(Fighter* o, PathGroup* g, CChaserManager* m) : CChaserControlEscapeOneWay(o, g, m, kScale074) {}
};
class CChaserControlEscapeOneWay29 : public CChaserControlEscapeOneWay {
public:
    CChaserControlEscapeOneWay29(Fighter* o, PathGroup* g, CChaserManager* m) : CChaserControlEscapeOneWay(o, g, m, kScale074) {}
};
class CChaserControlNozokiHigh : public CChaserControlEscapeFree {
public:
    // Built on the free escape role and not the one-way role, so its movement type differs from
    // that of CChaserControlNozoki.
    CChaserControlNozokiHigh(Fighter* o, PathGroup* g, CChaserManager* m) : CChaserControlEscapeFree(o, g, m, kScale05) {}
};
// Story characters that run one way like the role class (kinds 22-26, 28, 31-39).
class CChaserControlNinsou : public CChaserControlEscapeOneWay { using CChaserControlEscapeOneWay::CChaserControlEscapeOneWay; };
class CChaserControlVarnel : public CChaserControlEscapeOneWay { using CChaserControlEscapeOneWay::CChaserControlEscapeOneWay; };
class CChaserControlFushinsha : public CChaserControlEscapeOneWay { using CChaserControlEscapeOneWay::CChaserControlEscapeOneWay; };
class CChaserControlNozoki : public CChaserControlEscapeOneWay { using CChaserControlEscapeOneWay::CChaserControlEscapeOneWay; };
class CChaserControlKuinige : public CChaserControlEscapeOneWay { using CChaserControlEscapeOneWay::CChaserControlEscapeOneWay; };
// Kind 14: waits, then jumps at its pursuer once it is near and fights at close range.
class CChaserControlEnemy14 : public Extra {
public:
    CChaserControlEnemy14(Fighter* o, PathGroup* g, CChaserManager* m) : Extra(o, g, kChaseGoAfter, m, kChaseSpeedScale, -1) {}
    int32_t ComputeMove(FighterInputRecord* input) override;

    // state 0 waits for the intro to end, 1 and 2 pause, 3 and 4 wait for the pursuer to come
    // near, 5 starts the leap and 6 follows it.
    int32_t state = 0, timer = 0, attackCooldown = 0, stepCooldown = 0;
};

// The states just time the leap. Close attacks and the normal pursuit below them run in any state,
// so the fighter keeps moving while a pause counts down.
int32_t CChaserControlEnemy14::ComputeMove(FighterInputRecord* input) {
    CActionChase* chase = GetChaseAction();
    Fighter* opponent = ChaseOpponentOf(owner);
    // The null test on chase stands before its stateByte is read. Both cooldowns stay frozen while
    // this branch is taken.
    if (IsEnabled() == 0 || chase == nullptr || (chase->stateByte & kChaseStateDecided) != 0 || opponent == nullptr) {
        SteerToward(input, navigator->steeringPoint, 0.0f, true);
        behaviour &= ~(1u << 31);
        return 1;
    }
    behaviour |= 1u << 30;
    // Cleared on each call and set again near the end while stepCooldown runs.
    behaviour &= ~(1u << 31);
    if (attackCooldown > 0) --attackCooldown;
    if (stepCooldown > 0) --stepCooldown;
    const ct::vec4 me = ChaseFighterPosition(owner), you = ChaseFighterPosition(opponent);
    const float dx = you.x - me.x, dz = you.z - me.z, d2 = dx * dx + dz * dz;
    const float gap = std::fabs(owner->GetPathDistance());
    // The second pass serves the move from state 2 to 3, which happens within one call. Other
    // states wait for the next call.
    for (int32_t again = 0; again < 2; ++again) {
        bool rerun = false;
        switch (state) {
        case 0:
            if (owner->IsInChaseIntro() == 0) state = 1;
            break;
        case 1:
            timer = Random15() % 60 + 60;
            state = 2;
            break;
        case 2:
            // Two conditions in turn: the pause of 60 to 119 calls has run out and the chase
            // carries the placed bit. Until the bit appears the state stays at 2 with the timer at
            // 0.
            if (timer > 0) {
                --timer;
            } else if ((chase->stateByte & kChaseStatePlaced) != 0) {
                state = 3;
                rerun = true;
            }
            break;
        case 3:
            // The weapon this character takes up is a data name the weapon tables hold; it runs unarmed.
            timer = Random15() % 60;
            state = 4;
            break;
        case 4:
            // A short wait of 0 to 59 calls comes first, and then the leap is held back until the
            // path distance is under 10.
            if (timer > 0)
                --timer;
            else if (gap < 10.0f)
                state = 5;
            break;
        case 5:
            // The jump is pressed on each call until the fighter's state shows that the action has
            // begun.
            if (owner->state == 23) {
                state = 6;
            } else {
                input->pressed |= kChaseActJump;
                ScheduleReaction(3, 1);
            }
            break;
        case 6:
            // It turns to its pursuer only during its own leap (special action 5).
            if (owner->state == 23 && owner->specialKind == kLeapSpecial) {
                const int32_t want = int32_t(std::lround(std::atan2(dx, dz) * (32768.0f / 3.14159265f)));
                owner->SetAngle(want);
            } else {
                // The leap is over, or another action took its place, so the cycle starts again
                // with a new random pause.
                state = 1;
            }
            break;
        default: break;
        }
        if (!rerun) break;
    }
    // 1.5625 is 1.25 squared, since d2 is a squared distance. The test on state 23 keeps a strike
    // from being pressed in the middle of such an action.
    if (d2 <= 1.5625f && attackCooldown == 0 && owner->state != 23) {
        attackCooldown = 90;
        input->pressed |= kChaseActSpecial;
        input->held |= opponent->state == 0 && (opponent->facingWallHistory & 1u) == 0 ? 0x600 : 0x500;
        return 1;
    }
    // Closer than one unit the fighter stands for one call, and the 30 calls after it run with bit
    // 31 set, or until a strike returns first.
    if (d2 < 1.0f && stepCooldown == 0) {
        input->held = kChaseReqAbsolute;
        stepCooldown = 30;
        return 1;
    }
    if (stepCooldown > 0) behaviour |= 1u << 31;
    return CChaserControlEnemy::ComputeMove(input);
}
class CChaserControlPursuitFree17 : public CChaserControlPursuitFree20 {
public:
    // Same behaviour as kind 20, with motion set 129.
    CChaserControlPursuitFree17(Fighter* o, PathGroup* g, CChaserManager* m) : CChaserControlPursuitFree20(o, g, m, 129) {}
};
// The players' controls, one per protagonist.
class CChaserControlHodan : public CChaserControlPlayer { using CChaserControlPlayer::CChaserControlPlayer; };
class CChaserControlSekimon : public CChaserControlPlayer { using CChaserControlPlayer::CChaserControlPlayer; };
class CChaserControlTorigai : public CChaserControlPlayer { using CChaserControlPlayer::CChaserControlPlayer; };
class CChaserControlMinegawa : public CChaserControlPlayer { using CChaserControlPlayer::CChaserControlPlayer; };

template <class T>
IChaserControl* Make(Fighter* f, PathGroup* g, CChaserManager* m) {
    // A failed allocation gives null instead of an exception, so callers have to test the result.
    // The object is handed over as a raw pointer.
    return new (std::nothrow) T(f, g, m);
}
// Accepts the manager and drops it, so that player and enemy makers share one signature and fit in
// the same table.
template <class T>
IChaserControl* MakePlayer(Fighter* f, PathGroup* g, CChaserManager*) {
    return new (std::nothrow) T(f, g);
}

using MakeControl = IChaserControl* (*)(Fighter*, PathGroup*, CChaserManager*);
// Story characters whose own class only names them (kinds 23-26, 28, 32-34, 38, 39) run one way.
constexpr MakeControl kMakers[40] = {
    MakePlayer<CChaserControlHodan>, MakePlayer<CChaserControlSekimon>, MakePlayer<CChaserControlTorigai>,
    MakePlayer<CChaserControlMinegawa>, Make<CChaserControlMannequin>, Make<CChaserControlPursuitFree>,
    Make<CChaserControlEscapeFree>, Make<CChaserControlEscapeOneWay>, Make<CChaserControlPolice>,
    Make<CChaserControlEscapePoint9>, Make<CChaserControlEnemy10>, Make<CChaserControlPoliceRoof>,
    Make<CChaserControlTutorial>, Make<CChaserControlEscapePoint>, Make<CChaserControlEnemy14>,
    Make<CChaserControlEnemy15>, Make<CChaserControlEnemy16>, Make<CChaserControlPursuitFree17>,
    Make<CChaserControlEnemy18>, Make<CChaserControlEscapeOneWay19>, Make<CChaserControlPursuitFree20>,
    Make<CChaserControlEscapeOneWay21>, Make<CChaserControlNinsou>, Make<CChaserControlEscapeOneWay>,
    Make<CChaserControlEscapeOneWay>, Make<CChaserControlEscapeOneWay>, Make<CChaserControlEscapeOneWay>,
    Make<CChaserControlNozokiHigh>, Make<CChaserControlEscapeOneWay>, Make<CChaserControlEscapeOneWay29>,
    Make<CChaserControlPoliceTorigai>, Make<CChaserControlVarnel>, Make<CChaserControlEscapeOneWay>,
    Make<CChaserControlEscapeOneWay>, Make<CChaserControlEscapeOneWay>, Make<CChaserControlFushinsha>,
    Make<CChaserControlNozoki>, Make<CChaserControlKuinige>, Make<CChaserControlEscapeOneWay>,
    Make<CChaserControlEscapeOneWay>,
};

}  // namespace chaser_factory_impl
}  // namespace

// A null fighter answers -1, which CreateChaserControl rejects like any kind outside the table.
int32_t ChaseKindOf(const Fighter* fighter) { return fighter != nullptr ? fighter->GetChaserType() : -1; }

IChaserControl* CreateChaserControl(Fighter* fighter, PathGroup* graph, CChaserManager* manager) {
    if (fighter == nullptr) return nullptr;
    const int32_t kind = ChaseKindOf(fighter);
    // The table has 40 entries, so this range check has to change together with it.
    if (kind < 0 || kind > 39) return nullptr;
    // The graph and the manager are passed on unchecked.
    return chaser_factory_impl::kMakers[kind](fighter, graph, manager);
}

// Looks the path up by id, and an id of 0, an unknown id or an entity that is not a path group
// gives null before anything is allocated.
IChaserControl* CreateChaserControlOnPath(Fighter* owner, uint32_t pathEntityId) {
    auto* group = pathEntityId != 0 && g_pEntityManager != nullptr ? dynamic_cast<PathGroup*>(g_pEntityManager->FindById(pathEntityId)) : nullptr;
    if (group == nullptr) return nullptr;
    // The control is allocated under this heap category. The push and the pop have to stay paired,
    // so an early return must not be placed between them.
    vqd::heap_push_category(2, 0);
    IChaserControl* c = CreateChaserControl(owner, group, GetChaserManager());
    vqd::heap_pop_category();
    return c;
}
