// The pin-deck machine of a lane: the rake that sweeps the deck and the setter that lifts and sets the
// pins. Minimal for now (pin-deck machine, rake and setter): bodies with the board shape the collision
// world tests against, the deck mode they were last given and a busy flag the game waits on.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_object.h"

namespace mng_bowling {

class CBowlingRake : public CGeometryObject {
public:
    CBowlingRake() : CGeometryObject(0, kBowlingMaterialFixed) { CCollision::InitQuadEmpty(board); }
    // Contacts push only the pins: the rake is driven by its own motion.
    void ApplyImpulse(Float4, Float4) override {}
    float GetImpulseDenominator(Float4, Float4) override { return 1.0f; }

    void SetDeckMode(int32_t mode) { deckMode = mode; }
    int32_t IsBusy() const { return busy; }
    void Update() {}
    void Finish() { busy = 0; }

    CCollision::CQuad board;
    int32_t deckMode = 0;
    int32_t busy = 0;
};

class CBowlingSetter : public CGeometryObject {
public:
    CBowlingSetter() : CGeometryObject(0, kBowlingMaterialMarks) {}
    // The setter moves in units per frame.
    void Integrate(float frames) override { integratedFrames += frames; }

    void SetDeckMode(int32_t mode, uint32_t mask) {
        deckMode = mode;
        deckMask = mask;
    }
    int32_t IsBusy() const { return busy; }
    void Update() {}
    void Finish() { busy = 0; }

    // The base point of each pin's spot on the deck, relative to the lane origin: the usual triangle of
    // ten-pin bowling (head pin 18.288 m from the foul line, pins 0.3048 m apart).
    static Float4 PinSpot(int32_t pin) {
        static constexpr float kRow[10] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3};
        static constexpr float kColumn[10] = {0, -0.5f, 0.5f, -1, 0, 1, -1.5f, -0.5f, 0.5f, 1.5f};
        if (pin < 0 || pin > 9) return Float4{};
        return Float4{18.288f + 0.263965f * kRow[pin], 0.0f, 0.3048f * kColumn[pin], 0.0f};
    }

    int32_t deckMode = 0;
    uint32_t deckMask = 0;
    int32_t busy = 0;
    float integratedFrames = 0.0f;
};

}  // namespace mng_bowling
