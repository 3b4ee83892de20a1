/*
 * Simulates cloth whose grid nodes match the vertices of a mesh one to one, and writes the result
 * back into that mesh. BeginFrame skins each vertex from the model's bones; rest lengths, pull,
 * root placement and capsule collision then use those skinned positions as their reference.
 * WriteBack builds the node frames and overwrites the free vertices with simulated positions,
 * normals and tangents, so the skinned reference lasts only until then and BeginFrame must renew
 * it. The suit and coat classes also copy or blend a few node frames into bones of a linked body
 * model. Without a matching mesh there are no nodes.
 */
#include "src/cloth_obj_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "src/cloth_human.h"
#include "src/cloth_math.h"
#include "src/cloth_mesh/cloth_mesh.h"

using cloth::V4;

namespace {
namespace cloth_obj_mesh_impl {

constexpr float kEpsilonLength = 1.1920929e-7f;
constexpr float kCastDistance = 2.0f;
constexpr int32_t kSuitMotionFirst = 3951;
constexpr int32_t kSuitMotionLast = 3953;
constexpr uint32_t kSuitStrand = 27;

// Between BeginFrame and WriteBack this is the skinned position; after WriteBack it is the
// simulated one for free nodes. Code that needs the skinned reference must run before WriteBack.
V4 Pos(const cloth_mesh::Vertex& v) { return cloth::Point(cloth::Load(v.position)); }
V4 Rest(const cloth_mesh::Vertex& v) { return cloth::Point(cloth::Load(v.rest)); }

// Distance of p from the capsule's axis segment.
float AxisDistance(const ClothCapsule& c, const V4& p) {
    const V4 start = cloth::Point(cloth::Load(c.start)), axis = cloth::Dir(cloth::Load(c.axis));
    // Clamping to the segment turns its ends into round caps: with a length (end[3]) of 0.4 and a
    // projection of 0.6, t becomes 0.4 and the distance is taken from the end point.
    const float t = std::clamp(cloth::Dot3(p - start, axis), 0.0f, std::max(c.end[3], 0.0f));
    return cloth::Len3(p - (start + axis * t));
}

// A plain weighted sum of the elements. The rows are not made unit length again, so blending
// frames that point in different directions gives somewhat shorter axes.
void Blend(float out[4][4], const float a[4][4], float wa, const float b[4][4], float wb) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = a[r][c] * wa + b[r][c] * wb;
}

}  // namespace cloth_obj_mesh_impl
}  // namespace

ClothSimParam CClothObjMesh::ParamFor(const cloth_mesh::Mesh& mesh) {
    using namespace cloth_obj_mesh_impl;
    ClothSimParam p;
    p.strands = mesh.strands;
    p.nodes = mesh.nodes;
    // Vertices are stored strand by strand: with 5 nodes per strand, vertices[5] is the root of
    // strand 1 and vertices[1] the second node of strand 0. A smaller mesh keeps both spacings at
    // 0.
    if (mesh.vertices.size() > mesh.nodes && mesh.nodes >= 2) {
        p.crossSpacing = cloth::Len3(Rest(mesh.vertices[mesh.nodes]) - Rest(mesh.vertices[0]));
        p.alongSpacing = cloth::Len3(Rest(mesh.vertices[1]) - Rest(mesh.vertices[0]));
    }
    return p;
}

