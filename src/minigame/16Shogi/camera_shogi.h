// The shogi board's camera: straight down on the centre square from far above with a very narrow view, so
// the board fills the screen with almost no perspective; screen up is the CPU's side.
#pragma once

#include "src/camera/camera_base.h"

namespace mng_shogi {

constexpr int32_t kShogiCameraFov16 = 236;
constexpr uint32_t kShogiPhotoGameMode = 19;

class CCameraShogi final : public CCameraBase {
public:
    CCameraShogi() { SetFixedView(); }
    void SetFixedView();
    void Update() override;
    void ApplyToRender() override {}

    float fixedEye[4] = {};
    float fixedTarget[4] = {};
    float fixedUp[4] = {};
};

}  // namespace mng_shogi
