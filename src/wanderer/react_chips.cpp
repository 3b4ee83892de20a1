/*
 * Plays how a walker reacts to being bumped, struck or made to step aside, as three chips driven
 * through ReactBody. Begin saves what the body was doing, takes over its collision and fixes the
 * strength or motion; Update then moves through numbered states, one motion command at a time;
 * Exit gives the collision back and queues the earlier motion. The bump and attack chips share the
 * direction, side and get-up helpers, so an impact picks the same table entry in both. Exit relies
 * on values that Begin stored, so the two must stay paired.
 */
#include "src/wanderer/react_chips.h"

#include <cmath>

#include "src/human.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/wanderer.h"

namespace {

// Resume points of the reaction chips.
enum ReactState : uint32_t {
    kReactWaitBumper = 445,
    kReactPushOnly = 466,
    kReactPlayOut = 604,
    kReactGetUp = 633,
    kReactTurnWait = 650,
    kReactGlareWait = 704,
    kReactGlarePlay = 712,
    // The states from here to kReactWalkBack are used by AIChip_ReactToAttack alone, and the two
    // after them by AIChip_Dodge alone. The ones above belong to AIChip_Collide, which shares all
    // but the push and glare states with the attack chip.
    kReactLookBack = 480,
    kReactFace = 539,
    kReactTurnBack = 567,
    kReactWalkBack = 553,
    kReactDodgeStep = 122,
    kReactDodgeFaded = 132,
};

// These kinds are held to strength 4. Only strength 5 leads into the get-up states, so they are
// never knocked down.
bool ReactIsSturdyKind(int32_t kind) { return kind == 11 || kind == 23 || kind == 39 || kind == 51; }

// r <= 0.75 of one draw: a knock-down, else strength 4.
int32_t ReactDrawHeavyStrength() {
    // The draw is scaled to 0..1, so about three impacts in four give 5 and the rest give 4.
    const float r = float(Random15()) / 32767.0f;
    return r <= 0.75f ? 5 : 4;
}

// Accepts a null human, so callers can test placement before they check the owner.
bool ReactHasPlacement(Human* h) { return h != nullptr && h->HasPlacementRecord() != 0; }

// The unit vector (height removed) from the owner to the object's holder, (0, 0, 1) when it has no length.
EntityVec4 ReactDirectionToHolder(Human* owner, Entity* holder) {
    EntityVec4 u{0, 0, 1, 0};
    // A missing holder also yields +Z, so the impact heading is still defined.
    if (holder == nullptr) return u;
    const EntityVec4 a = ReactPositionOf(owner), b = ReactPositionOf(holder);
    const float dx = b.x - a.x, dz = b.z - a.z, len = ReactHorizontalLength(dx, dz);
    if (len > 0.0f) u = EntityVec4{dx / len, 0, dz / len, 0};
    return u;
}

// The get-up (on the first call) or the turn motion of the get-up table.
int32_t ReactGetUpMotion(int32_t side, int32_t column) { return kReactGetUpTable[side <= 1 ? 0 : 1][column]; }

// The signed turn that would face the owner toward startPoint. Cutting the difference to 16 bits
// and reading it as signed picks the shorter way round: a target of 0x1000 seen from 0xF000 gives
// 0x2000, not -0xE000.
int32_t ReactTurnNeeded(Human* owner, const EntityVec4& startPoint) {
    const EntityVec4 p = ReactPositionOf(owner);
    const int32_t toStart = ReactHeadingOf(startPoint.x - p.x, startPoint.z - p.z);
    return int32_t(int16_t(uint16_t(toStart - owner->GetAngle())));
}

// Height is ignored, so two bodies above one another count as being at the same place.
float ReactHorizontalDistance(Entity* a, Entity* b) {
    const EntityVec4 p = ReactPositionOf(a), q = ReactPositionOf(b);
    return ReactHorizontalLength(p.x - q.x, p.z - q.z);
}

}  // namespace

