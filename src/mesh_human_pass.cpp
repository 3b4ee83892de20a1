// The human pass bodies: whole-mesh groups, per-object bodies and per-section bodies that the human draw
// passes install and run through HumanDrawWithLod. Every body leaves the stencil nibble, the alpha-test
// flag, the damage flags and the model's shader and texture tables as it found them.
#include <cstring>

#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/mesh_human.h"

namespace {
namespace human_pass {

enum class Op { Draw, Shadow, AlphaTested, Begin, Set };

bool Holds(uint64_t mask) { return (mask & g_HumanPartMask) == g_HumanPartMask; }

// The default palette: identity matrices (shared, read only).
struct IdentityPalette {
    float m[256][16];
    IdentityPalette() {
        std::memset(m, 0, sizeof m);
        for (auto& row : m) row[0] = row[5] = row[10] = row[15] = 1.0f;
    }
};
const float (*DefaultPalette())[16] {
    static const IdentityPalette palette;
    return palette.m;
}

void Depth(int32_t d) { vqd::gs_mesh_set_depth(g_HumanDepthOverride != kHumanNoDepthOverride ? g_HumanDepthOverride : d); }

void SetAlphaTest(bool on) {
    if (on) g_HumanDrawFlags |= kHumanDrawAlphaTest;
    else g_HumanDrawFlags &= ~kHumanDrawAlphaTest;
}

void RunSection(CHumanMesh* mesh, const vqd::cgs_model_mesh* s, Op op) {
    switch (op) {
        case Op::Draw: mesh->DrawSection(s); break;
        case Op::Shadow: HumanSectionShadowShader(mesh, s); break;
        case Op::AlphaTested: HumanSectionAlphaTested(mesh, s); break;
        case Op::Begin:
            mesh->OnMaterialBegin(mesh->SectionMaterial(s));
            mesh->DrawSection(s);
            break;
        case Op::Set:
            mesh->OnMaterialSet(mesh->SectionMaterial(s));
            mesh->DrawSection(s);
            break;
    }
}

bool SectionVisible(const CHumanMesh* mesh, const vqd::cgs_model_mesh* s, uint16_t group) {
    return Holds(mesh->meshParts[s->index]) && (mesh->SectionPassMask(s) & group) != 0;
}

// The section bodies handed to the mesh's one-object draw: each runs only for a section whose mesh part
// mask holds the current human part mask (read again for every section).
template <Op O>
int32_t VisibleSection(CMesh* base, const vqd::cgs_model_mesh* s) {
    auto* mesh = static_cast<CHumanMesh*>(base);
    if (!Holds(mesh->meshParts[s->index])) return 0;
    RunSection(mesh, s, O);
    return 1;
}
constexpr MeshSectionCallback kVisibleSection[] = {&VisibleSection<Op::Draw>, &VisibleSection<Op::Shadow>,
                                                   &VisibleSection<Op::AlphaTested>, &VisibleSection<Op::Begin>,
                                                   &VisibleSection<Op::Set>};

// One group over the whole mesh by material: state only when the pass-mask union has the group.
void MeshGroup(CHumanMesh* mesh, const float (*palette)[16], uint16_t group, int32_t blend, int32_t depth, Op op,
               bool culling = true) {
    if ((mesh->passMaskUnion & group) == 0 || mesh->materialParts == nullptr) return;
    const float (*p)[16] = palette != nullptr ? palette : DefaultPalette();
    // A plain group is the mesh's own draw: default culling, the depth override, the part-mask tests.
    if (op == Op::Draw && culling) {
        mesh->Draw(group, depth, blend, p, 0, mesh->MaterialCount());
        return;
    }
    if (culling) vqd::gs_mesh_set_culling(0);
    vqd::gs_mesh_set_blend(blend);
    Depth(depth);
    const vqd::cgs_model* model = mesh->model;
    for (uint32_t m = 0; m < mesh->MaterialCount(); ++m) {
        const vqd::cgs_model_part& part = model->parts[m];
        if (!Holds(mesh->materialParts[m]) || part.material >= mesh->MaterialCount() ||
            (mesh->materialMasks[part.material] & group) == 0)
            continue;
        for (uint32_t k = 0; k < part.mesh_count && uint32_t(part.first_mesh) + k < mesh->SectionCount(); ++k) {
            const vqd::cgs_model_mesh* s = &model->meshes[part.first_mesh + k];
            if (!SectionVisible(mesh, s, group)) continue;
            if (mesh->SetSectionMatrices(s, p)) RunSection(mesh, s, op);
        }
    }
}

// One group over one object's sections: state only when the object's pass mask has the group.
void ObjectGroup(CHumanMesh* mesh, const float (*palette)[16], uint32_t object, uint16_t group, int32_t blend,
                 int32_t depth, Op op, bool culling = true) {
    if (object >= mesh->ObjectCount() || (mesh->objectMasks[object] & group) == 0) return;
    if (culling) vqd::gs_mesh_set_culling(0);
    const float (*p)[16] = palette != nullptr ? palette : DefaultPalette();
    // The mesh's one-object draw sets blend and depth, filters the sections by the group and sets up their
    // matrices; the section body filters by the part mask and records.
    mesh->DrawPart(kVisibleSection[static_cast<int>(op)], group,
                   g_HumanDepthOverride != kHumanNoDepthOverride ? g_HumanDepthOverride : depth, blend, p, object);
}

bool WholeVisible(const CHumanMesh* mesh) { return mesh->materialParts != nullptr && Holds(mesh->wholeMask); }

uint32_t LightSet() { return vqd::gs_render_state().light_set % 8; }

uint32_t ReceiverSelector() {
    const uint32_t set = LightSet();
    return g_MeshShadowSelectors.receiverSkinned[set] | g_MeshShadowSelectors.receiverBase[set];
}

uint8_t ShadowSub(const CHumanMesh* mesh, const vqd::cgs_model_mesh* s) {
    return s->material < mesh->MaterialCount() ? uint8_t((mesh->materialParts[s->material] >> 4) & 3) : 0;
}

void OpaqueAndBlended(CHumanMesh* mesh, const float (*palette)[16], Op op, int32_t depth) {
    if (WholeVisible(mesh) && (mesh->passMaskUnion & 0x11) != 0) MeshGroup(mesh, palette, 0x11, 0, depth, op);
    mesh->ForEachVisibleObject(palette, op == Op::Set ? &HumanObjBlendedFixedShader : &HumanObjBlended);
}

void ShadowGroups(CHumanMesh* mesh, const float (*palette)[16], int32_t blend) {
    MeshGroup(mesh, palette, 0x01, blend, 0, Op::Shadow);
    MeshGroup(mesh, palette, 0x10, blend, 0, Op::AlphaTested);
}

void ObjShadow(CHumanMesh* mesh, const float (*palette)[16], uint32_t object, int32_t blend) {
    vqd::gs_mesh_set_stencil(false);
    SetAlphaTest(false);
    ObjectGroup(mesh, palette, object, 0x02, blend, 0, Op::Shadow);
    ObjectGroup(mesh, palette, object, 0x20, blend, 0, Op::AlphaTested);
    SetAlphaTest(true);
    vqd::gs_mesh_set_stencil(true);
}

void ObjBlended(CHumanMesh* mesh, const float (*palette)[16], uint32_t object, Op op) {
    vqd::gs_mesh_set_stencil(false);
    ObjectGroup(mesh, palette, object, 0x20, 0, 0, Op::AlphaTested);
    vqd::gs_mesh_set_stencil(true);
    SetAlphaTest(false);
    ObjectGroup(mesh, palette, object, 0x22, 1, 1, op);
    ObjectGroup(mesh, palette, object, 0x44, 1, 3, op, false);
    ObjectGroup(mesh, palette, object, 0x88, 1, 2, op, false);
    SetAlphaTest(true);
}

}  // namespace human_pass
}  // namespace

