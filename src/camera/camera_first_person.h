// The first-person camera (kind 5). Minimal for now: it keeps its mode word (0 idle) and refuses to hand
// over while it is current, so objects near the eye stay hidden.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"

class CCameraFirstPerson : public CCameraStage {
public:
    CCameraFirstPerson() { m_kind = kCameraKindFirstPerson; }
    int32_t AcceptsCameraInput() override { return 1; }
    int32_t CanHandOver(CCameraBase*, int32_t) override { return 0; }
    int32_t m_mode = 0;
};
