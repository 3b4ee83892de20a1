/*
 * Allocates and fills a shot's key arrays, then blends them into the eye, target, up vector and
 * field of view exposed by the getters. Setup has to run before Update, because it copies the two
 * end views and stores the time window; later moves of either source camera do not reach the keys.
 * Update works from the keys and the given time, except that the eye is also pushed off the
 * player's position at that moment. The key arrays share one replace step, so pointer and count
 * change together.
 */
#include "src/auto_motion_cam_base.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/fighter/fighter.h"

namespace {
namespace auto_motion_cam {

constexpr float kBodyRadius = 0.34f;
constexpr float kHeadLow = 1.56f;
constexpr float kHeadHigh = 1.89f;

// A zeroed array of n elements under the instance category, tagged with this file; null for n <= 0.
float* AllocKeys(int32_t n, int32_t floatsEach) {
    if (n <= 0) return nullptr;
    const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(floatsEach) * sizeof(float);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    void* block = vqd::heap_alloc_aligned_tagged(bytes, 16, "src/auto_motion_cam_base", __LINE__);
    vqd::heap_pop_category();
    if (block != nullptr) std::memset(block, 0, bytes);
    return static_cast<float*>(block);
}

void Replace(float*& keys, int32_t& count, int32_t n, int32_t floatsEach) {
    // The old block goes first, so pointers taken earlier from the key accessors end here; the
    // Free methods are this call with n = 0.
    vqd::heap_free(keys);
    keys = AllocKeys(n, floatsEach);
    // A failed allocation gives a count of 0, which makes the key accessors return null for every
    // index.
    count = keys != nullptr ? n : 0;
}

void Copy4(float* out, const float* in) { std::memcpy(out, in, 4 * sizeof(float)); }

CameraVec Lerp(const float* a, const float* b, float e) {
    return CameraVec::Load(a) + (CameraVec::Load(b) - CameraVec::Load(a)) * e;
}

}  // namespace auto_motion_cam
}  // namespace

AutoMotionCamBase::~AutoMotionCamBase() {
    FreeEyeKeys();
    FreeTargetKeys();
    FreeUpKeys();
    FreeFovKeys();
}

void AutoMotionCamBase::SetEye(const float* p) { auto_motion_cam::Copy4(m_eye, p); }
void AutoMotionCamBase::SetTarget(const float* p) { auto_motion_cam::Copy4(m_target, p); }
void AutoMotionCamBase::SetUp(const float* p) { auto_motion_cam::Copy4(m_up, p); }

void AutoMotionCamBase::AllocEyeKeys(int32_t n) { auto_motion_cam::Replace(m_eyeKeys, m_eyeCount, n, 4); }
void AutoMotionCamBase::AllocTargetKeys(int32_t n) { auto_motion_cam::Replace(m_targetKeys, m_targetCount, n, 4); }
void AutoMotionCamBase::AllocUpKeys(int32_t n) { auto_motion_cam::Replace(m_upKeys, m_upCount, n, 4); }
void AutoMotionCamBase::AllocFovKeys(int32_t n) { auto_motion_cam::Replace(m_fovKeys, m_fovCount, n, 1); }
void AutoMotionCamBase::FreeEyeKeys() { auto_motion_cam::Replace(m_eyeKeys, m_eyeCount, 0, 4); }
void AutoMotionCamBase::FreeTargetKeys() { auto_motion_cam::Replace(m_targetKeys, m_targetCount, 0, 4); }
void AutoMotionCamBase::FreeUpKeys() { auto_motion_cam::Replace(m_upKeys, m_upCount, 0, 4); }
void AutoMotionCamBase::FreeFovKeys() { auto_motion_cam::Replace(m_fovKeys, m_fovCount, 0, 1); }

