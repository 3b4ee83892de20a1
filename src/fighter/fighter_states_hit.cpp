// The hit-reaction (3), down (4), get-up (6) and stun (20) states and the requests that enter them.
#include <cmath>

#include "engine/base/angle.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/motion/human_motion.h"
#include "src/fighter/superstar_events.h"
#include "src/fighter/fighter_hit_states.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_input.h"
#include "src/fighter/stage_part_hit_listener.h"
#include "src/reactive_object/reactive_object.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

// Down motions by kind, the index that DownEnter keeps in downKind. For kinds 0 to 3 the row is
// the side and the columns play in turn: kind 0 on side 0 falls with 85, lands with 83 and goes on
// with 84. Kinds 12 to 14 also play their three columns in turn, in phases 5 to 7, with the row
// taken from the lying pose. Most other kinds use the columns as alternatives. A 0 is an unfilled
// column.
const DownMotionRows kDownMotionTable[27] = {
    {{{85, 83, 84}, {90, 88, 89}, {80, 78, 79}, {95, 93, 94}}, 4},
    {{{65, 63, 64}, {68, 66, 67}, {60, 58, 59}, {71, 69, 70}}, 4},
    {{{104, 102, 103}, {112, 110, 111}, {101, 99, 100}, {108, 106, 107}}, 4},
    {{{673, 671, 672}, {670, 668, 669}, {5659, 5657, 5658}, {5656, 5654, 5655}}, 4},
    {{{10, 11, 0}}, 1},
    {{{176, 175, 11}}, 1},
    {{{142, 143, 0}}, 1},
    {{{173, 172, 174}, {169, 170, 171}}, 2},
    {{{733, 728, 0}}, 1},
    {{{759, 758, 0}, {4998, 4997, 0}}, 2},
    {{{3319, 3317, 0}}, 1},
    {{{3320, 3318, 0}}, 1},
    {{{168, 166, 167}, {155, 153, 154}}, 2},
    {{{165, 163, 164}, {152, 150, 151}}, 2},
    {{{162, 160, 161}, {149, 147, 148}}, 2},
    {{{1, 0, 0}}, 1},
    {{{734, 729, 0}}, 1},
    {{{4829, 4826, 0}}, 1},
    {{{146, 145, 0}}, 1},
    {{{2, 0, 0}}, 1},
    {{{177, 0, 0}}, 1},
    {{{346, 0, 0}, {347, 0, 0}, {345, 0, 0}, {348, 0, 0}}, 4},
    {{{3334, 0, 0}, {3335, 0, 0}, {3333, 0, 0}, {3336, 0, 0}}, 4},
    {{{736, 731, 0}}, 1},
    {{{737, 732, 0}}, 1},
    {{{3818, 3817, 0}}, 1},
    {{{3840, 0, 0}}, 1},
};

namespace {
namespace hit_states {

// Bits of reactionWord as read here: 0x3 is added to the side, 0xC is the height, 0x30 the
// strength, 0x200 and 0x800 are these two types, and 0xF000 is a category that mostly overrides
// the rest. So 0xF030 is category 0xF000 at strength 0x30 with no side offset.
constexpr uint16_t kSpinType = 0x200;
constexpr uint16_t kBounceType = 0x800;
constexpr const char* kKnockOutProp = "WEWOJ0007";
// Angles are 16 bits with 65536 to the full turn, so this step is 11.25 degrees for each call of
// TurnTo.
constexpr int32_t kGetUpTurnStep = 2048;
constexpr float kLaunchHeightLimit = 0.5f;
constexpr uint8_t kSideRollTurnFrames = 10;

// Takes raw slot values, including those left by a hit without an attacker; anything outside the
// slot range gives null, so callers have to test the result.
Fighter* SlotFighter(int32_t s) { return s >= 0 && s < kFighterSlots ? GetFighterBySlot(s) : nullptr; }

// Neither index can run off the table: a bad kind gives the first row of kind 0, and a bad row
// gives row 0 of its kind. DownEnter leans on this when it asks for row 2 of kinds that have a
// single row.
const int32_t* Row(int32_t kind, int32_t row) {
    if (kind < 0 || kind > 26) return kDownMotionTable[0].rows[0];
    const DownMotionRows& r = kDownMotionTable[kind];
    return r.rows[row >= 0 && row < r.rowCount ? row : 0];
}

// A restricted heat-action list that lacks the wall-bounce entry keeps the fighter from bouncing.
constexpr int32_t kWallBounceEntry = 117456976;
bool WallBounceAllowed(Fighter* f) {
    // Without an interface there is no list to restrict anything, so the bounce is allowed.
    CHActInterfaceFighter* module = GetHActInterfaceFighter(f);
    return module == nullptr || module->GetLimitter()->IsAllowed(kWallBounceEntry) != 0;
}

void Vibrate(const Fighter& f, int32_t pattern) {
    if (f.GetInputMode() == 2 || f.GetInputMode() == 3) RequestPadVibration(pattern, 2, 1, 0, f.GetInputMode() == 2 ? 0 : 1);
}

// The stage part that answers hits (the ring ropes), told where a reaction starts or a wall bounce lands.
void TellStageOfHit(Fighter& f, int32_t wallBounce, int32_t bounce) {
    IStagePartHitListener* listener = GetStagePartHitListener();
    if (listener == nullptr) return;
    EntityVec4 me;
    f.GetPosition(&me);
    const float p[4] = {me.x, me.y, me.z, 0.0f};
    if (wallBounce != 0)
        listener->OnWallBounce(p, bounce);
    else
        listener->OnHitReaction(p);
}

// Angle from a fighter's heading to a point, 16 bits.
int32_t AngleTo(Fighter& f, const float* p) {
    EntityVec4 me;
    f.GetPosition(&me);
    // The mask leaves 0 to 65535 with 0 straight ahead. Callers that need left and right apart
    // cast to int16_t, which turns 0xC000 into -16384, a quarter turn to the other side.
    return (vqd::math_atan2_angle16(p[0] - me.x, p[2] - me.z) - f.GetAngle()) & 0xFFFF;
}

}  // namespace hit_states
}  // namespace