// Maps the impact heading, relative to the owner's, to a column 0 to 3 of the motion table. The
// unsigned 16-bit cut keeps the quotient within 0..3 for negative differences too: 0x5000 is
// quarter 1 and gives 2, while -0x1000 becomes 0xF000, quarter 3, and gives 0.
int32_t ReactSideIndex(int32_t impactHeading, int32_t ownerHeading) {
    const uint32_t q = uint32_t(uint16_t(impactHeading - ownerHeading)) / 0x4000u;
    return 3 - int32_t(q);
}

// Columns 1 to 3 of the get-up table, column 0 being the get-up itself. A turn short of a quarter
// either way takes 1; past that test, the comparison only separates the sign, so -0x5000 takes 2
// and 0x5000 takes 3.
int32_t ReactTurnColumn(int32_t turnNeeded) {
    if (std::abs(turnNeeded) <= 0x3FFF) return 1;
    return turnNeeded < 0x4000 ? 2 : 3;
}

// ---- AIChip_Collide

void AIChip_Collide::Begin(Entity* bumper, float pushDistance, int32_t strength, int32_t byWorldObject) {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    // Read before any reaction is queued, because Exit queues this motion again.
    m_savedMotion = body.CurrentMotion(owner);
    m_bumper.reset(bumper);
    m_pushDistance = pushDistance;
    m_strength = strength;
    m_byWorldObject = byWorldObject;
    body.SetCollisionOn(owner, true);
    body.ClearCollisionHoldBit(owner);
    const int32_t kind = body.CharacterKind(owner);
    const uint32_t walker = owner != nullptr ? owner->m_statusWord : 0;
    if (byWorldObject != 0) {
        // The caller's strength is dropped for a world object. The checks below run from weakest
        // to strongest claim, the last one that applies winning: a placed kWalkerNoSeat walker
        // ends at 1 whatever was drawn.
        m_strength = ReactDrawHeavyStrength();
        if (ReactIsSturdyKind(kind)) m_strength = 4;
        if (ReactHasPlacement(owner) && (walker & kWalkerNoSeat) != 0) m_strength = 1;
    } else {
        // Sampled at the moment of the bump, since Update reads the gait later and the bumper may
        // have slowed down by then.
        m_bumperHadFastGait = body.LocomotionKind(bumper, 7) ? 1 : 0;
        if (ReactHasPlacement(owner)) {
            // Bump resistance 1-5 caps the strength at 4, 3, 2, 1 and 0.
            const int32_t resistance = body.BumpResistance(owner);
            // A resistance of 2 turns strength 5 into 3 and leaves 2 alone. A resistance of 5
            // gives 0, which makes Update push the owner aside without a reaction motion.
            if (resistance >= 1 && resistance <= 5 && m_strength > 5 - resistance) m_strength = 5 - resistance;
        }
        if (ReactIsSturdyKind(kind) && m_strength > 4) m_strength = 4;
        if ((walker & (kWalkerPairLeader | kWalkerPairFollower)) != 0 && m_strength > 3) m_strength = 3;
        // This replaces the strength instead of capping it, so it must come after the caps above:
        // a bump of 4 becomes 0, or 1 while the player is in that motion. Without a player the
        // capped value stands.
        if (ReactHasPlacement(owner) && (walker & kWalkerNoSeat) != 0 && body.Player() != nullptr)
            m_strength = body.PlayerMotion() == 663 ? 1 : 0;
        if (body.SharedModeWord() == 1 && m_strength > 3) m_strength = 3;
    }
    // Where the owner stood when hit. A knock-down can carry the body away, and the turn after the
    // get-up faces this point.
    m_startPoint = ReactPositionOf(owner);
    // Marks the walker as held until Exit clears the bit.
    if (owner != nullptr) owner->m_statusWord |= kWalkerHeldByChip;
    body.SetCollisionOn(owner, true);
    body.SetCollisionGroup(owner, kReactCollisionGroup);
    m_chipListWasBusy = ReactEnterCalmList(owner) ? 1 : 0;
}

