// The stage mesh's own pass routines over its prepared draw data: the opaque, translucent and layer walks
// of its two draw tables, its instance groups and node instances, the luminance-map and glare passes, and
// the single-item draws the block passes share. Everything records on the calling thread and changes only
// that thread's render state, light bindings and world matrix.
#include <cstring>

#include "engine/gs/render_context.h"
#include "engine/gs/texture.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_stage.h"
#include "src/scene/shadow_map.h"
#include "src/scene/water.h"
#include "src/stage/stage_draw_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"

namespace {
namespace stage_passes {

// Mesh-word tests of the colour passes: (mesh-word mask, material bits, blend, mode, group).
struct Preset {
    // Tested against StageMeshWord(), which adds classBits to the materials' bits. The 0x10000 and
    // 0x20000 bits do not fit a 16-bit material mask, so they can let a mesh through on its class
    // bits alone.
    uint32_t meshMask;
    // Tested again for each material, node or section, because the mesh word only says that some
    // part of the mesh may qualify.
    uint16_t bits;
    int32_t blend;
    int32_t mode;
    // Index into draw.groups. Each group holds two runs of material indices, a and b, which are
    // walked in that order.
    uint32_t group;
};
// The two bits are split where they need different handling: the luminance map draws 0x01 from run
// a and 0x10 from run b.
constexpr Preset kOpaque = {0x11, 0x11, 0, 0, 0};
constexpr Preset kKindA = {0x10022, 0x22, 0, 1, 1};
// Kind B reads group 3 and kind C group 2, so the group number does not follow the drawing order
// A, B, C.
constexpr Preset kKindB = {0x30044, 0x44, 1, 3, 3};
constexpr Preset kKindC = {0x20088, 0x88, 1, 2, 2};
constexpr Preset kGlareA = {0x12200, 0x2200, 1, 1, 5};
constexpr Preset kGlareB = {0x28800, 0x8800, 1, 2, 6};

constexpr uint32_t kMaskSorted = 0x1000;
constexpr uint32_t kMaskSortedLuminance = 0x20;
constexpr uint32_t kMaxNodeSections = kStageMaxNodeSections;

// How a material is applied before its draws: Begin and TexelSize run a full material start, End
// applies only the node texture, and None leaves the bound material state alone.
enum class Apply { Begin, TexelSize, None, End };

// Nothing restores these two states afterwards, so a pass sets them before its own draws and
// cannot rely on what the last pass left.
void SetPreset(int32_t blend, int32_t mode) {
    vqd::gs_mesh_set_blend(blend);
    vqd::gs_mesh_set_depth(mode);
}

void SetCull(uint16_t flags) { vqd::gs_mesh_set_culling((flags & kStageDrawTwoSided) != 0 ? 2u : 0u); }

void SetWorld(const float (*m)[4]) { vqd::gs_set_world_matrix(&m[0][0]); }

// Copies the thread's world matrix so that a pass can put it back after drawing instances, which
// overwrite it. Without a render context the copy is the identity, so out is filled on both paths.
void KeepWorld(float (*out)[4]) {
    const vqd::render_context* c = vqd::gs_current_render_context();
    if (c != nullptr) std::memcpy(out, c->transform.world.m, 16 * sizeof(float));
    else {
        static constexpr float kId[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        std::memcpy(out, kId, sizeof kId);
    }
}

// Stage lighting is a property of the drawing thread (its selected light set), not of a light set.
bool StageLightsOn(CActLightManager* lights) {
    return lights != nullptr && CActLightManager::LightingOnForCallingSlot();
}

// The stage directional light bound for the thread: bound once, until the thread's directional-light mode
// word goes stale again (a light-set change or new light files). The fog mode is not touched.
void EnsureDirLight(CActLightManager* lights) {
    // A slot past the table has no bound word to test or set, so such a thread binds nothing here.
    const uint32_t slot = vqd::gs_worker_slot();
    if (slot >= kLightSlots || lights->boundDirSet[slot] == 1) return;
    // The word is per slot: one thread binding its directional light does not count as done for
    // another.
    lights->boundDirSet[slot] = 1;
    lights->BindStageDirLight();
}

// Lights of one record: the directional light, then its point lights or none.
void BindRecordLightsOf(const StageDrawRecord& r) {
    CActLightManager* lights = GetLightManager();
    // With stage lighting off the bindings stay as they are; this does not unbind.
    if (!StageLightsOn(lights)) return;
    EnsureDirLight(lights);
    if (r.lightCount == 0) lights->UnbindStageLights();
    else lights->BindStageLightsForModel(r.position, r.lights, r.lightCount > 2 ? 2 : r.lightCount);
}

// Shadow-map variant (v, 0); then the thread draws with the rigid luminance shaders the shadow map names for
// the variant.
void SetShadowVariant(uint8_t v) {
    CShadowMap::UseVariant(v);
    // The variant is chosen first because the selector is then asked for that variant. Without a
    // shadow map the thread keeps its current selector.
    if (CShadowMap::Exists()) vqd::gs_mesh_set_selector(CShadowMap::LuminanceState(0));
}

const vqd::cgs_model_mesh* Section(const CMesh* mesh, uint32_t index) {
    // An index outside the model gives null, which the callers treat as a section to skip.
    if (mesh->model == nullptr || index >= mesh->SectionCount()) return nullptr;
    return &mesh->model->meshes[index];
}

const vqd::cgs_model_part* Material(const CMesh* mesh, uint32_t m) {
    return mesh->model != nullptr && m < mesh->MaterialCount() ? &mesh->model->parts[m] : nullptr;
}

uint16_t MaterialBits(const CMesh* mesh, uint32_t m) {
    // A missing mask table or an index out of range gives 0, which fails every bit test, so the
    // material is simply not drawn.
    return mesh->materialMasks != nullptr && m < mesh->MaterialCount() ? mesh->materialMasks[m] : 0;
}

uint16_t NodeBits(const CMesh* mesh, uint32_t node) {
    return mesh->objectMasks != nullptr && node < mesh->ObjectCount() ? mesh->objectMasks[node] : 0;
}

void ApplyMaterial(CStageMesh* mesh, uint32_t m, Apply how) {
    // May be null when the mesh has no such material; it is passed on as it is.
    const vqd::cgs_model_part* material = Material(mesh, m);
    switch (how) {
    case Apply::Begin: MeshApplyNodeMaterial(mesh, material); break;
    case Apply::TexelSize: ApplyMaterialWithTexelSize(mesh, material); break;
    case Apply::End: MeshApplyNodeTexture(mesh, material); break;
    case Apply::None: break;
    }
}

void DrawItem(CStageMesh* mesh, const StageDrawItem& item) {
    if (const vqd::cgs_model_mesh* s = Section(mesh, item.section)) DrawStageItem(mesh, item.record, s);
}

// The table walk of one material-index run list for the bits F.
void WalkRun(CStageMesh* mesh, const StageDrawTable& table, const std::vector<uint16_t>& run, uint16_t bits,
             Apply how, bool lights) {
    // With lights false the pointer stays null and the walk leaves the thread's light bindings
    // untouched, as the luminance passes want.
    CActLightManager* lm = lights ? GetLightManager() : nullptr;
    // The run holds material indices, and the same index selects the table entry, the material's
    // pass bits and the material itself.
    for (uint16_t m : run) {
        if (m >= table.entries.size()) continue;
        const StageDrawEntry& e = table.entries[m];
        const uint32_t n = uint32_t(e.items.size());
        // An entry has two parts: the static items at the front and the range [start, end). With
        // 10 items, staticCount 4, start 4 and end 7, items 0 to 3 draw without point lights, 4 to
        // 6 with their own, and 7 to 9 not at all.
        const uint32_t statics = e.staticCount < n ? e.staticCount : n;
        const uint32_t end = e.end < n ? e.end : n;
        const bool ranged = e.start < end;
        // Checked before the material is applied, so an entry with nothing to draw costs no state
        // change.
        if ((statics == 0 && !ranged) || (MaterialBits(mesh, m) & bits) == 0) continue;
        ApplyMaterial(mesh, m, how);
        if (statics != 0) {
            // The lit items of the previous entry leave their point lights bound; without this the
            // static items would be lit by them.
            if (lm != nullptr) lm->UnbindStageLights();
            for (uint32_t i = 0; i < statics; ++i) DrawItem(mesh, e.items[i]);
        }
        // Each lit item binds its own point lights, whatever the directional light, and leaves the thread's
        // lighting type as the mesh's bracket set it.
        for (uint32_t i = e.start; i < end; ++i) {
            if (lm != nullptr) {
                const StageDrawRecord& r = e.items[i].record;
                lm->BindStageLightsForModel(r.position, r.lights, r.lightCount > 2 ? 2 : r.lightCount);
            }
            DrawItem(mesh, e.items[i]);
        }
    }
}

void WalkGroup(CStageMesh* mesh, const StageDrawTable& table, uint32_t group, uint16_t bits, Apply how,
               bool lights = true) {
    if (table.entries.empty()) return;
    WalkRun(mesh, table, mesh->draw.groups[group].a, bits, how, lights);
    WalkRun(mesh, table, mesh->draw.groups[group].b, bits, how, lights);
}

void PresetWalk(CStageMesh* mesh, const StageDrawTable& table, const Preset& p, Apply how) {
    // One test on the whole mesh saves the preset change and both run walks. The world matrix is
    // not set here, so the caller must have set it.
    if ((mesh->StageMeshWord() & p.meshMask) == 0) return;
    SetPreset(p.blend, p.mode);
    WalkGroup(mesh, table, p.group, p.bits, how);
}

// The three translucent walks of one table (kind A, B, C); water's table A uses the texel-size apply for B
// and C.
void TranslWalks(CStageMesh* mesh, const StageDrawTable& table, bool texelSize) {
    // The order A, B, C is fixed, and each kind covers the whole table before the next one starts.
    PresetWalk(mesh, table, kKindA, Apply::Begin);
    PresetWalk(mesh, table, kKindB, texelSize ? Apply::TexelSize : Apply::Begin);
    PresetWalk(mesh, table, kKindC, texelSize ? Apply::TexelSize : Apply::Begin);
}

void TranslTables(CStageMesh* mesh, const StageDrawTable& a, const StageDrawTable& b, bool texelSize) {
    // Covers both tables; the previous lighting type returns when the function ends.
    StageLightTypeScope type((mesh->meshFlags & kStageDrawLightType0) != 0);
    SetWorld(mesh->M);
    {
        // Table b draws first and with shadow receiving off. The inner block ends the scope before
        // table a, which therefore draws with the caller's setting; moving the second walk inside
        // would take its shadows away.
        StageShadowReceiveScope bracket(0);
        TranslWalks(mesh, b, false);
    }
    TranslWalks(mesh, a, texelSize);
}

// The sections of a node whose material has any of the bits, each after its material when asked.
void DrawNodeSections(CStageMesh* mesh, uint32_t node, uint16_t bits, Apply how) {
    uint16_t sections[kMaxNodeSections];
    // The array size is also passed as the limit, so both must come from the same constant.
    const uint32_t n = mesh->ObjectSections(node, sections, kMaxNodeSections);
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::cgs_model_mesh* s = Section(mesh, sections[i]);
        // The node's bits combine its sections, so a node that passed the caller's test can still
        // hold sections that belong to another pass.
        if (s == nullptr || (mesh->SectionPassMask(s) & bits) == 0) continue;
        ApplyMaterial(mesh, s->material, how);
        // Uses the world matrix and cull mode already set on the thread; the caller sets both for
        // the instance.
        mesh->DrawSection(s);
    }
}

// ---- the sorted-pass draws a mesh hands to the stage draw action (data: the mesh, part: the instance)

void SortedDraw(void* data, void* part, uint16_t bits, float alpha) {
    // Must match the types that QueueSortDraw hands over: the mesh as data and the node instance
    // as part.
    auto* mesh = static_cast<CStageMesh*>(data);
    const auto* inst = static_cast<const StageNodeInstance*>(part);
    if (mesh == nullptr || inst == nullptr) return;
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    const float saved = s.colour[3];
    // A negative alpha asks for the instance's own fade: with -1 and a fade of 0.4 the draw uses
    // 0.4, while 1 is used as given. The old value is kept because this state is shared by the
    // thread's later draws.
    s.colour[3] = alpha < 0.0f ? inst->fade : alpha;
    SetCull(inst->record.flags);
    BindRecordLightsOf(inst->record);
    // Opaque sections come first, then the translucent kinds. The bits argument picks the presets:
    // 0xFF admits all four, while 0xEE shares no bit with 0x11 and so leaves the opaque one out.
    for (const Preset* p : {&kOpaque, &kKindA, &kKindB, &kKindC}) {
        if ((p->bits & bits) == 0 || (NodeBits(mesh, inst->node) & p->bits) == 0) continue;
        SetPreset(p->blend, p->mode);
        DrawNodeSections(mesh, inst->node, p->bits, Apply::Begin);
    }
    s.colour[3] = saved;
}
// A fading instance was skipped by the direct opaque draw, so its whole body, opaque sections
// included, is drawn here at its fade.
void SortedFaded(void* data, void* part) { SortedDraw(data, part, 0xFF, -1.0f); }
// The opaque sections were already drawn directly, so only kinds A, B and C remain (0x22 | 0x44 |
// 0x88 = 0xEE), at full alpha.
void SortedTransl(void* data, void* part) { SortedDraw(data, part, 0xEE, 1.0f); }
void SortedTranslLuminance(void* data, void* part) {
    auto* mesh = static_cast<CStageMesh*>(data);
    const auto* inst = static_cast<const StageNodeInstance*>(part);
    if (mesh == nullptr || inst == nullptr) return;
    SetCull(inst->record.flags);
    // Only kind A sections (0x22) go into the luminance map here, with their texture and without
    // any light binding.
    SetPreset(1, 0);
    DrawNodeSections(mesh, inst->node, 0x22, Apply::End);
}

// CActionStageDraw::QueueSortDraw: one record of the depth-sorted pass at the instance's placement, dropped
// when the draw action is absent or its 1,024 are used.
void QueueSortDraw(uint32_t mask, CStageMesh* mesh, const StageNodeInstance& inst, CStageDrawSortObject::DrawFn fn) {
    // The cast also gives null when the action under this id is of another type, and the draw is
    // then dropped.
    auto* action = dynamic_cast<CActionStageDraw*>(GetActionById(kStageDrawActionId));
    if (action == nullptr) return;
    // The instance is handed over by address, so its list must not be resized or refilled before
    // the sorted draws have run. The const_cast only fits the callback's signature; the callbacks
    // read the instance and do not write it.
    action->AddSortObject(mask, mesh, const_cast<StageNodeInstance*>(&inst), inst.depth, fn, nullptr, inst.world);
}

template <typename F>
void EachListed(const StageNodeInstanceList& list, F&& f) {
    // Same layout as a draw table entry: the static front part, then [start, end). Both limits are
    // clamped to the list size, and a start at or past the end visits nothing.
    const uint32_t n = uint32_t(list.items.size());
    const uint32_t statics = list.staticCount < n ? list.staticCount : n;
    for (uint32_t i = 0; i < statics; ++i) f(list.items[i]);
    const uint32_t end = list.end < n ? list.end : n;
    for (uint32_t i = list.start; i < end; ++i) f(list.items[i]);
}

// One group's instances for one section: statics without point lights, the lit range with their own.
void DrawGroupSection(CStageMesh* mesh, const StageInstanceGroup& g, const vqd::cgs_model_mesh* s, bool lights) {
    // The caller has applied the section's material. The world matrix is left at the last instance
    // drawn, so whoever started the pass must put it back.
    const uint32_t n = uint32_t(g.instances.size());
    const uint32_t statics = g.staticCount < n ? g.staticCount : n;
    for (uint32_t i = 0; i < statics; ++i) {
        SetWorld(g.instances[i].world);
        SetCull(g.instances[i].record.flags);
        mesh->DrawSection(s);
    }
    const uint32_t end = g.end < n ? g.end : n;
    for (uint32_t i = g.start; i < end; ++i) {
        SetWorld(g.instances[i].world);
        // Bound per instance, because each one has its own position and its own nearest lights.
        if (lights) BindRecordLightsOf(g.instances[i].record);
        SetCull(g.instances[i].record.flags);
        mesh->DrawSection(s);
    }
}

// Every group of a table whose node has any of the bits: each of its sections with the bits, for every
// instance; the material applied per section as asked, and with lights the thread's stage lights reset.
void DrawInstanceGroups(CStageMesh* mesh, const std::vector<StageInstanceGroup>& groups, uint16_t bits, Apply how,
                bool lights) {
    for (const StageInstanceGroup& g : groups) {
        if ((NodeBits(mesh, g.node) & bits) == 0) continue;
        uint16_t sections[kMaxNodeSections];
        const uint32_t n = mesh->ObjectSections(g.node, sections, kMaxNodeSections);
        // Sections are the outer loop so that a material is applied once for all instances: 3
        // sections and 50 instances need 3 material changes, not 150.
        for (uint32_t i = 0; i < n; ++i) {
            const vqd::cgs_model_mesh* s = Section(mesh, sections[i]);
            if (s == nullptr || (mesh->SectionPassMask(s) & bits) == 0) continue;
            ApplyMaterial(mesh, s->material, how);
            if (lights) {
                CActLightManager* lm = GetLightManager();
                if (StageLightsOn(lm)) {
                    EnsureDirLight(lm);
                    // The lit instances of the previous section leave point lights bound, and the
                    // static instances that come first in the next one must not inherit them.
                    lm->UnbindStageLights();
                }
            }
            DrawGroupSection(mesh, g, s, lights);
        }
    }
}

}  // namespace stage_passes
}  // namespace

