/*
 * Runs the bone side of strand cloth, from a skeleton's rest pose to matrices written into target
 * models. BindSkeleton chains the listed bones' rest transforms into m_bind and takes segment
 * lengths from them. PlaceRoots then carries the root nodes and the bind pose by m_root, leaving
 * in m_animated the goals that PullToAnimation draws free nodes towards. After the simulation
 * NodesToBones builds world matrices in m_outputs and sets m_filledOutputs, which bounds what
 * WriteBones converts and stores. The subclasses replace single stages: their own root spacing,
 * root-local limits after collision, or another way to make frames from nodes.
 */
#include "src/cloth_bone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "src/cloth_human.h"
#include "src/cloth_math.h"
#include "src/fighter/name_key.h"
#include "src/mesh.h"

using cloth::V4;

namespace {
namespace cloth_bone_impl {

// Guards the division by the distance in PullToAnimation when a node already sits on its goal.
constexpr float kEpsilonLength = 1.1920929e-7f;
constexpr float kPi = 3.14159265358979f;

// Matrices here act on row vectors, so row 3 holds the translation and Mul(out, local, parent)
// applies the local transform first.
V4 Translation(const float m[4][4]) { return cloth::Point(cloth::Row(m, 3)); }

// Radians from a 16-bit angle.
float FromAngle16(int32_t angle) { return float(angle) * kPi / 32768.0f; }

}  // namespace cloth_bone_impl
}  // namespace

// The name must first become the 32-byte key that the other overload searches by.
uint16_t ClothModel::FindBone(const char* name) const {
    uint8_t key[32];
    MakeNameKey(key, name);
    return FindBone(key);
}

// ---------------------------------------------------------------- CClothObjBone

CClothObjBone::CClothObjBone(const ClothObjSetup& setup)
    : CClothObjChara(setup.param),
      m_boneKeys(setup.boneKeys),
      m_boneCount(uint8_t(std::min<uint32_t>(setup.boneCount, kClothMaxBones))),
      m_outputCount(uint8_t(std::min<uint32_t>(setup.outputCount, kClothMaxBones))),
      m_outputCount16(m_outputCount) {
    // The root key is copied, but m_boneKeys keeps the caller's pointer, so that array must
    // outlive this object.
    std::memcpy(m_rootKey, setup.rootKey, 32);
    if (m_boneKeys == nullptr) m_boneCount = 0;
    // Every slot gets a usable value, so code that reads a slot before binding finds identity and
    // an unresolved bone rather than garbage.
    for (uint32_t i = 0; i < kClothMaxBones; ++i) {
        m_boneIndex[i] = kClothNoBone;
        cloth::Identity(m_outputs[i]);
        cloth::Identity(m_bind[i]);
        cloth::Identity(m_animated[i]);
    }
    if (m_strands != 0) {
        m_strandRoots = new float[m_strands][4];
        const V4 offset = cloth::Load(m_param.rootOffset), step = cloth::Load(m_param.strandStep);
        // Strand 1 lies on the root offset and the others step away from it: with three strands
        // and a step of 0.05, they sit at -0.05, 0 and 0.05.
        for (uint32_t s = 0; s < m_strands; ++s) cloth::Store(m_strandRoots[s], cloth::Point(offset + step * (float(s) - 1.0f)));
    }
    // A secondary object does not raise paletteChanged in WriteBones, and secondary hair borrows a
    // sibling's colliders.
    if (m_variant >= 100) m_secondary = 1;
}

CClothObjBone::~CClothObjBone() { delete[] m_strandRoots; }

CClothObjBoneModel::CClothObjBoneModel(const ClothObjSetup& setup, const char* modelPath) : CClothObjBone(setup) {
    m_maxDeviation = 1000.0f;  // above 999.9: the nodes are not pulled to the animation
    std::snprintf(m_path, sizeof m_path, "%s", modelPath != nullptr ? modelPath : "");
    // A failed allocation leaves m_mesh null, which the destructor's delete accepts.
    m_mesh = new (std::nothrow) CMesh(m_path, 0, 0, nullptr);
}

CClothObjBoneModel::~CClothObjBoneModel() { delete m_mesh; }