void Fighter::ResetMotionCollision() {
    if (m_motion != nullptr) m_motion->collision.ResetQuery(false);
}

// ---- requests

// Without an attacker (an ownerless object, a kill request) the remembered attacker position stays, so the
// side of the reaction still points where the hit came from rather than at the world origin.
void Fighter::RunLightHitReaction(int32_t attacker, float /*power*/) {
    float pos[4] = {};
    Fighter* a = hit_states::SlotFighter(attacker);
    if (a != nullptr) {
        EntityVec4 p;
        a->GetPosition(&p);
        pos[0] = p.x, pos[1] = p.y, pos[2] = p.z, pos[3] = p.w;
    }
    SetAttacker(attacker, a != nullptr ? pos : nullptr);
}

// Unlike the light reaction, this goes to the down state, with kHeavyHitDownFrames as the lying
// timer. The last argument is 0, so a living fighter that is blocking still only plays the
// reaction in place.
void Fighter::RunHeavyHitReaction(int32_t attacker, float /*power*/) {
    float pos[4] = {};
    Fighter* a = hit_states::SlotFighter(attacker);
    if (a != nullptr) {
        EntityVec4 p;
        a->GetPosition(&p);
        pos[0] = p.x, pos[1] = p.y, pos[2] = p.z, pos[3] = p.w;
    }
    RequestDown(attacker, kHeavyHitDownFrames, a != nullptr ? pos : nullptr, 0);
}

void Fighter::RunDownHitReaction(int32_t attacker, float power) { RunHeavyHitReaction(attacker, power); }

// Records who hit and from where, then either asks for state 3 or, for a living fighter that
// blocks, plays the reaction in place. ComputeHitSide and the wall bounce read attackerPosition
// later, so a null position deliberately leaves the old one.
void Fighter::SetAttacker(int32_t attacker, const float* position) {
    attackerSlot = attacker >= 0 && attacker < kFighterSlots ? uint8_t(attacker) : kNoSlot;
    if (position != nullptr)
        for (int32_t i = 0; i < 4; ++i) attackerPosition[i] = position[i];
    Fighter* a = hit_states::SlotFighter(attacker);
    attackerMotion = a != nullptr ? a->fightMotion.motionId : 0;
    if (!IsBlockingHit() || IsDead()) {
        stateFlags |= kStateFlagReenter;
        requestedState = kStateDamage;
        // Bit 31 is used up by the hit that enters the state: it is cleared here and
        // hitWasWeaponTouch is refreshed from the category. Without the bit, hitWasWeaponTouch
        // keeps its earlier value.
        if (controlFlags & (1u << 31)) {
            controlFlags &= ~(1u << 31);
            hitWasWeaponTouch = (reactionWord & 0xF000) == 0xA000 ? 1 : 0;
        }
    } else {
        PlayHitReactionInPlace();
    }
}

// A blocked or guarded hit: the reaction of the hit's own word plays over whatever the fighter does.
void Fighter::PlayHitReactionInPlace() {
    // The side is this hit's own (its quadrant and the word's offset, the back's well behind).
    fightMotion.layerMotion = ChooseHitReactionMotion(ComputeHitSide(0));
    PlayHitSpark(fightMotion.layerMotion, 0);
    if (IsProtagonist()) hit_states::Vibrate(*this, 0);
}

// A flinch asked for from outside: a light middle hit from nobody, played in place.
void Fighter::ReactToHitInPlace() {
    // Category 0xC000 with strength 0x10, height 0 and no side offset, which lands in the first
    // row of the table in ChooseHitReactionMotion. The side still comes from the last remembered
    // attacker position, since only the slot is cleared.
    reactionWord = 0xC010;
    attackerSlot = kNoSlot;
    PlayHitReactionInPlace();
}

// Starts a fall from the beginning. Phase 0 makes DownEnter work out the kind from reactionWord,
// so the word has to be set before the state is entered. A nonzero force gets past the blocking
// test.
void Fighter::RequestDown(int32_t attacker, int32_t frames, const float* position, int32_t force) {
    attackerSlot = attacker >= 0 && attacker < kFighterSlots ? uint8_t(attacker) : kNoSlot;
    if (position != nullptr)
        for (int32_t i = 0; i < 4; ++i) attackerPosition[i] = position[i];
    if (IsBlockingHit() && !IsDead() && !force) {
        PlayHitReactionInPlace();
        return;
    }
    // Has to be read while state still holds the old value. DownEnter uses it to pick kind 11 over
    // kind 10 for category 0xF000.
    downFromNeutralRun = state == kStateNeutral && (neutralMode == 5 || neutralMode == 7) ? 1 : 0;
    phase = 0;
    downSide = 0;
    // In the down state phaseB is the lying timer that DownLateUpdate counts down in phases 3 and
    // 4. It is clamped before the cast to a byte, and a negative count becomes 0, which lets the
    // fighter rise as soon as he lies.
    phaseB = uint8_t(frames < 0 ? 0 : (frames > kDownTimerMax ? kDownTimerMax : frames));
    requestedState = kStateDown;
    stateFlags |= kStateFlagReenter;
    ReportSuperstarEvent(2, attackerSlot != kNoSlot ? GetFighterBySlot(attackerSlot) : nullptr, this, 0);
    ReportTutorialEvent(24);
}

void Fighter::RequestDownAt(int32_t attacker, int32_t frames, int32_t flag) {
    attackerSlot = attacker >= 0 && attacker < kFighterSlots ? uint8_t(attacker) : kNoSlot;
    phaseB = uint8_t(frames < 0 ? 0 : (frames > kDownAtTimerMax ? kDownAtTimerMax : frames));
    // Both values skip the fall. DownEnter plays the lying motion for either one and turns 9 into
    // 3.
    phase = flag ? 9 : 3;
    requestedState = kStateDown;
    stateFlags |= kStateFlagReenter;
}

