// The scene passes, the pass table, the scene cameras and the visibility pass.
#include "src/scene/scene_pass.h"

#include <cmath>
#include <cstring>

#include "engine/gs/gs_render.h"
#include "engine/gs/state_packets.h"
#include "engine/system/debug_output.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_frame.h"
#include "src/scene/water.h"

const ScenePassRow kScenePassTable[kScenePassTableRows] = {
    {4, 40, 0, 0, 0}, {3, 40, 0, 0, 0}, {2, 40, 0, 0, 0}, {2, 40, 0, 0, 0}, {0, 3, 0, 0, 0},  {0, 3, 0, 0, 0},
    {1, 9, 0, 0, 1},  {0, 29, 0, 1, 1}, {0, 30, 0, 1, 1}, {0, 31, 0, 1, 1}, {0, 40, 0, 0, 1}, {0, 40, 0, 0, 1},
    {0, 40, 1, 0, 1}, {0, 42, 0, 0, 1}, {0, 40, 0, 0, 1}, {0, 40, 0, 0, 0}, {0, 42, 0, 0, 1}, {0, 42, 0, 0, 1},
    {0, 40, 0, 0, 1}, {0, 40, 0, 0, 1}, {4, 40, 0, 0, 0}, {4, 42, 0, 0, 0}, {4, 2, 0, 0, 0},
};

namespace {
namespace scene_passes {

constexpr uint32_t kSortCapacity = kPassNodeCapacity;
SceneSortRecord g_records[kSortCapacity];
SceneSortRecord* g_order[kSortCapacity];
SceneSortRecord* g_merge[kSortCapacity];

void SetCamera(int32_t camera) {
    vqd::gs_set_view_matrix(SceneCameras.view[camera]);
    vqd::gs_set_projection_matrix(SceneCameras.projection[camera]);
}

float TextureLodBias() { return Brix::texture_lod_bias; }

// Asks one visible node for one camera, once per frame.
void AskVisible(CVisibleBase* v, int32_t camera) {
    const uint32_t m = SceneCameras.cameraMask[camera];
    if ((v->m_askedMask & m) == m) return;
    v->m_askedMask |= m;
    if (v->UpdateVisibility() != 0) {
        if ((v->m_seenMask & m) != m) {
            v->m_seenMask |= m;
            for (CDrawBase* n = v->DrawNodes().next_owner(); n != nullptr; n = n->VisibleLink().next_owner())
                n->m_nodeMask |= m;
        }
        if (CActionBase* owner = v->GetOwner()) owner->ClearSkipLateUpdate();
    } else if ((v->m_seenMask & m) != 0) {
        v->m_seenMask &= ~m;
        for (CDrawBase* n = v->DrawNodes().next_owner(); n != nullptr; n = n->VisibleLink().next_owner())
            n->m_nodeMask &= ~m;
    }
}

int32_t Key2D(const CDrawBase* n, int32_t) { return n->m_sortKey2D; }
int32_t KeyOpaque(const CDrawBase* n, int32_t) { return n->m_sortKeyOpaque; }
int32_t KeyDepth(const CDrawBase* n, int32_t camera) {
    return static_cast<int32_t>(std::nearbyint(n->m_cameraDepth[camera] * 100.0f));  // ties to even
}

}  // namespace scene_passes
}  // namespace

void InitSceneCameras() {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32_t c = 0; c < kSceneCameraCount; ++c) {
        SceneCameras.cameraMask[c] = 0;
        std::memcpy(SceneCameras.view[c], kIdentity, sizeof kIdentity);
        std::memcpy(SceneCameras.projection[c], kIdentity, sizeof kIdentity);
    }
    for (int32_t p = 0; p < kScenePassTableRows; ++p) SceneCameras.cameraMask[kScenePassTable[p].camera] |= 1u << p;
    SceneCameras.currentCamera = 0;
    SceneCameras.currentPass = -1;
}

void CullDrawNodes() {
    using namespace scene_passes;
    CActionManager* manager = g_pActionManager;
    if (manager == nullptr) return;
    uint32_t all = 0;
    for (uint32_t m : SceneCameras.cameraMask) all |= m;
    SceneCameras.currentCamera = 0;
    SetCamera(0);
    struct Work {
        uint32_t mask;
        CVisibleBase* visible;
    };
    static Work work[8192];
    uint32_t workCount = 0;
    for (CDrawBase* n = manager->DrawList().next_owner(); n != nullptr; n = n->ManagerLink().next_owner()) {
        const uint32_t passes = n->GetPassMask();
        if ((passes & all) == 0 || n->GetVisible() == nullptr) continue;
        if ((passes & ~SceneCameras.cameraMask[0]) != 0) {
            if (workCount < 8192)
                work[workCount++] = {passes & all, n->GetVisible()};
            else if (workCount++ == 8192)
                vqd::debug_printf_raw("visibility pass: more than 8192 nodes for cameras 1-4, the rest stay unasked\n");
        }
        if ((passes & SceneCameras.cameraMask[0]) != 0) AskVisible(n->GetVisible(), 0);
    }
    for (int32_t c = 1; c < kSceneCameraCount; ++c) {
        SceneCameras.currentCamera = c;
        SetCamera(c);
        for (uint32_t i = 0; i < workCount && i < 8192; ++i)
            if ((work[i].mask & SceneCameras.cameraMask[c]) != 0) AskVisible(work[i].visible, c);
    }
    SceneCameras.currentCamera = 0;
}

