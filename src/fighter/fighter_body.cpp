// Body points, the body collision with its speed scale, and the step after the motion pass.
#include "src/fighter/fighter_body.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/collision/world_queries.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_hits.h"
#include "src/human_draw.h"
#include "src/human_hands.h"
#include "src/motion/human_motion.h"
#include "src/fighter/fighter_math.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/onigokko/chase_event.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace fighter_body {

constexpr int32_t kUnscaledPoint = 6;
constexpr int32_t kDoubleSizeKind = 75;
// Everything but the held objects, whose class (bit 6) joins only while something is held.
constexpr uint32_t kBodyCollisionMask = 0xFFFF & ~(1u << 6);
constexpr uint32_t kHeldObjectMaskBit = 1u << 6;

constexpr float kQueryRadius = 2.0f;
// Walls of this surface kind slam a fighter thrown or running into them.
constexpr int32_t kSlamSurface = 81;
constexpr int32_t kObjectListCapacity = 64;
// The motion property whose phase 3 is the vault over an object.
constexpr int32_t kVaultPhaseProperty = 26;
constexpr uint8_t kVaultPhase = 3;
constexpr uint32_t kNearbyCapacity = 128;

BodyContact SweepPointInWorld(const float from[3], const float to[3], float radius, uint32_t mask,
                              const BodyNearby& nearby) {
    BodyContact c;
    const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0.0f)) return c;
    ct::moving_sphere s{};
    s.start = ct::vec4{from[0], from[1], from[2], radius};
    s.direction = ct::vec4{d[0] / length, d[1] / length, d[2] / length, 0.0f};
    s.end = ct::vec4{to[0], to[1], to[2], length};
    s.motion = ct::vec4{d[0], d[1], d[2], 0.0f};
    // The nearer contact of the two gathered lists.
    ct::hit_result hit{};
    bool any = false;
    for (const ct::polygon_collector* list : {nearby.around, nearby.held}) {
        if (list == nullptr) continue;
        ct::hit_result h{};
        if (ct::gathered_sphere_sweep(&h, s, mask, *list) == 0 || !(h.flags & ct::kHitFlag)) continue;
        if (!any || h.distance < hit.distance) hit = h;
        any = true;
    }
    if (!any) return c;
    c.hit = true;
    c.normal[0] = hit.normal.x;
    c.normal[1] = hit.normal.y;
    c.normal[2] = hit.normal.z;
    c.penetration = length - hit.distance;  // how far the point went past the first contact
    return c;
}

BodyPointOffsetsSource g_offsetsSource = &DefaultBodyPointOffsets;
BodyContactQuery g_contactQuery = &SweepPointInWorld;

bool InMissionBattle() { return g_pMissionManager == nullptr || IsMissionFlagBit30() != 0; }

// Where a bone sits without a posed skeleton: at the root, turned by the heading.
void RootBoneMatrix(Fighter& f, float out[4][4]) {
    const Vec4f x = RotateVectorY16(Vec4f{1, 0, 0, 0}, f.GetAngle());
    const Vec4f z = RotateVectorY16(Vec4f{0, 0, 1, 0}, f.GetAngle());
    EntityVec4 p;
    f.GetPosition(&p);
    const float m[4][4] = {{x.x, x.y, x.z, 0}, {0, 1, 0, 0}, {z.x, z.y, z.z, 0}, {p.x, p.y, p.z, 1}};
    std::memcpy(out, m, sizeof m);
}

}  // namespace fighter_body
}  // namespace

void DefaultBodyPointOffsets(const char* modelName, float out[kBodyPointCount][4]) {
    BodyPointOffset offsets[kBodyPointCount];
    GetBodyPointOffsets(nullptr, offsets, modelName);
    for (int32_t i = 0; i < kBodyPointCount; ++i) {
        out[i][0] = offsets[i].x;
        out[i][1] = offsets[i].y;
        out[i][2] = offsets[i].z;
        out[i][3] = offsets[i].radius;
    }
}

