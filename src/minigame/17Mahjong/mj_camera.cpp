/*
 * Builds two fixed views from the start-up tables and copies the one picked by viewIndex into the
 * base camera, so a new index shows at the next Update.
 */
#include "src/minigame/17Mahjong/mj_camera.h"

#include "src/minigame/17Mahjong/mj_constants.h"

namespace mng_mahjong {

namespace {
CMahjongCamera::View CamViewOf(int32_t i) {
    const MjVector4 &e = g_MjCameraEye[i], &t = g_MjCameraLookAt[i], &u = g_MjCameraUp[i];
    return {{e.x, e.y, e.z}, {t.x, t.y, t.z}, {u.x, u.y, u.z}, kMjCameraFov};
}
}  // namespace

// The views are the start-up tables' own, read once.
const CMahjongCamera::View CMahjongCamera::kViews[2] = {CamViewOf(0), CamViewOf(1)};

CMahjongCamera::CMahjongCamera() { Update(); }

void CMahjongCamera::Update() {
    // An index other than kOverhead gives the seated view, which keeps the lookup in range.
    const View& v = kViews[viewIndex == kOverhead ? kOverhead : kSeated];
    for (int32_t i = 0; i < 3; ++i) {
        m_eye[i] = v.eye[i];
        m_target[i] = v.target[i];
        m_up[i] = v.up[i];
    }
    SetFovAngle16(v.fovAngle16);
}

}  // namespace mng_mahjong
