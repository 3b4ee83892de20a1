// The scene passes, the pass table, the scene cameras and the visibility pass.
#include "src/scene/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/gs/gs_render.h"
#include "engine/gs/post_process.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/system/debug_output.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_glass.h"
#include "src/effect/effect_waterface.h"
#include "src/effect/screen_effect_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_frame.h"
#include "src/scene/water.h"
#include "src/shader_set/shader_set.h"

const ScenePassRow kScenePassTable[kScenePassTableRows] = {
    {4, 40, 0, 0, 0}, {3, 40, 0, 0, 0}, {2, 40, 0, 0, 0}, {2, 40, 0, 0, 0}, {0, 3, 0, 0, 0},  {0, 3, 0, 0, 0},
    {1, 9, 0, 0, 1},  {0, 29, 0, 1, 1}, {0, 30, 0, 1, 1}, {0, 31, 0, 1, 1}, {0, 40, 0, 0, 1}, {0, 40, 0, 0, 1},
    {0, 40, 1, 0, 1}, {0, 42, 0, 0, 1}, {0, 40, 0, 0, 1}, {0, 40, 0, 0, 0}, {0, 42, 0, 0, 1}, {0, 42, 0, 0, 1},
    {0, 40, 0, 0, 1}, {0, 40, 0, 0, 1}, {4, 40, 0, 0, 0}, {4, 42, 0, 0, 0}, {4, 2, 0, 0, 0},
};

