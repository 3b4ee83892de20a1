// Motion::EntityMotion: the root of the motion tree. Every animated thing of the world (a human, a fighter,
// a prop) owns one: its position, its base matrix, the bone matrices the renderer draws with, its play
// speed and update group, and its registration with the motion manager, whose per-frame passes drive it.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "engine/base/heap.h"

namespace Motion {

// Kind flags: every motion carries 1; the classes of the tree add their own bit.
constexpr uint32_t kKindMotion = 0x1;
constexpr uint32_t kKindHuman = 0x2;
constexpr uint32_t kKindFighter = 0x4;
constexpr uint32_t kKindHAct = 0x8;
constexpr uint32_t kKindPlayer = 0x10;
constexpr uint32_t kKindWanderer = 0x20;

// State flags.
constexpr uint32_t kStateOwnsBones = 0x1;
constexpr uint32_t kStateSuspended = 0x2;

constexpr uint32_t kMaxUsedMotions = 32;  // CollectUsedMotions writes at most this many

class EntityMotion {
public:
    EntityMotion();
    virtual void Initialize();
    virtual ~EntityMotion();
    EntityMotion(const EntityMotion&) = delete;
    EntityMotion& operator=(const EntityMotion&) = delete;

    virtual float* GetPosition(float* out) const;
    virtual float* GetBasePosition(float* out) const;
    virtual int32_t GetUpdatePass() const { return 0; }
    virtual float GetFrame() const = 0;
    virtual float GetLength() const = 0;
    virtual void UpdateMotion() = 0;
    virtual void UpdateSuspended() {}
    virtual void UpdateAfterPhysics() = 0;
    virtual void EvaluatePose(uint32_t worker) = 0;
    virtual void FinishFrame() = 0;
    // The frame's finish in two parts, for a pass that runs the first in the job of the motion's evaluation:
    // what touches this motion alone (on any thread, right after its evaluation), then the rest in list order
    // on the calling thread. One after the other they do what FinishFrame does.
    virtual void FinishOwnFrame() {}
    virtual void FinishFrameInOrder() { FinishFrame(); }
    virtual void AttachBoneMatrices(float* buffer, uint32_t count, uint32_t capacity);
    virtual void SetPosition(const float* position);
    virtual void SetSuspended(uint32_t flag);
    virtual void OnMotionsReleased(const uint16_t* list, uint32_t count) {
        (void)list;
        (void)count;
    }
    virtual uint32_t CollectUsedMotions(int32_t* out) const {
        (void)out;
        return 0;
    }

    // Makes room for n bone matrices: an array whose capacity suffices only changes its count; otherwise an
    // owned array is freed (a borrowed one dropped) and n identity matrices are made, owned. n = 0 leaves
    // the motion without an array.
    void AllocateBones(uint32_t n);
    void SetMatrix(const float* matrix);
    bool IsSuspended() const { return (stateFlags & kStateSuspended) != 0; }
    // The time step of this motion for this frame: the manager's frame step x play speed (x 2 while the
    // game runs two simulation steps a frame).
    float GetFrameStep() const;

    float baseMatrix[16];
    float position[4] = {};
    float* bones = nullptr;  // boneCount 4x4 matrices
    uint32_t boneCapacity = 0;
    uint32_t boneCount = 0;
    uint32_t kindFlags = kKindMotion;
    int32_t updateGroup = 0;
    float playSpeed = 1.0f;
    uint32_t stateFlags = 0;
    bool registered = false;  // false when the motion manager's list had no room
};

// The source tag of every motion's allocation.
constexpr const char* kCreateMotionSource = "src/motion/entity_motion";

// Creates a motion: allocation from the game heap under this routine's source tag and line, construction
// (which registers it), then Initialize. Null when memory is short. The owner deletes it as usual.
template <class T, class... Args>
T* CreateMotion(Args&&... args) {
    void* block = vqd::heap_alloc_aligned_tagged(sizeof(T), alignof(T), kCreateMotionSource, __LINE__);
    if (block == nullptr) return nullptr;
    T* motion = new (block) T(std::forward<Args>(args)...);
    motion->Initialize();
    return motion;
}

}  // namespace Motion
