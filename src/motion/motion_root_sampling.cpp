// Root-motion sampling on the root bank's skeleton: where a motion's root bone stands at a frame, how far it
// travels over a range, and the ratio of a travel between two motions.
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_sample.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"

namespace {
namespace root_sampling_impl {

// GetTravelRatio treats two root positions closer than this as equal, which keeps it from dividing
// by nearly nothing.
constexpr float kTravelEpsilon = 1.1920929e-7f;

}  // namespace root_sampling_impl
}  // namespace

// q is ordered x, y, z, w and must have unit length, because the formula for z relies on it. A
// quarter turn about y, (0, 0.7071, 0, 0.7071), gives x = 1 and z = 0. Any tilt up or down is
// dropped.
int32_t MotionManager::GetQuaternionHeading(const float* q) {
    // The forward axis (0, 0, 1) turned by q; its heading from x and z.
    const float x = 2.0f * (q[0] * q[2] + q[3] * q[1]);
    const float z = 1.0f - 2.0f * (q[0] * q[0] + q[1] * q[1]);
    return vqd::math_atan2_angle16(x, z);
}

// Plays the motion on layer 0 of the root bank's controller and reads the scratch slot, so each
// successful call overwrites what the previous one left there. out is written only once sampling
// has succeeded.
bool MotionManager::SampleRootPose(RootPose* out, int32_t id, float frame) {
    if (out == nullptr || !IsMotionSetResident(id)) return false;
    const Motion::MotionRecord* r = property_->GetEntry(id);
    Motion::BankRecord& bank = banks_[Motion::kRootBank];
    if (r == nullptr || r->alternatives.count == 0 || !bank.Complete()) return false;
    const Motion::ListEntry& first = r->alternatives.entries[0];
    int32_t index = first.Unused() || first.value == Motion::kFileNoData ? -1 : int32_t(first.value);
    for (uint32_t i = 1; i < r->alternatives.count; ++i) {
        const Motion::ListEntry& e = r->alternatives.entries[i];
        const uint32_t condition = e.flags & 0xFF;
        if (e.Unused() || e.kind == 1 || e.value == Motion::kFileNoData || !IsDataResident(e.value)) continue;
        // The last resident alternative with condition 0 or 10 wins over the first entry. With
        // data 5 first, then 7 under condition 10 and 9 under condition 3, all resident, index
        // ends as 7.
        if (condition == 0 || condition == 10) index = e.value;
    }
    if (index < 0 || !IsDataResident(index)) return false;
    BindDataToBank(index, Motion::kRootBank);
    Motion::MotionCtrl* c = bank.controller;
    c->set_layer(index, 0, 0);
    c->layers[0].time = frame;
    Motion::BoneTransform* slot = c->Slots().Slot(Motion::kSlotScratch);
    if (slot == nullptr || c->sample_layer(slot, 0) < 0) return false;
    std::memcpy(out->translation, slot[0].translation, sizeof out->translation);
    float q[4];
    std::memcpy(q, slot[0].rotation, sizeof q);
    // Mirrors the pose across the x = 0 plane: x changes sign, and so do the y and z parts of the
    // rotation. This must precede the heading, so that a turn to one side becomes the same turn to
    // the other.
    if ((first.flags & 0x100) != 0) {
        out->translation[0] = -out->translation[0];
        q[1] = -q[1];
        q[2] = -q[2];
    }
    out->heading = GetQuaternionHeading(q);
    return true;
}

// A failed sample also gives 0, which callers cannot tell from a real heading of 0.
int32_t MotionManager::GetRootHeadingAt(int32_t id, float frame) {
    RootPose p;
    return SampleRootPose(&p, id, frame) ? p.heading : 0;
}

// Samples at frame 1 and leaves out untouched on failure, so GetTravelRatio's zeroed arrays stay
// zero.
bool MotionManager::GetRootPosition(float* out, int32_t id) {
    RootPose p;
    if (!SampleRootPose(&p, id, 1.0f)) return false;
    std::memcpy(out, p.translation, sizeof p.translation);
    return true;
}

// With roots at z = 2 and z = 6, a z of 3 gives 0.25, 1 gives -1 and 7 gives 2.
float MotionManager::GetTravelRatio(float z, int32_t idA, int32_t idB) {
    float a[4] = {}, b[4] = {};
    GetRootPosition(a, idA);
    GetRootPosition(b, idB);
    if (z < a[2]) return -1.0f;
    if (z > b[2]) return 2.0f;
    if (std::fabs(b[2] - a[2]) < root_sampling_impl::kTravelEpsilon) return 0.0f;
    return (z - a[2]) / (b[2] - a[2]);
}

void MotionManager::BlendRootTravel(float* out, float t, int32_t idA, int32_t idB, float from, float to, bool addEnds) {
    float travel[2][4] = {}, start[2][4] = {};
    const int32_t ids[2] = {idA, idB};
    for (int k = 0; k < 2; ++k) {
        // from and to are fractions of this length: for 40 frames, 0.25 and 0.75 sample frames 10
        // and 30.
        const float length = GetMotionLength(int32_t(property_ != nullptr ? property_->GetValue(ids[k]) : 0));
        RootPose p0, p1, end;
        if (!SampleRootPose(&p0, ids[k], length * from) || !SampleRootPose(&p1, ids[k], length * to)) continue;
        for (int i = 0; i < 4; ++i) travel[k][i] = p1.translation[i] - p0.translation[i];
        start[k][1] = p0.translation[1];
        if (addEnds && SampleRootPose(&end, ids[k], length))
            for (int i = 0; i < 4; ++i) travel[k][i] += end.translation[i];
    }
    for (int i = 0; i < 4; ++i) out[i] = travel[0][i] + (travel[1][i] - travel[0][i]) * t;
    // Replaces the vertical travel with the blended starting height: starts of 1.0 and 1.2 at t =
    // 0.5 give 1.1.
    out[1] = start[0][1] + (start[1][1] - start[0][1]) * t;
}

// Reads the track straight from the motion data, so no bank, binding or controller layer is
// disturbed.
bool MotionManager::SampleNode(vqd::cgs_channel_record* out, const uint8_t key[32], int32_t index, float frame) const {
    if (out == nullptr || key == nullptr || !IsDataResident(index)) return false;
    const Motion::DataEntry* e = GetDataEntry(index);
    const vqd::cgs_motion* motion = e != nullptr ? e->motion : nullptr;
    if (motion == nullptr || motion->node_names == nullptr) return false;
    vqd::gs_name_key name{};
    std::memcpy(name.bytes, key, sizeof name.bytes);
    const int32_t node = vqd::cgs_name_table_find(motion->node_names, name);
    if (node < 0 || uint32_t(node) >= motion->node_count) return false;
    std::memset(out, 0, sizeof *out);
    vqd::cgs_anim_track_sample(motion, uint32_t(node), frame, vqd::kChannelMaskAll, out, 0);
    return true;
}