void AutoMotionCamRotateConnect::Setup(const AutoMotionSubject*, int32_t start, int32_t duration) {
    AllocEyeKeys(2);
    AllocTargetKeys(2);
    AllocUpKeys(2);
    AllocFovKeys(2);
    m_hasGoal = 0;
    CCameraBase* from = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    CCameraBase* to = g_pActionCameraManager != nullptr ? g_pActionCameraManager->FindFreeCamera() : nullptr;
    const CCameraBase* sources[2] = {from, to};
    for (int32_t k = 0; k < 2; ++k) {
        const CCameraBase* c = sources[k];
        // A missing camera or array skips the copy and leaves this key zeroed, as it was
        // allocated.
        if (c == nullptr || EyeKey(k) == nullptr || TargetKey(k) == nullptr || UpKey(k) == nullptr ||
            FovKey(k) == nullptr)
            continue;
        auto_motion_cam::Copy4(EyeKey(k), c->m_eye);
        auto_motion_cam::Copy4(TargetKey(k), c->m_target);
        auto_motion_cam::Copy4(UpKey(k), c->m_up);
        *FovKey(k) = c->GetFov();
    }
    m_hasGoal = to != nullptr ? 1 : 0;
    m_start = start;
    m_duration = duration;
}

void AutoMotionCamRotateConnect::Update(int32_t time) {
    // Testing key 1 is enough, since an array that holds it also holds key 0. On this return the
    // previous values stay in place.
    if (m_duration <= 0 || EyeKey(1) == nullptr || TargetKey(1) == nullptr || UpKey(1) == nullptr ||
        FovKey(1) == nullptr)
        return;
    // A cosine ease: 0 at the window's start, 1 at its end, flat at both ends.
    const int64_t step = static_cast<int64_t>(time - m_start) * 32768 / m_duration;
    const int32_t angle = 0x4000 + static_cast<int32_t>(step);
    const float e = (1.0f - vqd::angle16_sin(angle)) * 0.5f;

    CameraVec eye = auto_motion_cam::Lerp(EyeKey(0), EyeKey(1), e);
    if (Fighter* player = GetPlayerFighter()) {
        EntityVec4 q;
        player->GetPosition(&q);
        const CameraVec p{q.x, q.y, q.z, 0.0f};
        const float above = eye.y - p.y;
        // Heights count from the player's position. Up to 1.56 the body is treated as an upright
        // cylinder; an eye at or below 0, or at 1.89 and higher, is left where the blend put it.
        if (above > 0.0f && above <= auto_motion_cam::kHeadLow) {
            // Beside the body: out to the body radius horizontally, height kept.
            CameraVec flat{eye.x - p.x, 0.0f, eye.z - p.z, 0.0f};
            const float d = flat.Length3();
            if (d < auto_motion_cam::kBodyRadius) {
                // An eye exactly on the body's axis has no direction to scale, so it is moved out
                // along +x.
                if (d > 0.0f) flat = flat * (1.0f / d);
                else flat = CameraVec{1.0f, 0.0f, 0.0f, 0.0f};
                eye.x = p.x + flat.x * auto_motion_cam::kBodyRadius;
                eye.z = p.z + flat.z * auto_motion_cam::kBodyRadius;
            }
        } else if (above > auto_motion_cam::kHeadLow && above < auto_motion_cam::kHeadHigh) {
            // Around the head: away from the head point to the body radius.
            const CameraVec h{p.x, p.y + auto_motion_cam::kHeadLow, p.z, 0.0f};
            const float horizontal = std::hypot(eye.x - h.x, eye.z - h.z);
            if (horizontal < auto_motion_cam::kBodyRadius) {
                const CameraVec away = (eye - h).NoW().Unit3();
                // An eye 0.1 straight above the head point ends 0.34 above it, at height 1.90,
                // just past the upper limit.
                if (away.LengthSq3() > 0.0f) eye = h + away * auto_motion_cam::kBodyRadius;
            }
        }
    }
    eye.w = 0.0f;
    eye.Store(m_eye);
    auto_motion_cam::Lerp(TargetKey(0), TargetKey(1), e).Store(m_target);
    auto_motion_cam::Lerp(UpKey(0), UpKey(1), e).Store(m_up);  // not renormalised
    m_fov = *FovKey(0) + (*FovKey(1) - *FovKey(0)) * e;
}