namespace {
namespace scene_passes {

constexpr uint32_t kSortCapacity = kPassNodeCapacity;

void SetCamera(int32_t camera) {
    vqd::gs_set_view_matrix(SceneCameras.view[camera]);
    vqd::gs_set_projection_matrix(SceneCameras.projection[camera]);
}

float TextureLodBias() { return Brix::texture_lod_bias; }

// A sorting pass's order: its key and the node's place in the frame list (registration order). Ordering
// by both gives what a stable sort of the frame list by key gives, from any starting order.
struct PlacedKey {
    int32_t key;
    uint32_t place;
};
bool Before(const PlacedKey& a, const PlacedKey& b) { return a.key < b.key || (a.key == b.key && a.place < b.place); }

// Per pass, the frame list as it came (unsorted) at the last sort, and the order the sort gave as places
// in it. While the list comes the same, the sort starts from that order: keys that moved a little (people
// walking) cost a few steps of an insertion sort instead of a full merge sort.
struct KeptOrder {
    uint32_t count = 0;
    CDrawBase* unsorted[kSortCapacity];
    uint32_t order[kSortCapacity];
};
KeptOrder g_kept[kScenePassCount];
PlacedKey g_placed[kSortCapacity];

// Sorts a frame list of n nodes in place by key, stably.
void SortFrameList(KeptOrder& kept, CDrawBase** nodes, uint32_t n, int32_t (*key)(const CDrawBase*, int32_t),
                   int32_t camera) {
    if (kept.count != n || std::memcmp(kept.unsorted, nodes, sizeof(CDrawBase*) * n) != 0) {
        std::memcpy(kept.unsorted, nodes, sizeof(CDrawBase*) * n);
        kept.count = n;
        for (uint32_t i = 0; i < n; ++i) kept.order[i] = i;
    }
    for (uint32_t i = 0; i < n; ++i) g_placed[i] = {key(kept.unsorted[kept.order[i]], camera), kept.order[i]};
    // Insertion sort from the last order, given up for a full sort once it has moved too much (key and place
    // order every record, so any sort gives the one result).
    const uint64_t budget = 4ull * n + 64;
    uint64_t moves = 0;
    for (uint32_t i = 1; i < n && moves <= budget; ++i) {
        const PlacedKey x = g_placed[i];
        uint32_t j = i;
        for (; j > 0 && Before(x, g_placed[j - 1]); --j) g_placed[j] = g_placed[j - 1];
        g_placed[j] = x;
        moves += i - j;
    }
    if (moves > budget) {
        for (uint32_t i = 0; i < n; ++i) g_placed[i] = {key(kept.unsorted[i], camera), i};
        std::sort(g_placed, g_placed + n, Before);
    }
    for (uint32_t i = 0; i < n; ++i) {
        kept.order[i] = g_placed[i].place;
        nodes[i] = kept.unsorted[g_placed[i].place];
    }
}

// The sweep of the visibility pass running now; masks stamped with another sweep are last sweep's.
uint32_t g_sweep = 0;

void Refresh(CVisibleBase* v) {
    if (v->m_sweep == g_sweep) return;
    v->m_sweep = g_sweep;
    v->m_seenMask = v->m_askedMask = 0;
}
uint32_t& FreshMask(CDrawBase* n) {
    if (n->m_sweep != g_sweep) {
        n->m_sweep = g_sweep;
        n->m_nodeMask = 0;
    }
    return n->m_nodeMask;
}

// The draw list's nodes with a visible node, in list order, as a flat array kept while no such node
// changes (the visibility walk then reads no list links and no node's pass mask).
struct WalkEntry {
    CDrawBase* node;
    CVisibleBase* visible;
    uint32_t passes;
};
constexpr uint32_t kWalkCapacity = 16384;
WalkEntry g_walk[kWalkCapacity];
uint32_t g_walkCount = 0;
uint32_t g_walkChanges = 0;
const CActionManager* g_walkManager = nullptr;

bool WalkIsCurrent(const CActionManager* manager) {
    return g_walkManager == manager && g_walkChanges == DrawNodeVisibleChanges();
}

// Asks one visible node for one camera, once per sweep.
void AskVisible(CVisibleBase* v, int32_t camera) {
    const uint32_t m = SceneCameras.cameraMask[camera];
    if ((v->m_askedMask & m) == m) return;
    v->m_askedMask |= m;
    if (v->UpdateVisibility() != 0) {
        if ((v->m_seenMask & m) != m) {
            v->m_seenMask |= m;
            for (CDrawBase* n = v->DrawNodes().next_owner(); n != nullptr; n = n->VisibleLink().next_owner())
                FreshMask(n) |= m;
        }
        if (CActionBase* owner = v->GetOwner()) owner->ClearSkipLateUpdate();
    } else if ((v->m_seenMask & m) != 0) {
        v->m_seenMask &= ~m;
        for (CDrawBase* n = v->DrawNodes().next_owner(); n != nullptr; n = n->VisibleLink().next_owner())
            FreshMask(n) &= ~m;
    }
}

vqd::render_context* Context() { return vqd::gs_current_render_context(); }

// The sharpening type and the temporary render scale of the applied graphics settings.
int32_t SharpeningType() { return Brix::graphics_settings::instance().get_cas_type(false); }
int32_t TempRenderScale() { return Brix::graphics_settings::instance().get_temp_render_scale(); }

bool CrossFadeRunning() { return g_pActionManager != nullptr && (g_pActionManager->m_crossFadeFlags & 2) != 0; }
bool CrossFadeBlending() { return g_pActionManager != nullptr && (g_pActionManager->m_crossFadeFlags & 1) != 0; }

uint32_t FrameCount(int32_t pass) {
    return g_pActionManager != nullptr ? g_pActionManager->m_framePassLists[pass].count : 0;
}

// Passes 16 and 17: whether a live particle uses the pass's water mask.
int32_t ParticlesUseWaterMask(int32_t mask) {
    const CActionPtcMan* particles = GetPtcManager();
    return particles != nullptr ? particles->UsesWaterMask(mask) : 0;
}

// Pass 12's ambient occlusion: the main target's depth and colour with the scene camera's projection.
void AmbientOcclusion() {
    const CRenderTexture* main = CRenderTarget::GetTarget(kRenderTargetMain);
    const vqd::gs_depth_surface* depth = CRenderTarget::GetDepthSurface(kRenderTargetMain);
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* projection = kIdentity;
    if (g_pActionCameraManager != nullptr)
        if (const CCameraBase* camera = g_pActionCameraManager->CameraAt(1)) projection = camera->m_projection;
    if (Brix::graphics_settings::instance().is_ssao_active()) CRenderTarget::Copy(kRenderTargetMain, 6, 1, 0);
    // Both go as handles (id + 1): the step binds handles and takes a depth of 0 as "nothing to read".
    const int32_t colour = main != nullptr ? main->m_colourId : -1;
    const int32_t depthId = depth != nullptr ? depth->depth_texture : -1;
    vqd::gs_ambient_occlusion(0, uint32_t(depthId + 1), uint32_t(colour + 1), projection);
}

void SetComposeShaders(uint32_t pixelSlot) {
    vqd::render_context* c = Context();
    if (c == nullptr) return;
    c->vs_index = vqd::kSys2dVertexShader;
    const int32_t pixel = g_pShaderSet != nullptr ? g_pShaderSet->PixelShader(pixelSlot) : 0;
    c->ps_index = static_cast<uint16_t>(uint32_t(pixel) >> 16 != 0 ? uint32_t(pixel) >> 16 : uint32_t(pixel) & 0xFFFF);
    c->vertex_format = nullptr;
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader) | (1u << vqd::kDirtyVertexFormat);
}

// Pass 21 during a sliding cross-fade: the copy of target 42 into the bound 2-D target, moved sideways by
// a share of its width. The slide moves left, so the offset is negative and is kept as a float here.
void CopyWorkTargetSliding(float offset) {
    if (CRenderTarget::IsValid(kRenderTargetWork3D) == 0) return;
    vqd::gs_set_blend_mode(0);
    SceneSetCullIndex(2);
    vqd::gs_set_depth_mode(3);
    SceneSetMeshParam(0);
    SetComposeShaders(CRenderTarget::GetWidth(kRenderTargetWork3D) >= 1024.0f ? kPsTextureReg24 : kPsTexture);
    CRenderTarget::SetTexture(kRenderTargetWork3D, 0);
    CRenderTarget::SetTextureFilter(kRenderTargetWork3D, 1);
    CRenderTarget::SetTextureFilter(2, 1);
    CRenderTarget::DrawFullPlain(0.0f, 0.0f, 1.0f, 1.0f, CRenderTarget::GetWidth(2) * offset);
}

// Pass 21's plain composition: target 42 over the bound target with one screen-covering triangle.
void ComposeWorkTarget() {
    vqd::gs_set_depth_mode(3);
    vqd::gs_set_blend_mode(0);
    CRenderTarget::SetTextureFilter(kRenderTargetWork3D, 1);
    CRenderTarget::SetTexture(kRenderTargetWork3D, 0);
    SetComposeShaders(kPsTextureReg24);
    CRenderTarget::DrawFullPlain(0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
}

int32_t Key2D(const CDrawBase* n, int32_t) { return n->m_sortKey2D; }
int32_t KeyOpaque(const CDrawBase* n, int32_t) { return n->m_sortKeyOpaque; }
int32_t KeyDepth(const CDrawBase* n, int32_t camera) {
    return static_cast<int32_t>(std::nearbyint(n->m_cameraDepth[camera] * 100.0f));  // ties to even
}

}  // namespace scene_passes
}  // namespace

