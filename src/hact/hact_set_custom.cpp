#include "src/hact/hact_set_custom.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/collision/collision_matrix.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "src/file/file_mesh.h"
#include "src/entity/model_meshes.h"
#include "src/hact/hact_play_data.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/kind_resource.h"
#include "src/scene/shadow_map.h"
#include "src/scene/water.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"

namespace {
namespace hact_set_custom {

constexpr int32_t kKinds[4] = {kHActElemObjectMotion, kHActElemShow, kHActElemHide, kHActElemEffect};
constexpr int32_t kTemp = 12;
constexpr uint32_t kNodeNameField = 32;
constexpr uint32_t kNodeNameBytes = 256;
constexpr uint32_t kAllGroups = 0xFFFFFFFFu;

int32_t NodeI32(const uint8_t* node, uint32_t at) {
    int32_t v;
    std::memcpy(&v, node + at, 4);
    return v;
}

float* IdentityMatrices(uint32_t count) {
    vqd::heap_push_category(kTemp, 0);
    float* m = new float[size_t(count) * 16]();
    vqd::heap_pop_category();
    for (uint32_t i = 0; i < count; ++i) m[i * 16] = m[i * 16 + 5] = m[i * 16 + 10] = m[i * 16 + 15] = 1.0f;
    return m;
}

// out = a x b for affine row-vector matrices (3x3 parts multiplied, translations added).
void MulAffine(float* out, const float* a, const float* b) {
    float r[16];
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) r[i * 4 + c] = a[i * 4] * b[c] + a[i * 4 + 1] * b[4 + c] + a[i * 4 + 2] * b[8 + c];
    for (int c = 0; c < 3; ++c) r[12 + c] = a[12] * b[c] + a[13] * b[4 + c] + a[14] * b[8 + c] + b[12 + c];
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof r);
}

void AddGroup(HActCustomObjPassPlan* plan, uint32_t mask) {
    if (plan->groupCount < 4) plan->groups[plan->groupCount++] = mask;
}

// The draw-parameter word that carries the ripple value of an object drawn on the water.
constexpr uint32_t kRippleParamWord = 3;

// The material layer each lit mesh group draws in.
struct MaterialLayer {
    uint32_t groups;
    uint32_t layer;
};
constexpr MaterialLayer kMaterialLayers[4] = {{0x11, 0}, {0x22, 1}, {0x44, 3}, {0x88, 2}};

// The glare pass's section groups with their pipeline states.
constexpr const StageDrawGroup* kGlareGroups[4] = {&kStageGroupOpaqueGlare, &kStageGroupTranslGlare,
                                                   &kStageGroupLayerGlareA, &kStageGroupLayerGlareB};

// Draws the meshes whose group flags share a bit with the mask (every mesh for the all-groups mask) with a
// palette of `count` node matrices.
uint32_t DrawGroups(const vqd::cgs_model* model, const float* palette, uint32_t count, uint32_t mask) {
    RigidModelDraw request;
    request.model = model;
    request.palette = reinterpret_cast<const float (*)[16]>(palette);
    request.paletteCount = count;
    request.blendBits = mask == kAllGroups ? 0 : mask;
    return DrawRigidModel(request);
}