// The root bone is looked up here by the copied key; a null model leaves it unresolved.
void CClothObjBone::AttachModel(ClothModel* model) {
    m_model = model;
    m_rootBone = model != nullptr ? model->FindBone(m_rootKey) : kClothNoBone;
}

void CClothObjBone::ResolveBones(const ClothModel* skeleton) {
    for (uint32_t i = 0; i < m_boneCount; ++i)
        m_boneIndex[i] = skeleton != nullptr ? skeleton->FindBone(m_boneKeys[i]) : kClothNoBone;
}

// On failure the result is identity, so callers that ignore the return value carry on as if the
// bone added no offset of its own.
bool CClothObjBone::LocalRest(const ClothModel* skeleton, uint32_t i, float out[4][4]) const {
    const uint16_t b = m_boneIndex[i];
    if (skeleton == nullptr || b == kClothNoBone || b >= skeleton->boneCount || skeleton->restRotation == nullptr ||
        skeleton->restTranslation == nullptr) {
        cloth::Identity(out);
        return false;
    }
    cloth::FromQuatTrans(out, skeleton->restRotation[b], skeleton->restTranslation[b]);
    return true;
}

// Bone indices must be resolved first, because LocalRest reads them. The binds are relative to the
// root bone, and PlaceRoots later multiplies them by m_root.
void CClothObjBone::BindSkeleton(const ClothModel* skeleton) {
    using namespace cloth_bone_impl;
    ResolveBones(skeleton);
    if (m_boneCount == 0) return;
    const uint32_t last = m_boneCount - 1u;
    float local[4][4];
    // With one output the last listed bone is the anchor and the others hang from it in list
    // order. For three bones: bind 2 is local 2, bind 0 is local 0 times bind 2, and bind 1 is
    // local 1 times bind 0.
    if (m_outputCount == 1) {
        LocalRest(skeleton, last, m_bind[last]);
        // Points into m_bind itself; that is sound because the loop stops before the last slot and
        // so never overwrites the matrix it is reading.
        const float (*prev)[4] = m_bind[last];
        for (uint32_t i = 0; i + 1 < m_boneCount; ++i) {
            LocalRest(skeleton, i, local);
            cloth::Mul(m_bind[i], local, prev);
            prev = m_bind[i];
        }
    } else {
        // With several outputs, or none, the list runs from parent to child, starting at bone 0.
        LocalRest(skeleton, 0, m_bind[0]);
        for (uint32_t i = 1; i < m_boneCount; ++i) {
            LocalRest(skeleton, i, local);
            cloth::Mul(m_bind[i], local, m_bind[i - 1]);
        }
    }
    // Rest lengths along the strands and the root offset of strand 0.
    V4 rootOffset;
    const uint32_t N = m_nodesPerStrand;
    if (m_outputCount == 1) {
        // The one segment set here spans from the anchor bone to bone 0; with a single listed bone
        // both are the same and the length is 0.
        const float l = cloth::Len3(Translation(m_bind[0]) - Translation(m_bind[last]));
        for (uint32_t s = 0; s < m_strands && N > 1; ++s) Node(s, 1)->rest[0] = l;
        rootOffset = Translation(m_bind[last]);
    } else {
        // Node n stands for bone n - 1, since node 0 is the pinned root. With four nodes and three
        // bones, node 2 gets the distance of bones 0 and 1, and node 3 that of bones 1 and 2.
        for (uint32_t n = 2; n < N && n - 1 < m_boneCount; ++n) {
            const float l = cloth::Len3(Translation(m_bind[n - 2]) - Translation(m_bind[n - 1]));
            for (uint32_t s = 0; s < m_strands; ++s) Node(s, n)->rest[0] = l;
        }
        // No listed bone lies above bone 0, so the first segment borrows the length of the second,
        // and the root is put that far up bone 0's Y axis.
        const float l = N > 2 ? Node(0, 2)->rest[0] : 0.0f;
        for (uint32_t s = 0; s < m_strands && N > 1; ++s) Node(s, 1)->rest[0] = l;
        rootOffset = Translation(m_bind[0]) + cloth::Row(m_bind[0], 1) * l;
    }
    // Strand 0 alone is moved; other strands keep the points the constructor gave them. The
    // parameter copy below is what CClothObjBoneHakama2 builds its roots from.
    if (m_strandRoots != nullptr) cloth::Store(m_strandRoots[0], cloth::Point(rootOffset));
    cloth::Store(m_param.rootOffset, cloth::Point(rootOffset));
    ScaleRestLengths();
}

