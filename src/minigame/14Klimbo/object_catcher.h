// The claw of one crane machine: its state, whether the state's motion has finished, and where it is.
// Minimal for now: the claw's motion and its bodies come with the physics of the machines; until then a
// state change only clears the arrived flag and the position stays where it was put.
#pragma once

#include <cstdint>

namespace mg_ufo {

class organizer;

enum class ClawState : int32_t {
    None = 0,
    Idle = 1,
    ReturnHome = 2,
    MoveSideways = 3,
    MoveDepth = 4,
    Open = 6,
    Lower = 7,
    Close = 8,
    Raise = 9,
    CarryToChute = 10,
    Release = 11,
};

constexpr uint32_t kClawArrived = 0x1;

class object_catcher {
public:
    struct vec4 {
        float x = 0, y = 0, z = 0, w = 0;
    };

    void Reset() {
        state = ClawState::None;
        flags = 0;
        contacts = 0;
        contactImpulse = 0;
    }
    void SetMachine(int32_t index, organizer* owner) {
        machine = index;
        game = owner;
    }
    ClawState GetState() const { return state; }
    void ChangeState(ClawState s) {
        state = s;
        flags &= ~kClawArrived;
    }
    bool IsArrived() const { return (flags & kClawArrived) != 0; }
    void SetArrived() { flags |= kClawArrived; }
    bool IsAtRightLimit() const { return position.x > upperX - 0.01f; }
    bool IsAtBackLimit() const { return position.z < lowerZ + 0.01f; }
    bool IsTouchingPrize() const { return contacts > 0; }
    bool HasContactImpulse() const { return contactImpulse != 0; }
    vec4 GetPosition() const { return position; }
    void Update(float /*dt*/) {}
    void End() {}

    ClawState state = ClawState::None;
    uint32_t flags = 0;
    int32_t machine = 0;
    organizer* game = nullptr;
    vec4 position;
    float upperX = 1.0f;
    float lowerZ = -1.0f;
    int32_t contacts = 0;
    int32_t contactImpulse = 0;
};

}  // namespace mg_ufo
