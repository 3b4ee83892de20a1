// Layer samples ahead of the evaluation: right after the update advances the frames, the main layers are
// sampled on the frame's job batch, each from a spare controller layer set up as the main layer stands, into
// pose slots 4 and 5; the evaluation takes a finished sample when it matches the layer it is about to sample.
#include <atomic>
#include <cstdint>

#include "engine/system/job.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_tables.h"
#include "src/scene/visibility_jobs.h"

namespace {
namespace human_motion_jobs {

// The controller layer and pose slot a sample of main layer `layer` uses, or -1.
int32_t SampleIndexOf(uint32_t layer) {
    if (layer == 0) return 0;
    if (layer == Motion::kSlotSecond) return 1;
    return -1;
}

}  // namespace human_motion_jobs
}  // namespace

namespace Motion {

void HumanMotion::StartLayerJobs() {
    if (controller == nullptr || pose == nullptr || IsSuspended() || controller->layer_count <= kSlotAsync1) return;
    WaitLayerJobs();
    DropLayerSamples();
    uint32_t count = 0;
    if (IsSpeedBlendRunning()) {
        controller->layers[kSlotAsync0] = controller->layers[0];
        controller->layers[kSlotAsync1] = controller->layers[kSlotSecond];
        count = 2;
    } else {
        // Layer 0 as the evaluation will set it: the current motion's main entry at the current frame.
        const MotionRecord* r = RecordOf(current.id);
        if (r == nullptr || r->alternatives.count == 0) return;
        const ListEntry& entry = r->alternatives.entries[0];
        const bool loop = r->has_attributes && (r->attributes[0] & kAttrLoops) != 0;
        const int32_t index = entry.Unused() || entry.value == kFileNoData ? -1 : int32_t(entry.value);
        controller->set_layer(index, loop ? vqd::kMotionModeLoop : vqd::kMotionModeNoLoop, kSlotAsync0);
        controller->layers[kSlotAsync0].time = current.frame - float(entry.start);
        count = 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        LayerSample& sample = layerSamples[i];
        const uint32_t layer = kSlotAsync0 + i;
        const vqd::cgs_motion_ctrl_layer& l = controller->layers[layer];
        if (l.slot < 0) continue;
        sample.slot = l.slot;
        sample.flags = l.flags;
        sample.time = l.time;
        sample.result.store(-1, std::memory_order_relaxed);
        sample.armed = true;
        // Sampled here at once when no job can be had (ticket 0).
        sample.ticket = SubmitMotionLayerJob(controller->model, controller, controller->Slots().Slot(layer), layer,
                                             &sample.result);
    }
}

void HumanMotion::WaitLayerJobs() {
    for (LayerSample& sample : layerSamples)
        if (sample.ticket != 0) {
            vqd::job_wait_batch(sample.ticket);
            sample.ticket = 0;
        }
}

void HumanMotion::DropLayerSamples() {
    for (LayerSample& sample : layerSamples) sample.armed = false;
}

bool HumanMotion::TakeLayerSample(uint32_t layer) {
    const int32_t i = human_motion_jobs::SampleIndexOf(layer);
    if (i < 0 || controller == nullptr || controller->layer_count <= kSlotAsync1) return false;
    LayerSample& sample = layerSamples[i];
    if (!sample.armed) return false;
    if (sample.ticket != 0) {
        if (vqd::job_batch_done(sample.ticket) == 0) return false;  // still running: sample here instead
        sample.ticket = 0;
    }
    const vqd::cgs_motion_ctrl_layer& l = controller->layers[layer];
    sample.armed = false;
    if (sample.result.load(std::memory_order_acquire) < 0 || l.slot != sample.slot || l.time != sample.time ||
        ((l.flags ^ sample.flags) & 1u) != 0)
        return false;
    controller->Slots().Copy(layer, kSlotAsync0 + uint32_t(i));
    ++layerSamplesTaken;
    return true;
}

void HumanMotion::UpdateSuspended() {
    for (LayerSample& sample : layerSamples)
        if (sample.ticket != 0 && vqd::job_batch_done(sample.ticket) != 0) sample.ticket = 0;
}

}  // namespace Motion
