/*
 * Allocates the poses of all layers as one heap block, layer after layer with poseCount poses
 * each, so a pose layer is found by its offset alone. Creation fills each layer with the model's
 * rest pose. After that SampleLayer overwrites one layer from a motion slot, the PoseLayerBlend
 * functions combine layers bone by bone, and BuildBoneMatrices turns layer 0 into matrices. A
 * blend's final result therefore has to land in layer 0 to show in the matrices.
 */
#include "src/motion/human_motion_controller.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"

namespace {
namespace human_motion_controller {

// q = a x b (x, y, z, w).
void QuatMul(const float* a, const float* b, float* q) {
    q[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    q[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    q[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    q[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
}

// Flips b when the dot product is negative, since q and -q are the same rotation. With a =
// (0,0,0,1), b = (0,0,0,-1) and w = 0.5 the flip gives (0,0,0,1); without it the sum would be
// zero. A zero-length result is left undivided.
void Nlerp(const float* a, const float* b, float w, float* out) {
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    float n = 0.0f;
    for (int i = 0; i < 4; ++i) {
        out[i] = a[i] + (sign * b[i] - a[i]) * w;
        n += out[i] * out[i];
    }
    n = std::sqrt(n);
    if (n > 0.0f)
        for (int i = 0; i < 4; ++i) out[i] /= n;
}

}  // namespace human_motion_controller
}  // namespace

CHumanMotionController::~CHumanMotionController() {
    if (poses != nullptr) vqd::heap_free(poses);
}

bool CHumanMotionController::SampleLayer(uint32_t layer, int32_t slot, float time) {
    // Poses also does the range check that makes indexing layers[layer] valid below.
    vqd::cgs_local_pose* out = Poses(layer);
    if (out == nullptr || layers == nullptr) return false;
    vqd::cgs_motion_ctrl_layer& l = layers[layer];
    l.slot = int16_t(slot);
    l.time = time;
    l.weight = 1.0f;
    return sample_layer(out, layer) == 0;
}

float* CHumanMotionController::BuildBoneMatrices(float* out, vqd::cmm_matrix_stack* stack) {
    return poses_to_matrices_on(out, Poses(0), stack);
}

CHumanMotionController* CreateHumanMotionController(int32_t characterNumber, vqd::cgs_motion_bind* binding,
                                                    uint32_t layers) {
    if (binding == nullptr || binding->model == nullptr || layers == 0) return nullptr;
    const vqd::cgs_model* model = binding->model;
    // bone_count counts only when it is non-zero and no larger than node_count, which keeps
    // nodes[i] in range below. With 40 nodes, a bone_count of 25 gives 25, while 0 or 60 gives 40.
    const uint32_t count = model->bone_count != 0 && model->bone_count <= model->node_count ? model->bone_count : model->node_count;
    if (count == 0) return nullptr;
    auto* c = new CHumanMotionController();
    if (c == nullptr) return nullptr;
    c->characterNumber = characterNumber;
    c->poses = static_cast<vqd::cgs_local_pose*>(
        vqd::heap_alloc_tagged(sizeof(vqd::cgs_local_pose) * count * layers, "src/motion/human_motion_controller", __LINE__));
    // A non-zero init is a failure. Deleting c also frees the poses through the destructor, which
    // accepts a null block.
    if (c->poses == nullptr || c->init(binding, layers) != 0) {
        delete c;
        return nullptr;
    }
    // Poses multiplies by poseCount to find a layer, so until this is set every layer would
    // resolve to the start of the block.
    c->poseCount = count;
    for (uint32_t l = 0; l < layers; ++l)
        for (uint32_t i = 0; i < count; ++i) {
            vqd::cgs_local_pose& p = c->poses[l * count + i];
            std::memcpy(p.translation, model->nodes[i].vectors[0], sizeof p.translation);
            std::memcpy(p.rotation, model->nodes[i].vectors[1], sizeof p.rotation);
        }
    return c;
}

namespace PoseLayerBlend {

// The weighted rotation is a blend from identity towards c's, so w = 0 leaves b unchanged. Each
// value is read before its place in a is written, so a may be the same layer as b or c.
void Additive(CHumanMotionController* c, uint32_t a, uint32_t b, uint32_t layerC, float w) {
    using namespace human_motion_controller;
    vqd::cgs_local_pose *out = c->Poses(a), *p1 = c->Poses(b), *p2 = c->Poses(layerC);
    if (out == nullptr || p1 == nullptr || p2 == nullptr) return;
    for (uint32_t i = 0; i < c->poseCount; ++i) {
        for (int k = 0; k < 3; ++k) out[i].translation[k] = p1[i].translation[k] + w * p2[i].translation[k];
        const float none[4] = {0, 0, 0, 1};
        float part[4], q[4];
        Nlerp(none, p2[i].rotation, w, part);
        QuatMul(p1[i].rotation, part, q);
        std::memcpy(out[i].rotation, q, sizeof q);
    }
}

// The weight is not clamped: 0 gives b, 1 gives c, and values outside continue past them for
// translations. From 2 to 6 at 0.25 a translation becomes 3.
void Interpolate(CHumanMotionController* c, uint32_t a, uint32_t b, uint32_t layerC, float w) {
    using namespace human_motion_controller;
    vqd::cgs_local_pose *out = c->Poses(a), *p1 = c->Poses(b), *p2 = c->Poses(layerC);
    if (out == nullptr || p1 == nullptr || p2 == nullptr) return;
    for (uint32_t i = 0; i < c->poseCount; ++i) {
        for (int k = 0; k < 3; ++k)
            out[i].translation[k] = p1[i].translation[k] + w * (p2[i].translation[k] - p1[i].translation[k]);
        float q[4];
        Nlerp(p1[i].rotation, p2[i].rotation, w, q);
        std::memcpy(out[i].rotation, q, sizeof q);
    }
}

void MaskedCopy(CHumanMotionController* c, uint32_t a, uint32_t b, const uint32_t* mask, uint32_t maskBits) {
    vqd::cgs_local_pose *out = c->Poses(a), *in = c->Poses(b);
    if (out == nullptr || in == nullptr || mask == nullptr) return;
    // Neither the mask nor the poses are read past their end. Poses beyond n, or with a clear bit,
    // keep what layer a held.
    const uint32_t n = c->poseCount < maskBits ? c->poseCount : maskBits;
    for (uint32_t i = 0; i < n; ++i)
        if ((mask[i / 32] >> (i % 32) & 1u) != 0) out[i] = in[i];
}

}  // namespace PoseLayerBlend