// Null models and those past the third are dropped silently. The order matters: WriteBones
// computes into target 0 and copies from it to the rest.
void CClothObjBone::AddTargetModel(ClothModel* model) {
    if (model == nullptr || m_targetCount >= kClothMaxTargets) return;
    m_targets[m_targetCount++] = model;
}

// Looks through the set's first four objects of the same kind. An object without a set counts as
// alone.
void CClothObjBone::LinkSiblings() {
    m_onlyOfKind = 1;
    if (m_set == nullptr) return;
    for (int32_t n = 0; n < 4; ++n) {
        CClothObjChara* other = m_set->GetCloth(GetKind(), n);
        if (other != nullptr && other != this) m_onlyOfKind = 0;
    }
}

// Root nodes are pinned, so they are placed afresh and their velocity is cleared; otherwise an old
// velocity would stay with a node that never moves by it.
void CClothObjBone::PlaceRoots() {
    for (uint32_t s = 0; s < m_strands && m_nodes != nullptr; ++s) {
        ClothNode& n = *Node(s, 0);
        cloth::Store(n.position, cloth::TransformPoint(m_root, cloth::Load(m_strandRoots[s])));
        std::memset(n.velocity, 0, sizeof n.velocity);
    }
    // The goals are the rest pose carried rigidly by the root bone, not the listed bones' own
    // animation.
    for (uint32_t i = 0; i < m_boneCount; ++i) cloth::Mul(m_animated[i], m_bind[i], m_root);
}

// Moves free nodes towards m_animated by a share g that falls from root to tip, then keeps them
// within the allowed deviation. Nodes beyond the listed bones have no goal and are left alone.
void CClothObjBone::PullToAnimation() {
    using namespace cloth_bone_impl;
    if (m_maxDeviation > 999.9f || m_nodes == nullptr) return;
    const float w = m_animWeight;
    float d, e;
    // After a reset the share becomes 1, so nodes start on the animation. A positive weight raises
    // the base share towards 1, while a weight of zero or less scales it down, to nothing at -1.
    if (m_justReset != 0) {
        d = 1.0f;
        e = 1.0f;
    } else if (w > 0.0f) {
        e = 1.0f;
        d = w;
    } else {
        e = w + 1.0f;
        d = 0.0f;
    }
    const float limit = m_maxDeviation * m_lengthScale;
    const uint32_t N = m_nodesPerStrand;
    for (uint32_t s = 0; s < m_strands; ++s) {
        for (uint32_t n = 1; n < N && n - 1 < m_boneCount; ++n) {
            ClothNode& node = *Node(s, n);
            if (!IsFree(node)) continue;
            const V4 a = Translation(m_animated[n - 1]);
            const V4 p = cloth::Point(cloth::Load(node.position));
            // The base share drops by 0.08 per node. For a four-node strand with weight 0.1, node
            // 1 has 0.25 and ends at 0.75 * 0.1 + 0.25 = 0.325; node 2 has 0.17 and ends at 0.253.
            float m = ((N < 3 ? 0.1f : 0.25f) - float(n - 1) * 0.08f) * e;
            m = (1.0f - m) * d + m;
            // Far down a long strand the base share turns negative (node 5 gets -0.07), so the
            // minimum also decides how such nodes behave.
            const float g = std::max(m_minAnimPull, m);
            if (m_maxDeviation > 0.0f) {
                V4 t = cloth::Point(p * (1.0f - g) + a * g);
                const float dist = cloth::Len3(a - t);
                // Clips to a sphere around the goal. With a limit of 0.5, a node 2 away and g at
                // 0.325 is blended to 1.35 away and then brought in to 0.5.
                if (dist > limit && dist > kEpsilonLength) t = cloth::Point(a + cloth::Dir(t - a) * (limit / dist));
                cloth::Store(node.position, t);
            } else {
                // A deviation of zero or less means no freedom: the node goes straight to its
                // goal.
                cloth::Store(node.position, a);
                std::memset(node.velocity, 0, sizeof node.velocity);
            }
            // Uses the position from before the move, so the node also gains speed towards the
            // goal, even where its velocity was just cleared.
            const V4 toA = cloth::Dir(a - p);
            if (cloth::Len3(toA) > 0.0f)
                cloth::Store(node.velocity, cloth::Load(node.velocity) + toA * (g * m_animVelocityGain));
        }
    }
    // Cleared after a full pass, so the snap to the animation covers all strands once; the early
    // return above leaves the flag set.
    m_justReset = 0;
}

