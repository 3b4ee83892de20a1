// The human pass bodies: whole-mesh groups, per-object bodies and per-section bodies that the human draw
// passes install and run through HumanDrawWithLod. Every body leaves the stencil nibble, the alpha-test
// flag, the damage flags and the model's shader and texture tables as it found them.
#include <algorithm>
#include <cstring>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/transform_state.h"

#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_prepare.h"
#include "src/mesh_human.h"

namespace {
namespace human_pass {

// What is done for each section after its matrices are set. Draw changes no material state, while
// the others set shader or material state first.
enum class Op { Draw, Shadow, AlphaTested, Begin, Set };

bool Holds(uint64_t mask) { return (mask & g_HumanPartMask) == g_HumanPartMask; }

// The matrices a body draws with: the draw's palette (one 3x4 matrix per bone of the part), or without one
// the thread's default palette, its node scratch, which the node-matrix builders fill with packed 3x4 rows.
struct Palette {
    // The count limits the matrix indices a section may use; SetMatrices relies on it to stay
    // inside rows.
    const float (*rows)[12];
    uint32_t count;
};

Palette Resolve(const CHumanMesh* mesh, const float (*palette)[12]) {
    const vqd::cgs_model* m = mesh->model;
    if (palette != nullptr) return {palette, m->bone_count != 0 ? m->bone_count : m->node_count};
    const auto* scratch = reinterpret_cast<const float(*)[12]>(vqd::gs_node_scratch());
    // The scratch is sized in 16-float matrices but read as 12-float rows, so three of its
    // matrices hold four rows.
    constexpr uint32_t kScratchRows = vqd::kGsScratchPaletteMatrices * 16 / 12;
    return {scratch, scratch != nullptr ? std::min(m->node_count, kScratchRows) : 0};
}

// A section with a bone list loads the listed matrices as the skinning palette, any other takes its node's
// matrix as the world matrix; false (nothing drawn) when the section names a matrix the palette lacks.
bool SetMatrices(const CHumanMesh* mesh, const vqd::cgs_model_mesh* s, const Palette& p) {
    // A thread without scratch memory ends here when no palette was given, and its sections are
    // skipped.
    if (p.rows == nullptr) return false;
    if (s->bone_remap == nullptr) {
        if (s->node >= p.count) return false;
        vqd::gs_set_world_matrix34(p.rows[s->node]);
        return true;
    }
    uint16_t list[vqd::kPaletteMaxMatrices];
    uint32_t count = 0;
    if (!mesh->SectionBones(s, p.count, list, vqd::kPaletteMaxMatrices, &count)) return false;
    return vqd::gs_upload_matrix_palette_indexed(&p.rows[0][0], list, count);
}

// The global override, when set, replaces the depth mode of every group drawn here.
void Depth(int32_t d) { vqd::gs_mesh_set_depth(g_HumanDepthOverride != kHumanNoDepthOverride ? g_HumanDepthOverride : d); }

void SetAlphaTest(bool on) {
    if (on) g_HumanDrawFlags |= kHumanDrawAlphaTest;
    else g_HumanDrawFlags &= ~kHumanDrawAlphaTest;
}

// The two hook cases run the material hook again for each section, so no section depends on the
// material of the one before.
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

// Reads the mesh part masks without a null test. MeshGroup tests materialParts first and the
// object bodies run from ForEachVisibleObject, which tests objectParts; all three lie in the same
// block.
bool SectionVisible(const CHumanMesh* mesh, const vqd::cgs_model_mesh* s, uint16_t group) {
    return Holds(mesh->meshParts[s->index]) && (mesh->SectionPassMask(s) & group) != 0;
}

// The state of one group: default culling (unless the group keeps the last one), the blend mode and the
// depth mode (or the override).
void GroupState(int32_t blend, int32_t depth, bool culling) {
    // With culling off in the call, the mode of the last group that really set its state stays in
    // force.
    if (culling) vqd::gs_mesh_set_culling(0);
    vqd::gs_set_blend_mode(blend);
    vqd::gs_mesh_set_blend(blend);
    Depth(depth);
}

// One group over the whole mesh by material: state only when the pass-mask union has the group.
void MeshGroup(CHumanMesh* mesh, const float (*palette)[12], uint16_t group, int32_t blend, int32_t depth, Op op,
               bool culling = true) {
    // A group of two bits such as 0x11 takes whatever has either bit. A section with both is still
    // drawn once per call, as the test is only for non-zero.
    if ((mesh->passMaskUnion & group) == 0 || mesh->materialParts == nullptr) return;
    const Palette p = Resolve(mesh, palette);
    GroupState(blend, depth, culling);
    const vqd::cgs_model* model = mesh->model;
    for (uint32_t m = 0; m < mesh->MaterialCount(); ++m) {
        const vqd::cgs_model_part& part = model->parts[m];
        // The material's union masks reject whole parts cheaply; SectionVisible then decides for
        // each section.
        if (!Holds(mesh->materialParts[m]) || part.material >= mesh->MaterialCount() ||
            (mesh->materialMasks[part.material] & group) == 0)
            continue;
        for (uint32_t k = 0; k < part.mesh_count && uint32_t(part.first_mesh) + k < mesh->SectionCount(); ++k) {
            const vqd::cgs_model_mesh* s = &model->meshes[part.first_mesh + k];
            if (!SectionVisible(mesh, s, group)) continue;
            // A section whose matrices can't be set is left out, and the loop goes on with the
            // next.
            if (SetMatrices(mesh, s, p)) RunSection(mesh, s, op);
        }
    }
}

// One group over one object's sections: state only when the object's pass mask has the group; sections by
// their material's pass mask and their mesh part mask (read again for every section).
void ObjectGroup(CHumanMesh* mesh, const float (*palette)[12], uint32_t object, uint16_t group, int32_t blend,
                 int32_t depth, Op op, bool culling = true) {
    // Returns before any state is set, so a group that the object lacks leaves blend, depth and
    // culling as the previous group set them.
    if (object >= mesh->ObjectCount() || (mesh->objectMasks[object] & group) == 0) return;
    const Palette p = Resolve(mesh, palette);
    GroupState(blend, depth, culling);
    uint16_t sections[kMeshObjectSections];
    const uint32_t n = mesh->ObjectSections(object, sections, kMeshObjectSections);
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::cgs_model_mesh* s = &mesh->model->meshes[sections[i]];
        if (!SectionVisible(mesh, s, group)) continue;
        if (SetMatrices(mesh, s, p)) RunSection(mesh, s, op);
    }
}

// wholeMask counts only once the part block exists, hence the pointer test before it.
bool WholeVisible(const CHumanMesh* mesh) { return mesh->materialParts != nullptr && Holds(mesh->wholeMask); }

// Wraps the light set to 0 to 7, the index used for the selector tables: set 9 reads entry 1.
uint32_t LightSet() { return vqd::gs_render_state().light_set % 8; }

uint32_t ReceiverSelector() {
    const uint32_t set = LightSet();
    return g_MeshShadowSelectors.receiverSkinned[set] | g_MeshShadowSelectors.receiverBase[set];
}

// Moves mask bits 4 and 5 down to a number: 1 for "[mv]", 2 for "[mvc]", 0 for neither. As masks
// are merged over shared meshes, 3 is possible when both kinds of material use one mesh number.
uint8_t ShadowSub(const CHumanMesh* mesh, const vqd::cgs_model_mesh* s) {
    return s->material < mesh->MaterialCount() ? uint8_t((mesh->materialParts[s->material] >> 4) & 3) : 0;
}

// The opaque group runs over the whole mesh first, then the blended groups object by object. The
// object body must match op, so that both halves use the same material hook.
void OpaqueAndBlended(CHumanMesh* mesh, const float (*palette)[12], Op op, int32_t depth) {
    if (WholeVisible(mesh) && (mesh->passMaskUnion & 0x11) != 0) MeshGroup(mesh, palette, 0x11, 0, depth, op);
    mesh->ForEachVisibleObject(palette, op == Op::Set ? &HumanObjBlendedFixedShader : &HumanObjBlended);
}

// Bits in the low half of a pass mask take the plain shadow shader and those in the high half the
// alpha-tested one; the object bodies do the same with 0x02 and 0x20.
void ShadowGroups(CHumanMesh* mesh, const float (*palette)[12], int32_t blend) {
    MeshGroup(mesh, palette, 0x01, blend, 0, Op::Shadow);
    MeshGroup(mesh, palette, 0x10, blend, 0, Op::AlphaTested);
}

// The old state is not saved: stencil and alpha test are both on afterwards, so a caller has to
// expect them on.
void ObjShadow(CHumanMesh* mesh, const float (*palette)[12], uint32_t object, int32_t blend) {
    vqd::gs_mesh_set_stencil(false);
    SetAlphaTest(false);
    ObjectGroup(mesh, palette, object, 0x02, blend, 0, Op::Shadow);
    ObjectGroup(mesh, palette, object, 0x20, blend, 0, Op::AlphaTested);
    SetAlphaTest(true);
    vqd::gs_mesh_set_stencil(true);
}

// The order of the groups matters. Sections with bit 0x20 are drawn first without blending and
// with alpha test, then once more in the blended 0x22 group.
void ObjBlended(CHumanMesh* mesh, const float (*palette)[12], uint32_t object, Op op) {
    vqd::gs_mesh_set_stencil(false);
    ObjectGroup(mesh, palette, object, 0x20, 0, 0, Op::AlphaTested);
    vqd::gs_mesh_set_stencil(true);
    // With the flag clear, ApplyAlphaRef in the material hook sends reference 0, so the blended
    // groups don't lose their faint pixels to the material's reference.
    SetAlphaTest(false);
    ObjectGroup(mesh, palette, object, 0x22, 1, 1, op);
    // These two groups differ from the one before in depth mode and keep its culling. If the
    // object has no 0x22 section, they keep the culling of the last group that ran.
    ObjectGroup(mesh, palette, object, 0x44, 1, 3, op, false);
    ObjectGroup(mesh, palette, object, 0x88, 1, 2, op, false);
    SetAlphaTest(true);
}

}  // namespace human_pass
}  // namespace

