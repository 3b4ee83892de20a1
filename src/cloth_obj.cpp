/*
 * Simulates cloth as a grid of ClothNode records, strands by nodes, whose first row is pinned to a
 * moving root. CClothObjChara::Calc drives a frame: it takes the root bone's matrix, drags the
 * free nodes after it, places the pinned row, finds the floor, then runs one or more sub-steps of
 * wind and Step. Step adds gravity, moves the nodes, solves the distance constraints and resolves
 * collisions. Node velocities are displacements per sub-step, not per second, so whatever is added
 * to them must already be scaled by the sub-step time. The node array and the current and previous
 * root matrices are shared by nearly all of these stages, which makes their order matter.
 */
#include "src/cloth_obj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/cloth_human.h"
#include "src/cloth_math.h"
#include "src/file/file_manager.h"
#include "src/stage/stage_action.h"
#include "src/util/collision_query.h"

using cloth::V4;

namespace {
namespace cloth_obj_impl {

constexpr int32_t kStageActionId = 7;
constexpr uint32_t kClothCollisionMask = 1;
constexpr float kGroundRayRise = 0.15f;
// Measured from the raised start, so a ray ends 2.0 - 0.15 = 1.85 below the point it is cast for.
constexpr float kGroundRayDrop = 2.0f;

// The returned flag decides whether there was a hit; the hit array is written in both cases and
// means nothing when the result is false.
bool WorldLineCast(const float from[4], const float to[4], float hit[4]) {
    uint8_t flag = 0;
    const Brix::vec4 a{from[0], from[1], from[2], 1.0f};
    const Brix::vec4 b{to[0], to[1], to[2], 1.0f};
    const Brix::vec4 h = CheckLineCollision(&flag, a, b, kClothCollisionMask, nullptr);
    hit[0] = h.x;
    hit[1] = h.y;
    hit[2] = h.z;
    hit[3] = 1.0f;
    return flag != 0;
}

// Falls back to a 60th of a second while there is no action manager.
float FrameDelta() { return g_pActionManager != nullptr ? g_pActionManager->m_frameLength : 1.0f / 60.0f; }

// The cast yields null when the action is absent or of another type, so callers must test the
// result.
CActionStage* StageAction() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }

// A distance constraint between a and b: d = b - a, u its direction ((0, 1, 0) when degenerate), e the
// stretch beyond the rest length.
struct Separation {
    V4 u;
    float e;
    bool stretched;
};
// A zero or non-finite length cannot be normalised, so the direction falls back to straight up and
// coincident nodes can still be pushed apart.
Separation Measure(const ClothNode& a, const ClothNode& b, float rest) {
    const V4 d = cloth::Dir(cloth::Load(b.position) - cloth::Load(a.position));
    const float l = cloth::Len3(d);
    Separation s;
    s.u = (l > 0.0f && std::isfinite(l)) ? d * (1.0f / l) : V4{0, 1, 0, 0};
    s.e = l - rest;
    s.stretched = l > rest;
    return s;
}

// Solves one constraint at once, so later constraints see the moved positions. With rest 1,
// distance 1.2, wa 0.7 and wb 0.3, a moves 0.14 towards b and b moves 0.06 towards a, which closes
// the gap of 0.2.
void Direct(ClothNode& a, ClothNode& b, float rest, float ka, float kb, float wa, float wb, bool stretchOnly) {
    const Separation s = Measure(a, b, rest);
    float e = s.e;
    float vu = cloth::Dot3(cloth::Load(a.velocity), s.u);
    if (s.stretched) {
        // u points from a to b, so a negative vu means a is moving away. While stretched, just
        // that separating part is taken from a, and b is dragged along by its share.
        if (!(vu < 0.0f)) vu = 0.0f;
    } else {
        if (stretchOnly) return;
        // A compressed link is pushed apart at a quarter of the strength (e is negative here), and
        // a quarter of a's approaching speed is used.
        e *= 0.25f;
        vu = vu > 0.0f ? vu * 0.25f : 0.0f;
    }
    if (vu != 0.0f) {
        cloth::Store(a.velocity, cloth::Load(a.velocity) - s.u * (ka * vu));
        cloth::Store(b.velocity, cloth::Load(b.velocity) + s.u * (kb * vu));
    }
    cloth::Store(b.position, cloth::Load(b.position) - s.u * (wb * e));
    cloth::Store(a.position, cloth::Load(a.position) + s.u * (wa * e));
}

// Unlike Direct, this leaves positions alone and sums weighted corrections on both nodes.
// ApplyAveraged later divides by the summed weights, so the order of these constraints has no
// bearing on the shape.
void Averaged(ClothNode& a, ClothNode& b, float rest, float wa, float wb, bool stretchOnly) {
    const Separation s = Measure(a, b, rest);
    float e = s.e;
    if (!s.stretched) {
        if (stretchOnly) return;
        e *= 0.25f;
    }
    cloth::Store(a.correction, cloth::Load(a.correction) + s.u * (wa * e));
    cloth::Store(b.correction, cloth::Load(b.correction) - s.u * (wb * e));
    a.weight[0] += wa;
    b.weight[0] += wb;
}

}  // namespace cloth_obj_impl
}  // namespace