// ---- shared single draws

namespace {
// One buffer per thread, so threads recording at the same time do not overwrite each other's texel
// sizes.
thread_local float t_stageTexelSize[4] = {};
}  // namespace

// Returns the live buffer, not a copy: the next texel-size material on this thread changes what it
// points to.
const float* StageTexelSizeConstant() { return t_stageTexelSize; }

void ApplyMaterialWithTexelSize(CMesh* mesh, const vqd::cgs_model_part* material) {
    if (mesh == nullptr) return;
    mesh->OnMaterialBegin(material);
    // The water shaders read the two textures' texel sizes from their pixel constant.
    SetTextureSizeConstants(mesh->model, material, t_stageTexelSize);
}

void DrawStageItem(CMesh* mesh, const StageDrawRecord& record, const vqd::cgs_model_mesh* section) {
    if (mesh == nullptr || section == nullptr) return;
    stage_passes::SetCull(record.flags);
    mesh->DrawSection(section);
}

void DrawStageItemEntry(CMesh* mesh, const StageDrawItem& item) {
    // The index is checked before the section's address is formed, so an item that does not fit
    // the model draws nothing.
    if (mesh == nullptr || mesh->model == nullptr || item.section >= mesh->SectionCount()) return;
    DrawStageItem(mesh, item.record, &mesh->model->meshes[item.section]);
}

