/*
 * Keeps a motion's position, base matrix and bone array, and ties its lifetime to the motion
 * manager's list. The constructor registers the object and the destructor takes it out again. The
 * kStateOwnsBones bit decides whether the bone array is freed here or merely forgotten, so
 * attaching and allocating both settle that bit along with the pointer.
 */
#include "src/motion/entity_motion.h"

#include <cstring>

#include "engine/base/heap.h"
#include "src/motion/motion_manager.h"

namespace {
namespace entity_motion_impl {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace entity_motion_impl
}  // namespace

namespace Motion {

EntityMotion::EntityMotion() {
    std::memcpy(baseMatrix, entity_motion_impl::kIdentity, sizeof baseMatrix);
    if (MotionManager* manager = MotionManager::Get()) registered = manager->Register(this);
}

EntityMotion::~EntityMotion() {
    if (MotionManager* manager = MotionManager::Get()) manager->Unregister(this);
    if ((stateFlags & kStateOwnsBones) != 0) vqd::heap_free_any_thread(bones);
    bones = nullptr;
}

void EntityMotion::Initialize() {
    if (bones == nullptr) AllocateBones(1);
}

float* EntityMotion::GetPosition(float* out) const {
    std::memcpy(out, position, sizeof position);
    return out;
}

float* EntityMotion::GetBasePosition(float* out) const { return EntityMotion::GetPosition(out); }

// An owned array is released before the pointer is replaced. The new buffer is only borrowed, so
// the caller must keep it alive while it is attached. A capacity of 0 means the buffer has room
// for exactly count matrices.
void EntityMotion::AttachBoneMatrices(float* buffer, uint32_t count, uint32_t capacity) {
    if ((stateFlags & kStateOwnsBones) != 0) vqd::heap_free_any_thread(bones);
    stateFlags &= ~kStateOwnsBones;
    bones = buffer;
    boneCount = count;
    boneCapacity = capacity != 0 ? capacity : count;
}

void EntityMotion::SetPosition(const float* p) { std::memcpy(position, p, sizeof position); }

// Only bit 0 of flag counts; it moves to bit 1, which is kStateSuspended, so 1 gives 0x2 and 2
// clears the state.
void EntityMotion::SetSuspended(uint32_t flag) { stateFlags = (stateFlags & ~kStateSuspended) | ((flag & 1) << 1); }

void EntityMotion::SetMatrix(const float* matrix) { std::memcpy(baseMatrix, matrix, sizeof baseMatrix); }

void EntityMotion::AllocateBones(uint32_t n) {
    if (bones != nullptr && boneCapacity >= n && n != 0) {
        boneCount = n;
        return;
    }
    if ((stateFlags & kStateOwnsBones) != 0) vqd::heap_free_any_thread(bones);
    bones = nullptr;
    boneCapacity = boneCount = 0;
    stateFlags &= ~kStateOwnsBones;
    if (n == 0) return;
    bones = static_cast<float*>(vqd::heap_alloc_any_thread(size_t(n) * sizeof entity_motion_impl::kIdentity));
    // Pointer, counts and ownership were cleared above, so a failed allocation leaves a motion
    // without bones.
    if (bones == nullptr) return;
    for (uint32_t i = 0; i < n; ++i) std::memcpy(bones + 16 * i, entity_motion_impl::kIdentity, sizeof entity_motion_impl::kIdentity);
    boneCapacity = boneCount = n;
    stateFlags |= kStateOwnsBones;
}

float EntityMotion::GetFrameStep() const {
    const MotionManager* manager = MotionManager::Get();
    const float step = manager != nullptr ? manager->GetFrameStep() : 1.0f;
    const bool twice = manager != nullptr && manager->IsDoubleStep();
    return step * playSpeed * (twice ? 2.0f : 1.0f);
}

}  // namespace Motion
