// The claw of one crane machine. It keeps one point, where its carriage should be, moves it each frame by
// its state, and in every physics step drives its four bodies after it: three anchors pin the carriage to
// the point, the hub hangs on a hinge, and the arms hang on motor-driven hinges whose friction follows a
// grip value. Whether a prize is lifted is left to the physics; the claw reports where it is, whether its
// motion is finished and whether its arms touch prizes.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_math.h"

namespace bux {
class constraint_anchor_point;
class constraint_hinge_single;
class node;
class organizer;
class scene;
}  // namespace bux

namespace mg_ufo {

class organizer;

enum class ClawState : int32_t {
    None = 0,
    Idle = 1,
    ReturnHome = 2,
    MoveSideways = 3,
    MoveDepth = 4,
    Hold = 5,
    Open = 6,
    Lower = 7,
    Close = 8,
    Raise = 9,
    CarryToChute = 10,
    Release = 11,
};

enum class GripMode : int32_t {
    None = 0,
    Relax = 1,
    OpenArms = 2,
    CloseArms = 3,
    ReleaseArms = 4,
};

constexpr uint32_t kClawArrived = 0x1;

// Blueprint slots of the claw's parts.
constexpr uint32_t kClawCarriageSlot = 29;
constexpr uint32_t kClawHubSlot = 30;
constexpr uint32_t kClawArmSlot = 31;

// The root of the crane game's objects: a flag word (bit 0, for a claw, the arrived flag).
class mg_ufo_flags {
public:
    virtual ~mg_ufo_flags() = default;
    uint32_t flags = 0;
};

// An object of the booth with a position (w kept at 0) and a per-frame step.
class object_base : public mg_ufo_flags {
public:
    using vec4 = bux::vec4;
    virtual void Reset() {}
    virtual void Hook1() {}
    virtual void Update(float /*dt*/) {}
    virtual void Hook2() {}
    virtual vec4 GetPosition() const { return position; }
    virtual void SetPosition(const vec4& p) { position = p; }

    vec4 position{};
};

class object_catcher : public object_base {
public:
    using vec4 = bux::vec4;

    object_catcher() = default;
    object_catcher(const object_catcher&) = delete;
    object_catcher& operator=(const object_catcher&) = delete;
    ~object_catcher() override = default;

    void Reset() override;
    // The machine's index and owner; the bounds are the machine's from here on.
    void SetMachine(int32_t index, organizer* owner);
    // Makes the claw's bodies and constraints around start in the library's organizer and scene.
    virtual void Build(bux::organizer& bodies, bux::scene& world, const vec4& start, const vec4& unused);
    virtual void SetStateRaw(ClawState s) { state = s; }
    virtual ClawState GetState() const { return state; }
    virtual void ChangeState(ClawState s) {
        SetStateRaw(s);
        flags &= ~kClawArrived;
        timeInState = 0.0f;
    }
    vec4 GetPosition() const override { return position; }
    void SetPosition(const vec4& p) override { position = p; }
    // Once a frame, after the phases.
    void Update(float dt) override;
    // Once a physics step, before the scene step.
    virtual void ApplyToBodies(float step);
    void End() {}

    bool IsArrived() const { return (flags & kClawArrived) != 0; }
    void SetArrived() { flags |= kClawArrived; }
    bool IsTouchingPrize() const { return contactCounter > 0; }
    bool IsAtBackLimit() const { return position.z < lower.z + 0.01f; }
    // The upper x bound for both machines, as the phases read it.
    bool IsAtRightLimit() const { return position.x > upper.x - 0.01f; }
    bool HasContactImpulse() const;
    void SetGripMode(GripMode m) { gripMode = m; }
    void SetGripModeOnce(GripMode m) { gripModeOnce = m; }
    float Grip() const { return grip; }
    GripMode GetGripMode() const { return gripMode; }
    vec4 Home() const;
    vec4 ChuteTarget() const;

    vec4 lower{};
    vec4 upper{};
    ClawState state = ClawState::None;
    float timeInState = 0.0f;
    GripMode gripMode = GripMode::None;
    GripMode gripModeOnce = GripMode::None;
    float grip = 0.0f;
    int32_t contactCounter = 0;
    int32_t prizeContacts = 0;
    int32_t machine = 0;
    organizer* game = nullptr;
    bux::constraint_anchor_point* anchors[3] = {};
    bux::constraint_hinge_single* carriageHinge = nullptr;
    bux::constraint_hinge_single* leftArmHinge = nullptr;
    bux::constraint_hinge_single* rightArmHinge = nullptr;
    // The bodies the constraints hold, kept for the claw's queries.
    bux::node* carriage = nullptr;
    bux::node* hub = nullptr;
    bux::node* leftArm = nullptr;
    bux::node* rightArm = nullptr;

private:
    // Moves towards target by min(d, speed dt); arrived when the rest is below 0.001 squared.
    void MoveTowards(const vec4& target, float dt);
};

}  // namespace mg_ufo
