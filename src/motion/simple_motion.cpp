/*
 * Drives a two-layer engine controller over a set of motion slots: layer 0 plays the current
 * motion and layer 1 holds the outgoing one during a cross-fade. Initialize creates the binding
 * and controller, AddMotions fills slots, and PlayMotion picks one. Each frame, UpdateMotion
 * advances time and fade weights before EvaluatePose writes the bone matrices.
 */
#include "src/motion/simple_motion.h"

#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_resource.h"
#include "engine/model/motion_thread.h"
#include "engine/system/debug_output.h"
#include "src/motion/motion_manager.h"

namespace {
namespace simple_motion_impl {

constexpr float kFadeSnap = 1.0f / 65536.0f;  // float drift must not stretch a fade past ten updates

}  // namespace simple_motion_impl
}  // namespace

namespace Motion {

SimpleMotion::SimpleMotion(vqd::cgs_model* model, uint32_t slotCapacity) : model_(model), slotCapacity_(slotCapacity) {}

void SimpleMotion::Initialize() {
    binding_ = vqd::cgs_motion_bind_create(model_, slotCapacity_);
    if (binding_ != nullptr) controller_ = vqd::cgs_motion_ctrl_create(binding_, 2);
    // The controller writes one matrix per bone: the array holds them all.
    const uint32_t bonesNeeded = model_ != nullptr && model_->bone_count > 0 ? model_->bone_count : 1;
    if (bones == nullptr || boneCapacity < bonesNeeded) AllocateBones(bonesNeeded);
}

SimpleMotion::~SimpleMotion() {
    // The controller was created on the binding, so it goes first and the binding is released
    // after it.
    vqd::cgs_motion_ctrl_delete(controller_);
    controller_ = nullptr;
    if (binding_ != nullptr) vqd::cgs_motion_bind_release(binding_);
    binding_ = nullptr;
}

float SimpleMotion::GetFrame() const { return controller_ != nullptr ? controller_->layers[0].time : 0.0f; }

// Length, like frame and loop state, is that of layer 0, so during a fade it describes the
// incoming motion.
float SimpleMotion::GetLength() const { return GetSlotLength(uint32_t(GetLayerMotion())); }

int32_t SimpleMotion::GetFrameCount() const { return GetSlotFrameCount(uint32_t(GetLayerMotion())); }

float SimpleMotion::GetSlotLength(uint32_t slot) const { return float(GetSlotFrameCount(slot)); }

int32_t SimpleMotion::GetSlotFrameCount(uint32_t slot) const {
    const vqd::cgs_motion_entry* e = binding_ != nullptr ? binding_->slot(int32_t(slot)) : nullptr;
    return e != nullptr && e->motion != nullptr ? e->motion->length : 0;
}

void SimpleMotion::UpdateMotion() {
    if (controller_ == nullptr) return;
    const MotionManager* manager = MotionManager::Get();
    const float step = GetFrameStep() * (manager != nullptr ? manager->GetTimeScale() : 1.0f);
    // Both layers advance, so the outgoing motion keeps moving while it fades.
    for (uint32_t layer = 0; layer < controller_->layer_count; ++layer) controller_->advance_layer(step, layer);
    vqd::cgs_motion_ctrl_layer* layers = controller_->layers;
    if (layers[1].weight > 0.0f) {
        // The fade drops a fixed 0.1 per update and ignores the time scale: weights of layer 1 go
        // 1.0, 0.9, 0.8 and so on, with layer 0 taking the rest. The tenth step leaves only
        // rounding error, which the snap turns into 0.
        float w = layers[1].weight - kCrossFadeStep;
        if (w < simple_motion_impl::kFadeSnap) w = 0.0f;
        layers[1].weight = w;
        layers[0].weight = 1.0f - w;
    }
}

void SimpleMotion::EvaluatePose(uint32_t) {
    if (controller_ == nullptr || bones == nullptr || model_ == nullptr || boneCapacity < model_->bone_count) return;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || !stack->push()) return;
    // Loaded after the push, so the pop gives the thread's stack back its former top.
    stack->load(baseMatrix);
    controller_->evaluate_to_stack(stack, bones, nullptr);
    stack->pop();
}

bool SimpleMotion::AddMotions(const vqd::cgs_gmt_resource* file) {
    if (binding_ == nullptr || file == nullptr) return false;
    // Compared against the free count rather than as a sum, which a large motion_count could
    // overflow. With 64 slots and 60 used, a file of 5 motions is refused whole. nextSlot_ moves
    // only after this check and a successful bind, so it stays within the capacity.
    if (file->motion_count > slotCapacity_ - nextSlot_) {
        vqd::debug_print("simple motion: %u motions refused, %u of %u slots free\n", file->motion_count,
                         slotCapacity_ - nextSlot_, slotCapacity_);
        return false;
    }
    if (vqd::cgs_motion_bind_set_range(binding_, nextSlot_, file) < 0) return false;
    nextSlot_ += file->motion_count;
    return true;
}

void SimpleMotion::PlayMotion(uint32_t slot) {
    if (controller_ != nullptr) controller_->set_layer(int32_t(slot), 0, 0);
}

// Call this before PlayMotion: it copies layer 0 as the outgoing motion, and in the other order
// both layers would hold the new one. A fade still running is cut off, as its layer 1 is
// overwritten.
void SimpleMotion::StartCrossFade() {
    if (controller_ == nullptr) return;
    vqd::cgs_motion_ctrl_layer* layers = controller_->layers;
    layers[1] = layers[0];
    layers[1].weight = 1.0f;
    layers[0].weight = 0.0f;
}

void SimpleMotion::SetFrame(float frame) {
    if (controller_ != nullptr) controller_->layers[0].time = frame;
}

void SimpleMotion::SetPlayMode(bool loop) {
    if (controller_ == nullptr) return;
    // The frame is saved and put back around set_layer, so the change of mode does not move the
    // motion's position.
    const float frame = controller_->layers[0].time;
    controller_->set_layer(controller_->layers[0].slot, loop ? vqd::kMotionModeLoop : vqd::kMotionModeNoLoop, 0);
    controller_->layers[0].time = frame;
}

bool SimpleMotion::IsLooping() const { return controller_ != nullptr && (controller_->layers[0].flags & 1) != 0; }

int32_t SimpleMotion::GetLayerMotion() const { return controller_ != nullptr ? controller_->layers[0].slot : -1; }

}  // namespace Motion
