/*
 * Turns marker nodes of a rigid stage model into a small cloth grid and feeds the result back as
 * bone matrices. CreateStageCloth measures the model's rest pose and picks the banner or the flag
 * class, whose base constructor signs the object up with CActionCloth. UpdateFrame places the grid
 * on its first call and, every frame, applies wind, pins the roots to the mesh, steps the
 * simulation, builds matrices in m_bones and copies them to the mesh. The order matters, as each
 * stage works on what the earlier ones wrote. The subclasses differ in which nodes they pin and
 * which bones they drive.
 */
#include "src/cloth_stage.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/cloth_action.h"
#include "src/cloth_math.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/stage/stage_action.h"

using cloth::V4;

namespace {
namespace cloth_stage_impl {

constexpr int32_t kStageActionId = 7;
constexpr uint32_t kGolfBones = 6;
constexpr float kBannerRadius = 0.35f;
constexpr float kBannerReachSquared = 4.0f;
constexpr ClothCapsuleDef kBannerCapsule = {13, 10, kBannerRadius, {0, 0, 0, 1}, {0, 0, 0, 1}, -1};

// These two decide which matrices land in ClothPlayerBody. Collide does not look at the bone
// numbers of kBannerCapsule, so both places have to name the same bones.
constexpr uint32_t kBodyStartBone = 13;
constexpr uint32_t kBodyEndBone = 10;

// The player fighter's body: its motion's bones 13 and 10 in the world and the scale of its height row. No
// player, no motion or a skeleton without those bones: no body.
bool DefaultPlayerBody(ClothPlayerBody* out) {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || player->m_motion == nullptr || g_HumanMotionServices.boneMatrices == nullptr) return false;
    uint32_t count = 0;
    const float (*bones)[16] = g_HumanMotionServices.boneMatrices(player->m_motion, &count);
    // Bone 13 is the higher of the two indices, so this one test covers bone 10 as well.
    if (bones == nullptr || count <= kBodyStartBone) return false;
    float world[16];
    player->GetWorldMatrix(world);
    const auto* w = reinterpret_cast<const float(*)[4]>(world);
    cloth::Mul(out->startBone, reinterpret_cast<const float(*)[4]>(bones[kBodyStartBone]), w);
    cloth::Mul(out->endBone, reinterpret_cast<const float(*)[4]>(bones[kBodyEndBone]), w);
    out->position[0] = player->m_position.x;
    out->position[1] = player->m_position.y;
    out->position[2] = player->m_position.z;
    out->position[3] = 1.0f;
    const int32_t row = player->GetDraw()->m_heightClass;
    out->heightScale = row >= 0 && row < kHumanHeightRows ? HumanHeightTable[row].scale[0] : 1.0f;
    return true;
}

// The node of the model with this name, or -1.
int32_t FindNode(const vqd::cgs_model* model, const char* name) {
    if (model == nullptr || model->node_names == nullptr) return -1;
    const vqd::gs_name_key key = vqd::gs_make_name_key(name);
    const int32_t at = vqd::cgs_name_table_find(model->node_names, key);
    return at >= 0 && uint32_t(at) < model->node_count ? at : -1;
}

// Model-space position of a node: its rest transforms chained up to the root.
V4 ModelPosition(const vqd::cgs_model* model, int32_t node) {
    float m[4][4];
    cloth::Identity(m);
    uint32_t guard = 0;
    // Climbs from the node towards the root, multiplying each parent's transform on the right. A
    // negative node turns into a huge unsigned index, so the loop is skipped and the result is the
    // origin.
    for (uint32_t i = uint32_t(node); i < model->node_count && guard < model->node_count; ++guard) {
        const vqd::cgs_model_node& n = model->nodes[i];
        float local[4][4];
        cloth::FromQuatTrans(local, n.vectors[1], n.vectors[0]);
        cloth::Mul(m, m, local);
        // Parents have to come before their children in the array. A parent index that is not
        // lower ends the walk, so a malformed hierarchy can't make it circle.
        if (n.parent == vqd::kNodeNone || n.parent >= i) break;
        i = n.parent;
    }
    return cloth::Point(cloth::Row(m, 3));
}

}  // namespace cloth_stage_impl
}  // namespace

ClothPlayerBodyFn g_clothPlayerBody = cloth_stage_impl::DefaultPlayerBody;

CClothObjStage::CClothObjStage(const ClothSimParam& param, geomRigidMesh* mesh, uint32_t drivenBones)
    : CClothObjBase(param), m_mesh(mesh), m_boneCount(uint16_t(drivenBones)) {
    if (m_boneCount != 0) {
        m_bones = new (std::nothrow) float[m_boneCount][4][4];
        if (m_bones == nullptr) m_boneCount = 0;
        // CommitBones copies the whole array, including entries that WriteBoneMatrices left alone,
        // so every entry needs a valid matrix from the start.
        for (uint32_t i = 0; i < m_boneCount; ++i) cloth::Identity(m_bones[i]);
    }
    if (CActionCloth* action = CActionCloth::Get()) m_registered = action->AddStageCloth(this) ? 1 : 0;
}