// At full weight the animation decides the pose, so constraints are skipped and free nodes lose
// their velocity, leaving no stored motion to burst out when the weight drops again.
void CClothObjBone::SolveConstraints() {
    if (m_animWeight < 1.0f) {
        CClothObjBase::SolveConstraints();
        return;
    }
    for (uint32_t i = 0; i < NodeCount(); ++i)
        if (IsFree(m_nodes[i])) std::memset(m_nodes[i].velocity, 0, sizeof m_nodes[i].velocity);
}

void CClothObjBone::NodesToBones() {
    m_filledOutputs = 0;
    if (m_nodes == nullptr || m_nodesPerStrand < 2) return;
    const uint32_t S = m_strands, N = m_nodesPerStrand;
    // One or two strands: strand 0 is sampled at even steps. Five nodes and two samples give a
    // stride of 2 and nodes 2 and 4; one sample gives the tip.
    if (S <= 2) {
        const uint32_t samples = std::max<uint32_t>(1, m_samplesPerGroup);
        const uint32_t stride = (N - 1) / samples;
        for (uint32_t h = 0; h < samples && h < m_outputCount; ++h) {
            const uint32_t node = std::min(N - 1, (h + 1) * stride);
            BuildBoneFrame(m_outputs[h], 0, node);
            m_filledOutputs = h + 1;
        }
    } else {
        const uint32_t k = m_outputCount;
        // Three or more strands: strand 1 supplies its last k nodes, for example nodes 2 and 3 of
        // four when k is 2. If k exceeds the node count nothing is filled, so WriteBones writes
        // nothing.
        if (k > N) return;
        for (uint32_t i = 0; i < k; ++i) BuildBoneFrame(m_outputs[i], 1, N - k + i);
        m_filledOutputs = k;
    }
}

void CClothObjBone::WriteBones() {
    ClothModel* first = m_targets[0];
    if (first == nullptr || first->bones == nullptr) return;
    const float (*inv)[4] = nullptr;
    float identity[4][4];
    cloth::Identity(identity);
    // Outputs are in world space while the palette is relative to the set, hence the inverse world
    // matrix; without a set the world matrix is stored as it is.
    inv = m_set != nullptr ? m_set->m_worldInv : identity;
    const uint32_t count = std::min<uint32_t>({m_filledOutputs, m_outputCount, m_boneCount});
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t bone = m_boneIndex[i];
        if (bone == kClothNoBone || bone >= first->boneCount) continue;
        cloth::Mul(first->bones[bone], m_outputs[i], inv);
        if (m_secondary == 0 && first->paletteChanged != nullptr) *first->paletteChanged = 1;
        // The same bone index serves every target, so their skeletons must number these bones
        // alike. A target that is too short for the index is skipped.
        for (uint32_t t = 1; t < m_targetCount; ++t) {
            ClothModel* other = m_targets[t];
            if (other == nullptr || other->bones == nullptr || bone >= other->boneCount) continue;
            cloth::Copy(other->bones[bone], first->bones[bone]);
            if (m_secondary == 0 && other->paletteChanged != nullptr) *other->paletteChanged = 1;
        }
    }
}