void SceneSetMeshParam(uint32_t word) {
    vqd::render_context* c = scene_passes::Context();
    if (c == nullptr || c->draw_params[2] == word) return;
    c->draw_params[2] = word;
    c->dirty |= 1u << vqd::kDirtyDrawParams;
}

void SceneBindPixelTexture(uint32_t slot, int32_t id) {
    vqd::render_context* c = scene_passes::Context();
    if (c == nullptr || slot >= 16) return;
    // The render state keeps texture ids (-1 none); the draw packets turn them into handles.
    c->ps_textures[slot] = uint32_t(id >= 0 ? id : -1);
    c->ps_sampler_words[slot] = vqd::gs_texture_sampler_word(id >= 0 ? id : 0);
    c->dirty |= 1ull << (vqd::kDirtyPixelTexture0 + slot);
}

void SceneSetTextureAddressU(int32_t texture, int32_t mode) {
    if (texture < 0) return;
    const uint16_t before = vqd::gs_texture_sampler_word(texture);
    vqd::gs_set_texture_address(texture, mode, mode, mode);
    const uint16_t u = vqd::gs_texture_sampler_word(texture) & 0x38;  // the u bits of the sampler word
    vqd::gs_set_texture_sampler_word(texture, static_cast<uint16_t>((before & ~0x38u) | u));
}

void SceneSetCullIndex(uint32_t index) {
    vqd::render_context* c = scene_passes::Context();
    if (c == nullptr || index > 3) return;
    c->raster_extra[0] = index;
    const uint32_t row = c->raster_extra[1] & 1;
    c->raster_key = (c->raster_key & ~uint64_t{0xC}) | uint64_t{vqd::kCullTable[row][index] & 3} << 2;
    if (c->raster_key != c->sent_raster_key)
        c->dirty |= 1u << vqd::kDirtyRaster;
    else
        c->dirty &= ~(uint64_t{1} << vqd::kDirtyRaster);
}

