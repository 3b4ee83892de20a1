// The table camera: its modes (overview, deal, dealer), its five steering steps and the zoom to a hand.
// Minimal for now: it keeps the mode, step and permissions it is given and never moves, so the table never
// waits for it.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace mng_blackjack {

class CDealer;
class CSeatLayout;

constexpr uint8_t kBJCameraMiddleStep = 2;
constexpr uint8_t kBJCameraLastStep = 4;

class CBJCamera final : public CCameraBase {
public:
    void SetMode(int32_t m) { mode = m; }
    void SetTransition(int32_t frames) { transitionFrames = frames; }
    // One step each way; the ends hold (the step is worked out signed, so 0 - 1 does not wrap).
    void Steer(int32_t direction) {
        const int32_t s = int32_t(step) + direction;
        if (s >= 0 && s <= kBJCameraLastStep) step = uint8_t(s);
    }
    void Update() override {}
    bool IsMoving() const { return false; }
    bool AtMiddleStep() const { return step == kBJCameraMiddleStep; }
    void SetLayouts(CSeatLayout* l, CDealer* d) {
        layouts = l;
        dealer = d;
    }

    int32_t mode = 0;
    int32_t transitionFrames = 0;
    uint8_t step = kBJCameraMiddleStep;
    int32_t steeringAllowed = 0;
    int32_t zoomAllowed = 0;
    int32_t zoomRequests = 0;
    CSeatLayout* layouts = nullptr;
    CDealer* dealer = nullptr;
};

}  // namespace mng_blackjack
