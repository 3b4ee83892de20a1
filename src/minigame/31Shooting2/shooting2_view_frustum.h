// The second gallery's view record: the first gallery's rows (view, camera axes, eye, inner and full side
// planes), rebuilt from the game camera by the level controller, with the gallery's own registration.
#pragma once

#include "src/minigame/26Shooting/shooting_view_frustum.h"

namespace MGShooting {

class MGShooting2ViewFrustum final : public MGShootingViewFrustum {
public:
    MGShooting2ViewFrustum() { s_instance = this; }
    ~MGShooting2ViewFrustum() {
        if (s_instance == this) s_instance = nullptr;
    }
    static MGShooting2ViewFrustum* Instance() { return s_instance; }

private:
    static inline MGShooting2ViewFrustum* s_instance = nullptr;
};

}  // namespace MGShooting