void BindStageRecordLights(const StageDrawRecord& record) { stage_passes::BindRecordLightsOf(record); }

void StagePrepareThreadLights() {
    CActLightManager* lights = GetLightManager();
    // Returns before the unbind, so with stage lighting off the point lights stay bound.
    // StagePrepareListLights differs in exactly this.
    if (!stage_passes::StageLightsOn(lights)) return;
    stage_passes::EnsureDirLight(lights);
    lights->UnbindStageLights();
}

void StagePrepareListLights() {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    // Only the directional light depends on the lighting switch; the unbind below runs whenever
    // there is a light manager.
    if (stage_passes::StageLightsOn(lights)) stage_passes::EnsureDirLight(lights);
    lights->UnbindStageLights();
}

void DrawStageLayerGlare(CStageMesh* mesh, uint32_t layer) {
    using namespace stage_passes;
    // The layer must exist in this mesh and also lie below the fixed layer limit. The world matrix
    // is not set here.
    if (mesh == nullptr || layer >= mesh->draw.layers.size() || layer >= kStageTranslLayers) return;
    const StageTranslLayer& l = mesh->draw.layers[layer];
    for (const StageDrawTable* t : {&l.b, &l.a}) {
        PresetWalk(mesh, *t, kGlareA, Apply::Begin);
        PresetWalk(mesh, *t, kGlareB, Apply::Begin);
    }
}