// Measures the node along one unit axis of the root, notes that in rootLocal even when it is
// within range, and otherwise shifts it onto the nearer plane. The bounds are plain distances, not
// multiplied by m_lengthScale.
void CClothObjBone::LimitNode(ClothNode& n, int axis, float lo, float hi) {
    const V4 origin = cloth::Row(m_root, 3);
    const V4 ax = cloth::Unit3(cloth::Row(m_root, axis));
    const float local = cloth::Dot3(cloth::Dir(cloth::Load(n.position) - origin), ax);
    n.rootLocal[axis] = local;
    float target = local;
    V4 outward;
    if (local < lo) {
        target = lo;
        outward = ax * -1.0f;
    } else if (local > hi) {
        target = hi;
        outward = ax;
    } else {
        return;
    }
    // With hi at -0.04 and the node at -0.01, it moves by -0.03 along the axis; the other two axes
    // are untouched.
    cloth::Store(n.position, cloth::Point(cloth::Load(n.position) + ax * (target - local)));
    V4 v = cloth::Load(n.velocity);
    const float vn = cloth::Dot3(v, outward);
    // Just 5 percent of the outward speed is taken away, so the plane holds by position and the
    // node is not stopped dead.
    if (vn > 0.0f) cloth::Store(n.velocity, cloth::Dir(v - outward * (0.05f * vn)));
}

void CClothObjBone::LimitLocal(int32_t strand, uint32_t first, int axis, float lo, float hi) {
    for (uint32_t s = 0; s < m_strands && m_nodes != nullptr; ++s) {
        if (strand >= 0 && s != uint32_t(strand)) continue;
        // Starting at 1 or later keeps the pinned root out, whatever the caller passes.
        for (uint32_t n = std::max(first, 1u); n < m_nodesPerStrand; ++n) {
            ClothNode& node = *Node(s, n);
            if (IsFree(node)) LimitNode(node, axis, lo, hi);
        }
    }
}

// ---------------------------------------------------------------- sleeve and hems

CClothObjBoneSode::CClothObjBoneSode(const ClothObjSetup& setup) : CClothObjBone(setup) { m_maxDeviation = -1.0f; }

// The spacing is the length of the bone's rest translation, its distance from its parent. When the
// bone is missing the earlier spacing stays.
void CClothObjBoneSode::BindSkeleton(const ClothModel* skeleton) {
    CClothObjBone::BindSkeleton(skeleton);
    const uint16_t b = skeleton != nullptr ? skeleton->FindBone("z_sode_r1") : kClothNoBone;
    if (b == kClothNoBone || b >= skeleton->boneCount || skeleton->restTranslation == nullptr) return;
    m_alongSpacing = cloth::Len3(cloth::Load(skeleton->restTranslation[b]));
}

// The limits come after the collision pass so that they have the last word. Nodes 1 and 2 stay on
// the negative Z side of the root, the further one deeper; later nodes are not limited.
void CClothObjBoneSode::Collide() {
    CClothObjBase::Collide();
    constexpr float inf = 3.4e38f;
    for (uint32_t s = 0; s < m_strands && m_nodes != nullptr; ++s) {
        if (m_nodesPerStrand > 1 && IsFree(*Node(s, 1))) LimitNode(*Node(s, 1), 2, -inf, -0.04f);
        if (m_nodesPerStrand > 2 && IsFree(*Node(s, 2))) LimitNode(*Node(s, 2), 2, -inf, -0.07f);
    }
}

void CClothObjBoneHakama2::BindSkeleton(const ClothModel* skeleton) {
    CClothObjBone::BindSkeleton(skeleton);
    if (skeleton == nullptr || skeleton->restTranslation == nullptr) return;
    const uint16_t r1 = skeleton->FindBone("z_suso_r1"), r2 = skeleton->FindBone("z_suso_r2");
    if (r1 == kClothNoBone || r1 >= skeleton->boneCount) return;
    // The bone hangs along negative Y, so the sign is turned: a Y of -0.6 over four nodes gives
    // 0.2 per segment.
    if (m_nodesPerStrand > 1) m_alongSpacing = -skeleton->restTranslation[r1][1] / float(m_nodesPerStrand - 1);
    if (r2 != kClothNoBone && r2 < skeleton->boneCount && m_strands > 1)
        m_crossSpacing = (skeleton->restTranslation[r1][2] - skeleton->restTranslation[r2][2]) / float(m_strands - 1);
}

