// The blood pass's vocabulary: its scene-pass mask, vertex layouts and the two view helpers the decals use.
#pragma once

#include <cstdint>

class CCameraBase;

constexpr uint32_t kBloodPassMask = 0x800;  // scene pass 11
constexpr uint32_t kBloodDecalVertexBytes = 48;
constexpr uint32_t kBloodMapVertexBytes = 24;
// The pixel register that carries the unit vector from the camera's look-at point to its eye.
constexpr uint32_t kBloodViewDirRegister = 210;

// The centre goes into the camera's view space for the view-volume test, then the occlusion test; both must
// pass. Without a camera nothing is culled.
bool IsSphereVisibleFromCamera(const float* centre, float radius, const CCameraBase* camera);
// The unit vector from the current camera's look-at point to its eye into the view-direction register.
void SetCameraViewDirConstant();