void StageMeshRefreshLights(CStageMesh* mesh) {
    const CActLightManager* lights = g_pLightManager;
    if (mesh == nullptr || lights == nullptr) return;
    auto pick = [lights](StageDrawRecord& r) {
        // A slot that gets no light keeps 0xFFFF; readers go by lightCount and not by this value.
        uint16_t ids[2] = {0xFFFF, 0xFFFF};
        const int32_t n = lights->FindNearestLights(r.position, ids);
        // Clamped to 0..2, the number of ids a record can hold: a result of -1 becomes 0 and 5
        // becomes 2.
        r.lightCount = uint16_t(n < 0 ? 0 : (n > 2 ? 2 : n));
        r.lights[0] = ids[0];
        r.lights[1] = ids[1];
    };
    // Only the items lit on their own ([start, end)) choose lights; the static ones draw unlit.
    auto table = [&pick](StageDrawTable& t) {
        // The loop checks both end and the item count, so a range that runs past the items stops
        // at the last one.
        for (StageDrawEntry& e : t.entries)
            for (uint32_t i = e.start; i < e.end && i < e.items.size(); ++i) pick(e.items[i].record);
    };
    auto list = [&pick](StageNodeInstanceList& l) {
        for (uint32_t i = l.start; i < l.end && i < l.items.size(); ++i) pick(l.items[i].record);
    };
    StageMeshDrawData& d = mesh->draw;
    table(d.tableA);
    table(d.tableB);
    for (StageTranslLayer& layer : d.layers) {
        table(layer.a);
        table(layer.b);
    }
    for (auto* groups : {&d.groupsA, &d.groupsB})
        for (StageInstanceGroup& g : *groups)
            for (uint32_t i = g.start; i < g.end && i < g.instances.size(); ++i) pick(g.instances[i].record);
    for (StageNodeInstanceList* l : {&d.mainList, &d.extraList, &d.luminanceList, &d.extraLuminanceList})
        list(*l);
    // Each walk fills the instance groups and lists from the instances' object records, so those lit on
    // their own re-pick there too, at the centre their last placement put them.
    for (uint32_t j = 0; j < mesh->ObjectRecordCount(); ++j) {
        StageObjectRecord* r = mesh->Record(j);
        // Object records without an instance have no matrix to place them with, and those with no
        // lights are left as they are.
        if (r == nullptr || r->instance == nullptr || r->lightCount == 0) continue;
        // A temporary record that only carries a position in and the chosen lights out, so the
        // same pick can serve object records.
        StageDrawRecord placed;
        // The sphere centre is taken as a row vector, with the translation in row 3. A centre of
        // (1, 0, 0), unrotated and unscaled, with row 3 at (10, 0, 5) gives (11, 0, 5).
        const float (*W)[4] = r->instance->W;
        for (int c = 0; c < 3; ++c)
            placed.position[c] = r->sphere[0] * W[0][c] + r->sphere[1] * W[1][c] + r->sphere[2] * W[2][c] + W[3][c];
        pick(placed);
        // The narrower type holds the count because pick never stores more than 2.
        r->lightCount = uint8_t(placed.lightCount);
        r->lights[0] = placed.lights[0];
        r->lights[1] = placed.lights[1];
    }
}

