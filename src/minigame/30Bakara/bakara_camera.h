// The baccarat table's only camera: eye and look-at glide on damped springs towards targets the game sets
// (fixed points, or table objects they follow), and while bets are placed the player may turn the view to
// the left or right side of the table to see the customers there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "src/camera/camera_base.h"
#include "src/fighter/spring_float.h"
#include "src/minigame/30Bakara/bakara_object.h"

struct PadButtonState;

namespace mng_bakara {

struct BakaraCamSpring {
    float stiffness = 0.03125f;
    float damping = 0.5f;
    float unused = 0.9375f;
};

struct BakaraCamPoint {
    float current[4] = {};
    float target[4] = {};
    float velocity[4] = {};
    BakaraCamSpring spring;
    const CBakaraFollowed* follow = nullptr;
    uint8_t smooth = 0;
    uint8_t keepGliding = 0;
    uint8_t arrivalPending = 0;
};

struct BakaraCamSphere {
    float centre[4] = {};
    float radius = 0.0f;
};

class CBakaraCamera final : public CCameraBase {
public:
    using CCameraBase::operator new;
    using CCameraBase::operator delete;
    // The table's holder makes its parts without exceptions; the camera heap answers null when full.
    static void* operator new(size_t size, const std::nothrow_t&) noexcept {
        return ::operator new(size, std::align_val_t(16), std::nothrow);
    }
    static void operator delete(void* block, const std::nothrow_t&) noexcept { CameraDelete(block); }

    CBakaraCamera();
    ~CBakaraCamera() override = default;

    void Enter() override;
    void Leave() override;
    void Update() override;

    void ClearFollow();
    void SetLookAt(const float point[4], int32_t smooth, int32_t keepGliding, int32_t arrivalPending);
    void SetEyeAt(const float point[4], int32_t smooth, int32_t keepGliding, int32_t arrivalPending);
    void FollowLookAt(const CBakaraFollowed* object, int32_t smooth, int32_t keepGliding, int32_t arrivalPending);
    void FollowEye(const CBakaraFollowed* object, int32_t smooth, int32_t keepGliding, int32_t arrivalPending);
    // Side targets: the look-at turned by +angle (left, 0) and -angle (right, 1) about the eye.
    void SetSideViews(int32_t angle, float radius);
    void SetTurnInput(const PadButtonState* input);
    void Recentre();
    bool IsLookingAtCentre(float tolerance) const;
    bool IsLookingAtSide(int32_t side, float tolerance) const;
    // Still gliding to a target whose arrival the game waits for.
    bool IsBusy() const { return lookAt.arrivalPending != 0 || eye.arrivalPending != 0; }

    // Glides the eye and the look-at to a view of the table (a mark's points) and is busy until both arrive.
    void MoveTo(const float eyePoint[4], const float lookPoint[4]);

    BakaraCamPoint eye;
    BakaraCamPoint lookAt;
    SpringFloat fov;
    BakaraCamSphere sides[4];
    SpringFloat turn;
    SpringFloat secondTurn;
    int32_t turnAngle = 0;
    float sideRadius = 0.0f;
    // The point the view looks at after the turn (what the base was handed last).
    float applied[4] = {};

    // -1: where the camera looks follows from its points; 0-3 hold it at the centre, the left side, the
    // right side or between, for a table driven without a view.
    int32_t looking = -1;

private:
    void StepPoint(BakaraCamPoint& p);
    void Hand();
};

}  // namespace mng_bakara
