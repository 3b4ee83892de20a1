/*
 * Wraps a loaded engine model in a mesh that sorts materials into draw passes, draws sections and
 * culls objects. Adopting a model derives a pass mask per material and per object plus their
 * union, and the draw methods test these masks before they set a section's matrices and issue it.
 * Culling jobs write visibility and depth into a block the mesh owns, so a ticket must be waited
 * on before the results are read or the block is freed. File-wide tables hold the hidden part ids,
 * the shared skeleton meshes and the pulse records.
 */
#include "src/mesh.h"

#include <cmath>
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_ids.h"
#include "engine/gs/vb_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/uv_anim.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_prepare.h"
#include "engine/system/job.h"
#include "src/fighter/name_key.h"
#include "src/scene/culling.h"
#include "src/scene/frame_jobs.h"
#include "src/scene/occlusion.h"
#include "src/scene/shadow_map.h"
#include "src/scene/visibility_jobs.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace mesh_core {
// Each mesh takes the next 4,096-wide block of part ids; the counter is never reset and wraps.
uint32_t g_nextPartIds = 0x80000000u;
// The table owns its meshes: whoever replaces an entry through SetSharedMesh gets the old mesh
// back and must delete it.
CMesh* g_shared[kSharedMeshCount] = {};
// Used as a stack of part ids with room for kMeshPartIds entries; null before MeshHiddenPartsInit
// and after MeshHiddenPartsFree.
int32_t* g_hidden = nullptr;
uint32_t g_hiddenCount = 0;
constexpr const char* kSource = "src/mesh";
constexpr uint32_t kTopologyStrip = 5;
// Sections an object may list for one draw.
constexpr uint32_t kObjectSections = kMeshObjectSections;

// The light sets' pulse constants: a material's pulse value is uploaded only when it changed.
vqd::gs_anim_constant_record g_pulse[vqd::kGsLightSets];

// Maps a table index to its skeleton model name: 30 gives c_cb_bone and 70 gives c_d13_bone.
// Indices outside the three ranges (0, 27, 28, 55, 56, and 87 up) share the dummy skeleton. The
// longest name takes 13 bytes with its terminator, so it fits the 16-byte buffer.
const char* SharedMeshName(uint32_t i, char out[16]) {
    if (i >= 1 && i <= 26) {
        // Ten bytes are the nine characters and the terminator; the placeholder is overwritten
        // afterwards.
        std::memcpy(out, "c_a?_bone", 10);
        out[3] = char('a' + i - 1);
    } else if (i >= 29 && i <= 54) {
        std::memcpy(out, "c_c?_bone", 10);
        out[3] = char('a' + i - 29);
    } else if (i >= 57 && i <= 86) {
        std::memcpy(out, "c_d??_bone", 11);
        out[3] = char('0' + (i - 57) / 10);
        out[4] = char('0' + (i - 57) % 10);
    } else {
        std::memcpy(out, "c_dummy_bone", 13);
    }
    return out;
}
}  // namespace mesh_core
}  // namespace

// The modulo keeps an out-of-range light set inside the table, at the price of sharing another
// set's record.
vqd::gs_anim_constant_record* MeshPulseEntry(uint32_t lightSet) { return &mesh_core::g_pulse[lightSet % vqd::kGsLightSets]; }

// Clears only the active flags, which is enough for OnMaterialBegin to return before it uploads;
// the cached values and constants stay as they were.
void SwitchOffMeshPulses() {
    for (vqd::gs_anim_constant_record& r : mesh_core::g_pulse) r.active = 0;
}

// Picks the pass bit from the letter after the shader name's "x_" or "xp_" prefix. A non-zero
// alpha reference moves the bit up four places, so 0x01 becomes 0x10, and the copy flag repeats
// the low byte in the high one, so 0x10 becomes 0x1010. A name without such a prefix stays in
// kPassOther and is not shifted, whatever its alpha reference.
uint16_t MeshPassMaskOf(const char* name, uint32_t alphaRef, uint32_t materialFlags) {
    char letter = 0;
    if (name != nullptr && name[0] != 0 && name[1] == '_')
        letter = name[2];
    else if (name != nullptr && name[0] != 0 && name[1] == 'p' && name[2] == '_')
        letter = name[3];
    uint16_t mask = kPassOther;
    if (letter != 0) {
        mask = letter == 'b' ? kPassB : letter == 'm' ? kPassM : letter == 'a' ? kPassA : kPassOther;
        if (alphaRef != 0) mask = uint16_t(mask << 4);
    }
    if (materialFlags & kMaterialCopyPasses) mask = uint16_t(mask | (mask & 0xFF) << 8);
    return mask;
}

// The id goes out as a signed number, so the first blocks are negative. The arithmetic stays
// unsigned, where wrapping is well defined.
int32_t MeshTakePartIdBlock() {
    const uint32_t base = mesh_core::g_nextPartIds;
    mesh_core::g_nextPartIds += kMeshPartIds;
    return int32_t(base);
}

