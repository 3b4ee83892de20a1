/*
 * Tracks the minigame cameras that the camera manager has taken and supplies the stepping,
 * smoothing, clipping and motion history they share. A camera is noted here once the manager
 * accepts it; from then on operator delete and MGReleaseCamera settle between them who frees its
 * block, whichever side lets go first. The smoothing helpers take the step as an exponent or
 * factor, so callers pass them a step rather than seconds. The history alternates between two
 * entries, and its velocities are the difference of those two divided by the time between them.
 */
#include "src/minigame/18BattingCenter/mg_camera_base.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/base/fast_math.h"
#include "src/action/action_manager.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/util/collision_query.h"

namespace {
namespace mg_camera_base {

// The cameras the manager took, with their ids, until their owners release them. `block` is the camera's
// whole block (the address its deletion frees); `destroyed` says the manager has destroyed the camera and the
// block waits for the owner's release.
struct Registered {
    const MGBattingCamBase* camera;
    const void* block;
    int32_t id;
    bool destroyed;
};
std::vector<Registered>& RegisteredCameras() {
    static std::vector<Registered> cameras;
    return cameras;
}

std::vector<Registered>::iterator FindRegistered(const MGBattingCamBase* camera) {
    std::vector<Registered>& cameras = RegisteredCameras();
    for (auto it = cameras.begin(); it != cameras.end(); ++it)
        if (it->camera == camera) return it;
    return cameras.end();
}

}  // namespace mg_camera_base
}  // namespace

// A block still in the list is only marked, and MGReleaseCamera frees it later. The match is by
// block address alone, because the object has already been destructed when this runs.
void MGBattingCamBase::operator delete(void* block) {
    for (mg_camera_base::Registered& r : mg_camera_base::RegisteredCameras()) {
        if (r.block != block) continue;
        r.destroyed = true;
        return;
    }
    CameraDelete(block);
}

void MGNoteRegisteredCamera(const MGBattingCamBase* camera, int32_t id) {
    // The cast to void pointer yields the start of the complete object, the address operator
    // delete later receives, even if the base sits at an offset inside it. It needs a live object,
    // so it is done now and stored.
    mg_camera_base::RegisteredCameras().push_back({camera, dynamic_cast<const void*>(camera), id, false});
}

size_t MGRegisteredCameraCount() { return mg_camera_base::RegisteredCameras().size(); }

void MGReleaseCamera(MGBattingCamBase* camera) {
    if (camera == nullptr) return;
    std::vector<mg_camera_base::Registered>& cameras = mg_camera_base::RegisteredCameras();
    const auto it = mg_camera_base::FindRegistered(camera);
    if (it == cameras.end()) {
        // Never registered: the camera manager does not own it, so it goes here.
        camera->Release();
        delete camera;
        return;
    }
    // Copied because the erase invalidates the iterator. The entry leaves the list before anything
    // else happens, so when the manager later deletes the camera, operator delete finds no record
    // and frees the block at once.
    const mg_camera_base::Registered record = *it;
    cameras.erase(it);
    if (record.destroyed) {
        // The manager destroyed it while the owner held it: only its block was left.
        CameraDelete(const_cast<void*>(record.block));
        return;
    }
    // A manager that dropped the camera without destroying it no longer lists it: it is not touched.
    if (g_pActionCameraManager == nullptr || g_pActionCameraManager->FindCamera(record.id) != camera) return;
    camera->Release();
    g_pActionCameraManager->RequestRemove(record.id, 0, 0);
}

void MGSwitchToCamera(const MGBattingCamBase* camera) {
    if (camera == nullptr || camera->camId < 0 || g_pActionCameraManager == nullptr) return;
    g_pActionCameraManager->RequestSwitch(camera->camId, 1, 0);
}

float MGCameraStep() {
    if (g_pActionManager == nullptr) return 0.5f;
    const uint32_t m = g_pActionManager->m_gameSpeed;
    // Speeds 0 and 1 both count as 1. A scaled time of 1.0 at speed 3 gives a step of 1.5.
    return g_pActionManager->GetScaledDeltaTime(3) * (m >= 2 ? static_cast<float>(m) : 1.0f) * 0.5f;
}

bool MGCameraHeld() { return g_pActionManager != nullptr && g_pActionManager->m_gameMode == kMGCameraHoldMode; }

float MGSmooth(float value, float goal, float retention, float step) {
    // With retention 0.9, a step of 1 covers 10% of the distance and a step of 2 covers 19%, the
    // same as two steps of 1.
    return value + (goal - value) * (1.0f - vqd::math_pow(retention, step));
}