CClothObjMesh::CClothObjMesh(const ClothSimParam& param, std::unique_ptr<cloth_mesh::Mesh> mesh)
    : CClothObjChara(param), m_mesh(std::move(mesh)) {
    using namespace cloth_obj_mesh_impl;
    for (auto& m : m_skin) cloth::Identity(m);
    m_floorOffset = 0.02f;
    const uint32_t S = m_strands, N = m_nodesPerStrand;
    // The mesh must be the grid the nodes were made for; anything else leaves the object without nodes.
    if (m_mesh == nullptr || m_nodes == nullptr || m_mesh->strands != S || m_mesh->nodes != N ||
        m_mesh->vertices.size() != size_t(S) * N || S < 2 || N < 2) {
        // With m_nodes null, NodeCount() returns 0 and the per-node loops do nothing. The methods
        // that reach nodes by strand test the pointer themselves, so this state has to be kept as
        // null and not as a dangling pointer.
        delete[] m_nodes;
        m_nodes = nullptr;
        return;
    }
    m_skinned = new (std::nothrow) float[size_t(S) * N][4][4];
    if (m_skinned == nullptr) {
        delete[] m_nodes;
        m_nodes = nullptr;
        return;
    }
    for (uint32_t i = 0; i < S * N; ++i) cloth::Identity(m_skinned[i]);
    // Closing the ring joins the last strand to the first at every node level, so neighbour links
    // run across the join as they do between other strands.
    if (m_mesh->closed != 0) {
        for (uint32_t n = 0; n < N; ++n) {
            Node(S - 1, n)->nextStrand = Node(0, n);
            Node(0, n)->prevStrand = Node(S - 1, n);
        }
        m_seam = 0xFFFF;
    }
    for (uint32_t s = 0; s < S; ++s) {
        // The neighbours wrap around on an open mesh too, so strand 0 measures its cross length to
        // the last strand. Only a closed mesh gets the links between those two above.
        const uint32_t prev = s == 0 ? S - 1 : s - 1, next = s + 1 == S ? 0 : s + 1;
        for (uint32_t n = 0; n < N; ++n) {
            ClothNode& node = *Node(s, n);
            const cloth_mesh::Vertex& v = m_mesh->At(s, n);
            // The byte counts freedom: 255 gives a skin weight of 0, 0 gives 1 (held to the skin),
            // and 51 gives 204 / 255 = 0.8.
            node.skinWeight = float(255 - v.freeByte) / 255.0f;
            const V4 p = Rest(v);
            cloth::Store(node.position, p);
            cloth::Store(node.framePosition, p);
            node.rest[1] = cloth::Len3(p - Rest(m_mesh->At(prev, n)));
            // The along and diagonal lengths reach up to node n - 1, so a root has none.
            if (n > 0) {
                node.rest[0] = cloth::Len3(p - Rest(m_mesh->At(s, n - 1)));
                node.rest[2] = cloth::Len3(p - Rest(m_mesh->At(prev, n - 1)));
                node.rest[3] = cloth::Len3(p - Rest(m_mesh->At(next, n - 1)));
            }
        }
    }
    ScaleRestLengths();
}

CClothObjMesh::~CClothObjMesh() {
    ReleaseEffects();
    delete[] m_skinned;
}

// Names the nodes besides the roots that PlaceRoots must carry along: the second node of the first
// and last strands, when the class asks for it.
bool CClothObjMesh::ExtraPinned(uint32_t strand, uint32_t node) const {
    return PinsFrontCorners() && node == 1 && (strand == 0 || strand + 1u == m_strands);
}

float CClothObjMesh::EffectiveWeight() const {
    // From this level on the fixed weight replaces m_animWeight whatever its value. Even a weight
    // of 1 then becomes 0.4, and SolveConstraints runs the full solver.
    if (m_set != nullptr && m_set->m_lod >= 3) return 0.4f;
    return m_animWeight;
}

