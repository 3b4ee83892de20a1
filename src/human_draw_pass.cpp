// The human draw passes: every pass sets the mesh draw state (routine, render mask, detail level), draws
// the person's parts with CHumanDraw::DrawParts and then runs its cloth operations.
#include "src/human_draw_pass.h"

#include <cstring>

#include "engine/gs/material_blocks.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/cloth_human.h"
#include "src/human_draw.h"
#include "src/human_draw_hostess.h"
#include "src/human_draw_object.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/culling.h"

namespace {
namespace human_draw_pass {

// The pass body of each routine. Opaque draws the opaque layers and then the active texture variation
// (the damage overlay); the fades lay the objects down in two blends; the event routines are the four
// material and fixed-shader bodies; the shadow map draws depth with the caster selector.
const HumanPassBody kRoutineBodies[kHumanMeshRoutineCount] = {
    &HumanPassOpaqueWithDamage,         // opaque
    &HumanPassBlended,                  // translucent
    &HumanPassObjectsBlend1,            // fade, first
    &HumanPassObjectsBlend3,            // fade, second
    &HumanPassShadowShaderBlend4,       // overlay
    &HumanPassDepthOnly,                // shadow map
    &HumanPassLuminanceOpaque,          // opaque luminance
    &HumanPassLuminanceSorted,          // sorted luminance
    &HumanPassShadowShader,             // depth pass
    &HumanPassMaterialD1,               // event fade A
    &HumanPassFixedShaderD1,            // event fade B
    &HumanPassMaterialD0,               // event full A
    &HumanPassFixedShaderD0,            // event full B
    &HumanPassShadowShaderWithObjects,  // edit preview
};

// The preparation's steps, run when the draw offers them.
template <typename D>
void WaitSkinningOf(D* draw) {
    if constexpr (requires { draw->WaitSkinning(); }) draw->WaitSkinning();
}
template <typename D>
void UploadConstantsOf(D* draw) {
    if constexpr (requires { draw->UploadConstants(); }) draw->UploadConstants();
}
template <typename D>
void UpdateAmbientLightOf(D* draw) {
    if constexpr (requires { draw->UpdateAmbientLight(); }) draw->UpdateAmbientLight();
}
void WaitSkinning(CHumanDraw* draw) { WaitSkinningOf(draw); }
// The person's wind vector (its fourth value the registry slot as a float) as the calling thread's colour
// constant, flagged for the next draw's upload: the depth-only passes read the slot from it.
void WindToColour(CHumanDraw* draw) {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr || draw == nullptr) return;
    std::memcpy(c->colour.color, draw->m_windVector, sizeof c->colour.color);
    c->colour.color_block_key[0] = 0;
}
void UploadConstants(CHumanDraw* draw) { UploadConstantsOf(draw); }
void UpdateAmbientLight(CHumanDraw* draw) { UpdateAmbientLightOf(draw); }

// The character's directional light, then the point lights the preparation chose for the person (when
// the draw keeps their indices).
template <typename D>
void BindLightsOf(D* draw) {
    CActLightManager* lm = g_pLightManager;
    if (lm == nullptr) return;
    lm->BindCharaDirLight();
    if constexpr (requires { draw->m_lightIndices[0]; }) {
        const int32_t count = draw->m_lightCount < 0 ? 0 : (draw->m_lightCount > 2 ? 2 : draw->m_lightCount);
        if (count > 0) lm->BindCharaLightsForModel(draw->m_position, draw->m_lightIndices, count);
    }
}
void BindCharacterLights(CHumanDraw* draw) { BindLightsOf(draw); }

bool NoRangeArea(const float*, int32_t*, float*, float*) { return false; }
void NoLocalLight(int32_t, const float*, float) {}

// Sets the mesh draw state of a pass: the routine, the person's render mask and a detail level.
void SetRoutine(int32_t routine, uint64_t optionalMask, int32_t detail) {
    g_HumanPassBody = HumanMeshRoutineBody(routine);
    g_HumanPartMask = HumanRenderMask(optionalMask);
    g_HumanLodLevel = detail;
}

void SetColourAlpha(float x) {
    vqd::gs_set_color_alpha(x);
    vqd::gs_render_state().colour[3] = x;
}

// The shared preamble of the lit passes.
void LightAndConstants(CHumanDraw* draw) {
    g_HumanDrawPassServices.bindLights(draw);
    g_HumanDrawPassServices.uploadConstants(draw);
}

void ClothCallback(CClothObjChara* object, void* context) { object->Draw(*static_cast<const int32_t*>(context)); }

}  // namespace human_draw_pass
}  // namespace