// A point of a row-vector affine matrix.
void TransformPoint(const float* m, const float* p, float* out) {
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// The set's world matrix with the scale taken out of its three axes.
void Unscaled(const float* world, float* out) {
    std::memcpy(out, world, 16 * sizeof(float));
    for (int i = 0; i < 3; ++i) {
        const float len = std::sqrt(out[i * 4] * out[i * 4] + out[i * 4 + 1] * out[i * 4 + 1] + out[i * 4 + 2] * out[i * 4 + 2]);
        if (len > 0.0f)
            for (int c = 0; c < 3; ++c) out[i * 4 + c] /= len;
    }
}

// The rotation quaternion (x, y, z, w) of a row-vector matrix, its axes unscaled first.
void RotationOf(const float* m, float* q) {
    float u[16];
    Unscaled(m, u);
    const ct::vec4 rows[3] = {{u[0], u[1], u[2], 0.0f}, {u[4], u[5], u[6], 0.0f}, {u[8], u[9], u[10], 0.0f}};
    const ct::vec4 r = QuatFromMatrix(rows);
    q[0] = r.x;
    q[1] = r.y;
    q[2] = r.z;
    q[3] = r.w;
}

// A model is skinned when its meshes draw through palette lists.
bool IsSkinned(const vqd::cgs_model* model) { return model->bone_remap != nullptr && model->bone_remap_count > 0; }

// Pushes a copy of the matrix-stack top for the length of a draw; pops it again.
class StackCopy {
public:
    StackCopy() : m_stack(vqd::cgs_thread_matrix_stack()) { m_pushed = m_stack != nullptr && m_stack->push(); }
    ~StackCopy() {
        if (m_pushed) m_stack->pop();
    }
    StackCopy(const StackCopy&) = delete;
    StackCopy& operator=(const StackCopy&) = delete;
    // Replaces the pushed copy (never the caller's matrix) with the given one.
    void Load(const float* matrix) {
        if (m_pushed) m_stack->load(matrix);
    }

private:
    vqd::cmm_matrix_stack* m_stack;
    bool m_pushed = false;
};

}  // namespace hact_set_custom
}  // namespace

bool HActKindNameFromNodeName(const uint8_t* nameField, char out[260]) {
    out[0] = '\0';
    if (nameField == nullptr) return false;
    // The field is 256 bytes: a name without a terminator inside it is refused, never read past.
    const void* end = std::memchr(nameField, 0, hact_set_custom::kNodeNameBytes);
    if (end == nullptr) return false;
    const size_t length = size_t(static_cast<const uint8_t*>(end) - nameField);
    std::memcpy(out, nameField, length + 1);
    char* mark = std::strchr(out, '#');
    if (mark == nullptr) return false;
    *mark = '\0';
    return true;
}

// ---- custom weapon

CHActCustomArmsSet::CHActCustomArmsSet() : HActDrawObjectBase(4, hact_set_custom::kKinds) {}

CHActCustomArmsSet::~CHActCustomArmsSet() { ReleaseAll(); }

HActElementBase* CHActCustomArmsSet::CreateElement(int32_t type, const uint8_t* record) {
    // A bone motion here would have no model to animate: such records are left out.
    if (type == kHActElemObjectMotion) return nullptr;
    return HActDrawObjectBase::CreateElement(type, record);
}

void CHActCustomArmsSet::SetArchiveNo(int32_t) { RequestKindFromNodeName(); }

void CHActCustomArmsSet::RequestKindFromNodeName() {
    if (GetNode() == nullptr) return;
    char name[260];
    if (HActKindNameFromNodeName(GetNode() + hact_set_custom::kNodeNameField, name) && name[0] != '\0') RequestKind(name);
}

void CHActCustomArmsSet::RequestKind(const char* name) {
    if (m_requested != 0 || name == nullptr) return;
    MakeUpperNameKey16(name, m_kindKey);
    m_requested = 1;
    RequestReactiveObjectResource(m_kindKey, 0);
}

CMesh* CHActCustomArmsSet::GetKindResource() const {
    return m_requested != 0 ? GetReactiveObjectResource(m_kindKey) : nullptr;
}

const void* CHActCustomArmsSet::GetModel() const {
    const CMesh* r = GetKindResource();
    return r != nullptr ? r->model : nullptr;
}

bool CHActCustomArmsSet::IsReady() const {
    if (m_requested == 0 || GetReactiveObjectKindIndex(m_kindKey) < 0) return true;
    return IsKindReady();
}

bool CHActCustomArmsSet::IsKindReady() const {
    return m_requested != 0 && IsReactiveObjectResourceReady(m_kindKey) == kReactiveResourceReady;
}

void CHActCustomArmsSet::ReleaseKind() {
    if (m_requested == 0) return;
    ReleaseReactiveObjectResource(m_kindKey, 0, 0);
    m_requested = 0;
}