// Roots come from the spacing measured on the skeleton, not from m_strandRoots. Strand 1 is on the
// offset, so a spacing of 0.1 puts three strands at Z -0.1, 0 and 0.1.
void CClothObjBoneHakama2::PlaceRoots() {
    const V4 offset = cloth::Load(m_param.rootOffset);
    for (uint32_t s = 0; s < m_strands && m_nodes != nullptr; ++s) {
        ClothNode& n = *Node(s, 0);
        const V4 local = offset + V4{0, 0, m_crossSpacing, 0} * (float(s) - 1.0f);
        cloth::Store(n.position, cloth::TransformPoint(m_root, local));
        std::memset(n.velocity, 0, sizeof n.velocity);
    }
    for (uint32_t i = 0; i < m_boneCount; ++i) cloth::Mul(m_animated[i], m_bind[i], m_root);
}

void CClothObjBoneHakama2::Collide() {
    CClothObjBase::Collide();
    constexpr float inf = 3.4e38f;
    // The first and last strands are held on opposite sides in Z, which keeps the panel spread and
    // stops them from crossing.
    LimitLocal(0, 1, 2, -inf, -0.07f);
    LimitLocal(int32_t(m_strands) - 1, 1, 2, 0.03f, inf);
    // A fixed downward push along the root's Y axis, added on each call without regard to the
    // sub-step time.
    const V4 push = cloth::Unit3(cloth::Row(m_root, 1)) * -0.002f;
    for (uint32_t i = 0; i < NodeCount(); ++i)
        if (IsFree(m_nodes[i])) cloth::Store(m_nodes[i].velocity, cloth::Load(m_nodes[i].velocity) + push);
    LimitLocal(-1, 1, 1, -inf, -0.12f);
    LimitLocal(-1, 1, 0, -0.04f, 0.04f);
}

void CClothObjBoneHakama2::NodesToBones() {
    m_filledOutputs = 0;
    if (m_nodes == nullptr || m_outputCount < 2) return;
    const uint32_t tip = m_nodesPerStrand - 1u;
    const uint32_t strands[2] = {0, uint32_t(m_strands) - 1u};
    for (uint32_t o = 0; o < 2; ++o) {
        float f[4][4];
        BuildBoneFrame(f, strands[o], tip);
        const V4 r0 = cloth::Row(f, 0), r2 = cloth::Row(f, 2);
        // A quarter turn about row 1: the new X is the old -Z and the new Z is the old X. The
        // minus sign keeps the frame from being mirrored.
        cloth::SetRow(f, 0, r2 * -1.0f);
        cloth::SetRow(f, 2, r0);
        cloth::Copy(m_outputs[o], f);
    }
    m_filledOutputs = 2;
}

CClothObjBoneSuso2X2::CClothObjBoneSuso2X2(const ClothObjSetup& setup) : CClothObjBoneHakama2(setup) {
    // A negative deviation makes PullToAnimation put nodes right on their goals instead of
    // blending.
    m_maxDeviation = -1.0f;
    m_crossStiffness = 0.2f;
}

// Returns the first other panel of kind 5 in the set, or null when this one is alone.
CClothObjBoneSuso2X2* CClothObjBoneSuso2X2::OtherPanel() {
    if (m_set == nullptr) return nullptr;
    for (int32_t n = 0; n < 4; ++n) {
        auto* other = dynamic_cast<CClothObjBoneSuso2X2*>(m_set->GetCloth(5, n));
        if (other != nullptr && other != this) return other;
    }
    return nullptr;
}

