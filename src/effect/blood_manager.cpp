/*
 * Turns blood records into splashes of drops laid on the stage's surfaces, then grows, fades and
 * removes them. A hit goes from SpawnBloodFromHit through SpawnFromHit and Create to
 * BloodSplash::Init, which places each drop and lets collision queries settle or reject it.
 * PostUpdate ages the splashes, frees the finished ones, and loads the records once their file row
 * is available; until then hits have only default records. The manager owns the splashes in a
 * fixed set of slots, and each splash owns its drop array. A ring of serial numbers shared by all
 * splashes limits how many drops are alive, as a new drop ends the old holder of its number.
 */
#include "src/effect/blood_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/world_queries.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_moving_floor.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

namespace blood_manager {

constexpr float kBloodPi = 3.14159265358979f;
// 65536 units make a full turn, so one degree is 65536 / 360 units and 90 degrees is 16384.
constexpr float kUnitsPerDegree = 182.04445f;
constexpr float kRadiansPerUnit = 2.0f * kBloodPi / 65536.0f;
constexpr float kLift = 0.035f;
constexpr float kCastLength = 100.0f;

using Brix::vec4;

float BloodRandom() { return float(Random15()) / 32767.0f; }

vec4 BloodAdd(const vec4& a, const vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
vec4 BloodSub(const vec4& a, const vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
vec4 BloodScale(const vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0.0f}; }
float BloodDot(const vec4& a, const vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float BloodLength(const vec4& a) { return std::sqrt(BloodDot(a, a)); }
// A zero vector stays zero, so callers get no direction instead of a division by zero.
vec4 BloodUnit(const vec4& a) {
    const float l = BloodLength(a);
    return l > 0.0f ? BloodScale(a, 1.0f / l) : vec4{};
}

// p . M for a row-vector matrix (w = 1).
vec4 BloodApply(const float* m, const vec4& p) {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14], 0.0f};
}
vec4 BloodOrigin(const float* m) { return {m[12], m[13], m[14], 0.0f}; }
// A positive angle turns +Z towards +X: (0, 0, 1) at 90 degrees becomes (1, 0, 0). That matches
// the atan2(x, z) headings used here.
vec4 RotateY(const vec4& v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c, 0.0f};
}
vec4 RotateX(const vec4& v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c, 0.0f};
}
// A float as a whole number, saturating (NaN is 0): record values are not trusted to fit.
int32_t Whole(float v) {
    if (!(v == v)) return 0;
    // The limit is the largest float below 2^31, so the conversion cannot overflow.
    return int32_t(std::clamp(v, -2147483520.0f, 2147483520.0f));
}
// Passes through whole angle units, so the angle is cut to steps of about 0.0055 degrees.
float DegreesToRadians(float degrees) { return float(Whole(degrees * kUnitsPerDegree)) * kRadiansPerUnit; }

// A frame count in the byte the drops keep: saturates instead of wrapping, so a late drop never starts early.
uint8_t FrameByte(int64_t frames) { return uint8_t(std::clamp<int64_t>(frames, 0, 255)); }

// The surface material of a hit: the second byte of its attribute word.
uint32_t BloodSurfaceMaterial(uint32_t attribute) { return (attribute >> 8) & 0xFFu; }

bool IsRefusedMaterial(uint32_t material) {
    return material > 48 || material == 16 || material == 21 || material == 22 || material == 27;
}

vec4 LineQuery(uint8_t* hitFlag, const vec4& from, const vec4& to, uint32_t mask, ct::hit_result* hit) {
    return CheckLineCollision(hitFlag, from, to, mask, hit);
}

CActionStage* BloodStage() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }

bool StageHasCollision() {
    const CActionStage* stage = BloodStage();
    return stage != nullptr && stage->m_collisionHandle != -1;
}