CClothObjStage::~CClothObjStage() {
    // The banner's constructor makes the colliders but they are freed here, which is why that
    // class has no destructor of its own.
    delete m_colliders;
    delete[] m_bones;
    if (m_registered != 0)
        if (CActionCloth* action = CActionCloth::Get()) action->RemoveStageCloth(this);
}

void CClothObjStage::MeshWorld(float out[4][4]) const {
    if (m_mesh != nullptr)
        std::memcpy(out, m_mesh->WorldMatrix(), sizeof(float) * 16);
    else
        cloth::Identity(out);
}

// Lays the whole grid out at rest from the given matrix: strands set apart by strandStep, nodes
// hanging below their root. With a spacing of 0.5, node 3 of strand 1 starts at the root point
// plus one step, 1.5 down the mesh's own Y axis.
void CClothObjStage::PlaceAt(const float matrix[4][4]) {
    cloth::Copy(m_root, matrix);
    const V4 rootPoint = cloth::TransformPoint(m_root, cloth::Load(m_param.rootOffset));
    const V4 step = cloth::TransformDir(m_root, cloth::Load(m_param.strandStep));
    const V4 down = cloth::Row(m_root, 1);
    for (uint32_t i = 0; i < NodeCount(); ++i) {
        ClothNode& n = m_nodes[i];
        const V4 p = cloth::Point(rootPoint + step * float(n.strand) - down * (float(n.node) * m_alongSpacing));
        cloth::Store(n.position, p);
        cloth::Store(n.framePosition, p);
    }
    // The floor under the cloth, found once where it is placed.
    const float from[4] = {rootPoint.x, rootPoint.y + 0.15f, rootPoint.z, 1.0f};
    const float to[4] = {from[0], from[1] - 2.0f, from[2], 1.0f};
    float hit[4];
    if (g_clothLineCast != nullptr && g_clothLineCast(from, to, hit)) {
        std::memcpy(m_floor, hit, sizeof m_floor);
        m_floor[1] += m_floorOffset;
    } else {
        std::memcpy(m_floor, to, sizeof m_floor);
    }
}

// Bone n - 1 follows node n of strand 1; node 0 is the root and drives nothing. Strand 1 has to
// exist, hence the test for two strands.
void CClothObjStage::WriteBoneMatrices() {
    if (m_strands < 2 || m_nodes == nullptr) return;
    for (uint32_t n = 1; n < m_nodesPerStrand && n - 1 < m_boneCount; ++n) {
        float f[4][4];
        NodeFrame(f, 1, n);
        for (int c = 0; c < 4; ++c) {
            // Negating rows 0 and 2 together is a half turn about row 1. Negating just one of them
            // would mirror the mesh.
            f[0][c] = -f[0][c];
            f[2][c] = -f[2][c];
        }
        cloth::Copy(m_bones[n - 1], f);
    }
}

void CClothObjStage::CommitBones() {
    if (m_mesh == nullptr) return;
    float (*nodes)[16] = m_mesh->MutableNodeMatrices();
    const uint32_t count = m_mesh->NodeMatrixCount();
    if (nodes == nullptr) return;
    for (uint32_t i = 0; i < m_boneCount && i + 1 < count; ++i) std::memcpy(nodes[i + 1], m_bones[i], sizeof(float) * 16);
    m_mesh->OnBonesChanged();
}

void CClothObjStage::UpdateFrame() {
    // Placement waits for the first update so that it uses the mesh's world matrix of that moment,
    // not the one at construction.
    if (m_placed == 0) {
        float world[4][4];
        MeshWorld(world);
        PlaceAt(world);
        m_placed = 1;
    }
    float wind[4] = {0, 0, 0, 0};
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(cloth_stage_impl::kStageActionId));
    if (stage != nullptr && stage->wind != nullptr) {
        const float s = stage->wind->GetPower() * m_subStepTime * m_gravityMultiplier;
        for (int i = 0; i < 3; ++i) wind[i] = stage->wind->GetDirection()[i] * s;
    }
    ApplyWind(wind);
    // Comes after the wind because the flag and banner versions zero the velocity of the nodes
    // they hold, which wipes out any push the wind gave them before Step runs.
    PlaceRoots();
    Step();
    WriteBoneMatrices();
    CommitBones();
}

// ---------------------------------------------------------------- golf flag

