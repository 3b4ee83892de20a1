#include <cmath>
#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_sample.h"
#include "engine/model/motion_thread.h"
#include "engine/model/node_map.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace pose_eval {

// The skeleton a model gives evaluation: its bone nodes with their rest poses and push/pop flags.
struct skeleton {
    uint32_t count = 0;
    const cgs_model_node* nodes = nullptr;
    const uint8_t* flags = nullptr;

    explicit skeleton(const cgs_model* m) {
        if (m == nullptr || m->nodes == nullptr || m->bone_flags == nullptr) return;
        count = m->bone_count < m->node_count ? m->bone_count : m->node_count;
        nodes = m->nodes;
        flags = m->bone_flags;
    }
};

// What one layer plays: the motion, the node map and the time; false when it plays nothing.
struct layer_source {
    const cgs_motion* motion = nullptr;
    const cgs_node_map* map = nullptr;
    float time = 0.0f;
};

bool source_of(const cgs_motion_ctrl& c, uint32_t layer, layer_source* out) {
    if (layer >= c.layer_count || c.binding == nullptr) return false;
    const cgs_motion_ctrl_layer& l = c.layers[layer];
    if (l.slot == -1) return false;
    const cgs_motion_entry* entry = c.binding->slot(l.slot);
    if (entry == nullptr || entry->motion == nullptr) return false;
    *out = layer_source{entry->motion, entry->node_map, l.time};
    return true;
}

const cgs_model* model_or_binding(const cgs_motion_ctrl& c, const cgs_model* model) {
    if (model != nullptr) return model;
    return c.binding != nullptr ? c.binding->model : nullptr;
}

// Key positions of one layer: all searched at once, or each array when a node first needs it.
struct layer_keys {
    cgs_key_sample positions[kMotionKeyTimeLimit];
    uint8_t searched[kMotionKeyTimeLimit];
    cgs_key_cache cache;

    layer_keys(const layer_source& s, bool lazily) {
        cache = cgs_key_cache{s.motion, s.time, positions, nullptr};
        if (lazily) {
            std::memset(searched, 0, s.motion->key_time_count);
            cache.searched = searched;
        } else {
            cgs_motion_find_keys(s.motion, s.time, positions);
        }
    }
};

// Model node n's pose from the layer: its motion node's rotation and translation where decoded, the rest
// pose for what is not.
void sample_pose(const layer_source& s, const cgs_key_cache& keys, const cgs_model_node& node, uint32_t n,
                 cgs_local_pose* pose) {
    const uint32_t m = s.map != nullptr ? s.map->at(n) : kNodeMapNone;
    cgs_channel_record record;
    record.channels = 0;
    if (m != kNodeMapNone && m < s.motion->node_count) cgs_sample_node_cached(keys, m, kChannelMaskPose, &record);
    std::memcpy(pose->translation, (record.channels & 2) ? record.translation : node.vectors[0], 16);
    std::memcpy(pose->rotation, (record.channels & 1) ? record.rotation : node.vectors[1], 16);
}

// Local poses `stride` bytes apart (32 for a pose array, 64 when they sit in the matrix entries).
cgs_local_pose* pose_at(void* base, size_t stride, uint32_t n) {
    return reinterpret_cast<cgs_local_pose*>(static_cast<uint8_t*>(base) + stride * n);
}

// Sums every playing layer with a positive weight into the accumulators, then makes each rotation unit
// length. A node no layer reached (all weights zero) gets the identity rotation, not a division by zero.
void blend(const cgs_motion_ctrl& c, const skeleton& sk, void* acc, size_t stride) {
    for (uint32_t n = 0; n < sk.count; ++n) std::memset(pose_at(acc, stride, n), 0, sizeof(cgs_local_pose));
    for (uint32_t l = 0; l < c.layer_count; ++l) {
        const float w = c.layers[l].weight;
        layer_source s;
        if (!(w > 0.0f) || !source_of(c, l, &s)) continue;
        const layer_keys keys(s, false);
        for (uint32_t n = 0; n < sk.count; ++n) {
            cgs_local_pose p;
            sample_pose(s, keys.cache, sk.nodes[n], n, &p);
            cgs_local_pose* a = pose_at(acc, stride, n);
            for (int i = 0; i < 4; ++i) {
                a->translation[i] += w * p.translation[i];
                a->rotation[i] += w * p.rotation[i];
            }
        }
    }
    for (uint32_t n = 0; n < sk.count; ++n) {
        float* r = pose_at(acc, stride, n)->rotation;
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
        if (length > 0.0f) {
            for (int i = 0; i < 4; ++i) r[i] /= length;
        } else {
            r[0] = r[1] = r[2] = 0.0f;
            r[3] = 1.0f;
        }
    }
}

