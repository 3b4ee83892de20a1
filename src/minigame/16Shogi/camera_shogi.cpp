/*
 * Stores one fixed pose at construction and writes it to the base camera on each update, except in
 * photo mode, where the pose is left alone.
 */
#include "src/minigame/16Shogi/camera_shogi.h"

#include <cstring>

#include "src/action/action_manager.h"

namespace mng_shogi {

void CCameraShogi::SetFixedView() {
    const float eye[4] = {-0.5f, 52.5f, 0.54f, 0.0f};
    const float target[4] = {-0.5f, 0.0f, 0.54f, 0.0f};
    // The view runs straight along -Y, so up has to lie in the board plane; a Y up would be
    // parallel to the line of sight.
    const float up[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    std::memcpy(fixedEye, eye, sizeof(eye));
    std::memcpy(fixedTarget, target, sizeof(target));
    std::memcpy(fixedUp, up, sizeof(up));
}

void CCameraShogi::Update() {
    // The photo mode moves the camera itself.
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == kShogiPhotoGameMode) return;
    SetEye(fixedEye);
    SetTarget(fixedTarget);
    std::memcpy(m_up, fixedUp, sizeof(m_up));
    SetFovAngle16(kShogiCameraFov16);
}

}  // namespace mng_shogi