CClothObjStageFlagGolf::CClothObjStageFlagGolf(const ClothSimParam& param, geomRigidMesh* mesh, uint16_t c,
                                               uint16_t r)
    : CClothObjStageFlag(param, mesh, cloth_stage_impl::kGolfBones) {
    m_boneList = new (std::nothrow) uint16_t[cloth_stage_impl::kGolfBones];
    if (m_boneList != nullptr) {
        // Entries 0 to 2 are the c node and the two after it, 3 to 5 the same for r. With c = 4
        // and r = 9 the list is 4, 5, 6, 9, 10, 11. WriteBoneMatrices fills m_bones in this order.
        const uint16_t list[cloth_stage_impl::kGolfBones] = {c, uint16_t(c + 1), uint16_t(c + 2),
                                                             r, uint16_t(r + 1), uint16_t(r + 2)};
        std::memcpy(m_boneList, list, sizeof list);
    }
    m_shearStiffness = 0.5f;
    m_structMode = 1;
    m_crossMode = 0;
    m_shearMode = 0;
}

CClothObjStageFlagGolf::~CClothObjStageFlagGolf() { delete[] m_boneList; }

void CClothObjStageFlagGolf::PlaceRoots() {
    MeshWorld(m_root);
    const V4 rootPoint = cloth::TransformPoint(m_root, cloth::Load(m_param.rootOffset));
    const V4 step = cloth::TransformDir(m_root, cloth::Load(m_param.strandStep));
    for (uint32_t s = 0; s < m_strands && m_nodes != nullptr; ++s) {
        ClothNode& n = *Node(s, 0);
        cloth::Store(n.position, cloth::Point(rootPoint + step * float(s)));
        std::memset(n.velocity, 0, sizeof n.velocity);
    }
}

void CClothObjStageFlagGolf::WriteBoneMatrices() {
    if (m_nodes == nullptr || m_nodesPerStrand < 3) return;
    // Tests the higher of the two indices written for the strand. With 3 strands and 6 bones,
    // strand 2 writes entries 2 and 5.
    for (uint32_t s = 0; s < m_strands && m_strands + s < m_boneCount; ++s) {
        for (uint32_t k = 0; k < 2; ++k) {
            float f[4][4];
            NodeFrame(f, s, 1 + k);
            const V4 r0 = cloth::Row(f, 0), r1 = cloth::Row(f, 1);
            // A quarter turn about row 2. r0 and r1 are copies, because the first SetRow
            // overwrites the row that the second one needs.
            cloth::SetRow(f, 0, r1);
            cloth::SetRow(f, 1, r0 * -1.0f);
            cloth::Copy(m_bones[k == 0 ? s : m_strands + s], f);
        }
    }
}

void CClothObjStageFlagGolf::CommitBones() {
    if (m_mesh == nullptr || m_boneList == nullptr) return;
    float (*nodes)[16] = m_mesh->MutableNodeMatrices();
    const uint32_t count = m_mesh->NodeMatrixCount();
    if (nodes == nullptr) return;
    for (uint32_t i = 0; i < m_boneCount; ++i)
        if (m_boneList[i] < count) std::memcpy(nodes[m_boneList[i]], m_bones[i], sizeof(float) * 16);
    m_mesh->OnBonesChanged();
}

// ---------------------------------------------------------------- banner

CClothObjStageFlagNobori::CClothObjStageFlagNobori(const ClothSimParam& param, geomRigidMesh* mesh, uint32_t modelBones)
    : CClothObjStageFlag(param, mesh, modelBones > 0 ? modelBones - 1 : 0) {
    m_structMode = 1;
    m_crossMode = 1;
    // Strand 0 is the edge held along the pole, so its lower nodes are pinned and PlaceRoots moves
    // them; strand 1 hangs free below its root.
    for (uint32_t n = 1; n < m_nodesPerStrand && m_nodes != nullptr; ++n) Node(0, n)->pinned = 1;
    m_colliders = new (std::nothrow) CClothColiCap(1);
    if (m_colliders != nullptr && m_colliders->m_count == 1) {
        const ClothCapsuleDef& d = cloth_stage_impl::kBannerCapsule;
        CClothColiCap::Def& def = m_colliders->m_defs[0];
        def.radius = d.radius;
        std::memcpy(def.startOffset, d.startOffset, sizeof def.startOffset);
        std::memcpy(def.endOffset, d.endOffset, sizeof def.endOffset);
        def.spare = d.spare;
        m_colliders->m_states[0].startBone = d.startBone;
        m_colliders->m_states[0].endBone = d.endBone;
    }
}

