/*
 * Keeps the clock of a motion on a layer. Starting a motion zeroes the time and chooses the loop
 * bit; each advance then looks the motion up again in the controller's table, scales the step and
 * passes state and time through the stepping function. The loop bit therefore persists from start
 * to start, while the event bits describe one step only. The table owns the motions; a layer holds
 * just an index.
 */
#include "engine/model/motion_layer.h"

#include "engine/model/motion_object.h"
#include "engine/model/node_map.h"

namespace vqd {

namespace {
namespace motion_layer_detail {

cgs_motion* motion_of(const cgs_motion_controller* controller, int32_t index) {
    if (controller == nullptr || index < 0 || uint32_t(index) >= controller->motion_count) return nullptr;
    return controller->motions[index].motion;
}

}  // namespace motion_layer_detail
}  // namespace

void cgs_motion_entry_clear(cgs_motion_entry* entry) {
    if (entry->motion != nullptr) cgs_motion_release(entry->motion);
    if (entry->node_map != nullptr) cgs_node_map_release(entry->node_map);
    entry->motion = nullptr;
    entry->node_map = nullptr;
}

uint32_t cgs_motion_start_loop(const cgs_motion* motion, uint32_t mode) {
    // Bit 1 only marks the choice as explicit: mode 1 and mode 3 give 1, mode 2 gives 0, and mode
    // 0 falls through to the motion's default.
    if ((mode & 3) != 0) return mode & kMotionLayerLoops;
    return motion != nullptr && motion->flags != 0 ? kMotionLayerLoops : 0;
}

int32_t cgs_motion_layer_set(cgs_motion_controller* controller, cgs_motion_layer* layer, int32_t motion) {
    layer->motion = motion;
    if (motion == -1) {
        layer->state = 0;
        layer->time = 0.0f;
        return -1;
    }
    layer->time = 0.0f;
    // An index outside the table is still stored, but finds no motion and so starts with state 0.
    layer->state = cgs_motion_start_loop(motion_layer_detail::motion_of(controller, motion), 0);
    return int32_t(layer->state);
}

int32_t cgs_motion_layer_set_flags(cgs_motion_controller* controller, cgs_motion_layer* layer, int32_t motion,
                                   uint32_t flags) {
    if ((flags & 3) == 0) return cgs_motion_layer_set(controller, layer, motion);
    layer->motion = motion;
    // Null is enough here: with bit 0 or 1 set the motion is not read.
    layer->state = cgs_motion_start_loop(nullptr, flags);
    layer->time = 0.0f;
    return int32_t(layer->state);
}

void cgs_motion_layer_clear(cgs_motion_controller* controller, int32_t motion) {
    if (controller == nullptr || motion < 0 || uint32_t(motion) >= controller->motion_count) return;
    cgs_motion_entry_clear(&controller->motions[motion]);
}

uint32_t cgs_motion_step(uint32_t state, float* time, float step, float length) {
    state &= ~kMotionLayerEvents;
    float t = *time + step;
    if (state & kMotionLayerLoops) {
        // One correction at most per step, both tests on the same t. The time wrapped when the correction
        // moved it: a motion of length 0 never wraps, it only ever looks about to.
        const float a = t - length >= 0.0f ? -length : 0.0f;
        // With length 30 and step 2, time 29 becomes 31, then 1, and reports a wrap; time 27
        // becomes 29 and reports that the next step wraps.
        const float b = t < 0.0f ? length : 0.0f;
        t = t + a + b;
        if (a + b != 0.0f) {
            state |= kMotionLayerWrapped;
        } else if (t + step - length >= 0.0f || t + step < 0.0f) {
            state |= kMotionLayerWrapNext;
        }
    } else {
        t = t < 0.0f ? 0.0f : (t > length ? length : t);
        // The sign of the step decides which end counts: length going forward (a zero step
        // included), 0 going backward. The exact comparisons work because the clamp assigns those
        // very values. A layer resting at its end reports both bits.
        if (step >= 0.0f) {
            if (t == length) state |= kMotionLayerAtEnd;
            if (t + step >= length) state |= kMotionLayerEndNext;
        } else {
            if (t == 0.0f) state |= kMotionLayerAtEnd;
            if (t + step <= 0.0f) state |= kMotionLayerEndNext;
        }
    }
    *time = t;
    return state;
}

uint32_t cgs_motion_layer_advance(cgs_motion_controller* controller, cgs_motion_layer* layer, float delta) {
    const cgs_motion* m = layer->motion == -1 ? nullptr : motion_layer_detail::motion_of(controller, layer->motion);
    if (m == nullptr) {
        layer->state = 0;
        return 0;
    }
    // A negative product of delta, rate and speed plays the motion backward.
    const float step = delta * m->rate * layer->speed;
    layer->state = cgs_motion_step(layer->state, &layer->time, step, float(m->length)) & 0xFFFF;
    return layer->state;
}

}  // namespace vqd