human_draw::CDrawObject* const* CHumanDraw::GetHostessPartOrder() const {
    constexpr uint32_t kParts = 16;
    thread_local human_draw::CDrawObject* order[kParts + 1];
    order[0] = nullptr;
    if ((m_flags & kFlagHostess) == 0 || m_hostess >= kNoHostess) return order;
    human_draw::CDrawObject* parts[kParts];
    char names[kParts][31];
    const char* list[kParts];
    uint32_t n = 0;
    for (human_draw::CDrawObject* o = m_first; o != nullptr && n < kParts; o = o->next, ++n) {
        // The name text follows the key's two sum bytes (a sum byte may be zero).
        std::memcpy(names[n], o->nameKey + 2, 30);
        names[n][30] = '\0';
        parts[n] = o;
        list[n] = names[n];
    }
    uint32_t index[kParts];
    const uint32_t k = OrderHostessParts(list, n, index);
    for (uint32_t i = 0; i < k; ++i) order[i] = parts[index[i]];
    order[k] = nullptr;
    return order;
}

HumanDrawPassServices HumanDrawPassDefaultServices() {
    using namespace human_draw_pass;
    return {&WaitSkinning, &UploadConstants, &UpdateAmbientLight, &BindCharacterLights, &WindToColour};
}
HumanDrawPassServices g_HumanDrawPassServices = HumanDrawPassDefaultServices();
HumanRangeAreaLookup g_HumanRangeAreaLookup = &human_draw_pass::NoRangeArea;
HumanLocalLightSetter g_HumanLocalLight = &human_draw_pass::NoLocalLight;

HumanPassBody HumanMeshRoutineBody(int32_t routine) {
    return routine >= 0 && routine < kHumanMeshRoutineCount ? human_draw_pass::kRoutineBodies[routine] : nullptr;
}

void HumanDrawClothOp(CHumanDraw* draw, int32_t operation) {
    if (draw == nullptr || draw->m_cloth == nullptr) return;
    draw->BeginScreenRect();
    draw->DrawCloth(draw->m_partMask, &human_draw_pass::ClothCallback, &operation, g_HumanClothDrawOption);
    draw->EndScreenRect();
}

void human_draw::CDrawObject::Draw(const float (*palette)[12]) {
    CHumanMesh* mesh = Mesh();
    if (mesh == nullptr || mesh->model == nullptr) return;
    vqd::cgs_model* model = mesh->model;
    uint32_t* table = textures != nullptr && textureCount == model->texture_count ? textures : nullptr;
    if (table == nullptr && colour != nullptr && colour->newHandles != nullptr && colour->textureCount == model->texture_count)
        table = colour->newHandles;
    uint32_t* const own = model->texture_handles;
    if (table != nullptr) model->texture_handles = table;
    const HumanDrawObject object{kind, mesh};
    HumanDrawWithLod(&object, palette);
    model->texture_handles = own;
}

void CHumanDraw::DrawParts() {
    using namespace human_draw_pass;
    if (m_skeleton == nullptr) return;
    g_HumanDrawPassServices.waitSkinning(this);
    if (m_screenRect == nullptr) vqd::gs_set_screen_rect(nullptr, 7);
    else vqd::gs_set_screen_rect(m_screenRect, 7);

    human_draw::CDrawObject* const* ordered = GetHostessPartOrder();
    const bool hostess = ordered[0] != nullptr;
    // The routine changes the part mask's level bits and consumes the texture variation: every part
    // starts from the pass's values.
    const uint64_t mask = g_HumanPartMask;
    const int32_t variation = g_HumanDamageLevel;
    uint32_t i = 0;
    for (human_draw::CDrawObject* o = hostess ? ordered[0] : m_first; o != nullptr;
         o = hostess ? ordered[++i] : o->next) {
        if ((o->value & m_partMask) == 0) continue;
        CHumanMesh* mesh = o->Mesh();
        const uint32_t bones = o->BoneCount();
        if (mesh == nullptr || bones == 0) continue;
        // The skinning palette: the shared one for a part on the whole skeleton (what an after-image copy
        // swaps in), else the part's own.
        const float (*palette)[12] = bones == m_boneCount ? m_palette : o->palette;
        if (palette == nullptr) continue;
        g_HumanPartMask = mask;
        g_HumanDamageLevel = variation;
        if ((m_flags & kFlagMaterialOverride) != 0) {
            ApplyMaterialOverride(mesh, m_materialOverride[0], m_materialOverride[2]);
            o->Draw(palette);
            RestoreMaterialOverride(mesh);
        } else {
            o->Draw(palette);
        }
    }
    g_HumanPartMask = mask;
    g_HumanDamageLevel = variation;
    if (m_screenRect != nullptr) vqd::gs_set_screen_rect(nullptr, 7);
}

