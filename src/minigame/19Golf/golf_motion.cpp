#include "src/minigame/19Golf/golf_motion.h"

#include <algorithm>
#include <cmath>

namespace mng_golf {

GolfSlopeStance ComputeGolfSlopeStance(float rootY, const GolfFootProbe (&feet)[2], float clubX, float clubY) {
    GolfSlopeStance out;
    float ground = rootY;
    for (const GolfFootProbe& f : feet)
        if (f.hit && f.height < ground) ground = f.height;
    if (rootY <= ground) return out;
    const float drop = (ground - rootY) - 0.01f;
    const float length = std::sqrt(clubX * clubX + clubY * clubY);
    if (!(length > 0.0f)) return out;
    const float a0 = std::atan2(clubY, clubX);
    const float s = std::clamp((clubY + drop) / length, -1.0f, 1.0f);
    const float a1 = std::atan2(s, std::sqrt(1.0f - s * s));
    out.applied = true;
    out.drop = drop;
    out.dx = std::cos(a1) * length - clubX;
    out.turn = a1 - a0;
    return out;
}

bool GolfSlopeOffsetChanged(const float kept[3], const float next[3], int32_t refreshFeet) {
    if (refreshFeet != 0) return true;
    float d2 = 0;
    for (int i = 0; i < 3; ++i) d2 += (kept[i] - next[i]) * (kept[i] - next[i]);
    return !(d2 < 0.0001f);
}

}  // namespace mng_golf
