// The capture camera, a permanent stage camera of the manager that other subsystems place. Minimal for now:
// it holds the eye and target it is given.
#pragma once

#include <cstdint>

#include "src/camera/camera_stage.h"

class CCameraCapture : public CCameraStage {
public:
    int32_t AcceptsCameraInput() override { return 1; }
};
