/*
 * Collects meshes whose drawing is put off and draws them later in depth order from a fixed pool
 * of nodes. A submission arrives through the global hook, takes the next free node and copies into
 * it the world matrix, opacity and light binding in force at that moment, because these will have
 * changed by the time the node draws. DrawBegin chooses one draw function for the pass, and every
 * node then calls it through a shared pointer. DrawEnd takes the nodes back, so it has to follow
 * the drawing and come before the next round of submissions.
 */
#include "src/stage/stage_deferred_mesh.h"

#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"

namespace {
namespace deferred_mesh_impl {

constexpr int32_t kActionId = 151;
constexpr float kBracketDepth = 10000.0f;

// Null when no action has this id or when the one found is of another type.
CActionDrawMesh* Action() { return dynamic_cast<CActionDrawMesh*>(GetActionById(kActionId)); }

// False tells the caller that no action took the mesh. True does not promise a draw, since AddMesh
// drops the mesh when the pool is full.
bool Hook(CMesh* mesh, bool atBounds, float depth, StageSortFilter filter) {
    CActionDrawMesh* action = Action();
    if (action == nullptr) return false;
    if (atBounds) action->AddMeshAtBounds(mesh, filter);
    else action->AddMesh(mesh, depth, filter);
    return true;
}

// Draws the materials of a mesh that carry one of the bits: the full material first, or only its texture.
void DrawGroup(CMesh* mesh, uint32_t bits, bool textureOnly, const StageSortFilter& filter) {
    if (mesh == nullptr || mesh->model == nullptr || mesh->materialMasks == nullptr) return;
    vqd::cgs_model* model = mesh->model;
    for (uint32_t m = 0; m < mesh->MaterialCount(); ++m) {
        // One shared bit is enough, so a material is drawn once per call even when it carries both
        // bits of a mask such as 0x22.
        if ((mesh->materialMasks[m] & bits) == 0) continue;
        const vqd::cgs_model_part& part = model->parts[m];
        if (textureOnly) MeshApplyNodeTexture(mesh, &part);
        else MeshApplyNodeMaterial(mesh, &part);
        // The range is cut at the mesh's own section count: with first_mesh 6, mesh_count 4 and 8
        // sections, only 6 and 7 are drawn.
        for (uint32_t k = 0; k < part.mesh_count && uint32_t(part.first_mesh) + k < mesh->SectionCount(); ++k) {
            const vqd::cgs_model_mesh* section = &model->meshes[part.first_mesh + k];
            if (filter.draws != nullptr && !filter.draws(filter.context, mesh, section)) continue;
            mesh->DrawSection(section);
        }
    }
}

void SetState(int32_t blend, int32_t depth) {
    vqd::gs_mesh_set_blend(blend);
    vqd::gs_mesh_set_depth(depth);
}

// Sets the alpha in both places; AddMesh reads a node's opacity from colour[3].
void SetAlpha(float alpha) {
    vqd::gs_set_color_alpha(alpha);
    vqd::gs_render_state().colour[3] = alpha;
}

// The translucent groups of the lit form: 0x22, 0x44 and 0x88 (group C is 0x88).
void DrawTranslucentLit(CMesh* mesh, const StageSortFilter& filter) {
    // Each mask joins a low bit with the one four places above it: 0x22 is 0x02 and 0x20, which
    // pass 5 draws separately. The state is set before each group because the three differ.
    SetState(0, 1);
    DrawGroup(mesh, 0x22, false, filter);
    SetState(1, 3);
    DrawGroup(mesh, 0x44, false, filter);
    SetState(1, 2);
    DrawGroup(mesh, 0x88, false, filter);
}

// The thread's directional-light mode word: 0 the character light is bound, 1 the stage light; any other
// value (a light-set change, new light files) means neither is. True when the mode had to change, so the
// light is bound again.
constexpr int32_t kDirLightChara = 0;
constexpr int32_t kDirLightStage = 1;
bool EnterDirLightMode(CActLightManager* lights, int32_t mode) {
    const uint32_t slot = vqd::gs_worker_slot();
    // A thread without a slot has no word to remember its mode in, so it binds the light every
    // time.
    if (slot >= kLightSlots) return true;
    if (lights->boundDirSet[slot] == mode) return false;
    // The mode is recorded before the light is bound, so a caller that gets true must bind it. Of
    // two stage-lit nodes in a row, the first gets true and the second false.
    lights->boundDirSet[slot] = mode;
    return true;
}

void DrawTranslucentPass5(CMesh* mesh, const StageSortFilter& filter) {
    CShadowMap::ApplyState();
    DrawGroup(mesh, 0x02, false, filter);
    CShadowMap::ApplyState();
    DrawGroup(mesh, 0x20, true, filter);
}

}  // namespace deferred_mesh_impl
}  // namespace

