// The camera over the bowl and how the table frames each throw's result with it.
#include <cmath>

#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/util/pad_vibration.h"

using namespace tintiro;

namespace {
namespace tintiro_camera {

constexpr float kFrame = 1.0f / 60.0f;
// Squaring up to a goal ends at this distance; MoveTowards reports a point this near as arrived.
constexpr float kNear = 1.0f / 128.0f;
constexpr uint32_t kCueCloseUp = 0x950015;
constexpr float kRestEye[3] = {0.0f, 4.9f, -2.0f};
constexpr float kTopEye[3] = {0.0f, 2.5f, -0.4f};
constexpr float kOrbitEye[3] = {0.0f, 1.5f, -0.4f};
constexpr float kOrigin[3] = {0.0f, 0.0f, 0.0f};
// Where the eye looks from at dice that left the bowl: by the thrower's seat, and with no thrower.
constexpr float kOutOfBowlEye[5][3] = {
    {-0.25f, 2.0f, -1.1f}, {-0.2f, 2.0f, -1.0f}, {-0.9f, 2.0f, -1.3f}, {0.2f, 2.0f, -1.0f}, {0.0f, 3.4f, -0.4f}};
// The close-ups' times and up vectors, one for each die in turn.
constexpr float kCloseUpFrom[3] = {0.0f, 1.1f, 2.2f};
// The first two shots last 1.1 seconds each and the third 2.2, from 2.2 to 4.4.
constexpr float kCloseUpDone = 4.4f;
// The close-ups look almost straight down, where an up vector along Y would be nearly parallel to
// the view, so these lie in the XZ plane.
constexpr float kCloseUpUp[3][3] = {{0.0f, 0.0f, 1.0f}, {2.0f, 0.0f, -1.0f}, {-2.0f, 0.0f, -1.0f}};

bool IsBigResult(int32_t c) { return (c >= 21 && c <= 26) || c == kCodeFourFiveSix; }

// One frame towards the goal; false when the point is already within 1/128 of it and stays put.
bool MoveTowards(float* p, const float* goal, float f) {
    // Each call covers the fraction f of what is left, so the move slows as it nears the goal.
    // With f 0.5 and a distance of 1, seven calls leave 1/128 and the eighth returns false.
    const float dx = goal[0] - p[0], dy = goal[1] - p[1], dz = goal[2] - p[2];
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kNear) return false;
    p[0] += dx * f;
    p[1] += dy * f;
    p[2] += dz * f;
    return true;
}

}  // namespace tintiro_camera
}  // namespace

namespace tc = tintiro_camera;

void CCameraTintiro::ResetView() {
    SetEye(tc::kRestEye);
    SetTarget(tc::kOrigin);
    SetUpTo(0.0f, 1.0f, 0.0f);
    distance = 6.0f;
    // Zeroing yawSpeed also ends an orbit, since Update does nothing at speed 0.
    yawSpeed = pitch = yawLimit = pitchLimit = distanceLimit = yawStep = pitchStep = 0;
    distanceStep = 0.0f;
}

void CCameraTintiro::StepYaw() {
    if (yawStep == 0) return;
    yawSpeed = (yawSpeed + yawStep) & 0xFFFFF;
    if ((yawStep > 0 && yawSpeed > yawLimit) || (yawStep < 0 && yawSpeed < yawLimit)) yawSpeed = yawLimit;
}

void CCameraTintiro::Update() {
    if (yawSpeed == 0) return;
    const double a = double(yawSpeed & 0xFFFF) * 6.283185307179586 / 65536.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    const float* e = GetEye();
    const float turned[3] = {e[0] * c + e[2] * s, e[1], -e[0] * s + e[2] * c};
    SetEye(turned);
}

// A null eye or target leaves that half of the view as it was. The manager's own copies are
// updated even when there is no camera.
void CTintiroManager::SetCameraView(const float* eye, const float* target) {
    for (int32_t i = 0; i < 3; ++i) {
        if (eye != nullptr) cameraEye[i] = eye[i];
        if (target != nullptr) cameraTarget[i] = target[i];
    }
    if (camera != nullptr) {
        if (eye != nullptr) camera->SetEyeTo(cameraEye);
        if (target != nullptr) camera->SetTargetTo(cameraTarget);
    }
}

void CTintiroManager::ResetCameraView() {
    if (camera != nullptr) camera->ResetView();
    SetCameraView(tc::kRestEye, tc::kOrigin);
    cameraUp[0] = 0.0f;
    cameraUp[1] = 1.0f;
    cameraUp[2] = 0.0f;
}

void CTintiroManager::SetCameraUp(const float* up) {
    for (int32_t i = 0; i < 3; ++i) cameraUp[i] = up[i];
    if (camera != nullptr) camera->SetUpTo(up[0], up[1], up[2]);
}