// ---- CStageMesh pass routines

uint32_t CStageMesh::StageMeshWord() const { return StageMeshGroupMask(this) | classBits; }

void CStageMesh::DrawOpaque() {
    using namespace stage_passes;
    StageLightTypeScope type((meshFlags & kStageDrawLightType0) != 0);
    SetWorld(M);
    PresetWalk(this, draw.tableA, kOpaque, Apply::Begin);
    // Opened only after table A, so A draws with the caller's shadow setting and table B with
    // receiving off, until the function returns.
    StageShadowReceiveScope bracket(0);
    PresetWalk(this, draw.tableB, kOpaque, Apply::Begin);
}

void CStageMesh::DrawTransl() { stage_passes::TranslTables(this, draw.tableA, draw.tableB, false); }

void CStageMesh::DrawTranslLayer(uint32_t layer) {
    // The mesh must be flagged translucent as well as own the layer; otherwise the thread's state
    // is not touched at all.
    if ((meshFlags & kStageMeshTranslucent) == 0 || layer >= draw.layers.size() || layer >= kStageTranslLayers)
        return;
    stage_passes::TranslTables(this, draw.layers[layer].a, draw.layers[layer].b, false);
}

// Only table A gets the texel-size material, and only for kinds B and C; table B keeps the plain
// one.
void CStageMesh::DrawTranslWithTexelSize() { stage_passes::TranslTables(this, draw.tableA, draw.tableB, true); }

