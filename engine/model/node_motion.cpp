/*
 * Plays one node of a motion without a skeleton. Setting a slot stores a counted motion along with
 * the node resolved for it, play selects a slot and rewinds the time, and evaluation samples that
 * node at the player's time onto a private copy of the stack top. Evaluation does not advance the
 * time.
 */
#include "engine/model/node_motion.h"

#include <cstring>
#include <new>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_sample.h"
#include "engine/model/motion_thread.h"

namespace vqd {

cgs_node_motion* cgs_node_motion_create(int32_t node_index, uint32_t slot_count) {
    const size_t bytes = sizeof(cgs_node_motion) + sizeof(cgs_node_motion_slot) * size_t(slot_count);
    void* block = g_library_context->current_allocator->allocate(bytes, 16);
    if (block == nullptr) return nullptr;
    // Clears the slots behind the struct as well, so deletion and replacement see null motions in
    // slots never set.
    std::memset(block, 0, bytes);
    auto* p = new (block) cgs_node_motion{};
    p->node_index = node_index;
    p->slot_count = slot_count;
    p->current = -1;
    p->speed = 1.0f;
    return p;
}

void cgs_node_motion_delete(cgs_node_motion* p) {
    if (p == nullptr) return;
    for (uint32_t i = 0; i < p->slot_count; ++i)
        if (p->slots()[i].motion != nullptr) cgs_motion_release(p->slots()[i].motion);
    g_library_context->current_allocator->free(p);
}

int32_t cgs_node_motion_set_slot(cgs_node_motion* p, uint32_t slot, cgs_motion* motion) {
    if (p == nullptr || motion == nullptr || slot >= p->slot_count) return kGsFail;
    int32_t node = p->node_index;
    if (node == -1) {
        // Resolved before anything is changed, so a missing name leaves the slot and both
        // reference counts as they were.
        node = cgs_name_table_find(motion->node_names, p->name);
        if (node < 0) return kGsFail;
    }
    // Comes before the release below, so putting back the motion the slot already holds cannot
    // drop its last reference.
    cgs_motion_addref(motion);
    cgs_node_motion_slot& s = p->slots()[slot];
    if (s.motion != nullptr) cgs_motion_release(s.motion);
    s.motion = motion;
    s.node = node;
    return 0;
}

uint32_t cgs_node_motion_play(cgs_node_motion* p, int32_t slot) {
    // Only the low 16 bits count: 65535 becomes -1 and plays nothing.
    p->current = int16_t(slot);
    p->time = 0.0f;
    const bool valid = p->current >= 0 && uint32_t(p->current) < p->slot_count;
    const cgs_motion* m = valid ? p->slots()[p->current].motion : nullptr;
    p->flags = m != nullptr && m->flags != 0 ? 1 : 0;
    return p->flags;
}

float* cgs_node_motion_evaluate(const cgs_node_motion* p, float* out, cmm_matrix_stack* stack) {
    if (stack == nullptr) stack = cgs_thread_matrix_stack();
    // The node's matrix is worked out on a one-entry stack that starts as the caller's top.
    t_matrix_stack<1> local;
    if (stack != nullptr && stack->top != nullptr) local.load(stack->top);
    const bool valid = p->current >= 0 && uint32_t(p->current) < p->slot_count;
    const cgs_node_motion_slot* s = valid ? &p->slots()[p->current] : nullptr;
    if (s != nullptr && s->motion != nullptr && s->node >= 0) {
        cgs_channel_record record;
        // A node index beyond the motion's nodes yields a cleared record, so neither step below
        // runs and the top comes out unchanged.
        cgs_anim_track_sample(s->motion, uint32_t(s->node), p->time, kChannelMaskPose, &record);
        // The channel bits decide, not the values: an undecoded rotation is all zeros in the
        // record, which is no unit quaternion and must not be applied.
        if (record.channels & 2) local.translate(record.translation[0], record.translation[1], record.translation[2]);
        if (record.channels & 1) local.rotate_quat(record.rotation);
    }
    std::memcpy(out, local.top, 16 * sizeof(float));
    return out;
}

}  // namespace vqd
