#include "src/entity/render_umbrella.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/state_packets.h"
#include "engine/model/model_instance.h"
#include "src/entity/entity_registry.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/entity/model_meshes.h"
#include "src/scene/scene_frame.h"
#include "src/scene/scene_pass.h"
#include "src/effect/effect_manager.h"
#include "src/stage/effect_update.h"

namespace {

constexpr int32_t kUmbrellaTarget = 3;
// The render state value of the translucent umbrella draw and the blend state it uses.
constexpr int32_t kTranslucentRenderState = 7;
constexpr int32_t kTranslucentBlendState = 1;
// The mask pass's state: depth tested but not written, and the two colour constants it draws with.
constexpr uint32_t kMaskDepthNoWrite = 1;
constexpr uint32_t kMaskColour = 0xFFFFFF;
constexpr float kMaskAlpha = 1.0f;

// Umbrellas newest first, only those drawn in pass 18.
template <class Fn>
uint32_t ForEachUmbrella(Fn fn) {
    renderUmbrellaMngr* manager = GetUmbrellaManager();
    if (manager == nullptr) return 0;
    uint32_t n = 0;
    for (otl::ilist_node<renderUmbrella>* node = manager->Ring().last(); node != nullptr; node = node->prev) {
        renderUmbrella* r = node->element;
        if ((r->GetPassMask() & kUmbrellaPassMask) == 0) continue;
        fn(static_cast<geomRigidMesh*>(r->GetGeometry()));
        ++n;
    }
    return n;
}

}  // namespace

renderUmbrellaMngr* GetUmbrellaManager() { return renderUmbrellaMngr::Instance(); }

renderUmbrella::~renderUmbrella() { UnlinkUmbrella(this); }

void renderUmbrella::Register() { Setup(GetEntityRegistryAction(), m_geometry, kUmbrellaPassMask, 1); }

namespace {
namespace umbrella_glare {
// The scene's step after the glare pass: the umbrellas leave their mask in the glare target.
void GlareEndStep() {
    if (GetUmbrellaManager() != nullptr) DrawUmbrellasMask();
}
}  // namespace umbrella_glare
}  // namespace

renderUmbrellaMngr::~renderUmbrellaMngr() {
    while (otl::ilist_node<renderUmbrella>* node = m_ring.first()) m_ring.remove(node);
    if (Instance() == this) Instance() = nullptr;
    if (g_UmbrellaGlareEndStep == &umbrella_glare::GlareEndStep) g_UmbrellaGlareEndStep = nullptr;
}

void renderUmbrellaMngr::Release() { delete this; }

int32_t renderUmbrellaMngr::Setup() {
    MoveEffectUpdaterToGroup(this, kUmbrellaDrawList, &m_drawLink);
    return 1;
}

void renderUmbrellaMngr::RunPass(int32_t) {
    m_lastDrawn = 0;
    bool any = false;
    for (otl::ilist_node<renderUmbrella>* node = m_ring.first(); node != nullptr; node = node->next)
        if (node->element->GetPassMask() & kUmbrellaPassMask) any = true;
    if (!any) return;
    m_lastDrawn = DrawUmbrellasOpaque();
    DrawUmbrellasTranslucent();
}

renderUmbrella* CreateUmbrellaRenderer(geomRigidMesh* g) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    auto* r = new (std::nothrow) renderUmbrella(g);
    if (r != nullptr && LinkUmbrella(r) == 0) {
        delete r;
        r = nullptr;
    }
    vqd::heap_pop_category();
    return r;
}

int32_t LinkUmbrella(renderUmbrella* renderer) {
    renderUmbrellaMngr* manager = GetUmbrellaManager();
    if (manager == nullptr) {
        manager = CreateEffectManager<renderUmbrellaMngr>(kUmbrellaUpdateGroup);
        if (manager == nullptr) return 0;
        g_UmbrellaGlareEndStep = &umbrella_glare::GlareEndStep;
    }
    manager->Ring().push_back(&renderer->m_umbrellaLink);
    return 1;
}

void UnlinkUmbrella(renderUmbrella* renderer) {
    renderUmbrellaMngr* manager = GetUmbrellaManager();
    if (manager == nullptr || !manager->Ring().remove(&renderer->m_umbrellaLink)) return;
    if (manager->Ring().empty()) manager->Release();
}

uint32_t DrawUmbrellasOpaque() {
    const int32_t previous = CRenderTarget::Select(kUmbrellaTarget);
    vqd::gs_set_render_state(0, vqd::gs_thread_draw_record().blend_state);
    vqd::gs_set_blend_mode(0);
    const uint32_t n = ForEachUmbrella([](geomRigidMesh* g) {
        g->DrawOpaque4();
        g->DrawSorted5();
    });
    CRenderTarget::Select(previous);
    return n;
}

uint32_t DrawUmbrellasTranslucent() {
    vqd::gs_set_render_state(0, vqd::gs_thread_draw_record().blend_state);
    vqd::gs_set_blend_mode(0);
    const uint32_t n = ForEachUmbrella([](geomRigidMesh* g) { g->DrawOpaque10(); });
    vqd::gs_set_render_state(kTranslucentRenderState, kTranslucentBlendState);
    ForEachUmbrella([](geomRigidMesh* g) { g->DrawSorted12(); });
    return n;
}

uint32_t DrawUmbrellasMask() {
    bool first = true;
    return ForEachUmbrella([&first](geomRigidMesh* g) {
        if (first) {
            // Once for the pass: the context's depth comparison without depth writes (the odd mode of
            // each pair), blend mode 1, and the mask colour: opaque white through the colour constants.
            vqd::gs_set_depth_mode(vqd::gs_get_depth_mode() | kMaskDepthNoWrite);
            vqd::gs_set_blend_mode(1);
            vqd::gs_set_color_rgb(kMaskColour);
            vqd::gs_set_color_alpha(kMaskAlpha);
            first = false;
        }
        // The model's node matrices from the geometry's placement into the thread's scratch palette,
        // then every mesh with them.
        if (g->m_model == nullptr || g->m_model->node_count > vqd::kGsScratchPaletteMatrices) return;
        const float(*palette)[16] = vqd::gs_model_calc_node_matrices(g->m_model, nullptr, g->NodeMatrices());
        DrawModelMeshes(g->m_model, palette);
    });
}
