// The slope stance of a golfer at the ball: on uneven ground the body drops to the lower foot and the wrists
// turn by opposite angles about the club so that the club head still meets the ball.
#pragma once

#include <cstdint>

namespace mng_golf {

struct GolfFootProbe {
    bool hit = false;
    float height = 0;  // of the ground under the foot, when hit
};

struct GolfSlopeStance {
    bool applied = false;  // false: no offset and no wrist turn
    float dx = 0;          // the body offset (dx, drop, 0)
    float drop = 0;
    float turn = 0;  // radians, the wrist turn A1 - A0
};

// rootY: the motion's height; club: the club bone's model-space translation (x, y). Nothing is applied on
// level ground or with the club bone on the body's axis (a zero length gives no angle to turn by).
GolfSlopeStance ComputeGolfSlopeStance(float rootY, const GolfFootProbe (&feet)[2], float clubX, float clubY);

// The new offset replaces the kept one unless it moved less than 0.01 and the feet were not refreshed, so
// that small changes do not jitter.
bool GolfSlopeOffsetChanged(const float kept[3], const float next[3], int32_t refreshFeet);

}  // namespace mng_golf