bool StageSegment(const vec4& from, const vec4& to, ct::hit_result* hit) {
    const CActionStage* stage = BloodStage();
    // With no stage or no collision handle the answer is a miss, which on the wall path ends the
    // drop.
    if (stage == nullptr || stage->m_collisionHandle == -1) return false;
    const vec4 d = BloodSub(to, from);
    const float length = BloodLength(d);
    // Rejects a segment without length, and one whose length is NaN.
    if (!(length > 0.0f)) return false;
    ct::segment s{};
    MakeLineSegment(&s, from, to);
    // The result goes to a local first, so the caller's hit is left untouched on a miss.
    ct::hit_result local{};
    if (ct::segment_cast_handle(&local, s, 0xFFFF, uint32_t(stage->m_collisionHandle)) == 0) return false;
    if (hit != nullptr) *hit = local;
    return true;
}

// A ray straight down from the point: the end point, the hit and whether there was one.
struct Down {
    vec4 end;
    ct::hit_result hit;
    bool found;
};
Down CastDown(const vec4& from, uint32_t mask) {
    Down d{};
    uint8_t flag = 0;
    const vec4 to{from.x, from.y - kCastLength, from.z, 0.0f};
    d.end = BloodCollisionQueries().line(&flag, from, to, mask, &d.hit);
    d.found = flag != 0;
    return d;
}

// IsBloodSuppressed tests the first flag of a row with argument 1 and the other two with 0, and
// all three must hold.
const int32_t kSuppressionFlags[5][3] = {
    {1134, 1135, 1136}, {1137, 1138, 1139}, {1140, 1141, 1142}, {1143, 1144, 1145}, {1146, 1147, 1148},
};

}  // namespace blood_manager

using namespace blood_manager;

// Drop placement and the stage tests reach collision through this one table. It is returned by
// reference, so a replaced entry takes effect for all of them.
BloodCollision& BloodCollisionQueries() {
    static BloodCollision queries{&LineQuery, &StageSegment, &StageHasCollision};
    return queries;
}

// Reads the bytes as big-endian 32-bit words and stores them in native order, which serves
// integers and floats alike: 00 00 00 05 becomes 5. Trailing bytes short of a word are ignored, so
// 10 bytes fill 2 words, and fields beyond the data keep their previous values. Returns the number
// of words written.
uint32_t ReadBloodParam(BloodParam* record, const void* bytes, size_t size) {
    if (record == nullptr || bytes == nullptr) return 0;
    const size_t words = std::min<size_t>(size, kBloodParamBytes) / 4;
    const auto* in = static_cast<const uint8_t*>(bytes);
    auto* out = reinterpret_cast<uint8_t*>(record);
    for (size_t w = 0; w < words; ++w) {
        const uint8_t* b = in + 4 * w;
        const uint32_t v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        std::memcpy(out + 4 * w, &v, 4);
    }
    return uint32_t(words);
}

// ---- splashes

BloodSplash::~BloodSplash() { vqd::heap_free_any_thread(drops); }