void CStageMesh::DrawMain() {
    using namespace stage_passes;
    if ((meshFlags & kStageMeshOpaque) != 0) DrawOpaque();
    const bool city = IsHazuroStage();
    // The objects the walk found fading, each handed once to the stage draw action's sort list (not on the
    // city stage, nor while a cut-scene hides the stage), both drawing only their visible sections: fading
    // ones with the blended body, full ones with the caster body (their opaque sections are already in the
    // opaque bins). Placed instances that fade are queued from the main list below.
    if ((meshFlags & kStageMeshFading) != 0 && !city && g_StageDrawOn)
        DrawFadingLists(&StageObjDrawBlendedVisible, &StageObjDrawCasterVisible);
    // This also guards the instance lists below: without instance groups they are not visited. The
    // return comes before any instance changes the world matrix, so there is nothing to restore.
    if ((meshFlags & kStageMeshInstances) == 0 || !draw.HasInstanceGroups()) return;
    StageLightTypeScope type((meshFlags & kStageDrawLightType0) != 0);
    float kept[4][4];
    KeepWorld(kept);
    // Limits only the group draws. The lists below run regardless, since their instances may still
    // have translucent sections to queue.
    const bool opaque = (StageMeshWord() & 0x11) != 0;
    if (opaque) {
        SetPreset(0, 0);
        DrawInstanceGroups(this, draw.groupsA, 0x11, Apply::Begin, true);
    }
    // The groups leave the world matrix at their last instance.
    SetWorld(kept);
    {
        // The inner block ends the scope before the lists, so listed instances draw with the
        // caller's shadow setting.
        StageShadowReceiveScope bracket(0);
        if (opaque) {
            SetPreset(0, 0);
            DrawInstanceGroups(this, draw.groupsB, 0x11, Apply::Begin, true);
        }
    }
    SetWorld(kept);
    // On the city stage nothing is queued for sorting: fading instances are skipped and
    // translucent sections are not drawn from here.
    EachListed(draw.mainList, [this, city](const StageNodeInstance& i) {
        if (city) DrawInstanceOpaqueNoSort(i);
        else DrawInstanceOpaque(i);
    });
    if (!city) {
        EachListed(draw.extraList, [this](const StageNodeInstance& i) {
            SetWorld(i.world);
            // These instances get no opaque draw in this pass; only their translucent sections are
            // queued.
            if ((NodeBits(this, i.node) & 0xEE) != 0) QueueSortDraw(kMaskSorted, this, i, &SortedTransl);
        });
    }
    SetWorld(kept);
}

void CStageMesh::DrawInstanceOpaqueNoSort(const StageNodeInstance& inst) {
    using namespace stage_passes;
    // Set before the fade test, so the matrix changes even when nothing is drawn, and callers must
    // restore it.
    SetWorld(inst.world);
    if (inst.fade < 1.0f) return;
    BindRecordLightsOf(inst.record);
    SetCull(inst.record.flags);
    // Uses the instance's own flag, inside any scope the mesh already opened; on return the mesh's
    // lighting type is back.
    StageLightTypeScope type((inst.record.flags & kStageDrawLightType0) != 0);
    if ((StageMeshWord() & 0x11) != 0 && (NodeBits(this, inst.node) & 0x11) != 0) {
        SetPreset(0, 0);
        DrawNodeSections(this, inst.node, 0x11, Apply::Begin);
    }
}

void CStageMesh::DrawInstanceOpaque(const StageNodeInstance& inst) {
    using namespace stage_passes;
    // A fade of 0 draws nothing, 0.4 queues the whole body for the sorted pass, and 1 draws the
    // opaque sections now and queues only the translucent ones.
    if (inst.fade < 1.0f) {
        SetWorld(inst.world);
        if (inst.fade > 0.0f) QueueSortDraw(kMaskSorted, this, inst, &SortedFaded);
        return;
    }
    DrawInstanceOpaqueNoSort(inst);
    if ((NodeBits(this, inst.node) & 0xEE) != 0) QueueSortDraw(kMaskSorted, this, inst, &SortedTransl);
}

// ---- luminance map

