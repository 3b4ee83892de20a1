/*
 * Steers the free camera round to the chase heading while showing a view that mixes a
 * player-relative opening shot with that camera's live view. Setup picks the style and the
 * duration, and Place changes nothing unless that duration is positive. Step first updates the
 * free camera under a heading lock, then advances the clock, then calls Place, so the mix uses
 * this frame's free view. The destructor releases the lock that Step renews on each call.
 */
#include "src/camera/camera_rolling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/fighter/fighter.h"
#include "src/minigame/05Billiard/billiard_camera.h"

namespace {
namespace camera_rolling {

struct PathPoint {
    float offset[3];
    float frames;  // to the next point
};
// The segments last 120, 60 and 120 frames, 300 in all. The last point's 0 is never used as a
// divisor, because PathOffset stops after the third segment and then returns this point as it
// stands.
const PathPoint kPath[4] = {
    {{0.918f, 4.698f, 1.84f}, 120.0f},
    {{0.479f, 0.081f, 0.8f}, 60.0f},
    {{0.479f, 0.081f, -0.8f}, 120.0f},
    {{0.0f, 0.5f, -1.3f}, 0.0f},
};
constexpr float kOpeningFov = 0.87266463f;
constexpr float kFitMargins[4] = {120.0f, 120.0f, 120.0f, 120.0f};

// Gives null both without a manager and when the camera found is of another class, so callers have
// to test the result.
CCameraFree* Free() {
    return g_pActionCameraManager != nullptr ? dynamic_cast<CCameraFree*>(g_pActionCameraManager->FindFreeCamera())
                                             : nullptr;
}

CameraVec Position(Fighter* f) {
    EntityVec4 q;
    f->GetPosition(&q);
    return {q.x, q.y, q.z, 0.0f};
}

}  // namespace camera_rolling
}  // namespace

CCameraRolling::~CCameraRolling() {
    if (CCameraFree* free = camera_rolling::Free()) free->SetHeadingLock(0, 0, 0);
}