void Fighter::RequestDownLying(int32_t attacker, int32_t frames) {
    attackerSlot = attacker >= 0 && attacker < kFighterSlots ? uint8_t(attacker) : kNoSlot;
    phase = 4;
    // Only the protagonist gets a lying time here. The others start at 0 and ask to get up on
    // their first late update, unless they are dead or the fighter manager is locked.
    phaseB = IsProtagonist() ? uint8_t(frames < 0 ? 0 : (frames > kDownAtTimerMax ? kDownAtTimerMax : frames)) : 0;
    requestedState = kStateDown;
    stateFlags |= kStateFlagReenter;
}

// Phase 8 plays one motion, by side, and then goes straight back to neutral, so a roll passes
// through neither the lying phases nor the get-up state.
void Fighter::RequestRecoveryRoll(int32_t side) {
    downSide = uint8_t(side & 3);
    phase = 8;
    requestedState = kStateDown;
    stateFlags |= kStateFlagReenter;
}

// A fall without an attacker: the word's category 0xF000 leads DownEnter to kinds 10 and 11, which
// play no hit spark. Unlike RequestDown there is no blocking test.
void Fighter::RequestTrip() {
    reactionWord = 0xF030;
    attackerSlot = kNoSlot;
    phase = 0;
    downSide = 0;
    requestedState = kStateDown;
    stateFlags |= kStateFlagReenter;
    ReportSuperstarEvent(2, nullptr, this, 0);
    ReportTutorialEvent(24);
}

// The kind and side are stored ahead of the state change because DownEnter in phase 2 reads them
// instead of reactionWord: sideFlag picks the second column of the row, far picks kind 24 over 23.
void Fighter::RequestWallBounce(int32_t sideFlag, int32_t far) {
    downSide = uint8_t(sideFlag ? 1 : 0);
    downKind = uint8_t(far ? 24 : 23);
    phase = 2;
    if (attributeFlags & (1u << 1)) {
        // Thrown back at the motion's own vertical speed, but at least up a little.
        float v[4] = {0.0f, bodyVelocity[1] > 0.5f ? bodyVelocity[1] : 0.5f, 0.0f, 0.0f};
        // Adding the heading back turns the relative angle into a world angle toward the
        // remembered attacker position, so the fighter rebounds the way the hit came from. With
        // that point due +x the angle is 16384 and the velocity is 6 along x and 0 along z.
        const int32_t a = (hit_states::AngleTo(*this, attackerPosition) + GetAngle()) & 0xFFFF;
        const float r = float(a) * (6.283185307f / 65536.0f);
        v[0] = 6.0f * std::sin(r);
        v[2] = 6.0f * std::cos(r);
        fightMotion.SetLaunchVelocity(v);
    }
    requestedState = kStateDown;
    stateFlags |= kStateFlagReenter;
}

void Fighter::RequestKnockOutDown() {
    reactionWord = 0x0900;
    // Phase 10 makes DownEnter play one of the two knock-out poses without reading reactionWord,
    // and it is one of the phases from which a dead fighter starts leaving.
    phase = 10;
    OnKnockOut();
    Kill();
    // The knocked-out fighter is left holding the fixed prop in each hand.
    if (CActArmsDispose* arms = GetArmsDispose()) {
        for (int32_t hand = 0; hand < 2; ++hand) {
            uint32_t id = kEntityNoId;
            // Each hand gets its own spawned prop; when a spawn gives nothing, that hand is
            // skipped and the down still goes ahead.
            if (reactive_object* prop = arms->SpawnObjectByName(hit_states::kKnockOutProp, 3, 1, 1, &id))
                HoldObject(prop, hand, 1);
        }
    }
    requestedState = kStateDown;
    stateFlags |= kStateFlagReenter;
}

// The get-up variant travels in phaseB, the same field as the lying timer, so it overwrites what
// is left of that. flag2 wins when both flags are set.
void Fighter::RequestGetUp(int32_t flag, int32_t flag2) {
    phaseB = uint8_t(flag2 ? 2 : (flag ? 1 : 0));
    requestedState = kStateGetUp;
}

// phaseB becomes the stun counter that StunUpdate lowers by one per call, which is why it is held
// within 0 to 255. stunKind is masked to two bits to stay a valid index into kStunMotions.
void Fighter::RequestStun(int32_t stunKindValue, int32_t frames, int32_t flag) {
    stateFlags |= kStateFlagReenter;
    stunKind = uint8_t(stunKindValue & 3);
    phaseB = uint8_t(frames < 0 ? 0 : (frames > 255 ? 255 : frames));
    stunFlag = uint8_t(flag ? 1 : 0);
    requestedState = 20;
}

// ---- hit reaction (state 3)

int32_t Fighter::ComputeHitSide(int32_t anySide) {
    const int32_t angle = hit_states::AngleTo(*this, attackerPosition);
    // Adding 8192 centres the quadrants: 0 is ahead, 2 is behind, and 1 and 3 are the flanks. An
    // angle of 16384 gives 24576 >> 14 = 1. The word's low two bits then rotate the result, so an
    // offset of 2 turns side 1 into 3.
    int32_t side = ((((angle + 8192) >> 14) & 3) + (reactionWord & 3)) & 3;
    const int32_t off = int16_t(uint16_t(angle));
    // The back is made wider than its quadrant: past 20480, or 112.5 degrees, the side is 2
    // whatever the word's offset. An angle of 21000 would otherwise count as side 1. A spinning
    // hit or a nonzero anySide keeps the plain result.
    if (!anySide && (off > 20480 || off < -20480) && !(reactionWord & hit_states::kSpinType)) side = 2;
    hitSide = uint8_t(side);
    return side;
}

// Reads hitSide, so ComputeHitSide has to run first, as it does in DamageEnter. Motion 6601 needs
// the whole word to equal 0xA000; any other bit gives 3.
int32_t Fighter::GetHitKindMotion() const {
    if (GetHeldKind() == 5) {
        if (hitSide == 3) return 5;
        if (hitSide == 1) return 7;
        return (reactionWord & 0xC) == 4 ? 6 : 4;
    }
    return reactionWord == 0xA000 ? 6601 : 3;
}

