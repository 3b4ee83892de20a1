#include "src/mesh.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/vb_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_prepare.h"

namespace {
namespace mesh_ids {
// Each mesh takes the next 4,096-wide block of part ids.
int32_t g_next = INT32_MIN;
CMesh* g_shared[kSharedMeshCount] = {};
constexpr const char* kSource = "src/mesh";
// Every material and object is in every pass until the classes are derived from the shader names.
constexpr uint16_t kAllPasses = 0xFFFF;
constexpr uint32_t kTopologyStrip = 5;
}  // namespace mesh_ids
}  // namespace

CMesh::CMesh(int32_t modelSlot) {
    model = modelSlot > 0 ? vqd::gs_model_from_handle(static_cast<uint32_t>(modelSlot)) : nullptr;
    if (model != nullptr) vqd::cgs_model_add_ref(model);
    if (model != nullptr) BuildPassMasks();
    partIdBase = mesh_ids::g_next;
    mesh_ids::g_next = static_cast<int32_t>(static_cast<uint32_t>(mesh_ids::g_next) + 4096u);
}

CMesh::~CMesh() {
    vqd::heap_free(maskBlock);
    maskBlock = nullptr;
    materialMasks = objectMasks = nullptr;
    if (model != nullptr) vqd::cgs_model_release(model);
    model = nullptr;
}

void CMesh::BuildPassMasks() {
    using namespace mesh_ids;
    passMaskUnion = 0;
    const uint32_t materials = MaterialCount(), objects = ObjectCount();
    if (materials + objects == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    maskBlock = vqd::heap_alloc_tagged(2 * size_t(materials + objects), kSource, __LINE__);
    vqd::heap_pop_category();
    if (maskBlock == nullptr) return;
    auto* masks = static_cast<uint16_t*>(maskBlock);
    materialMasks = materials != 0 ? masks : nullptr;
    objectMasks = objects != 0 ? masks + materials : nullptr;
    for (uint32_t i = 0; i < materials; ++i) materialMasks[i] = kAllPasses;
    for (uint32_t j = 0; j < objects; ++j) {
        objectMasks[j] = kAllPasses;
        passMaskUnion |= objectMasks[j];
    }
}

uint32_t CMesh::MaterialCount() const { return model != nullptr && model->parts != nullptr ? model->part_count : 0; }

uint32_t CMesh::ObjectCount() const { return model != nullptr && model->volumes != nullptr ? model->volume_count : 0; }

const vqd::cgs_model_part* CMesh::SectionMaterial(const vqd::cgs_model_mesh* section) const {
    if (section == nullptr || section->material >= MaterialCount()) return nullptr;
    return &model->parts[section->material];
}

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
    if (uint64_t(end - (list + 4)) < uint64_t(count) * 4) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < count && n < capacity; ++i) {
        uint16_t section;
        std::memcpy(&section, list + 4 + size_t(i) * 4 + 2, 2);
        if (model->meshes != nullptr && section < model->mesh_count) out[n++] = section;
    }
    return n;
}

bool CMesh::SetSectionMatrices(const vqd::cgs_model_mesh* s, const float (*matrices)[16]) const {
    if (matrices == nullptr) return false;
    if (s->bone_remap == nullptr) {
        if (s->node >= model->node_count) return false;
        vqd::gs_set_world_matrix_transposed(matrices[s->node]);
        return true;
    }
    const uint8_t* first = nullptr;
    uint32_t count = 0;
    const uint32_t offset = uint32_t(s->bone_remap - model->bone_remap);
    if (!vqd::gmd_palette_bones(model->bone_remap, model->bone_remap_count, model->bone_remap_width, offset, &first, &count) ||
        count > vqd::kGsScratchPaletteMatrices)
        return false;
    uint16_t list[vqd::kGsScratchPaletteMatrices];
    for (uint32_t k = 0; k < count; ++k) {
        uint16_t v = first[k];
        if (model->bone_remap_width == 2) std::memcpy(&v, first + size_t(k) * 2, 2);
        if (v >= model->node_count) return false;
        list[k] = v;
    }
    vqd::gs_upload_matrix_palette(matrices, list, count, 1);
    return true;
}

void CMesh::DrawSection(const vqd::cgs_model_mesh* s) const {
    vqd::cgs_vertex_buffer* buffer = model->vertex_buffers != nullptr && s->vertex_buffer < model->vertex_buffer_count
                                         ? model->vertex_buffers[s->vertex_buffer]
                                         : nullptr;
    const int32_t strip = s->topology == mesh_ids::kTopologyStrip ? 1 : 0;
    vqd::gs_note_section_draw(strip, s->base_vertex, s->vertex_count, s->first_index, s->index_count);
    // Through the model's index buffer, which the model hooks made the buffer's default.
    if (buffer != nullptr)
        vqd::gs_draw_indexed_vb(buffer, strip, s->index_count, s->first_index, static_cast<int32_t>(s->base_vertex), 0);
}