void SceneSetCullFlip(uint32_t flip) {
    vqd::render_context* c = scene_passes::Context();
    if (c == nullptr) return;
    c->raster_extra[1] = (c->raster_extra[1] & ~1u) | (flip != 0 ? 1u : 0u);
    SceneSetCullIndex(c->raster_extra[0] & 3);
}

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
    // A new sweep: every draw node with a visible node and every visible node it reaches starts from no
    // answers, each when first met (a visible node before its first question, a draw node before the
    // first answer written into it or, at the latest, when the walk passes it).
    if (++g_sweep == 0) g_sweep = 1;
    const auto visit = [&](CDrawBase* n, CVisibleBase* v, uint32_t passes) {
        FreshMask(n);
        Refresh(v);
        if ((passes & all) == 0) return;
        if ((passes & ~SceneCameras.cameraMask[0]) != 0) {
            if (workCount < 8192)
                work[workCount++] = {passes & all, v};
            else if (workCount++ == 8192)
                vqd::debug_printf_raw("visibility pass: more than 8192 nodes for cameras 1-4, the rest stay unasked\n");
        }
        if ((passes & SceneCameras.cameraMask[0]) != 0) AskVisible(v, 0);
    };
    const auto walkListFrom = [&](CDrawBase* n) {
        for (; n != nullptr; n = n->ManagerLink().next_owner())
            if (CVisibleBase* v = n->GetVisible()) visit(n, v, n->GetPassMask());
    };
    if (!WalkIsCurrent(manager)) {
        // The list walk, kept as the flat walk when nothing changed on the way and it fits.
        g_walkManager = nullptr;
        const uint32_t changes = DrawNodeVisibleChanges();
        uint32_t count = 0;
        for (CDrawBase* n = manager->DrawList().next_owner(); n != nullptr; n = n->ManagerLink().next_owner()) {
            CVisibleBase* v = n->GetVisible();
            if (v == nullptr) continue;
            const uint32_t passes = n->GetPassMask();
            if (count < kWalkCapacity) g_walk[count] = {n, v, passes};
            ++count;
            visit(n, v, passes);
        }
        if (count <= kWalkCapacity && DrawNodeVisibleChanges() == changes) {
            g_walkCount = count;
            g_walkChanges = changes;
            g_walkManager = manager;
        }
    } else {
        // The kept walk; a question that changes the list's nodes ends it, and the list itself is walked on
        // from the node just asked for, as the list walk would have gone on.
        constexpr uint32_t kAhead = 8;
        for (uint32_t i = 0; i < g_walkCount; ++i) {
            if (i + kAhead < g_walkCount) {
                __builtin_prefetch(g_walk[i + kAhead].node);
                __builtin_prefetch(g_walk[i + kAhead].visible);
            }
            const WalkEntry& e = g_walk[i];
            visit(e.node, e.visible, e.passes);
            if (DrawNodeVisibleChanges() != g_walkChanges) {
                walkListFrom(e.node->ManagerLink().next_owner());
                break;
            }
        }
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
    using namespace scene_passes;
    if (CShadowMap::Exists()) {
        if (CShadowMap::BeginPass(m_pass) == 0) return 0;
        if (auto step = g_HumanRenderShadowConstants) step();
    }
    if (m_pass == 13) {
        // Nothing to glare: the pass and its end steps are skipped.
        if (FrameCount(13) == 0) return 0;
        if (CScreenEffectManager* effects = GetScreenEffectManager())
            if (effects->ScreenGlowPassBegin() == 0) return 0;
    }
    if (m_pass == 16 || m_pass == 17) {
        const int32_t flag = ParticlesUseWaterMask(m_pass - 16);
        if (EffectWaterface* water = GetWaterfaceEffect()) water->BeginWaterMaskPass(flag);
    }
    if (auto step = g_HumanRenderPassStep) step(m_pass);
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
            SceneSetMeshParam(row.shaderVariant == 1 ? 7u : 0u);
            vqd::gs_set_depth_mode(0);
            SceneSetCullIndex(0);
            if (CActLightManager* lights = GetLightManager()) {
                const uint32_t slot = vqd::gs_worker_slot();
                if (slot < kLightSlots && lights->lightSet[slot] != row.lightSet) lights->SetLightSet(row.lightSet);
            }
            if (lodBias) {
                float biases[16];
                std::fill(std::begin(biases), std::end(biases), TextureLodBias());
                vqd::gs_set_sampler_lod_bias_all(biases);
            }
            node->Draw();
        }
        if (CShadowMap::Exists()) CShadowMap::EndPass(m_pass);
        if (m_pass == 13) {
            EffectGlassMngr::DrawRefraction();
            if (auto step = g_UmbrellaGlareEndStep) step();
            if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->ScreenGlowPassEnd();
        } else if (m_pass == 16 || m_pass == 17) {
            if (EffectWaterface* water = GetWaterfaceEffect()) water->MaskStep(m_pass - 16);
        }
        if (ForcedSamplerLodBias != 0)
            for (uint32_t slot = 0; slot < 16; ++slot) vqd::gs_force_sampler_lod_bias(slot, 0.0f);
    }
    CRenderTarget::Select(previous);
    SceneCameras.currentPass = -1;
    // Ambient occlusion follows the translucent world whether or not the pass drew.
    if (m_pass == 12) AmbientOcclusion();
}