void CHActCustomArmsSet::ReleaseAll() {
    delete[] m_baseMatrices;
    delete[] m_nodeMatrices;
    m_baseMatrices = m_nodeMatrices = nullptr;
    m_matrixCount = 0;
    ReleaseKind();
}

void CHActCustomArmsSet::Setup() {
    // The play data attaches the set once before the kind is requested and again at the start of play, once
    // the kind is ready: a kind that is not ready gets no matrices, and a second attach replaces the first's.
    delete[] m_baseMatrices;
    delete[] m_nodeMatrices;
    m_baseMatrices = m_nodeMatrices = nullptr;
    m_matrixCount = 0;
    const CMesh* r = IsKindReady() ? GetKindResource() : nullptr;
    if (r != nullptr && r->model != nullptr && r->model->node_count > 0) {
        m_matrixCount = r->model->node_count;
        m_baseMatrices = hact_set_custom::IdentityMatrices(m_matrixCount);
        m_nodeMatrices = hact_set_custom::IdentityMatrices(m_matrixCount);
    }
    HActDrawObjectBase::Setup();
}

void CHActCustomArmsSet::Update() {
    HActDrawObjectBase::Update();
    const CMesh* r = GetKindResource();
    if (m_requested == 0 || r == nullptr || r->model == nullptr || m_baseMatrices == nullptr) return;
    hact_set_custom::StackCopy copy;
    copy.Load(m_world);
    vqd::gs_model_calc_node_world_range(static_cast<const vqd::cgs_model*>(r->model), 0, m_matrixCount,
                                        reinterpret_cast<vqd::gs_matrix44*>(m_baseMatrices));
}

void CHActCustomArmsSet::Draw(int32_t pass) {
    namespace hsc = hact_set_custom;
    const CMesh* r = GetKindResource();
    if (m_drawEnabled == 0 || m_requested == 0 || r == nullptr || r->model == nullptr || m_baseMatrices == nullptr) return;
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr || pass != 10) return;
    const auto* model = static_cast<const vqd::cgs_model*>(r->model);
    // The draw pass walks no nodes: the weapon is drawn from its node's matrix as the last update walk left it.
    hsc::StackCopy copy;
    copy.Load(m_world);
    vqd::gs_set_world_from_stack();
    // The model's nodes against the node's matrix, then their palette; never more nodes than the arrays hold.
    auto* base = reinterpret_cast<vqd::gs_matrix44*>(m_baseMatrices);
    auto* nodes = reinterpret_cast<vqd::gs_matrix44*>(m_nodeMatrices);
    vqd::gs_model_calc_node_world_range(model, 0, m_matrixCount, base);
    vqd::gs_model_calc_node_range(model, 0, m_matrixCount, nodes, base);
    const bool lit = vqd::gs_lighting_enabled();
    if (lit) {
        lights->BindStageDirLight();
        lights->BindStageLightsAt(&m_baseMatrices[12]);
    }
    lights->PushLightState();
    hsc::DrawGroups(model, m_nodeMatrices, m_matrixCount, 0x11);
    lights->PopLightState();
    if (lit) lights->UnbindStageLights();
}

// ---- custom object

HActCustomObjOptions ReadHActCustomObjOptions(const uint8_t* node) {
    namespace hsc = hact_set_custom;
    HActCustomObjOptions o;
    if (node == nullptr) return o;
    o.shadowMode = hsc::NodeI32(node, 32);
    o.lightParameter = hsc::NodeI32(node, 36);
    o.keepLight = hsc::NodeI32(node, 40);
    o.group6 = hsc::NodeI32(node, 44);
    o.ripple = hsc::NodeI32(node, 48);
    o.rippleValue = hsc::NodeI32(node, 52);
    o.invertedWord56 = hsc::NodeI32(node, 56) == 0 ? 1 : 0;
    o.lightState = hsc::NodeI32(node, 60) != 0 ? 1 : 0;
    o.blend = hsc::NodeI32(node, 64) != 0 ? 1 : 0;
    if (o.blend != 0) o.keepLight = 0;
    o.word68 = hsc::NodeI32(node, 68);
    o.boxBounds = hsc::NodeI32(node, 72);
    o.skipPass4 = hsc::NodeI32(node, 76);
    return o;
}