// Adds a reference of its own, so the caller keeps the one behind its handle and still has to
// release it.
CMesh::CMesh(int32_t modelHandle) {
    vqd::cgs_model* m = modelHandle > 0 ? vqd::gs_model_from_handle(static_cast<uint32_t>(modelHandle)) : nullptr;
    if (m != nullptr) vqd::cgs_model_add_ref(m);
    Adopt(m);
}

// Takes over the reference the caller already holds; the caller must not release it afterwards.
CMesh::CMesh(vqd::cgs_model* acquired) { Adopt(acquired); }

CMesh::CMesh(const char* path, uint32_t flagsHigh, uint32_t flagsLow, const char* archive) {
    // The loaded handle carries a reference. The mesh adds its own before the handle's is
    // released, so the count cannot reach zero in between.
    const int32_t handle = LoadModel(path, archive, flagsLow, flagsHigh);
    if (handle < 0) return;
    vqd::cgs_model* m = vqd::gs_model_from_handle(uint32_t(handle));
    if (m != nullptr) vqd::cgs_model_add_ref(m);
    ReleaseModelHandle(handle);
    Adopt(m);
}

// Common end of the constructors. A null model leaves the mesh empty and uses up no part id block;
// the counting methods then return 0, so the draw loops have nothing to walk.
void CMesh::Adopt(vqd::cgs_model* acquired) {
    model = acquired;
    if (model == nullptr) return;
    BuildPassMasks();
    BuildVisibility();
    partIdBase = MeshTakePartIdBlock();
}

CMesh::~CMesh() {
    // Has to come first: a running job still reads the model's object records and writes the block
    // freed below.
    WaitCullJobs();
    vqd::heap_free(maskBlock);
    maskBlock = nullptr;
    materialMasks = objectMasks = nullptr;
    vqd::heap_free(visibilityBlock);
    visibilityBlock = nullptr;
    objectVisible = nullptr;
    objectDepth = nullptr;
    meshVisible = nullptr;
    // The part tree points into the model's own records, so it is emptied before the model's
    // reference is given up.
    objectParts = MeshPartTree{};
    // While the render backend runs, its thread may still draw this frame with the model: the reference
    // goes after the frame. Without running frames (or should the queue refuse it) it is dropped now.
    if (model != nullptr &&
        (!vqd::gs_render_started() || !vqd::render_release_queue_push(vqd::kRenderReleaseModel, model)))
        vqd::cgs_model_release(model);
    model = nullptr;
}

void CMesh::WaitCullJobs() {
    // The culling job writes into this mesh's visibility block: it must be over before the block goes.
    WaitCullJob();
    WaitAuxJob();
}

// Ticket 0 means no job is pending. Clearing it after the wait makes a second call return at once.
void CMesh::WaitCullJob() {
    if (cullTicket != 0) vqd::job_wait_batch(uint32_t(cullTicket));
    cullTicket = 0;
}

void CMesh::WaitAuxJob() {
    if (auxTicket != 0) vqd::job_wait_batch(uint32_t(auxTicket));
    auxTicket = 0;
}

void CMesh::BuildVisibility() {
    // Visibility bytes, then (at the next 64-byte boundary) one depth per object and one flag per mesh
    // number (the section count: mesh numbers are below it).
    const uint32_t objects = ObjectCount(), sections = SectionCount();
    if (objects + sections == 0) return;
    // One allocation holds all three arrays. With 70 objects the visibility bytes take 128 bytes
    // and the depths 288 (280 rounded up to 16), so the mesh flags begin at byte 416.
    const size_t visibleBytes = (size_t(objects) + 63) & ~size_t(63);
    const size_t depthBytes = (sizeof(float) * objects + 15) & ~size_t(15);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    visibilityBlock = vqd::heap_alloc_aligned_tagged(visibleBytes + depthBytes + sections + 1, 64, mesh_core::kSource,
                                                     __LINE__);
    vqd::heap_pop_category();
    // The pointers then stay as they were, and the culling methods check objectVisible before they
    // do anything.
    if (visibilityBlock == nullptr) return;
    auto* base = static_cast<uint8_t*>(visibilityBlock);
    objectVisible = base;
    objectDepth = reinterpret_cast<float*>(base + visibleBytes);
    meshVisible = base + visibleBytes + depthBytes;
    // Everything starts visible, so a mesh that has not been culled yet is shown whole.
    std::memset(objectVisible, 1, objects);
    for (uint32_t j = 0; j < objects; ++j) objectDepth[j] = 0.0f;
    std::memset(meshVisible, 1, sections);
    // The object records are the culling job's parts as they stand: a 16-byte head, the sphere (centre
    // and radius), the half extents and the rotation.
    static_assert(sizeof(vqd::cgs_model_volume) == sizeof(MeshPart) && offsetof(vqd::cgs_model_volume, bounds) == 16);
    // The job reads the model's records in place, without a copy; the tree is usable only while
    // the mesh holds its model reference.
    if (model->volumes != nullptr)
        objectParts = MeshPartTree{reinterpret_cast<const MeshPart*>(model->volumes), objects, 0,
                                   {kMeshPartNone, kMeshPartNone}, nullptr, 0};
}