// Fails only when the drop array cannot be allocated. Drops that find no surface are given zero
// alpha instead, so the splash may succeed and already be finished.
bool BloodSplash::Init(CActBloodManager* manager, const BloodParam& record, const float* m, bool wall) {
    texture = record.texture;
    // The limit also protects RenderPoolMaps, which keeps a fixed array of kBloodMaxDrops entries.
    dropCount = std::min(record.dropCount, kBloodMaxDrops);
    spreadFrames = float(record.spreadFrames);
    growthFrames = float(record.growthFrames);
    // A fade of 0 frames takes the whole alpha in one frame.
    fadeRate = record.fadeFrames != 0 ? 255.0f / float(record.fadeFrames) : 255.0f;
    mode = record.mode;
    flags = record.flags;
    shaderA = record.shaderA;
    shaderB = record.shaderB;
    age = 0.0f;
    // A splash without drops counts as finished, so the next PostUpdate removes it.
    if (dropCount == 0) return true;

    std::memcpy(matrix, m, sizeof matrix);
    offset = {record.offsetX, 0.0f, record.offsetZ, 0.0f};
    const vec4 origin = BloodOrigin(matrix);
    const float startHeight = origin.y + 2.0f;

    const vec4 axis = RotateY({0.0f, 0.0f, 1.0f, 0.0f}, DegreesToRadians(record.direction));
    const vec4 spray = BloodScale(axis, record.distance);
    // Subtracting the origin takes the matrix's translation out again and leaves only the turned
    // direction.
    sprayDirection = BloodUnit(BloodSub(BloodApply(matrix, axis), origin));
    // Mode 1 sprays to one side, so its pool centre moves one unit along the spray.
    poolPoint = mode == 1 ? BloodAdd(origin, sprayDirection) : origin;

    drops = static_cast<BloodDrop*>(vqd::heap_alloc_any_thread(sizeof(BloodDrop) * dropCount));
    if (drops == nullptr) {
        // The count returns to 0 so that no later loop reads the absent array.
        dropCount = 0;
        return false;
    }
    for (uint32_t i = 0; i < dropCount; ++i) new (&drops[i]) BloodDrop();

    for (uint32_t i = 0; i < dropCount; ++i) {
        BloodDrop& d = drops[i];
        d.spin = Whole(BloodRandom() * 360.0f * kUnitsPerDegree);
        const float share = float(i) / float(dropCount);
        // Start frames are spread over the drops: with 8 drops and 16 spread frames, drop 4 starts
        // 8 frames after the record's start. The fade frame counts from the drop's own start, and
        // a start of 200 with a delay of 100 is held at 255.
        d.startFrame = FrameByte(int64_t(Whole(share * spreadFrames)) + (record.startFrame & 0xFF));
        d.fadeFrame = FrameByte(int64_t(d.startFrame) + (record.fadeDelay & 0xFF));
        // The size range varies either the starting size or the target size, and the random start
        // wins when both flags are set.
        if ((flags & kBloodFlagRandomStart) != 0) {
            d.size = record.startSize + BloodRandom() * record.sizeRange;
            d.targetSize = record.targetSize;
        } else {
            d.size = record.startSize;
            d.targetSize = (flags & kBloodFlagRandomTarget) != 0 ? record.targetSize - BloodRandom() * record.sizeRange
                                                                  : record.targetSize;
        }
        // A drop with too small a target is dead from the beginning and is never placed here.
        if (d.targetSize < 0.015f) {
            d.alpha = 0.0f;
            continue;
        }
        // Growth over 0 frames reaches the target at once.
        if (record.growthFrames > 0) {
            // Growth is per frame: from 0.2 to 1.0 over 8 frames adds 0.1 each frame.
            d.growth = (d.targetSize - d.size) / growthFrames;
        } else {
            d.size = d.targetSize;
            d.growth = 0.0f;
        }
        // Mode 3 drops keep placed at 0, so Update lands them when they start, using the matrix
        // the splash has by then.
        if (mode == 3) continue;  // placed at its start frame
        d.placed = 1;
        PlaceDrop(d, i, record, spray, wall);
    }

    if (!wall) {
        // The pool point is brought to the ground with the same lift as the drops, so that the
        // distances compared below are measured at matching heights.
        const Down down = CastDown({poolPoint.x, startHeight, poolPoint.z, 0.0f}, kBloodGroundCastMask);
        poolPoint = down.end;
        poolPoint.y += kLift + heightOffset;
    }

    poolMode = 0;
    if (!wall && texture >= 0 && texture < kBloodTextureColumns && drops[0].pitch != 0) {
        // The splash becomes a pool only when a height texture exists and every drop is alive, at
        // least 0.9 wide and within 1 unit of the pool point, the half width of the pool quad. A
        // drop 0.5 away with a target of 1.0 just fits (0.5 + 0.5); with 1.2 it reaches 1.1 and
        // the drops are drawn one by one.
        const CEffectFileManager* files = GetEffectFileManager();
        bool pool = files != nullptr && files->GetResourceId(kBloodHeightRow, texture) != -1;
        for (uint32_t i = 0; pool && i < dropCount; ++i) {
            const BloodDrop& d = drops[i];
            pool = d.alpha > 0.0f && d.targetSize >= 0.9f &&
                   BloodLength(BloodSub(d.position, poolPoint)) + d.targetSize * 0.5f <= 1.0f;
        }
        poolMode = pool ? 1 : 0;
    }

    // Numbers are taken after placement, while the splash is not yet in a slot. TakeSerial
    // therefore ends older drops of other splashes and never one of this splash.
    for (uint32_t i = 0; i < dropCount; ++i) drops[i].serial = manager != nullptr ? manager->TakeSerial() : -1;
    return true;
}

