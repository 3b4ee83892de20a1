/*
 * Runs the weight of a motion transition and the pull of a drawn placement toward a saved one.
 * Start sets a ratio to 1, and steps take the rate times the step length off it until it runs out.
 * BlendState also carries the second motion's frame along and reports its weight and property
 * index. BlendPoseParam uses the same falling ratio to mix a saved position and heading into a
 * transform, and does not clamp it.
 */
#include "src/motion/blend_state.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "engine/base/format.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"

namespace {
namespace blend_state_impl {

// Indexed by BlendKind, so the order has to follow the enum: entry 4 is "DualSwitch" for
// kBlendDualSwitch. A null entry makes Describe write nothing.
constexpr const char* kBlendNames[] = {nullptr, "Normal", "Lite", "Dual", "DualSwitch", "Run", nullptr,
                                       "Custom", "Effect", nullptr, "DualCurve"};
constexpr float kHalfPi = 1.57079632679489661923f;

void Append(char* text, size_t room, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Append(char* text, size_t room, const char* format, ...) {
    const size_t used = std::strlen(text);
    // Past this test at least two bytes are left, room for one character and the terminator.
    if (used + 1 >= room) return;
    va_list args;
    va_start(args, format);
    vqd::format_unbounded(text + used, int32_t(room - used), format, args);
    va_end(args);
}

}  // namespace blend_state_impl
}  // namespace

namespace Motion {

void BlendState::Start(int32_t k, float r, const MotionRecordValues& s) {
    if (r > 0.0f) {
        rate = r;
        ratio = 1.0f;
        kind = k;
        second = s;
    } else {
        // A rate of 0 or less, such as BlendRateForFrames gives for 0 frames, ends a running
        // blend; second and rate keep their old values.
        kind = kBlendNone;
        ratio = 0.0f;
    }
}

void BlendState::Clear() {
    kind = kBlendNone;
    ratio = 0.0f;
}

void BlendState::Step(float x) {
    if (kind == kBlendCustom) {
        // A custom blend holds its weight while its second motion plays on.
        second.previousFrame = second.frame;
        second.frame += x;
        return;
    }
    // The absolute value makes the weight fall even when the motion is stepped backwards with a
    // negative x.
    ratio -= std::fabs(x * rate);
    if (ratio < 0.0f) {
        ratio = 0.0f;
        if (kind != kBlendKeep) kind = kBlendNone;
        return;
    }
    second.previousFrame = second.frame;
    // For these three kinds the second motion stands still: previousFrame has just caught up with
    // frame, and frame is not moved.
    if (kind != kBlendNormal && kind != kBlendLite && kind != kBlendDualSwitch) second.frame += x;
}

float BlendState::GetEffectiveRatio() const {
    // A half sine wave that keeps the ends and the middle in place: 0 gives 0, 0.5 gives 0.5, 1
    // gives 1, while 0.75 gives about 0.854.
    if (kind == kBlendDualCurve) return 0.5f + 0.5f * std::sin((2.0f * ratio - 1.0f) * blend_state_impl::kHalfPi);
    return ratio;
}

int32_t BlendState::GetSecondMotionIndex() const {
    const MotionManager* manager = MotionManager::Get();
    const CFileMotionProperty* property = manager != nullptr ? manager->GetPropertyFile() : nullptr;
    if (property == nullptr) return kNoData;
    const uint32_t v = property->GetValue(second.id);
    return v == kInvalidMotionValue ? kNoData : int32_t(v);
}

void BlendState::Describe(char* text, size_t room) const {
    if (text == nullptr || room == 0 || kind < 0 || kind > kBlendDualCurve) return;
    const char* name = blend_state_impl::kBlendNames[kind];
    if (name == nullptr) return;
    blend_state_impl::Append(text, room, "Blend:%s\n", name);
    blend_state_impl::Append(text, room, "Ratio:%.6f\n", double(GetEffectiveRatio()));
    MotionManager* manager = MotionManager::Get();
    blend_state_impl::Append(text, room, " %s\n", manager != nullptr ? manager->GetBankEntry(second.id) : "");
    const int32_t index = GetSecondMotionIndex();
    if (manager != nullptr && manager->IsDataResident(index))
        blend_state_impl::Append(text, room, "  %5.2f/%d\n", double(second.frame), manager->GetMotionFrameCount(index));
    else
        blend_state_impl::Append(text, room, "  %5.2f/??\n", double(second.frame));
}

// For 10 frames the rate is 0.05, so the ratio goes from 1 to 0 over a total step of 20, two units
// per frame.
float BlendRateForFrames(float frames) { return frames > 0.0f ? 0.5f / frames : 0.0f; }

float BlendPoseParam::Step(float x) {
    const float before = ratio;
    ratio -= x * rate;
    return before;
}

void BlendPoseParam::Start(const float* position, int32_t heading, float r) {
    std::memcpy(savedPosition, position, sizeof savedPosition);
    savedHeading = heading;
    rate = r;
    ratio = 1.0f;
}

void BlendPoseParam::StartFrom(const Transform& t, float r) { Start(t.position, t.heading, r); }

Transform* BlendPoseParam::Apply(Transform* t) const {
    for (int i = 0; i < 4; ++i) t->position[i] = t->position[i] * (1.0f - ratio) + savedPosition[i] * ratio;
    // Wrapping the difference to a signed 16-bit value picks the shorter turn. From 0xFF00 to a
    // saved 0x0100 it is +512, not -65024; at ratio 0.5 the heading becomes 0xFF00 + 256, which
    // wraps to 0.
    const int16_t difference = int16_t(uint16_t(uint32_t(savedHeading - t->heading) & 0xFFFF));
    t->heading = int32_t(uint32_t(t->heading + int32_t(float(difference) * ratio)) & 0xFFFF);
    return t;
}

}  // namespace Motion