void SceneMergeSort(SceneSortRecord** records, uint32_t count, SceneSortRecord** mergeSpace) {
    SceneSortRecord* local[kPassNodeCapacity];
    if (mergeSpace == nullptr) {
        if (count > kPassNodeCapacity) count = kPassNodeCapacity;
        mergeSpace = local;
    }
    for (uint32_t width = 1; width < count; width *= 2) {
        for (uint32_t lo = 0; lo < count; lo += 2 * width) {
            const uint32_t mid = lo + width < count ? lo + width : count;
            const uint32_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            uint32_t i = lo, j = mid, o = lo;
            while (i < mid && j < hi) mergeSpace[o++] = records[i]->key <= records[j]->key ? records[i++] : records[j++];
            while (i < mid) mergeSpace[o++] = records[i++];
            while (j < hi) mergeSpace[o++] = records[j++];
        }
        std::memcpy(records, mergeSpace, sizeof(SceneSortRecord*) * count);
    }
}

CSceneBase::CSceneBase(int32_t pass) : m_pass(pass), m_mask(1u << pass), m_link(this) {
    // A default view and perspective on the calling thread (eye (0, 50, 300) at the origin, 40 degrees).
    const float eye[3] = {0, 50, 300}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, at, up);
    float aspect = 16.0f / 9.0f;
    if (const vqd::render_context* c = vqd::gs_current_render_context())
        if (c->transform.viewport_size.v[1] > 0.0f) aspect = c->transform.viewport_size.v[0] / c->transform.viewport_size.v[1];
    vqd::gs_set_perspective(7281, 1.0f, 10000.0f, aspect);
}

int32_t CSceneBase::IsPassActive() {
    if (CShadowMap::Exists() && CShadowMap::BeginPass(m_pass) == 0) return 0;
    return 1;
}

void CSceneBase::RenderPass() {
    using namespace scene_passes;
    const ScenePassRow& row = kScenePassTable[m_pass];
    SceneCameras.currentPass = m_pass;
    SetCamera(row.camera);
    const int32_t previous = CRenderTarget::Select(row.target);
    vqd::gs_set_viewport(nullptr);
    vqd::gs_set_screen_rect(nullptr, (m_pass == 0 || m_pass == 22) ? 3u : 7u);
    if (IsPassActive() != 0) {
        const bool lodBias = m_pass != 0 && m_pass != 21 && m_pass != 22;
        const PassNodeList* list = g_pActionManager != nullptr ? &g_pActionManager->m_framePassLists[m_pass] : nullptr;
        const uint32_t count = list != nullptr ? list->count : 0;
        for (uint32_t i = 0; i < count; ++i) {
            CDrawBase* node = list->nodes[i];
            if ((node->m_nodeMask & m_mask) == 0) continue;
            vqd::gs_set_blend_mode(row.blendMode);
            vqd::gs_set_depth_mode(0);
            if (CActLightManager* lights = GetLightManager()) {
                const uint32_t slot = vqd::gs_worker_slot();
                if (slot < kLightSlots && lights->lightSet[slot] != row.lightSet) lights->SetLightSet(row.lightSet);
            }
            if (lodBias)
                for (uint32_t slot = 0; slot < 16; ++slot) vqd::gs_set_sampler_lod_bias(slot, TextureLodBias());
            node->Draw();
        }
        if (CShadowMap::Exists()) CShadowMap::EndPass(m_pass);
        if (ForcedSamplerLodBias != 0)
            for (uint32_t slot = 0; slot < 16; ++slot) vqd::gs_force_sampler_lod_bias(slot, 0.0f);
    }
    CRenderTarget::Select(previous);
    SceneCameras.currentPass = -1;
}

void CSceneBase::SortAndRender(int32_t (*key)(const CDrawBase*, int32_t)) {
    using namespace scene_passes;
    if (g_pActionManager != nullptr) {
        PassNodeList& list = g_pActionManager->m_framePassLists[m_pass];
        const int32_t camera = kScenePassTable[m_pass].camera;
        const uint32_t n = list.count < kSortCapacity ? list.count : kSortCapacity;
        for (uint32_t i = 0; i < n; ++i) {
            g_records[i] = {key(list.nodes[i], camera), list.nodes[i]};
            g_order[i] = &g_records[i];
        }
        if (n >= 2) SceneMergeSort(g_order, n, g_merge);
        for (uint32_t i = 0; i < n; ++i) list.nodes[i] = g_order[i]->node;
    }
    RenderPass();
}

void CScene2D::Render() { SortAndRender(scene_passes::Key2D); }
void CSceneOpaque::Render() { SortAndRender(scene_passes::KeyOpaque); }
void CSceneSort::Render() { SortAndRender(scene_passes::KeyDepth); }

void CSceneReflection::Render() {
    if (!WaterState::HasReflection()) return;
    RenderPass();
    CRenderTarget::Select(40);
}

void CSceneResolve::Render() {
    if (RenderTargetPingPongActive == 0) RenderTargetPingPongActive = 1;
}

void CSceneEffectRefraction::Render() { RenderPass(); }

void CScenePostEffect::Render() {
    RenderPass();
    const int32_t previous = CRenderTarget::Select(42);
    CRenderTarget::Select(previous);
}

void CSceneDraw2dDepth::Render() {
    RenderPass();
    const int32_t previous = CRenderTarget::Select(2);
    CRenderTarget::Select(previous);
}
