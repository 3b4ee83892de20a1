#include "engine/model/motion_layer.h"

#include "engine/gs/gs_resources.h"
#include "engine/model/motion_object.h"

namespace vqd {

namespace {

cgs_motion* motion_of(const cgs_motion_controller* controller, int32_t index) {
    if (controller == nullptr || index < 0 || uint32_t(index) >= controller->motion_count) return nullptr;
    return controller->motions[index].motion;
}

}  // namespace

int32_t cgs_motion_layer_set(cgs_motion_controller* controller, cgs_motion_layer* layer, int32_t motion) {
    layer->motion = motion;
    if (motion == -1) {
        layer->state = 0;
        layer->time = 0.0f;
        return -1;
    }
    const cgs_motion* m = motion_of(controller, motion);
    layer->time = 0.0f;
    layer->state = (m != nullptr && m->flags != 0) ? kMotionLayerLoops : 0;
    return int32_t(layer->state);
}

int32_t cgs_motion_layer_set_flags(cgs_motion_controller* controller, cgs_motion_layer* layer, int32_t motion,
                                   uint32_t flags) {
    if ((flags & 3) == 0) return cgs_motion_layer_set(controller, layer, motion);
    layer->motion = motion;
    layer->state = flags & kMotionLayerLoops;
    layer->time = 0.0f;
    return int32_t(layer->state);
}

void cgs_motion_layer_clear(cgs_motion_controller* controller, int32_t motion) {
    if (controller == nullptr || motion < 0 || uint32_t(motion) >= controller->motion_count) return;
    cgs_motion_entry& entry = controller->motions[motion];
    if (entry.motion != nullptr) cgs_motion_release(entry.motion);
    entry.motion = nullptr;
    entry.value = 0;
}

uint32_t cgs_motion_layer_advance(cgs_motion_controller* controller, cgs_motion_layer* layer, float delta) {
    const cgs_motion* m = layer->motion == -1 ? nullptr : motion_of(controller, layer->motion);
    if (m == nullptr) {
        layer->state = 0;
        return 0;
    }
    uint32_t state = layer->state & ~kMotionLayerEvents;
    const float step = delta * m->rate * layer->speed;
    float t = layer->time + step;
    const float length = float(m->length);
    if (state & kMotionLayerLoops) {
        // One correction at most per step, both tests on the same t.
        const bool over = t - length >= 0.0f;
        const bool under = t < 0.0f;
        if (over) t -= length;
        if (under) t += length;
        if (over || under) {
            state |= kMotionLayerWrapped;
        } else if (t + step - length >= 0.0f || t + step < 0.0f) {
            state |= kMotionLayerWrapNext;
        }
    } else {
        t = t < 0.0f ? 0.0f : (t > length ? length : t);
        if (step >= 0.0f) {
            if (t == length) state |= kMotionLayerAtEnd;
            if (t + step >= length) state |= kMotionLayerEndNext;
        } else {
            if (t == 0.0f) state |= kMotionLayerAtEnd;
            if (t + step <= 0.0f) state |= kMotionLayerEndNext;
        }
    }
    layer->time = t;
    layer->state = state & 0xFFFF;
    return layer->state;
}

}  // namespace vqd