void CClothObjMesh::BeginFrame(const float root[4][4]) {
    if (m_nodes != nullptr && m_model != nullptr && m_model->bones != nullptr) {
        float world[4][4];
        if (m_set != nullptr)
            cloth::Copy(world, m_set->m_world);
        else
            cloth::Identity(world);
        // The limit bounds the writes to m_skin, and the influence loop below uses the same count
        // to skip bones that have no matrix this frame.
        const uint32_t bones = std::min<uint32_t>(m_model->boneCount, kClothMeshMaxSkinBones);
        for (uint32_t b = 0; b < bones; ++b) {
            float m[4][4];
            if (m_model->inverseBind != nullptr)
                cloth::Mul(m, m_model->inverseBind[b], m_model->bones[b]);
            else
                cloth::Copy(m, m_model->bones[b]);
            // Vectors are rows, so the product reads left to right: bind space to bone, bone to
            // model, model to world. The cloth is therefore simulated in world space.
            cloth::Mul(m_skin[b], m, world);
        }
        for (uint32_t i = 0; i < NodeCount(); ++i) {
            cloth_mesh::Vertex& v = m_mesh->vertices[i];
            float m[4][4] = {};
            for (uint32_t k = 0; k < v.influenceCount && k < cloth_mesh::kMaxInfluences; ++k) {
                if (v.bone[k] >= bones) continue;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c) m[r][c] += v.weight[k] * m_skin[v.bone[k]][r][c];
            }
            // The point has to be transformed before the rows are normalised, because it needs the
            // weighted matrix as it was summed. Normalising then removes the shrinking that
            // blended rotations cause, and row 3 becomes the vertex position itself.
            const V4 pos = cloth::TransformPoint(m, cloth::Load(v.rest));
            for (int r = 0; r < 3; ++r) cloth::SetRow(m, r, cloth::Unit3(cloth::Row(m, r)));
            cloth::SetRow(m, 3, pos);
            cloth::Copy(m_skinned[i], m);
            cloth::Store(v.position, pos);
        }
        // Only root vertices get a skinned normal and tangent, turned by the root's own skinned
        // matrix. BuildNodeFrames starts each strand's frames from them.
        for (uint32_t s = 0; s < m_strands; ++s) {
            cloth_mesh::Vertex& v = m_mesh->At(s, 0);
            const float(*m)[4] = m_skinned[s * m_nodesPerStrand];
            cloth::Store(v.normal, cloth::TransformDir(m, cloth::Load(&m_mesh->strandNormals[s * 4])));
            cloth::Store(v.tangent, cloth::TransformDir(m, cloth::Load(&m_mesh->strandTangents[s * 4])));
        }
    }
    // Comes after the skinning so that whatever the base step leads to finds this frame's vertex
    // positions.
    CClothObjChara::BeginFrame(root);
}

void CClothObjMesh::ScaleRestLengths() {
    using namespace cloth_obj_mesh_impl;
    if (m_nodes == nullptr) return;
    // The share of the skinned shape in the rest lengths. With s = 0.8, length scale 1, a rest
    // length of 0.10 and a skinned distance of 0.12, the result is 0.2 * 0.10 + 0.8 * 0.12 =
    // 0.116.
    const float s = std::max(m_shapeShare, EffectiveWeight());
    const uint32_t S = m_strands;
    for (uint32_t st = 0; st < S; ++st) {
        const uint32_t prev = st == 0 ? S - 1 : st - 1, next = st + 1 == S ? 0 : st + 1;
        for (uint32_t n = 0; n < m_nodesPerStrand; ++n) {
            ClothNode& node = *Node(st, n);
            // Roots and pinned nodes keep their plain scaled lengths. Leaving here also keeps n -
            // 1 below from running under 0, since a free node has an index of at least 1.
            if (!IsFree(node)) {
                for (int k = 0; k < 4; ++k) node.scaledRest[k] = node.rest[k] * m_lengthScale;
                continue;
            }
            const V4 p = Pos(m_mesh->At(st, n));
            auto blend = [&](int k, const cloth_mesh::Vertex& other) {
                node.scaledRest[k] = (1 - s) * m_lengthScale * node.rest[k] + s * cloth::Len3(p - Pos(other));
            };
            blend(0, m_mesh->At(st, n - 1));
            blend(1, m_mesh->At(prev, n));
            // Without shear stiffness the diagonals of free nodes are not refreshed and keep their
            // previous values.
            if (m_shearStiffness > 0.0f) {
                blend(2, m_mesh->At(prev, n - 1));
                blend(3, m_mesh->At(next, n - 1));
            }
        }
    }
}

void CClothObjMesh::PullToSkin() {
    using namespace cloth_obj_mesh_impl;
    const float w = EffectiveWeight();
    // A positive weight raises the pull of loose nodes, a negative one weakens that of held nodes.
    // With k = 0.5, w = 0.4 gives 0.5 * 0.4 + 0.5 = 0.7, w = 0 gives 0.5, and w = -0.4 gives 0.5 *
    // 0.6 = 0.3.
    const float a = w > 0.0f ? w : 0.0f, b = w > 0.0f ? 1.0f : w + 1.0f;
    const float limit = m_maxDeviation * m_lengthScale;
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& node = m_nodes[i];
        if (!IsFree(node)) continue;
        const float k = node.skinWeight;
        const float g = std::max(m_minAnimPull, (1 - k) * a + k * b);
        node.pull = g;
        const V4 S = Pos(m_mesh->vertices[i]);
        if (m_maxDeviation > 0.0f) {
            V4 t = cloth::Point(cloth::Load(node.position) * (1 - g) + S * g);
            const float d = cloth::Len3(S - t);
            // Pulls a node that strays too far back onto a sphere around its skinned point: at a
            // distance of 0.5 and a limit of 0.3 the offset is scaled by 0.6. The epsilon keeps
            // the division away from zero.
            if (d > limit && d > kEpsilonLength) t = cloth::Point(S + cloth::Dir(t - S) * (limit / d));
            cloth::Store(node.position, t);
        } else {
            // A deviation limit of zero or less means no freedom at all: the node sits on the skin
            // and loses its motion.
            cloth::Store(node.position, S);
            std::memset(node.velocity, 0, sizeof node.velocity);
        }
    }
}

