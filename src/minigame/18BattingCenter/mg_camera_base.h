// The base of every batting-centre and table-tennis camera, the way one is made, registered, shown and thrown
// away, the frame step and smoothing the minigame cameras share, and the two-entry record of the current
// camera from which a newly opened camera takes over its motion so that a cut does not stop it dead.
#pragma once

#include <cstdint>
#include <new>

#include "engine/base/heap.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"

class MGBattingCamBase : public CCameraBase {
public:
    MGBattingCamBase() = default;
    ~MGBattingCamBase() override = default;

    // A registered camera the manager destroys while its owner still holds it keeps its block until the owner
    // releases it: no later camera can take its address and be mistaken for it by that release.
    static void operator delete(void* block);

    // Called by the owner right before it asks the camera manager to remove the camera: a camera that holds
    // a model or a listener drops it here.
    virtual void Release() {}

    int32_t camId = -1;
};

// Collision mask of the camera clip.
constexpr uint32_t kMGCameraClipMask = 34;
// The history rebases its clock after an hour of steps.
constexpr float kMGCameraHistoryRebase = 108000.0f;
// The action-manager mode in which every minigame camera holds still.
constexpr uint32_t kMGCameraHoldMode = 19;

// Remembers that the camera manager took the camera under `id`. Its release then decides from this record,
// not from the camera itself, which a manager that has gone has already destroyed.
void MGNoteRegisteredCamera(const MGBattingCamBase* camera, int32_t id);
// The registered cameras whose owners have not released them yet (destroyed ones among them).
size_t MGRegisteredCameraCount();

// Makes, names and registers a camera of class T; null when the block could not be had. The camera's id is
// set only when the manager gives one it can find again.
template <class T>
T* MGCreateCamera(const char* entityName = "Class") {
    ++g_EntityChangeCounter;
    vqd::heap_push_category(2, 0);
    // The camera header's aligned block, asked for without throwing so that a refusal answers null.
    void* block = ::operator new(sizeof(T), std::align_val_t(16), std::nothrow);
    vqd::heap_pop_category();
    if (block == nullptr) return nullptr;
    T* camera;
    try {
        camera = ::new (block) T();
    } catch (...) {
        CameraDelete(block);
        throw;
    }
    camera->SetNameAndRegister(entityName);
    if (g_pActionCameraManager != nullptr) {
        const uint32_t id = g_pActionCameraManager->AddCamera(camera);
        if (id != kCameraIdFailure && g_pActionCameraManager->FindCamera(static_cast<int32_t>(id)) == camera) {
            camera->camId = static_cast<int32_t>(id);
            MGNoteRegisteredCamera(camera, camera->camId);
        }
    }
    return camera;
}

// Drops what the camera holds and queues its removal at the next camera update. Null is allowed; a camera
// that never got an id is destroyed at once.
void MGReleaseCamera(MGBattingCamBase* camera);
// Shows the camera from the next camera update on, without a cut.
void MGSwitchToCamera(const MGBattingCamBase* camera);
// For an initialiser that failed: the camera is released and removed, and the caller gets null.
template <class T>
T* MGAbandonCamera(T* camera) {
    MGReleaseCamera(camera);
    return nullptr;
}

// The cameras' step: group 3's scaled frame time times the frame multiplier (from 2 on) times 0.5, so that one
// step is 1/30 s. 0.5 without an action manager.
float MGCameraStep();
// True while the action manager is in the mode that holds the minigame cameras still.
bool MGCameraHeld();
// value += (goal - value) * (1 - retention^step), the same over any split of the time.
float MGSmooth(float value, float goal, float retention, float step);
void MGSmooth3(float* value, const float* goal, float retention, float step);
// A decaying velocity: v := v * 0.9^step, then position += v * step.
void MGDecayVelocity(float* position, float* velocity, float step);

// to, or the point where the segment first meets the collision world, raised by 0.1 (both ends are lowered by
// 0.1 for the test). A free segment answers to unchanged.
void ClipCameraPoint(float* out, const float* from, const float* to);

struct MGCameraHistoryEntry {
    float time = 0.0f;
    float fov = kCameraDefaultFov;
    float eye[4] = {};
    float lookAt[4] = {};
    float view[16] = {};
    float projection[16] = {};
};

class MGCameraHistory {
public:
    // Becomes the record the minigame globals point to.
    MGCameraHistory();
    ~MGCameraHistory();
    MGCameraHistory(const MGCameraHistory&) = delete;
    MGCameraHistory& operator=(const MGCameraHistory&) = delete;

    // Both entries from the current camera, one step apart.
    void Reset();
    static void Capture(MGCameraHistoryEntry& entry, CCameraBase* camera, float time);
    // Once a frame with the game's step; a cut in this frame resets instead.
    void Record(float step);
    // Units per step; zero when the two entries share a time.
    void GetEyeVelocity(float* out) const;
    void GetLookAtVelocity(float* out) const;

    const MGCameraHistoryEntry& Newest() const { return entries[current]; }
    const MGCameraHistoryEntry& Previous() const { return entries[current != 0 ? 0 : 1]; }

    float clock = 0.0f;
    uint32_t current = 0;
    MGCameraHistoryEntry entries[2];
};