// CClothObjChara calls the world through this pointer for its ray tests. Null is allowed: the
// floor then falls back to the ray's lower end and the per-node ground test is skipped.
ClothLineCastFn g_clothLineCast = cloth_obj_impl::WorldLineCast;

// Compares all 32 bytes and returns the first match, so a duplicate name resolves to the lowest
// index. The loop stops short of kClothNoBone, so a real index cannot be mistaken for it.
uint16_t ClothModel::FindBone(const uint8_t key[32]) const {
    if (boneNames == nullptr) return kClothNoBone;
    for (uint32_t i = 0; i < boneCount && i < kClothNoBone; ++i)
        if (std::memcmp(boneNames[i], key, 32) == 0) return uint16_t(i);
    return kClothNoBone;
}

// Inverts an affine matrix whose fourth column is taken to be 0, 0, 0, 1 and is not read. The
// result is built locally, so out may be the same matrix as in, and a failed inversion leaves out
// unchanged.
bool InvertMatrix44(float out[4][4], const float in[4][4]) {
    const float a = in[0][0], b = in[0][1], c = in[0][2];
    const float d = in[1][0], e = in[1][1], f = in[1][2];
    const float g = in[2][0], h = in[2][1], i = in[2][2];
    // Cofactor rows, transposed: the adjugate.
    const float c00 = e * i - f * h, c01 = c * h - b * i, c02 = b * f - c * e;
    const float c10 = f * g - d * i, c11 = a * i - c * g, c12 = c * d - a * f;
    const float c20 = d * h - e * g, c21 = b * g - a * h, c22 = a * e - b * d;
    const float det = a * c00 + b * c10 + c * c20;
    // Written as a negated comparison so that a NaN determinant is refused too.
    if (!(std::fabs(det) > 1e-20f) || !std::isfinite(det)) return false;
    const float r = 1.0f / det;
    float m[4][4] = {{c00 * r, c01 * r, c02 * r, 0},
                     {c10 * r, c11 * r, c12 * r, 0},
                     {c20 * r, c21 * r, c22 * r, 0},
                     {0, 0, 0, 1}};
    const float tx = in[3][0], ty = in[3][1], tz = in[3][2];
    // The inverse translation is the negated one carried through the inverted 3x3 part. For a
    // uniform scale of 2 with translation (4, 0, 0) it is -(4 * 0.5) = -2 in x.
    for (int k = 0; k < 3; ++k) m[3][k] = -(tx * m[0][k] + ty * m[1][k] + tz * m[2][k]);
    std::memcpy(out, m, sizeof m);
    return true;
}

// ---------------------------------------------------------------- CClothObjBase

