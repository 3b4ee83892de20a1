// Motion layers: the time of one motion played on a layer of a motion controller, advanced each frame
// with its loop or clamp rule, and the loop and end events of the step reported as bits of the state word.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_motion;
struct cgs_node_map;

constexpr uint32_t kMotionLayerLoops = 0x1;
constexpr uint32_t kMotionLayerWrapNext = 0x1000;    // a looping layer will wrap on the next step
constexpr uint32_t kMotionLayerEndNext = 0x2000;     // a clamped layer will reach its end on the next step
constexpr uint32_t kMotionLayerWrapped = 0x4000;     // a looping layer wrapped on this step
constexpr uint32_t kMotionLayerAtEnd = 0x8000;       // a clamped layer stands at its end after this step
constexpr uint32_t kMotionLayerEvents = 0xF000;

// A 16-byte entry of the controller's motion table (a motion binding's slot): the motion and the node map
// of the binding's model to the motion's nodes, both counted references (null in an empty entry).
struct cgs_motion_entry {
    cgs_motion* motion;
    cgs_node_map* node_map;
};

// Releases the entry's motion and node map and empties it.
void cgs_motion_entry_clear(cgs_motion_entry* entry);

// The motion table of a controller, as the layer operations use it.
struct cgs_motion_controller {
    cgs_motion_entry* motions;
    uint32_t motion_count;
};

struct cgs_motion_layer {
    uint32_t state;   // bit 0 loops; bits 12-15 the events of the last step
    int32_t motion;   // index into the controller's table, -1 for none
    float time;       // frames
    float speed;
};

// Stores the index; -1 clears the state and the time and returns -1; else time 0 and state 1 when the
// motion loops by default, 0 otherwise; returns the state.
int32_t cgs_motion_layer_set(cgs_motion_controller* controller, cgs_motion_layer* layer, int32_t motion);
// As cgs_motion_layer_set, except that flags with bit 0 or 1 set choose the loop bit (flags bit 0).
int32_t cgs_motion_layer_set_flags(cgs_motion_controller* controller, cgs_motion_layer* layer, int32_t motion,
                                   uint32_t flags);
// Releases the motion and the node map of the table entry and clears the entry.
void cgs_motion_layer_clear(cgs_motion_controller* controller, int32_t motion);
// Advances the layer by delta frames (times the motion's rate and the layer's speed); returns the new
// state word, also stored (16 bits).
uint32_t cgs_motion_layer_advance(cgs_motion_controller* controller, cgs_motion_layer* layer, float delta);

// The loop bit a layer starts a motion with: mode bit 0 when mode bit 0 or 1 is set, else the motion's
// default (no loop without a motion).
uint32_t cgs_motion_start_loop(const cgs_motion* motion, uint32_t mode);
// One step of a layer's time by step frames (already scaled) over a motion of that length: the state's
// event bits (12-15) are replaced by this step's; the other bits stay. Returns the new state.
uint32_t cgs_motion_step(uint32_t state, float* time, float step, float length);

}  // namespace vqd