// Finds where the fighter's path meets a circle around the owner, as an offset from the owner. The
// path is a segment that starts 10 units behind the fighter, along its facing, and ends at the
// fighter. Height differences between the two are left out. The contact is written only when the
// result is true.
bool AIChip_Collide::FindContact(Entity* fighter, EntityVec4* contact) const {
    if (fighter == nullptr || m_owner == nullptr) return false;
    const EntityVec4 f = ReactPositionOf(fighter), o = ReactPositionOf(m_owner);
    const EntityVec4 facing = fighter->GetHeadingDir0();
    const float px = f.x - o.x, pz = f.z - o.z;
    const float vx = 10.0f * facing.x, vy = 10.0f * facing.y, vz = 10.0f * facing.z;
    const float rx = px - vx, ry = -vy, rz = pz - vz;
    const float vv = vx * vx + vy * vy + vz * vz;
    // A facing without length gives no path, and both divisions below need vv above zero.
    if (vv <= 0.0f) return false;
    const float b = rx * vx + ry * vy + rz * vz;
    const float rr = rx * rx + ry * ry + rz * rz;
    // The discriminant of |r + t*v|^2 = 2 * m_pushDistance, with the factors of 2 cancelled. With
    // a push distance of 0.5 and a fighter at z = -1 facing +Z: r.z = -11, b = -110, vv = 100, rr
    // = 121, so h = 12100 - 12000 = 100, t1 = 1 and the contact is (0, 0, -1).
    const float h = b * b - (rr - 2.0f * m_pushDistance) * vv;
    // A negative value means that the line passes the circle without touching it.
    if (h < 0.0f) return false;
    float t1, t2;
    if (h == 0.0f) {
        t1 = -b / vv;
        t2 = 1.1754944e-38f;
    } else {
        const float root = std::sqrt(h);
        t1 = (-b - root) / vv;
        t2 = (root - b) / vv;
    }
    if (t1 < 0.0f && t2 > 1.0f) return false;
    *contact = EntityVec4{rx + t1 * vx, ry + t1 * vy, rz + t1 * vz, 0};
    return true;
}