void CHumanDraw::DrawOpaque(float x) {
    using namespace human_draw_pass;
    g_HumanDrawPassServices.updateAmbientLight(this);
    if (x != 1.0f) return;
    LightAndConstants(this);
    SetRoutine(kHumanMeshDrawOpaque, m_materialMask, m_detailLevel);
    g_HumanDamageLevel = m_useVariation != 0 ? m_textureVariation : kHumanNoDamage;
    DrawParts();
    g_HumanDamageLevel = kHumanNoDamage;
    HumanDrawClothOp(this, kClothOpOpaque);
    if ((m_flags & kFlagOverlay) != 0) {
        SetRoutine(kHumanMeshDrawTranslucent, m_materialMask, m_detailLevel);
        DrawParts();
        HumanDrawClothOp(this, kClothOpTranslucent);
    }
}

void CHumanDraw::DrawSort(float x) {
    using namespace human_draw_pass;
    // Sorted drawing starts from the default blend.
    vqd::gs_mesh_set_blend(0);
    if ((m_flags & kFlagOverlay) != 0 || x < kHumanMinOpacity) return;
    SetColourAlpha(x);
    LightAndConstants(this);
    if (x >= 1.0f) {
        SetRoutine(kHumanMeshDrawTranslucent, m_materialMask, m_detailLevel);
        DrawParts();
        HumanDrawClothOp(this, kClothOpTranslucent);
    } else {
        SetRoutine(kHumanMeshDrawFadeFirst, m_materialMask, m_detailLevel);
        DrawParts();
        HumanDrawClothOp(this, kClothOpFadeFirst);
        SetRoutine(kHumanMeshDrawFadeSecond, m_materialMask, m_detailLevel);
        DrawParts();
        HumanDrawClothOp(this, kClothOpFadeSecond);
        HumanDrawClothOp(this, kClothOpTranslucent);
    }
    SetColourAlpha(1.0f);
}

void CHumanDraw::DrawWithStageLight(HumanPassBody routine) {
    using namespace human_draw_pass;
    int32_t area = 0;
    float centre[4] = {};
    float radius = 0.0f;
    const bool local = g_HumanRangeAreaLookup(m_position, &area, centre, &radius);
    if (local) g_HumanLocalLight(area, centre, radius);
    g_HumanDrawPassServices.windToColour(this);
    g_HumanPassBody = routine;
    g_HumanPartMask = HumanRenderMask(m_materialMask);
    g_HumanLodLevel = m_detailLevel;
    DrawParts();
    if (local) {
        const float zero[4] = {};
        g_HumanLocalLight(0, zero, 128.0f);
    }
}

void CHumanDraw::DrawOpaqueLuminanceMap(float x) {
    if (x != 1.0f) return;
    DrawWithStageLight(HumanMeshRoutineBody(kHumanMeshDrawOpaqueLuminance));
    HumanDrawClothOp(this, kClothOpOpaqueLuminance);
}

void CHumanDraw::DrawSortLuminanceMap(float x) {
    if (x != 1.0f) return;
    DrawWithStageLight(HumanMeshRoutineBody(kHumanMeshDrawSortLuminance));
    HumanDrawClothOp(this, kClothOpSortLuminance);
}

void CHumanDraw::DrawShadowMap(float x) {
    using namespace human_draw_pass;
    if ((m_flags & kFlagHidden) != 0 || x != 1.0f) return;
    g_HumanDrawPassServices.windToColour(this);
    SetRoutine(kHumanMeshDrawShadowMap, m_materialMask, 4);
    DrawParts();
    HumanDrawClothOp(this, kClothOpShadowMap);
}

void CHumanDraw::DrawShadowMapOffset(float x) {
    vqd::render_context* c = vqd::gs_current_render_context();
    float saved[16];
    if (c != nullptr) {
        std::memcpy(saved, c->transform.view.m, sizeof saved);
        vqd::gs_set_view_matrix(g_HumanOffsetShadowView);
    }
    DrawShadowMap(x);
    if (c != nullptr) vqd::gs_set_view_matrix(saved);
}

void CHumanDraw::DrawOverlay() {
    using namespace human_draw_pass;
    g_HumanDrawPassServices.windToColour(this);
    SetRoutine(kHumanMeshDrawOverlay, m_materialMask, m_detailLevel);
    DrawParts();
    HumanDrawClothOp(this, kClothOpOverlay);
}