void CMesh::OnMaterialBegin(const vqd::cgs_model_part* material) {
    vqd::gs_apply_material(material);
    vqd::gs_render_state_block& state = vqd::gs_render_state();
    vqd::gs_anim_constant_record* record = state.anim_record;
    if (record == nullptr || record->active == 0) return;
    // Uploaded only when the value changed; a NaN on either side counts as a change.
    const float value = vqd::gs_material_animated_value(material);
    if (value == record->cached) return;
    record->cached = value;
    for (int i = 0; i < 3; ++i) record->constant[i] = value;
    std::memcpy(state.anim_shader_constant, record->constant, sizeof state.anim_shader_constant);
    state.changed |= vqd::kGsChangedAnimConstant;
}

void CMesh::OnMaterialSet(const vqd::cgs_model_part* material) { vqd::gs_apply_material_model_texture(model, material); }

void CMesh::OnMaterialTexture(const vqd::cgs_model_part* material) {
    vqd::gs_apply_material_model_texture(model, material);
}

void CMesh::Draw(uint32_t passMask, int32_t depthMode, int32_t blendMode, const float (*matrices)[16], uint32_t first,
                 uint32_t end) {
    if ((passMask & passMaskUnion) == 0) return;
    vqd::gs_set_blend_mode(blendMode);
    vqd::gs_set_layer(uint8_t(depthMode & 0x0F));
    const uint32_t materials = MaterialCount();
    for (uint32_t m = first; m < end && m < materials; ++m) {
        const vqd::cgs_model_part& part = model->parts[m];
        if (part.material >= materials || (materialMasks[part.material] & passMask) == 0) continue;
        for (uint32_t k = 0; k < part.mesh_count; ++k) {
            const uint32_t index = uint32_t(part.first_mesh) + k;
            if (model->meshes == nullptr || index >= model->mesh_count) break;
            const vqd::cgs_model_mesh* s = &model->meshes[index];
            if (SetSectionMatrices(s, matrices)) DrawSection(s);
        }
    }
}

namespace {
namespace mesh_ids {
// Sections an object may list for one draw.
constexpr uint32_t kObjectSections = 1024;
}  // namespace mesh_ids
}  // namespace

void CMesh::DrawWithCallback(MeshSectionCallback callback, uint32_t passMask, int32_t depthMode, int32_t blendMode,
                             const float (*matrices)[16], uint32_t first, uint32_t end) {
    if ((passMask & passMaskUnion) == 0) return;
    vqd::gs_set_blend_mode(blendMode);
    vqd::gs_set_layer(uint8_t(depthMode & 0x0F));
    const uint32_t objects = ObjectCount();
    for (uint32_t j = first; j < end && j < objects; ++j) {
        if ((objectMasks[j] & passMask) == 0) continue;
        uint16_t sections[mesh_ids::kObjectSections];
        const uint32_t n = ObjectSections(j, sections, mesh_ids::kObjectSections);
        for (uint32_t i = 0; i < n; ++i) {
            const vqd::cgs_model_mesh* s = &model->meshes[sections[i]];
            const vqd::cgs_model_part* material = SectionMaterial(s);
            if (material == nullptr || (materialMasks[s->material] & passMask) == 0) continue;
            if (SetSectionMatrices(s, matrices) && callback != nullptr) callback(this, s);
        }
    }
}

int32_t CMesh::DrawPart(MeshSectionCallback callback, uint32_t passMask, int32_t depthMode, int32_t blendMode,
                        const float (*matrices)[16], uint32_t object) {
    if (object >= ObjectCount() || objectMasks == nullptr || (objectMasks[object] & passMask) == 0) return 0;
    vqd::gs_set_blend_mode(blendMode);
    vqd::gs_set_layer(uint8_t(depthMode & 0x0F));
    int32_t last = 0;
    uint16_t sections[mesh_ids::kObjectSections];
    const uint32_t n = ObjectSections(object, sections, mesh_ids::kObjectSections);
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::cgs_model_mesh* s = &model->meshes[sections[i]];
        if (SectionMaterial(s) == nullptr || (materialMasks[s->material] & passMask) == 0) continue;
        if (SetSectionMatrices(s, matrices) && callback != nullptr) last = callback(this, s);
    }
    return last;
}

int32_t LoadModelFile(const void* image, size_t size, const char*, uint32_t flagsLow, int32_t, uint32_t flagsHigh) {
    const uint32_t flags = flagsHigh << 28 | flagsLow | 0x102800u;
    vqd::cgs_model* model = vqd::cgs_model_create(image, size, "", flags);
    return model != nullptr ? static_cast<int32_t>(model->handle) : -1;
}

void ReleaseModelSlotRef(int32_t slot) {
    if (slot <= 0) return;
    if (vqd::cgs_model* model = vqd::gs_model_from_handle(static_cast<uint32_t>(slot))) vqd::cgs_model_release(model);
}

CMesh* GetSharedMesh(int32_t index) {
    return index >= 0 && uint32_t(index) < kSharedMeshCount ? mesh_ids::g_shared[index] : nullptr;
}

void BuildBoneTable() {}