void CMesh::ShaderName(uint32_t i, char out[31]) const {
    out[0] = 0;
    if (model == nullptr || model->effect_keys == nullptr || i >= model->effect_count) return;
    // Skips the key's first two bytes and copies the next 30 as the name. The terminator is added
    // by hand because the key may fill all 30.
    std::memcpy(out, model->effect_keys[i].bytes + 2, 30);
    out[30] = 0;
}

// Material masks must be filled first, because each object's mask is the OR of its sections'
// material masks. The union is gathered from objects alone, so a material that no object lists
// does not count in it.
void CMesh::BuildPassMasks() {
    using namespace mesh_core;
    passMaskUnion = 0;
    const uint32_t materials = MaterialCount(), objects = ObjectCount();
    if (materials + objects == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    maskBlock = vqd::heap_alloc_tagged(2 * size_t(materials + objects), kSource, __LINE__);
    vqd::heap_pop_category();
    // With the union still 0, Draw and DrawWithCallback return before they touch the null mask
    // arrays.
    if (maskBlock == nullptr) return;
    auto* masks = static_cast<uint16_t*>(maskBlock);
    materialMasks = materials != 0 ? masks : nullptr;
    // The object masks follow the material masks in the same block: with 5 materials, object 0 is
    // at element 5.
    objectMasks = objects != 0 ? masks + materials : nullptr;
    for (uint32_t i = 0; i < materials; ++i) {
        const vqd::cgs_model_part& part = model->parts[i];
        char name[31];
        ShaderName(part.shader, name);
        materialMasks[i] = MeshPassMaskOf(name, part.alpha_ref, part.material_flags);
    }
    for (uint32_t j = 0; j < objects; ++j) {
        uint16_t sections[kObjectSections];
        const uint32_t n = ObjectSections(j, sections, kObjectSections);
        uint16_t mask = 0;
        for (uint32_t k = 0; k < n; ++k) mask = uint16_t(mask | SectionPassMask(&model->meshes[sections[k]]));
        objectMasks[j] = mask;
        passMaskUnion |= mask;
    }
}

// Returns 0 when the array itself is absent, so a loop bounded by this count never indexes a null
// pointer. ObjectCount and SectionCount follow the same rule.
uint32_t CMesh::MaterialCount() const { return model != nullptr && model->parts != nullptr ? model->part_count : 0; }

uint32_t CMesh::ObjectCount() const { return model != nullptr && model->volumes != nullptr ? model->volume_count : 0; }

uint32_t CMesh::SectionCount() const { return model != nullptr && model->meshes != nullptr ? model->mesh_count : 0; }

const vqd::cgs_model_part* CMesh::SectionMaterial(const vqd::cgs_model_mesh* section) const {
    if (section == nullptr || section->material >= MaterialCount()) return nullptr;
    return &model->parts[section->material];
}

// A section without a valid material gets mask 0 and so matches no pass.
uint16_t CMesh::SectionPassMask(const vqd::cgs_model_mesh* section) const {
    return materialMasks != nullptr && section != nullptr && section->material < MaterialCount()
               ? materialMasks[section->material]
               : 0;
}

// Reads the object's section list out of the model's raw user data and returns how many indices it
// wrote. The list is checked against the end of the data before any entry is read, and one that
// runs past it yields nothing at all. Invalid section indices are skipped, and entries beyond the
// capacity are dropped.
uint32_t CMesh::ObjectSections(uint32_t object, uint16_t* out, uint32_t capacity) const {
    if (object >= ObjectCount() || model->user_data == nullptr) return 0;
    const uint8_t* list = model->volumes[object].user_data;
    const uint8_t* begin = model->user_data;
    const uint8_t* end = begin + model->user_data_size;
    // The list: a 16-bit count in the first 4-byte slot, then 4-byte entries whose second half is a
    // section index.
    if (list == nullptr || list < begin || end - list < 4) return 0;
    uint16_t count;
    std::memcpy(&count, list, 2);
    // The product is taken in 64 bits and compared with the bytes left, so a large count cannot
    // wrap around the test.
    if (uint64_t(end - (list + 4)) < uint64_t(count) * 4) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < count && n < capacity; ++i) {
        uint16_t section;
        // Entry 2 has its index at byte 14: 4 for the count slot, 8 for two entries, 2 for the
        // first half. The copy avoids assuming any alignment.
        std::memcpy(&section, list + 4 + size_t(i) * 4 + 2, 2);
        if (section < SectionCount()) out[n++] = section;
    }
    return n;
}