using human_pass::Op;

// The cast holds only for a CHumanMesh; part masks and selectors are read through it.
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
    // Reads the table now installed in the model, so this draws with the substitute shader for the
    // current level.
    const uint64_t object = material != nullptr && model->effect_handles != nullptr && material->shader < model->effect_count
                                ? model->effect_handles[material->shader]
                                : 0;
    vqd::gs_render_state_block& st = vqd::gs_render_state();
    const uint32_t receiver = human_pass::ReceiverSelector();
    // With both damage flags only the shader object is bound; with flag 8 alone the receiver's low half
    // too; otherwise both halves.
    const bool damage8 = (g_HumanDrawFlags & kHumanDrawDamage8) != 0;
    const bool damage4 = (g_HumanDrawFlags & kHumanDrawDamage4) != 0;
    // A receiver value of 0x00030012 is split into 0x0012 for the first selector and 0x0003 for
    // the second.
    if (!(damage8 && damage4)) st.selector[0] = receiver & 0xFFFF;
    if (!damage8) st.selector[1] = receiver >> 16;
    st.shader = object;
    if (material != nullptr) {
        // The material's reference is written directly, without regard to kHumanDrawAlphaTest, so
        // clearing that flag does not turn off the reference for this group.
        st.alpha_ref = material->alpha_ref;
        vqd::gs_material_apply_keep_shader(model, material);
        vqd::gs_mesh_select_sampler(model, material->texture_slots != 0 ? material->textures[0] : 0xFFFFu);
    }
    mesh->DrawSection(s);
    return 1;
}