CDrawMeshIgnoreMatrix::CDrawMeshIgnoreMatrix(CActionBase* owner)
    : CDrawBase(owner, nullptr, CActionDrawMesh::kPassMask, 0) {}

void CDrawMeshIgnoreMatrix::Draw() {
    if (DrawMeshFn fn = g_DrawMeshFn.load(std::memory_order_relaxed)) fn(this);
}

void DrawMeshPass5(CDrawMeshIgnoreMatrix* node) {
    using namespace deferred_mesh_impl;
    vqd::gs_set_world_matrix(&node->world[0][0]);
    // A faded node also draws groups 0x01 and 0x10, ahead of the translucent ones. At 0.5 the
    // order is 0x01, 0x10, 0x02, 0x20; at 1.0 only the last two are drawn.
    if (node->opacity < 1.0f) {
        SetAlpha(node->opacity);
        CShadowMap::ApplyState();
        DrawGroup(node->mesh, 0x01, false, node->filter);
        CShadowMap::ApplyState();
        DrawGroup(node->mesh, 0x10, true, node->filter);
        DrawTranslucentPass5(node->mesh, node->filter);
        // A node at full opacity sets no alpha itself, so it would inherit this one's fade if the
        // value were not put back.
        SetAlpha(1.0f);
    } else {
        DrawTranslucentPass5(node->mesh, node->filter);
    }
}

void DrawMeshLit(CDrawMeshIgnoreMatrix* node) {
    using namespace deferred_mesh_impl;
    CActLightManager* lights = GetLightManager();
    if (lights != nullptr && CActLightManager::LightingOnForCallingSlot()) {
        const float* position = node->world[3];
        // Undoes the packing of AddMesh: 0x00050003 gives ids 3 and 5. The count is capped at two
        // to match this array.
        uint16_t ids[2] = {uint16_t(node->lightIndices & 0xFFFF), uint16_t(node->lightIndices >> 16)};
        const int32_t count = int32_t(node->lightCount < 2 ? node->lightCount : 2);
        if (node->lightKind == 0) {
            if (EnterDirLightMode(lights, kDirLightChara)) lights->BindCharaDirLight();
            // A node without point lights unbinds them, otherwise it would be lit by those of the
            // node drawn before it.
            if (node->pointLightFlag != 0) lights->BindCharaLightsForModel(position, ids, count);
            else lights->UnbindCharaLights();
        } else {
            if (EnterDirLightMode(lights, kDirLightStage)) lights->BindStageDirLight();
            if (node->pointLightFlag != 0) lights->BindStageLightsForModel(position, ids, count);
            else lights->UnbindStageLights();
        }
    }
    vqd::gs_set_world_matrix(&node->world[0][0]);
    CMesh* mesh = node->mesh;
    if (node->opacity < 1.0f) {
        SetAlpha(node->opacity);
        // The mask test avoids a state change for a mesh with nothing in 0x11. Skipping it is
        // harmless to what follows, as DrawTranslucentLit sets its own state.
        if (mesh != nullptr && (StageMeshGroupMask(mesh) & 0x11) != 0) {
            SetState(0, 1);
            DrawGroup(mesh, 0x11, false, node->filter);
        }
        DrawTranslucentLit(mesh, node->filter);
        SetAlpha(1.0f);
    } else {
        DrawTranslucentLit(mesh, node->filter);
    }
}

CActionDrawMesh::CActionDrawMesh(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    vqd::bool_stack_push(1);
    for (CDrawMeshIgnoreMatrix*& n : nodes) n = new CDrawMeshIgnoreMatrix(this);
    vqd::bool_stack_pop();
    // Installed after the pool is filled, because AddMesh uses its node without a null test.
    g_DeferredMeshHook = &deferred_mesh_impl::Hook;
}

CActionDrawMesh::~CActionDrawMesh() {
    // Cleared only while it is still this hook, so one installed by other code stays, and before
    // the nodes are deleted.
    if (g_DeferredMeshHook == &deferred_mesh_impl::Hook) g_DeferredMeshHook = nullptr;
    for (CDrawMeshIgnoreMatrix*& n : nodes) {
        delete n;
        n = nullptr;
    }
}