BodyPointOffsetsSource SetBodyPointOffsetsSource(BodyPointOffsetsSource source) {
    const BodyPointOffsetsSource before = fighter_body::g_offsetsSource;
    fighter_body::g_offsetsSource = source != nullptr ? source : &DefaultBodyPointOffsets;
    return before;
}

void GetModelBodyPointOffsets(const char* modelName, float out[kBodyPointCount][4]) {
    fighter_body::g_offsetsSource(modelName, out);
}

BodyContactQuery SetBodyContactQuery(BodyContactQuery query) {
    const BodyContactQuery before = fighter_body::g_contactQuery;
    fighter_body::g_contactQuery = query != nullptr ? query : &fighter_body::SweepPointInWorld;
    return before;
}

BodyContact QueryBodyContact(const float from[3], const float to[3], float radius, uint32_t mask,
                             const BodyNearby& nearby) {
    return fighter_body::g_contactQuery(from, to, radius, mask, nearby);
}

float BodyQueryRadius(bool holding, float heldExtent) {
    return holding ? fighter_body::kQueryRadius + 2.0f * heldExtent : fighter_body::kQueryRadius;
}

void Fighter::GetBodyBoneMatrix(int32_t bone, float out[4][4]) {
    if (HumanBoneWorldMatrix(m_motion, bone, out)) return;
    fighter_body::RootBoneMatrix(*this, out);
}

int32_t Fighter::GetPlayingMotionNo() const {
    if (m_motion == nullptr || g_HumanMotionServices.currentMotionId == nullptr) return playingMotionNo;
    return g_HumanMotionServices.currentMotionId(m_motion);
}

int32_t Fighter::TestLyingPose() const {
    if (m_motion == nullptr) return lyingPose;
    const int32_t playing = GetPlayingMotionNo();
    if (playing == 229 || playing == 2864) return 1;
    float bone[4][4];
    if (!HumanBoneWorldMatrix(m_motion, 10, bone)) return lyingPose;
    return -bone[2][1] < 0.4f ? 1 : 0;
}

void Fighter::BuildBodyPoints() {
    bodyPointCount = kBodyPointCount;
    // The model name: the key's 30 name bytes, terminated even when the name fills them.
    char model[31] = {};
    std::memcpy(model, spawnRecord.modelKey + 2, 30);
    GetModelBodyPointOffsets(model, bodyPointOffsets);
    // The height class of the human's draw scales the points (1.0 for the usual classes); kind 75 is twice
    // as large. Point 6 keeps its size.
    float scale = 1.0f;
    if (m_humanDraw != nullptr && m_humanDraw->m_heightClass >= 0 &&
        uint32_t(m_humanDraw->m_heightClass) < kHumanHeightClasses)
        scale = HumanHeightTable[m_humanDraw->m_heightClass].scale[0];
    if (spawnRecord.kind == fighter_body::kDoubleSizeKind) scale *= 2.0f;
    if (scale != 1.0f)
        for (int32_t i = 0; i < kBodyPointCount; ++i)
            if (i != fighter_body::kUnscaledPoint)
                for (float& v : bodyPointOffsets[i]) v *= scale;
    bodyPointCurrent = 0;
    UpdateBodyPoints(bodyPointBuffers[0], kBodyPointCount, bodyPointOffsets);
    std::memcpy(bodyPointBuffers[1], bodyPointBuffers[0], sizeof bodyPointBuffers[0]);
    struckPoints = 0;
    contactWord = 0;
    bodyPointsBuilt = 1;
}