// Prepares the transform for one section: a single world matrix for a rigid section, a bone
// palette for a skinned one. False means the caller must skip the draw, since the matrices of an
// earlier section would still be in force.
bool CMesh::SetSectionMatrices(const vqd::cgs_model_mesh* s, const float (*matrices)[16], uint32_t matrixCount) const {
    if (matrices == nullptr) return false;
    // The smaller of the two counts bounds every matrix index, so neither the node range nor the
    // caller's array is overrun.
    const uint32_t limit = std::min<uint32_t>(model->node_count, matrixCount);
    // A palette is present when the section's palette flag was set, whatever its offset (0 is valid).
    if (s->bone_remap == nullptr) {
        if (s->node >= limit) return false;
        vqd::gs_set_world_matrix_transposed(matrices[s->node]);
        return true;
    }
    uint16_t list[vqd::kGsScratchPaletteMatrices];
    uint32_t count = 0;
    if (!SectionBones(s, limit, list, vqd::kGsScratchPaletteMatrices, &count)) return false;
    vqd::gs_upload_matrix_palette(matrices, list, count, 1);
    return true;
}

// Resolves the section's palette to node indices. One index at or above the limit rejects the
// whole section, since a partial palette would bind vertices to the wrong matrices; count is
// written only on success.
bool CMesh::SectionBones(const vqd::cgs_model_mesh* s, uint32_t limit, uint16_t* list, uint32_t capacity,
                         uint32_t* count) const {
    const uint8_t* first = nullptr;
    uint32_t n = 0;
    const uint32_t offset = uint32_t(s->bone_remap - model->bone_remap);
    if (!vqd::gmd_palette_bones(model->bone_remap, model->bone_remap_count, model->bone_remap_width, offset, &first, &n) ||
        n > capacity)
        return false;
    for (uint32_t k = 0; k < n; ++k) {
        uint16_t v = first[k];
        // Palette entries are one or two bytes wide, depending on the model; the two-byte form
        // replaces the single byte read above.
        if (model->bone_remap_width == 2) std::memcpy(&v, first + size_t(k) * 2, 2);
        if (v >= limit) return false;
        list[k] = v;
    }
    *count = n;
    return true;
}

// Expects the matrices and material to be set already. The section must be an element of this
// model's mesh array, because its index for the log comes from pointer subtraction.
void CMesh::DrawSection(const vqd::cgs_model_mesh* s) const {
    vqd::cgs_vertex_buffer* buffer = model->vertex_buffers != nullptr && s->vertex_buffer < model->vertex_buffer_count
                                         ? model->vertex_buffers[s->vertex_buffer]
                                         : nullptr;
    const int32_t strip = s->topology == mesh_core::kTopologyStrip ? 1 : 0;
    vqd::gs_note_section_draw(strip, s->base_vertex, s->vertex_count, s->first_index, s->index_count);
    // Through the model's index buffer, which the model hooks made the buffer's default.
    if (buffer != nullptr)
        vqd::gs_draw_indexed_vb(buffer, strip, s->index_count, s->first_index, static_cast<int32_t>(s->base_vertex), 0);
    vqd::gs_mesh_log_draw(model, uint32_t(s - model->meshes));
}

void CMesh::SetDrawState(int32_t depthMode, int32_t blendMode) {
    vqd::gs_set_blend_mode(blendMode);
    vqd::gs_mesh_set_blend(blendMode);
    // Only the low four bits of the depth mode reach the engine.
    vqd::gs_mesh_set_depth(depthMode & 0x0F);
}

void CMesh::OnMaterialBegin(const vqd::cgs_model_part* material) {
    vqd::gs_material_apply(model, material);
    vqd::gs_render_state_block& state = vqd::gs_render_state();
    // A record set in the render state takes precedence over the light set's own.
    vqd::gs_anim_constant_record* record =
        state.anim_record != nullptr ? state.anim_record : MeshPulseEntry(state.light_set);
    if (record->active == 0) return;
    // Uploaded only when the value changed; a NaN on either side counts as a change.
    const float value = vqd::gs_material_pulse(material);
    if (value == record->cached) return;
    record->cached = value;
    // The fourth component belongs to the screen effect that switched the record on.
    for (int i = 0; i < 3; ++i) record->constant[i] = value;
    std::memcpy(state.anim_shader_constant, record->constant, sizeof state.anim_shader_constant);
    state.changed |= vqd::kGsChangedAnimConstant;
}

// Unlike OnMaterialBegin, this leaves the pulse constants alone.
void CMesh::OnMaterialSet(const vqd::cgs_model_part* material) { vqd::gs_material_apply_fixed(model, material); }

void CMesh::OnMaterialTexture(const vqd::cgs_model_part* material) {
    vqd::gs_material_apply_keep_shader(model, material);
    if (material != nullptr) vqd::gs_render_state().alpha_ref = material->alpha_ref;
}