int32_t Fighter::ChooseHitReactionMotion(int32_t side) const {
    // Indexed by strength, height and side. Only strength 0x10 uses the first block, and heights 0
    // and 3 share the first row. A word of 0x0024 on side 1 gives strength 1 and height 1, so
    // motion 4819.
    static constexpr int32_t kTable[2][3][4] = {
        {{81, 86, 76, 91}, {61, 61, 56, 61}, {4823, 105, 4822, 109}},
        {{82, 87, 77, 92}, {62, 4819, 57, 4820}, {4825, 4824, 4824, 4825}},
    };
    if (IsChasing()) return (damageFlags & 8u) ? 6474 : 4023;  // a thrown object staggers a runner harder
    const int32_t strength = (reactionWord & 0x30) == 0x10 ? 0 : 1;
    const int32_t h = (reactionWord >> 2) & 3;
    const int32_t height = h == 1 ? 1 : (h == 2 ? 2 : 0);
    return kTable[strength][height][side & 3];
}

void Fighter::DamageEnter() {
    grabPartnerSlot = kNoSlot;
    lastGrabPartner = kNoSlot;
    DropForReaction(0);
    uint16_t w = reactionWord;
    if (IsInHeatMode() && HasSkill(21)) {
        // Only a medium hit softens to a light one; a knock-down stays a knock-down.
        if ((w & 0x30) == 0x20) w = uint16_t((w & ~0x30u) | 0x10u);
        w &= ~hit_states::kSpinType;
    }
    // These two categories become ordinary medium hits: category, height and strength are cleared
    // and rebuilt, while the side offset and type bits survive. 0x4031 becomes 0x0025, strength
    // 0x20 at height 4; 0x8031 becomes 0x0021 at height 0.
    if ((w & 0xF000) == 0x4000) w = uint16_t((w & ~0xF03Cu) | 0x20u | 0x4u);
    else if ((w & 0xF000) == 0x8000) w = uint16_t((w & ~0xF03Cu) | 0x20u);
    // Stored before the side is worked out, because ComputeHitSide reads the offset and the spin
    // bit from the member, and DamageThink later tests the same rewritten word.
    reactionWord = w;
    const int32_t side = ComputeHitSide(0);
    const int32_t relative = int16_t(uint16_t(hit_states::AngleTo(*this, attackerPosition)));
    const bool withinQuarter = relative > -16384 && relative < 16384;
    const int32_t category = w & 0xF000;
    const int32_t height = w & 0xC;
    int32_t motion;
    if (category == 0x3000) {
        motion = side == 2 ? 5096 : 5097;
    } else if (category == 0x7000) {
        // The stun is requested from inside this state's entry, so motion 9 and the spark below
        // still start first. A fighter who was already stunned gets half the time, 90 instead of
        // 180.
        RequestStun(height == 4 ? 2 : 3, previousState == 20 ? 90 : 180, 0);
        controlFlags |= 1u << 29;
        motion = 9;
    } else if (category == 0xA000) {
        motion = GetHitKindMotion();
        controlFlags |= 1u << 30;
    } else if (category == 0xC000) {
        motion = side == 2 ? 455 : 454;
        controlFlags |= 1u << 29;
    } else if (category == 0xD000) {
        motion = side <= 1 ? 139 : 138;
        controlFlags |= 1u << 29;
    } else if ((w & hit_states::kSpinType) && height != 8) {
        // Spinning hits turn on whether the attacker is less than 90 degrees off the heading. At
        // height 4 and side 1 that gives 135 from the front half and 133 from the rear. Height 8
        // has no spin motions and uses the normal table.
        if (withinQuarter)
            motion = height == 4 ? (side == 1 || side == 2 ? 135 : 137) : (side == 1 || side == 2 ? 134 : 136);
        else
            motion = height == 4 ? 133 : (side == 1 || side == 2 ? 131 : 132);
    } else {
        motion = ChooseHitReactionMotion(side);
    }
    hit_states::Vibrate(*this, 3);
    fightMotion.Play(motion);
    hit_states::TellStageOfHit(*this, 0, 0);
    PlayHitSpark(motion, 0);
}

void Fighter::DamageThink() {
    const int32_t category = reactionWord & 0xF000;
    // Peek mode covers the command tests below and has to be switched off again at the end, so an
    // early return added between the two calls would leave it on.
    SetPeek(1);
    if (category == 0xA000) {
        if (CanStartHeatAction()) {
            ShowPrompt(3, 35);
            if (TestCommand(10, inputWindow)) StartHeatAction();
        }
    } else if (category == 0xE000 || (category & 0xD000) == 0) {
        // The mask 0xD000 ignores bit 0x2000, so this branch serves categories 0x0000, 0x2000 and
        // 0xE000. The counter opens only while part 3 of the reaction motion is on.
        if (fightMotion.IsPartOn(3) && TestCommand(1, inputWindow)) {
            const bool upper = (reactionWord & 0xC) == 4;
            const int32_t m = CollectMovesetMotion(moveset, upper ? 58 : 93);
            // A moveset without this motion gives 0, which skips only the motion; the attack
            // request and its combo table follow either way.
            if (m != 0) fightMotion.Play(m);
            RequestAttack(10);
            SetComboTable(upper ? 229 : 228);
        }
    }
    SetPeek(0);
}

void Fighter::DamageUpdate() {}

// The reaction lasts exactly as long as its motion. The attacker slot is dropped before neutral,
// while attackerPosition stays as it was.
void Fighter::DamageLateUpdate() {
    if (!fightMotion.IsDone()) return;
    attackerSlot = kNoSlot;
    ReturnToNeutral(1);
}

// ---- down (state 4)

int32_t Fighter::GetLyingMotion() {
    // Only a dead enemy draws a random number, to vary how bodies lie; everybody else gets one
    // fixed motion per lying pose.
    if (role == kRoleEnemy && IsDead()) {
        const bool coin = (Random15() & 1) != 0;
        return TestLyingPose() ? (coin ? 157 : 4828) : (coin ? 156 : 4827);
    }
    return TestLyingPose() ? 158 : 144;
}