void CStageMesh::DrawLuminanceMap() {
    using namespace stage_passes;
    const uint32_t word = StageMeshWord();
    if ((meshFlags & kStageMeshOpaque) != 0) {
        SetWorld(M);
        // Each variant goes with one opaque bit: variant 0 draws the 0x01 materials with no
        // material applied, variant 1 the 0x10 materials with their texture. Only table A and
        // groupsA are drawn into this map, not their B counterparts.
        SetShadowVariant(0);
        if ((word & 0x1) != 0) {
            SetPreset(0, 0);
            // Passing false for lights keeps the walk from rebinding point lights.
            WalkRun(this, draw.tableA, draw.groups[0].a, 0x1, Apply::None, false);
        }
        SetShadowVariant(1);
        if ((word & 0x10) != 0) {
            SetPreset(0, 0);
            WalkRun(this, draw.tableA, draw.groups[0].b, 0x10, Apply::End, false);
        }
    }
    // The walk's full casters go to the depth-sorted luminance map (not on the city stage, nor while a
    // cut-scene hides the stage).
    if ((meshFlags & kStageMeshFading) != 0 && !IsHazuroStage() && g_StageDrawOn)
        DrawCasterList(&StageObjDrawShadowVisible);
    if ((meshFlags & kStageMeshInstances) == 0 || !draw.HasInstanceGroups()) return;
    float kept[4][4];
    KeepWorld(kept);
    SetShadowVariant(0);
    if ((word & 0x1) != 0) {
        SetPreset(0, 0);
        DrawInstanceGroups(this, draw.groupsA, 0x1, Apply::None, false);
        // Restores the matrix that the groups moved; if no group pass runs, it has not changed.
        SetWorld(kept);
    }
    SetShadowVariant(1);
    if ((word & 0x10) != 0) {
        SetPreset(0, 0);
        DrawInstanceGroups(this, draw.groupsA, 0x10, Apply::End, false);
        SetWorld(kept);
    }
    const bool city = IsHazuroStage();
    EachListed(draw.luminanceList, [this, city](const StageNodeInstance& i) {
        if (city) DrawInstanceLuminanceNoSort(i);
        else DrawInstanceLuminance(i);
    });
    // Unlike the sorted draws in DrawMain, these are queued on the city stage too.
    EachListed(draw.extraLuminanceList, [this](const StageNodeInstance& i) {
        SetWorld(i.world);
        if ((NodeBits(this, i.node) & 0x22) != 0) QueueSortDraw(kMaskSortedLuminance, this, i, &SortedTranslLuminance);
    });
    SetWorld(kept);
}

void CStageMesh::DrawLayerLuminance(uint32_t layer) {
    using namespace stage_passes;
    if ((meshFlags & kStageMeshTranslucent) == 0 || layer >= draw.layers.size() || layer >= kStageTranslLayers)
        return;
    // Only the layer's first table goes into the luminance map; its second one is not drawn here.
    const StageDrawTable& first = draw.layers[layer].a;
    const uint32_t word = StageMeshWord();
    SetWorld(M);
    SetShadowVariant(0);
    // The class bit 0x10000 also opens both walks, but the walk still checks each material for
    // 0x02 or 0x20.
    if ((word & 0x10002) != 0) {
        SetPreset(1, 0);
        WalkRun(this, first, draw.groups[1].a, 0x02, Apply::None, false);
    }
    if ((word & 0x10020) != 0) {
        SetPreset(1, 0);
        // Here the full material start is used, where the opaque 0x10 materials only apply their
        // texture.
        WalkRun(this, first, draw.groups[1].b, 0x20, Apply::Begin, false);
    }
}

void CStageMesh::DrawInstanceLuminanceNoSort(const StageNodeInstance& inst) {
    using namespace stage_passes;
    SetWorld(inst.world);
    // A fading instance leaves nothing in the luminance map, though the world matrix has already
    // changed.
    if (inst.fade < 1.0f) return;
    SetCull(inst.record.flags);
    const uint32_t word = StageMeshWord();
    const uint16_t node = NodeBits(this, inst.node);
    SetShadowVariant(0);
    if ((word & 0x1) != 0 && (node & 0x1) != 0) {
        SetPreset(0, 0);
        DrawNodeSections(this, inst.node, 0x1, Apply::None);
    }
    SetShadowVariant(1);
    if ((word & 0x10) != 0 && (node & 0x10) != 0) {
        SetPreset(0, 0);
        DrawNodeSections(this, inst.node, 0x10, Apply::End);
    }
}

void CStageMesh::DrawInstanceLuminance(const StageNodeInstance& inst) {
    DrawInstanceLuminanceNoSort(inst);
    // The call above returns early for a fading instance, but control still comes back here, so
    // the test is repeated to keep its translucent sections out of the queue too.
    if (inst.fade < 1.0f) return;
    if ((stage_passes::NodeBits(this, inst.node) & 0x22) != 0)
        stage_passes::QueueSortDraw(stage_passes::kMaskSortedLuminance, this, inst, &stage_passes::SortedTranslLuminance);
}

// ---- glare