// Draws by material rather than by object and applies no material itself, so the caller's shader
// and textures stay bound. Null matrices draw nothing, because SetSectionMatrices refuses each
// section.
void CMesh::Draw(uint32_t passMask, int32_t depthMode, int32_t blendMode, const float (*matrices)[16], uint32_t first,
                 uint32_t end) {
    if ((passMask & passMaskUnion) == 0) return;
    SetDrawState(depthMode, blendMode);
    const uint32_t materials = MaterialCount();
    for (uint32_t m = first; m < end && m < materials; ++m) {
        const vqd::cgs_model_part& part = model->parts[m];
        // The mask is looked up by the material number stored in the part, not by the loop index,
        // hence the range check.
        if (part.material >= materials || (materialMasks[part.material] & passMask) == 0) continue;
        for (uint32_t k = 0; k < part.mesh_count; ++k) {
            const uint32_t index = uint32_t(part.first_mesh) + k;
            if (index >= SectionCount()) break;
            const vqd::cgs_model_mesh* s = &model->meshes[index];
            if (SetSectionMatrices(s, matrices)) DrawSection(s);
        }
    }
}

// Walks objects instead of materials and leaves the drawing, and any material change, to the
// callback. The visibility bytes are not consulted here.
void CMesh::DrawWithCallback(MeshSectionCallback callback, uint32_t passMask, int32_t depthMode, int32_t blendMode,
                             const float (*matrices)[16], uint32_t first, uint32_t end) {
    if ((passMask & passMaskUnion) == 0) return;
    SetDrawState(depthMode, blendMode);
    const uint32_t objects = ObjectCount();
    for (uint32_t j = first; j < end && j < objects; ++j) {
        if ((objectMasks[j] & passMask) == 0) continue;
        uint16_t sections[mesh_core::kObjectSections];
        const uint32_t n = ObjectSections(j, sections, mesh_core::kObjectSections);
        for (uint32_t i = 0; i < n; ++i) {
            const vqd::cgs_model_mesh* s = &model->meshes[sections[i]];
            // The object's mask only says that some section matches. In an object with sections of
            // masks 0x01 and 0x10, pass 0x10 must still skip the first.
            if ((SectionPassMask(s) & passMask) == 0) continue;
            if (SetSectionMatrices(s, matrices) && callback != nullptr) callback(this, s);
        }
    }
}

// Draws a single object and returns the last callback's result, or 0 if none ran. It does not test
// the union, so it checks for missing object masks itself.
int32_t CMesh::DrawPart(MeshSectionCallback callback, uint32_t passMask, int32_t depthMode, int32_t blendMode,
                        const float (*matrices)[16], uint32_t object) {
    if (object >= ObjectCount() || objectMasks == nullptr || (objectMasks[object] & passMask) == 0) return 0;
    SetDrawState(depthMode, blendMode);
    int32_t last = 0;
    uint16_t sections[mesh_core::kObjectSections];
    const uint32_t n = ObjectSections(object, sections, mesh_core::kObjectSections);
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::cgs_model_mesh* s = &model->meshes[sections[i]];
        if ((SectionPassMask(s) & passMask) == 0) continue;
        if (SetSectionMatrices(s, matrices) && callback != nullptr) last = callback(this, s);
    }
    return last;
}

namespace {
namespace mesh_core {
// Converts at 60 frames a second and drops the fraction: 0.99 seconds gives 59 frames.
int32_t Frames(float seconds) { return int32_t(60.0f * seconds); }
}  // namespace mesh_core
}  // namespace

// Finds the longest material animation once and caches it; a negative animFrames means it is not
// yet known. Since the maximum starts at 0, negative times never count, and a model without
// animation caches 0.
int32_t CMesh::GetMaterialAnimFrames() {
    if (animFrames >= 0) return animFrames;
    int32_t frames = 0;
    auto take = [&](float seconds) {
        const int32_t f = mesh_core::Frames(seconds);
        if (f > frames) frames = f;
    };
    // Each texture layer's 32-byte channel holds its start and end times in its first two floats, or (a
    // sprite sheet) its frame count and rate at floats 2 and 6; the pulses' lengths are their third floats.
    for (uint32_t i = 0; i < MaterialCount(); ++i) {
        const vqd::cgs_model_part& part = model->parts[i];
        if (part.uv_anim == nullptr) continue;
        const vqd::cgs_uv_anim_desc& p = part.uv_anim->desc;
        const uint32_t flags = part.material_flags;
        // Bits 0x7 win over 0x38, so the layers are read either as start and end times or as
        // sprite sheets, not both. A sheet of 8 frames at rate 4 lasts 2 seconds, or 120 frames; a
        // zero rate is skipped to avoid dividing by it.
        if (flags & 0x7) {
            for (const auto& c : p.layers) {
                take(c[0]);
                take(c[1]);
            }
        } else if (flags & 0x38) {
            for (const auto& c : p.layers)
                if (c[6] != 0.0f) take(c[2] / c[6]);
        }
        if (flags & 0x40) take(p.pulse_a[2]);
        if (flags & 0x100) take(p.pulse_b[2]);
    }
    animFrames = frames;
    return animFrames;
}

