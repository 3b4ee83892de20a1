// The bowling ball (a body of ball material with a collision sphere, the throw setters and the hook spin)
// and a lane's ball set: the nine balls on the rack and the list of balls in play.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_aim_guide.h"
#include "src/minigame/07Bowling/bowling_object.h"
#include "src/minigame/07Bowling/shtl_list.h"

namespace mng_bowling {

// Inverse of the 3 x 3 part (row 3 and column 3 of the identity); false and out unchanged when singular.
bool InvertInertia(Mat44& out, const Mat44& in);


constexpr uint32_t kBallFlagGutter = 1;      // touched a shape the stage reports as a gutter
constexpr uint32_t kBallFlagPinTouched = 2;  // touched a pin
constexpr uint32_t kBallFlagHookPending = 4;  // touched the lane bed beyond x = 13 m this substep
constexpr float kBallSpinPerUnit = 25.132742f;  // 8 pi rad/s per unit of spin

class CBowlingBowl : public CGeometryObject {
public:
    explicit CBowlingBowl(int32_t modelId);

    void ApplyImpulse(Float4 point, Float4 impulse) override;
    void Integrate(float dt) override;
    void RestoreState() override;
    void Deactivate() override;
    virtual void ResetWorldInertia();

    void SetMassAndRadius(float mass, float radius);
    void SetThrowSpeed(float power);
    void SetSpin(float spin);
    void SetThrowDirection(float swing);
    void SetVelocityVector(Float4 v) { SetVelocity(v); }
    void FollowHandPosition();
    void FollowHandOrientation();
    void RecordFirstPinContact() { firstPinContactVelocity = GetVelocity(); }

    float spinInputConstant = 0.25f;
    float hookFactor = 0.0f;
    Float4 firstPinContactVelocity;
    CBowlingAimGuide aimGuide;
    CCollision::CSphere sphere;
    uint64_t sphereExtra[2] = {0, 0};
    uint32_t flags = 0;
};

class CBowlingBallSet {
public:
    static constexpr int32_t kBalls = 9;

    CBowlingBallSet() = default;
    ~CBowlingBallSet();
    CBowlingBallSet(const CBowlingBallSet&) = delete;
    CBowlingBallSet& operator=(const CBowlingBallSet&) = delete;

    int32_t CreateBalls();
    void DrawAll();
    void DestroyBalls();
    void ClearInPlay() { inPlay.Clear(); }
    void PutInPlay(CBowlingBowl* ball);
    void PruneInactive();
    // The ball at a rack index (a bowler's ball kind), or null.
    CBowlingBowl* GetBall(int32_t index) const { return index >= 0 && index < kBalls ? balls[index] : nullptr; }

    CBowlingBowl* balls[kBalls] = {};
    shtl::List<CBowlingBowl, 10> inPlay;
    shtl::List<CBowlingBowl, 10> retired;
};

}  // namespace mng_bowling
