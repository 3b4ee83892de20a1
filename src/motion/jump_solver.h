// Jump solver: follows a playing motion through its jump event (kind 25: take-off to landing) and its air
// event (kind 26), tells whether a jump is under way, and predicts where the jump lands against the collision
// world. Motion::IJumpSolver is the interface and the stand-by solver of passers-by and plain humans.
#pragma once

#include <cstdint>

namespace Motion {

class HumanMotion;
struct ListEntry;

constexpr uint32_t kEventJump = 25;
constexpr uint32_t kEventAir = 26;

class IJumpSolver {
public:
    explicit IJumpSolver(HumanMotion* owner_) : owner(owner_) {}
    virtual ~IJumpSolver() = default;
    virtual void Update() {}
    virtual void Start(int32_t motion) { (void)motion; }
    virtual int32_t TranslateKind(int32_t kind) const { return kind; }
    virtual bool IsJumpListed() const { return false; }
    virtual bool IsJumping() const { return false; }
    virtual void GetLandingPoint(float* out) { out[0] = out[1] = out[2] = out[3] = 0.0f; }

    HumanMotion* owner;
};

class JumpSolver : public IJumpSolver {
public:
    enum State : int32_t { kIdle = 0, kArmed = 1, kRising = 2, kAirReached = 3, kAirLeft = 4, kLanded = 5 };

    explicit JumpSolver(HumanMotion* owner_) : IJumpSolver(owner_) {}
    void Update() override;
    void Start(int32_t motion) override;
    bool IsJumpListed() const override;
    bool IsJumping() const override;
    // Where the jump comes down: the landing offset from the transform, stopped at a wall, then dropped onto
    // the ground (10.0 below when there is none).
    void GetLandingPoint(float* out) override;

    int32_t state = kIdle;
    float takeOffRootHeight = 0.0f;
    float takeOffPositionHeight = 0.0f;
    int32_t reserved = 0;
    int32_t motion = 0;
    float landingOffset[4] = {};
    const ListEntry* airEvent = nullptr;
    const ListEntry* jumpEvent = nullptr;
};

// The first used event entry of that part in the motion's event list, or null.
const ListEntry* FindMotionEvent(int32_t motion, uint32_t part);

}  // namespace Motion