// The phase left by the request chooses the way in: 0 works out a fall from reactionWord, 2 is a
// wall bounce, 4 starts lying as kind 6, 8 is the recovery roll, 10 the knock-out, and 3 or 9 go
// straight to the lying motion. Several branches then move phase on, so DownLateUpdate picks up at
// the right step.
void Fighter::DownEnter() {
    slideSpeed = 0.0f;
    grabPartnerSlot = kNoSlot;
    lastGrabPartner = kNoSlot;
    ClearInputHistory();
    Fighter* attacker = hit_states::SlotFighter(attackerSlot);
    int32_t motion = 0;
    switch (phase) {
    case 0: {
        const uint16_t w = reactionWord;
        const bool spin = (w & hit_states::kSpinType) != 0;
        int32_t k;
        // Anything weaker than strength 0x30 ignores the category. The word 0x10 set by
        // GetUpLateUpdate therefore ends as kind 4, a random fall.
        if ((w & 0x30) != 0x30) {
            k = spin ? 5 : 4;
        } else {
            const int32_t c = w & 0xF000;
            // The two special categories go before the heavy-down range they lie in.
            if (c == 0xE000) k = 1;
            else if (c == 0xF000) k = downFromNeutralRun ? 11 : 10;
            else if (c >= 0x8000) k = 20;
            else if (c == 0x6000) k = 19;
            else if (c == 0x2000) k = 3;
            else if (c == 0x3000) k = attacker != nullptr && attacker->fightMotion.motionId == 5008 ? 16 : ((Random15() & 1) ? 17 : 16);
            else if (c == 0x4000) k = 18;
            else if (c == 0x5000) k = 15;
            else if (spin) k = 7;
            else if (w & hit_states::kBounceType) {
                // Bouncing off the ground counts with the wall bounces: after three in a row the fighter
                // stays down.
                k = bounceCount >= kMaxWallBounces || HasAbility(43) ? 6 : 9;
                if (k == 9 && bounceCount < 255) ++bounceCount;
            }
            else k = (w & 0xC) == 4 ? 1 : ((w & 0xC) == 8 ? 2 : 0);
        }
        const int32_t side = ComputeHitSide(k == 7);
        // Category 0xE000 keeps kind 1 only for hits on the flanks; from the front or back it
        // becomes kind 8.
        if (k == 1 && (w & 0xF000) == 0xE000 && side != 1 && side != 3) k = 8;
        downKind = uint8_t(k);
        downSide = uint8_t(side);
        const int32_t rel = int16_t(uint16_t(hit_states::AngleTo(*this, attackerPosition)));
        // These kinds stay in phase 0, so DownLateUpdate can take them through their second and
        // third columns.
        if (k <= 3) {
            motion = hit_states::Row(k, side)[0];
        } else if (k == 4) {
            // The index runs from 0 to 6, so kDownRandomFalls needs at least seven entries.
            motion = kDownRandomFalls[((Random15() >> 3) % 7)];
        } else if (k == 5) {
            motion = side == 0 ? 176 : (side == 1 ? 175 : 11);
        } else if (k == 6) {
            phase = 4;
            motion = hit_states::Row(6, 0)[TestLyingPose() ? 1 : 0];
        } else if (k == 7) {
            motion = hit_states::Row(7, rel > 16384 || rel < -16384 ? 1 : 0)[0];
            phase = 2;
            // The height is forced to 4, so if this fighter later enters the phase 5 chain he
            // takes kind 13.
            reactionWord = uint16_t((reactionWord & ~0xCu) | 4u);
        } else if (k == 9) {
            const int32_t row = attacker != nullptr && attacker->bounceCount != 0 ? 1 : 0;
            // The columns run opposite to kind 6: here a set lying pose takes column 0 and an
            // unset one column 1.
            motion = hit_states::Row(9, row)[TestLyingPose() ? 0 : 1];
            phase = 2;
        } else if (k == 15 || k == 19 || k == 20) {
            motion = hit_states::Row(k, 0)[0];
            phase = 2;
        } else if ((k >= 12 && k <= 14) || k >= 21) {
            motion = 0;
        } else {
            motion = hit_states::Row(k, side == 2 ? 2 : 0)[0];
            phase = 2;
        }
        if ((HasSkill9() || HasSkill(8)) && (k <= 3 || k == 8 || k == 16 || k == 17)) StartOverlayEffect();
        if ((attributeFlags & (1u << 1)) && (k == 3 || k == 8)) {
            // Side 2, a hit from behind, gets a negative speed, which DownUpdate turns into a
            // slide forwards; the others slide backwards.
            const float back = 0.8f * GetTimeScale();
            slideSpeed = side == 2 ? -back : back;
        }
        // Only a fighter still near the ground is knocked away; one already in the air keeps its flight.
        if (((attacker != nullptr && attacker->HasAbility(83)) || (attributeFlags & (1u << 1))) &&
            feetHeight <= hit_states::kLaunchHeightLimit) {
            // rel plus the heading is the world angle toward the attacker, and 0x8000 adds half a
            // turn to point away. An attacker at world angle 0 gives 32768, so the fighter flies
            // at 12 along -z with 3.5 upwards.
            const int32_t away = (rel + GetAngle() + 0x8000) & 0xFFFF;
            const float r = float(away) * (6.283185307f / 65536.0f);
            const float v[4] = {12.0f * std::sin(r), 3.5f, 12.0f * std::cos(r), 0.0f};
            fightMotion.SetLaunchVelocity(v);
        }
        break;
    }
    case 2: {
        if (downKind == 23 || downKind == 24) {
            if (bounceCount < 255) ++bounceCount;
            if (bounceCount > kMaxWallBounces) downKind = 25;
        }
        // The stage hears of the first three bounces in a row (the near throw's hard); from the fourth on the
        // fighter lies against what it hit (kind 25) and no longer pushes it.
        if (downKind == 23 || downKind == 24) hit_states::TellStageOfHit(*this, 1, downKind == 23 ? 1 : 0);
        motion = hit_states::Row(downKind, 0)[downSide == 1 ? 1 : 0];
        break;
    }
    case 4:
        downKind = 6;
        motion = hit_states::Row(6, 0)[TestLyingPose() ? 1 : 0];
        break;
    case 8:
        downKind = uint8_t(IsProtagonist() ? 21 : 22);
        motion = hit_states::Row(downKind, downSide)[0];
        break;
    case 9:
        motion = GetLyingMotion();
        phase = 3;
        break;
    case 10:
        // DownLateUpdate recognises these two ids in phase 10 and swaps them for 6595 and 6596, so
        // the pairs have to be changed together.
        motion = (Random15() & 1) ? 5665 : 5664;
        break;
    default:
        motion = GetLyingMotion();
        break;
    }
    if (motion != 0) fightMotion.Play(motion);
    // Tested after the switch has moved phase on, so an entry by phase 9 already counts as 3 here.
    const bool quiet = phase == 3 || phase == 8 || downKind == 10 || downKind == 11 || downKind == 23 || downKind == 24;
    if (!quiet) PlayHitSpark(motion, 0);
}