CClothObjBase::CClothObjBase(const ClothSimParam& param)
    : m_param(param),
      m_strands(param.strands),
      m_nodesPerStrand(param.nodes),
      m_crossSpacing(param.crossSpacing),
      m_alongSpacing(param.alongSpacing),
      m_subStepTime(cloth_obj_impl::FrameDelta()),
      m_variant(param.variant) {
    cloth::Identity(m_root);
    cloth::Identity(m_rootInv);
    cloth::Identity(m_prevRoot);
    cloth::Identity(m_prevRootInv);
    const uint32_t count = uint32_t(m_strands) * m_nodesPerStrand;
    if (count == 0) return;
    m_nodes = new (std::nothrow) ClothNode[count];
    // The null tests on m_nodes elsewhere cover this failed allocation.
    if (m_nodes == nullptr) return;
    // Zeroing must precede the loop: it gives nodes at the grid edges null links, and the loop
    // writes links into nodes it has not reached yet.
    std::memset(static_cast<void*>(m_nodes), 0, sizeof(ClothNode) * count);
    const float diagonal = std::sqrt(m_crossSpacing * m_crossSpacing + m_alongSpacing * m_alongSpacing);
    for (uint32_t s = 0; s < m_strands; ++s) {
        for (uint32_t n = 0; n < m_nodesPerStrand; ++n) {
            ClothNode& node = *Node(s, n);
            // Slot 0 is the length along the strand, slot 1 the length across to the neighbouring
            // strand, slots 2 and 3 the two diagonals. Spacings of 3 and 4 give a diagonal of 5.
            node.rest[0] = m_alongSpacing;
            node.rest[1] = m_crossSpacing;
            node.rest[2] = node.rest[3] = diagonal;
            std::memcpy(node.scaledRest, node.rest, sizeof node.rest);
            node.strand = uint16_t(s);
            node.node = uint16_t(n);
            // The first node of each strand is held; PlaceRoots positions it.
            node.pinned = n == 0 ? 1 : 0;
            node.position[3] = node.framePosition[3] = 1.0f;
            node.skinWeight = 1.0f;
            if (n > 0) {
                node.prevNode = Node(s, n - 1);
                Node(s, n - 1)->nextNode = &node;
            }
            if (s + 1 < m_strands) {
                node.nextStrand = Node(s + 1, n);
                Node(s + 1, n)->prevStrand = &node;
            }
            cloth::Identity(node.frame);
        }
    }
}

CClothObjBase::~CClothObjBase() { delete[] m_nodes; }

// Opens a frame: the old root is saved before it is overwritten, positions are recorded as they
// stood before any movement, and the queued requests become this frame's settings. Calc must
// therefore read m_subSteps after this call.
void CClothObjBase::BeginFrame(const float root[4][4]) {
    cloth::Copy(m_prevRoot, m_root);
    cloth::Copy(m_root, root);
    ScaleRestLengths();
    for (uint32_t i = 0; i < NodeCount(); ++i) std::memcpy(m_nodes[i].framePosition, m_nodes[i].position, 16);
    ResolveRequests();
}

// Hangs the strands straight down from the point, 0.01 apart in x: with a spacing of 0.1 and a
// point at height 1, node 3 lies at 0.7. Both root translations are set alike so that no root
// movement appears between them. Velocities are not touched.
void CClothObjBase::ResetPose(const float point[4]) {
    for (int k = 0; k < 3; ++k) m_root[3][k] = m_prevRoot[3][k] = point[k];
    m_root[3][3] = m_prevRoot[3][3] = 1.0f;
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& n = m_nodes[i];
        const float p[4] = {point[0] + 0.01f * float(n.strand), point[1] - float(n.node) * m_alongSpacing, point[2], 1.0f};
        std::memcpy(n.position, p, sizeof p);
        std::memcpy(n.framePosition, p, sizeof p);
    }
}

void CClothObjBase::ApplyWind(const float wind[4]) {
    const V4 w = cloth::Dir(cloth::Load(wind));
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& n = m_nodes[i];
        if (!IsFree(n)) continue;
        const V4 v = cloth::Load(n.velocity);
        cloth::Store(n.velocity, cloth::Dir(v - (v - w) * m_windFollow));
    }
}

void CClothObjBase::AddRequest(const ClothRequest& request) {
    // Further requests are dropped until ResolveRequests empties the queue.
    if (m_requestCount >= 4) return;
    m_requests[m_requestCount++] = request;
}

// Picks one request as a whole rather than mixing them, and falls back to the defaults when none
// applies. The queue is emptied, so a request lasts one frame and must be added again to persist.
void CClothObjBase::ResolveRequests() {
    m_subSteps = m_subStepsDefault;
    m_windFollow = m_windFollowDefault;
    m_animWeight = m_animWeightDefault;
    float best = 0.0f;
    for (uint32_t i = 0; i < m_requestCount && i < 4; ++i) {
        const ClothRequest& r = m_requests[i];
        // On equal precedence the later request wins. Since best starts at 0, a negative
        // precedence cannot win.
        if (r.precedence < best) continue;
        best = r.precedence;
        m_subSteps = r.subSteps;
        m_windFollow = r.windFollow;
        m_animWeight = r.animationWeight;
    }
    m_requestCount = 0;
}