void CStageMesh::DrawOpaqueGlare() {
    using namespace stage_passes;
    const uint32_t word = StageMeshWord();
    if ((meshFlags & kStageMeshHighOpaque) != 0) {
        SetWorld(M);
        for (const StageDrawTable* table : {&draw.tableA, &draw.tableB}) {
            if ((word & 0x100) != 0) {
                SetPreset(0, 0);
                // Group 4 keeps its two kinds in separate runs, 0x100 in a and 0x1000 in b, since
                // each needs its own blend mode.
                WalkRun(this, *table, draw.groups[4].a, 0x100, Apply::Begin, true);
            }
            if ((word & 0x1000) != 0) {
                SetPreset(1, 0);
                WalkRun(this, *table, draw.groups[4].b, 0x1000, Apply::Begin, true);
            }
        }
    }
    if ((meshFlags & kStageMeshHighListed) == 0 || !draw.HasInstanceGroups()) return;
    float kept[4][4];
    KeepWorld(kept);
    // The mesh word is not tested here; the node bits checked for each group decide what draws.
    for (const std::vector<StageInstanceGroup>* groups : {&draw.groupsA, &draw.groupsB}) {
        SetPreset(0, 0);
        DrawInstanceGroups(this, *groups, 0x100, Apply::Begin, true);
        SetPreset(1, 0);
        DrawInstanceGroups(this, *groups, 0x1000, Apply::Begin, true);
    }
    EachListed(draw.mainList, [this](const StageNodeInstance& i) { DrawInstanceOpaqueGlare(i); });
    SetWorld(kept);
}

void CStageMesh::DrawInstanceOpaqueGlare(const StageNodeInstance& inst) {
    using namespace stage_passes;
    SetWorld(inst.world);
    // Fading instances are left to DrawInstanceTranslGlare, which draws these same two kinds at
    // the instance's fade.
    if (inst.fade < 1.0f) return;
    BindRecordLightsOf(inst.record);
    SetCull(inst.record.flags);
    const uint32_t word = StageMeshWord();
    const uint16_t node = NodeBits(this, inst.node);
    if ((word & 0x100) != 0 && (node & 0x100) != 0) {
        SetPreset(0, 0);
        DrawNodeSections(this, inst.node, 0x100, Apply::Begin);
    }
    if ((word & 0x1000) != 0 && (node & 0x1000) != 0) {
        SetPreset(1, 0);
        DrawNodeSections(this, inst.node, 0x1000, Apply::Begin);
    }
}

void CStageMesh::DrawTranslGlare() {
    using namespace stage_passes;
    if ((meshFlags & kStageMeshHighFading) != 0) {
        SetWorld(M);
        // Table B comes before table A, the same order as the translucent colour pass.
        for (const StageDrawTable* table : {&draw.tableB, &draw.tableA}) {
            PresetWalk(this, *table, kGlareA, Apply::Begin);
            PresetWalk(this, *table, kGlareB, Apply::Begin);
        }
    }
    if ((meshFlags & kStageMeshHighListed) == 0 || !draw.HasInstanceGroups()) return;
    float kept[4][4];
    KeepWorld(kept);
    const uint32_t word = StageMeshWord();
    for (const std::vector<StageInstanceGroup>* groups : {&draw.groupsA, &draw.groupsB}) {
        for (const Preset* p : {&kGlareA, &kGlareB}) {
            if ((word & p->meshMask) == 0) continue;
            SetPreset(p->blend, p->mode);
            DrawInstanceGroups(this, *groups, p->bits, Apply::Begin, true);
            SetWorld(kept);
        }
    }
    EachListed(draw.mainList, [this](const StageNodeInstance& i) { DrawInstanceTranslGlare(i); });
    SetWorld(kept);
    // The opaque glare visits only the main list; the extra instances add their glare here.
    EachListed(draw.extraList, [this](const StageNodeInstance& i) { DrawInstanceTranslGlare(i); });
    SetWorld(kept);
}

void CStageMesh::DrawInstanceTranslGlare(const StageNodeInstance& inst) {
    using namespace stage_passes;
    SetWorld(inst.world);
    BindRecordLightsOf(inst.record);
    SetCull(inst.record.flags);
    struct Kind {
        uint16_t bits;
        int32_t blend, mode;
    };
    // The first two kinds are the opaque glare that DrawInstanceOpaqueGlare skips below a fade of
    // 1. An instance at full fade uses the shorter list, so its 0x100 and 0x1000 sections are not
    // drawn twice.
    static constexpr Kind kFaded[] = {{0x100, 0, 1}, {0x1000, 1, 1}, {0x2200, 1, 1}, {0x8800, 1, 2}};
    static constexpr Kind kShown[] = {{0x2200, 1, 1}, {0x8800, 1, 2}};
    const bool faded = inst.fade < 1.0f;
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    if (faded) s.colour[3] = inst.fade;
    const uint32_t word = StageMeshWord();
    const uint16_t node = NodeBits(this, inst.node);
    const Kind* kinds = faded ? kFaded : kShown;
    const uint32_t n = faded ? 4 : 2;
    for (uint32_t k = 0; k < n; ++k) {
        // Tests the plain bits on the mesh word, so a class bit such as 0x10000 does not open a
        // kind here.
        if ((word & kinds[k].bits) == 0 || (node & kinds[k].bits) == 0) continue;
        SetPreset(kinds[k].blend, kinds[k].mode);
        DrawNodeSections(this, inst.node, kinds[k].bits, Apply::Begin);
    }
    // Instances at full fade do not write the alpha, so without this the next one would draw with
    // this instance's fade.
    if (faded) s.colour[3] = 1.0f;
}