using human_pass::Op;

int32_t HumanSectionShadowShader(CMesh* base, const vqd::cgs_model_mesh* s) {
    auto* mesh = static_cast<CHumanMesh*>(base);
    vqd::gs_mesh_shadow_state(0, human_pass::ShadowSub(mesh, s));
    vqd::gs_mesh_set_selector(human_pass::ReceiverSelector());
    mesh->DrawSection(s);
    return 1;
}

int32_t HumanSectionAlphaTested(CMesh* base, const vqd::cgs_model_mesh* s) {
    auto* mesh = static_cast<CHumanMesh*>(base);
    vqd::gs_mesh_shadow_state(1, human_pass::ShadowSub(mesh, s));
    const vqd::cgs_model_part* material = mesh->SectionMaterial(s);
    const vqd::cgs_model* model = mesh->model;
    const uint64_t object = material != nullptr && model->effect_handles != nullptr && material->shader < model->effect_count
                                ? model->effect_handles[material->shader]
                                : 0;
    vqd::gs_render_state_block& st = vqd::gs_render_state();
    const uint32_t receiver = human_pass::ReceiverSelector();
    // With both damage flags only the shader object is bound; with flag 8 alone the receiver's low half
    // too; otherwise both halves.
    const bool damage8 = (g_HumanDrawFlags & kHumanDrawDamage8) != 0;
    const bool damage4 = (g_HumanDrawFlags & kHumanDrawDamage4) != 0;
    if (!(damage8 && damage4)) st.selector[0] = receiver & 0xFFFF;
    if (!damage8) st.selector[1] = receiver >> 16;
    st.shader = object;
    if (material != nullptr) {
        st.alpha_ref = material->alpha_ref;
        vqd::gs_material_apply_keep_shader(model, material);
        vqd::gs_mesh_select_sampler(model, material->texture_slots != 0 ? material->textures[0] : 0xFFFFu);
    }
    mesh->DrawSection(s);
    return 1;
}