void CClothObjBase::ScaleRestLengths() {
    // Scales from the unscaled lengths, so repeating this each frame does not compound the factor.
    for (uint32_t i = 0; i < NodeCount(); ++i)
        for (int k = 0; k < 4; ++k) m_nodes[i].scaledRest[k] = m_nodes[i].rest[k] * m_lengthScale;
}

void CClothObjBase::Step() {
    const float t = m_subStepTime;
    // Gravity is multiplied by the time squared because velocity is stored as displacement per
    // sub-step.
    const float dv = m_gravityScale * kClothGravity * t * t * m_gravityMultiplier;
    for (uint32_t i = 0; i < NodeCount(); ++i)
        if (IsFree(m_nodes[i])) m_nodes[i].velocity[1] += dv;
    PullToAnimation();
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& n = m_nodes[i];
        if (!IsFree(n)) continue;
        for (int k = 0; k < 3; ++k) n.position[k] += n.velocity[k];
    }
    SolveConstraints();
    // Collisions are left out once the animation weight reaches 1.
    if (m_animWeight < 1.0f) Collide();
}

void CClothObjBase::SolveConstraints() {
    using namespace cloth_obj_impl;
    if (m_nodes == nullptr) return;
    const uint32_t S = m_strands, N = m_nodesPerStrand;
    // Structural: the parent's share grows from 0 at the root to 0.3 at the tip.
    for (uint32_t n = 1; n < N; ++n) {
        // With 5 nodes per strand the parent's share is 0, 0.1, 0.2 and 0.3 for n = 1 to 4.
        // Two-node strands take 0, which avoids dividing by N - 2 = 0.
        const float f0 = N > 2 ? float(n - 1) * 0.3f / float(N - 2) : 0.0f;
        for (uint32_t s = 0; s < S; ++s) {
            ClothNode& a = *Node(s, n);
            ClothNode& b = *Node(s, n - 1);
            if (a.pinned && b.pinned) continue;
            // A pinned end gets no share and the other end takes the whole correction, so pinned
            // nodes stay where PlaceRoots put them.
            const float f = b.pinned ? 0.0f : (a.pinned ? 1.0f : f0);
            Direct(a, b, a.scaledRest[0], m_structStiffness * (1 - f), m_structStiffness * f, 1 - f, f,
                   m_structMode != 0);
        }
    }
    // Returns the share of the second node: 0 when it is pinned, 1 when the first one is,
    // otherwise the given share.
    auto pair = [](const ClothNode& self, const ClothNode& other, float share) {
        if (other.pinned) return 0.0f;
        if (self.pinned) return 1.0f;
        return share;
    };
    // Shear links each node to the diagonal neighbours one row up, first towards the lower strand,
    // then towards the higher one. Neither loop wraps from the last strand to the first.
    if (m_shearStiffness > 0.0f) {
        const bool stretchOnly = m_shearMode != 0;
        for (uint32_t n = 1; n < N; ++n)
            for (uint32_t s = 1; s < S; ++s) {
                ClothNode& a = *Node(s, n);
                ClothNode& b = *Node(s - 1, n - 1);
                if (a.pinned && b.pinned) continue;
                const float c = pair(a, b, 0.4f);
                Averaged(a, b, a.scaledRest[2], m_shearStiffness * (1 - c), m_shearStiffness * c, stretchOnly);
            }
        for (uint32_t n = 1; n < N; ++n)
            for (uint32_t s = 0; s + 1 < S; ++s) {
                ClothNode& a = *Node(s, n);
                ClothNode& b = *Node(s + 1, n - 1);
                if (a.pinned && b.pinned) continue;
                const float c = pair(a, b, 0.4f);
                Averaged(a, b, a.scaledRest[3], m_shearStiffness * (1 - c), m_shearStiffness * c, stretchOnly);
            }
    }
    if (m_crossStiffness > 0.0f) {
        const bool stretchOnly = m_crossMode != 0;
        for (uint32_t n = 1; n < N; ++n)
            for (uint32_t s = 0; s < S; ++s) {
                const uint32_t s2 = s + 1 < S ? s + 1 : 0;
                // The last strand wraps to strand 0 unless m_seam forbids it: m_seam names the
                // second strand of the pair left open, so 0 opens the wrap. A single strand would
                // pair with itself and is skipped.
                if (s2 == m_seam || s2 == s) continue;
                ClothNode& a = *Node(s, n);
                ClothNode& b = *Node(s2, n);
                if (a.pinned && b.pinned) continue;
                // The first node's share: 1 when the second is pinned, 0 when the first is.
                const float first = b.pinned ? 1.0f : (a.pinned ? 0.0f : 0.5f);
                Averaged(a, b, b.scaledRest[1], m_crossStiffness * first, m_crossStiffness * (1 - first), stretchOnly);
            }
    }
    ApplyAveraged();
}

