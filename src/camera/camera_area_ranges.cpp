/*
 * Passes the cameras' questions to the stage's range-check manager, which is fetched again on each
 * call because it can be null. The two rotation functions need no manager: they apply the range's
 * quaternion to a vector, and the point version first makes it relative to the centre.
 */
#include "src/camera/camera_area_ranges.h"

#include "src/stage/stage_range_check.h"

namespace {
constexpr uint32_t kCameraAreaSlot = 0;
}

const stage::SStageRange* CameraAreaRange(int32_t areaId) {
    const stage::CStageRangeCheckMan* man = stage::GetStageRangeCheckMan();
    return man != nullptr ? man->FindRangeById(areaId) : nullptr;
}

void CameraAreaReleaseBindings(int32_t call) {
    if (stage::CStageRangeCheckMan* man = stage::GetStageRangeCheckMan())
        man->ReleaseSlotCallbacks(kCameraAreaSlot, 0, call);
}

bool CameraAreaEntranceCheckOn() {
    const stage::CStageRangeCheckMan* man = stage::GetStageRangeCheckMan();
    return man != nullptr && man->playerFrameCounter != 0;
}

bool CameraInRangeOfKind(int32_t slot) {
    const stage::CStageRangeCheckMan* man = stage::GetStageRangeCheckMan();
    // The sign test comes before the cast, which would turn a negative slot into a very large
    // kind.
    return man != nullptr && slot >= 0 && man->FindEntryByKind(uint32_t(slot)) != nullptr;
}

void CameraAreaClearSuppression() {
    if (stage::CStageRangeCheckMan* man = stage::GetStageRangeCheckMan()) man->cameraSuppression = 0;
}

void CameraAreaRotateAboutCentre(float* out, const stage::SStageRange& range, const float* point) {
    const float* q = range.rotation;
    const float* c = range.centre;
    // The offset and both cross products are complete before out is written, so out may be the
    // same array as point.
    const float v[3] = {point[0] - c[0], point[1] - c[1], point[2] - c[2]};
    const float t[3] = {2 * (q[1] * v[2] - q[2] * v[1]), 2 * (q[2] * v[0] - q[0] * v[2]), 2 * (q[0] * v[1] - q[1] * v[0])};
    const float u[3] = {q[1] * t[2] - q[2] * t[1], q[2] * t[0] - q[0] * t[2], q[0] * t[1] - q[1] * t[0]};
    const float w = point[3];
    for (int i = 0; i < 3; ++i) out[i] = c[i] + v[i] + q[3] * t[i] + u[i];
    out[3] = w;
}

void CameraAreaRotate(float* out, const stage::SStageRange& range, const float* direction) {
    const float* q = range.rotation;
    const float* v = direction;
    // With rotation (0, 0.7071, 0, 0.7071), direction (0, 0, 1) gives t = (1.4142, 0, 0), u = (0,
    // 0, -1) and the result (1, 0, 0).
    const float t[3] = {2 * (q[1] * v[2] - q[2] * v[1]), 2 * (q[2] * v[0] - q[0] * v[2]), 2 * (q[0] * v[1] - q[1] * v[0])};
    const float u[3] = {q[1] * t[2] - q[2] * t[1], q[2] * t[0] - q[0] * t[2], q[0] * t[1] - q[1] * t[0]};
    const float w = v[3];
    for (int i = 0; i < 3; ++i) out[i] = v[i] + q[3] * t[i] + u[i];
    out[3] = w;
}
