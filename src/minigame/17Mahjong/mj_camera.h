// The table camera: the player's seated view or, while the view button is held, the overhead view of the
// table; the two are switched without a blend.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace mng_mahjong {
class CMahjongCamera : public CCameraBase {
public:
    static constexpr int32_t kSeated = 0, kOverhead = 1;
    struct View {
        float eye[3], target[3], up[3];
        int32_t fovAngle16;
    };
    static const View kViews[2];

    CMahjongCamera();
    // Takes the eye, look-at point, up vector and field of view of the current view.
    void Update() override;
    int32_t viewIndex = kSeated;
};
}  // namespace mng_mahjong