// The hierarchy walk: per node push (bit 0), translate, rotate, copy the top out, pop (bit 1). The poses
// may lie in the output entries: each is read before its entry is written. The scaled node's copy has its
// three axis rows multiplied by the scale (the stack keeps the unscaled matrix, so its children are not
// scaled). False (nothing written) when the stack has no room for the nesting; the stack is left as it
// was found either way.
bool walk(cmm_matrix_stack* stack, float* out, const void* poses, size_t stride, const uint8_t* flags, uint32_t count,
          int32_t scaled_node = -1, float scale = 1.0f) {
    if (stack == nullptr || stack->top == nullptr || out == nullptr || (count != 0 && flags == nullptr)) return false;
    const int32_t nesting = cgs_node_stack_nesting(flags, count);
    if (nesting < 0 || uint32_t(nesting) > stack->room()) {
        debug_print("pose evaluation: a skeleton nesting %d pushes does not fit a matrix stack with room for %u\n",
                    nesting, stack->room());
        return false;
    }
    const uint32_t entry_depth = stack->depth;
    for (uint32_t n = 0; n < count; ++n) {
        const auto* p = reinterpret_cast<const cgs_local_pose*>(static_cast<const uint8_t*>(poses) + stride * n);
        const uint8_t f = flags[n];
        if (f & 1) stack->push();
        const float t[3] = {p->translation[0], p->translation[1], p->translation[2]};
        float q[4];
        std::memcpy(q, p->rotation, sizeof q);
        stack->translate(t[0], t[1], t[2]);
        stack->rotate_quat(q);
        float* m = out + 16 * size_t(n);
        std::memcpy(m, stack->top, 16 * sizeof(float));
        if (int32_t(n) == scaled_node)
            for (int k = 0; k < 12; ++k)
                if ((k & 3) != 3) m[k] *= scale;  // the axis rows; the translation stays
        if ((f & 2) && stack->depth > entry_depth) stack->pop();
    }
    while (stack->depth > entry_depth) stack->pop();
    return true;
}

// Samples nodes first .. first + count - 1 of the layer (those selected, when a bit set is given).
int32_t sample_nodes(const cgs_motion_ctrl& c, cgs_local_pose* poses, const uint32_t* selected, uint32_t first,
                     uint32_t count, uint32_t layer, const cgs_model* model, bool lazily) {
    layer_source s;
    if (!source_of(c, layer, &s)) return kGsFail;
    const skeleton sk(model_or_binding(c, model));
    if (first >= sk.count) return 0;
    if (count > sk.count - first) count = sk.count - first;
    const layer_keys keys(s, lazily);
    for (uint32_t n = first; n < first + count; ++n) {
        if (selected != nullptr && ((selected[n / 32] >> (n % 32)) & 1) == 0) continue;
        sample_pose(s, keys.cache, sk.nodes[n], n, &poses[n - first]);
    }
    return 0;
}

}  // namespace pose_eval
}  // namespace

float* cgs_motion_ctrl::evaluate_to_stack(cmm_matrix_stack* stack, float* out, const cgs_model* model) {
    const pose_eval::skeleton sk(pose_eval::model_or_binding(*this, model));
    if (out == nullptr || stack == nullptr || sk.count == 0) return out;
    const int32_t nesting = cgs_node_stack_nesting(sk.flags, sk.count);
    if (nesting < 0 || uint32_t(nesting) > stack->room()) {
        debug_print("pose evaluation: a skeleton nesting %d pushes does not fit a matrix stack with room for %u\n",
                    nesting, stack->room());
        return out;
    }
    // Each output entry's first half is its node's accumulator until the walk writes the matrix over it.
    pose_eval::blend(*this, sk, out, 64);
    pose_eval::walk(stack, out, out, 64, sk.flags, sk.count);
    return out;
}

int32_t cgs_motion_ctrl::sample_layer(cgs_local_pose* poses, uint32_t layer, const cgs_model* model) {
    return pose_eval::sample_nodes(*this, poses, nullptr, 0, 0xFFFFFFFFu, layer, model, false);
}

int32_t cgs_motion_ctrl::sample_layer_range(cgs_local_pose* poses, uint32_t first, uint32_t count, uint32_t layer,
                                            const cgs_model* model) {
    return pose_eval::sample_nodes(*this, poses, nullptr, first, count, layer, model, true);
}

int32_t cgs_motion_ctrl::sample_layer_selected(cgs_local_pose* poses, const uint32_t* nodes, uint32_t first,
                                               uint32_t count, uint32_t layer, const cgs_model* model) {
    if (nodes == nullptr) return kGsFail;
    return pose_eval::sample_nodes(*this, poses, nodes, first, count, layer, model, true);
}