// Moves each node by the weighted mean of its summed corrections: pulls of 0.3 and 0.1 in one
// direction, each with weight 0.4, give 0.16 / 0.8 = 0.2. A stiffness thus sets how strongly one
// pull counts against the others on that node, not how far a lone pull moves it.
void CClothObjBase::ApplyAveraged() {
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& n = m_nodes[i];
        if (!IsFree(n)) continue;
        if (n.weight[0] > 0.0f) {
            const V4 c = cloth::Dir(cloth::Load(n.correction) * (1.0f / n.weight[0]));
            cloth::Store(n.position, cloth::Load(n.position) + c);
            // Half of the correction also goes into the velocity, so the next sub-step carries on
            // part of the movement.
            cloth::Store(n.velocity, cloth::Load(n.velocity) + c * 0.5f);
        }
        // The sums must start from zero in the next sub-step, or old corrections would be averaged
        // in again.
        std::memset(n.correction, 0, sizeof n.correction);
        std::memset(n.weight, 0, sizeof n.weight);
    }
}

// Needs the new m_root, so it follows BeginFrame. Strand 0 lies one step before the offset and
// strand 1 exactly on it.
void CClothObjBase::PlaceRoots() {
    const V4 offset = cloth::Load(m_param.rootOffset), step = cloth::Load(m_param.strandStep);
    for (uint32_t s = 0; s < m_strands && m_nodes != nullptr; ++s) {
        ClothNode& n = *Node(s, 0);
        // The offset names the middle strand: strand s sits (s - 1) steps from it.
        const V4 p = cloth::TransformPoint(m_root, offset + step * (float(s) - 1.0f));
        cloth::Store(n.position, p);
        std::memset(n.velocity, 0, sizeof n.velocity);
    }
}

// Treats the floor as a horizontal plane at m_floor[1]. A node below it is lifted onto it and
// loses half its sideways velocity as friction; the vertical velocity is kept.
void CClothObjBase::Collide() {
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& n = m_nodes[i];
        if (!IsFree(n) || !(n.position[1] < m_floor[1])) continue;
        n.velocity[0] *= 0.5f;
        n.velocity[2] *= 0.5f;
        n.position[1] = m_floor[1];
    }
}

void CClothObjBase::CollideCapsule(const ClothCapsule& capsule, const float /*extra*/[4]) {
    const V4 start = cloth::Point(cloth::Load(capsule.start)), axis = cloth::Dir(cloth::Load(capsule.axis));
    // The w components carry the radius and the length, as PlaceCapsule stores them; Point and Dir
    // above replace w so that it cannot leak into the vector arithmetic.
    const float radius = capsule.start[3], length = capsule.end[3];
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& n = m_nodes[i];
        if (!IsFree(n)) continue;
        const V4 p = cloth::Point(cloth::Load(n.position));
        // Finds the nearest point on the segment. The upper bound is kept at 0 or more because
        // std::clamp requires its bounds in order.
        const float t = std::clamp(cloth::Dot3(p - start, axis), 0.0f, std::max(length, 0.0f));
        const V4 q = start + axis * t;
        const V4 d = cloth::Dir(p - q);
        const float dist = cloth::Len3(d);
        if (!(dist < radius)) continue;
        // A node exactly on the axis has no outward direction and is pushed straight up.
        const V4 normal = dist > 0.0f ? d * (1.0f / dist) : V4{0, 1, 0, 0};
        // For a vertical capsule at the origin with radius 0.2 and length 1, a node at (0.1, 0.5,
        // 0) moves to (0.2, 0.5, 0).
        cloth::Store(n.position, cloth::Point(q + normal * radius));
        V4 v = cloth::Load(n.velocity);
        const float vn = cloth::Dot3(v, normal);
        // Takes away a tenth of the inward speed, so a normal speed of -1 becomes -0.9; friction
        // then slows the whole velocity.
        if (vn < 0.0f) v = v - normal * (0.1f * vn);
        v = cloth::Dir(v - v * m_friction);
        cloth::Store(n.velocity, v);
        // The translation row of the node's frame is kept equal to the corrected position.
        std::memcpy(n.frame[3], n.position, 16);
    }
}