// Runs one step of the reaction. A case that returns ends the step; a case that breaks goes on to
// the glare decision after the switch.
int32_t AIChip_Collide::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    switch (State()) {
    case kAIChipStateBegin:
    case kReactWaitBumper: {
        // With no bumper left, the player takes its place and the step is tried again on the next
        // update; without a player either, the chip keeps waiting here.
        if (!m_bumper) {
            m_bumper.reset(body.Player());
            SetState(kReactWaitBumper);
            return kAIChipRunning;
        }
        if (m_strength == 0) {
            // The state is changed before the nested call, so the push starts in this same update
            // and the call does not come back to this case.
            SetState(kReactPushOnly);
            return Update();
        }
        EntityVec4 u;
        Entity* bumper = m_bumper.get();
        if (m_byWorldObject != 0) {
            bool listed = false;
            Entity* holder = body.ArmsHolder(bumper, &listed);
            if (!listed) return kAIChipDone;
            u = ReactDirectionToHolder(owner, holder);
        } else if (!FindContact(bumper, &u)) {
            return kAIChipDone;
        }
        // u points from the owner toward the source in both branches, so its negation is the
        // direction in which the blow travels.
        m_impactHeading = ReactHeadingOf(-u.x, -u.z);
        m_sideIndex = ReactSideIndex(m_impactHeading, owner->GetAngle());
        int32_t s = m_strength;
        if (m_byWorldObject == 0) {
            // A bumper that was fast at the start, or passes test 5 now, keeps full strength; one
            // that passes only test 4 loses 1, any other loses 2.
            if (m_bumperHadFastGait == 0 && !body.LocomotionKind(bumper, 5))
                s -= body.LocomotionKind(bumper, 4) ? 1 : 2;
            const float len = ReactHorizontalLength(u.x, u.z);
            const EntityVec4 facing = bumper->GetHeadingDir0();
            // The cosine between the bumper's facing and the direction to the owner, 1 being dead
            // centre. A glancing bump costs more: strength 5 with test 4 and a cosine of 0.97
            // becomes 5 - 1 - 1 = 3. A zero-length contact counts as dead centre.
            const float a = len > 0.0f ? -(facing.x * u.x + facing.z * u.z) / len : 1.0f;
            if (a < 0.95f) s -= 2;
            else if (a < 0.995f) s -= 1;
        }
        // The deductions can take the strength below zero, and this value indexes the motion and
        // vibration tables, so it is held to 1..5. m_strength itself stays unchanged for the later
        // tests against 0.
        m_strengthUsed = s < 2 ? 1 : (s > 5 ? 5 : s);
        const int32_t motion = kReactMotionTable[m_strengthUsed][m_sideIndex];
        const int32_t queued = body.QueueSetMotion(owner, motion, false);
        // -1 means that nothing was queued, so the previous command id is kept.
        if (queued >= 0) m_motionCommand = queued;
        // The voice goes with the reaction motion: a set without it stays silent too.
        const bool hasMotion = body.HasSetMotion(owner, motion);
        if (m_byWorldObject == 0) {
            const bool byPlayer = bumper == body.Player();
            if (byPlayer) body.RequestVibration(kReactVibrationPattern[m_strengthUsed]);
            if (hasMotion) body.PlayBumpVoice(owner, m_strengthUsed);
            if (byPlayer && m_strengthUsed == 5) body.CountKnockDown();
        }
        SetState(kReactPlayOut);
        return kAIChipRunning;
    }
    case kReactPushOnly: {
        Entity* bumper = m_bumper.get();
        if (bumper == nullptr) return kAIChipDone;
        const EntityVec4 o = ReactPositionOf(owner), b = ReactPositionOf(bumper);
        const float dx = o.x - b.x, dz = o.z - b.z, z = ReactHorizontalLength(dx, dz);
        // Ends once the bumper is farther off than the push distance. The lower bound also
        // protects the division by z when both stand on the same spot.
        if (z < kReactEpsilon || z > m_pushDistance) return kAIChipDone;
        // Scales the offset so that the gap becomes exactly the push distance: with 1.0 and an
        // offset of (0.3, 0.4), z is 0.5, k is 1 and the owner moves by (0.3, 0.4) to a distance
        // of 1.0.
        const float k = (m_pushDistance - z) / z;
        body.Displace(owner, EntityVec4{dx * k, 0, dz * k, 0});
        return kAIChipRunning;
    }
    case kReactPlayOut: {
        Entity* bumper = m_bumper.get();
        // A bumper on the very same spot cuts the wait short, even though the motion is still
        // playing.
        const bool onTop = bumper != nullptr && ReactHorizontalDistance(owner, bumper) < kReactEpsilon;
        if (!onTop && !body.MotionEnded(owner)) return kAIChipRunning;
        if (m_strengthUsed != 5) break;
        m_getUpCommand = body.QueueSetMotion(owner, ReactGetUpMotion(m_sideIndex, 0), false);
        SetState(kReactGetUp);
        return kAIChipRunning;
    }
    case kReactGetUp:
        // While the get-up is still queued, the end bits can belong to the motion before it, so
        // the end counts only once the command has left state 0. The turn and glare waits follow
        // the same rule.
        if (body.CommandState(owner, m_getUpCommand) == 0 || !body.MotionEnded(owner)) return kAIChipRunning;
        // The turn is measured only now, after the body has stopped moving, so that it fits where
        // the walker actually got up.
        m_turnCommand = body.QueueSetMotion(
            owner, ReactGetUpMotion(m_sideIndex, ReactTurnColumn(ReactTurnNeeded(owner, m_startPoint))), false);
        SetState(kReactTurnWait);
        return kAIChipRunning;
    case kReactTurnWait:
        if (body.CommandState(owner, m_turnCommand) == 0 || !body.MotionEnded(owner)) return kAIChipRunning;
        break;
    case kReactGlareWait:
        m_motionCommand = body.QueueSetMotion(owner, kReactGlareMotion, false);
        SetState(kReactGlarePlay);
        return kAIChipRunning;
    case kReactGlarePlay:
        return body.CommandState(owner, m_motionCommand) != 0 && body.MotionEnded(owner) ? kAIChipDone
                                                                                          : kAIChipRunning;
    default:
        return kAIChipDone;
    }
    // Finish: only some kinds glare back, one bump in ten, and never plain idle walkers.
    const uint32_t walker = owner->m_statusWord;
    if ((ReactHasPlacement(owner) && (walker & kWalkerNoSeat) != 0) || (walker & kWalkerReactionImmune) != 0 ||
        m_strength == 0)
        return kAIChipDone;
    const int32_t kind = body.CharacterKind(owner);
    if (kind != 41 && kind != 13) return kAIChipDone;
    if (Random15() % 10 != 0) return kAIChipDone;
    // The behaviour this reaction was pushed over is the walker's own root.
    AIChip* root = GetRootAIChip(owner);
    // When this chip is itself the root, the chip behind it stands for the walker's behaviour.
    if (root == this) root = m_next;
    // A walker without a placement record, or with no other chip, may glare. A placed one needs
    // both a placed chip other than "Idle" and a root whose kind is not 0.
    const bool glare = !ReactHasPlacement(owner) || root == nullptr ||
                       (!body.PlacedChipIsIdle(owner) && root->m_kind != 0);
    if (!glare) return kAIChipDone;
    auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn());
    if (turn == nullptr) return kAIChipDone;
    // The turn toward the player is put in front of this chip, which picks up at kReactGlareWait
    // and queues the glare when it next updates.
    turn->BeginToEntity(body.Player(), 0);
    ReactPushFront(this, turn);
    SetState(kReactGlareWait);
    return kAIChipRunning;
}

