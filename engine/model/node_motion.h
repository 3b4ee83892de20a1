// The single-node motion player: follows one node of a few motions (held in slots) without a skeleton,
// playing one slot at a time and evaluating that node into one matrix relative to the calling thread's
// matrix stack top. The node is named by index, or (index -1) by the name key looked up in each motion.
#pragma once

#include <cstdint>

#include "engine/gs/gs_context.h"

namespace vqd {

struct cgs_motion;
class cmm_matrix_stack;

struct cgs_node_motion_slot {
    cgs_motion* motion;  // counted reference, or null
    int32_t node;        // the followed node of that motion
    int32_t unused;
};

struct cgs_node_motion {
    gs_name_key name;     // the node to follow when node_index is -1
    int32_t node_index;   // the node in every slot's motion, or -1
    uint32_t slot_count;
    uint32_t flags;       // bit 0 loop
    int32_t current;      // slot played, -1 for none
    float time;           // frames, written by the caller
    float speed;

    cgs_node_motion_slot* slots() { return reinterpret_cast<cgs_node_motion_slot*>(this + 1); }
    const cgs_node_motion_slot* slots() const { return reinterpret_cast<const cgs_node_motion_slot*>(this + 1); }
};

// A player with empty slots, no current slot, time 0, speed 1, an all-zero name key; null without memory.
cgs_node_motion* cgs_node_motion_create(int32_t node_index, uint32_t slot_count);
// Releases every slot's motion and frees the player; nothing for null.
void cgs_node_motion_delete(cgs_node_motion* player);
// Puts the motion (one more reference) with the node to follow into the slot, releasing what the slot held.
// E_FAIL (the slot unchanged) for a slot outside the player, no motion, or a name the motion lacks.
int32_t cgs_node_motion_set_slot(cgs_node_motion* player, uint32_t slot, cgs_motion* motion);
// Makes the slot (a signed 16-bit value) current at time 0; returns the loop flag it takes from the motion
// (0 for -1 or an empty slot).
uint32_t cgs_node_motion_play(cgs_node_motion* player, int32_t slot);
// The followed node's transform at the player's time, relative to the stack's top (the calling thread's
// stack when null): the top translated and rotated by what the node's tracks decode, into out (16 floats).
// A player with nothing to play gives the top unchanged. The stack is not changed.
float* cgs_node_motion_evaluate(const cgs_node_motion* player, float* out, cmm_matrix_stack* stack = nullptr);

}  // namespace vqd
