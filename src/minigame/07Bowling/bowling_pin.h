// A bowling pin (a body of pin material whose collision shape is twelve spheres along its axis inside one
// bounding sphere) and a lane's pin set: ten pins, the standing mask, the in-play list, the knocked-down
// test and the cue played when the ball enters the pins.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_ball.h"

namespace mng_bowling {

constexpr uint32_t kPinFlagBallTouched = 2;
constexpr uint32_t kPinFlagCarried = 4;  // set by the setter on the pins it carries
constexpr uint32_t kPinFlagAtRest = 8;
constexpr int32_t kPinSpheres = 12;
constexpr float kPinHeight = 0.382f;
constexpr float kPinMaxSpin = 9.424778f;      // 3 pi rad/s
constexpr float kPinStandingUp = 0.8333333f;  // the axis's up component below which a pin is down
constexpr uint32_t kFullRack = 1023;

struct CPinSphere : CCollision::CSphere {
    Float4 local;
};

// The pin's axis: world end points, then the local end points and one further vector.
struct CPinAxis : CCollision::CSegment {
    Float4 localBottom, localTop;
    Float4 spare;
};

class CBowlingPin : public CGeometryObject {
public:
    CBowlingPin(int32_t index, int32_t modelId);

    void Integrate(float dt) override;
    void ClearSavedState() override;
    void SaveState() override;
    void RestoreState() override;
    void Deactivate() override;
    // Takes the pin's base point; the body's position is its centre of mass above it.
    void SetPosition(Float4 basePoint) override;
    virtual int32_t IsPin() { return 1; }
    virtual void OnPinHook() {}

    void UpdateBounds();
    void UpdateShapes();
    // The up component of the axis direction.
    float UpComponent() const;

    int32_t index;
    uint32_t pinFlags = 0;
    float height = kPinHeight;
    CPinAxis axis;
    float fractions[kPinSpheres];
    Float4 feet[2];
    CPinSphere bounds;
    CPinSphere spheres[kPinSpheres];
    CPinSphere savedBounds;
    CPinSphere savedSpheres[kPinSpheres];
};

class CBowlingPinSet {
public:
    static constexpr int32_t kPins = 10;

    CBowlingPinSet() = default;
    ~CBowlingPinSet();
    CBowlingPinSet(const CBowlingPinSet&) = delete;
    CBowlingPinSet& operator=(const CBowlingPinSet&) = delete;

    int32_t CreatePins(int32_t playerLane);
    void DrawAll();
    void DestroyPins();
    void HideAll();
    void SetStandingMask(uint32_t mask);
    void ActivateStandingPins();
    void HideFallenPins();
    int32_t UpdateFallenMask(const CCollision::CQuad& deck);
    int32_t CountFallen();
    void PruneInactive();
    void ClearInPlay() { inPlay.Clear(); }
    void ResetCueFlag() { cueFlags = 0; }
    // The cue chosen (10, 11 or 12), or -1 when nothing was played.
    int32_t PlayPinHitCue(CBowlingBowl* ball);

    uint32_t standingMask = 0;
    int32_t pinCount = 0;
    CBowlingPin* pins[kPins] = {};
    shtl::List<CBowlingPin, 10> inPlay;
    shtl::List<CBowlingPin, 10> retired;
    uint32_t cueFlags = 0;
};

}  // namespace mng_bowling