void Fighter::UpdateBodyPoints(float (*points)[4], int32_t count, const float (*offsets)[4]) {
    // One pose places every point: its matrices are fetched once a call. The bones the posed skeleton cannot
    // place all sit at the root: that matrix is built once a call too.
    HumanBoneFrame pose;
    pose.Fetch(m_motion);
    float root[4][4];
    bool rootBuilt = false;
    for (int32_t i = 0; i < count && i < kBodyPointCount; ++i) {
        float m[4][4];
        if (!pose.BoneWorldMatrix(kBodyPointBones[i], m)) {
            if (!rootBuilt) fighter_body::RootBoneMatrix(*this, root);
            rootBuilt = true;
            std::memcpy(m, root, sizeof m);
        }
        const float* o = offsets[i];
        for (int k = 0; k < 3; ++k) points[i][k] = o[0] * m[0][k] + o[1] * m[1][k] + o[2] * m[2][k] + m[3][k];
        points[i][3] = o[3];
    }
}

bool Fighter::GetBodyPoint(int32_t n, float* thisFrame, float* lastFrame) const {
    const bool valid = n >= 0 && n < kBodyPointCount && n < bodyPointCount && bodyPointsBuilt;
    for (float* out : {thisFrame, lastFrame}) {
        if (out == nullptr) continue;
        const float* src = nullptr;
        if (valid) src = out == thisFrame ? bodyPointBuffers[bodyPointCurrent][n] : bodyPointBuffers[bodyPointCurrent ^ 1][n];
        for (int k = 0; k < 4; ++k) out[k] = src != nullptr ? src[k] : 0.0f;
    }
    return valid;
}

void Fighter::UpdateBodyCollision() {
    if (!bodyPointsBuilt) return;
    bodyPointCurrent ^= 1;
    struckPoints = 0;
    contactWord = 0;
    UpdateBodyPoints(bodyPointBuffers[bodyPointCurrent], kBodyPointCount, bodyPointOffsets);
    bool collide = fighter_body::InMissionBattle();
    if (!collide && (IsEscapeMissionActive() || IsPursuitMissionActive()) && IsChasing()) {
        // Chasing fighters collide only when their chase asks for it: the protagonist by its chase flag,
        // the others while their chase control runs them.
        if (IsProtagonist()) {
            collide = (chaseFlags & (1u << 28)) != 0;
        } else {
            IChaserControl* control = GetChaseControl();
            collide = control != nullptr && control->IsEnabled() != 0;
        }
    }
    if (collide) ResolveBodyCollision();
}

EntityVec4 Fighter::RaisedByProbeOffset(EntityVec4 at) const {
    if (m_motion != nullptr) {
        float offset[4] = {};
        m_motion->collision.GetProbeOffset(offset);
        at.x += offset[0];
        at.y += offset[1];
        at.z += offset[2];
    }
    return at;
}