void CClothObjMesh::SolveConstraints() {
    // At a weight of 1 the pull factor in PullToSkin comes out as 1 for any skin weight, so the
    // nodes follow the skin and the distance constraints are skipped. Clearing the velocities
    // keeps old motion from carrying on once the weight drops.
    if (EffectiveWeight() < 1.0f) {
        CClothObjBase::SolveConstraints();
        return;
    }
    for (uint32_t i = 0; i < NodeCount(); ++i)
        if (IsFree(m_nodes[i])) std::memset(m_nodes[i].velocity, 0, sizeof m_nodes[i].velocity);
}

void CClothObjMesh::PlaceRoots() {
    for (uint32_t s = 0; s < m_strands && m_nodes != nullptr; ++s) {
        for (uint32_t n = 0; n < 2 && n < m_nodesPerStrand; ++n) {
            // Node 1 is placed only where ExtraPinned names it; other second nodes belong to the
            // simulation.
            if (n == 1 && !ExtraPinned(s, n)) continue;
            ClothNode& node = *Node(s, n);
            std::memcpy(node.position, m_mesh->At(s, n).position, sizeof node.position);
            std::memset(node.velocity, 0, sizeof node.velocity);
        }
    }
}

void CClothObjMesh::CollideCapsule(const ClothCapsule& capsule, const float extra[4]) {
    using namespace cloth_obj_mesh_impl;
    const V4 start = cloth::Point(cloth::Load(capsule.start)), axis = cloth::Dir(cloth::Load(capsule.axis));
    const float radius = capsule.start[3];
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& node = m_nodes[i];
        if (!IsFree(node)) continue;
        const V4 p = cloth::Point(cloth::Load(node.position));
        const float t = std::clamp(cloth::Dot3(p - start, axis), 0.0f, std::max(capsule.end[3], 0.0f));
        const V4 q = start + axis * t;
        if (!(cloth::Len3(p - q) < radius)) continue;
        // Push the node out along the line from its skinned reference point, not radially: cast from 2 m
        // out towards the node and stop at the capsule's surface.
        const V4 ref = cloth::Point(Pos(m_mesh->vertices[i]) + cloth::Dir(cloth::Load(extra)));
        // The direction leads from the axis to the skinned side. A node 0.03 past the axis on the
        // far side of a capsule of radius 0.1 is thus brought back through it, to 0.1 on the side
        // where the skin lies. The two fallbacks cover a reference point, and then a node, lying
        // exactly on the axis.
        V4 dir = cloth::Unit3(ref - q);
        if (cloth::Len3(dir) == 0.0f) dir = cloth::Unit3(p - q);
        if (cloth::Len3(dir) == 0.0f) dir = V4{0, 1, 0, 0};
        V4 outside = cloth::Point(q + dir * kCastDistance), inside = p;
        // The bisection needs a start outside the capsule; if 2 m does not get there, the node is
        // left where it is.
        if (!(AxisDistance(capsule, outside) >= radius)) continue;
        // Each round halves the stretch while keeping one end outside and the other inside, so 24
        // rounds narrow 2 m to about 1e-7 m. Storing the outer end guarantees that the node does
        // not finish within the radius.
        for (int it = 0; it < 24; ++it) {
            const V4 mid = cloth::Point((outside + inside) * 0.5f);
            if (AxisDistance(capsule, mid) >= radius)
                outside = mid;
            else
                inside = mid;
        }
        cloth::Store(node.position, outside);
        cloth::Store(node.velocity, cloth::Dir(cloth::Load(node.velocity) * (1.0f - m_friction)));
        std::memcpy(node.frame[3], node.position, 16);
    }
}