void HumanPassShadowShaderBlend4(CHumanMesh* mesh, const float (*palette)[16]) {
    mesh->ForEachVisibleObject(palette, &HumanObjShadowShaderBlend4);
    if (!human_pass::WholeVisible(mesh)) return;
    vqd::gs_mesh_set_stencil(false);
    human_pass::SetAlphaTest(false);
    human_pass::ShadowGroups(mesh, palette, 4);
    human_pass::SetAlphaTest(true);
    vqd::gs_mesh_set_stencil(true);
}

void HumanPassShadowShader(CHumanMesh* mesh, const float (*palette)[16]) {
    vqd::gs_mesh_set_stencil(false);
    if (human_pass::WholeVisible(mesh)) human_pass::ShadowGroups(mesh, palette, 0);
    vqd::gs_mesh_set_stencil(true);
}

void HumanPassShadowShaderWithObjects(CHumanMesh* mesh, const float (*palette)[16]) {
    if (human_pass::WholeVisible(mesh)) {
        vqd::gs_mesh_set_stencil(false);
        human_pass::SetAlphaTest(false);
        human_pass::ShadowGroups(mesh, palette, 0);
        human_pass::SetAlphaTest(true);
        vqd::gs_mesh_set_stencil(true);
    }
    mesh->ForEachVisibleObject(palette, &HumanObjShadowShader);
}

void HumanPassLuminanceOpaque(CHumanMesh* mesh, const float (*palette)[16]) {
    if (human_pass::WholeVisible(mesh)) human_pass::ShadowGroups(mesh, palette, 0);
}

void HumanPassOpaqueWithDamage(CHumanMesh* mesh, const float (*palette)[16]) {
    using namespace human_pass;
    if (WholeVisible(mesh) && (mesh->passMaskUnion & 0x11) != 0) MeshGroup(mesh, palette, 0x11, 0, 0, Op::Begin);
    const int32_t level = g_HumanDamageLevel;
    if (level != kHumanNoDamage) {
        vqd::gs_render_state_block& st = vqd::gs_render_state();
        st.selector[0] = g_HumanDamageSelector;
        st.selector[1] = g_HumanDamageSelectorHigh;
        g_HumanDrawFlags |= kHumanDrawDamage4 | kHumanDrawDamage8;
        if (level >= 0 && uint32_t(level) < kHumanDamageTables && mesh->damageTextures[level] != nullptr &&
            mesh->model != nullptr) {
            mesh->model->texture_handles = mesh->damageTextures[level];
            if (WholeVisible(mesh) && (mesh->passMaskUnion & 0x11) != 0) MeshGroup(mesh, palette, 0x11, 0, 3, Op::Begin);
            mesh->model->texture_handles = mesh->BaseTextures();
        }
    }
    g_HumanDrawFlags &= ~(kHumanDrawDamage4 | kHumanDrawDamage8);
    g_HumanDamageLevel = kHumanNoDamage;
}

void HumanPassOpaqueThenBlended(CHumanMesh* mesh, const float (*palette)[16]) {
    if (human_pass::WholeVisible(mesh) && (mesh->passMaskUnion & 0x11) != 0)
        human_pass::MeshGroup(mesh, palette, 0x11, 0, 1, Op::Begin);
    mesh->ForEachVisibleObject(palette, &HumanObjBlended);
}