void Fighter::ResolveBodyCollision() {
    // The centre is the motion collision's own centre: the position raised by its offset.
    EntityVec4 position;
    GetPosition(&position);
    const EntityVec4 centre = RaisedByProbeOffset(position);
    uint32_t mask = fighter_body::kBodyCollisionMask;
    const WeaponParamRecord* held = HumanArmsSlots::GetHeldParam(&m_arms, 3);
    if (held != nullptr) mask |= fighter_body::kHeldObjectMaskBit;
    // What the sweeps may meet: the colliders within the query sphere, which a held object widens by its
    // reach, and those in the held object's own box.
    ct::gathered_polygon aroundRecords[fighter_body::kNearbyCapacity];
    ct::gathered_polygon heldRecords[fighter_body::kNearbyCapacity];
    ct::polygon_collector around;
    around.buffer = aroundRecords;
    around.capacity = fighter_body::kNearbyCapacity;
    around.options = ct::kCollectorBounds;
    const float radius = BodyQueryRadius(held != nullptr, held != nullptr ? held->extent : 0.0f);
    ct::gather_polygons(&around, ct::sphere{ct::vec4{centre.x, centre.y, centre.z, radius}}, mask);
    ct::polygon_collector heldList;
    heldList.buffer = heldRecords;
    heldList.capacity = fighter_body::kNearbyCapacity;
    heldList.options = ct::kCollectorBounds;
    BodyNearby nearby;
    nearby.around = &around;
    if (held != nullptr) {
        const reactive_object* object = m_arms.GetObjectInHand(HumanArmsSlots::GetHeldParam(&m_arms, 1) == held ? 1 : 0);
        ct::orbox box{};
        if (object != nullptr && object->GetModelBox(&box)) {
            ct::gather_orbox(&heldList, box, mask);
            nearby.held = &heldList;
        }
    }
    const Vec4f facing = RotateVectorY16(Vec4f{0, 0, 1, 0}, GetAngle());
    float total[3] = {};
    bool touchedA = false, touchedB = false;
    const float(*now)[4] = bodyPointBuffers[bodyPointCurrent];
    const float(*before)[4] = bodyPointBuffers[bodyPointCurrent ^ 1];
    for (int32_t i = 0; i < kBodyPointCount; ++i) {
        // Last frame's point moved outwards from the centre by the point's radius.
        float from[3] = {before[i][0], before[i][1], before[i][2]};
        const float out[3] = {from[0] - centre.x, 0.0f, from[2] - centre.z};
        const float outLength = std::sqrt(out[0] * out[0] + out[2] * out[2]);
        if (outLength > 0.0f) {
            from[0] += out[0] / outLength * now[i][3];
            from[2] += out[2] / outLength * now[i][3];
        }
        const float to[3] = {now[i][0], now[i][1], now[i][2]};
        const BodyContact c = QueryBodyContact(from, to, now[i][3], mask, nearby);
        const float nl = std::sqrt(c.normal[0] * c.normal[0] + c.normal[2] * c.normal[2]);
        if (!c.hit || !(nl > 0.0f) || !(c.penetration > 0.0f)) continue;
        const float push[3] = {c.normal[0] / nl * c.penetration * 0.5f, 0.0f, c.normal[2] / nl * c.penetration * 0.5f};
        EntityVec4 p;
        GetPosition(&p);
        p.x += push[0];
        p.z += push[2];
        SetPosition(p);
        lastPush[0] = push[0];
        lastPush[1] = 0.0f;
        lastPush[2] = push[2];
        NoteTouch();
        if ((facing.x * c.normal[0] + facing.z * c.normal[2]) / nl < -0.8f) facingWallHistory |= 1u;
        total[0] += push[0];
        total[2] += push[2];
        if (kBodyGroupAMask & (1u << i))
            touchedA = true;
        else
            touchedB = true;
        struckPoints |= 0x80000000u >> i;
    }
    slideLimit = 1.0f;
    const float totalLength = std::sqrt(total[0] * total[0] + total[2] * total[2]);
    if (totalLength > 0.0f) {
        const float speed = std::sqrt(bodyVelocity[0] * bodyVelocity[0] + bodyVelocity[1] * bodyVelocity[1] +
                                      bodyVelocity[2] * bodyVelocity[2]);
        if (speed > 0.0f) {
            const float v = (bodyVelocity[0] * total[0] + bodyVelocity[2] * total[2]) / (speed * totalLength);
            if (v < 0.0f) {
                // Walking into the wall slows the fighter more the more straight it walks into it.
                slideLimit = (v + 2.0f) * 0.2f;
                slideStep = 0.0f;
            }
        }
        if (!(attributeFlags & (1u << 1))) {
            slideStep = std::max(slideStep - 0.05f, 0.001f);
            slideScale = std::max(slideScale - 0.1f * totalLength, 0.01f);
            EntityVec4 p;
            GetPosition(&p);
            p.x += total[0] * slideScale;
            p.z += total[2] * slideScale;
            SetPosition(p);
        }
    }
    slideStep = std::min(slideStep + 0.005f, 0.1f);
    slideScale = std::min(slideScale + slideStep, slideLimit);
    // The motion's velocity takes the push, so that a body carried into a wall (thrown, falling) is carried
    // back out of it rather than into it again next frame.
    if (totalLength > 0.0f && m_motion != nullptr) {
        const float* v = m_motion->GetMoveVector();
        const float pushed[4] = {v[0] + total[0], v[1], v[2] + total[2], v[3]};
        m_motion->SetMoveVector(pushed);
    }
    if (touchedA && !touchedB) stateFlags |= kStateFlagBodyGroupAOnly;
}