void CClothObjBoneSuso2X2::BeginFrame(const float root[4][4]) {
    // In 16-bit angle units, where 32768 is half a turn, this is about 6.77 degrees, turned about
    // row 0.
    constexpr int32_t kTilt = 1232;
    const float a = cloth_bone_impl::FromAngle16(kTilt), c = std::cos(a), s = std::sin(a);
    float r[4][4];
    cloth::Copy(r, root);
    const V4 r1 = cloth::Row(root, 1), r2 = cloth::Row(root, 2);
    cloth::SetRow(r, 1, r1 * c + r2 * s);
    cloth::SetRow(r, 2, r2 * c - r1 * s);
    // The base call must come before the code below, which reads m_root and turns it further.
    CClothObjBoneHakama2::BeginFrame(r);
    CClothObjBoneSuso2X2* other = OtherPanel();
    auto hang = [](CClothObjBoneSuso2X2* p) {
        return cloth::Row(p->m_root, 3) + cloth::Row(p->m_root, 1) * (-2.0f * p->m_alongSpacing);
    };
    V4 o{-1, 0, 0, 0};
    if (other != nullptr) {
        // This offset keeps its length, so panels further apart turn the root more. When they
        // coincide, or there is no other panel, the world's negative X is used.
        const V4 d = cloth::Dir(hang(this) - hang(other));
        if (cloth::Len3(d) > 0.0f) o = d;
    }
    // For a pair this makes the vector point towards the other panel.
    if (m_onlyOfKind == 0) o = o * -1.0f;
    const V4 row0 = cloth::Row(m_root, 0), row1 = cloth::Row(m_root, 1);
    // Row 1 is kept and the other two rows are rebuilt around it, so the root turns about its own
    // Y axis and stays perpendicular.
    const V4 row2 = cloth::Unit3(cloth::Cross3(row0 * 0.7f + o, row1));
    cloth::SetRow(m_root, 2, row2);
    cloth::SetRow(m_root, 0, cloth::Cross3(row1, row2));
}

void CClothObjBoneSuso2X2::Collide() {
    CClothObjBase::Collide();
    constexpr float inf = 3.4e38f;
    LimitLocal(0, 1, 2, -inf, -0.13f);
    if (m_strands > 2) LimitLocal(2, 1, 2, 0.1f, inf);
    const V4 push = cloth::Unit3(cloth::Row(m_root, 1)) * -0.002f;
    for (uint32_t i = 0; i < NodeCount(); ++i)
        if (IsFree(m_nodes[i])) cloth::Store(m_nodes[i].velocity, cloth::Load(m_nodes[i].velocity) + push);
    LimitLocal(-1, 1, 1, -inf, 0.0f);
    // For a pair, BeginFrame leans row 0 towards the other panel, so the negative side keeps the
    // nodes away from it. A lone panel keeps to the positive side.
    if (m_onlyOfKind != 0)
        LimitLocal(-1, 1, 0, 0.0f, inf);
    else
        LimitLocal(-1, 1, 0, -inf, 0.0f);
}

void CClothObjBoneSuso2X2::BuildHemFrame(float out[4][4], uint32_t strand, uint32_t node) {
    CClothObjBoneSuso2X2* other = OtherPanel();
    V4 d{};
    const V4 p = cloth::Load(Node(strand, node)->position);
    // The partner node is read only when the other panel has that strand and node; otherwise d
    // stays zero and row 0 is simply the root's.
    if (other != nullptr && other->m_nodes != nullptr && strand < other->m_strands && node < other->m_nodesPerStrand)
        d = cloth::Dir(p - cloth::Load(other->Node(strand, node)->position));
    if (m_onlyOfKind == 0) d = d * -1.0f;
    cloth::SetRow(out, 0, cloth::Unit3(d + cloth::Row(m_root, 0)));
    cloth::SetRow(out, 1, cloth::Dir(cloth::Row(m_root, 1)));
    cloth::SetRow(out, 2, cloth::Dir(cloth::Row(m_root, 2)));
    cloth::SetRow(out, 3, cloth::Point(p));
}

void CClothObjBoneSuso2X2::NodesToBones() {
    m_filledOutputs = 0;
    // Strand 2 and node 2 are addressed directly below, so at least three of each are needed.
    if (m_nodes == nullptr || m_strands < 3 || m_nodesPerStrand < 3 || m_outputCount < 2) return;
    BuildHemFrame(m_outputs[0], 0, 2);
    BuildHemFrame(m_outputs[1], 2, 2);
    m_filledOutputs = 2;
}

// ---------------------------------------------------------------- hair

CClothObjBoneHair::CClothObjBoneHair(const ClothObjSetup& setup) : CClothObjBone(setup) {
    // Lowers the speed PullToAnimation adds towards the goal for these variants.
    if (m_variant == 4 || m_variant == 104) m_animVelocityGain = 0.3f;
    m_samplesPerGroup = m_outputCount;
    m_maxDeviation = 0.5f;
    m_friction = 0.1f;
}

