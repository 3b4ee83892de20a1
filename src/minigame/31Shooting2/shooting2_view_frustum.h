// The second gallery's view record: the first gallery's rows (view, camera axes, eye, inner and full side
// planes), rebuilt from the game camera by the level controller, with the gallery's own registration. Its
// inner part reaches as far right of the centre line as it does left of it.
#pragma once

#include "src/minigame/26Shooting/shooting_view_frustum.h"

namespace MGShooting {

class MGShooting2ViewFrustum final : public MGShootingViewFrustum {
public:
    MGShooting2ViewFrustum() : MGShootingViewFrustum(0.8f) { s_instance = this; }
    ~MGShooting2ViewFrustum() {
        if (s_instance == this) s_instance = nullptr;
    }
    static MGShooting2ViewFrustum* Instance() { return s_instance; }

    // The full side planes of a projection (16 floats, rows) in view space: right, left, top, bottom, each
    // a unit inward normal with d = 0. A projection with a zero diagonal leaves out untouched.
    static void MakeSidePlanes(float (*out)[4], const float* projection);

private:
    static inline MGShooting2ViewFrustum* s_instance = nullptr;
};

}  // namespace MGShooting