void Fighter::DownThink() {
    // The heat action is open once the fighter is on the ground: in the lying phases, or in phase
    // 2 while part 3 or 17 of the motion is on.
    const bool lying = (phase == 2 && (fightMotion.IsPartOn(3) || fightMotion.IsPartOn(17))) ||
                       (phase >= 3 && phase <= 7) || phase == 9;
    if (!lying || !CanStartHeatAction()) return;
    ShowPrompt(3, 35);
    if (TestCommand(10, inputWindow)) StartHeatAction();
}

void Fighter::DownUpdate() {
    // The quick recovery's overlay lasts through the fall and landing, or the part-3 window of the downs
    // that start lying.
    const int32_t k = downKind;
    if ((HasSkill9() || HasSkill(8)) &&
        ((k <= 3 && phase <= 1) || ((k == 8 || k == 16 || k == 17) && fightMotion.IsPartOn(3))))
        KeepOverlayEffect();
    // The slide moves the fighter along its heading, a positive speed backwards, and dies away.
    if (slideSpeed != 0.0f) {
        EntityVec4 p;
        GetPosition(&p);
        const float r = float(GetAngle() & 0xFFFF) * (6.283185307f / 65536.0f);
        p.x -= slideSpeed * std::sin(r);
        p.z -= slideSpeed * std::cos(r);
        MoveWithCollision(p);
    }
    // The speed falls by a fifth on each update. Starting from 0.8, the steps add up to about 4
    // units when nothing blocks them, and the cutoff below ends the slide after about 41 updates.
    slideSpeed *= 0.8f;
    if (std::fabs(slideSpeed) < 0.0001f) slideSpeed = 0.0f;
}

// Returns 1 when it has requested an attack or a roll. The caller must then leave phase and motion
// alone, since the roll has already stored its own phase 8.
int32_t Fighter::TryQuickRecovery() {
    const int32_t k = downKind;
    SetPeek(1);
    int32_t acted = 0;
    if (HasSkill(9) && (k <= 3 || k == 8 || k == 16 || k == 17) && TestCommand(10, inputWindow)) {
        // The lock-on takes the attacker's slot before that slot is cleared, so the counterattack
        // has its target.
        lockOnSlot = attackerSlot;
        attackFlags |= 1u << 28;
        attackerSlot = kNoSlot;
        RequestAttack(5);
        acted = 1;
    } else if ((HasSkill(8) && TestCommand(22, inputWindow)) || HasAbility(73)) {
        // The side of the fall is mapped to the row of the roll motion. A kind 0 fall from side 0
        // rolls with row 2, and a kind 2 fall turns 0 into 3 and 2 into 0. Kinds not listed cannot
        // roll, even with ability 73, which needs no command.
        int32_t side = downSide;
        bool rolls = true;
        switch (k) {
        case 0: if (side == 0) side = 2; break;
        case 1: break;
        case 2: side = side == 0 ? 3 : (side == 2 ? 0 : side); break;
        case 3: side = 0; break;
        case 8: case 9: break;
        case 16: case 17: side = side == 2 ? 2 : 0; break;
        default: rolls = false; break;
        }
        if (rolls) {
            if (HasAbility(73)) {
                // The roll costs up to 5 HP and never the last one.
                const int32_t hp = GetHealth();
                // 20 HP pays 5 and 3 HP pays 2; at 1 HP the cost is 0 and the roll is free.
                const int32_t cost = hp - 1 < 5 ? hp - 1 : 5;
                if (cost > 0) AddHealth(-cost);
            }
            RequestRecoveryRoll(side);
            acted = 1;
        }
    }
    SetPeek(0);
    if (acted) ReportSuperstarEvent(4, this, nullptr, 0);
    return acted;
}

