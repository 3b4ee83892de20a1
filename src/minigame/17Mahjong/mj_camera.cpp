#include "src/minigame/17Mahjong/mj_camera.h"

namespace mng_mahjong {

const CMahjongCamera::View CMahjongCamera::kViews[2] = {
    {{0.0f, 0.70294118f, 0.267f}, {0.0f, 0.50794113f, 0.2f}, {0.0f, 1.0f, 0.0f}, 7431},
    {{0.0f, 0.65f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 7431},
};

CMahjongCamera::CMahjongCamera() { Update(); }

void CMahjongCamera::Update() {
    const View& v = kViews[viewIndex == kOverhead ? kOverhead : kSeated];
    for (int32_t i = 0; i < 3; ++i) {
        m_eye[i] = v.eye[i];
        m_target[i] = v.target[i];
        m_up[i] = v.up[i];
    }
    SetFovAngle16(v.fovAngle16);
}

}  // namespace mng_mahjong