// Adds the part number to this mesh's id block, in unsigned arithmetic, and searches the hidden
// ids. The search is linear, so its cost grows with the number hidden.
bool CMesh::IsPartShown(uint32_t part) const {
    const int32_t id = int32_t(uint32_t(partIdBase) + part);
    for (uint32_t i = 0; i < mesh_core::g_hiddenCount; ++i)
        if (mesh_core::g_hidden[i] == id) return false;
    return true;
}

// Allocates on the first call only; later calls keep the array and just empty it.
void MeshHiddenPartsInit() {
    if (mesh_core::g_hidden == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        mesh_core::g_hidden =
            static_cast<int32_t*>(vqd::heap_alloc_tagged(sizeof(int32_t) * kMeshPartIds, mesh_core::kSource, __LINE__));
        vqd::heap_pop_category();
    }
    mesh_core::g_hiddenCount = 0;
}

// Id 0, a full stack and a stack not yet created are ignored without any sign to the caller.
// Duplicates are kept, so an id pushed twice stays hidden until both entries are popped.
void MeshHiddenPartsPush(int32_t id) {
    if (id == 0 || mesh_core::g_hidden == nullptr || mesh_core::g_hiddenCount >= kMeshPartIds) return;
    mesh_core::g_hidden[mesh_core::g_hiddenCount++] = id;
}

// Returns the count that is left; popping an empty stack stays at 0.
uint32_t MeshHiddenPartsPop() {
    if (mesh_core::g_hiddenCount != 0) --mesh_core::g_hiddenCount;
    return mesh_core::g_hiddenCount;
}

// Nulling the pointer makes later pushes do nothing until MeshHiddenPartsInit runs again.
void MeshHiddenPartsFree() {
    vqd::heap_free(mesh_core::g_hidden);
    mesh_core::g_hidden = nullptr;
    mesh_core::g_hiddenCount = 0;
}

void MeshApplyNodeMaterial(CMesh* mesh, const vqd::cgs_model_part* node) {
    if (mesh != nullptr && node != nullptr) mesh->OnMaterialBegin(node);
}

void MeshApplyNodeTexture(CMesh* mesh, const vqd::cgs_model_part* node) {
    if (mesh != nullptr && node != nullptr) mesh->OnMaterialTexture(node);
}

// A section callback for DrawWithCallback and DrawPart that keeps the bound material. The 1 it
// returns is what DrawPart passes on as a sign that something was drawn.
int32_t MeshSectionDraw(CMesh* mesh, const vqd::cgs_model_mesh* section) {
    mesh->DrawSection(section);
    return 1;
}

int32_t MeshSectionDrawMaterial(CMesh* mesh, const vqd::cgs_model_mesh* section) {
    MeshApplyNodeMaterial(mesh, mesh->SectionMaterial(section));
    mesh->DrawSection(section);
    return 1;
}

int32_t MeshSectionDrawMaterialSet(CMesh* mesh, const vqd::cgs_model_mesh* section) {
    mesh->OnMaterialSet(mesh->SectionMaterial(section));
    mesh->DrawSection(section);
    return 1;
}

int32_t MeshSectionDrawTexture(CMesh* mesh, const vqd::cgs_model_mesh* section) {
    MeshApplyNodeTexture(mesh, mesh->SectionMaterial(section));
    mesh->DrawSection(section);
    return 1;
}

// Returns the model's handle together with one reference, which ReleaseModelHandle gives back, or
// -1 on failure. flagsHigh lands in the top four bits: 4 becomes 0x40000000, the registry bits
// CreateSharedMeshes also searches with.
int32_t LoadModel(const char* path, const char* archive, uint32_t flagsLow, uint32_t flagsHigh) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    vqd::cgs_model* m = vqd::cgs_model_load(path, archive, flagsHigh << 28 | flagsLow | kMeshLoadFlags);
    vqd::heap_pop_category();
    return m != nullptr ? int32_t(m->handle) : -1;
}

// Builds the model from an image in memory, with the same handle and flag rules as LoadModel. A
// null name becomes an empty one, and the unnamed argument is ignored.
int32_t LoadModelFile(const void* image, size_t size, const char* name, uint32_t flagsLow, int32_t, uint32_t flagsHigh) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    vqd::cgs_model* m = vqd::cgs_model_create(image, size, name != nullptr ? name : "",
                                              flagsHigh << 28 | flagsLow | kMeshLoadFlags);
    vqd::heap_pop_category();
    // Textures the model shares with others may have had their sampler words changed since they loaded.
    if ((flagsLow & vqd::kGsModelLoadKeepSamplerWords) == 0) vqd::gs_model_update_texture_samplers(m);
    return m != nullptr ? static_cast<int32_t>(m->handle) : -1;
}

// Zero and negative handles are ignored, so a failed load's -1 can be passed straight in. The
// reference is dropped at once, not through the render release queue.
void ReleaseModelHandle(int32_t handle) {
    if (handle <= 0) return;
    if (vqd::cgs_model* m = vqd::gs_model_from_handle(static_cast<uint32_t>(handle))) vqd::cgs_model_release(m);
}