void CClothObjMesh::BuildNodeFrames() {
    if (m_nodes == nullptr) return;
    for (uint32_t s = 0; s < m_strands; ++s) {
        const cloth_mesh::Vertex& v = m_mesh->At(s, 0);
        float(*f)[4] = Node(s, 0)->frame;
        const V4 t = cloth::Dir(cloth::Load(v.tangent)), n = cloth::Dir(cloth::Load(v.normal));
        cloth::SetRow(f, 0, t);
        // Rows 0 to 2 are tangent, normal x tangent, and normal; row 3 is the position.
        cloth::SetRow(f, 1, cloth::Cross3(n, t));
        cloth::SetRow(f, 2, n);
        cloth::SetRow(f, 3, cloth::Point(cloth::Load(v.position)));
        for (uint32_t k = 1; k < m_nodesPerStrand; ++k) NodeFrame(Node(s, k)->frame, s, k);
    }
    // A ring wound the other way turns its frames around.
    const V4 across = cloth::Dir(cloth::Load(Node(1, 0)->position) - cloth::Load(Node(0, 0)->position));
    // Negating rows 0 and 2 together is a half turn about row 1, so the frames keep their
    // handedness. Pinned nodes and roots are not turned. Node(1, 0) exists because the constructor
    // demands at least two strands.
    if (!(cloth::Dot3(across, cloth::Row(Node(1, 0)->frame, 0)) > 0.0f)) {
        for (uint32_t i = 0; i < NodeCount(); ++i) {
            if (!IsFree(m_nodes[i])) continue;
            for (int c = 0; c < 4; ++c) {
                m_nodes[i].frame[0][c] = -m_nodes[i].frame[0][c];
                m_nodes[i].frame[2][c] = -m_nodes[i].frame[2][c];
            }
        }
    }
}

void CClothObjMesh::WriteBack() {
    if (m_nodes == nullptr) return;
    BuildNodeFrames();
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        const ClothNode& node = m_nodes[i];
        // Roots and pinned nodes keep the skinned vertex that BeginFrame wrote.
        if (!IsFree(node)) continue;
        cloth_mesh::Vertex& v = m_mesh->vertices[i];
        std::memcpy(v.position, node.position, sizeof v.position);
        std::memcpy(v.normal, node.frame[2], sizeof v.normal);
        std::memcpy(v.tangent, node.frame[0], sizeof v.tangent);
    }
}

CClothObjMeshCyl::CClothObjMeshCyl(const ClothSimParam& param, std::unique_ptr<cloth_mesh::Mesh> mesh)
    : CClothObjMesh(param, std::move(mesh)) {
    m_subSteps = m_subStepsDefault = 2;
    // Turns on the diagonal blending in ScaleRestLengths. The base constructor has already run
    // that method with shear at 0, so free nodes get their scaled diagonals at its next call.
    m_shearStiffness = 1.0f;
    m_friction = 0.05f;
}

CClothObjMeshSuit::CClothObjMeshSuit(const ClothSimParam& param, std::unique_ptr<cloth_mesh::Mesh> mesh)
    : CClothObjMeshCyl(param, std::move(mesh)) {
    // The flag takes these two nodes out of every step that tests IsFree, so their position has to
    // come from PlaceRoots. The nodes flagged here and those named by ExtraPinned must stay the
    // same.
    if (m_nodes != nullptr && m_nodesPerStrand > 1) {
        Node(0, 1)->pinned = 1;
        Node(m_strands - 1u, 1)->pinned = 1;
    }
    // Variant 5 hugs the skin more closely: at length scale 1 a node may stray 0.12 instead of the
    // default 0.3.
    if (m_variant == 5) {
        m_maxDeviation = 0.12f;
        m_windFollow = m_windFollowDefault = 0.02f;
        m_minFollow = 0.3f;
        m_maxLag = 0.2f;
    }
}

void CClothObjMeshSuit::BeginFrame(const float root[4][4]) {
    CClothObjMesh::BeginFrame(root);
    if (m_set != nullptr && m_set->m_owner != nullptr) {
        const int32_t motion = m_set->m_owner->GetCurrentMotion();
        // Set after the base call, so the raised weight counts for the steps that follow it. The
        // rest of the frame then holds the cloth to the skin, except at the detail levels where
        // EffectiveWeight returns its fixed value.
        if (motion >= cloth_obj_mesh_impl::kSuitMotionFirst && motion <= cloth_obj_mesh_impl::kSuitMotionLast)
            m_animWeight = 1.0f;
    }
}

