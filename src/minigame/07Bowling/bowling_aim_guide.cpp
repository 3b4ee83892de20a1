/*
 * Turns a start point, a direction and a length into evenly spaced short line segments and draws
 * them. Setup fixes the count and the segment length; the draw call takes its segments from the
 * list builder, which yields none while the count is zero or the guide is hidden. Start point and
 * visibility are public fields that no method here writes.
 */
#include "src/minigame/07Bowling/bowling_aim_guide.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/gs/debug_shapes.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"

namespace mng_bowling {

namespace {

// A vertex of the immediate line batches: position and colour.
struct GuideLineVertex {
    float x, y, z;
    uint32_t colour;
};

}  // namespace

void CBowlingAimGuide::AimGuideSetup(float l, float s, float c) {
    length = l;
    spacing = s;
    const float q = l * s;
    // The length cancels out, leaving 1 / s truncated: l = 10 and s = 0.25 give q = 2.5, 4 dots
    // and a dotStep of 1.25 x c. A zero l or s gives 0 dots instead of a division by zero.
    const float count = q != 0.0f ? std::trunc(l / q) : 0.0f;
    // A count past the alpha table (a tiny spacing) or not a number keeps the guide empty.
    dotCount = count >= 1.0f && count <= float(kAimGuideMaxDots) ? int32_t(count) : 0;
    if (dotCount == 0) return;
    dotStep = l / float(dotCount) * 0.5f * c;
    for (int32_t i = 0; i < dotCount; ++i) alpha[i] = 1.0f - float(i) * kAimGuideAlphaStep;
}

void CBowlingAimGuide::AimGuideStep() {
    if (visible == 0) return;
    // Index dotCount is included because Segments reads dotCount + 1 alphas; the array has one
    // spare entry for it.
    for (int32_t i = 0; i <= dotCount && i <= kAimGuideMaxDots; ++i) {
        if (alpha[i] > 1.0f) continue;
        alpha[i] += kAimGuideAlphaStep;
        if (alpha[i] > 1.0f) alpha[i] = 0.45f;
    }
}

void CBowlingAimGuide::AimGuideSetDirection(Float4 v) {
    const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    // The negated test sends a NaN length here as well as a zero vector.
    if (!(sq > 0.0f)) {
        direction = Float4{};
        return;
    }
    float r = 1.0f / std::sqrt(sq);
    r = r * (1.5f - 0.5f * sq * r * r);  // one Newton step, as the reciprocal estimate is refined
    direction = Float4{v.x * r, v.y * r, v.z * r, 0.0f};
}

std::vector<CBowlingAimGuide::Segment> CBowlingAimGuide::Segments() const {
    std::vector<Segment> out;
    if (visible == 0 || dotCount == 0) return out;
    for (int32_t k = 0; k <= dotCount; ++k) {
        Segment s;
        // With length 10 and 4 dots the starts lie at 0, 2.5, 5, 7.5 and 10. The early return
        // above keeps dotCount from being zero here.
        s.start = start + direction * (float(k) * length / float(dotCount));
        s.colour = k == 0 ? kAimGuideFirstColour : kAimGuideColour;
        s.alpha = alpha[k];
        out.push_back(s);
    }
    return out;
}

int32_t CBowlingAimGuide::DrawTurn(Float4 viewAxis) const {
    // Headings on the floor plane, in 16-bit angle units: the segments face the camera across the lane.
    const int32_t view = vqd::math_atan2_angle16(viewAxis.x, viewAxis.z);
    const int32_t guide = vqd::math_atan2_angle16(direction.x, direction.z);
    return guide - view - kAimGuideTurnBias;
}

void CBowlingAimGuide::AimGuideDraw(Float4 viewAxis) const {
    const std::vector<Segment> segments = Segments();
    if (segments.empty()) return;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    const int32_t turn = DrawTurn(viewAxis);
    const uint32_t previousColour = vqd::gs_set_draw_color(segments[0].colour);
    for (const Segment& segment : segments) {
        // Without a stack, or when the push fails, the segment is drawn unturned; the pop depends
        // on pushed so that the stack stays balanced.
        const bool pushed = stack != nullptr && stack->push();
        if (pushed) vqd::MatrixStackRotateAxis(stack, 0.0f, -1.0f, 0.0f, turn);
        vqd::gs_set_world_from_stack();
        vqd::gs_set_draw_color(segment.colour);
        auto* space = static_cast<GuideLineVertex*>(vqd::gs_begin_lines(2, sizeof(GuideLineVertex)));
        if (space != nullptr) {
            const Float4 a = segment.start;
            const Float4 b = a + direction * dotStep;
            space[0] = GuideLineVertex{a.x, a.y, a.z, segment.colour};
            space[1] = GuideLineVertex{b.x, b.y, b.z, segment.colour};
            vqd::gs_end_lines();
        }
        if (pushed) stack->pop();
    }
    // Reloads the world matrix after the last pop, or the last segment's turn would stay in force.
    vqd::gs_set_world_from_stack();
    vqd::gs_set_draw_color(previousColour);
}

}  // namespace mng_bowling