CMesh* GetSharedMesh(int32_t index) {
    return index >= 0 && uint32_t(index) < kSharedMeshCount ? mesh_core::g_shared[index] : nullptr;
}

// Swaps ownership: the table takes the new mesh and the caller gets the old one. With an index out
// of range the mesh passed in comes back, so deleting the result is right in both cases.
CMesh* SetSharedMesh(int32_t index, CMesh* mesh) {
    if (index < 0 || uint32_t(index) >= kSharedMeshCount) return mesh;
    CMesh* old = mesh_core::g_shared[index];
    mesh_core::g_shared[index] = mesh;
    return old;
}

// Fills the table from models that are already loaded; a name not found leaves its entry null.
// Running it again replaces and deletes the earlier meshes.
void CreateSharedMeshes() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    vqd::bool_stack_push(1);
    for (uint32_t i = 0; i < kSharedMeshCount; ++i) {
        char name[16];
        const vqd::gs_name_key key = vqd::gs_make_name_key(mesh_core::SharedMeshName(i, name));
        // The skeleton models live in the human registry (4) of the model table.
        vqd::cgs_model* m = vqd::cgs_model_find(key, 4u << 28);
        if (m == nullptr) m = vqd::cgs_model_find(key, 0);
        CMesh* mesh = m != nullptr ? new CMesh(m) : nullptr;  // the find's reference becomes the mesh's
        delete SetSharedMesh(int32_t(i), mesh);
    }
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
}

void ReleaseSharedMeshes() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    for (uint32_t i = 0; i < kSharedMeshCount; ++i) delete SetSharedMesh(int32_t(i), nullptr);
    vqd::heap_pop_category();
}

// Sets neither matrices nor material and tests no visibility; the index must be below the material
// count. The loop also stops at the section count, in case the part's range runs past it.
void CMesh::DrawMaterialSections(uint32_t m) {
    const vqd::cgs_model_part& part = model->parts[m];
    for (uint32_t k = 0; k < part.mesh_count && uint32_t(part.first_mesh) + k < SectionCount(); ++k)
        DrawSection(&model->meshes[part.first_mesh + k]);
}


// Draws a stage mesh's 0x11 passes at once and hands the other passes to the sort queue. A mesh
// with both kinds is therefore drawn here and queued as well. No section matrices are set, so the
// world matrix must already be in place.
void CMesh::StagePart(bool shadow, bool atDepth, float depth) {
    if (model == nullptr) return;
    auto queue = [&] {
        if (atDepth) StageSortQueueMeshAtDepth(this, nullptr, depth);
        else StageSortQueueMesh(this, nullptr);
    };
    // An alpha below 1 makes the whole mesh translucent, so even its opaque materials go through
    // the queue and nothing is drawn directly.
    if (vqd::gs_render_state().colour[3] < 1.0f) {
        queue();
        return;
    }
    if (passMaskUnion & 0x11) {
        if (!shadow) {
            SetDrawState(0, 0);
            for (uint32_t m = 0; m < MaterialCount(); ++m) {
                if ((materialMasks[m] & 0x11) == 0) continue;
                MeshApplyNodeMaterial(this, &model->parts[m]);
                DrawMaterialSections(m);
            }
        } else {
            const uint32_t set = vqd::gs_render_state().light_set % 8;
            const uint32_t depthPair =
                g_MeshShadowSelectors.caster[set][model->shadow_selector != 0 ? 1 : 0] | g_MeshShadowSelectors.casterBase[set];
            // The 0x01 materials need no material state of their own here. The 0x10 ones, whose
            // alpha reference is non-zero, follow under variant 1 with their textures bound, since
            // the alpha test needs the texture.
            CShadowMap::UseVariant(0);
            vqd::gs_mesh_set_selector(depthPair);
            SetDrawState(0, 0);
            for (uint32_t m = 0; m < MaterialCount(); ++m)
                if (materialMasks[m] & 0x01) DrawMaterialSections(m);
            CShadowMap::UseVariant(1);
            vqd::gs_mesh_set_selector(depthPair);
            for (uint32_t m = 0; m < MaterialCount(); ++m) {
                if ((materialMasks[m] & 0x10) == 0) continue;
                MeshApplyNodeTexture(this, &model->parts[m]);
                DrawMaterialSections(m);
            }
        }
    }
    if (passMaskUnion & 0xEE) queue();
}

void CMesh::DrawStagePart() { StagePart(false, false, 0.0f); }
void CMesh::DrawStagePartAtDepth(float depth) { StagePart(false, true, depth); }
void CMesh::DrawStagePartShadow() { StagePart(true, false, 0.0f); }
void CMesh::DrawStagePartShadowAtDepth(float depth) { StagePart(true, true, depth); }