void AIChip_Collide::Exit() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    Human::UpdateSpatialKey(owner);
    ReactLeaveCalmList(owner, m_chipListWasBusy != 0);
    // Undoes the collision group that Begin set.
    body.ResetModuleCollision(owner);
    if (owner != nullptr) owner->m_statusWord &= ~kWalkerHeldByChip;
    // Strength 0 only pushed the body and queued no motion, so there is nothing to replace.
    // Otherwise the saved motion is forced and cuts into whatever part of the reaction is still
    // playing.
    if (m_strength != 0) m_motionCommand = body.QueueMotion(owner, m_savedMotion, true);
}

// ---- AIChip_ReactToAttack

void AIChip_ReactToAttack::Begin(Entity* attacker, float pushDistance, int32_t strength, int32_t returnAfter) {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    m_savedMotion = body.CurrentMotion(owner);
    // Must come before the collision calls below, or the record would hold this chip's own
    // settings and Exit would restore those.
    body.SaveCollision(owner, &m_savedCollision);
    m_attacker.reset(attacker);
    m_pushDistance = pushDistance;
    m_strength = strength;
    m_returnAfter = returnAfter;
    // Remember whether the collision was off before this chip switches it on.
    const bool wasOff = !body.CollisionOn(owner);
    body.SetCollisionOn(owner, true);
    body.ClearCollisionHoldBit(owner);
    // Replaces the strength stored above, so an attack reacts with 4 or 5 whatever the caller
    // passed.
    m_strength = ReactDrawHeavyStrength();
    if (ReactIsSturdyKind(body.CharacterKind(owner))) m_strength = 4;
    m_startPoint = ReactPositionOf(owner);
    // Kept for the last state, which turns the walker back to this heading after the walk home.
    m_startHeading = owner != nullptr ? owner->GetAngle() : 0;
    if (owner != nullptr) owner->m_statusWord |= kWalkerHeldByChip;
    if (wasOff) {
        m_collisionWasOff = 1;
        body.SetupCollision(owner, 7, 0.1f, kReactCollisionGroup, true);
        // The mask is the owner's own id, or 0 without an owner.
        body.SetCollisionMask(owner, owner != nullptr ? owner->GetId() : 0);
    }
    m_chipListWasBusy = ReactEnterCalmList(owner) ? 1 : 0;
}