void CActionDrawMesh::CreateDrawNode() {
    using namespace deferred_mesh_impl;
    auto* begin = new CDrawActionDrawMeshBegin(this, nullptr, kPassMask, 1);
    auto* end = new CDrawActionDrawMeshEnd(this, nullptr, kPassMask, 1);
    for (int32_t c = 0; c < kCullingCameraCount; ++c) {
        // Mesh depths are expected to lie between the two brackets. Every camera's entry is filled
        // here, while AddMesh sets only entry 0.
        begin->m_cameraDepth[c] = -kBracketDepth;
        end->m_cameraDepth[c] = kBracketDepth;
    }
}

void CActionDrawMesh::AddMesh(CMesh* mesh, float depth, StageSortFilter filter) {
    // Meshes may submit from several drawing threads at once (job-drawn stage passes): the index is taken
    // by one atomic add, so no two callers fill the same node.
    const uint32_t i = usedCount.fetch_add(1, std::memory_order_relaxed);
    // A submission beyond the pool is dropped, yet the counter has already risen, so its raw value
    // can exceed the number of nodes.
    if (i >= kNodeCount) return;
    CDrawMeshIgnoreMatrix* node = nodes[i];
    if (const vqd::render_context* c = vqd::gs_current_render_context())
        std::memcpy(node->world, c->transform.world.m, sizeof node->world);
    // Only the pointer is kept, so the mesh must stay alive until its node has been drawn.
    node->mesh = mesh;
    node->filter = filter;
    node->opacity = vqd::gs_render_state().colour[3];
    // Defaults for when there is no light manager or no slot for this thread: stage light, no
    // point lights.
    node->lightKind = 1;
    node->pointLightFlag = 0;
    node->lightCount = 0;
    node->lightIndices = 0;
    if (const CActLightManager* lights = GetLightManager()) {
        const uint32_t slot = vqd::gs_worker_slot();
        if (slot < kLightSlots) {
            const SLightBinding& b = lights->lastBinding[slot];
            node->lightKind = uint32_t(b.kind);
            node->lightCount = b.count > 0 ? uint32_t(b.count) : 0;
            node->pointLightFlag = node->lightCount != 0 ? 1 : 0;
            // Ids 3 and 5 become 0x00050003; the mask keeps idA out of the half that belongs to
            // idB.
            node->lightIndices = (uint32_t(b.idA) & 0xFFFF) | (uint32_t(b.idB) << 16);
        }
    }
    node->m_cameraDepth[0] = depth;
    node->Register(0);
}

// View-space z of the bounds' centre plus the largest reach of any one half-axis along z, not
// their sum. With identity matrices, centre z 5 and half sizes 1, 2, 3, the reaches are 0, 0, 3
// and the depth is 8. Without a model or render context it is 0.
float DeferredMeshBoundsDepth(const CMesh* mesh) {
    if (mesh == nullptr || mesh->model == nullptr) return 0.0f;
    const vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return 0.0f;
    // world x view, rows as in the render state (translation in row 3).
    float wv[4][4];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            float s = 0.0f;
            for (int j = 0; j < 4; ++j) s += c->transform.world.m[r][j] * c->transform.view.m[j][k];
            wv[r][k] = s;
        }
    const float* centre = mesh->model->bounds[0];
    const float* half = mesh->model->bounds[1];
    const float z = centre[0] * wv[0][2] + centre[1] * wv[1][2] + centre[2] * wv[2][2] + wv[3][2];
    float extent = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float e = std::fabs(half[a] * wv[a][2]);
        if (e > extent) extent = e;
    }
    return z + extent;
}

void CActionDrawMesh::AddMeshAtBounds(CMesh* mesh, StageSortFilter filter) {
    // The depth uses the current world matrix, the same one AddMesh copies, so the transform must
    // be set before submitting.
    AddMesh(mesh, DeferredMeshBoundsDepth(mesh), filter);
}

void CActionDrawMesh::DrawBegin() {
    if (TestFlag3() != 0) return;
    // Chosen once here for all nodes, so the current pass must already be set.
    g_DrawMeshFn.store(SceneCameras.currentPass == 5 ? &DrawMeshPass5 : &DrawMeshLit, std::memory_order_relaxed);
}

void CActionDrawMesh::DrawEnd() {
    // Released even while the action is hidden: otherwise the handed-out nodes would stay taken and every
    // later submission would be dropped.
    const uint32_t used = GetUsedCount();
    // Nodes are unregistered before the count returns to zero, so none is handed out again while
    // still registered.
    for (uint32_t i = 0; i < used; ++i) nodes[i]->Unregister();
    usedCount.store(0, std::memory_order_relaxed);
    g_StageSortCount.store(0, std::memory_order_relaxed);
}