void BloodSplash::PlaceDrop(BloodDrop& d, uint32_t i, const BloodParam& record, const vec4& spray, bool wall) {
    // Mode 0 sprays all round; the other modes use the record's spread, at least 2 degrees.
    const float cone = mode == 0 ? 360.0f : std::max(2.0f, record.spread);
    int32_t yaw = 0;
    // Mode 1 centres the yaw on the spray: a cone of 30 gives -15 to 14 degrees. The other modes
    // besides 0 keep a yaw of 0.
    if (mode == 0) yaw = Random15() % 360;
    else if (mode == 1) yaw = -Whole(cone / 2.0f) + Random15() % std::max(1, Whole(cone));
    const float share = float(i) / float(dropCount);
    float spreadMatrix[16];
    std::memcpy(spreadMatrix, matrix, sizeof spreadMatrix);
    // The offset is turned by the splash's matrix, and only the copy's translation moves, so its
    // rotation still applies to each drop.
    const vec4 spreadOrigin = BloodApply(matrix, offset);
    spreadMatrix[12] = spreadOrigin.x;
    spreadMatrix[13] = spreadOrigin.y;
    spreadMatrix[14] = spreadOrigin.z;

    if (mode == 2) {
        const float r1 = BloodRandom(), r2 = BloodRandom();
        // Squaring the share gathers the drops near the source: drop 4 of 8 lies at 0.25 of the
        // distance, not 0.5.
        const float u = (flags & kBloodFlagRandomDistance) != 0 ? BloodRandom() : share * share;
        const float length = BloodLength(spray);
        const vec4 local{(2.0f * r1 - 1.0f) * record.spread, (2.0f * r2 - 1.0f) * record.spread,
                         (2.0f * u - 1.0f) * length * 0.5f, 0.0f};
        // The box is centred on its own origin, so it is turned to the spray's heading and moved
        // by half the spray. Its length then runs from the source to the full distance.
        const vec4 boxed = BloodAdd(RotateY(local, std::atan2(spray.x, spray.z)), BloodScale(spray, 0.5f));
        d.position = BloodApply(spreadMatrix, boxed);
    } else {
        float pitch = 0.0f;
        if (wall) {
            const float half = cone / 2.0f;
            // The range shrinks towards the edges of the yaw cone. It reaches 0 at the edge, and
            // the minimum of 1 keeps the remainder's divisor valid.
            const int32_t range = std::max(1, Whole((1.0f - std::fabs(float(yaw)) / half) * cone));
            pitch = float(-Whole(half) + Random15() % range);
        }
        const float u = (flags & kBloodFlagRandomDistance) != 0 ? BloodRandom() : share * share;
        vec4 v = RotateX(BloodScale(spray, u), DegreesToRadians(pitch));
        v = RotateY(v, DegreesToRadians(float(yaw)));
        d.position = BloodApply(spreadMatrix, v);
    }
    if (wall) {
        LandDropOnWall(d, BloodOrigin(matrix));
    } else {
        // A ground drop is raised to 2 units above the splash's origin before it is cast down,
        // whatever height the spray gave it.
        d.position.y = matrix[13] + 2.0f;
        LandDrop(d);
    }
}