HActCustomObjPassPlan PlanHActCustomObjPass(int32_t pass, const HActCustomObjOptions& options) {
    namespace hsc = hact_set_custom;
    HActCustomObjPassPlan plan;
    switch (pass) {
    case 1:
        plan.computeMatrices = true;
        if (options.shadowMode != 0) plan.shadowMap = options.shadowMode == 2 ? 2 : 1;
        break;
    case 2:
        if (options.shadowMode == 1) hsc::AddGroup(&plan, hsc::kAllGroups);
        break;
    case 3:
        if (options.shadowMode == 2) hsc::AddGroup(&plan, hsc::kAllGroups);
        break;
    case 4:
        if (options.skipPass4 == 0) {
            hsc::AddGroup(&plan, 0x1);
            hsc::AddGroup(&plan, 0x10);
            hsc::AddGroup(&plan, 0x20);
            hsc::AddGroup(&plan, 0x2);
        }
        break;
    case 6:
        if (options.group6 != 0) {
            hsc::AddGroup(&plan, 0x11);
            hsc::AddGroup(&plan, 0xEE);
        }
        break;
    case 10:
        plan.lit = true;
        hsc::AddGroup(&plan, 0x11);
        break;
    case 12:
        plan.lit = true;
        hsc::AddGroup(&plan, 0xEE);
        break;
    case 13:
        plan.lit = true;
        hsc::AddGroup(&plan, 0xFF00);
        break;
    default:
        break;
    }
    return plan;
}

bool HActPlaceAtBone(int32_t bone, const float base[16], const float* matrices, uint32_t count, int32_t mode) {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr || matrices == nullptr || bone < 0 || uint32_t(bone) >= count)
        return false;
    const float* m = matrices + size_t(bone) * 16;
    if (mode == 0) {
        if (base == nullptr) return false;
        // Row-vector convention: a point of the bone goes through the bone's matrix, then the base.
        hact_set_custom::MulAffine(stack->top, m, base);
    } else {
        std::memcpy(stack->top, m, 16 * sizeof(float));
    }
    return true;
}

CHActCustomObjSet::CHActCustomObjSet() : HActDrawObjectBase(4, hact_set_custom::kKinds) {}

CHActCustomObjSet::~CHActCustomObjSet() { FreeModel(); }

void CHActCustomObjSet::FreeModel() {
    if (m_kindKey != nullptr) {
        ReleaseReactiveObjectResource(m_kindKey, 0, 0);
        delete[] m_kindKey;
        m_kindKey = nullptr;
    }
    delete[] m_skin;
    delete[] m_pose;
    m_skin = m_pose = nullptr;
    m_matrixCount = 0;
    delete m_meshFile;
    m_meshFile = nullptr;
}

HActElementBase* CHActCustomObjSet::CreateElement(int32_t type, const uint8_t* record) {
    if (type == kHActElemObjectMotion) {
        auto* motion = new CHActCustomObjMotionSet(this);
        Bind(motion, GetPlayData(), GetNode(), record);
        return motion;
    }
    return HActDrawObjectBase::CreateElement(type, record);
}

