// Whether the main camera (camera id 1) sees a sphere. Minimal for now: the camera's view volume is not
// published to the game code; the answer is a predicate the camera code (or a test) installs, and without
// one nothing counts as seen.
#pragma once

using MainCameraSphereTest = bool (*)(const float* centre, float radius);
inline MainCameraSphereTest MainCameraSphereTestStandIn = nullptr;
inline bool IsSphereSeenByMainCamera(const float* centre, float radius) {
    return MainCameraSphereTestStandIn != nullptr && MainCameraSphereTestStandIn(centre, radius);
}