void CHumanDraw::DrawIfVisible() {
    using namespace human_draw_pass;
    // The first part's bounding sphere, carried by the shared palette's first matrix; without a shared
    // palette or a loaded first part there is nothing to place.
    if (m_first == nullptr || m_palette == nullptr || m_boneCount == 0) return;
    WaitSkinning();  // this frame's skinning jobs write the palette
    const CHumanMesh* mesh = m_first->Mesh();
    if (mesh == nullptr || mesh->model == nullptr) return;
    const float* sphere = mesh->model->bounds[0];
    // A palette matrix is three rows of a transposed affine matrix: the translation is each row's last column.
    const float centre[4] = {sphere[0] + m_palette[0][3], sphere[1] + m_palette[0][7], sphere[2] + m_palette[0][11], 1.0f};
    vqd::render_context* c = vqd::gs_current_render_context();
    if (g_pCullingFOV != nullptr && c != nullptr &&
        g_pCullingFOV->IsSphereVisible(nullptr, centre, sphere[3], c->transform.view.m) == 0)
        return;
    g_HumanDrawPassServices.windToColour(this);
    SetRoutine(kHumanMeshDrawDepthPass, m_materialMask, 4);
    DrawParts();
}

void CHumanDraw::DrawFaded(float x, int32_t variant) {
    using namespace human_draw_pass;
    if (x < kHumanMinOpacity) return;
    SetColourAlpha(x);
    LightAndConstants(this);
    if (x < 1.0f) {
        SetRoutine(kHumanMeshDrawFadeFirst, m_materialMask, m_detailLevel);
        DrawParts();
        SetRoutine(variant != 0 ? kHumanMeshDrawEventFadeA : kHumanMeshDrawEventFadeB, m_materialMask, m_detailLevel);
    } else {
        SetRoutine(variant != 0 ? kHumanMeshDrawEventFullA : kHumanMeshDrawEventFullB, m_materialMask, m_detailLevel);
    }
    DrawParts();
    SetColourAlpha(1.0f);
}

void CHumanDraw::DrawWithOpacity(float x) {
    using namespace human_draw_pass;
    const int32_t level = m_detailLevel;
    m_detailLevel = 4;
    g_HumanDrawPassServices.bindLights(this);
    vqd::gs_mesh_set_blend(0);
    SetColourAlpha(x);
    g_HumanDrawPassServices.uploadConstants(this);
    if (x >= 1.0f) {
        SetRoutine(kHumanMeshDrawTranslucent, m_materialMask, m_detailLevel);
        DrawParts();
    } else {
        SetRoutine(kHumanMeshDrawFadeFirst, m_materialMask, m_detailLevel);
        DrawParts();
        SetRoutine(kHumanMeshDrawFadeSecond, m_materialMask, m_detailLevel);
        DrawParts();
    }
    SetColourAlpha(1.0f);
    m_detailLevel = level;
}

void CHumanDraw::DrawEditPreview() {
    using namespace human_draw_pass;
    LightAndConstants(this);
    SetRoutine(kHumanMeshDrawEditPreview, m_materialMask, m_detailLevel);
    DrawParts();
}

void HumanPassDrawOpaque(CHumanDraw* draw, float opacity) {
    if (draw != nullptr) draw->DrawOpaque(opacity);
}
void HumanPassDrawSort(CHumanDraw* draw, float opacity) {
    if (draw != nullptr) draw->DrawSort(opacity);
}
void HumanPassDrawOpaqueLuminanceMap(CHumanDraw* draw, float opacity) {
    if (draw != nullptr) draw->DrawOpaqueLuminanceMap(opacity);
}
void HumanPassDrawSortLuminanceMap(CHumanDraw* draw, float opacity) {
    if (draw != nullptr) draw->DrawSortLuminanceMap(opacity);
}
void HumanPassDrawShadowMap(CHumanDraw* draw, float opacity) {
    if (draw != nullptr) draw->DrawShadowMapOffset(opacity);
}
void HumanPassSetUpOverlap(CHumanDraw* draw) {
    if (draw != nullptr) draw->DrawOverlay();
}

void HumanPassEnterShadowGeometry(CHumanDraw* draw, const float world[16], const float (*bones)[16], uint32_t boneCount,
                                  uint8_t layer, int32_t entryFlag) {
    // The caster rows index the draw's own bone matrices: a shorter set than the draw's is refused.
    if (draw == nullptr || bones == nullptr || boneCount < draw->m_boneCount) return;
    const uint32_t saved = draw->m_flags;
    if (entryFlag != 0) draw->m_flags |= CHumanDraw::kFlagShadowNoCull;
    draw->AddShadowCasters(world, bones, layer, 0);
    draw->m_flags = saved;
}