// Lands a drop by casting one ray at its centre and four around it, and ends the drop if the
// ground is absent, refused, uneven or too steep. It never restores alpha, so a drop that was
// already dead stays dead.
void BloodSplash::LandDrop(BloodDrop& d) const {
    const Down centre = CastDown(d.position, kBloodGroundCastMask);
    // Kept before the position is overwritten, because the four side rays must start from the same
    // height as the first.
    const float startY = d.position.y;
    d.position = centre.end;
    const uint32_t material = BloodSurfaceMaterial(centre.hit.attribute);
    if (!centre.found || startY - centre.end.y > 99.0f || IsRefusedMaterial(material)) {
        d.alpha = 0.0f;
        return;
    }
    // The side rays stand 2.5 target sizes out, so a drop with target size 0.4 is tested 1 unit in
    // each direction.
    const float s = d.targetSize * 2.5f;
    const vec4 around[4] = {{s, 0, 0, 0}, {-s, 0, 0, 0}, {0, 0, s, 0}, {0, 0, -s, 0}};
    float heights[4];
    for (int k = 0; k < 4; ++k) {
        const Down side = CastDown({d.position.x + around[k].x, startY, d.position.z + around[k].z, 0.0f},
                                   kBloodGroundCastMask);
        // A side more than a small step above or below the centre means an edge or a stair, where
        // a flat quad would hang in the air or cut into the ground.
        if (!side.found || BloodSurfaceMaterial(side.hit.attribute) == 27u ||
            std::fabs(side.end.y - d.position.y) >= 0.05f) {
            d.alpha = 0.0f;
            return;
        }
        heights[k] = side.end.y;
    }
    // The slope is the height difference between opposite rays over their distance. Both sides are
    // within 0.05 of the centre, so the difference stays below 0.1 and the 15-degree limit can
    // only reject drops with a target size under about 0.075.
    const float slopeX = std::atan2(heights[0] - heights[1], 2.0f * s) * 180.0f / kBloodPi;
    const float slopeZ = std::atan2(heights[2] - heights[3], 2.0f * s) * 180.0f / kBloodPi;
    if (std::fabs(slopeX) > 15.0f || std::fabs(slopeZ) > 15.0f) {
        d.alpha = 0.0f;
        return;
    }
    // The slope is added to the pitch the drop already has, so landing the same drop twice would
    // tilt it twice. The placed flag prevents that.
    d.pitch += Whole(-slopeZ * kUnitsPerDegree);
    d.tilt = Whole(-slopeX * kUnitsPerDegree);
    d.position.y = centre.end.y + kLift + heightOffset;
}