void CClothObjStageFlagNobori::PlaceRoots() {
    MeshWorld(m_root);
    if (m_nodes == nullptr || m_strands < 2) return;
    const V4 rootPoint = cloth::TransformPoint(m_root, cloth::Load(m_param.rootOffset));
    const V4 step = cloth::TransformDir(m_root, cloth::Load(m_param.strandStep));
    const V4 down = cloth::Row(m_root, 1);
    auto place = [](ClothNode& n, const V4& p) {
        cloth::Store(n.position, cloth::Point(p));
        std::memset(n.velocity, 0, sizeof n.velocity);
    };
    place(*Node(0, 0), rootPoint);
    place(*Node(1, 0), rootPoint + step);
    for (uint32_t n = 1; n < m_nodesPerStrand; ++n) place(*Node(0, n), rootPoint - down * (float(n) * m_alongSpacing));
}

void CClothObjStageFlagNobori::Collide() {
    CClothObjBase::Collide();
    ClothPlayerBody body;
    if (m_mesh == nullptr || m_colliders == nullptr || g_clothPlayerBody == nullptr || !g_clothPlayerBody(&body)) return;
    const V4 here = cloth::Row(m_mesh->WorldMatrix(), 3);
    const V4 d = cloth::Dir(here - cloth::Load(body.position));
    // Written as a negated less-than so that a NaN distance is rejected too. A player 1.5 units
    // away gives 2.25 and collides; at exactly 2 units nothing happens.
    if (!(cloth::Dot3(d, d) < cloth_stage_impl::kBannerReachSquared)) return;
    const CClothColiCap::Def& def = m_colliders->m_defs[0];
    const V4 start = cloth::TransformPoint(body.startBone, cloth::Load(def.startOffset));
    const V4 end = cloth::TransformPoint(body.endBone, cloth::Load(def.endOffset));
    ClothCapsule& cap = m_colliders->m_capsules[0];
    cloth::Store(cap.start, start);
    // The fourth component carries the radius here and the length in cap.end, so each is written
    // after the Store of its point. A height scale of 1.1 makes the radius 0.385.
    cap.start[3] = cloth_stage_impl::kBannerRadius * body.heightScale;
    cloth::Store(cap.axis, cloth::Unit3(end - start));
    cloth::Store(cap.end, end);
    cap.end[3] = cloth::Len3(end - start);
    const float none[4] = {0, 0, 0, 0};
    CollideCapsule(cap, none);
}

CClothObjStage* CreateStageCloth(geomRigidMesh* mesh) {
    using namespace cloth_stage_impl;
    const vqd::cgs_model* model = mesh != nullptr ? mesh->m_model : nullptr;
    if (model == nullptr) return nullptr;
    const int32_t p1 = FindNode(model, "point01");
    if (p1 >= 0) {
        const int32_t p2 = FindNode(model, "point02");
        const V4 a = ModelPosition(model, p1), b = p2 >= 0 ? ModelPosition(model, p2) : a;
        ClothSimParam h;
        h.strands = 2;
        h.nodes = 5;
        h.crossSpacing = std::fabs(a.x);
        h.alongSpacing = (a - b).y;
        // point01 is node 1 of the cloth, so the root lies one spacing above it. With point01 at
        // height 3 and point02 at 2.5, the spacing is 0.5 and the root is at 3.5.
        const V4 root = a * 2.0f - b;
        const float offset[4] = {0, root.y, root.z, 1};
        std::memcpy(h.rootOffset, offset, sizeof offset);
        // The sign of a.x is kept here, so the banner hangs on the side where its model has it,
        // while crossSpacing is the bare length.
        const float step[4] = {a.x, 0, 0, 0};
        std::memcpy(h.strandStep, step, sizeof step);
        return new (std::nothrow) CClothObjStageFlagNobori(h, mesh, model->node_count);
    }
    const int32_t c1 = FindNode(model, "point_c1");
    if (c1 < 0) return nullptr;
    const int32_t c2 = FindNode(model, "point_c2"), r1 = FindNode(model, "point_r1");
    if (c2 < 0 || r1 < 0) return nullptr;
    // The flag drives three bones after each of the two named ones.
    if (uint32_t(c1) + 2 >= model->node_count || uint32_t(r1) + 2 >= model->node_count) return nullptr;
    const V4 c = ModelPosition(model, c1), cc = ModelPosition(model, c2), r = ModelPosition(model, r1);
    ClothSimParam h;
    h.strands = 3;
    h.nodes = 3;
    h.crossSpacing = cloth::Len3(c - cc);
    h.alongSpacing = cloth::Len3(c - r);
    const float offset[4] = {0, c.y, c.z, 1};
    std::memcpy(h.rootOffset, offset, sizeof offset);
    const float step[4] = {0, -h.crossSpacing, 0, 0};
    std::memcpy(h.strandStep, step, sizeof step);
    return new (std::nothrow) CClothObjStageFlagGolf(h, mesh, uint16_t(c1), uint16_t(r1));
}