void CCameraRolling::Setup(const char* styleName, int32_t chaseHeading, float duration) {
    std::memset(m_styleName, 0, sizeof m_styleName);
    // Copying at most 259 characters into the zeroed buffer keeps the terminator, and a longer
    // name is cut.
    if (styleName != nullptr) std::strncpy(m_styleName, styleName, sizeof m_styleName - 1);
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    for (char& c : m_styleName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_chaseHeading = chaseHeading;
    m_duration = duration;
    if (m_styleName[0] == '\0' || std::strcmp(m_styleName, "simple") == 0) m_style = kRollingSimple;
    else if (std::strcmp(m_styleName, "didaver") == 0) m_style = kRollingDidaver;
    else if (std::strcmp(m_styleName, "billiards") == 0) m_style = kRollingBilliards;
    else m_style = kRollingOther;
}

// The entry heading has to be taken before Step starts turning the free camera, since the simple
// style measures its turn from it. Placing at the full duration gives weight 1, which is the free
// camera's own view.
void CCameraRolling::EnterBlended() {
    if (CCameraFree* free = camera_rolling::Free()) m_entryHeading = CameraYawBetween(free->m_eye, free->m_target);
    Place(m_duration);
}

// Finds the segment by subtracting each length in turn and interpolates linearly inside it. Time
// 150 leaves 30 after the first segment, so w is 30 / 60 = 0.5 and the offset is (0.479, 0.081,
// 0). Negative times count as 0, and 300 or more gives the last point.
void CCameraRolling::PathOffset(float time, float* out) {
    float t = std::max(time, 0.0f);
    for (int i = 0; i < 3; ++i) {
        const camera_rolling::PathPoint& a = camera_rolling::kPath[i];
        const camera_rolling::PathPoint& b = camera_rolling::kPath[i + 1];
        if (t < a.frames) {
            const float w = t / a.frames;
            for (int c = 0; c < 3; ++c) out[c] = a.offset[c] + (b.offset[c] - a.offset[c]) * w;
            out[3] = 0.0f;
            return;
        }
        t -= a.frames;
    }
    for (int c = 0; c < 3; ++c) out[c] = camera_rolling::kPath[3].offset[c];
    out[3] = 0.0f;
}

void CCameraRolling::Step() {
    CCameraFree* free = camera_rolling::Free();
    if (m_style == kRollingSimple) {
        const float x = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
        // Narrowing to 16 bits picks the shorter way round: from 0xF000 to 0x1000 the turn is
        // +0x2000, not -0xE000.
        const int32_t turn = static_cast<int16_t>(static_cast<uint16_t>(m_chaseHeading - m_entryHeading));
        if (free != nullptr) {
            // Squaring x starts the turn slowly; at half the duration a quarter of it is done.
            free->SetHeadingLock(1, m_entryHeading + static_cast<int32_t>(static_cast<float>(turn) * x * x), 0xFFFF);
            free->Update();
        }
        // With m_advance at 0 the clock stands still, but the free camera and the view are still
        // updated.
        if (m_advance != 0) m_elapsed = std::min(m_elapsed + 1.0f, m_duration);
        // The full duration means weight 1, so this style shows the free camera directly and the
        // turn is the whole effect.
        Place(m_duration);
        return;
    }
    if (free != nullptr) {
        free->SetHeadingLock(1, m_chaseHeading, 0xFFFF);
        free->Update();
    }
    if (m_advance != 0) m_elapsed = std::min(m_elapsed + 1.0f, m_duration);
    // b is the share of time left, and 1 - b * b makes a fast start with a soft end: at half the
    // duration Place already gets 0.75 of it.
    const float b = m_duration > 0.0f ? 1.0f - m_elapsed / m_duration : 0.0f;
    Place((1.0f - b * b) * m_duration);
}

// Empty slots and dead fighters are skipped and the output is packed, so an index in out is not a
// slot number.
uint32_t CCameraRolling::CollectFighterPoints(float (*out)[4], uint32_t capacity) {
    uint32_t count = 0;
    for (int32_t slot = 0; slot < 32 && count < capacity; ++slot) {
        Fighter* f = GetFighterBySlot(slot);
        if (f == nullptr || f->IsDead() != 0) continue;
        (camera_rolling::Position(f) + CameraVec{0.0f, 1.0f, 0.0f, 0.0f}).NoW().Store(out[count++]);
    }
    return count;
}

void CCameraRolling::Place(float time) {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || !(m_duration > 0.0f)) return;
    const float a = std::min(time, m_duration);
    const float w = a / m_duration;
    float offset[4];
    // The billiards style keeps the path's first offset throughout; the others move along the path
    // at the eased time.
    PathOffset(m_style == kRollingBilliards ? 0.0f : a, offset);
    const CameraVec p = camera_rolling::Position(player);
    const CameraVec turned = RotateVectorY16(CameraVec::Load(offset), m_chaseHeading);
    CameraVec openEye = p + CameraVec{0.0f, 1.0f, 0.0f, 0.0f} + turned;
    Fighter* chased = GetFighterBySlot(player->GetChaseTargetSlot());
    // Leaving here, before any setter has run, keeps the previous view whole when there is no
    // chased fighter.
    if (chased == nullptr) return;
    const CameraVec openLook = (p + camera_rolling::Position(chased)) * 0.5f + CameraVec{0.0f, 1.0f, 0.0f, 0.0f};
    if (m_style == kRollingBilliards) {
        // The eye slides along its line to the look-at until every alive fighter fills the picture inside
        // the margins.
        float points[32][4];
        const uint32_t count = CollectFighterPoints(points, 32);
        float eye[4], look[4], fitted[4];
        openEye.NoW().Store(eye);
        openLook.NoW().Store(look);
        if (FitCameraEyeToPoints(points, count, eye, look, camera_rolling::kOpeningFov, camera_rolling::kFitMargins,
                                 fitted) != kBilliardFitNoPoints)
            openEye = CameraVec::Load(fitted).NoW();
    }
    CCameraFree* free = camera_rolling::Free();
    // Without a free camera both ends of the mix are the opening shot, so the weight has no
    // effect.
    const CameraVec freeEye = free != nullptr ? CameraVec::Load(free->m_eye).NoW() : openEye;
    const CameraVec freeLook = free != nullptr ? CameraVec::Load(free->m_target).NoW() : openLook;
    const CameraVec freeUp = free != nullptr ? CameraVec::Load(free->m_up).NoW() : CameraVec{0.0f, 1.0f, 0.0f, 0.0f};
    const float freeFov = free != nullptr ? free->GetFov() : camera_rolling::kOpeningFov;
    float out[4];
    (openEye + (freeEye - openEye) * w).NoW().Store(out);
    CCameraBase::SetEye(out);
    (openLook + (freeLook - openLook) * w).NoW().Store(out);
    CCameraBase::SetTarget(out);
    (CameraVec{0.0f, 1.0f, 0.0f, 0.0f} + (freeUp - CameraVec{0.0f, 1.0f, 0.0f, 0.0f}) * w).NoW().Store(m_up);
    SetFov(camera_rolling::kOpeningFov + (freeFov - camera_rolling::kOpeningFov) * w);
}
