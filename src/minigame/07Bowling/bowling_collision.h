// The physics of one bowling lane: each frame's substeps apply gravity, collect the contacts of pins with
// the ball, with each other, with the rake and with the lane surfaces per body pair, resolve them with
// impulses and integrate the bodies.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_pin.h"
#include "src/minigame/07Bowling/bowling_stage.h"

namespace mng_bowling {

class CBowlingRake;
class CBowlingSetter;
class CMiniatureGarden;

constexpr int32_t kCollisionSubsteps = 20;
constexpr float kCollisionSubstepDt = 0.016666668f / 20.0f;
constexpr float kPinPinRestitution = 0.9f;
constexpr float kPinStageRestitution = 0.8f;

// Contact resolution between two bodies; the outputs go to out (when given).
void ResolveContact(CObject& self, CObject& other, Float4 point, Float4 n, float e, CObjColInfo* out);
void ResolveBallContact(CObject& self, CObject& other, Float4 point, Float4 n, float e, float slideImpulse,
                        float stickImpulse, CObjColInfo* out);

class CCollision_Object {
public:
    // The contacts of one body pair; room for 60, further ones are refused.
    class CObjColInfoStorage {
    public:
        static constexpr uint32_t kCapacity = 60;
        CObjColInfoStorage();
        virtual ~CObjColInfoStorage() = default;

        void Clear() { count = 0; }
        // False (nothing stored) once the storage holds 60 contacts.
        bool Add(const CObjColInfo& record);
        CObjColInfo& Get(uint32_t i) { return records[order[i < kCapacity ? i : 0] % kCapacity]; }
        void SortByDepth();
        uint32_t Count() const { return count; }

        uint32_t count = 0;
        uint32_t order[kCapacity];
        CObjColInfo records[kCapacity];
    };

    CCollision_Object() = default;
    virtual ~CCollision_Object() = default;
    CCollision_Object(const CCollision_Object&) = delete;
    CCollision_Object& operator=(const CCollision_Object&) = delete;

    void Step(int32_t substeps);

    void PinVsBall(CBowlingPin& pin, CBowlingBowl& ball);
    void PinVsPin(CBowlingPin& a, CBowlingPin& b);
    void PinVsRake(CBowlingPin& pin);
    void PinVsStage(CBowlingPin& pin);
    void BallVsStage(CBowlingBowl& ball);
    // The bodies against the six faces of the miniature garden, for the physics test harness; the lane's
    // step does not use them. A ball meets a face only while it moves into it.
    void BallVsGarden(CBowlingBowl& ball);
    void PinVsGarden(CBowlingPin& pin);

    CBowlingPinSet* pins = nullptr;
    CBowlingStage* stage = nullptr;
    CBowlingRake* rake = nullptr;
    CBowlingSetter* setter = nullptr;
    CBowlingBallSet* balls = nullptr;
    CMiniatureGarden* garden = nullptr;
    void* cameraController = nullptr;
    CObjColInfo scratch;
    CObjColInfoStorage storage;

private:
    void Predict(CObject& body);
    void ResolveAll(CObject& a, CObject& b);
    void ResolveAllBall(CBowlingBowl& ball, CObject& stageBody);
};

}  // namespace mng_bowling