int32_t AIChip_ReactToAttack::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    switch (State()) {
    case kAIChipStateBegin:
    case kReactWaitBumper: {
        if (!m_attacker) {
            m_attacker.reset(body.Player());
            SetState(kReactWaitBumper);
            return kAIChipRunning;
        }
        bool listed = false;
        // The attacker is looked up as an object held by the arms-dispose action. The blow is
        // taken to come from its holder, and an object the action does not list ends the chip.
        Entity* holder = body.ArmsHolder(m_attacker.get(), &listed);
        if (!listed) return kAIChipDone;
        const EntityVec4 u = ReactDirectionToHolder(owner, holder);
        m_impactHeading = ReactHeadingOf(-u.x, -u.z);
        m_sideIndex = ReactSideIndex(m_impactHeading, owner->GetAngle());
        m_strengthUsed = m_strength < 1 ? 1 : (m_strength > 5 ? 5 : m_strength);
        const int32_t motion = kReactMotionTable[m_strengthUsed][m_sideIndex];
        const int32_t queued = body.QueueSetMotion(owner, motion, false);
        if (queued >= 0) m_motionCommand = queued;
        SetState(kReactPlayOut);
        return kAIChipRunning;
    }
    case kReactPlayOut: {
        Entity* attacker = m_attacker.get();
        const bool onTop = attacker != nullptr && ReactHorizontalDistance(owner, attacker) < kReactEpsilon;
        if (!onTop && !body.MotionEnded(owner)) return kAIChipRunning;
        if (m_strengthUsed == 5) {
            m_getUpCommand = body.QueueSetMotion(owner, ReactGetUpMotion(m_sideIndex, 0), false);
            SetState(kReactGetUp);
            return kAIChipRunning;
        }
        // Only strength 5 has to get up first; a lighter hit goes on to the look back within this
        // update.
        SetState(kReactLookBack);
        return Update();
    }
    case kReactGetUp:
        if (body.CommandState(owner, m_getUpCommand) == 0 || !body.MotionEnded(owner)) return kAIChipRunning;
        m_turnCommand = body.QueueSetMotion(
            owner, ReactGetUpMotion(m_sideIndex, ReactTurnColumn(ReactTurnNeeded(owner, m_startPoint))), false);
        SetState(kReactTurnWait);
        return kAIChipRunning;
    case kReactTurnWait:
        if (body.CommandState(owner, m_turnCommand) == 0 || !body.MotionEnded(owner)) return kAIChipRunning;
        SetState(kReactLookBack);
        return Update();
    case kReactLookBack:
        // The look child is optional: if the attacker has gone or no chip could be created, the
        // glare motion still plays.
        if (Entity* attacker = m_attacker.get()) {
            if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
                look->Begin(attacker);
                ReactStartChild(look, nullptr);
            }
        }
        m_motionCommand = body.QueueSetMotion(owner, kReactGlareMotion, false);
        SetState(kReactFace);
        return kAIChipRunning;
    case kReactFace: {
        Entity* attacker = m_attacker.get();
        if (attacker != nullptr && !body.MotionEnded(owner)) {
            const EntityVec4 o = ReactPositionOf(owner), a = ReactPositionOf(attacker);
            int32_t d = int32_t(int16_t(uint16_t(ReactHeadingOf(a.x - o.x, a.z - o.z) - owner->GetAngle())));
            // Limits each update to one turn step either way, so the walker swings round gradually
            // while the glare plays. A smaller remainder is applied whole.
            d = d > kReactTurnStep ? kReactTurnStep : (d < -kReactTurnStep ? -kReactTurnStep : d);
            body.AddHeading(owner, d);
            return kAIChipRunning;
        }
        if (attacker != nullptr || body.MotionEnded(owner)) {
            // Without the return flag the walker stays where the reaction left it.
            if (m_returnAfter == 0) return kAIChipDone;
            AimParams params = AimParamsTo(m_startPoint);
            // Coming within 0.3 of the start point is enough to end the walk.
            params.arrivalRadius = 0.3f;
            params.walkValueA = 1;
            if (auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos())) {
                walk->BeginDefault(params, nullptr);
                ReactStartChild(walk, &m_walkHandle);
            }
            SetState(kReactWalkBack);
            return kAIChipRunning;
        }
        return kAIChipRunning;
    }
    case kReactWalkBack:
        // A result up to kAIChipDelayed means that the walk is still going. If the walk chip could
        // not be created, the handle has no chip and the turn back begins at once.
        if (m_walkHandle.chip != nullptr && m_walkHandle.result <= kAIChipDelayed) return kAIChipRunning;
        SetState(kReactTurnBack);
        [[fallthrough]];
    case kReactTurnBack: {
        int32_t d = int32_t(int16_t(uint16_t(m_startHeading - owner->GetAngle())));
        // The heading needs only to be within the tolerance, so the walker may end slightly off
        // its first heading.
        if (std::abs(d) < kReactTurnBackDone) return kAIChipDone;
        d = d > kReactTurnStep ? kReactTurnStep : (d < -kReactTurnStep ? -kReactTurnStep : d);
        body.AddHeading(owner, d);
        return kAIChipRunning;
    }
    default:
        return kAIChipDone;
    }
}