// Drives the down by phase: 0 to 2 fall and land, 3 and 4 lie until the timer runs out, 5 to 7 are
// a one-off chain for a badly hurt fighter, 8 is the roll and 10 the knock-out pose. A wall bounce
// is checked ahead of all of them and restarts the state.
void Fighter::DownLateUpdate() {
    // Read once, before anything below plays a new motion, so all tests in this update refer to
    // the motion that was running when it began.
    const bool done = fightMotion.IsDone();
    // The lying timer: presses shorten it, never below 0.
    auto takeFrames = [this](int32_t n) { phaseB = uint8_t(phaseB > n ? phaseB - n : 0); };
    // Several buttons pressed in one update count once. This runs in every phase, so presses
    // during the fall already shorten the time on the ground.
    if (inputRecord.pressed & (kCmdBitAttack | kCmdBitHeavy | kCmdBitGrab | kCmdBitStep)) takeFrames(HasSkill(48) ? 3 : 1);
    // Thrown against a wall: bounce off it (the wall contact of the body collision is obstacle bit 0).
    if (downKind != 23 && downKind != 24 && downKind != 25 && !IsDead() &&
        (fightMotion.IsPartOn(28) || (attributeFlags & (1u << 1))) && (obstacleHistory & 1u) && !HasAbility(43) &&
        hit_states::WallBounceAllowed(this)) {
        EntityVec4 me;
        GetPosition(&me);
        const float dx = attackerPosition[0] - me.x, dz = attackerPosition[2] - me.z;
        // The distance is compared squared, so 4.0 means 2 units: an attacker further away than
        // that gives the far bounce, kind 24.
        RequestWallBounce(downSide == 0 ? 1 : 0, dx * dx + dz * dz > 4.0f ? 1 : 0);
        return;
    }
    switch (phase) {
    case 0:
        if (!done) break;
        if (downKind == 4) {
            phase = 3;
            fightMotion.Play(GetLyingMotion());
        } else if (downKind == 5 && !IsProtagonist()) {
            phase = 3;
            fightMotion.Play(GetLyingMotion());
        } else {
            phase = 1;
            // Kind 3 lands with row 2, motion 5657, whatever the side, although its first and
            // third motions do follow the side.
            fightMotion.Play(hit_states::Row(downKind, downKind == 3 ? 2 : downSide)[1]);
        }
        break;
    case 1:
        if (!done) break;
        if (!TryQuickRecovery()) {
            phase = 2;
            fightMotion.Play(hit_states::Row(downKind, downSide)[2]);
        }
        break;
    case 2:
        if (fightMotion.IsPartOn(3) && TryQuickRecovery()) break;
        if (fightMotion.IsPartOn(17) || done) {
            // Clearing the attribute bit makes this happen once until something sets it again. Bit
            // 26 of stateFlags stays on until GetUpEnter clears it.
            if ((attributeFlags & (1u << 2)) && !IsDead() && GetHealthPercent() < 50.0f) {
                attributeFlags &= ~(1u << 2);
                stateFlags |= 1u << 26;
                phase = 5;
                const int32_t h = (reactionWord >> 2) & 3;
                downKind = uint8_t(h == 1 ? 13 : (h == 2 ? 14 : 12));
                fightMotion.Play(hit_states::Row(downKind, TestLyingPose() ? 1 : 0)[0]);
            } else if (done) {
                phase = 3;
                fightMotion.Play(GetLyingMotion());
            }
        }
        break;
    case 3:
    case 4:
        if (!IsDead()) {
            // This comes on top of what presses take off: with skill 48 and a press on every
            // update, 4 go each time, so a timer of 60 lasts 15 updates.
            takeFrames(1);
            if (downKind == 26 && !done) break;
            // A held battle (the fighter manager locked) keeps everybody down.
            if (phaseB == 0 && !IsFighterManagerLocked()) {
                // Moving to phase 4 keeps this motion from being chosen twice. Kind 26 then holds
                // the fighter down until the motion has ended, after which the get-up is
                // requested.
                if (phase == 3 && TestLyingPose() && CollectMovesetMotion(moveset, 70) != 0) {
                    phase = 4;
                    downKind = 26;
                    fightMotion.Play(3840);
                    break;
                }
                Fighter* a = hit_states::SlotFighter(attackerSlot);
                // Done before the request because GetUpEnter clears attackerSlot; the get-up then
                // turns toward this new lock-on target.
                if (a != nullptr && IsOpponentRole(a->role)) lockOnSlot = attackerSlot;
                RequestGetUp(0, 0);
            }
        }
        break;
    case 5:
        if (done) {
            phase = 6;
            // The modulo comes last, so the wait is anywhere from 0 to 119. A draw of 440 gives
            // 110 + 10 = 120, hence 0, and phase 6 ends on its first update.
            phaseB = uint8_t(((((Random15() >> 2) & 0x1FFF) + 10) % 120));
            fightMotion.Play(hit_states::Row(downKind, TestLyingPose() ? 1 : 0)[1]);
        }
        break;
    case 6:
        takeFrames(1);
        if (done || phaseB == 0) {
            phase = 7;
            fightMotion.Play(hit_states::Row(downKind, TestLyingPose() ? 1 : 0)[2]);
        }
        break;
    case 7:
        if (done) {
            phase = 3;
            fightMotion.Play(GetLyingMotion());
        }
        break;
    case 8:
        if (done) {
            attackerSlot = kNoSlot;
            slideSpeed = 0.0f;
            ReturnToNeutral(1);
        }
        break;
    case 10:
        // The limit is drawn afresh on each update between 181 and 300, so fighters change pose at
        // different moments but at the latest when the countdown is below 181. The new motion ids
        // match neither test, so the swap happens once.
        if (IsLeaving() && leaveCountdown < 300 - (Random15() % 120)) {
            // The knocked-out pose gives way to its leaving form, played on the motion itself.
            if (fightMotion.motionId == 5664) fightMotion.Play(6595);
            else if (fightMotion.motionId == 5665) fightMotion.Play(6596);
        }
        break;
    default:
        break;
    }
    // A beaten fighter starts leaving once: its motion collision is reset (an enemy's wall goes with it;
    // the protagonist keeps his) and its auras go out.
    if (IsDead() && !IsLeaving() && (phase == 9 || phase == 10 || phase == 3)) {
        stateFlags |= kStateFlagLeaving;
        if (!IsProtagonist()) ResetMotionCollision();
        leaveCountdown = 255;
        RemoveAllAuras();
    }
}

// ---- get up (state 6)

int32_t Fighter::ChooseGetUpDirection() {
    // An idle stick gives an even pick of 0, 1 or 2. Otherwise the stick's quadrant decides: 1 and
    // 3 give the two side rises, while 0 and 2 both give the plain one.
    if (inputRecord.stickMagnitude <= kStickDeadZone) return Random15() % 3;
    const int32_t q = ((inputRecord.stickAngle + 8192) >> 14) & 3;
    return q == 1 ? 1 : (q == 3 ? 2 : 0);
}