void CClothObjBase::NodeFrame(float out[4][4], uint32_t s, uint32_t n) {
    ClothNode& node = *Node(s, n);
    // A missing neighbour is replaced by the node itself, so edge nodes use a one-sided difference
    // and inner nodes the difference across both neighbours. If both are missing, Unit3 yields a
    // zero row.
    const ClothNode& across1 = node.nextStrand != nullptr ? *node.nextStrand : node;
    const ClothNode& across0 = node.prevStrand != nullptr ? *node.prevStrand : node;
    const ClothNode& up = node.prevNode != nullptr ? *node.prevNode : node;
    const ClothNode& down = node.nextNode != nullptr ? *node.nextNode : node;
    const V4 r0 = cloth::Unit3(cloth::Load(across1.position) - cloth::Load(across0.position));
    const V4 r1 = cloth::Unit3(cloth::Load(up.position) - cloth::Load(down.position));
    const V4 r2 = cloth::Cross3(r0, r1);
    cloth::SetRow(out, 0, r0);
    cloth::SetRow(out, 1, r1);
    cloth::SetRow(out, 2, r2);
    cloth::SetRow(out, 3, cloth::Point(cloth::Load(node.position)));
    // Turning two axes keeps the handedness of the frame while reversing its across and facing
    // directions.
    if (m_flipFrames) {
        cloth::SetRow(out, 0, r0 * -1.0f);
        cloth::SetRow(out, 2, r2 * -1.0f);
    }
}

// Frames are derived from positions alone, so the order of nodes is free, but the positions must
// be final before this runs.
void CClothObjBase::BuildNodeFrames() {
    for (uint32_t s = 0; s < m_strands && m_nodes != nullptr; ++s)
        for (uint32_t n = 0; n < m_nodesPerStrand; ++n) NodeFrame(Node(s, n)->frame, s, n);
}

// ---------------------------------------------------------------- CClothObjTest

CClothObjTest::CClothObjTest(const ClothSimParam& param) : CClothObjBase(param) {
    if (m_nodesPerStrand != 0) {
        m_rows = new (std::nothrow) float[m_nodesPerStrand][4][4];
        if (m_rows != nullptr)
            for (uint32_t n = 0; n < m_nodesPerStrand; ++n) cloth::Identity(m_rows[n]);
    }
    int32_t size = 0;
    void* bytes = g_pFileManager != nullptr
                      ? g_pFileManager->LoadWholeFile(kTexturePath, vqd::eHEAP_CATEGORY_READBUF, false, false, nullptr,
                                                      kFileSizeNoLimit, &size, true)
                      : nullptr;
    if (bytes != nullptr && size > 0) m_texture = vqd::gs_create_texture_from_file_buffer(bytes, size_t(size), 0, 0);
    // The file buffer is given back here whether or not a texture was created from it.
    vqd::heap_free(bytes);
}

CClothObjTest::~CClothObjTest() {
    // Values of 0 and below are treated as having no texture to release.
    if (m_texture > 0) vqd::gs_release_texture(m_texture);
    delete[] m_rows;
}

// ---------------------------------------------------------------- CClothObjChara

CClothObjChara::CClothObjChara(const ClothSimParam& param) : CClothObjBase(param) {}

CClothObjChara::~CClothObjChara() {
    // Colliders may be borrowed from elsewhere; the flag tells whether this object has to delete
    // them.
    if (m_ownsColliders) delete m_colliders;
}

// Keeps the pointer without taking ownership. The model must stay alive while attached, because
// BoneWorld reads its bones on each call.
void CClothObjChara::AttachModel(ClothModel* model) {
    m_model = model;
    m_rootBone = 1;
}