void AIChip_ReactToAttack::Exit() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    Human::UpdateSpatialKey(owner);
    ReactLeaveCalmList(owner, m_chipListWasBusy != 0);
    // Begin switched the collision on even where it had been off, so the switch goes back first
    // and then the settings from the record.
    if (m_collisionWasOff != 0) body.SetCollisionOn(owner, false);
    body.RestoreCollision(owner, m_savedCollision);
    if (owner != nullptr) owner->m_statusWord &= ~kWalkerHeldByChip;
    if (m_strength != 0) m_motionCommand = body.QueueMotion(owner, m_savedMotion, true);
}

// ---- AIChip_Dodge

void AIChip_Dodge::Begin(Entity* cause, int32_t left) {
    ReactBody& body = GetReactBody();
    m_cause.reset(cause);
    // The side is settled here, as an action-set entry that Update queues later.
    m_dodgeMotion = left != 0 ? kReactLeftDodge : kReactRightDodge;
    // With the second layer active, a marker is stored in place of a motion id, and Exit then
    // queues the standing entry of the action set.
    m_restoreMotion = body.SecondLayerActive(m_owner) ? kReactRestoreStanding : body.CurrentMotion(m_owner);
    body.SetCollisionOn(m_owner, true);
    body.SetCollisionGroup(m_owner, kReactCollisionGroup);
    m_chipListWasBusy = ReactEnterCalmList(m_owner) ? 1 : 0;
}

int32_t AIChip_Dodge::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    if (State() == kAIChipStateBegin) {
        if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
            look->Begin(m_cause.get());
            ReactStartChild(look, nullptr);
        }
        const int32_t queued = body.QueueSetMotion(owner, m_dodgeMotion, false);
        if (queued >= 0) m_motionCommand = queued;
        SetState(kReactDodgeStep);
        // Returns before the end test below, so that test first runs on a later update than the
        // one that queued the dodge.
        return kAIChipRunning;
    }
    // A walker caught inside a conversation's cut area fades out and is hidden, once.
    if (State() == kReactDodgeStep && body.ConversationActive() &&
        owner->m_managerLinks.links[0].list_number() == eWandererWalkers && body.InCutArea(owner)) {
        if (auto* fade = static_cast<AIChip_FadeOut*>(CreateAIChipFadeOut())) {
            fade->Begin(0.1f, 1);
            ReactPushFront(this, fade);
        }
        // Leaving kReactDodgeStep is what keeps the fade from being pushed again, and it happens
        // even if no fade chip could be created.
        SetState(kReactDodgeFaded);
    }
    return body.MotionEnded(owner) ? kAIChipDone : kAIChipRunning;
}

void AIChip_Dodge::Exit() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    Human::UpdateSpatialKey(owner);
    ReactLeaveCalmList(owner, m_chipListWasBusy != 0);
    body.ResetModuleCollision(owner);
    // The two branches take different numbers: the marker leads to an action-set entry, anything
    // else is a motion id that can be queued directly.
    if (m_restoreMotion == kReactRestoreStanding) {
        // Standing again cuts in at once, like the motion it replaces.
        const int32_t queued = body.QueueSetMotion(owner, kReactStandMotion, true);
        if (queued >= 0) m_motionCommand = queued;
    } else {
        m_motionCommand = body.QueueMotion(owner, m_restoreMotion, true);
    }
}

// A new chip needs its Begin before the first Update, since Begin fills in the source, the motion
// to return to and the other values that Update and Exit read.
AIChip* CreateAIChipCollide() { return CreateAIChipOfKind<AIChip_Collide>(AIChip_Collide::kKind); }
AIChip* CreateAIChipReactToAttack() { return CreateAIChipOfKind<AIChip_ReactToAttack>(AIChip_ReactToAttack::kKind); }
AIChip* CreateAIChipDodge() { return CreateAIChipOfKind<AIChip_Dodge>(AIChip_Dodge::kKind); }
