// A stand-alone physics scene of the player's lane for developers: the lane's pins and balls in a collision
// world of their own beside a closed box, with button handlers that push, lift, turn and tip the first pin.
// No path of the game starts it; the bowling action tears it down when its slot is filled.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_unify.h"

struct PadButtonState;

namespace mng_bowling {

class CBowlingCamera;
class CBowlingManager;
class CBowlingPin;
class CBowlingResourceMng;
class CCollision_Object;
class CMiniatureGarden;
class CObject;
class CTestCaptureBuffer;

// Keeps the bowling camera on one body of the harness: the look-at point jumps to it and follows it.
class CBowlingTestCameraController {
public:
    explicit CBowlingTestCameraController(CBowlingCamera* camera) : camera(camera) {}
    void LookAt(CObject* body);

    CBowlingCamera* camera;
    CObject* target = nullptr;
};

class CBowlingTestPhysics : public CUnify<CBowlingManager> {
public:
    CBowlingTestPhysics() = default;
    ~CBowlingTestPhysics() override;
    CBowlingTestPhysics(const CBowlingTestPhysics&) = delete;
    CBowlingTestPhysics& operator=(const CBowlingTestPhysics&) = delete;

    void Update() override {}
    int32_t Start();
    void Stop();
    void DrawPassA() {}
    void DrawPassB() {}

    // Button handlers acting on pin 0 (not called by the update).
    void NudgePosition(const PadButtonState& input);
    void TurnPin(const PadButtonState& input);
    void NudgeVelocity(const PadButtonState& input);
    void TipOver();

    CBowlingResourceMng* resources = nullptr;
    CCollision_Object* world = nullptr;
    CMiniatureGarden* garden = nullptr;
    CBowlingPin* pin0 = nullptr;
    CBowlingPin* pin1 = nullptr;
    CBowlingTestCameraController* cameraController = nullptr;
    // Room for frames of the first pin's transforms and shapes, allocated while the harness runs.
    CTestCaptureBuffer* capture = nullptr;
};

}  // namespace mng_bowling
