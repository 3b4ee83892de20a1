// A stand-alone physics scene of the player's lane for developers: the lane's pins and balls in a collision
// world of their own beside a closed box, with button handlers that push, lift, turn and tip the first pin.
// No path of the game starts it; the bowling action tears it down when its slot is filled.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_unify.h"

struct PadButtonState;

namespace mng_bowling {

class CBowlingManager;
class CBowlingPin;
class CBowlingResourceMng;
class CCollision_Object;
class CMiniatureGarden;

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
};

}  // namespace mng_bowling