void CSceneBase::SortAndRender(int32_t (*key)(const CDrawBase*, int32_t)) {
    using namespace scene_passes;
    if (g_pActionManager != nullptr) {
        PassNodeList& list = g_pActionManager->m_framePassLists[m_pass];
        const int32_t camera = kScenePassTable[m_pass].camera;
        const uint32_t n = list.count < kSortCapacity ? list.count : kSortCapacity;
        if (m_pass >= 0 && m_pass < kScenePassCount) SortFrameList(g_kept[m_pass], list.nodes, n, key, camera);
    }
    RenderPass();
}

void CScene2D::Render() { SortAndRender(scene_passes::Key2D); }
void CSceneOpaque::Render() { SortAndRender(scene_passes::KeyOpaque); }
void CSceneSort::Render() { SortAndRender(scene_passes::KeyDepth); }

void CSceneReflection::Render() {
    if (!WaterState::HasReflection()) return;
    // The mirrored view turns the faces round.
    SceneSetCullFlip(1);
    RenderPass();
    SceneSetCullFlip(0);
    CRenderTarget::Select(kRenderTargetMain);
    const int32_t texture = CRenderTarget::GetTextureId(9);
    if (texture >= 0) {
        vqd::gs_set_texture_filter(texture, 1);
        SceneSetTextureAddressU(texture, 0);
    }
    CRenderTarget::SetTexture(9, 12);
}

void CSceneResolve::Render() {
    // Once the main pair ping-pongs, the image is already in its half.
    if (g_pRenderTarget != nullptr && g_pRenderTarget->m_pingPong == 0) CRenderTarget::ResolveMain(1);
}

void CSceneEffectRefraction::Render() {
    if (g_pRenderTarget != nullptr && g_pRenderTarget->m_refractionCopy != 0) {
        CRenderTarget::Copy(kRenderTargetMain, 10, 1, 0);
        CRenderTarget::Copy(10, 11, 1, 0);
    }
    RenderPass();
}

void CScenePostEffect::Render() {
    RenderPass();
    const int32_t previous = CRenderTarget::Select(kRenderTargetWork3D);
    CRenderTarget::DrawPostEffect();
    CRenderTarget::Select(previous);
}

void CSceneDraw2dDepth::Render() {
    using namespace scene_passes;
    CScreenEffectManager* effects = GetScreenEffectManager();
    if (effects != nullptr) effects->RecordAntiAliasing();
    RenderPass();
    const int32_t sharpening = SharpeningType();
    const int32_t scale = TempRenderScale();
    if (sharpening != 0 && effects != nullptr) effects->RecordSharpening();
    const bool crossFade = CrossFadeRunning();
    const float offset = crossFade ? g_pActionManager->GetCrossFadeOffset() : 0.0f;
    if (vqd::g_postfx.cas_ready != 0 && g_ScreenSizes.smallWindow != 0 && sharpening != 0 && scale < 100)
        CRenderTarget::Copy(5, 2, 1, 0);
    const int32_t previous = CRenderTarget::Select(2);
    if (sharpening == 0 || scale >= 100) {
        if (offset != 0.0f)
            CopyWorkTargetSliding(offset);
        else
            ComposeWorkTarget();
    }
    if (crossFade && CrossFadeBlending()) g_pActionManager->DrawCrossFade();
    if (effects != nullptr) effects->Draw2dEffects();
    CRenderTarget::Select(previous);
    if (crossFade) vqd::gs_set_viewport(nullptr);
}
