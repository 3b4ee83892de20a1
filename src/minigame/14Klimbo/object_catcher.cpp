/*
 * Moves one target point per claw through the states of a grab and lets the physics bodies chase
 * it. Update runs once a frame: it reads the contacts left by the last physics step, shifts the
 * point, chooses a grip mode and raises the arrived flag. ApplyToBodies then runs in each physics
 * step, where it keeps the point in bounds, drags the anchors to it and turns the grip mode into
 * motor torque and friction. Build must have made the bodies first, though missing ones are
 * skipped.
 */
#include "src/minigame/14Klimbo/object_catcher.h"

#include <algorithm>
#include <cmath>

#include "src/minigame/14Klimbo/bux/bux_constraint.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/bux/bux_organizer.h"
#include "src/minigame/14Klimbo/bux/bux_scene.h"
#include "src/minigame/14Klimbo/organizer.h"

namespace mg_ufo {

namespace {

using bux::vec4;

// The three speeds are multiplied by dt, so they are units per second: at 60 frames a second a
// carry moves at most 0.2 / 60, about 0.0033, a frame.
constexpr float kCarrySpeed = 0.2f;
constexpr float kMoveSpeed = 0.15f;
constexpr float kLowerSpeed = 0.1f;
constexpr float kTop = 1.8f;
constexpr float kFloorY = 1.215f;
constexpr float kMotor = 0.975f;
constexpr float kHingeLimit = 0.0872665f;
constexpr int32_t kCounterMax = 30;
constexpr uint32_t kClawPartFlag = 0x4000;
constexpr uint32_t kCarriageFlag = 0x40;

const vec4 kLower[2] = {{-0.62f, 1.0783f, -0.1481f, 0.0f}, {0.22f, 1.0783f, -0.1481f, 0.0f}};
const vec4 kUpper[2] = {{-0.23f, 1.8216f, 0.40346f, 0.0f}, {0.61f, 1.8216f, 0.40346f, 0.0f}};
const vec4 kHome[2] = {{-0.62f, 1.8f, 0.40346f, 0.0f}, {0.62f, 1.8f, 0.40346f, 0.0f}};
// The three points do not lie on one line, so pinning them fixes the carriage's rotation as well
// as its place.
const vec4 kAnchorOffsets[3] = {{0.0f, -0.1f, 0.0f, 0.0f}, {0.0f, 0.05f, -0.05f, 0.0f}, {0.0f, 0.05f, 0.05f, 0.0f}};

// Chute targets by prize set; NaN keeps the claw's own coordinate.
constexpr float kKeep = NAN;
// One x for each machine and a z that both share.
struct Chute {
    float x[2];
    float z;
};
const Chute kChutes[8] = {
    {{-0.66f, 0.22f}, 0.36496f},      {{kKeep, kKeep}, 0.36496f},    {{-0.41843f, 0.41843f}, 0.13094f},
    {{-0.66f, 0.18f}, kKeep},         {{-0.41843f, 0.41843f}, 0.13094f}, {{kKeep, kKeep}, 0.13094f},
    {{-0.66f, 0.22f}, 0.36496f},      {{-0.66f, 0.18f}, 0.36496f},
};

float ImpulseSum(const bux::node* n) { return n != nullptr ? n->impulse_sum : 0.0f; }
float SupportSum(const bux::node* n) { return n != nullptr ? n->support_sum : 0.0f; }

void SetCollision(bux::node* n, bool off) {
    if (n == nullptr) return;
    if (off) n->flags |= bux::kNoCollision;
    else n->flags &= ~bux::kNoCollision;
}

bux::node* MakePart(bux::organizer& bodies, bux::scene& world, uint32_t slot) {
    auto* n = dynamic_cast<bux::node*>(bodies.instantiate(2));
    if (n == nullptr) return nullptr;
    bodies.bind_blueprint(n, slot);
    world.add_node(n);
    return n;
}

}  // namespace

// The machine index, bounds, bodies and constraints are left as they are; only the motion and grip
// state starts over.
void object_catcher::Reset() {
    position = vec4{};
    state = ClawState::None;
    timeInState = 0.0f;
    gripMode = GripMode::Relax;
    gripModeOnce = GripMode::None;
    grip = 0.0f;
    contactCounter = 0;
    prizeContacts = 0;
    flags = 0;
}

// Any index other than 1 takes the bounds of machine 0, as do the other lookups by machine here.
void object_catcher::SetMachine(int32_t index, organizer* owner) {
    machine = index;
    game = owner;
    lower = kLower[machine == 1 ? 1 : 0];
    upper = kUpper[machine == 1 ? 1 : 0];
}

vec4 object_catcher::Home() const { return kHome[machine == 1 ? 1 : 0]; }

vec4 object_catcher::ChuteTarget() const {
    const int32_t set = game != nullptr ? game->prizeSet[machine == 1 ? 1 : 0] : 0;
    // Sets 0 to 6 have their own row and anything else falls to row 7. Set 0 on machine 0 gives x
    // -0.66 and z 0.36496, while set 1 keeps the claw's x and moves it in depth only.
    const Chute& c = kChutes[set >= 0 && set <= 6 ? set : 7];
    const float x = c.x[machine == 1 ? 1 : 0];
    return vec4{std::isnan(x) ? position.x : x, kTop, std::isnan(c.z) ? position.z : c.z, position.w};
}

void object_catcher::Build(bux::organizer& bodies, bux::scene& world, const vec4& start, const vec4& /*unused*/) {
    SetStateRaw(ClawState::Idle);
    SetPosition(start);
    const int32_t m = machine == 1 ? 1 : 0;
    lower = kLower[m];
    upper = kUpper[m];
    carriage = MakePart(bodies, world, kClawCarriageSlot);
    hub = MakePart(bodies, world, kClawHubSlot);
    leftArm = MakePart(bodies, world, kClawArmSlot);
    rightArm = MakePart(bodies, world, kClawArmSlot);
    for (bux::node* n : {hub, leftArm, rightArm})
        if (n != nullptr) n->flags |= bux::kWaker;
    const vec4 p = bux::xyz(start);
    struct Pose {
        bux::node* body;
        vec4 at;
        vec4 q;
    };
    // The hub starts 0.2 below the carriage and the arms 0.31 below, 0.08 to either side. Both
    // arms use the same blueprint, so the right one is turned half a circle about y to mirror the
    // left.
    const Pose poses[4] = {
        {carriage, p, bux::quat_identity()},
        {hub, p + vec4{0.0f, -0.2f, 0.0f, 0.0f}, bux::quat_identity()},
        {leftArm, p + vec4{-0.08f, -0.31f, 0.0f, 0.0f}, bux::quat_identity()},
        {rightArm, p + vec4{0.08f, -0.31f, 0.0f, 0.0f}, vec4{0.0f, 1.0f, 0.0f, 0.0f}},
    };
    for (const Pose& pose : poses) {
        if (pose.body == nullptr) continue;
        // Placing at the origin takes the mass properties from the blueprint; the pose is set below.
        pose.body->place(bux::zero4(), bux::quat_identity());
        pose.body->flags |= kClawPartFlag;
        pose.body->position = pose.at;
        pose.body->orientation = pose.q;
        pose.body->linear_velocity = bux::zero4();
        pose.body->angular_velocity = bux::zero4();
        pose.body->stale = 1;
    }
    if (carriage != nullptr) carriage->flags |= bux::kNoCollision | kCarriageFlag;

    for (int32_t i = 0; i < 3; ++i) {
        anchors[i] = static_cast<bux::constraint_anchor_point*>(bodies.create_constraint(bux::kConstraintAnchorPoint));
        if (anchors[i] == nullptr) continue;
        anchors[i]->body = carriage;
        // The world point and the carriage's local point name the same spot, since the carriage
        // starts at p without rotation. The anchors therefore begin with no pull.
        anchors[i]->anchor_point = p + kAnchorOffsets[i];
        anchors[i]->local_point = kAnchorOffsets[i];
    }
    // Leaves setup() to the caller, because the carriage hinge still needs its limits written
    // before it.
    auto hinge = [&](bux::node* a, bux::node* b, const vec4& pivot, const vec4& axis) {
        auto* h = static_cast<bux::constraint_hinge_single*>(bodies.create_constraint(bux::kConstraintHingeSingle));
        if (h == nullptr) return h;
        h->body_a = a;
        h->body_b = b;
        h->pivot = pivot;
        h->axis = axis;
        return h;
    };
    carriageHinge = hinge(carriage, hub, vec4{0.0f, -0.1f, 0.0f, 0.0f}, vec4{0.0f, 0.0f, -1.0f, 0.0f});
    if (carriageHinge != nullptr) {
        carriageHinge->lower = -kHingeLimit;
        carriageHinge->upper = kHingeLimit;
        carriageHinge->setup();
    }
    // The arm axes point opposite ways along z, so one motor sign swings both arms outwards or
    // both inwards.
    leftArmHinge = hinge(hub, leftArm, vec4{-0.08f, 0.0f, 0.0f, 0.0f}, vec4{0.0f, 0.0f, 1.0f, 0.0f});
    if (leftArmHinge != nullptr) leftArmHinge->setup();
    rightArmHinge = hinge(hub, rightArm, vec4{0.08f, 0.0f, 0.0f, 0.0f}, vec4{0.0f, 0.0f, -1.0f, 0.0f});
    if (rightArmHinge != nullptr) rightArmHinge->setup();
    for (bux::constraint* c : {static_cast<bux::constraint*>(anchors[0]), static_cast<bux::constraint*>(anchors[1]),
                               static_cast<bux::constraint*>(anchors[2]), static_cast<bux::constraint*>(carriageHinge),
                               static_cast<bux::constraint*>(leftArmHinge), static_cast<bux::constraint*>(rightArmHinge)})
        if (c != nullptr) world.add_constraint(c);
}

// Support on the hub is not counted, only its impulse; for the arms either one is enough.
bool object_catcher::HasContactImpulse() const {
    return ImpulseSum(hub) != 0.0f || ImpulseSum(leftArm) != 0.0f || ImpulseSum(rightArm) != 0.0f ||
           SupportSum(leftArm) != 0.0f || SupportSum(rightArm) != 0.0f;
}

void object_catcher::MoveTowards(const vec4& target, float dt) {
    const vec4 to = bux::xyz(target - position);
    const float d = bux::length3(to);
    // Returning here also keeps the division by d below from meeting zero.
    if (d <= 1e-6f) {
        SetArrived();
        return;
    }
    const float step = std::min(d, kCarrySpeed * dt);
    position = position + to * (step / d);
    const vec4 rest = bux::xyz(target - position);
    // The limit applies to the squared distance, so arrival comes at about 0.032 from the target.
    // CarryToChute stops there, while ReturnHome goes on closing the gap in later frames.
    if (bux::dot(rest, rest) < 0.001f) SetArrived();
}

void object_catcher::Update(float dt) {
    prizeContacts = int32_t((leftArm != nullptr ? leftArm->hit_count : 0) + (rightArm != nullptr ? rightArm->hit_count : 0));
    const int32_t m = machine == 1 ? 1 : 0;
    switch (state) {
        case ClawState::ReturnHome:
            gripMode = GripMode::Relax;
            MoveTowards(Home(), dt);
            break;
        case ClawState::MoveSideways:
            gripMode = GripMode::Relax;
            if (!IsArrived()) {
                // Machine 0 travels right towards its upper x and machine 1 left towards its lower
                // x, so both head for the middle of the booth from their homes.
                position.x += (m == 0 ? kMoveSpeed : -kMoveSpeed) * dt;
                const float stop = m == 0 ? upper.x : lower.x;
                if (std::fabs(position.x - stop) <= 0.001f) SetArrived();
            }
            break;
        case ClawState::MoveDepth:
            gripMode = GripMode::Relax;
            if (!IsArrived()) {
                position.z -= kMoveSpeed * dt;
                if (std::fabs(position.z - lower.z) <= 0.001f) SetArrived();
            }
            // Forgets older contacts before the claw goes down: the update after the switch turns
            // this 1 into 0 without a touch, or into 4 with one.
            contactCounter = 1;
            break;
        case ClawState::Open:
            gripMode = GripMode::OpenArms;
            SetArrived();
            break;
        case ClawState::Lower: {
            gripMode = GripMode::OpenArms;
            if (!IsArrived()) {
                float dx = 0.0f, dz = 0.0f;
                if (hub != nullptr) {
                    dx = position.x - hub->position.x;
                    dz = position.z - hub->position.z;
                }
                // The descent ends at the floor height, on a firm enough contact, or when the hub
                // trails the point by more than 0.1 sideways (0.01 squared), which means something
                // is pushing it aside.
                if (position.y < kFloorY || ImpulseSum(hub) > 0.06f || ImpulseSum(leftArm) > 0.2f ||
                    ImpulseSum(rightArm) > 0.2f || SupportSum(leftArm) > 0.02f || SupportSum(rightArm) > 0.02f ||
                    dx * dx + dz * dz > 0.01f)
                    SetArrived();
            }
            // Tested again because the check above may just have ended the descent, and the point
            // must not sink further in that frame.
            if (!IsArrived()) position.y -= kLowerSpeed * dt;
            if (contactCounter > 1) position.y += 0.00001f;
            if (ImpulseSum(hub) > 0.04f) position.y += 0.00005f;
            break;
        }
        case ClawState::Close:
            gripMode = GripMode::CloseArms;
            // Arrived is set at once here, as in Open and Release, and says nothing about how far
            // the arms have swung. timeInState tells how long they have had.
            SetArrived();
            if (contactCounter > 1) position.y += 0.00005f;
            if (ImpulseSum(hub) > 0.001f) position.y += 0.001f * ImpulseSum(hub);
            break;
        // Raise and CarryToChute leave gripMode alone, so the closing grip set by Close keeps
        // holding the prize on the way. Setting Relax here would drop it.
        case ClawState::Raise:
            if (!IsArrived()) {
                position.y += kLowerSpeed * dt;
                if (position.y > kTop) {
                    position.y = kTop;
                    SetArrived();
                }
            }
            break;
        case ClawState::CarryToChute:
            if (!IsArrived()) MoveTowards(ChuteTarget(), dt);
            break;
        case ClawState::Release:
            gripMode = GripMode::ReleaseArms;
            SetArrived();
            break;
        default:
            gripMode = GripMode::Relax;
            break;
    }
    // A touch adds 3 and a frame without one takes 1 away, so short gaps in contact do not read as
    // a lost prize. From the full 30 it takes 30 untouched frames to reach 0.
    contactCounter = std::clamp(contactCounter + (prizeContacts != 0 ? 3 : -1), 0, kCounterMax);
    timeInState += dt;
}

void object_catcher::ApplyToBodies(float /*step*/) {
    // The three exempt states have targets outside the box: machine 1's home x is 0.62 against an
    // upper bound of 0.61, and a chute x of -0.66 lies left of machine 0's -0.62. Clamping would
    // keep the claw from ever reaching them.
    if (state != ClawState::ReturnHome && state != ClawState::CarryToChute && state != ClawState::Release) {
        position.x = std::clamp(position.x, lower.x, upper.x);
        position.y = std::clamp(position.y, lower.y, upper.y);
        position.z = std::clamp(position.z, lower.z, upper.z);
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (anchors[i] == nullptr) continue;
        anchors[i]->set_anchor(bux::xyz(position) + kAnchorOffsets[i]);
        anchors[i]->wake();
    }
    // A one-time mode overrides the state's mode for a single physics step and is then cleared, so
    // it has to be set again to last longer.
    GripMode mode = gripModeOnce != GripMode::None ? gripModeOnce : gripMode;
    gripModeOnce = GripMode::None;
    const float g = grip;
    float motor = 0.0f, stick = 0.8f, next = g - 0.08f;
    bool release = false;
    switch (mode) {
        case GripMode::OpenArms: motor = -kMotor; break;
        case GripMode::CloseArms:
            motor = kMotor;
            // Grip builds up only while the closing arms touch a prize: from 0 it is full after
            // ten steps, and it fades by 0.08 a step once contact is lost.
            next = prizeContacts > 0 ? g + 0.1f : g - 0.08f;
            break;
        case GripMode::ReleaseArms:
            motor = -kMotor;
            next = g - 0.2f;
            // Below a grip of 0.2 this turns negative, but grip is clamped to 0 in that same step
            // and the products below vanish with it.
            stick = (g - 0.2f) * 0.8f;
            release = true;
            break;
        default: break;
    }
    grip = std::clamp(next, 0.0f, 1.0f);
    const float kinetic = std::min(stick, 0.25f);
    struct Arm {
        bux::constraint_hinge_single* hinge;
        bux::node* body;
        float slip;
        bool left;
    };
    // The arms hold very differently: at full grip the static friction is 0.25 + 0.55 = 0.8 on the
    // left and 10000 on the right. With no grip both are at 0.25.
    for (const Arm& a : {Arm{leftArmHinge, leftArm, 0.55f, true}, Arm{rightArmHinge, rightArm, 9999.75f, false}}) {
        if (a.hinge == nullptr || a.body == nullptr) continue;
        // The hinge axis is kept in the hub's frame, so it is turned with the hub before serving
        // as a world torque direction.
        const vec4 axis = hub != nullptr ? bux::quat_rotate(hub->orientation, a.hinge->axis) : a.hinge->axis;
        a.body->torque = a.body->torque + axis * (motor * a.body->mass);
        a.hinge->motor = motor * a.body->mass;
        a.body->static_friction = 0.25f + a.slip * grip;
        a.body->stick_factor = stick * grip;
        a.body->kinetic_friction = kinetic * grip;
        // Collision goes off only when a release has run the grip down, five steps from full, so
        // the prize drops free of the arms. The small threshold absorbs the rounding left by
        // subtracting 0.2 five times. Any other mode switches collision on again in its next step.
        const bool off = release && grip < 1.0f / 65536.0f;
        SetCollision(a.body, off);
        if (a.left) SetCollision(hub, off);
    }
}

}  // namespace mg_ufo