int32_t cgs_motion_ctrl::blend_poses(cgs_local_pose* poses, const cgs_model* model) {
    const pose_eval::skeleton sk(pose_eval::model_or_binding(*this, model));
    pose_eval::blend(*this, sk, poses, sizeof(cgs_local_pose));
    return 0;
}

void cgs_motion_ctrl::poses_to_matrices(cmm_matrix_stack* stack, float* out, const cgs_local_pose* poses,
                                        int32_t scaled_node, float scale) {
    cgs_model_pose_matrices(stack, out, poses, binding != nullptr ? binding->model : nullptr, scaled_node, scale);
}

bool cgs_model_pose_matrices(cmm_matrix_stack* stack, float* out, const cgs_local_pose* poses, const cgs_model* model,
                             int32_t scaled_node, float scale) {
    if (poses == nullptr || model == nullptr || model->bone_flags == nullptr) return false;
    const uint32_t count = model->bone_count < model->node_count ? model->bone_count : model->node_count;
    return pose_eval::walk(stack, out, poses, sizeof(cgs_local_pose), model->bone_flags, count, scaled_node, scale);
}

int32_t cgs_motion_ctrl::sample_node_channels(cgs_channel_record* record, uint32_t node, uint32_t layer,
                                              uint32_t mask, uint32_t channel6_room) {
    std::memset(record, 0, sizeof *record);
    pose_eval::layer_source s;
    if (!pose_eval::source_of(*this, layer, &s)) return kGsFail;
    const uint32_t m = s.map != nullptr ? s.map->at(node) : kNodeMapNone;
    if (m == kNodeMapNone || m >= s.motion->node_count) return kGsFail;
    cgs_anim_track_sample(s.motion, m, s.time, mask, record, channel6_room);
    return 0;
}

}  // namespace vqd

// The calling thread's stack and default buffer stand in for null arguments.

float* cgs_motion_ctrl::evaluate(float* out) { return evaluate_on(nullptr, out); }

float* cgs_motion_ctrl::evaluate_on(vqd::cmm_matrix_stack* stack, float* out) {
    const vqd::cgs_model* m = model;
    if (m == nullptr && binding != nullptr) m = binding->model;
    if (stack == nullptr) stack = vqd::cgs_thread_matrix_stack();
    if (out == nullptr) {
        const vqd::pose_eval::skeleton sk(m);
        out = vqd::cgs_thread_matrix_buffer(sk.count);
        if (out == nullptr) {
            vqd::debug_print("pose evaluation: %u nodes do not fit the thread's matrix buffer\n", sk.count);
            return nullptr;
        }
    }
    return vqd::cgs_motion_ctrl::evaluate_to_stack(stack, out, model);
}

int32_t cgs_motion_ctrl::sample_layer(vqd::cgs_local_pose* poses, uint32_t layer) {
    return vqd::cgs_motion_ctrl::sample_layer(poses, layer, model);
}

int32_t cgs_motion_ctrl::sample_layer_with(const vqd::cgs_model* with, vqd::cgs_local_pose* poses, uint32_t layer) {
    return vqd::cgs_motion_ctrl::sample_layer(poses, layer, with);
}

int32_t cgs_motion_ctrl::sample_layer_range(uint32_t first, uint32_t count, vqd::cgs_local_pose* poses,
                                            uint32_t layer) {
    return vqd::cgs_motion_ctrl::sample_layer_range(poses, first, count, layer, model);
}

int32_t cgs_motion_ctrl::sample_layer_selected(const uint32_t* nodes, uint32_t first, uint32_t count,
                                               vqd::cgs_local_pose* poses, uint32_t layer) {
    return vqd::cgs_motion_ctrl::sample_layer_selected(poses, nodes, first, count, layer, model);
}

int32_t cgs_motion_ctrl::blend_poses(vqd::cgs_local_pose* poses) { return vqd::cgs_motion_ctrl::blend_poses(poses, model); }

int32_t cgs_motion_ctrl::sample_node_channels(vqd::cgs_channel_record* record, uint32_t node, uint32_t layer,
                                              uint32_t channel6_room) {
    return vqd::cgs_motion_ctrl::sample_node_channels(record, node, layer, vqd::kChannelMaskAll, channel6_room);
}

float* cgs_motion_ctrl::poses_to_matrices_on(float* out, const vqd::cgs_local_pose* poses, vqd::cmm_matrix_stack* stack,
                                             int32_t scaled_node, float scale) {
    if (stack == nullptr) stack = vqd::cgs_thread_matrix_stack();
    if (out == nullptr) {
        const vqd::pose_eval::skeleton sk(binding != nullptr ? binding->model : nullptr);
        out = vqd::cgs_thread_matrix_buffer(sk.count);
        if (out == nullptr) return nullptr;
    }
    vqd::cgs_motion_ctrl::poses_to_matrices(stack, out, poses, scaled_node, scale);
    return out;
}
