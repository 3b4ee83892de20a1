// The darts camera: registered with the camera manager for the whole visit; the flow only changes its mode.
// Minimal for now (darts camera): it keeps its mode, id and owner and follows nothing.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace MGDarts {

class DartsManager;

class MGDartsCamera : public CCameraBase {
public:
    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetMode() const { return m_mode; }
    void Update() override {}
    int32_t m_mode = 0;
    int32_t m_registeredId = -1;
    DartsManager* m_owner = nullptr;
};

}  // namespace MGDarts