void BloodSplash::LandDropOnWall(BloodDrop& d, const vec4& origin) const {
    const vec4 dir = BloodUnit(BloodSub(d.position, origin));
    ct::hit_result hit{};
    // The search runs from one unit before the drop to two units beyond it, along the line from
    // the splash's origin. A drop exactly at the origin has no direction, so its segment has no
    // length and StageSegment reports a miss.
    if (!BloodCollisionQueries().stageSegment(BloodSub(d.position, dir), BloodAdd(d.position, BloodScale(dir, 2.0f)), &hit)) {
        d.alpha = 0.0f;
        return;
    }
    const vec4 at{hit.point.x, hit.point.y, hit.point.z, 0.0f};
    d.position = at;
    vec4 n{hit.normal.x, hit.normal.y, hit.normal.z, 0.0f};
    // Turned towards the player; without a player the surface keeps its own normal.
    if (Fighter* player = GetPlayerFighter()) {
        EntityVec4 p{};
        player->GetPosition(&p);
        const vec4 toPlayer{p.x - at.x, 0.0f, p.z - at.z, 0.0f};
        if (BloodDot(toPlayer, {n.x, 0.0f, n.z, 0.0f}) <= 0.0f) n = BloodScale(n, -1.0f);
    }
    const float half = d.targetSize * 0.5f;
    // A horizontal vector along the wall, half a drop long. Together with the vertical half it
    // gives the midpoints of the drop's four sides.
    const vec4 t = BloodScale(BloodUnit({n.z, 0.0f, -n.x, 0.0f}), half);
    const vec4 a = BloodScale(n, 0.01f);
    const vec4 points[4] = {BloodAdd(at, t), BloodSub(at, t), BloodAdd(at, {0, half, 0, 0}), BloodSub(at, {0, half, 0, 0})};
    for (const vec4& p : points) {
        // Each midpoint is probed only 0.01 to either side of the hit plane, so a drop that would
        // overhang an edge or a corner of the wall is ended.
        if (!BloodCollisionQueries().stageSegment(BloodAdd(p, a), BloodSub(p, a), nullptr)) {
            d.alpha = 0.0f;
            return;
        }
    }
    d.pitch = 0;
    // Converts radians to angle units, 65536 / 2 pi: a normal along +X gives 16384, which turns
    // the decal's own normal to +X.
    d.tilt = Whole(std::atan2(n.x, n.z) * 10430.378f);
    // A small step along the normal keeps the decal just off the wall.
    d.position = BloodAdd(at, BloodScale(n, 0.0025f));
}

void BloodSplash::ReLandDrop(BloodDrop& d) const {
    const vec4 at = BloodApply(matrix, offset);
    // The cast starts 10 units above the splash's current position, and the drop takes the ground
    // below it.
    d.position = {at.x, at.y + 10.0f, at.z, 0.0f};
    LandDrop(d);
}

void BloodSplash::Update(float dt) {
    const CActionStage* stage = BloodStage();
    for (uint32_t i = 0; i < dropCount; ++i) {
        BloodDrop& d = drops[i];
        const float s = float(d.startFrame);
        // Everything for this step is judged by the age before dt is added, so a drop with start
        // frame 0 is handled in the first update.
        if (age >= s) {
            if (d.placed == 0) {
                ReLandDrop(d);
                d.placed = 1;
            }
            // The fade rate is per frame: a fade of 30 frames removes 8.5 of the 255 each frame,
            // and the alpha stops at 0.
            if (age >= float(d.fadeFrame)) d.alpha = std::max(0.0f, d.alpha - dt * fadeRate);
            if (age - s <= growthFrames) d.size += dt * d.growth;
            // Pool drops are not carried by a moving floor, because their positions relative to
            // poolPoint decide where they appear in the maps. The pool as a whole moves through
            // floorDisplacement and poolSpin below.
            if (d.alpha > 0.0f && poolMode == 0) {
                const float p[4] = {d.position.x, d.position.y, d.position.z, 1.0f};
                if (const StageFloorMotion* motion = QueryStageMovingFloor(stage, p)) {
                    d.position = BloodAdd(d.position, {motion->translation[0], motion->translation[1],
                                                  motion->translation[2], 0.0f});
                    d.spin += Whole(motion->angle * 10430.378f);
                }
            }
        }
    }
    if (poolMode != 0) {
        const vec4 at = BloodAdd(poolPoint, floorDisplacement);
        const float p[4] = {at.x, at.y, at.z, 1.0f};
        if (const StageFloorMotion* motion = QueryStageMovingFloor(stage, p)) {
            floorDisplacement = BloodAdd(floorDisplacement,
                                    {motion->translation[0], motion->translation[1], motion->translation[2], 0.0f});
            poolSpin += Whole(motion->angle * 10430.378f);
        }
    }
    age += dt;
}