void HumanPassShadowShaderBlend4(CHumanMesh* mesh, const float (*palette)[12]) {
    // The objects are drawn before the whole-mesh groups here, the reverse of
    // HumanPassShadowShaderWithObjects. The call makes its own visibility test, so it can stand
    // before the early return.
    mesh->ForEachVisibleObject(palette, &HumanObjShadowShaderBlend4);
    if (!human_pass::WholeVisible(mesh)) return;
    vqd::gs_mesh_set_stencil(false);
    human_pass::SetAlphaTest(false);
    human_pass::ShadowGroups(mesh, palette, 4);
    human_pass::SetAlphaTest(true);
    vqd::gs_mesh_set_stencil(true);
}

// Changes only the stencil switch; the alpha-test flag keeps the caller's value during the groups.
void HumanPassShadowShader(CHumanMesh* mesh, const float (*palette)[12]) {
    vqd::gs_mesh_set_stencil(false);
    if (human_pass::WholeVisible(mesh)) human_pass::ShadowGroups(mesh, palette, 0);
    vqd::gs_mesh_set_stencil(true);
}

void HumanPassShadowShaderWithObjects(CHumanMesh* mesh, const float (*palette)[12]) {
    if (human_pass::WholeVisible(mesh)) {
        vqd::gs_mesh_set_stencil(false);
        human_pass::SetAlphaTest(false);
        human_pass::ShadowGroups(mesh, palette, 0);
        human_pass::SetAlphaTest(true);
        vqd::gs_mesh_set_stencil(true);
    }
    mesh->ForEachVisibleObject(palette, &HumanObjShadowShader);
}

