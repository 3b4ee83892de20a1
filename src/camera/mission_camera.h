// The finishing set-up of the camera a mission prepared for the end of its battle (the arena's cliff camera):
// its field of view springs from where it is to 20 degrees and the world runs at 0.2
// (CCameraCliff::StartFinishZoom). Under an id with no cliff camera nothing is set up.
#pragma once

#include <cstdint>

#include "src/camera/camera_cliff.h"
#include "src/camera/camera_manager.h"

inline void PrepareMissionCamera(int32_t id) {
    if (g_pActionCameraManager == nullptr) return;
    if (auto* cliff = dynamic_cast<CCameraCliff*>(g_pActionCameraManager->FindCamera(id))) cliff->StartFinishZoom();
}