// Drops still waiting for their start frame keep their alpha and so hold the splash alive.
bool BloodSplash::IsFinished() const {
    for (uint32_t i = 0; i < dropCount; ++i)
        if (drops[i].alpha > 0.0f) return false;
    return true;
}

// Moves only drops that have yet to land; those already placed never read the matrix again.
void BloodSplash::SetMatrix(const float* m) {
    if (m != nullptr) std::memcpy(matrix, m, sizeof matrix);
}

// ---- the manager

CActBloodManager::CActBloodManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActBloodManager::~CActBloodManager() { Clear(); }

uint32_t CActBloodManager::Query(uint32_t*) { return 1; }

int32_t CActBloodManager::Create(const BloodParam& record, const float* matrix, bool wall) {
    const int32_t slot = FindFreeSlot();
    if (slot < 0) return -1;
    // The category applies to the splash object alone and is popped before the result is tested,
    // so each path leaves the category stack balanced.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* splash = new (std::nothrow) BloodSplash();
    vqd::heap_pop_category();
    if (splash == nullptr) return -1;
    if (!splash->Init(this, record, matrix, wall)) {
        delete splash;
        return -1;
    }
    // The slot is filled only after Init has succeeded, and splashCount changes together with the
    // slots here and in Remove.
    splashes[slot] = splash;
    ++splashCount;
    return slot;
}

int32_t CActBloodManager::Spawn(const BloodParam& record, const float* matrix) {
    if (matrix == nullptr) return -1;
    return Create(record, matrix, false);
}

void CActBloodManager::SpawnFromHit(const vec4& position, const vec4& direction) {
    const float angle = std::atan2(direction.x, direction.z);
    const float c = std::cos(angle), s = std::sin(angle);
    // Yaw about Y, then the hit position.
    const float matrix[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, position.x, position.y, position.z, 1};
    const vec4 d = BloodUnit(direction);
    // Upward blood lands later: a direction straight up waits 10 frames, a level one 5 and one
    // straight down none.
    const int32_t delay = Whole((d.y + 1.0f) / 2.0f * 10.0f);
    const Down ground = CastDown(position, 0xFFFF);
    const bool near = ground.found && position.y - ground.end.y <= 99.0f;
    const bool stageCollision = BloodCollisionQueries().hasStageCollision();
    for (int32_t i = 0; i < 8; ++i) {
        if (FindFreeSlot() < 0) return;
        const bool wall = i >= 4;
        if (wall && !stageCollision) continue;
        // The index picks one of four groups of four records: near the ground 0-3 for the floor
        // and 8-11 for walls, otherwise 4-7 and 12-15.
        const int32_t index = near ? (wall ? 8 + (i - 4) : i) : (wall ? 12 + (i - 4) : 4 + i);
        // The record is copied, so the changed flags and start frame do not build up in the table
        // from hit to hit.
        BloodParam record = recordsLoaded != 0 ? records[index] : BloodParam{};
        if (record.startSize <= 0.04f && record.targetSize <= 0.04f) continue;
        record.flags &= ~kBloodFlagShaderValues;
        record.startFrame += delay;
        Create(record, matrix, wall);
    }
}

void CActBloodManager::Remove(int32_t slot) {
    if (slot < 0 || slot >= kBloodSlots || splashes[slot] == nullptr) return;
    delete splashes[slot];
    splashes[slot] = nullptr;
    --splashCount;
}

void CActBloodManager::Clear() {
    for (int32_t i = 0; i < kBloodSlots; ++i) Remove(i);
}

bool CActBloodManager::IsSlotFree(int32_t slot) const {
    // A slot number out of range counts as free, which is how SetSplashMatrix ignores a failed
    // spawn's -1.
    return slot < 0 || slot >= kBloodSlots || splashes[slot] == nullptr;
}

void CActBloodManager::SetSplashMatrix(int32_t slot, const float* matrix) {
    if (IsSlotFree(slot)) return;
    splashes[slot]->SetMatrix(matrix);
}