// Returns a copy of the frame last built for the node, or identity when the node does not exist,
// so callers can blend the result without a check.
void CClothObjMeshSuit::FrameOf(float out[4][4], uint32_t strand, uint32_t node) {
    if (m_nodes == nullptr || strand >= m_strands || node >= m_nodesPerStrand) {
        cloth::Identity(out);
        return;
    }
    cloth::Copy(out, Node(strand, node)->frame);
}

void CClothObjMeshSuit::SetBodyBone(uint32_t bone, const float m[4][4]) {
    if (m_linked == nullptr || m_linked->bones == nullptr || bone >= m_linked->boneCount) return;
    // The frames are in the world; the body's palette is in model space, as bone cloth writes it.
    if (m_set != nullptr)
        cloth::Mul(m_linked->bones[bone], m, m_set->m_worldInv);
    else
        cloth::Copy(m_linked->bones[bone], m);
}

void CClothObjMeshSuit::Prepare() {
    // Belongs after WriteBack, because the refresh derives its data from the bones written there.
    if (m_linked != nullptr && m_linked->refresh != nullptr) m_linked->refresh(m_linked->refreshContext);
}

void CClothObjMeshSuit::WriteBack() {
    // Must come first: it builds the frames that WriteBodyBones reads.
    CClothObjMesh::WriteBack();
    if (m_linked == nullptr || m_nodes == nullptr) return;
    if (m_linked->paletteChanged != nullptr) *m_linked->paletteChanged = 1;
    WriteBodyBones();
}

void CClothObjMeshSuit::WriteBodyBones() {
    using namespace cloth_obj_mesh_impl;
    if (m_strands <= kSuitStrand) return;
    float a[4][4], b[4][4], m[4][4];
    FrameOf(a, kSuitStrand, 2);
    FrameOf(b, kSuitStrand, 1);
    // Puts bone 2 at 15% of the way from node 1 to node 2: with heights of 1.0 and 0.8 it ends up
    // at 0.97.
    Blend(m, a, 0.15f, b, 0.85f);
    SetBodyBone(2, m);
    FrameOf(a, kSuitStrand, 4);
    SetBodyBone(3, a);
}

void CClothObjMeshSuitSekimon::WriteBodyBones() {
    if (m_strands <= cloth_obj_mesh_impl::kSuitStrand) return;
    float a[4][4];
    // Uses single frames without blending, and here bone 3 takes the one nearer the root while
    // bone 2 takes the one further down.
    FrameOf(a, cloth_obj_mesh_impl::kSuitStrand, 1);
    SetBodyBone(3, a);
    FrameOf(a, cloth_obj_mesh_impl::kSuitStrand, 4);
    SetBodyBone(2, a);
}

void CClothObjMeshCoatTorigai::WriteBodyBones() {
    using namespace cloth_obj_mesh_impl;
    // Strand 30 is the highest one read below, so at least 31 strands are needed.
    if (m_strands <= 30) return;
    auto side = [&](uint32_t s0, uint32_t s1, uint32_t firstBone) {
        float a[4][4], b[4][4], n1[4][4], n0[4][4], n3[4][4], m[4][4];
        FrameOf(a, s0, 1);
        FrameOf(b, s1, 1);
        // Averaging two neighbouring strands centres the bone between them. The first bone then
        // takes 0.9 of the node 1 average and 0.1 of the root average, which places it slightly
        // above node 1 towards the root.
        Blend(n1, a, 0.5f, b, 0.5f);
        FrameOf(a, s0, 0);
        FrameOf(b, s1, 0);
        Blend(n0, a, 0.5f, b, 0.5f);
        Blend(m, n1, 0.9f, n0, 0.1f);
        SetBodyBone(firstBone, m);
        FrameOf(a, s0, 3);
        FrameOf(b, s1, 3);
        Blend(n3, a, 0.5f, b, 0.5f);
        SetBodyBone(firstBone + 1, n3);
    };
    // Strands 29 and 30 drive bones 2 and 3, strands 0 and 1 drive bones 4 and 5.
    side(29, 30, 2);
    side(0, 1, 4);
}
