// What a fighter does after its motion was sampled: the dash footstep loop of the protagonist and the
// bookkeeping of the props its motions throw.
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_sounds.h"

namespace {
namespace fighter_motion_events {

constexpr uint32_t kCueDashLoop = 65554;
constexpr int32_t kCueCategory = 18;
constexpr float kDashMinMoveSq = 0.0011111113f;  // (1/30 of a unit)^2

}  // namespace fighter_motion_events
}  // namespace

void Fighter::UpdateAfterMotion() {
    const float dx = motionRoot[0] - motionPreviousRoot[0];
    const float dy = motionRoot[1] - motionPreviousRoot[1];
    const float dz = motionRoot[2] - motionPreviousRoot[2];
    const bool dashing = IsProtagonist() && IsNeutralMode7() && dx * dx + dy * dy + dz * dz > fighter_motion_events::kDashMinMoveSq;
    if (dashing) {
        if (dashCueHandle < 0)
            dashCueHandle = PlayFighterSound(fighter_motion_events::kCueDashLoop, fighter_motion_events::kCueCategory, motionRoot);
    } else if (dashCueHandle >= 0) {
        StopFighterSound(dashCueHandle);
        dashCueHandle = -1;
    }
    // Props follow each other only while a motion event asks for them; the motion events are not read here
    // yet, so the spawn timer rests.
    propSpawnTimer = 0;
}
