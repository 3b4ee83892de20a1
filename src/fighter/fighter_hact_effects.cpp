// What the heat actions' timeline effects ask of a fighter: the reaction flag of the fighters that watch a
// heat action and the turn toward its origin.
#include "engine/base/angle.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"

void Fighter::SetHActReaction(int32_t withHold) {
    if (!IsHActActive() || (controlFlags & kControlHActNoReaction) != 0) return;
    controlFlags |= kControlHActReacting;
    if (withHold == 1) controlFlags |= kControlHActReactHeld;
}

void Fighter::FaceHActPoint(const float* point) {
    if (point == nullptr) return;
    EntityVec4 at;
    GetPosition(&at);
    const float dx = point[0] - at.x, dz = point[2] - at.z;
    // Standing on the point gives no direction: the heading stays.
    if (dx == 0.0f && dz == 0.0f) return;
    SetAngle(vqd::math_atan2_angle16(dx, dz) & 0xFFFF);
}