void CClothObjChara::ClearVelocities() {
    m_justReset = 1;
    for (uint32_t i = 0; i < NodeCount(); ++i)
        if (IsFree(m_nodes[i])) std::memset(m_nodes[i].velocity, 0, sizeof m_nodes[i].velocity);
}

// Bones are combined with the set's world matrix when there is a set, and otherwise used as they
// stand. On a missing model or an index out of range it returns false and leaves out unwritten.
bool CClothObjChara::BoneWorld(uint16_t bone, float out[4][4]) const {
    if (m_model == nullptr || m_model->bones == nullptr || bone >= m_model->boneCount) return false;
    if (m_set != nullptr)
        cloth::Mul(out, m_model->bones[bone], m_set->m_world);
    else
        cloth::Copy(out, m_model->bones[bone]);
    return true;
}

void CClothObjChara::Calc(float gravityMultiplier, int32_t fixedStep) {
    using namespace cloth_obj_impl;
    if (m_rootBone == kClothNoBone || m_nodes == nullptr) return;
    float root[4][4];
    if (!BoneWorld(m_rootBone, root)) return;
    BeginFrame(root);
    // Must run before the inversion below overwrites m_rootInv; FollowRoot needs the inverse that
    // belonged to the previous root.
    cloth::Copy(m_prevRootInv, m_rootInv);
    // A singular root keeps the last good inverse.
    InvertMatrix44(m_rootInv, m_root);

    m_gravityMultiplier = gravityMultiplier;
    FollowRoot();
    PlaceRoots();
    UpdateFloor();

    int32_t k = m_subSteps;
    if (k < 1) k = 1;  // a request of 0 sub-steps would divide the frame by zero
    // At level 3 and above the whole frame is taken in one step to save work.
    if (k > 1 && m_set != nullptr && m_set->m_lod >= 3) k = 1;
    const float frame = fixedStep ? 1.0f / 30.0f : FrameDelta();
    // A frame of 1/60 s split into 2 sub-steps gives 1/120 s each.
    m_subStepTime = frame / float(k);

    float wind[4] = {0, 0, 0, 0};
    if (CActionStage* stage = StageAction(); stage != nullptr && stage->wind != nullptr) {
        // The current power, so that gusts and lulls reach the cloth (the maximum only bounds the noise).
        const float s = gravityMultiplier * m_subStepTime * stage->wind->GetPower();
        for (int i = 0; i < 3; ++i) wind[i] = stage->wind->GetDirection()[i] * s;
    }
    for (int32_t i = 0; i < k; ++i) {
        ApplyWind(wind);
        Step();
    }
}

// Drags the free nodes part of the way after the moving root, so that fast movement does not leave
// the cloth far behind.
void CClothObjChara::FollowRoot() {
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& n = m_nodes[i];
        if (!IsFree(n)) continue;
        const V4 p = cloth::Point(cloth::Load(n.position));
        // Going through the previous inverse and the new root gives the place the node would have
        // if it were rigidly fixed to the root.
        const V4 carried = cloth::TransformPoint(m_root, cloth::TransformPoint(m_prevRootInv, p));
        const V4 h = cloth::Dir(carried - p);
        const float l = cloth::Len3(h);
        if (!(l > 0.0f)) continue;
        // Follows by at least the fraction m_minFollow, and by more if the remaining lag would
        // exceed m_maxLag. With 0.2 and 0.5, a carry distance of 1 moves the node 0.5, and one of
        // 0.4 moves it 0.08.
        const float move = std::max(m_minFollow * l, l - m_maxLag);
        cloth::Store(n.position, cloth::Point(p + h * (move / l)));
    }
}

// Prefers the ground point of the set's owner, then a ray through the root position. If both fail,
// the floor is the lower end of the ray, without m_floorOffset: for a root at height 1 that is
// 1.15 - 2.0 = -0.85.
void CClothObjChara::UpdateFloor() {
    float ground[4];
    if (m_set != nullptr && m_set->m_owner != nullptr && m_set->m_owner->GetGroundPoint(ground)) {
        std::memcpy(m_floor, ground, sizeof m_floor);
        m_floor[1] += m_floorOffset;
        return;
    }
    const float from[4] = {m_root[3][0], m_root[3][1] + cloth_obj_impl::kGroundRayRise, m_root[3][2], 1.0f};
    const float to[4] = {from[0], from[1] - cloth_obj_impl::kGroundRayDrop, from[2], 1.0f};
    float hit[4];
    if (g_clothLineCast != nullptr && g_clothLineCast(from, to, hit)) {
        std::memcpy(m_floor, hit, sizeof m_floor);
        m_floor[1] += m_floorOffset;
    } else {
        std::memcpy(m_floor, to, sizeof m_floor);
    }
}