// Sets neither stencil nor alpha test, so both apply as the caller left them.
void HumanPassLuminanceOpaque(CHumanMesh* mesh, const float (*palette)[12]) {
    if (human_pass::WholeVisible(mesh)) human_pass::ShadowGroups(mesh, palette, 0);
}

void HumanPassOpaqueWithDamage(CHumanMesh* mesh, const float (*palette)[12]) {
    using namespace human_pass;
    // The normal opaque draw comes first, since the damage layer goes over the same sections with
    // depth mode 3.
    if (WholeVisible(mesh) && (mesh->passMaskUnion & 0x11) != 0) MeshGroup(mesh, palette, 0x11, 0, 0, Op::Begin);
    const int32_t level = g_HumanDamageLevel;
    if (level != kHumanNoDamage) {
        vqd::gs_render_state_block& st = vqd::gs_render_state();
        // With both damage flags set, OnMaterialBegin binds the base shader and leaves the
        // selectors alone, so these two values last through the whole damage group.
        st.selector[0] = g_HumanDamageSelector;
        st.selector[1] = g_HumanDamageSelectorHigh;
        g_HumanDrawFlags |= kHumanDrawDamage4 | kHumanDrawDamage8;
        // The level indexes the damage tables directly: level 3 takes the table filled from
        // "c_cm_damageB01". A level out of range or a model without a face texture draws no second
        // layer.
        if (level >= 0 && uint32_t(level) < kHumanDamageTables && mesh->damageTextures[level] != nullptr &&
            mesh->model != nullptr) {
            mesh->model->texture_handles = mesh->damageTextures[level];
            if (WholeVisible(mesh) && (mesh->passMaskUnion & 0x11) != 0) MeshGroup(mesh, palette, 0x11, 0, 3, Op::Begin);
            // The model must have its own textures back before anything else draws with it.
            mesh->model->texture_handles = mesh->BaseTextures();
        }
    }
    g_HumanDrawFlags &= ~(kHumanDrawDamage4 | kHumanDrawDamage8);
    // The level is used up by one call and has to be set again before the next damaged draw.
    g_HumanDamageLevel = kHumanNoDamage;
}

void HumanPassOpaqueThenBlended(CHumanMesh* mesh, const float (*palette)[12]) {
    if (human_pass::WholeVisible(mesh) && (mesh->passMaskUnion & 0x11) != 0)
        human_pass::MeshGroup(mesh, palette, 0x11, 0, 1, Op::Begin);
    mesh->ForEachVisibleObject(palette, &HumanObjBlended);
}

void HumanPassBlended(CHumanMesh* mesh, const float (*palette)[12]) { mesh->ForEachVisibleObject(palette, &HumanObjBlended); }

void HumanPassMaterialD0(CHumanMesh* mesh, const float (*palette)[12]) { human_pass::OpaqueAndBlended(mesh, palette, Op::Begin, 0); }
void HumanPassMaterialD1(CHumanMesh* mesh, const float (*palette)[12]) { human_pass::OpaqueAndBlended(mesh, palette, Op::Begin, 1); }
void HumanPassFixedShaderD0(CHumanMesh* mesh, const float (*palette)[12]) { human_pass::OpaqueAndBlended(mesh, palette, Op::Set, 0); }
void HumanPassFixedShaderD1(CHumanMesh* mesh, const float (*palette)[12]) { human_pass::OpaqueAndBlended(mesh, palette, Op::Set, 1); }

