// What the cameras read of the stage's range checks: the range record of a camera area (a box or rotated box
// with a centre, half extents and a rotation), the release of the camera slot's bindings, the entrance check
// that waits for the player's first frame, the player's restricted-area binding and the renderer's
// camera-cut flag. Everything answers "nothing" while no stage is loaded.
#pragma once

#include <cstdint>

namespace stage {
struct SStageRange;
}

// The camera-area range with that id, or null (no stage, or no such range).
const stage::SStageRange* CameraAreaRange(int32_t areaId);
// Drops the player's camera-area binding so the next frame enters the area again; `call` 1 runs the slot's
// leave operation for each binding first.
void CameraAreaReleaseBindings(int32_t call);
// On from the second frame after the stage's ranges loaded.
bool CameraAreaEntranceCheckOn();
// True while the player stands in a range with an item of the slot's kind.
bool CameraInRangeOfKind(int32_t slot);
// Clears the stage's camera-area suppression.
void CameraAreaClearSuppression();

// Rotates a point about the range's centre by the range's rotation quaternion (w last):
// v' = v + 2w(q x v) + q x (2(q x v)), with v = point - centre.
void CameraAreaRotateAboutCentre(float* out, const stage::SStageRange& range, const float* point);
// Rotates a direction by the range's rotation.
void CameraAreaRotate(float* out, const stage::SStageRange& range, const float* direction);

// Raised by the camera manager in a frame that cuts; the stage clears it after it is drawn.
inline uint8_t StageCameraCutFlag = 0;