bool CClothObjChara::PlaceCapsule(uint32_t i, ClothCapsule* out) {
    if (m_colliders == nullptr || i >= m_colliders->m_count) return false;
    CClothColiCap::State& st = m_colliders->m_states[i];
    const CClothColiCap::Def& def = m_colliders->m_defs[i];
    // Ids outside this range do not name a bone, so no capsule can be placed from them.
    if (st.startBone < 0 || st.endBone < 0 || st.startBone >= kClothSelfCapsuleId || st.endBone >= kClothSelfCapsuleId)
        return false;
    float a[4][4], b[4][4];
    if (!BoneWorld(uint16_t(st.startBone), a) || !BoneWorld(uint16_t(st.endBone), b)) return false;
    const V4 start = cloth::TransformPoint(a, cloth::Load(def.startOffset));
    const V4 end = cloth::TransformPoint(b, cloth::Load(def.endOffset));
    const V4 axis = cloth::Unit3(end - start);
    const float length = cloth::Len3(end - start);
    // Also records the placement in the collider state: rows 0 to 2 are the start bone's axes and
    // row 3 the start point, rows 4 to 6 the end bone's axes and row 7 the end point.
    for (int r = 0; r < 3; ++r) {
        std::memcpy(st.rows[r], a[r], 16);
        std::memcpy(st.rows[4 + r], b[r], 16);
    }
    cloth::Store(st.rows[3], start);
    cloth::Store(st.rows[7], end);
    cloth::Store(out->start, start);
    // Store writes all four floats, so the radius has to be set after it, as does the length
    // below. The radius follows m_lengthScale, while the length already comes from the placed
    // bones.
    out->start[3] = def.radius * m_lengthScale;
    cloth::Store(out->axis, axis);
    cloth::Store(out->end, end);
    out->end[3] = length;
    return true;
}

void CClothObjChara::Collide() {
    using namespace cloth_obj_impl;
    // The plane floor is applied only when a stage action exists, the variant is not 7 and the
    // stage is not one of the four listed ids.
    if (CActionStage* stage = StageAction(); stage != nullptr && m_variant != 7) {
        const int32_t id = stage->GetStageId();
        if (id != 2 && id != 15 && id != 16 && id != 56) CClothObjBase::Collide();
    }
    if (m_colliders != nullptr) {
        // Capsules are placed anew on each call and handled in order, each working on positions
        // the earlier ones corrected, so the last one prevails where they overlap.
        for (uint32_t i = 0; i < m_colliders->m_count; ++i) {
            ClothCapsule cap;
            if (!PlaceCapsule(i, &cap)) continue;
            const int32_t first = m_colliders->m_states[i].startBone;
            const float none[4] = {0, 0, 0, 0}, up[4] = {0, 1, 0, 0};
            CollideCapsule(cap, m_variant == 6 && (first == 3 || first == 7) ? up : none);
        }
    }
    // Runs after the capsules so that a node they push down is still lifted back to the ground.
    if (m_groundRay != 0) CollideGround();
}

// Casts one ray per free node, which follows uneven ground where the plane floor cannot. Its cost
// grows with the node count and repeats in each sub-step that collides.
void CClothObjChara::CollideGround() {
    if (g_clothLineCast == nullptr) return;
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& n = m_nodes[i];
        if (!IsFree(n)) continue;
        const float from[4] = {n.position[0], n.position[1] + cloth_obj_impl::kGroundRayRise, n.position[2], 1.0f};
        const float to[4] = {from[0], from[1] - cloth_obj_impl::kGroundRayDrop, from[2], 1.0f};
        float hit[4];
        if (!g_clothLineCast(from, to, hit)) continue;
        // Nodes may sink 0.01 below the hit. For ground at height 1, a node at 0.95 is raised to
        // 0.99 and one at 0.995 stays. The velocity is left alone.
        if (hit[1] - 0.01f >= n.position[1]) {
            n.position[1] = hit[1] - 0.01f;
            std::memcpy(n.frame[3], n.position, 16);
        }
    }
}