// Frames the throw according to the table's state and returns 1 when the flow need not wait for
// the camera, 0 while a move or the close-ups still run. The reset mode has to come before a new
// result: it rewinds the close-up timer and the hold flag, which the result states only advance.
int32_t CTintiroManager::UpdateDiceCamera(int32_t mode) {
    if (mode == kCameraReset) {
        cameraHold = 0;
        cameraTimer = 0.0f;
        closeUpShown = -1;
        ResetCameraView();
        return 1;
    }
    // The camera's orbit may have moved the eye since the last frame.
    if (camera != nullptr)
        for (int32_t i = 0; i < 3; ++i) cameraEye[i] = camera->GetEye()[i];
    const bool bankers = state <= 13;
    const CTintiroEntity* thrower = bankers ? banker : players[currentPlayer];
    const int32_t code = thrower != nullptr ? thrower->rollCode : kCodeNoScore;
    switch (state) {
    case 10: case 14: case 20:
        // A throw in flight is watched from the rest view.
        ResetCameraView();
        return 1;
    case 12: case 16: {
        float eye[3] = {cameraEye[0], cameraEye[1], cameraEye[2]};
        float target[3] = {cameraTarget[0], cameraTarget[1], cameraTarget[2]};
        bool moved;
        if (code == kCodeOutOfBowl) {
            float mean[3] = {};
            for (int32_t d = 0; d < 3; ++d)
                for (int32_t i = 0; i < 3; ++i) mean[i] += dice.DiePosition(d)[i] / 3.0f;
            // Index 4 is the eye for no thrower or a seat outside 0 to 3.
            const int32_t who = thrower != nullptr && thrower->seatId >= 0 && thrower->seatId <= 3 ? thrower->seatId : 4;
            moved = tc::MoveTowards(target, mean, 0.2f);
            // The eye's move stands left of the || so that it runs even when the target is still
            // moving; swapped, it would be skipped.
            moved = tc::MoveTowards(eye, tc::kOutOfBowlEye[who], 0.1f) || moved;
        } else if (!tc::IsBigResult(code)) {
            moved = tc::MoveTowards(target, tc::kOrigin, 0.5f);
            moved = tc::MoveTowards(eye, tc::kTopEye, 0.1f) || moved;
        } else {
            // Close-ups of the three dice in turn: for four-five-six the dice showing 4, 5 and 6.
            int32_t order[3] = {0, 1, 2};
            // With target faces 5, 6 and 4 the order becomes 2, 0, 1, so the die showing 4 comes
            // first.
            if (code == kCodeFourFiveSix)
                for (int32_t d = 0; d < 3; ++d)
                    if (dice.targetFaces[d] >= 4 && dice.targetFaces[d] <= 6) order[dice.targetFaces[d] - 4] = d;
            const float t = cameraTimer;
            cameraTimer += tc::kFrame;
            const int32_t shot = t < tc::kCloseUpFrom[1] ? 0 : t < tc::kCloseUpFrom[2] ? 1 : 2;
            // closeUpShown starts at -1 after a reset, so the first shot counts as a change too;
            // the sound and vibration come once per shot, not per frame.
            if (shot != closeUpShown) {
                closeUpShown = shot;
                sound.Play(tc::kCueCloseUp);
                RequestPadVibration(7, 2, 1, 0, 0);
            }
            closeUpDie = order[shot];
            const float* p = dice.DiePosition(order[shot]);
            const float closeEye[3] = {p[0] + 0.01f, p[1] + 1.0f, p[2] + 0.01f};
            const float closeTarget[3] = {p[0] - 0.01f, p[1] - 1.0f, p[2] - 0.11f};
            SetCameraView(closeEye, closeTarget);
            SetCameraUp(tc::kCloseUpUp[shot]);
            return t >= tc::kCloseUpDone ? 1 : 0;
        }
        SetCameraView(eye, target);
        return moved ? 0 : 1;
    }
    case 13: case 17:
        // Dice outside the bowl keep the view reached in the previous state.
        if (code == kCodeOutOfBowl) return 1;
        SetCameraView(nullptr, tc::kOrigin);
        // The eye is placed only on the first frame here; placing it each frame would undo the
        // orbit's turning.
        if (cameraHold == 0) {
            cameraHold = 1;
            if (tc::IsBigResult(code)) {
                SetCameraView(tc::kOrbitEye, nullptr);
                if (camera != nullptr) {
                    camera->SetYawSpeed(30);
                    camera->StepYaw();
                }
            } else {
                SetCameraView(tc::kTopEye, nullptr);
            }
            // The close-ups left their own up vector behind, so the upright one is put back.
            const float up[3] = {0.0f, 1.0f, 0.0f};
            SetCameraUp(up);
        }
        return 1;
    default:
        return 1;
    }
}
