/*
 * Draws glass panes that sample a copy of the image rendered so far. CreateGlass links a pane into
 * the manager's list, making the manager when needed, but the caller keeps ownership and ends the
 * pane with DestroyGlass. DrawRefraction tests the panes against the view and then draws them;
 * RunPass draws with the flags of the last test, so it depends on that test having run. Both go
 * through DrawGlasses, which refreshes the copy before the panes use it.
 */
#include "src/effect/effect_glass.h"

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_prepare.h"
#include "engine/model/motion_thread.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_model_sections.h"
#include "src/render_target/render_target.h"
#include "src/stage_parts/stage_parts_mesh.h"

// The whole 64-bit code has to match; a null answer makes Draw skip that part of the model.
const char* GlassShaderForFormat(uint64_t code) {
    for (const GlassVertexFormat& f : kGlassVertexFormats)
        if (f.code == code) return f.shader;
    return nullptr;
}

// ---- elements

uint32_t EffectGlassElem::UpdateVisibility(EffectGlassElem* elem, const EffectMatrix& view) {
    if (elem == nullptr) return 0;
    float centre[4] = {}, half[4] = {};
    if (elem->model != nullptr) elem->model->GetBoundingBox(centre, half);
    float depth = 0.0f;
    // A pane without a model is never visible, and its zero box is not tested.
    elem->visible = elem->model != nullptr && IsBoxVisibleInView(&depth, centre, half, elem->world, view) != 0 ? 1 : 0;
    return elem->visible;
}

// Relies on BindRefractionTexture for slot 1 and the fixed states; it sets only the shader pair
// and slots 0 and 5 itself.
void EffectGlassElem::Draw() {
    vqd::cgs_model* m = model != nullptr ? model->Model() : nullptr;
    if (m == nullptr || m->parts == nullptr || m->meshes == nullptr) return;
    float (*nodes)[16] = EffectPoseModelNodes(m, world);
    // A model without a node table (or a full matrix stack) has no node matrices for its sections to take: it is
    // drawn at the glass's own world matrix rather than at whatever the previous draw left set.
    if (nodes == nullptr) vqd::gs_set_world_matrix(&world[0][0]);
    for (uint32_t p = 0; p < m->part_count; ++p) {
        const vqd::cgs_model_part& part = m->parts[p];
        const char* shader = GlassShaderForFormat(EffectPartVertexFormat(m, part));
        if (shader == nullptr) continue;
        // The material: the pair of the format, the first texture and, with six textures or more, the sixth.
        effect_draw::SetShaderPair(shader);
        const int32_t first = EffectPartTexture(m, part, 0);
        if (first != kEffectNoModelTexture) effect_draw::SetTexture(0, first);
        if (part.texture_slots >= 6) {
            const int32_t sixth = EffectPartTexture(m, part, 5);
            if (sixth != kEffectNoModelTexture) effect_draw::SetTexture(5, sixth);
        }
        EffectDrawPartSections(m, part, nodes);
    }
}

// ---- manager

EffectGlassMngr::EffectGlassMngr() = default;

EffectGlassMngr::~EffectGlassMngr() {
    // The panes outlive the manager, so their links must not be left pointing into its list.
    drawLink.unlink();
    while (EffectGlassElem* e = glasses.next_owner()) e->link.unlink();
    glasses.unlink();
    m_registration.unlink();
}

int32_t EffectGlassMngr::Setup() {
    MoveEffectUpdaterToGroup(this, kGlassDrawGroup, &drawLink);
    return 1;
}

// Counts listed panes whether visible or not, so glass that is out of view still keeps this at 1.
int32_t EffectGlassMngr::IsActive() { return glasses.next_owner() != nullptr ? 1 : 0; }

void EffectGlassMngr::RunPass(int32_t /*drawGroup*/) { DrawGlasses(); }

EffectGlassElem* EffectGlassMngr::CreateGlass(const GlassDesc& desc) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* elem = new (std::nothrow) EffectGlassElem();
    vqd::heap_pop_category();
    if (elem == nullptr) return nullptr;
    // The model pointer is borrowed and has to stay valid as long as the pane can be tested or
    // drawn. The world matrix is copied, so later changes to the description do not reach the
    // pane.
    elem->model = desc.model;
    std::memcpy(elem->world, desc.world, sizeof elem->world);
    if (!AddGlass(elem)) {
        delete elem;
        return nullptr;
    }
    return elem;
}

bool EffectGlassMngr::AddGlass(EffectGlassElem* elem) {
    // The switch refuses a pane even when the manager already exists. On false the element is in
    // no list and still belongs to the caller, which is why CreateGlass deletes it.
    if (elem == nullptr || s_failCreation) return false;
    EffectGlassMngr* manager = CreateEffectManager<EffectGlassMngr>(kGlassUpdateGroup);
    if (manager == nullptr) return false;
    elem->link.insert_after(manager->glasses);
    return true;
}

void EffectGlassMngr::DestroyGlass(EffectGlassElem* elem) {
    if (elem == nullptr) return;
    // Taken out of the list before the memory goes, so that no later walk reaches a freed pane.
    elem->link.unlink();
    delete elem;
}

void EffectGlassMngr::DrawRefraction() {
    EffectGlassMngr* manager = GetInstance();
    if (manager == nullptr) return;
    // Must precede the draw, which returns at once while anyVisible is 0.
    manager->UpdateVisibility();
    manager->DrawGlasses();
}

void EffectGlassMngr::UpdateVisibility() {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    // Without a context the flags of the previous test stay in force.
    if (ctx == nullptr) return;
    EffectMatrix view;
    std::memcpy(view, ctx->transform.view.m, sizeof view);
    int32_t any = 0;
    // The walk does not stop at the first visible pane, because each pane's own flag decides
    // whether DrawWithTexture draws it.
    for (EffectGlassElem* e = glasses.next_owner(); e != nullptr; e = e->link.next_owner())
        if (EffectGlassElem::UpdateVisibility(e, view) != 0) any = 1;
    anyVisible = any;
}

void BindRefractionTexture(int32_t texture) {
    effect_draw::SetShadingType(0);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(0);
    vqd::gs_set_texture_filter(texture, 1);
    vqd::gs_set_texture_address(texture, 1, -1, -1);
    effect_draw::SetTexture(1, texture);
}

// The texture and states are bound once and shared by the panes. Only the per-pane flags are
// checked here, not anyVisible.
void EffectGlassMngr::DrawWithTexture(int32_t texture) {
    BindRefractionTexture(texture);
    for (EffectGlassElem* e = glasses.next_owner(); e != nullptr; e = e->link.next_owner())
        if (e->visible != 0) e->Draw();
}

void EffectGlassMngr::DrawGlasses() {
    if (anyVisible == 0) return;
    // One copy serves the whole list and is taken before any pane is drawn, so panes drawn in the
    // same call do not show up in each other's refraction. With nothing visible the copy is
    // skipped too.
    CRenderTarget::Copy(CRenderTarget::GetCurrent(), kGlassRefractionTarget, 0, 0);
    DrawWithTexture(CRenderTarget::GetTextureId(kGlassRefractionTarget));
}