bool CHActCustomObjSet::BuildMeshPath(char* buffer, uint32_t size) const {
    buffer[0] = '\0';
    if (GetPlayData() == nullptr || GetNode() == nullptr) return false;
    const char* name = GetPlayData()->GetTev().Text(GetNode() + 12);
    if (name == nullptr) return false;
    const int n = std::snprintf(buffer, size, "data/hact/hact_all/%04d/%s", GetPlayData()->GetArchiveNo(), name);
    if (n < 0 || uint32_t(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

void CHActCustomObjSet::Setup() {
    m_options = ReadHActCustomObjOptions(GetNode());
    FreeModel();
    const HActTevView* tev = GetPlayData() != nullptr ? &GetPlayData()->GetTev() : nullptr;
    const char* kind = tev != nullptr && GetNode() != nullptr ? tev->Text(GetNode() + 16) : nullptr;
    const char* mesh = tev != nullptr && GetNode() != nullptr ? tev->Text(GetNode() + 12) : nullptr;
    if (kind != nullptr && kind[0] != '\0') {
        vqd::heap_push_category(hact_set_custom::kTemp, 0);
        m_kindKey = new uint8_t[16];
        vqd::heap_pop_category();
        MakeUpperNameKey16(kind, m_kindKey);
        RequestReactiveObjectResource(m_kindKey, 0);
    } else if (mesh != nullptr && mesh[0] != '\0') {
        char path[260];
        if (BuildMeshPath(path, sizeof path)) {
            vqd::heap_push_category(hact_set_custom::kTemp, 0);
            m_meshFile = new CFileMeshT<CMesh>(path, hact_set_custom::kTemp, 0, nullptr, 1, 0, 1, 1, 16, nullptr);
            vqd::heap_pop_category();
            m_meshFile->WaitLoaded();
        }
    }
    HActDrawObjectBase::Setup();
}

CMesh* CHActCustomObjSet::GetKindResource() const {
    return m_kindKey != nullptr ? GetReactiveObjectResource(m_kindKey) : nullptr;
}

HActSetModel CHActCustomObjSet::GetObjectModel() const {
    HActSetModel m;
    if (const CMesh* r = GetKindResource(); r != nullptr && r->model != nullptr &&
                                            IsReactiveObjectResourceReady(m_kindKey) == kReactiveResourceReady) {
        m.model = r->model;
        m.nodeCount = r->model->node_count;
    } else if (m_meshFile != nullptr && m_meshFile->GetMesh() != nullptr && m_meshFile->GetMesh()->model != nullptr) {
        m.model = m_meshFile->GetMesh()->model;
        m.nodeCount = m_meshFile->GetMesh()->model->node_count;
    }
    return m;
}

bool CHActCustomObjSet::IsModelReady() const {
    // A set that can never have a model (a kind the world-object table does not know or that has no model, a
    // mesh file that failed, a node naming neither) answers ready: waiting for it would hold the heat action
    // for good. Such a set poses and draws nothing.
    if (m_kindKey != nullptr) {
        // Until the world-object layer has its table every kind answers unknown: wait for it.
        if (!IsReactiveObjectLayerReady()) return false;
        const int32_t status = IsReactiveObjectResourceReady(m_kindKey);
        return status == kReactiveResourceReady || status == kReactiveKindUnknown || status == kReactiveKindWithoutModel;
    }
    if (m_meshFile == nullptr) return true;
    return m_meshFile->IsLoaded() || m_meshFile->result == 0;
}

void CHActCustomObjSet::ModelReady() {
    const HActSetModel model = GetObjectModel();
    // A node that names neither a kind nor a mesh (or whose model failed) has nothing to pose.
    if (model.model == nullptr || model.nodeCount == 0) return;
    delete[] m_skin;
    delete[] m_pose;
    m_matrixCount = model.nodeCount;
    m_skin = hact_set_custom::IdentityMatrices(m_matrixCount);
    m_pose = hact_set_custom::IdentityMatrices(m_matrixCount);
    // The pose starts as the model's rest pose: its nodes walked against an identity.
    if (vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack(); stack != nullptr && stack->push()) {
        stack->load_identity();
        vqd::gs_model_calc_node_world_range(static_cast<const vqd::cgs_model*>(model.model), 0, m_matrixCount,
                                            reinterpret_cast<vqd::gs_matrix44*>(m_pose));
        stack->pop();
    }
    for (uint32_t i = 0; i < GetElementCount(); ++i)
        if (HActElementBase* e = GetElement(i)) e->OnModelReady();
}

void CHActCustomObjSet::Update() {
    HActDrawObjectBase::Update();
    if (m_skin == nullptr || m_pose == nullptr) return;
    for (uint32_t i = 0; i < m_matrixCount; ++i) hact_set_custom::MulAffine(m_skin + i * 16, m_pose + i * 16, m_world);
    m_skinIsPalette = false;
}

void CHActCustomObjSet::AddShadowBounds(const void* modelData, int32_t map) const {
    namespace hsc = hact_set_custom;
    const auto* model = static_cast<const vqd::cgs_model*>(modelData);
    const uint32_t mask = uint32_t(map);
    auto add = [&](const float* centre, const float* half, const float* rotation) {
        if (m_options.boxBounds != 0) CShadowMap::AddCasterBoundsOriented(centre, half, rotation, mask);
        else CShadowMap::AddCasterBounds(centre, half, mask);
    };
    if (!hsc::IsSkinned(model)) {
        // One bound per mesh: its own box carried by its node's world matrix. A model that keeps no boxes
        // per mesh falls back to its own bound below.
        bool any = false;
        const uint32_t meshes = ModelMeshCount(model);
        for (uint32_t i = 0; i < meshes; ++i) {
            ModelMeshBox box;
            if (!ModelMeshBounds(model, i, &box) || box.node >= m_matrixCount) continue;
            const float* node = m_skin + size_t(box.node) * 16;
            float centre[4];
            hsc::TransformPoint(node, box.centre, centre);
            centre[3] = box.centre[3];
            float rotation[4];
            hsc::RotationOf(node, rotation);
            const float radius = box.centre[3];
            const float sphere[4] = {radius, radius, radius, 0.0f};
            add(centre, m_options.boxBounds != 0 ? box.halfExtents : sphere, rotation);
            any = true;
        }
        if (any) return;
    }
    // A skinned model: one bound, the model's, placed by the root transform.
    float root[16];
    RootTransform(root);
    float centre[4];
    hsc::TransformPoint(root, model->bounds[0], centre);
    centre[3] = model->bounds[0][3];
    float rotation[4];
    hsc::RotationOf(root, rotation);
    const float radius = model->bounds[0][3];
    const float sphere[4] = {radius, radius, radius, 0.0f};
    add(centre, m_options.boxBounds != 0 ? model->bounds[1] : sphere, rotation);
}

void CHActCustomObjSet::RootTransform(float* out) const {
    float unscaled[16];
    hact_set_custom::Unscaled(m_world, unscaled);
    hact_set_custom::MulAffine(out, m_pose, unscaled);
}

void CHActCustomObjSet::MakePalette(const void* modelData) {
    if (m_skinIsPalette) return;
    // Each node's pose in the world, turned into the palette the mesh draws read (in place: each node's
    // input is read before its output is written).
    vqd::gs_model_calc_node_range_base(static_cast<const vqd::cgs_model*>(modelData), 0, m_matrixCount, m_world,
                                       reinterpret_cast<vqd::gs_matrix44*>(m_skin),
                                       reinterpret_cast<const vqd::gs_matrix44*>(m_pose));
    m_skinIsPalette = true;
}

void CHActCustomObjSet::DrawLit(const void* modelData, int32_t pass, uint32_t groups, CActLightManager* lights) {
    namespace hsc = hact_set_custom;
    const auto* model = static_cast<const vqd::cgs_model*>(modelData);
    // The object takes no shadow unless it keeps the light it is given: the thread's shadow-receive value
    // (and its render-state bit) is off for the draw and comes back afterwards.
    const int32_t savedReceive = m_options.keepLight == 0 ? StageSetShadowReceive(0) : 0;
    vqd::render_context* context = vqd::gs_current_render_context();
    if (m_options.ripple != 0 && CRippleManager::Get() != nullptr) {
        CRippleManager::BindHeightTexture();
        if (context != nullptr) {
            context->draw_params[hsc::kRippleParamWord] = uint32_t(m_options.rippleValue);
            context->dirty |= uint64_t{1} << vqd::kDirtyDrawParams;
        }
    }
    float root[16];
    RootTransform(root);
    // A node with a light parameter is lit as the characters are, any other as the stage; the glare pass
    // always takes the stage's lights.
    const bool chara = m_options.lightParameter != 0 && pass != 13;
    const bool lit = vqd::gs_lighting_enabled();
    if (lit) {
        if (chara) {
            lights->BindCharaDirLight();
            lights->BindCharaLightsAt(&root[12]);
        } else {
            lights->BindStageDirLight();
            lights->BindStageLightsAt(&root[12]);
        }
    }
    lights->PushLightState();
    const int32_t mode = m_options.lightState != 0 ? lights->SetLightStateMode(0) : 0;
    const uint32_t depth = vqd::gs_get_depth_mode();
    if (pass == 13) {
        // The glare groups, each section group in its own pipeline state.
        for (const StageDrawGroup* g : hsc::kGlareGroups) {
            if ((g->nodeBits & groups) == 0) continue;
            vqd::gs_set_blend_mode(g->blend);
            vqd::gs_set_depth_mode(uint32_t(g->depth));
            hsc::DrawGroups(model, m_skin, m_matrixCount, g->nodeBits & groups);
        }
        vqd::gs_set_blend_mode(m_options.blend);
    } else {
        // Each group of the mask in its material layer.
        for (const hsc::MaterialLayer& layer : hsc::kMaterialLayers) {
            if ((layer.groups & groups) == 0) continue;
            vqd::gs_set_depth_mode(layer.layer);
            hsc::DrawGroups(model, m_skin, m_matrixCount, layer.groups & groups);
        }
    }
    vqd::gs_set_depth_mode(depth);
    if (m_options.lightState != 0) lights->SetLightStateMode(mode);
    lights->PopLightState();
    if (lit) {
        if (chara) lights->UnbindCharaLights();
        else lights->UnbindStageLights();
    }
    if (m_options.keepLight == 0) StageSetShadowReceive(savedReceive);
}

void CHActCustomObjSet::Draw(int32_t pass) {
    namespace hsc = hact_set_custom;
    const HActSetModel object = GetObjectModel();
    if (!IsVisible() || object.model == nullptr || m_pose == nullptr || m_skin == nullptr) return;
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    const auto* model = static_cast<const vqd::cgs_model*>(object.model);
    const HActCustomObjPassPlan plan = PlanHActCustomObjPass(pass, m_options);
    if (plan.groupCount == 0 && !plan.computeMatrices) return;

    // The node id, in four lanes, is the thread's light key for this draw: the lights keyed to the node light it.
    const uint32_t id = GetNodeId();
    const uint32_t key[4] = {id, id, id, id};
    lights->SetLightKey(reinterpret_cast<const uint8_t*>(key));
    hsc::StackCopy copy;
    vqd::gs_set_blend_mode(m_options.blend);
    vqd::gs_set_world_from_stack();
    if (plan.computeMatrices) {
        // The frame's shadow bounds take the nodes' world matrices, before they become the palette.
        if (plan.shadowMap != 0 && !m_skinIsPalette) AddShadowBounds(model, plan.shadowMap);
        MakePalette(model);
    } else {
        MakePalette(model);
        if (plan.lit) {
            for (int32_t i = 0; i < plan.groupCount; ++i) DrawLit(model, pass, plan.groups[i], lights);
        } else if (pass == 4) {
            // The luminance pass: groups 0x1 and 0x10 opaque, 0x20 and 0x2 blended, the shadow state
            // taken again before every group but the blended 0x20.
            for (int32_t i = 0; i < plan.groupCount; ++i) {
                vqd::gs_set_blend_mode(i >= 2 ? 1 : 0);
                if (i != 2) CShadowMap::ApplyState();
                hsc::DrawGroups(model, m_skin, m_matrixCount, plan.groups[i]);
            }
            vqd::gs_set_blend_mode(0);
        } else {
            for (int32_t i = 0; i < plan.groupCount; ++i) {
                if (pass == 2 || pass == 3) CShadowMap::ApplyState();
                hsc::DrawGroups(model, m_skin, m_matrixCount, plan.groups[i]);
            }
        }
    }
    if (m_options.blend != 0) vqd::gs_set_blend_mode(0);
    lights->ClearLightKey();
}

void CHActCustomObjMotionSet::OnModelReady() { HActBoneMotion::Setup(); }