namespace {
namespace mesh_cull {
constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// The calling thread's current camera view (the identity without a render context).
void CurrentView(float (*view)[4]) {
    if (const vqd::render_context* c = vqd::gs_current_render_context())
        std::memcpy(view, c->transform.view.m, sizeof(float[4][4]));
    else
        std::memcpy(view, kIdentity, sizeof(float[4][4]));
}
}  // namespace mesh_cull
}  // namespace

// Tests the whole model's box under the given placement, a cheap check before any per-object work.
// It uses the calling thread's view.
bool CMesh::ModelBoxInView(const float (*matrix)[4]) const {
    if (model == nullptr) return false;
    // Without a view volume nothing is culled.
    if (g_pCullingFOV == nullptr) return true;
    float view[4][4];
    mesh_cull::CurrentView(view);
    return g_pCullingFOV->IsOrientedBoxVisible(nullptr, model->bounds[0], model->bounds[1], matrix, view) != 0;
}

// Starts per-object culling and returns without waiting for it; WaitCullJob must run before the
// visibility bytes or depths are read.
void CMesh::SubmitObjectCulling(const float (*matrix)[4]) {
    // An earlier job could still be writing the same bytes, which the code below clears or hands
    // to a new job.
    WaitCullJob();
    const uint32_t objects = ObjectCount();
    if (objectVisible == nullptr || objects == 0) return;
    // With the whole box out of view every object is hidden without a job. The ticket stays 0 and
    // the depths keep their old values.
    if (!ModelBoxInView(matrix)) {
        std::memset(objectVisible, 0, objects);
        return;
    }
    // The placement travels in this frame's job-parameter record; when the frame's records are used up
    // the caller's matrix is read at once (the job keeps its own copy of the product).
    const float (*placement)[4] = matrix;
    if (uint8_t* record = AllocFrameTaskRecord()) {
        std::memcpy(record, matrix, sizeof(float[4][4]));
        placement = reinterpret_cast<const float (*)[4]>(record);
    }
    cullTicket = int32_t(CullMeshPartsJob(objectVisible, reinterpret_cast<int32_t*>(objectDepth), &objectParts, placement));
}

void CMesh::SubmitObjectCullingStatic() { SubmitObjectCulling(mesh_cull::kIdentity); }

// The blocking counterpart for geometry already in world space. It skips the whole-box test and
// goes straight to the objects.
void CMesh::CullObjectsNow() {
    WaitCullJob();
    const uint32_t objects = ObjectCount();
    if (objectVisible == nullptr || objects == 0) return;
    // Every object of this mesh in one pass, finished before this returns.
    const int32_t ticket = int32_t(CullMeshPartsJob(objectVisible, reinterpret_cast<int32_t*>(objectDepth), &objectParts,
                                                    mesh_cull::kIdentity));
    if (ticket != 0) vqd::job_wait_batch(uint32_t(ticket));
    cullTicket = 0;
}

// Replaces the camera visibility with shadow-caster visibility in the same bytes, so the two
// results cannot be held at once. It submits no job of its own and leaves no ticket.
void CMesh::CullShadowCasterObjects(const float* lightDirection) {
    WaitCullJob();
    const uint32_t objects = ObjectCount();
    if (objectVisible == nullptr || objects == 0 || objectParts.parts == nullptr) return;
    // The caster test takes the bounding radius from the half extents' fourth lane, where the object
    // records keep it in the centre's: the records go through a copy that carries it there.
    thread_local std::vector<MeshPart> casters;
    casters.assign(objectParts.parts, objectParts.parts + objects);
    for (MeshPart& part : casters) part.half[3] = part.centre[3];
    CullShadowCasters(objectVisible, reinterpret_cast<const uint8_t*>(casters.data()), objects, sizeof(MeshPart),
                      lightDirection);
    // The depths are those of the view the casters were tested in.
    float view[4][4];
    if (g_pPackedView != nullptr)
        std::memcpy(view, g_pPackedView->view, sizeof view);
    else
        mesh_cull::CurrentView(view);
    for (uint32_t j = 0; j < objects; ++j) {
        if (objectVisible[j] == 0) continue;
        const float* c = objectParts.parts[j].centre;
        // The view-space z of the centre plus the radius: under an identity view, centre (1, 2,
        // 10) with radius 3 gives 13. Hidden objects were skipped and keep their old depth.
        objectDepth[j] = c[0] * view[0][2] + c[1] * view[1][2] + c[2] * view[2][2] + view[3][2] + c[3];
    }
}

// Sets the flag of every mesh number when the model's box is in view; otherwise the flags stay as
// they were and are not cleared.
void CMesh::ShowAllMeshesIfInView(const float (*matrix)[4]) {
    if (meshVisible != nullptr && ModelBoxInView(matrix)) std::memset(meshVisible, 1, SectionCount());
    auxTicket = 0;
}

void CMesh::ShowAllMeshesIfInViewStatic() { ShowAllMeshesIfInView(mesh_cull::kIdentity); }