void Fighter::PostMotionUpdate() {
    stateFlags &= ~(kStateFlagBodyTouchedChaseObject | kStateFlagBodyGroupAOnly);
    touchHistory <<= 1;
    obstacleHistory <<= 1;
    facingWallHistory <<= 1;
    for (float& v : pushRecord) v = 0.0f;
    // The wall the motion's body ran into on this frame's move; the state steps later in the frame read it.
    motionWallContact = WallContact{};
    if (m_motion != nullptr) {
        const Motion::WallContact& met = m_motion->collision.Wall();
        motionWallContact.hit = met.hit;
        for (int k = 0; k < 3; ++k) motionWallContact.normal[k] = met.normal[k];
        motionWallContact.surface = met.surface;
    }
    const WallContact wall = motionWallContact;
    if (wall.hit && std::fabs(wall.normal[1]) < 0.1f) {
        for (int k = 0; k < 3; ++k) pushRecord[k] = wall.normal[k];
        const Vec4f facing = RotateVectorY16(Vec4f{0, 0, 1, 0}, GetAngle());
        const float nl = std::sqrt(wall.normal[0] * wall.normal[0] + wall.normal[2] * wall.normal[2]);
        if (nl > 0.0f && (facing.x * wall.normal[0] + facing.z * wall.normal[2]) / nl < -0.8f) facingWallHistory |= 1u;
        NoteTouch();
        obstacleHistory |= 1u;
        if (state != kStateHeatAction && state != kStateHeatPartner && wall.surface == fighter_body::kSlamSurface &&
            state != kStateDamage && state != kStateDown)
            StartWallSlam();
    }
    if (IsChasing()) BumpChaseObstacles();
}

void Fighter::StartWallSlam() {
    // Slammed against the wall: the down state's wall bounce, from the side the fighter lies on, far when its
    // attacker stands more than 2 units away.
    EntityVec4 me;
    GetPosition(&me);
    const float dx = attackerPosition[0] - me.x, dz = attackerPosition[2] - me.z;
    RequestWallBounce(downSide == 0 ? 1 : 0, dx * dx + dz * dz > 4.0f ? 1 : 0);
}

void Fighter::BumpChaseObstacles() {
    uint32_t ids[fighter_body::kObjectListCapacity];
    const int32_t n = ListHitObjects(ids, fighter_body::kObjectListCapacity);
    const bool vaulting = fightMotion.phases[fighter_body::kVaultPhaseProperty] == fighter_body::kVaultPhase;
    for (int32_t i = 0; i < n; ++i) {
        HitObjectView o;
        if (!FindHitObject(ids[i], &o) || !o.chaseObstacle) continue;
        // Only what another fighter put in the way counts.
        if (o.ownerSlot < 0 || o.ownerSlot >= kFighterSlots || o.ownerSlot == slot || GetFighterBySlot(o.ownerSlot) == nullptr)
            continue;
        const int32_t point = FindObjectBodyContact(*this, o);
        if (point < 0) continue;
        if (vaulting) {
            // A vault runs into it with the whole body.
            stateFlags |= kStateFlagBodyTouchedChaseObject | kStateFlagBodyGroupAOnly;
            break;
        }
        stateFlags |= kStateFlagBodyTouchedChaseObject;
        if (kBodyGroupAMask & (1u << point)) stateFlags |= kStateFlagBodyGroupAOnly;
        // An attack swings through it: the object flies off and the fighter keeps going.
        if (GetAttackPhase() == 2 && !(stateFlags & kStateFlagBodyGroupAOnly)) {
            BounceHitObject(ids[i]);
            stateFlags &= ~(kStateFlagBodyTouchedChaseObject | kStateFlagBodyGroupAOnly);
        }
        NotifyHitObjectStruck(ids[i], slot);
        break;
    }
}