void MGSmooth3(float* value, const float* goal, float retention, float step) {
    const float k = 1.0f - vqd::math_pow(retention, step);
    for (int i = 0; i < 3; ++i) value[i] += (goal[i] - value[i]) * k;
}

// The velocity shrinks before it is applied: a velocity of 1 with step 1 becomes 0.9 and moves the
// position by 0.9.
void MGDecayVelocity(float* position, float* velocity, float step) {
    const float decay = vqd::math_pow(0.9f, step);
    for (int i = 0; i < 3; ++i) {
        velocity[i] *= decay;
        position[i] += velocity[i] * step;
    }
}

void ClipCameraPoint(float* out, const float* from, const float* to) {
    const Brix::vec4 a{from[0], from[1] - 0.1f, from[2], 0.0f};
    const Brix::vec4 b{to[0], to[1] - 0.1f, to[2], 0.0f};
    uint8_t hit = 0;
    const Brix::vec4 r = CheckLineCollision(&hit, a, b, kMGCameraClipMask, nullptr);
    if (hit == 0) {
        out[0] = to[0], out[1] = to[1], out[2] = to[2];
        return;
    }
    // Undoes the 0.1 lowering of the tested segment, so the result is back at the caller's height.
    // Only three floats are written.
    out[0] = r.x, out[1] = r.y + 0.1f, out[2] = r.z;
}

MGCameraHistory::MGCameraHistory() { g_Batting.cameraHistory = this; }

MGCameraHistory::~MGCameraHistory() {
    // Another history may have taken over the global since, and that pointer must survive this
    // destructor.
    if (g_Batting.cameraHistory == this) g_Batting.cameraHistory = nullptr;
}

void MGCameraHistory::Capture(MGCameraHistoryEntry& entry, CCameraBase* camera, float time) {
    entry.time = time;
    // Without a camera only the time is stored, and the pose fields keep what this entry held
    // before.
    if (camera == nullptr) return;
    entry.fov = camera->GetFov();
    EntityVec4 eye{};
    camera->GetPosition(&eye);
    entry.eye[0] = eye.x, entry.eye[1] = eye.y, entry.eye[2] = eye.z, entry.eye[3] = eye.w;
    std::memcpy(entry.lookAt, camera->m_target, sizeof entry.lookAt);
    std::memcpy(entry.view, camera->m_view, sizeof entry.view);
    std::memcpy(entry.projection, camera->m_projection, sizeof entry.projection);
}

void MGCameraHistory::Reset() {
    CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    // Equal poses at times 0 and 1 give a velocity of exactly zero without dividing by zero.
    for (uint32_t k = 0; k < 2; ++k) Capture(entries[k], camera, static_cast<float>(k));
    clock = 1.0f;
    current = 1;
}

void MGCameraHistory::Record(float step) {
    // Across a cut the two poses belong to different shots, and their difference would read as a
    // huge velocity.
    if (g_pActionCameraManager != nullptr && g_pActionCameraManager->m_cut != 0) {
        Reset();
        return;
    }
    // The index flips before the capture, so the older entry is overwritten and the last one
    // becomes Previous().
    current = current >= 1 ? 0 : 1;
    clock += step;
    Capture(entries[current], g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr,
            clock);
    // Both entry times shift by the same amount, so their difference, and with it the velocity, is
    // unchanged: 107999.5 and 108000.5 become -1 and 0. A small clock keeps small steps precise in
    // a float.
    if (clock > kMGCameraHistoryRebase) {
        const float old = clock;
        clock = 0.0f;
        entries[0].time -= old;
        entries[1].time -= old;
    }
}

namespace {
void MGHistoryVelocity(float* out, const float* newest, const float* previous, float dt) {
    // A frame of zero step leaves the two entries at one time: nothing is known of the motion, so none.
    if (dt == 0.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    for (int i = 0; i < 3; ++i) out[i] = (newest[i] - previous[i]) / dt;
}
}  // namespace

void MGCameraHistory::GetEyeVelocity(float* out) const {
    MGHistoryVelocity(out, Newest().eye, Previous().eye, Newest().time - Previous().time);
    out[3] = 0.0f;
}

void MGCameraHistory::GetLookAtVelocity(float* out) const {
    MGHistoryVelocity(out, Newest().lookAt, Previous().lookAt, Newest().time - Previous().time);
    out[3] = 0.0f;
}
