/*
 * Lowers a golfer onto uneven ground and turns both wrists to suit. ComputeSlopeStance casts down
 * from each foot, passes the hits and the club bone's place to ComputeGolfSlopeStance, and leaves
 * the outcome in m_slopeOffset and m_armCorrection. RebuildWorldMatrix then adds the offset to the
 * world translation, and ApplyArmSolvers turns the correction into a quaternion for the wrists.
 * The motion overrides also run the human motion's own step, and whether their extra work comes
 * before or after it matters.
 */
#include "src/minigame/19Golf/golf_motion.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace mng_golf {

// Only ground below rootY counts: a foot that missed, or one on higher ground, leaves the minimum
// at rootY and no stance results. With rootY 0, one foot at -0.09 and the club at (0.6, 0.8), drop
// is -0.10, length 1 and s 0.7, so the angle goes from 0.927 to 0.775: turn is about -0.152 and dx
// about 0.114.
GolfSlopeStance ComputeGolfSlopeStance(float rootY, const GolfFootProbe (&feet)[2], float clubX, float clubY) {
    GolfSlopeStance out;
    float ground = rootY;
    for (const GolfFootProbe& f : feet)
        if (f.hit && f.height < ground) ground = f.height;
    if (rootY <= ground) return out;
    const float drop = (ground - rootY) - 0.01f;
    const float length = std::sqrt(clubX * clubX + clubY * clubY);
    if (!(length > 0.0f)) return out;
    const float a0 = std::atan2(clubY, clubX);
    // The club keeps its length while its height changes by drop, so s is the sine of the new
    // angle. The clamp keeps a drop larger than that length can follow from putting a negative
    // number under the square root below.
    const float s = std::clamp((clubY + drop) / length, -1.0f, 1.0f);
    const float a1 = std::atan2(s, std::sqrt(1.0f - s * s));
    out.applied = true;
    out.drop = drop;
    out.dx = std::cos(a1) * length - clubX;
    out.turn = a1 - a0;
    return out;
}

bool GolfSlopeOffsetChanged(const float kept[3], const float next[3], int32_t refreshFeet) {
    if (refreshFeet != 0) return true;
    float d2 = 0;
    for (int i = 0; i < 3; ++i) d2 += (kept[i] - next[i]) * (kept[i] - next[i]);
    // Compared as squares: 0.0001 is a distance of 0.01. The negated test also counts a NaN
    // distance as a change.
    return !(d2 < 0.0001f);
}

}  // namespace mng_golf

#include "engine/collision/world_queries.h"
#include "src/effect/effect_aura2.h"
#include "src/fighter/name_key.h"
#include "src/motion/entity_motion.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/motion_pose.h"

