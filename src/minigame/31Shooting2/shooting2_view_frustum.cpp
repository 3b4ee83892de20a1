/*
 * Inverts a projection's two diagonal scales into right, left, top and bottom slopes, from which
 * SidePlanes builds the planes.
 */
#include "src/minigame/31Shooting2/shooting2_view_frustum.h"

namespace MGShooting {

void MGShooting2ViewFrustum::MakeSidePlanes(float (*out)[4], const float* projection) {
    if (projection[0] == 0.0f || projection[5] == 0.0f) return;
    const float a = 1.0f / projection[0];
    const float b = 1.0f / projection[5];
    SidePlanes(a, -a, b, -b, out);
}

}  // namespace MGShooting
