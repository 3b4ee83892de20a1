// Breast cloth: a fulcrum that moves the breast bone's position and a tip that swings its direction, each one
// strand of a pinned root and one free node driven by a damped spring towards the animated bone.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/cloth_bone.h"
#include "src/cloth_human.h"
#include "src/cloth_math.h"

using cloth::V4;

namespace {
namespace cloth_breast_impl {

constexpr float kPi = 3.14159265358979f;
// The cosine of about 0.45 degrees; axes closer in direction than this count as parallel.
constexpr float kParallelCos = 0.9999695f;
// Smaller magnitudes are denormal floats, which many processors handle slowly.
constexpr float kSmallestNormal = 1.17549435e-38f;

// Half a turn is 32768, so a right angle gives 16384. The conversion cuts towards zero.
int32_t Angle16(float radians) { return int32_t(radians * 32768.0f / kPi); }
float Radians(int32_t angle16) { return float(angle16) * kPi / 32768.0f; }

// Closest points of two segments (p0 + s d0, p1 + t d1, s and t in [0, 1]).
void SegmentClosest(const V4& p0, const V4& q0, const V4& p1, const V4& q1, V4* c0, V4* c1) {
    // With r from the second start to the first, the squared distance is minimised over s and t.
    // Segments of no length are handled first because the general solution divides by a and e.
    const V4 d0 = cloth::Dir(q0 - p0), d1 = cloth::Dir(q1 - p1), r = cloth::Dir(p0 - p1);
    const float a = cloth::Dot3(d0, d0), e = cloth::Dot3(d1, d1), f = cloth::Dot3(d1, r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) {
    } else if (a <= 1e-12f) {
        // The first segment is a point, so it is projected onto the second and held within its
        // ends.
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = cloth::Dot3(d0, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = cloth::Dot3(d0, d1);
            const float cosine = b / std::sqrt(a * e);
            if (std::fabs(cosine) >= kParallelCos) {
                // Parallel axes: the starts stand for the closest points.
                *c0 = p0;
                *c1 = p1;
                return;
            }
            const float denom = a * e - b * b;
            // Finds s on the unbounded second line, then t for that s. If t falls outside its
            // segment it is clamped and s is solved again for that end.
            s = denom != 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                // Example: (0,0,0)-(2,0,0) against (1,1,0)-(1,3,0) gives s = 0.5 and t = -0.5.
                // With t set to 0, s stays 0.5, and the points are (1,0,0) and (1,1,0).
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    *c0 = cloth::Point(p0 + d0 * s);
    *c1 = cloth::Point(p1 + d1 * t);
}

}  // namespace cloth_breast_impl
}  // namespace

CClothObjBoneBreastBase::CClothObjBoneBreastBase(const ClothObjSetup& setup) : CClothObjBone(setup) {
    // Current value and default are set together, because ResolveRequests copies the defaults back
    // before it looks at requests.
    m_animWeight = m_animWeightDefault = 0.1f;
    m_windFollow = m_windFollowDefault = 0.0f;
    m_structStiffness = 0.0f;
}

void CClothObjBoneBreastBase::IntersectLinePlane(float out[4], const float p[4], const float dir[4],
                                                 const float origin[4], const float normal[4]) {
    // Inputs are loaded before anything is stored, so out may be the same array as p.
    const V4 P = cloth::Load(p), D = cloth::Dir(cloth::Load(dir)), O = cloth::Load(origin), N = cloth::Dir(cloth::Load(normal));
    const float dn = cloth::Dot3(D, N);
    if (std::fabs(dn) < 1e-12f) {
        cloth::Store(out, cloth::Point(P));
        return;
    }
    // Neither vector needs unit length. From the origin along (0,0,2) to a plane at Z = 3, t is 3
    // / 2 = 1.5 and the point lands at Z = 3.
    const float t = cloth::Dot3(cloth::Dir(O - P), N) / dn;
    cloth::Store(out, cloth::Point(P + D * t));
}

// Holds four requests until ResolveRequests empties the list; a fifth is dropped silently.
void CClothObjBoneBreastBase::AddBreastRequest(const ClothBreastRequest& request) {
    if (m_breastRequestCount >= 4) return;
    m_breastRequests[m_breastRequestCount++] = request;
}

// Starts from the defaults, lets the request of highest precedence replace them, then clears both
// lists, so a request must be made again to keep its effect.
void CClothObjBoneBreastBase::ResolveRequests() {
    m_subSteps = m_subStepsDefault;
    m_windFollow = m_windFollowDefault;
    m_animWeight = m_animWeightDefault;
    m_swingA = m_swingADefault;
    m_swingB = m_swingBDefault;
    m_stiffness = m_stiffnessDefault;
    m_damping = m_dampingDefault;
    m_maxSwing = m_maxSwingDefault;
    float best = 0.0f;
    auto take = [&](const ClothRequest& r) {
        // Ties go to the later request, and one with negative precedence is not taken, as the bar
        // starts at 0.
        if (r.precedence < best) return false;
        best = r.precedence;
        m_subSteps = r.subSteps;
        m_windFollow = r.windFollow;
        m_animWeight = r.animationWeight;
        return true;
    };
    for (uint32_t i = 0; i < m_requestCount && i < 4; ++i) take(m_requests[i]);
    // Breast requests follow the plain ones and so win ties. If a plain request ranks higher, the
    // spring values stay at their defaults; the maximum swing is not part of a request at all.
    for (uint32_t i = 0; i < m_breastRequestCount && i < 4; ++i) {
        const ClothBreastRequest& r = m_breastRequests[i];
        if (!take(r.base)) continue;
        m_swingA = r.swingA;
        m_swingB = r.swingB;
        m_stiffness = r.stiffness;
        m_damping = r.damping;
    }
    m_requestCount = 0;
    m_breastRequestCount = 0;
}

void CClothObjBoneBreastBase::LastBonePosition(float out[4]) const {
    // With no listed bones slot 0 is read, which is valid memory that the constructor set to
    // identity.
    const uint32_t last = m_boneCount > 0 ? m_boneCount - 1u : 0u;
    cloth::Store(out, cloth::Point(cloth::Row(m_animated[last], 3)));
}

// Advances the one free node: gravity, pull, move, the subclass's spring and limits, then
// collision. The order matters, as AfterIntegrate works on the moved position and sets the
// velocity for the next step.
void CClothObjBoneBreastBase::Step() {
    if (m_nodes == nullptr || m_nodesPerStrand < 2) return;
    const float t = m_subStepTime, g = m_gravityMultiplier;
    ClothNode& node = *Node(0, 1);
    // Velocity is a displacement per sub-step, so gravity carries the time squared and the move
    // below does not multiply by time.
    node.velocity[1] += m_gravityScale * kClothGravity * t * t * g;
    if (g == 1.0f) PullToAnimation();
    // When the multiplier leaves 1, the first step still moves at full velocity, because Spring
    // has not yet scaled it; later steps move by the multiplier's share.
    const float k = (g == 1.0f || m_warmStart != 0) ? 1.0f : g;
    for (int i = 0; i < 3; ++i) node.position[i] += node.velocity[i] * k;
    AfterIntegrate();
    // At full weight the animation decides the position, so collision must not push the node off
    // it.
    if (m_animWeight < 1.0f) Collide();
}

// Adds a velocity proportional to the distance from the target; the position is not touched, so
// the effect shows in the next step.
void CClothObjBoneBreastBase::Spring(const float target[4], bool flushDenormals) {
    ClothNode& node = *Node(0, 1);
    const float t = m_subStepTime, m = m_gravityMultiplier;
    const V4 c = cloth::Dir(cloth::Load(target) - cloth::Load(node.position));
    V4 v = cloth::Load(node.velocity);
    if (m == 1.0f) {
        // From rest, 0.1 away with stiffness 3, damping 0.1 and a sub-step of 1/60, the velocity
        // becomes 0.005 * 0.9 = 0.0045. Setting the flag prepares for the next change of
        // multiplier.
        v = (c * (m_stiffness * t) + v) * (1.0f - m_damping);
        m_warmStart = 1;
    } else if (m_warmStart != 0) {
        // The first step after the multiplier leaves 1 scales the stored velocity once. Later
        // steps scale the new spring part alone, or the old velocity would shrink again every
        // time.
        v = (c * (m_stiffness * t) + v) * m;
        m_warmStart = 0;
    } else {
        v = c * (m_stiffness * t * m) + v;
    }
    if (flushDenormals) {
        if (std::fabs(v.x) < cloth_breast_impl::kSmallestNormal) v.x = 0;
        if (std::fabs(v.y) < cloth_breast_impl::kSmallestNormal) v.y = 0;
        if (std::fabs(v.z) < cloth_breast_impl::kSmallestNormal) v.z = 0;
    }
    cloth::Store(node.velocity, cloth::Dir(v));
}

// Writes to the attached model and not to the target list, and marks its palette changed even for
// a secondary object.
void CClothObjBoneBreastBase::WriteBones() {
    if (m_model == nullptr || m_model->bones == nullptr) return;
    float identity[4][4];
    cloth::Identity(identity);
    const float(*inv)[4] = m_set != nullptr ? m_set->m_worldInv : identity;
    const uint32_t count = std::min<uint32_t>({m_filledOutputs, m_outputCount, m_boneCount});
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t bone = m_boneIndex[i];
        if (bone == kClothNoBone || bone >= m_model->boneCount) continue;
        cloth::Mul(m_model->bones[bone], m_outputs[i], inv);
        // The draw skins the written bones again only when told.
        if (m_model->paletteChanged != nullptr) *m_model->paletteChanged = 1;
    }
}

// ---------------------------------------------------------------- fulcrum

CClothObjBoneBreastFulc::CClothObjBoneBreastFulc(const ClothObjSetup& setup) : CClothObjBoneBreastBase(setup) {
    // Step multiplies gravity by this, so the fulcrum takes a twentieth of it and mostly follows
    // its spring.
    m_gravityScale = 0.05f;
    m_limitRadius = 0.11f;
    m_stiffness = m_stiffnessDefault = 1.0f;
    m_swingA = m_swingADefault = 2.0f;
    m_swingB = m_swingBDefault = 2.0f;
}

// Binds the last listed bone alone and picks the reference bone for the distance limit. It does
// not run the base version, so no rest lengths are derived here.
void CClothObjBoneBreastFulc::BindSkeleton(const ClothModel* skeleton) {
    ResolveBones(skeleton);
    if (m_boneCount == 0) return;
    const uint32_t last = m_boneCount - 1u;
    LocalRest(skeleton, last, m_bind[last]);
    m_referenceBone = kClothNoBone;
    if (skeleton != nullptr && m_boneKeys != nullptr) {
        // The first test is needed: two unresolved bones share the same index and would otherwise
        // match each other.
        auto is = [&](const char* name) { return skeleton->FindBone(name) != kClothNoBone &&
                                                 skeleton->FindBone(name) == m_boneIndex[last]; };
        if (is("breast1_r_n"))
            m_referenceBone = skeleton->FindBone("ude1_r_n");
        else if (is("breast1_l_n"))
            m_referenceBone = skeleton->FindBone("ude1_l_n");
    }
    // The root node sits 0.01 along the bone's own Y axis, because PlaceRoots applies this offset
    // in the bone's bind frame.
    const float offset[4] = {0, 0.01f, 0, 1};
    if (m_strandRoots != nullptr) std::memcpy(m_strandRoots[0], offset, sizeof offset);
    std::memcpy(m_param.rootOffset, offset, sizeof offset);
}

void CClothObjBoneBreastFulc::PlaceRoots() {
    if (m_nodes == nullptr || m_boneCount == 0) return;
    const uint32_t last = m_boneCount - 1u;
    float carry[4][4];
    // The bone's rest pose carried by the root bone. It places the root node, so the root ignores
    // the breast bone's own animation.
    cloth::Mul(carry, m_bind[last], m_root);
    ClothNode& root = *Node(0, 0);
    cloth::Store(root.position, cloth::TransformPoint(carry, cloth::Load(m_strandRoots[0])));
    std::memset(root.velocity, 0, sizeof root.velocity);
    // The spring's target does follow the live bone; the carried rest pose stands in when its
    // world matrix cannot be had.
    if (!BoneWorld(m_boneIndex[last], m_animated[last])) cloth::Copy(m_animated[last], carry);
}

void CClothObjBoneBreastFulc::AfterIntegrate() {
    ClothNode& node = *Node(0, 1);
    const ClothNode& root = *Node(0, 0);
    float a[4];
    LastBonePosition(a);
    const V4 A = cloth::Load(a), R = cloth::Load(root.position);
    // (1) Held within 0.1 m of the animated bone.
    V4 p = cloth::Point(cloth::Load(node.position));
    const float d = cloth::Len3(p - A);
    // A node 0.25 away is scaled by 0.4 and ends exactly 0.1 from the bone.
    if (d > 0.1f) p = cloth::Point(A + cloth::Dir(p - A) * (0.1f / d));
    cloth::Store(node.position, p);
    // (2) Only the offset along the bone's Y axis from the root remains in the computed point.
    const uint32_t last = m_boneCount > 0 ? m_boneCount - 1u : 0u;
    const V4 X = cloth::Unit3(cloth::Row(m_animated[last], 0)), Z = cloth::Unit3(cloth::Row(m_animated[last], 2));
    float q[4], q2[4], rp[4], xv[4], zv[4];
    cloth::Store(rp, R);
    cloth::Store(xv, X);
    cloth::Store(zv, Z);
    // The first cut removes the offset along the bone's Z and the second that along X. A node at
    // (0.03, 0.02, -0.01) from the root in bone axes gives a point at (0, 0.02, 0).
    IntersectLinePlane(q, node.position, zv, rp, zv);
    IntersectLinePlane(q2, q, xv, rp, xv);
    // The node keeps its full position for the simulation. NodesToBones reads m_point, so a change
    // made by the callback reaches the bone without disturbing the spring.
    std::memcpy(m_point, q2, sizeof m_point);
    // (3) A user's adjustment.
    if (m_afterCalc != nullptr) m_afterCalc->Invoke();
    // (4) Spring towards the animated bone.
    Spring(a, false);
    // (5) Keep within the limit radius of the reference bone.
    float ref[4][4];
    if (m_referenceBone != kClothNoBone && BoneWorld(m_referenceBone, ref)) {
        const V4 to = cloth::Dir(cloth::Load(node.position) - cloth::Row(ref, 3));
        const float dist = cloth::Len3(to);
        if (dist > m_limitRadius) {
            V4 v = cloth::Load(node.velocity);
            // Acts on velocity in proportion to the excess: at 0.16 with a radius of 0.11, the
            // pull back is 0.05 * 0.8 = 0.04 times the sub-step and multiplier.
            v = v + cloth::Unit3(to) * ((dist - m_limitRadius) * -0.8f * m_subStepTime * m_gravityMultiplier);
            cloth::Store(node.velocity, cloth::Dir(v * (1.0f - m_damping)));
        }
    }
}

// The bone keeps its animated orientation and takes its position alone from m_point.
void CClothObjBoneBreastFulc::NodesToBones() {
    m_filledOutputs = 0;
    if (m_boneCount == 0 || m_outputCount == 0) return;
    const uint32_t last = m_boneCount - 1u;
    cloth::Copy(m_outputs[0], m_animated[last]);
    cloth::SetRow(m_outputs[0], 3, cloth::Point(cloth::Load(m_point)));
    m_filledOutputs = 1;
}

// ---------------------------------------------------------------- tip

CClothObjBoneBreastTip::CClothObjBoneBreastTip(const ClothObjSetup& setup) : CClothObjBoneBreastBase(setup) {
    m_gravityScale = 0.01f;
    // Replaces the base class's stiffness of 7, in the default as well, so that ResolveRequests
    // does not bring the old value back.
    m_stiffness = m_stiffnessDefault = 3.0f;
    m_swingA = m_swingADefault = 2.5f;
    m_swingB = m_swingBDefault = 0.5f;
}

void CClothObjBoneBreastTip::BindSkeleton(const ClothModel* skeleton) {
    ResolveBones(skeleton);
    if (m_boneCount == 0) return;
    const uint32_t last = m_boneCount - 1u;
    LocalRest(skeleton, last, m_bind[last]);
    // The first listed bone hangs from the root bone: its rest translation is their distance.
    float first[4][4];
    LocalRest(skeleton, 0, first);
    // This length becomes the rest distance between the pinned root and the tip, which the
    // constraint pass in AfterIntegrate holds.
    const float l = cloth::Len3(cloth::Row(first, 3));
    if (m_nodesPerStrand > 1) {
        for (uint32_t s = 0; s < m_strands; ++s) Node(s, 1)->rest[0] = l;
        ScaleRestLengths();
    }
}

// The goal is the rest pose carried by the root bone. Unlike the fulcrum, the tip does not read
// the live bone.
void CClothObjBoneBreastTip::PlaceRoots() {
    if (m_nodes == nullptr || m_boneCount == 0) return;
    ClothNode& root = *Node(0, 0);
    cloth::Store(root.position, cloth::TransformPoint(m_root, cloth::Load(m_strandRoots[0])));
    std::memset(root.velocity, 0, sizeof root.velocity);
    const uint32_t last = m_boneCount - 1u;
    cloth::Mul(m_animated[last], m_bind[last], m_root);
}

// Keeps two results apart: the tip node, which is constrained, limited and sprung, and m_point, an
// exaggerated copy for display. The amplified swing is not fed back into the node.
void CClothObjBoneBreastTip::AfterIntegrate() {
    using namespace cloth_breast_impl;
    SolveConstraints();
    ClothNode& tip = *Node(0, 1);
    const V4 R = cloth::Point(cloth::Load(Node(0, 0)->position));
    float a[4];
    LastBonePosition(a);
    const V4 A = cloth::Load(a);
    // Full animation puts both on the bone and leaves before the spring, so no velocity is added.
    if (m_animWeight == 1.0f) {
        cloth::Store(tip.position, A);
        cloth::Store(m_point, A);
        return;
    }
    // The default of 8192 is 45 degrees.
    const float maxAngle = Radians(m_maxSwing);
    float length = cloth::Len3(cloth::Load(tip.position) - R);
    const V4 u0 = cloth::Unit3(A - R);
    V4 u = cloth::Unit3(cloth::Load(tip.position) - R);
    // (1) No swing beyond the maximum angle.
    const float angle = cloth::AngleBetween(u0, u);
    const V4 axis = cloth::Unit3(cloth::Cross3(u0, u));
    if (angle > maxAngle && cloth::Len3(axis) > 0.0f) {
        // Turns the rest direction by exactly the maximum angle towards the current one. The axis
        // test skips a node that lies in line with the rest direction, where there is no turning
        // plane.
        u = cloth::Rotate(u0, axis, maxAngle);
        cloth::Store(tip.position, cloth::Point(R + u * length));
    }
    V4 point = cloth::Point(cloth::Load(tip.position));
    // (2) Swing amplification in the root's X and Y planes.
    const V4 rx = cloth::Unit3(cloth::Row(m_root, 0)), ry = cloth::Unit3(cloth::Row(m_root, 1));
    // Each projection drops one root axis, which splits the swing into two parts that can be
    // amplified by different amounts.
    const V4 q1 = cloth::Dir(point - R) - rx * cloth::Dot3(cloth::Dir(point - R), rx);
    const V4 q2 = cloth::Dir(point - R) - ry * cloth::Dot3(cloth::Dir(point - R), ry);
    auto amplify = [&](const V4& q, float scale) {
        const V4 qd = cloth::Unit3(q);
        const V4 ax = cloth::Unit3(cloth::Cross3(u0, qd));
        if (cloth::Len3(ax) == 0.0f) return;
        // The part's angle times the scale is added to the swing. With the default 2.5, a part of
        // 10 degrees (1820 units) adds 4550 units, about 25 degrees.
        const int32_t turn = int32_t(float(Angle16(cloth::AngleBetween(u0, qd))) * scale);
        u = cloth::Rotate(u, ax, Radians(turn));
    };
    amplify(q1, m_swingB);
    // Works on the direction the first call has already turned, so the two turns add up and their
    // order counts.
    amplify(q2, m_swingA);
    // (3) The second limit and the length change with the swing.
    const float p = cloth::AngleBetween(u0, u);
    if (p > maxAngle) {
        const float excess = p - maxAngle;
        const V4 ax = cloth::Unit3(cloth::Cross3(u0, u));
        // Takes back 80 percent of the excess, so the limit is soft: with a maximum of 45 degrees,
        // a swing of 65 returns by 16 to 49.
        if (cloth::Len3(ax) > 0.0f) u = cloth::Rotate(u, ax, -0.8f * excess);
        length *= 1.0f + excess * 180.0f / kPi / 180.0f;
    } else {
        // The length grows by the swing's share of half a turn: 30 degrees makes it 30 / 180,
        // about 17 percent longer.
        length *= 1.0f + p * 180.0f / kPi / 180.0f;
    }
    point = cloth::Point(R + u * length);
    cloth::Store(m_point, point);
    // (4) Spring towards the animated bone.
    Spring(a, true);
}

// After the ordinary node collision, tests a capsule spanning root to tip against the other
// capsules and swings the tip away. m_point is already set by then, so the push reaches the bone
// through the next step.
void CClothObjBoneBreastTip::Collide() {
    using namespace cloth_breast_impl;
    CClothObjBase::Collide();
    if (m_colliders == nullptr || m_nodes == nullptr) return;
    ClothNode& tip = *Node(0, 1);
    const V4 R = cloth::Point(cloth::Load(Node(0, 0)->position));
    int32_t self = -1;
    for (uint32_t i = 0; i < m_colliders->m_count; ++i) {
        const CClothColiCap::State& st = m_colliders->m_states[i];
        // The tip's own capsule is marked by an id in place of a bone index; the first one found
        // is used, and without one there is nothing more to test.
        if (st.startBone >= kClothSelfCapsuleId || st.endBone >= kClothSelfCapsuleId) {
            self = int32_t(i);
            break;
        }
    }
    if (self < 0) return;
    const CClothColiCap::Def& selfDef = m_colliders->m_defs[self];
    // The capsule follows the two nodes, with its offsets added along the world axes and not
    // turned by any bone.
    auto placeSelf = [&](V4* s, V4* e) {
        *s = cloth::Point(R + cloth::Dir(cloth::Load(selfDef.startOffset)));
        *e = cloth::Point(cloth::Load(tip.position) + cloth::Dir(cloth::Load(selfDef.endOffset)));
    };
    V4 bs, be;
    placeSelf(&bs, &be);
    for (uint32_t i = 0; i < m_colliders->m_count; ++i) {
        if (int32_t(i) == self) continue;
        ClothCapsule cap;
        if (!PlaceCapsule(i, &cap)) continue;
        const V4 os = cloth::Load(cap.start), oe = cloth::Load(cap.end);
        V4 g, h;
        SegmentClosest(bs, be, cloth::Point(os), cloth::Point(oe), &g, &h);
        // Component 3 of a placed capsule's start holds its radius. The tip's own radius is scaled
        // here, as it comes straight from the definition.
        const float reach = selfDef.radius * m_lengthScale + cap.start[3];
        if (!(cloth::Len3(g - h) < reach)) continue;
        const V4 rel = cloth::Dir(cloth::Load(tip.position) - R);
        const float l = cloth::Len3(rel);
        // The gap vector bends the direction while the length is kept, so the segment does not
        // stretch. With rel (0,0,0.1) and a gap of (0.1,0,0), the tip swings 45 degrees and stays
        // 0.1 from the root.
        cloth::Store(tip.position, cloth::Point(R + cloth::Unit3(rel + cloth::Dir(g - h)) * l));
        // The tip has moved, so the next capsule must be tested against the new placement.
        placeSelf(&bs, &be);
    }
}

// Aims row 2 from the root node to m_point and takes the roll from the root bone's Y axis. Row 1
// comes from the other two, which makes the frame perpendicular.
void CClothObjBoneBreastTip::NodesToBones() {
    m_filledOutputs = 0;
    if (m_boneCount == 0 || m_outputCount == 0 || m_nodes == nullptr) return;
    const V4 R = cloth::Load(Node(0, 0)->position);
    const V4 r2 = cloth::Unit3(cloth::Load(m_point) - R);
    const V4 y = cloth::Unit3(cloth::Row(m_root, 1));
    const V4 r0 = cloth::Unit3(cloth::Cross3(y, r2));
    const V4 r1 = cloth::Cross3(r2, r0);
    cloth::SetRow(m_outputs[0], 0, r0);
    cloth::SetRow(m_outputs[0], 1, r1);
    cloth::SetRow(m_outputs[0], 2, r2);
    cloth::SetRow(m_outputs[0], 3, cloth::Point(cloth::Load(m_point)));
    m_filledOutputs = 1;
}