namespace mng_golf {

namespace {

uint32_t GolfBoneOf(const Motion::HumanMotion& motion, const char* name) {
    uint8_t key[32] = {};
    MakeNameKey(key, name);
    const int32_t bone = motion.FindBone(key);
    // A model without the bone has no index to use: the step that needs it is skipped.
    return bone >= 0 ? uint32_t(bone) : GolfMotion::kNoBone;
}

constexpr float kGolfMotionIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The unit quaternion (x, y, z, w) of the rotation in the first three rows.
void GolfQuatFromRows(const float m[16], float q[4]) {
    // Each branch divides by four times the component it takes from the diagonal, chosen so that
    // this divisor is not near zero. A half turn about x has the diagonal (1, -1, -1) and trace
    // -1, takes the second branch with s = 4 and gives (1, 0, 0, 0).
    const float tr = m[0] + m[5] + m[10];
    if (tr > 0.0f) {
        const float s = std::sqrt(tr + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (m[6] - m[9]) / s;
        q[1] = (m[8] - m[2]) / s;
        q[2] = (m[1] - m[4]) / s;
    } else if (m[0] > m[5] && m[0] > m[10]) {
        const float s = std::sqrt(1.0f + m[0] - m[5] - m[10]) * 2.0f;
        q[3] = (m[6] - m[9]) / s;
        q[0] = 0.25f * s;
        q[1] = (m[1] + m[4]) / s;
        q[2] = (m[8] + m[2]) / s;
    } else if (m[5] > m[10]) {
        const float s = std::sqrt(1.0f + m[5] - m[0] - m[10]) * 2.0f;
        q[3] = (m[8] - m[2]) / s;
        q[0] = (m[1] + m[4]) / s;
        q[1] = 0.25f * s;
        q[2] = (m[6] + m[9]) / s;
    } else {
        const float s = std::sqrt(1.0f + m[10] - m[0] - m[5]) * 2.0f;
        q[3] = (m[1] - m[4]) / s;
        q[0] = (m[8] + m[2]) / s;
        q[1] = (m[6] + m[9]) / s;
        q[2] = 0.25f * s;
    }
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len > 0.0f)
        for (int i = 0; i < 4; ++i) q[i] /= len;
}

// r = r (x) q, Hamilton product of (x, y, z, w) quaternions.
void GolfQuatMulInPlace(float r[4], const float q[4]) {
    // All four results are worked out before any is stored, because each one reads the whole of
    // the old r.
    const float x = r[3] * q[0] + r[0] * q[3] + r[1] * q[2] - r[2] * q[1];
    const float y = r[3] * q[1] - r[0] * q[2] + r[1] * q[3] + r[2] * q[0];
    const float z = r[3] * q[2] + r[0] * q[1] - r[1] * q[0] + r[2] * q[3];
    const float w = r[3] * q[3] - r[0] * q[0] - r[1] * q[1] - r[2] * q[2];
    r[0] = x;
    r[1] = y;
    r[2] = z;
    r[3] = w;
}

}  // namespace

void GolfMotion::ApplyArmSolvers() {
    float q[4];
    // An identity matrix comes out as exactly (0, 0, 0, 1), so the comparison with zero below
    // needs no tolerance.
    GolfQuatFromRows(m_armCorrection, q);
    // The identity correction leaves both wrists as the motion has them.
    const bool turn = !(q[0] == 0.0f && q[1] == 0.0f && q[2] == 0.0f);
    if (turn && pose != nullptr) {
        if (m_leftArmBone != kNoBone && m_leftArmBone < pose->Count())
            GolfQuatMulInPlace(pose->EditLocal(m_leftArmBone).rotation, q);
        // The conjugate is the inverse only of a unit quaternion, which GolfQuatFromRows provides
        // by normalising.
        const float inverse[4] = {-q[0], -q[1], -q[2], q[3]};
        if (m_rightArmBone != kNoBone && m_rightArmBone < pose->Count())
            GolfQuatMulInPlace(pose->EditLocal(m_rightArmBone).rotation, inverse);
    }
    Motion::HumanMotion::ApplyArmSolvers();
}

GolfMotion::GolfMotion(Human* human) : Motion::HumanMotion(human, Motion::HumanMotion::BankOf(human)) {
    m_clubBone = GolfBoneOf(*this, "buki_r_n");
    m_rightArmBone = GolfBoneOf(*this, "ude3_r_n");
    m_leftArmBone = GolfBoneOf(*this, "ude3_l_n");
}

void GolfMotion::Initialize() {
    Motion::HumanMotion::Initialize();
    if (footSolver != nullptr) {
        for (uint32_t i = 0; i < 2; ++i) {
            Motion::FootRecord& foot = footSolver->GetFoot(i);
            foot.reachHeight = 1.0f;
            foot.tolerance = 0.01f;
        }
    }
    // Fighter motions use 2, heat-action motions 3.
    SetPositionMode(1);
}

void GolfMotion::UpdateMotion() {
    Motion::HumanMotion::UpdateMotion();
    GetPosition(desiredPosition);
}

void GolfMotion::ApplyGroundAdjust() {
    if (m_slopeStance != 0) ComputeSlopeStance();
    Motion::HumanMotion::ApplyGroundAdjust();
}

void GolfMotion::RebuildWorldMatrix() {
    Motion::HumanMotion::RebuildWorldMatrix();
    const float* o = m_slopeOffset;
    // The first three rows are the body's axes and elements 12 to 14 the translation. The base
    // call has to come first, since the offset is added to the matrix it has just rebuilt.
    for (int k = 0; k < 3; ++k) worldMatrix[12 + k] += o[0] * worldMatrix[k] + o[1] * worldMatrix[4 + k] + o[2] * worldMatrix[8 + k];
}

void GolfMotion::ComputeSlopeStance() {
    if (m_refreshFeet != 0 && footSolver != nullptr) {
        const float up[4] = {0, 0, 1.0f, 0};
        footSolver->Shift(up);
    }
    // The old offset is saved for the comparison further down. Offset and correction then go
    // neutral, so that the returns up to the stance test leave neither in force.
    const float kept[3] = {m_slopeOffset[0], m_slopeOffset[1], m_slopeOffset[2]};
    m_slopeOffset[0] = m_slopeOffset[1] = m_slopeOffset[2] = 0;
    std::memcpy(m_armCorrection, kGolfMotionIdentity, sizeof m_armCorrection);
    stateFlags2 |= Motion::kHumanWorldStale;

    GolfFootProbe feet[2];
    for (uint32_t i = 0; i < 2 && footSolver != nullptr; ++i) {
        const Motion::FootRecord& foot = footSolver->GetFoot(i);
        float p[4] = {};
        // A foot with no bone or no position keeps hit false and so has no say in the lowest
        // ground.
        if (foot.bone == 0xffff || !GetPoseBoneWorldPosition(foot.bone, p)) continue;
        float probe[4] = {};
        collision.GetProbeOffset(probe);
        p[1] += probe[1];
        // The cast starts at the foot raised by the probe offset and reaches 2.0 down; ground
        // deeper than that counts as a miss.
        ct::segment seg{ct::vec4{p[0], p[1], p[2], 0}, ct::vec4{0, -1, 0, 0}, ct::vec4{p[0], p[1] - 2.0f, p[2], 2.0f}};
        ct::hit_result hit{};
        if (ct::segment_cast(&hit, seg, 0xFFFF) != 0) feet[i] = {true, hit.point.y};
    }
    if (m_clubBone == kNoBone || bones == nullptr || m_clubBone >= boneCount) return;
    const float* club = bones + 16 * m_clubBone;
    const GolfSlopeStance stance = ComputeGolfSlopeStance(position[1], feet, club[12], club[13]);
    if (!stance.applied) return;
    const float next[3] = {stance.dx, stance.drop, 0};
    // A small step keeps the old offset, but the wrist turn below is taken from the new stance
    // either way.
    const float* use = GolfSlopeOffsetChanged(kept, next, m_refreshFeet) ? next : kept;
    for (int k = 0; k < 3; ++k) m_slopeOffset[k] = use[k];
    stateFlags2 |= Motion::kHumanWorldStale;
    // The wrists turn about y, or about the reversed second row of the club matrix in the putter
    // stance. An axis of zero length leaves the offset in force with no wrist turn.
    float axis[3] = {0, 1, 0};
    if (m_putterStance != 0) {
        axis[0] = -club[4];
        axis[1] = -club[5];
        axis[2] = -club[6];
    }
    const float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (!(len > 0.0f)) return;
    const float unit[3] = {axis[0] / len, axis[1] / len, axis[2] / len};
    AuraMatrix in, out;
    std::memcpy(in, kGolfMotionIdentity, sizeof in);
    RotateMatrixAxisAngle(out, unit, stance.turn, in);
    std::memcpy(m_armCorrection, out, sizeof m_armCorrection);
}

Motion::HumanMotion* GolfHuman::CreateMotion() {
    // Given back through the same services that delete it: none while the motion system is not running.
    if (g_HumanMotionServices.createMotion == nullptr) return nullptr;
    return Motion::CreateMotion<GolfMotion>(this);
}

}  // namespace mng_golf