void Fighter::GetUpEnter() {
    stateFlags &= ~(1u << 26);
    attackerSlot = kNoSlot;
    getUpTurnFrames = 0;
    // Taken from the field that RequestGetUp filled. From here on phase says what follows: 0 adds
    // a ready motion at the end, 1 turns steadily to the target, and 2 turns to it quickly.
    const int32_t variant = phaseB;
    phase = 0;
    const bool face = TestLyingPose() != 0;
    if (variant == 2) {
        // Set before Play, which is the call that starts the motion it applies to.
        fightMotion.startTime = 3.0f;
        fightMotion.Play(face ? 258 : 256);
        return;
    }
    if (variant == 1) {
        fightMotion.Play(face ? 4133 : 4132);
        phase = 1;
        return;
    }
    Fighter* target = hit_states::SlotFighter(lockOnSlot);
    bool behind = false;
    if (target != nullptr) {
        EntityVec4 p;
        target->GetPosition(&p);
        const float tp[4] = {p.x, p.y, p.z, p.w};
        const int32_t rel = int16_t(uint16_t(hit_states::AngleTo(*this, tp)));
        behind = rel > 16384 || rel < -16384;
    }
    SetPeek(1);
    // Checked before the rising attack, so it wins when both commands are present, and it needs a
    // lock-on target to turn to.
    if (HasSkill(25) && target != nullptr && TestCommand(25, inputWindow)) {
        fightMotion.Play(face ? 6906 : 6905);
        phase = 2;
        getUpTurnFrames = hit_states::kSideRollTurnFrames;
    } else if (HasSkill(7) && !(attributeFlags & (1u << 5)) && TestCommand(1, inputWindow)) {
        const int32_t code = face ? (behind ? 223 : 222) : (behind ? 225 : 224);
        fightMotion.Play(CollectMovesetMotion(moveset, code));
        phase = 2;
    } else {
        const int32_t d = ChooseGetUpDirection();
        // The two side rises leave phase at 0, so the fighter does not turn while rising and plays
        // the ready motion afterwards.
        if (d == 1) {
            fightMotion.Play(face ? 262 : 260);
        } else if (d == 2) {
            fightMotion.Play(face ? 261 : 259);
        } else {
            const int32_t m = CollectMovesetMotion(moveset, face ? 226 : 227);
            fightMotion.Play(m != 0 ? m : (face ? 258 : 256));
            phase = 1;
        }
    }
    SetPeek(0);
}

void Fighter::GetUpThink() {}

void Fighter::GetUpUpdate() {
    if (phase == 2 && fightMotion.IsPartOn(14)) {
        // Ends the turning from part 14 on. Any nonzero phase makes GetUpLateUpdate go straight to
        // neutral, so 255 only has to differ from 1 and 2.
        phase = 255;
        return;
    }
    if (phase != 1 && phase != 2) return;
    Fighter* target = hit_states::SlotFighter(lockOnSlot);
    if (target == nullptr || target == this) return;
    EntityVec4 p;
    target->GetPosition(&p);
    const float tp[4] = {p.x, p.y, p.z, p.w};
    const int32_t rel = int16_t(uint16_t(hit_states::AngleTo(*this, tp)));
    if (phase == 1) {
        // Rising, the fighter comes round toward its target at a bounded rate.
        TurnTo(rel, hit_states::kGetUpTurnStep);
    } else if (getUpTurnFrames > 0) {
        // The side roll spreads its turn over its first frames, an equal share of what is left each frame.
        TurnTo(rel / getUpTurnFrames, 0x8000);
        // With the target standing still, an offset of 10000 gives 10000 / 10 = 1000, then 9000 /
        // 9 = 1000, and so on. Testing for a count above 0 first also keeps the division away from
        // zero.
        --getUpTurnFrames;
    } else {
        TurnTo(rel, 0x8000);
    }
}

void Fighter::GetUpLateUpdate() {
    if (IsDead()) {
        // A fighter who dies while rising falls again: this word selects kind 4, a random fall,
        // and the timer of 0 does not matter because a dead fighter is never asked to get up.
        reactionWord = 0x10;
        RequestDown(kNoSlot, 0, nullptr, 1);
        return;
    }
    if (!fightMotion.IsDone()) return;
    if (phase != 0) {
        ReturnToNeutral(0);
        return;
    }
    int32_t ready = 257;
    if (IsProtagonist()) {
        bool front = true;
        if (Fighter* t = hit_states::SlotFighter(lockOnSlot)) {
            EntityVec4 p;
            t->GetPosition(&p);
            const float tp[4] = {p.x, p.y, p.z, p.w};
            const int32_t rel = int16_t(uint16_t(hit_states::AngleTo(*this, tp)));
            front = rel > -16384 && rel < 16384;
        }
        ready = front ? 456 : 457;
    }
    fightMotion.Play(ready);
    // Phase 1 makes the next finished motion lead to neutral, and meanwhile lets GetUpUpdate turn
    // the fighter to his target.
    phase = 1;
}

// ---- stun (state 20)

void Fighter::StunEnter() {
    // The columns are the start, the held stun and the end. A kind with 0 in the first one begins
    // directly in the held motion.
    const int32_t* m = kStunMotions[stunKind & 3];
    if (m[0] != 0) {
        fightMotion.Play(m[0]);
        phase = 0;
    } else {
        fightMotion.Play(m[1]);
        phase = 1;
    }
}

void Fighter::StunThink() {
    // Each step press takes off 2 more but stops at 1, leaving the last count to StunUpdate: 5
    // becomes 3, while 3 and 2 both become 1.
    if ((inputRecord.pressed & kCmdBitStep) && phaseB > 1) phaseB = uint8_t(phaseB > 2 ? phaseB - 2 : 1);
    if (!IsProtagonist() && phase < 2) {
        SetPeek(1);
        const int32_t heavy = TestCommand(10, inputWindow);
        SetPeek(0);
        // A fighter other than the protagonist can cut the stun short with this command, whatever
        // is left of the counter.
        if (heavy) {
            phase = 2;
            fightMotion.Play(kStunMotions[stunKind & 3][2]);
        }
    }
}

void Fighter::StunUpdate() {
    // The counter also runs during the start motion, so a short stun can be used up by the time
    // phase 1 begins. The held motion is still played, since the two steps below cannot both
    // happen in one update.
    if (phaseB > 0) --phaseB;
    if (phase == 0 && (fightMotion.frame > 10.0f || fightMotion.IsDone())) {
        phase = 1;
        fightMotion.Play(kStunMotions[stunKind & 3][1]);
    } else if (phase == 1 && phaseB == 0) {
        phase = 2;
        fightMotion.Play(kStunMotions[stunKind & 3][2]);
    }
}

void Fighter::StunLateUpdate() {
    if (phase >= 2 && fightMotion.IsDone()) ReturnToNeutral(1);
}
