// The table camera: three framings (the round view, the overview, the dealer's cards) it glides between over a
// fixed number of frames, five steering steps around the table during the human's turn, and the close-up on
// the human's cards.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/minigame/13BlackJack/blackjack_constants.h"

namespace mng_blackjack {

class CDealer;
class CSeatLayout;

constexpr uint8_t kBJCameraMiddleStep = 2;
constexpr uint8_t kBJCameraLastStep = 4;

// Modes and the phases of mode 1.
constexpr uint32_t kBJCameraRoundView = 1;
constexpr uint32_t kBJCameraOverview = 2;
constexpr uint32_t kBJCameraDealerView = 3;
constexpr uint32_t kBJCameraTurn = 1;
constexpr uint32_t kBJCameraApproach = 2;
constexpr uint32_t kBJCameraSettle = 3;
constexpr uint32_t kBJCameraPullBack = 4;
constexpr uint32_t kBJCameraCloseUp = 5;

class CBJCamera final : public CCameraBase {
public:
    CBJCamera() = default;

    // Made current: the overview.
    void Enter() override;
    // One frame of the running transition. The table steps its camera itself, once a frame before it reads
    // it; the camera manager's own per-frame call then adds nothing (it would run every transition twice).
    void Advance();
    void Update() override {}

    void SetMode(uint32_t m);
    // 1: one step up, 2: one step down; the ends hold.
    void Step(uint32_t direction);
    void ZoomToHand();
    void AllowCloseUp() { closeUpAllowed = 1; }
    void ForbidCloseUp() { closeUpAllowed = 0; }
    void SetSeatLayouts(CSeatLayout* l) { layouts = l; }
    void SetDealer(CDealer* d) { dealer = d; }
    // The frames of the next dealer view.
    void SetFramesLeft(float f) { framesLeft = f; }
    bool IsMoving() const { return moving != 0; }
    bool AtMiddleStep() const { return step == kBJCameraMiddleStep; }

    BJVec4 eyeStep{};
    BJVec4 lookStep{};
    BJVec4 eyeGoal{};
    BJVec4 lookGoal{};
    float angle = 0.0f;
    float angleGoal = 0.0f;
    uint8_t step = kBJCameraMiddleStep;
    uint8_t settledStep = kBJCameraMiddleStep;
    uint32_t closeUpAllowed = 0;
    uint32_t secondLeg = 0;
    uint32_t turnDirection = 0;
    CSeatLayout* layouts = nullptr;
    CDealer* dealer = nullptr;
    uint32_t mode = 0;
    uint32_t phase = 0;
    uint32_t moving = 0;
    float framesLeft = 0.0f;
    uint32_t steeringAllowed = 0;

private:
    BJVec4 Eye() const { return {m_eye[0], m_eye[1], m_eye[2], 0.0f}; }
    BJVec4 Look() const { return {m_target[0], m_target[1], m_target[2], 0.0f}; }
    void PutEye(const BJVec4& v);
    void PutLook(const BJVec4& v);
    void SetUpPhase(uint32_t p);
    // The close-up points of the human's seat: the hand being played.
    bool CloseUpPoint(BJVec4* out) const;
    float TakeFrameStep();
};

}  // namespace mng_blackjack