void CClothObjBoneHair::LinkSiblings() {
    CClothObjBone::LinkSiblings();
    if (m_secondary == 0 || m_set == nullptr) return;
    for (int32_t n = 0; n < 4; ++n) {
        CClothObjChara* other = m_set->GetCloth(GetKind(), n);
        if (other == nullptr || other == this) continue;
        // The object's own colliders go before the pointer is replaced, or they would leak.
        // Ownership is then dropped because the sibling still holds the shared ones.
        if (m_ownsColliders) delete m_colliders;
        m_colliders = other->GetColliders();
        m_ownsColliders = 0;
        return;
    }
}

// Walks strand 0 from the root, carrying one frame along so that the hair bends without gathering
// twist. Output i sits at node i + 1, with row 1 pointing back up the strand to node i.
void CClothObjBoneHair::NodesToBones() {
    m_filledOutputs = 0;
    if (m_nodes == nullptr || m_nodesPerStrand < 2) return;
    V4 r0 = cloth::Unit3(cloth::Row(m_root, 0)), r1 = cloth::Unit3(cloth::Row(m_root, 1));
    const uint32_t count = std::min<uint32_t>(m_nodesPerStrand - 1u, m_outputCount);
    for (uint32_t i = 0; i < count; ++i) {
        const V4 e = cloth::Unit3(cloth::Load(Node(0, i)->position) - cloth::Load(Node(0, i + 1)->position));
        // Parallel transport: turn the previous frame by the shortest arc taking its row 1 onto e.
        const V4 axis = cloth::Cross3(r1, e);
        const float axisLength = cloth::Len3(axis);
        V4 rotated0 = r0;
        // No axis means the directions are parallel, so the frame is passed on unturned.
        if (axisLength > 0.0f) {
            const float angle = cloth::AngleBetween(r1, e);
            rotated0 = cloth::Rotate(r0, axis * (1.0f / axisLength), angle);
        }
        V4 r2 = cloth::Unit3(cloth::Cross3(rotated0, e));
        V4 n0 = cloth::Unit3(cloth::Cross3(e, r2));
        // Coincident nodes or a collapsed cross product give no direction, so the previous frame
        // is repeated and r1 is left for the next segment.
        if (cloth::Len3(r2) == 0.0f || cloth::Len3(e) == 0.0f) {
            n0 = r0;
            r2 = cloth::Unit3(cloth::Cross3(r0, r1));
        } else {
            r1 = e;
        }
        r0 = n0;
        float(*out)[4] = m_outputs[i];
        cloth::SetRow(out, 0, r0);
        cloth::SetRow(out, 1, r1);
        cloth::SetRow(out, 2, r2);
        cloth::SetRow(out, 3, cloth::Point(cloth::Load(Node(0, i + 1)->position)));
        m_filledOutputs = i + 1;
    }
}

void CClothObjBoneHairFront::Collide() {
    CClothObjChara::Collide();
    LimitLocal(0, 1, 2, 0.0f, 3.4e38f);
}

// Goes past CClothObjBoneHairFront::Collide, whose limit holds strand 0 at positive Z and would
// fight the negative limit set here.
void CClothObjBoneHairBack::Collide() {
    CClothObjChara::Collide();
    LimitLocal(0, 1, 2, -3.4e38f, 0.0f);
    if (m_variant == 8) LimitLocal(0, 1, 0, -0.07f, 0.07f);
}

// After the usual write, the last listed bone of target 0 is set to its local rest transform,
// replacing any output stored there. The attached model's rest pose is preferred, with the
// target's own as fallback.
void CClothObjBoneEaring::WriteBones() {
    CClothObjBone::WriteBones();
    ClothModel* first = m_targets[0];
    if (first == nullptr || first->bones == nullptr || m_boneCount == 0) return;
    const uint16_t bone = m_boneIndex[m_boneCount - 1];
    const ClothModel* rest = m_model != nullptr && m_model->restRotation != nullptr ? m_model : first;
    if (bone == kClothNoBone || bone >= first->boneCount || rest->restRotation == nullptr ||
        rest->restTranslation == nullptr || bone >= rest->boneCount)
        return;
    cloth::FromQuatTrans(first->bones[bone], rest->restRotation[bone], rest->restTranslation[bone]);
}
