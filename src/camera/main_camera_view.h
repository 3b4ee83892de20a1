// Whether the main camera sees a sphere: the current camera's view volume (the one its view set-up gave
// the culling this frame) tested with the sphere moved into its view. Nothing is seen without a camera
// manager, a current camera or a view volume. A test may install a predicate that answers instead.
#pragma once

using MainCameraSphereTest = bool (*)(const float* centre, float radius);
inline MainCameraSphereTest MainCameraSphereTestStandIn = nullptr;
// centre: world x, y, z.
bool IsSphereSeenByMainCamera(const float* centre, float radius);