void HumanPassDepthOnly(CHumanMesh* mesh, const float (*palette)[12]) {
    // The extra bit is meant for this pass only, so the old mask is put back on every path. It is
    // added before WholeVisible, which therefore rejects a model in which no mesh has bit 9.
    const uint64_t saved = g_HumanPartMask;
    g_HumanPartMask |= uint64_t(1) << 9;  // the "ns_" parts never reach the depth pass
    if (human_pass::WholeVisible(mesh)) {
        const uint32_t set = human_pass::LightSet();
        const uint32_t which = mesh->model != nullptr && mesh->model->shadow_selector != 0 ? 1 : 0;
        // Op::Draw runs no material hook, so this one selector serves both groups below. Its two
        // parts depend on the light set and on whether the model has a shadow selector.
        vqd::gs_mesh_set_selector(g_MeshShadowSelectors.caster[set][which] | g_MeshShadowSelectors.casterBase[set]);
        human_pass::MeshGroup(mesh, palette, 0x11, 0, 0, Op::Draw);
        human_pass::MeshGroup(mesh, palette, 0x22, 0, 1, Op::Draw);
    }
    g_HumanPartMask = saved;
}

void HumanPassObjectsBlend1(CHumanMesh* mesh, const float (*palette)[12]) { mesh->ForEachVisibleObject(palette, &HumanObjMaterialBlend1); }
void HumanPassObjectsBlend3(CHumanMesh* mesh, const float (*palette)[12]) { mesh->ForEachVisibleObject(palette, &HumanObjMaterialBlend3); }
void HumanPassObjectsOpaque(CHumanMesh* mesh, const float (*palette)[12]) { mesh->ForEachVisibleObject(palette, &HumanObjMaterialOpaque); }
void HumanPassLuminanceSorted(CHumanMesh* mesh, const float (*palette)[12]) {
    mesh->ForEachVisibleObject(palette, &HumanObjShadowShaderBlend1);
}

void HumanObjShadowShaderBlend4(CHumanMesh* mesh, const float (*palette)[12], uint32_t object) {
    human_pass::ObjShadow(mesh, palette, object, 4);
}

void HumanObjShadowShader(CHumanMesh* mesh, const float (*palette)[12], uint32_t object) {
    human_pass::ObjShadow(mesh, palette, object, 0);
}

// Leaves stencil and alpha test alone, unlike the two bodies above that go through ObjShadow.
void HumanObjShadowShaderBlend1(CHumanMesh* mesh, const float (*palette)[12], uint32_t object) {
    human_pass::ObjectGroup(mesh, palette, object, 0x02, 1, 0, Op::Shadow);
    human_pass::ObjectGroup(mesh, palette, object, 0x20, 1, 0, Op::AlphaTested);
}

void HumanObjMaterialBlend1(CHumanMesh* mesh, const float (*palette)[12], uint32_t object) {
    // Joining the bits of 0x11 and 0x22 in one group draws each section at most once and in the
    // object's section order, with no opaque sections moved to the front.
    human_pass::ObjectGroup(mesh, palette, object, 0x33, 1, 0, Op::Begin);
}

void HumanObjMaterialBlend3(CHumanMesh* mesh, const float (*palette)[12], uint32_t object) {
    human_pass::ObjectGroup(mesh, palette, object, 0x33, 3, 0, Op::Begin);
}

void HumanObjMaterialOpaque(CHumanMesh* mesh, const float (*palette)[12], uint32_t object) {
    // Two calls put the 0x11 sections before the 0x22 ones, both without blending. A section with
    // bits of both groups would be drawn twice.
    human_pass::ObjectGroup(mesh, palette, object, 0x11, 0, 0, Op::Begin);
    human_pass::ObjectGroup(mesh, palette, object, 0x22, 0, 0, Op::Begin);
}

// Has the plain signature that ForEachVisibleObject calls through a pointer; the choice of
// material hook is fixed here, as the callback can't pass an Op.
void HumanObjBlended(CHumanMesh* mesh, const float (*palette)[12], uint32_t object) {
    human_pass::ObjBlended(mesh, palette, object, Op::Begin);
}

void HumanObjBlendedFixedShader(CHumanMesh* mesh, const float (*palette)[12], uint32_t object) {
    human_pass::ObjBlended(mesh, palette, object, Op::Set);
}