int32_t CActBloodManager::FindFreeSlot() const {
    for (int32_t i = 0; i < kBloodSlots; ++i)
        if (splashes[i] == nullptr) return i;
    return -1;
}

void CActBloodManager::KillDropBySerial(int32_t serial) {
    for (BloodSplash* s : splashes) {
        if (s == nullptr) continue;
        for (uint32_t i = 0; i < s->dropCount; ++i) {
            // A dead drop keeps its serial; only the live holder gives way, else it would outlive the ring.
            if (s->drops[i].serial == serial && s->drops[i].alpha > 0.0f) {
                s->drops[i].alpha = 0.0f;
                return;
            }
        }
    }
}

// Hands out numbers 0 to kBloodSerials - 1 in a circle. The living drop that still has the number
// is ended first, so at most one live drop holds each number.
int32_t CActBloodManager::TakeSerial() {
    const int32_t serial = dropSerial;
    KillDropBySerial(serial);
    dropSerial = (dropSerial + 1) % kBloodSerials;
    return serial;
}

void CActBloodManager::LoadRecords() {
    const CEffectFileManager* files = GetEffectFileManager();
    // Leaves recordsLoaded at 0 until the row is there, and PostUpdate tries again on its next
    // call.
    if (files == nullptr || !files->IsRowLoaded(kBloodParamRow)) return;
    for (int32_t i = 0; i < kBloodParamRecords; ++i)
        ReadBloodParam(&records[i], files->GetData(kBloodParamRow, i), files->GetDataSize(kBloodParamRow, i));
    recordsLoaded = 1;
}

void CActBloodManager::PostUpdate() {
    // Without an action manager the step is 0 and no splash ages.
    const float dt = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 0.0f;
    for (int32_t i = 0; i < kBloodSlots; ++i) {
        if (splashes[i] == nullptr) continue;
        splashes[i]->Update(dt);
        // Removal empties the slot without moving the others, so the loop can go on and the slot
        // numbers held by callers stay valid.
        if (splashes[i]->IsFinished()) Remove(i);
    }
    if (recordsLoaded == 0) {
        LoadRecords();
        if (recordsLoaded == 0) return;
    }
    // Raised only when splashes remain after the removals and the records have been loaded.
    if (splashCount > 0 && g_pRenderTarget != nullptr) g_pRenderTarget->m_bloodFlag = 1;
}

// ---- global entries

CActBloodManager* GetBloodManager() {
    // Gives null when no action has this id or the action is of another type; the global entries
    // then do nothing.
    return dynamic_cast<CActBloodManager*>(GetActionById(kActionIdBloodManager));
}

void SpawnBloodFromHit(const vec4& position, const vec4& direction) {
    if (CActBloodManager* m = GetBloodManager()) m->SpawnFromHit(position, direction);
}

void ClearBlood() {
    if (CActBloodManager* m = GetBloodManager()) m->Clear();
}

// Any one row of flags is enough to suppress blood, and without a scenario state nothing is
// suppressed.
bool IsBloodSuppressed() {
    if (!CScenarioState::Exists()) return false;
    for (const auto& triple : kSuppressionFlags)
        if (CScenarioState::TestNamedFlag(triple[0], 1) != 0 && CScenarioState::TestNamedFlag(triple[1], 0) != 0 &&
            CScenarioState::TestNamedFlag(triple[2], 0) != 0)
            return true;
    return false;
}

bool TestStageSegment(const vec4& from, const vec4& to, ct::hit_result* hit) {
    return BloodCollisionQueries().stageSegment(from, to, hit);
}

// The direction is multiplied by the length as it is, so the length is in world units only for a
// unit direction.
bool TestStageSweep(const vec4& origin, const vec4& direction, float length, ct::hit_result* hit) {
    return TestStageSegment(origin, BloodAdd(origin, BloodScale(direction, length)), hit);
}