void HumanPassBlended(CHumanMesh* mesh, const float (*palette)[16]) { mesh->ForEachVisibleObject(palette, &HumanObjBlended); }

void HumanPassMaterialD0(CHumanMesh* mesh, const float (*palette)[16]) { human_pass::OpaqueAndBlended(mesh, palette, Op::Begin, 0); }
void HumanPassMaterialD1(CHumanMesh* mesh, const float (*palette)[16]) { human_pass::OpaqueAndBlended(mesh, palette, Op::Begin, 1); }
void HumanPassFixedShaderD0(CHumanMesh* mesh, const float (*palette)[16]) { human_pass::OpaqueAndBlended(mesh, palette, Op::Set, 0); }
void HumanPassFixedShaderD1(CHumanMesh* mesh, const float (*palette)[16]) { human_pass::OpaqueAndBlended(mesh, palette, Op::Set, 1); }

void HumanPassDepthOnly(CHumanMesh* mesh, const float (*palette)[16]) {
    const uint64_t saved = g_HumanPartMask;
    g_HumanPartMask |= uint64_t(1) << 9;  // the "ns_" parts never reach the depth pass
    if (human_pass::WholeVisible(mesh)) {
        const uint32_t set = human_pass::LightSet();
        const uint32_t which = mesh->model != nullptr && mesh->model->shadow_selector != 0 ? 1 : 0;
        vqd::gs_mesh_set_selector(g_MeshShadowSelectors.caster[set][which] | g_MeshShadowSelectors.casterBase[set]);
        human_pass::MeshGroup(mesh, palette, 0x11, 0, 0, Op::Draw);
        human_pass::MeshGroup(mesh, palette, 0x22, 0, 1, Op::Draw);
    }
    g_HumanPartMask = saved;
}

void HumanPassObjectsBlend1(CHumanMesh* mesh, const float (*palette)[16]) { mesh->ForEachVisibleObject(palette, &HumanObjMaterialBlend1); }
void HumanPassObjectsBlend3(CHumanMesh* mesh, const float (*palette)[16]) { mesh->ForEachVisibleObject(palette, &HumanObjMaterialBlend3); }
void HumanPassObjectsOpaque(CHumanMesh* mesh, const float (*palette)[16]) { mesh->ForEachVisibleObject(palette, &HumanObjMaterialOpaque); }
void HumanPassLuminanceSorted(CHumanMesh* mesh, const float (*palette)[16]) {
    mesh->ForEachVisibleObject(palette, &HumanObjShadowShaderBlend1);
}

void HumanObjShadowShaderBlend4(CHumanMesh* mesh, const float (*palette)[16], uint32_t object) {
    human_pass::ObjShadow(mesh, palette, object, 4);
}

void HumanObjShadowShader(CHumanMesh* mesh, const float (*palette)[16], uint32_t object) {
    human_pass::ObjShadow(mesh, palette, object, 0);
}

void HumanObjShadowShaderBlend1(CHumanMesh* mesh, const float (*palette)[16], uint32_t object) {
    human_pass::ObjectGroup(mesh, palette, object, 0x02, 1, 0, Op::Shadow);
    human_pass::ObjectGroup(mesh, palette, object, 0x20, 1, 0, Op::AlphaTested);
}

void HumanObjMaterialBlend1(CHumanMesh* mesh, const float (*palette)[16], uint32_t object) {
    human_pass::ObjectGroup(mesh, palette, object, 0x33, 1, 0, Op::Begin);
}

void HumanObjMaterialBlend3(CHumanMesh* mesh, const float (*palette)[16], uint32_t object) {
    human_pass::ObjectGroup(mesh, palette, object, 0x33, 3, 0, Op::Begin);
}

void HumanObjMaterialOpaque(CHumanMesh* mesh, const float (*palette)[16], uint32_t object) {
    human_pass::ObjectGroup(mesh, palette, object, 0x11, 0, 0, Op::Begin);
    human_pass::ObjectGroup(mesh, palette, object, 0x22, 0, 0, Op::Begin);
}

void HumanObjBlended(CHumanMesh* mesh, const float (*palette)[16], uint32_t object) {
    human_pass::ObjBlended(mesh, palette, object, Op::Begin);
}

void HumanObjBlendedFixedShader(CHumanMesh* mesh, const float (*palette)[16], uint32_t object) {
    human_pass::ObjBlended(mesh, palette, object, Op::Set);
}
