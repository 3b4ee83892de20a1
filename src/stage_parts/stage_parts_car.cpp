/*
 * Runs the street traffic of a district: a fixed pool of cars drives along lanes built from a
 * table. Each geometry update lets the lanes spawn cars, then moves the active cars and places
 * their headlights, so the lights match the position of the same step. The cars of a lane are
 * linked from front to back; a car slows for the one ahead, takes the lane's waypoints in turn and
 * frees its pool slot when they run out. A car needs a kind before it can spawn. Part, geometry
 * and entry points share their switches through g_StreetTraffic.
 */
#include "src/stage_parts/stage_parts_car.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/quaternion.h"
#include "src/action/action_base.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/motion/pose_slots.h"
#include "src/ptc/ptc_manager.h"
#include "src/stage_parts/stage_parts_hact_switch.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

StreetTrafficState g_StreetTraffic;

namespace {
namespace stage_parts_car_traffic {

constexpr int32_t kSignalManagerActionId = 169;
// Scales 0..32767 to 0..1 with both ends included, so code using Unit() must allow for exactly 1.
constexpr float kInvRand = 1.0f / 32767.0f;
// Matrices the game-thread pose stack holds (a car model nests far less).
constexpr uint32_t kPoseStackDepth = 64;

float Unit() { return float(Random15()) * kInvRand; }

// One row of the lane table: start, end, the points the waypoints lead to, slope flag.
struct LaneRow {
    float start[3];
    // The first segment runs from start to end; the waypoints continue from here, so end is not
    // itself a waypoint.
    float end[3];
    // Number of used rows in points. With 0 a car drives from start to end and despawns there.
    int32_t pointCount;
    float points[6][3];
    // Nonzero lets the cars of the lane tilt with the road; with 0 they stay level.
    int32_t slopeFlag;
};

// The lanes of the district. Lanes 0-5 are the main road.
constexpr LaneRow kLaneTable[kStreetLaneCount] = {
    {{-195.28f, -3.5f, 166.8f}, {-194.28f, -3.5f, 166.8f}, 2, {{-127.25f, 0, 166.8f}, {240, 0, 166.8f}}, 1},
    {{-195.28f, -3.5f, 169.9f}, {-194.28f, -3.5f, 169.9f}, 2, {{-127.25f, 0, 169.9f}, {240, 0, 169.9f}}, 1},
    {{-195.28f, -3.5f, 173.2f}, {-194.28f, -3.5f, 173.2f}, 2, {{-127.25f, 0, 173.2f}, {240, 0, 173.2f}}, 1},
    {{240, 0, 178}, {-127.25f, 0, 178}, 1, {{-194.28f, -3.5f, 178}}, 1},
    {{240, 0, 181.3f}, {-127.25f, 0, 181.3f}, 1, {{-194.28f, -3.5f, 181.3f}}, 1},
    {{240, 0, 184.8f}, {-127.25f, 0, 184.8f}, 1, {{-194.28f, -3.5f, 184.8f}}, 1},
    {{185, 0, 82.3f},
     {185, 0, 40.3f},
     6,
     {{186.7f, 0, 10.75f}, {186.7f, 0, -35.1f}, {187.7f, 0, -47}, {187.7f, 0, -55}, {185, 3, -90}, {178, 3, -173.5f}},
     1},
    {{181, 3, -173.5f},
     {188.5f, 3, -90.5f},
     4,
     {{190.8f, 0, -55.5f}, {190, 0, -47.1f}, {190, 0, -37.3f}, {190, 0, 80.8f}},
     1},
    {{-105, 3, -181}, {-19.8f, 3, -214}, 2, {{9, 3, -217}, {45, 3, -202}}, 1},
    {{-105, 3, -176}, {-19.8f, 3, -209}, 2, {{9, 3, -212}, {45, 3, -197}}, 1},
    {{45, 3, -193}, {9, 3, -204}, 2, {{-23, 3, -201}, {-105, 3, -168}}, 1},
    {{45, 3, -188}, {9, 3, -199}, 2, {{-23, 3, -196}, {-105, 3, -163}}, 1},
    {{176.5f, 0, 157.3f}, {176.5f, 0, 115.5f}, 0, {}, 0},
    {{182, 0, 115.5f}, {182, 0, 157.3f}, 0, {}, 0},
    {{-148.5f, 0, -21}, {-147, 0, 21}, 1, {{-100.5f, 0, 126}}, 1},
    {{-106, 0, 129}, {-150, 0, 21}, 1, {{-151.5f, 0, -21}}, 1},
    {{-154.5f, 0, -135}, {-148, 0, -21}, 0, {}, 0},
    {{-151, 0, -21}, {-157.5f, 0, -135}, 0, {}, 0},
};

// The yaw of to - from: 0 along +z, 0x4000 along +x.
int32_t Yaw(const float* from, const float* to) { return vqd::math_atan2_angle16(to[0] - from[0], to[2] - from[2]); }

// Brings an angle into -0x8000..0x7FFF, the shorter way round: 0xC000 becomes -0x4000, a quarter
// turn the other way.
int32_t Wrap16(int32_t a) {
    a &= 0xFFFF;
    return a >= 0x8000 ? a - 0x10000 : a;
}

float Distance3(const float* a, const float* b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Headings count from +z towards +x, so the sine moves x and the cosine z. Height is untouched;
// callers add slope times distance themselves.
void MoveAlong(float* p, int32_t heading, float distance) {
    p[0] += vqd::angle16_sin(heading) * distance;
    p[2] += vqd::angle16_cos(heading) * distance;
}

// The rotation about x by -atan(slope) (the 16-bit arc tangent, halved for the quaternion).
void PitchQuaternion(float q[4], float slope) {
    // A quaternion holds half the angle: slope 1 has the arc tangent 0x2000, which gives -0x1000
    // here. The minus sign makes a rising road lift the nose, since a positive turn about x takes
    // +z downwards.
    const int32_t half = -vqd::math_atan_angle16(slope) / 2;
    q[0] = vqd::angle16_sin(half);
    q[1] = 0.0f;
    q[2] = 0.0f;
    q[3] = vqd::angle16_cos(half);
}

void Identity(float q[4]) { q[0] = q[1] = q[2] = 0.0f, q[3] = 1.0f; }

// Takes the next waypoint as the car's segment (the heading is the caller's).
void TakeWaypoint(CStagePartsCarInstance& car, const CarWaypoint& w) {
    car.targetHeading = w.heading;
    car.slope = w.slope;
    PitchQuaternion(car.pitchQuat, w.slope);
    car.nextWaypoint = w.next;
}

}  // namespace stage_parts_car_traffic
}  // namespace

namespace pop_sct = stage_parts_car_traffic;

// ---- lanes

CarLane::~CarLane() {
    // The lane owns its waypoints, while cars only borrow pointers to them. The next pointer has
    // to be read before the node is deleted.
    for (CarWaypoint* w = waypoints; w != nullptr;) {
        CarWaypoint* next = w->next;
        delete w;
        w = next;
    }
}

void CarLane::SetEnds(const float s[4], const float e[4]) {
    std::memcpy(start, s, sizeof start);
    std::memcpy(end, e, sizeof end);
    // Yaw can be negative, so the lane heading is moved into 0..0xFFFF: a lane running towards -x
    // gets 0xC000 instead of -0x4000.
    heading = pop_sct::Yaw(s, e);
    if (heading < 0) heading += 0x10000;
    // Horizontal unit vector at right angles to the lane: heading 0 gives +x, heading 0xC000 gives
    // +z. ShouldSpawn measures the player's sideways distance along it.
    sideAxis[0] = vqd::angle16_cos(heading);
    sideAxis[1] = 0.0f;
    sideAxis[2] = -vqd::angle16_sin(heading);
    sideAxis[3] = 0.0f;
    length = pop_sct::Distance3(s, e);
}

// Appends a segment to the end of the list. SetEnds must have run first, because the first
// waypoint measures its turn against the lane's heading.
void CarLane::AddWaypoint(const float from[4], const float to[4], int32_t chance, int32_t spare) {
    auto* w = new CarWaypoint;
    // Full length including the rise. For slopes below 0.1 the corner cut further down shortens
    // it: a 60 degree turn takes off 15 units and a right angle 30, which can leave a short
    // segment with nothing or less.
    w->length = pop_sct::Distance3(from, to);
    const float dx = to[0] - from[0], dz = to[2] - from[2];
    const float run = std::sqrt(dx * dx + dz * dz);
    // Rise per unit of horizontal travel; the test keeps a purely vertical or empty segment from
    // dividing by zero.
    w->slope = run > 0.0f ? (to[1] - from[1]) / run : 0.0f;
    CarWaypoint* last = waypoints;
    while (last != nullptr && last->next != nullptr) last = last->next;
    const int32_t previous = last != nullptr ? last->heading : heading;
    // The heading is kept continuous rather than wrapped, so Steer can tell the turning direction
    // by a plain comparison. With previous 0xC000 and a yaw of -0x4000 the difference -0x10000
    // wraps to 0, and the heading stays 0xC000 instead of jumping a full turn.
    const int32_t turn = pop_sct::Wrap16(pop_sct::Yaw(from, to) - previous);
    w->heading = previous + turn;
    w->chance = chance;
    w->spare = spare;
    // On flat ground cars cut the corner of a bend.
    if (std::fabs(w->slope) < 0.1f) w->length -= (1.0f - vqd::angle16_cos(turn)) * 30.0f;
    if (last != nullptr)
        last->next = w;
    else
        waypoints = w;
}

int32_t CarLane::ShouldSpawn() {
    if (Fighter* player = GetPlayerFighter()) {
        EntityVec4 p;
        player->GetPosition(&p);
        // Distance of the player from the endless line through the lane, not from the segment, so
        // a player far beyond either end still counts as near. The y term is zero because sideAxis
        // has no height.
        const float side = (p.x - end[0]) * sideAxis[0] + (p.y - end[1]) * sideAxis[1] + (p.z - end[2]) * sideAxis[2];
        if (std::fabs(side) > kStreetCarSpawnSideLimit) return 0;
    }
    if (carCount > kStreetLaneMaxCars) return 0;
    // The countdown runs only while the tests above pass, so it pauses when the player is too far
    // to the side or the lane is too full.
    if (spawnCountdown > 0) --spawnCountdown;
    if (spawnCountdown > 0) return 0;
    if (lastCar != nullptr) {
        const float dx = lastCar->position[0] - start[0], dz = lastCar->position[2] - start[2];
        // The countdown is still 0 here, so the lane tries again at the next call, as soon as the
        // last car has cleared the start.
        if (std::sqrt(dx * dx + dz * dz) < kStreetCarSpawnClearance) return 0;
    }
    // The next wait is 240 to 419 calls. It begins even if the caller then finds no free car.
    spawnCountdown = Random15() % 180 + 240;
    return 1;
}

void CarLane::SpawnCar(CStagePartsCarInstance* car) {
    // Shifts the car up to 0.25 units to either side of the lane line, so that cars do not all
    // follow one track.
    const float offset = (pop_sct::Unit() - 0.5f) * 0.5f;
    car->position[0] = start[0] + offset * vqd::angle16_cos(heading);
    car->position[1] = start[1];
    car->position[2] = start[2] - offset * vqd::angle16_sin(heading);
    car->position[3] = 0.0f;
    car->heading = car->targetHeading = heading;
    car->remaining = length;
    pop_sct::Identity(car->pitchQuat);
    pop_sct::Identity(car->smoothPitchQuat);
    car->slope = 0.0f;
    car->driverVariant = uint16_t(Random15() & 3);
    pop_sct::Identity(car->pitchQuat);
    pop_sct::Identity(car->smoothPitchQuat);
    car->slope = 0.0f;
    // The new car joins at the back of the queue. Its link to the previous last car is what
    // UpdateSpeed uses to keep the distance, so cars must be spawned front to back.
    car->ahead = lastCar;
    if (lastCar != nullptr) lastCar->behind = car;
    car->behind = nullptr;
    car->speed = 0.5f;
    car->active = 1;
    ++carCount;
    lastCar = car;
    car->lane = this;
    car->nextWaypoint = nullptr;
    // The chance is rolled once per car, on the first waypoint alone: 100 always passes and 0
    // never does. A car that fails drives to the lane's end and despawns.
    if (waypoints != nullptr && Random15() % 100 < waypoints->chance) car->nextWaypoint = waypoints;
    car->slopeSmoothing = uint8_t(slopeFlag != 0 ? 1 : 0);
    car->UpdateShadowOffset();
}

// ---- one car: path, speed, steering, bump

float CStagePartsCarInstance::ForwardDistanceTo(const float point[4]) const {
    // Projects the point on the driving direction and measures from the car's front. With heading
    // 0, a point 10 units further along z and a halfLength of 2 the result is 8; points behind the
    // front give a negative value.
    return (point[0] - position[0]) * vqd::angle16_sin(heading) + (point[2] - position[2]) * vqd::angle16_cos(heading) -
           halfLength;
}

// Moves a freshly spawned car d units along its path in one go, snapping to each new heading
// instead of steering.
void CStagePartsCarInstance::AdvanceBy(float d) {
    while (d > remaining) {
        const float r = remaining;
        if (nextWaypoint == nullptr) {
            // Out of waypoints the car keeps going straight; a segment cut to nothing by a corner would
            // never use the distance up, so the car stops there instead.
            if (r <= 0.0f) return;
            // Skips whole repeats of the last segment so that at most one remains. With r = 10 and
            // d = 25 the quotient 1.5 rounds up to 2: the car moves 20 here and the last 5 below.
            const float whole = std::ceil((d - r) / r);
            const float run = whole * r;
            pop_sct::MoveAlong(position, heading, run);
            position[1] += slope * run;
            d -= run;
            // Guards against rounding in the division, which could leave slightly more than one
            // segment.
            if (d > r) d = r;
            heading = targetHeading;
            UpdateShadowOffset();
            break;
        }
        pop_sct::MoveAlong(position, heading, r);
        position[1] += slope * r;
        d -= r;
        // The reference stays on this waypoint although TakeWaypoint moves nextWaypoint on, so its
        // length can still be read afterwards.
        const CarWaypoint& w = *nextWaypoint;
        pop_sct::TakeWaypoint(*this, w);
        remaining = w.length;
        heading = targetHeading;
        UpdateShadowOffset();
    }
    if (d > 0.0f) {
        pop_sct::MoveAlong(position, heading, d);
        position[1] += slope * d;
        remaining -= d;
    }
}

void CStagePartsCarInstance::FollowPath() {
    if (remaining >= 0.0f) return;
    // The car passed the segment's end by -remaining: take back the rise past it.
    position[1] -= -remaining * slope;
    if (nextWaypoint == nullptr) {
        Despawn();
        return;
    }
    const CarWaypoint& w = *nextWaypoint;
    // Carries the overshoot into the new segment: with remaining at -0.2 and a length of 30, 29.8
    // are left.
    remaining += w.length;
    pop_sct::TakeWaypoint(*this, w);
}

void CStagePartsCarInstance::UpdateSpeed() {
    const float v = speed;
    // Stopping distance at the braking rate of 0.003 per step, v * v / (2 * 0.003), plus the gap
    // to keep. At speed 0.5 that is about 41.7 plus gap.
    const float braking = v * v / 0.006f + gap;
    float target = maxSpeed;
    if (ahead != nullptr) {
        // Free road from this car's front to the rear of the car ahead, along this car's heading.
        const float distance = ForwardDistanceTo(ahead->position) - ahead->halfLength;
        if (braking > distance) {
            // Aiming slightly below the leader's speed lets the gap open again. Behind a leader at
            // 0.08 the target of 0.076 becomes a full stop, so cars do not creep.
            target = 0.95f * ahead->speed;
            if (target < 0.08f) target = 0.0f;
        }
    }
    bool accelerated = false;
    if (target > v) {
        speed = v + 0.0025f < maxSpeed ? v + 0.0025f : maxSpeed;
        accelerated = true;
    } else if (v > target) {
        speed = v - 0.003f;
    }
    // Settles on the target once close: from 0.412 towards 0.4, the step gives 0.409, which is
    // within 0.01 and becomes 0.4. Accelerating cars are left out, because any speed below the
    // target would pass this test and jump straight to it.
    if (!accelerated && speed <= target + 0.01f) speed = target;
    // The path and the rise follow the distance the car really covers this frame.
    const float moved = FrameDoubleStep != 0 ? speed * 2.0f : speed;
    pop_sct::MoveAlong(position, heading, moved);
    position[1] += moved * slope;
    wheelSpin += int32_t(v * 40000.0f);
    if (wheelSpin > 0xFFFF) wheelSpin = 0;
    // Above 0.35 there is a chance of about 2 percent per step that the body starts rocking;
    // UpdateBump plays it out.
    if (v > 0.35f && Random15() % 1000 < 20) bumpVelocity = 40;
    remaining -= moved;
    // Eases the visible tilt a fifth of the way to the segment's pitch each step, so a change of
    // slope does not snap. Without slopeSmoothing it keeps the identity from SpawnCar.
    if (slopeSmoothing != 0 && std::memcmp(smoothPitchQuat, pitchQuat, sizeof pitchQuat) != 0) {
        const vqd::quat4 a{smoothPitchQuat[0], smoothPitchQuat[1], smoothPitchQuat[2], smoothPitchQuat[3]};
        const vqd::quat4 b{pitchQuat[0], pitchQuat[1], pitchQuat[2], pitchQuat[3]};
        const vqd::quat4 q = vqd::quat_normalize(vqd::quat_slerp(a, b, 0.2f));
        smoothPitchQuat[0] = q.x, smoothPitchQuat[1] = q.y, smoothPitchQuat[2] = q.z, smoothPitchQuat[3] = q.w;
    }
}

void CStagePartsCarInstance::Steer() {
    const int32_t d = std::abs(targetHeading - heading);
    float f = 1.0f;
    // Near a right angle the factor would fall to zero or below: beyond it the car turns at the plain rate.
    if (d > 0x3500 && d < 0x4000)
        f = float(0x4000 - d) / 1280.0f;
    else if (d < 0x500)
        f = float(d) / 1280.0f;
    // The turn rate grows with speed: at 0.5 and full factor it is 176 units per step, and it
    // fades over the last 0x500 units. The added 1 lets even a standing car finish its turn.
    const int32_t step = 1 + int32_t(350.0f * speed * f);
    if (targetHeading > heading) {
        heading += step;
        if (heading > targetHeading) targetHeading = heading;
        UpdateShadowOffset();
    } else if (targetHeading < heading) {
        heading -= step;
        if (heading < targetHeading) targetHeading = heading;
        UpdateShadowOffset();
    }
}

void CStagePartsCarInstance::UpdateBump() {
    // bumpVelocity acts as the pitch to swing to, not as a rate; the rate is fixed at 20. A bump
    // of 40 swings to 40, -32, 25 and -20, and the next value, 16, is below 20 and ends the
    // rocking at zero.
    const int32_t u = bumpVelocity;
    if (u == 0) return;
    bool reached;
    if (u > 0) {
        bodyPitch += 20;
        reached = bodyPitch >= u;
    } else {
        bodyPitch -= 20;
        reached = bodyPitch <= u;
    }
    if (!reached) return;
    bodyPitch = u;
    bumpVelocity = -u * 8 / 10;
    if (std::abs(bumpVelocity) < 20) bodyPitch = bumpVelocity = 0;
}

void CStagePartsCarInstance::Drive() {
    if (active == 0) return;
    FollowPath();
    // FollowPath may just have despawned the car, and a freed slot must not be moved or posed.
    if (active == 0) return;
    UpdateSpeed();
    Steer();
    UpdateBump();
    // The continuous heading can lie outside 16 bits, so it is masked before halving: 0x14000
    // becomes 0x4000, and half of that is 0x2000.
    const int32_t half = int32_t(uint32_t(heading) & 0xFFFF) / 2;
    const float yaw[4] = {0.0f, vqd::angle16_sin(half), 0.0f, vqd::angle16_cos(half)};
    Motion::QuatMul(orientation, yaw, smoothPitchQuat);
    // The car is posed here, on the game thread: the kind's nodes are shared by every car of the kind.
    if (kind != nullptr && pose != nullptr && poseStack != nullptr) {
        poseStack->load_identity();
        poseStack->translate(position[0], position[1], position[2]);
        poseStack->rotate_quat(orientation);
        kind->ComputePose(poseStack, pose, bodyPitch, wheelSpin);
    }
}

// Takes the car out of its lane's queue and frees its slot. Call it once per spawn, as each call
// lowers the lane's count.
void CStagePartsCarInstance::Despawn() {
    CStagePartsCarInstance* a = ahead;
    CStagePartsCarInstance* b = behind;
    // Joins the two neighbours, so the car behind now keeps its distance from the one that was
    // further ahead.
    if (b != nullptr) b->ahead = a != nullptr && a->active != 0 ? a : nullptr;
    if (a != nullptr) a->behind = b != nullptr && b->active != 0 ? b : nullptr;
    active = visible = shadowVisible = 0;
    ahead = behind = nullptr;
    if (lane != nullptr) {
        // When the last car leaves, the one ahead becomes the last; the local copy is needed
        // because the link has been cleared by now.
        if (lane->lastCar == this) lane->lastCar = a;
        --lane->carCount;
    }
    KillEffects();
}

// ---- headlights (created, placed and killed on the game thread, from the last pass-1 visibility)

void CStagePartsCarInstance::PlaceHeadlight(CPtcInstance* effect, float xSign) const {
    if (effect == nullptr) return;
    // Turns the offset by the heading only, not by the tilt. At heading 0x4000 the car's forward
    // offset points along +x and its sideways offset along -z.
    const float s = vqd::angle16_sin(heading), c = vqd::angle16_cos(heading);
    const float x = xSign * kStreetCarHeadlightFactors[0] * halfWidth;
    const float y = kStreetCarHeadlightFactors[1] * halfExtents[1];
    const float z = kStreetCarHeadlightFactors[2] * halfLength;
    const float m[16] = {c,
                         0,
                         -s,
                         0,
                         0,
                         1,
                         0,
                         0,
                         s,
                         0,
                         c,
                         0,
                         position[0] + x * c + z * s,
                         position[1] + y,
                         position[2] - x * s + z * c,
                         1};
    effect->SetMatrix(m);
}

void CStagePartsCarInstance::KillEffects() {
    CActionPtcMan* particles = GetPtcManager();
    for (PtcLink& link : headlights) {
        if (CPtcInstance* e = link.get(); e != nullptr && particles != nullptr) particles->DeleteInstance(e);
        link.reset(nullptr);
    }
}

void CStagePartsCarInstance::UpdateHeadlights() {
    if (active == 0) return;
    // An unseen car gives up its effects at once, and clearing previousVisible makes the fade
    // restart when it is seen again.
    if (visible == 0) {
        KillEffects();
        previousVisible = 0;
        return;
    }
    // The first link stands for both lights: they are started together and KillEffects drops them
    // together.
    if (g_StreetTraffic.effectsAllowed != 0 && headlights[0].get() == nullptr) {
        if (CActionPtcMan* particles = GetPtcManager()) {
            headlights[0].reset(particles->Play(g_StreetTraffic.headlightEffectId, this));
            headlights[1].reset(particles->Play(g_StreetTraffic.headlightEffectId, this));
        }
    }
    PlaceHeadlight(headlights[0].get(), 1.0f);
    PlaceHeadlight(headlights[1].get(), -1.0f);
    if (previousVisible != 0) {
        const float dt = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
        // Reaches full strength after about 31 steps at a delta of 1; the first visible step sets
        // the fade to 0.
        headlightFade += 0.033f * dt;
        if (headlightFade > 1.0f) headlightFade = 1.0f;
    } else {
        headlightFade = 0.0f;
    }
    for (PtcLink& link : headlights)
        if (CPtcInstance* e = link.get()) e->SetFactor(headlightFade);
    previousVisible = 1;
}

// ---- the geometry: lanes, pool and the traffic step

CStagePartsCarGeometry::CStagePartsCarGeometry() {
    poseStack = new vqd::t_matrix_stack<pop_sct::kPoseStackDepth>();
    // All cars share one stack. That works because Update drives them one after another and each
    // pose begins by loading the identity.
    for (CStagePartsCarInstance& car : instances) car.poseStack = poseStack;
    for (int32_t i = 0; i < kStreetLaneCount; ++i) {
        const pop_sct::LaneRow& row = pop_sct::kLaneTable[i];
        CarLane& lane = lanes[i];
        const float s[4] = {row.start[0], row.start[1], row.start[2], 0.0f};
        const float e[4] = {row.end[0], row.end[1], row.end[2], 0.0f};
        lane.SetEnds(s, e);
        lane.mainRoad = i < 6 ? 1 : 0;
        lane.slopeFlag = row.slopeFlag;
        // The first waypoint segment starts at the lane's end; afterwards each point becomes the
        // start of the next segment.
        float from[4] = {e[0], e[1], e[2], 0.0f};
        for (int32_t k = 0; k < row.pointCount; ++k) {
            const float to[4] = {row.points[k][0], row.points[k][1], row.points[k][2], 0.0f};
            lane.AddWaypoint(from, to, 100, 0);
            std::memcpy(from, to, sizeof from);
        }
    }
    g_StreetTraffic.headlightEffectId = kStreetCarHeadlightEffect;
}

CStagePartsCarGeometry::~CStagePartsCarGeometry() {
    for (CStagePartsCarInstance& car : instances) car.poseStack = nullptr;
    delete poseStack;
}

// Does not reserve the car: it stays free until SpawnCar marks it active, so spawn it before
// asking again.
CStagePartsCarInstance* CStagePartsCarGeometry::FindFreeInstance() {
    // A car without a kind (a stage whose records named no usable mesh) never drives.
    for (CStagePartsCarInstance& car : instances)
        if (car.active == 0 && car.kind != nullptr) return &car;
    return nullptr;
}

void CStagePartsCarGeometry::PopulateLanes() {
    const int32_t k = Random15() & 3;
    for (int32_t i = 0; i < laneCount; ++i) {
        // Places 3 to 6 cars per lane, the farthest first, so each later one queues up behind. If
        // the pool runs dry, the remaining rounds do nothing.
        for (int32_t n = k + 3; n >= 1; --n) {
            CStagePartsCarInstance* car = FindFreeInstance();
            if (car == nullptr) continue;
            lanes[i].SpawnCar(car);
            // Car n lands between n * 50 and n * 50 + 50 units along the path: 150 to 200 for n =
            // 3, 100 to 150 for n = 2. The bands do not cross, so the order of the queue holds.
            car->AdvanceBy(pop_sct::Unit() * 25.0f * 2.0f + float(n) * 50.0f);
        }
    }
}

namespace {
namespace stage_parts_car_traffic {
// Hidden traffic leaves no glow behind: a headlight lives only while its car is seen, and the fade starts
// over when the traffic shows again.
void PutOutHeadlights(CStagePartsCarGeometry& geometry) {
    for (CStagePartsCarInstance& car : geometry.instances) {
        car.KillEffects();
        car.previousVisible = 0;
    }
}
}  // namespace stage_parts_car_traffic
}  // namespace

void CStagePartsCarGeometry::Update() {
    if (g_StreetTraffic.hidden != 0) {
        // Hidden cars keep their place, speed and queue; with neither spawning nor driving, the
        // traffic later resumes where it stopped.
        for (CStagePartsCarInstance& car : instances) car.visible = car.shadowVisible = 0;
        pop_sct::PutOutHeadlights(*this);
        return;
    }
    for (int32_t i = 0; i < laneCount; ++i) {
        if (lanes[i].ShouldSpawn() == 0) continue;
        if (CStagePartsCarInstance* car = FindFreeInstance()) lanes[i].SpawnCar(car);
    }
    if (g_pActionCameraManager != nullptr)
        if (const CCameraBase* camera = g_pActionCameraManager->GetCurrentCamera(1))
            std::memcpy(g_StreetTraffic.cameraPosition, camera->GetEye(), sizeof g_StreetTraffic.cameraPosition);
    for (CStagePartsCarInstance& car : instances) {
        car.Drive();
        car.UpdateHeadlights();
    }
}

// ---- the car part

namespace {
// The heat-action switch of the street cars: heat actions whose row asks for it hide the traffic while they
// play and show it again when they end.
HActStagePart& StreetCarsHActPart() {
    // A single instance for the whole program, so its address tells the destructor whether the
    // installed switch is this one.
    static HActStagePart part = [] {
        HActStagePart p;
        p.onSwitch = [](int32_t on) {
            if (on != 0)
                ShowStreetCars();
            else
                HideStreetCars();
        };
        return p;
    }();
    return part;
}
}  // namespace

CStagePartsCar::CStagePartsCar() {
    // A switch that is already installed is left in place.
    if (g_StageHActPart == nullptr) g_StageHActPart = &StreetCarsHActPart();
    carGeometry = new CStagePartsCarGeometry();
    AttachStagePartGeometry(this, carGeometry);
    AttachStagePartRender<CStagePartsRenderClipSetupAlways>(this);
    AttachStagePartRender<CStagePartsRenderShadowAlways>(this);
    AttachStagePartRender<CStagePartsRenderLuminanceAlways>(this);
    AttachStagePartRender<CStagePartsRenderOpaqueAlways>(this);
    AttachStagePartRender<CStagePartsRenderGlareAlways>(this);
}

CStagePartsCar::~CStagePartsCar() {
    if (g_StreetTraffic.carPart == this) g_StreetTraffic.carPart = nullptr;
    // Runs after this part's own registration is cleared, so the switch stays while another car
    // part is registered.
    if (g_StageHActPart == &StreetCarsHActPart() && g_StreetTraffic.carPart == nullptr) g_StageHActPart = nullptr;
    // The signal parts own the signal manager; it is destroyed here only while it still lives under its
    // id, so that whichever of the two goes last finds nothing left to destroy.
    if (CActionBase* signals = GetActionById(pop_sct::kSignalManagerActionId)) signals->DestroyNow();
    ResetStreetTrafficMeshes();
}

void CStagePartsCar::Update() {
    // The hidden state lasts only while the mission flag is set; without it each update shows the
    // traffic again.
    if (IsMissionFlagBit29() == 0) g_StreetTraffic.hidden = 0;
    if (started == 0) {
        // Has to come before PopulateLanes, because FindFreeInstance passes over cars without a
        // kind and the lanes would start empty.
        AssignKinds();
        started = 1;
        if (carGeometry != nullptr) carGeometry->PopulateLanes();
    }
    CStageParts::Update();
    // The nodes are shared by all cars of a kind, so they are restored once per kind after the
    // base update, not after each car.
    for (int32_t i = 0; i < kindCount; ++i) kinds[i].RestoreNodes();
}

// ---- entry points of other subsystems

void HideStreetCars() {
    CStagePartsCar* part = g_StreetTraffic.carPart;
    if (part == nullptr) return;
    part->SetActiveFlag(0);
    part->SetHidden(0);
    part->Deactivate();
    // Held, so that its layout's active word does not bring the traffic back while the heat action plays.
    part->SetHeld(1);
    // The part's update and pass 1 stop here, and with them the step that would put the lights out.
    if (part->carGeometry != nullptr) pop_sct::PutOutHeadlights(*part->carGeometry);
}

void ShowStreetCars() {
    CStagePartsCar* part = g_StreetTraffic.carPart;
    if (part == nullptr) return;
    part->SetHeld(0);
    part->SetActiveFlag(1);
    part->SetHidden(1);
    part->Activate();
}

void RegisterCarObstacle(Entity* entity) {
    // An entity beyond the capacity is dropped silently. Duplicates are not filtered: registered
    // twice, an entity takes two slots and needs two removals.
    if (g_StreetTraffic.obstacleCount < kStreetCarObstacleCapacity)
        g_StreetTraffic.obstacles[g_StreetTraffic.obstacleCount++] = entity;
}

// Returns the index the entity had, or the unchanged count if it was not registered. Removing B
// from A, B, C returns 1 and leaves A, C in order, with the freed slot set to null.
int32_t UnregisterCarObstacle(Entity* entity) {
    StreetTrafficState& t = g_StreetTraffic;
    int32_t i = 0;
    while (i < t.obstacleCount && t.obstacles[i] != entity) ++i;
    if (i == t.obstacleCount) return i;
    for (int32_t k = i; k + 1 < t.obstacleCount; ++k) t.obstacles[k] = t.obstacles[k + 1];
    t.obstacles[--t.obstacleCount] = nullptr;
    return i;
}

// Sets one bit for each component within its limit, limits included. The point (500, 0, 0, 0)
// fails only the first test and gives 14. Only a full 15 sets the latch, which then stays on until
// EndStreetBattle, even if later points fall outside.
int32_t TestStreetBattleBox(const float point[4]) {
    static constexpr float kLimits[4] = {400.0f, 10.0f, 4.0f, 400.0f};
    int32_t mask = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (std::fabs(point[i]) <= kLimits[i]) mask |= 1 << i;
    if (mask == 0xF) g_StreetTraffic.streetBattleLatch = 1;
    return mask;
}

void EndStreetBattle() { g_StreetTraffic.streetBattleLatch = 0; }
void ClearStreetBattleStops() {}
void ResolveStreetBattleStops() {}
void SetStreetCarsHidden(int32_t value) { g_StreetTraffic.hidden = value; }
