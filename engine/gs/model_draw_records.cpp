#include "engine/gs/model_draw_records.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/uv_anim.h"
#include "engine/model/mesh_attribute.h"
#include "engine/model/model_bytes.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_prepare.h"

namespace vqd {

namespace {
namespace draw_records {

using model_bytes::load;
using model_bytes::round64;

constexpr int32_t kFail = int32_t(0x80004005);
constexpr uint32_t kGroupBytes = 64;        // primitive groups of the file
constexpr uint32_t kStreamBytes = 32;       // vertex streams of the file
constexpr uint32_t kRecordBytes = 16;       // colour records of the file
constexpr uint32_t kVertexCountField = 60;  // V: the count of the 64-byte records at 56
constexpr uint32_t kGroupTable = 64;        // primitive groups, count G at 68
constexpr uint32_t kStreamTable = 96;
constexpr uint32_t kVertexData = 104;

// Allocation layout: every table on a 64-byte boundary.
struct layout {
    size_t total = 0;
    size_t add(size_t bytes) {
        const size_t at = total;
        total += round64(bytes);
        return at;
    }
};

// Words kept for one section's palette list: the count, the nodes and a spare word. An empty list keeps
// four zero words, so the draw reading a zero count as the long form (a, b, n follow) finds n = 0 within it.
size_t list_room(uint32_t count) { return count == 0 ? 4 : size_t(count) + 2; }

void* allocate(size_t bytes) {
    if (bytes == 0 || g_gs_context == nullptr || g_gs_context->current_allocator == nullptr) return nullptr;
    void* p = g_gs_context->current_allocator->allocate(bytes, 64);
    if (p != nullptr) std::memset(p, 0, bytes);
    return p;
}

void release(void* p) {
    if (p != nullptr && g_gs_context != nullptr && g_gs_context->current_allocator != nullptr)
        g_gs_context->current_allocator->free(p);
}

// The half extents of a box rotated by the unit quaternion q, along the world axes.
void rotated_half_extents(const float* q, const float* e, float* h) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                           {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                           {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    for (int c = 0; c < 3; ++c)
        h[c] = e[0] * std::fabs(r[0][c]) + e[1] * std::fabs(r[1][c]) + e[2] * std::fabs(r[2][c]);
}

// The bounds of each primitive group of the file from the positions its level-0 indices name. Every offset,
// stream and index is checked against the image: a group that reaches outside gets empty bounds.
void group_bounds(const cgs_gmd_view& data, gs_group_bounds* out, uint32_t count) {
    const uint8_t *groups, *streams, *vertices;
    uint32_t group_total, stream_total;
    size_t vertex_bytes;
    const uint8_t* indices;
    uint32_t index_total;
    const bool ok = data.table(kGroupTable, kGroupBytes, &groups, &group_total) &&
                    data.table(kStreamTable, kStreamBytes, &streams, &stream_total) &&
                    data.tail(kVertexData, &vertices, &vertex_bytes) &&
                    data.table(kGmdIndexData, 2, &indices, &index_total);
    for (uint32_t g = 0; g < count; ++g) {
        gs_group_bounds& b = out[g];
        std::memset(&b, 0, sizeof b);
        if (!ok || g >= group_total) continue;
        const uint8_t* e = groups + size_t(g) * kGroupBytes;
        b.word = load<uint32_t>(e + 52);
        const uint32_t stream = load<uint32_t>(e + 8);
        if (stream >= stream_total || vertices == nullptr) continue;
        const uint8_t* s = streams + size_t(stream) * kStreamBytes;
        const uint64_t data_offset = load<uint32_t>(s + 16), stride = load<uint32_t>(s + 24);
        const uint64_t base_vertex = load<uint32_t>(e + 56);
        const uint32_t first = gmd_mesh_first_index(e, false, false);
        const uint32_t n = gmd_mesh_index_count(e, false, false);
        if (uint64_t(first) + n > index_total) continue;
        float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        bool any = false;
        for (uint32_t k = 0; k < n; ++k) {
            const uint16_t index = load<uint16_t>(indices + 2 * (size_t(first) + k));
            if (index == kIndexRestart) continue;
            const uint64_t at = data_offset + stride * (base_vertex + index);
            if (at + 12 > vertex_bytes) continue;
            float p[3];
            std::memcpy(p, vertices + at, 12);
            for (int c = 0; c < 3; ++c) lo[c] = std::fmin(lo[c], p[c]), hi[c] = std::fmax(hi[c], p[c]);
            any = true;
        }
        // A group without a single position keeps zero bounds rather than an inverted box of infinite radius.
        if (!any) continue;
        float h2 = 0.0f;
        for (int c = 0; c < 3; ++c) {
            b.centre[c] = (hi[c] + lo[c]) * 0.5f;
            b.half_extents[c] = hi[c] - b.centre[c];
            h2 += b.half_extents[c] * b.half_extents[c];
        }
        b.radius = std::sqrt(h2);
    }
}

// The UV record of an animated material: mode bits from the set's wave flags, its layers and waves.
void fill_uv(const cgs_uv_anim* set, gs_uv_record* r) {
    const uint32_t f = set->desc.flags();
    r->set = set;
    r->mode = 0;
    for (uint32_t k = 0; k < 3; ++k) {
        if (f & (kUvAnimWobbleU << (2 * k))) r->mode |= 1u << (2 * k);
        if (f & (kUvAnimWobbleV << (2 * k))) r->mode |= 1u << (2 * k + 1);
    }
    if (f & kUvAnimPulseA) r->mode |= 1u << 6;
    if (f & kUvAnimPulseB) r->mode |= 1u << 8;
    std::memcpy(r->layers, set->desc.layers, sizeof r->layers);
    std::memcpy(r->wave_a, set->desc.pulse_a, sizeof r->wave_a);
    std::memcpy(r->wave_b, set->desc.pulse_b, sizeof r->wave_b);
}

}  // namespace draw_records
}  // namespace

cgs_vertex_buffer* const* gs_section_record::vertex_buffers() const {
    const auto* at = reinterpret_cast<const uint8_t*>(this) + 96 + 4 * int64_t(buffer_link);
    return *reinterpret_cast<cgs_vertex_buffer** const*>(at);
}

cgs_index_buffer* gs_section_record::index_buffer() const {
    const auto* at = reinterpret_cast<const uint8_t*>(this) + 144 + 4 * int64_t(buffer_link);
    return *reinterpret_cast<cgs_index_buffer* const*>(at);
}

const uint16_t* gs_section_record::palette() const {
    if (palette_offset == 0) return nullptr;
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(&palette_offset) + palette_offset);
}

const gs_mesh_record* gs_group_record::meshes() const {
    const auto* at = reinterpret_cast<const uint8_t*>(this) + 20 + 4 * int64_t(link);
    return *reinterpret_cast<gs_mesh_record* const*>(at);
}

const gs_section_record* gs_group_record::sections() const {
    const auto* at = reinterpret_cast<const uint8_t*>(this) + 52 + 4 * int64_t(link);
    return *reinterpret_cast<gs_section_record* const*>(at);
}

const uint16_t* gs_group_record::pairs() const {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(&pair_offset) + pair_offset);
}

int32_t gs_model_texture_id(const cgs_model* model, uint32_t index) {
    if (model == nullptr || model->texture_handles == nullptr || index >= model->texture_count) return -1;
    return int32_t(model->texture_handles[index]) - 1;
}

int32_t gs_model_build_draw_tables(cgs_model* model, const void* image, size_t size, uint32_t flags) {
    using namespace draw_records;
    if (model == nullptr) return kFail;
    gs_model_free_draw_tables(model);
    const cgs_gmd_view data{static_cast<const uint8_t*>(image), size};
    if (image == nullptr || data.validate() != 0) return kFail;
    // Every count that sizes the run-time block is the count of a table that must lie inside the image,
    // so a hostile count cannot ask for more memory than the image could describe.
    const uint8_t *records, *materials, *groups_in, *objects;
    uint32_t n_records, n_materials, n_groups, n_vertex;
    if (!data.table(kGmdColourTable, kRecordBytes, &records, &n_records) ||
        !data.table(kGmdMaterialTable, kGmdMaterialBytes, &materials, &n_materials) ||
        !data.table(kGroupTable, kGroupBytes, &groups_in, &n_groups) ||
        !data.table(kVertexCountField - 4, kGroupBytes, &objects, &n_vertex))
        return kFail;
    const uint32_t meshes = model->parts != nullptr ? model->part_count : 0;
    const uint32_t sections = model->meshes != nullptr ? model->mesh_count : 0;
    const uint32_t groups = model->volumes != nullptr ? model->volume_count : 0;
    const uint32_t formats = model->effect_handles != nullptr ? model->effect_count : 0;
    if (meshes > 0xFFFF || sections > 0xFFFF || groups > 0xFFFF || formats > 0xFFFF || n_records > 0xFFFF)
        return kFail;

    // Palette lists (u16 count + nodes) and group pair lists are sized from the model's own tables.
    size_t list_words = 0;
    for (uint32_t j = 0; j < sections; ++j) {
        const cgs_model_mesh& m = model->meshes[j];
        if (m.bone_remap == nullptr || model->bone_remap == nullptr) continue;
        const uint32_t width = model->bone_remap_width == 2 ? 2 : 1;
        const size_t offset = size_t(m.bone_remap - model->bone_remap) / width;
        const uint8_t* first;
        uint32_t count = 0;
        if (gmd_palette_bones(model->bone_remap, model->bone_remap_count, width, uint32_t(offset * width), &first,
                              &count))
            list_words += list_room(count);
    }
    size_t pair_words = 0;
    for (uint32_t g = 0; g < groups; ++g)
        if (model->volumes[g].user_data != nullptr) pair_words += 2 + 2 * size_t(load<uint16_t>(model->volumes[g].user_data));

    layout d;
    const size_t at_tables = d.add(sizeof(gs_model_draw_tables));
    const size_t at_meshes = d.add(sizeof(gs_mesh_record) * meshes);
    const size_t at_materials = d.add(sizeof(gs_material_record) * meshes);
    const size_t at_uv = d.add(sizeof(gs_uv_record) * meshes);
    const size_t at_sections = d.add(sizeof(gs_section_record) * sections);
    const size_t at_lists = d.add(list_words * 2);
    const size_t at_groups = d.add(sizeof(gs_group_record) * groups + 2 * (2 * size_t(groups) + pair_words));
    const size_t at_formats = d.add(((6 * size_t(formats) + 7) & ~size_t(7)) + size_t(formats) * (8 + sizeof(void*)));
    auto* block = static_cast<uint8_t*>(allocate(d.total));
    if (block == nullptr) return kFail;
    auto* t = new (block + at_tables) gs_model_draw_tables{};
    t->value_source = model->value_entries;
    t->value_count = model->value_entries != nullptr ? model->value_count : 0;

    // The run-time block: start values, two copies of the colour records, primitive-group bounds and
    // scratch of the users of load flags 0x20 and 0x40.
    const bool vertex_scratch = (flags & kGsModelVertexScratch) != 0;
    const bool group_scratch = vertex_scratch && (flags & kGsModelGroupScratch) != 0;
    const uint32_t g_bounds = group_scratch ? n_groups : 0;
    layout r;
    const size_t at_values = r.add(4 * size_t(t->value_count));
    const size_t at_records = r.add(2 * kRecordBytes * size_t(n_records));
    size_t at_bounds = 0, at_vertex = 0, at_group_bytes = 0;
    if (vertex_scratch) {
        at_bounds = r.add(sizeof(gs_group_bounds) * size_t(g_bounds));
        at_vertex = r.add(n_vertex);
        r.add(4 * size_t(n_vertex));
    }
    if (group_scratch) at_group_bytes = r.add(n_groups);
    auto* runtime = static_cast<uint8_t*>(allocate(r.total));
    if (r.total != 0 && runtime == nullptr) {
        release(block);
        return kFail;
    }
    t->runtime_block = runtime;
    t->runtime_block_size = r.total;
    t->runtime_values = t->runtime_values_base = runtime != nullptr ? reinterpret_cast<float*>(runtime + at_values) : nullptr;
    t->record_copies = runtime != nullptr ? runtime + at_records : nullptr;
    // Every run-time value starts at its entry's start value.
    for (uint32_t i = 0; i < t->value_count; ++i) std::memcpy(&t->runtime_values[i], t->value_source + 8 * size_t(i), 4);
    t->record_count = uint16_t(n_records);
    if (n_records != 0) {
        std::memcpy(t->record_copies, records, kRecordBytes * size_t(n_records));
        std::memcpy(t->record_copies + kRecordBytes * size_t(n_records), records, kRecordBytes * size_t(n_records));
    }
    t->color_blocks = t->record_copies;
    if (vertex_scratch) {
        t->group_bounds = reinterpret_cast<gs_group_bounds*>(runtime + at_bounds);
        t->group_bounds_count = g_bounds;
        t->vertex_bytes = n_vertex != 0 ? runtime + at_vertex : nullptr;
        group_bounds(data, t->group_bounds, g_bounds);
    }
    if (group_scratch && n_groups != 0) t->group_bytes = runtime + at_group_bytes;

    // Bounds: the sphere and axis-aligned box around the model's oriented box.
    std::memcpy(t->bounds_center, model->bounds[0], 12);
    std::memcpy(t->bounds_extent, model->bounds[1], 16);
    std::memcpy(t->bounds_rotation, model->bounds[2], 16);
    float h[3];
    rotated_half_extents(t->bounds_rotation, t->bounds_extent, h);
    const float aabb[4] = {h[0], h[1], h[2], 0.0f};
    std::memcpy(t->bounds_aabb_extent, aabb, 16);
    const float sphere[4] = {t->bounds_center[0], t->bounds_center[1], t->bounds_center[2],
                             std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])};
    std::memcpy(t->bounds_sphere, sphere, 16);

    t->vertex_buffers = model->vertex_buffers;
    t->vertex_buffer_count = uint16_t(model->vertex_buffer_count);
    t->index_buffer = model->index_buffer;
    t->texture_table = model->texture_handles;
    t->texture_count = uint16_t(model->texture_count);
    t->node_count = uint16_t(model->node_count > 0xFFFF ? 0xFFFF : model->node_count);

    // Per-format shader tables from the model's effects: vertex shader in the low half of the handle,
    // pixel shader in the high half, the stage program in bits 48-63.
    t->format_count = uint16_t(formats);
    auto* fs = reinterpret_cast<uint32_t*>(block + at_formats);
    auto* fvs = reinterpret_cast<uint16_t*>(block + at_formats + 4 * size_t(formats));
    auto* fw = reinterpret_cast<uint64_t*>(block + at_formats + ((6 * size_t(formats) + 7) & ~size_t(7)));
    auto* fd = reinterpret_cast<const cgs_vertex_decl**>(fw + formats);
    for (uint32_t f = 0; f < formats; ++f) {
        const uint64_t handle = model->effect_handles[f];
        fs[f] = uint32_t(handle);
        fvs[f] = uint16_t(handle & 0xFFFF);
        fw[f] = handle;
        gs_effect_stage_description desc{};
        fd[f] = handle != 0 && gs_describe_effect_stages(&desc, handle) == 0 ? desc.vertex_declaration : nullptr;
    }
    t->format_shaders = fs;
    t->format_vertex_shaders = fvs;
    t->format_shader_words = fw;
    t->format_declarations = fd;
    // Depth-only drawing: the first format's vertex shader and no pixel shader.
    t->depth_shaders = formats != 0 ? fs[0] & 0xFFFF : 0;

    // Meshes: one per material.
    t->meshes = reinterpret_cast<gs_mesh_record*>(block + at_meshes);
    t->mesh_count = uint16_t(meshes);
    auto* material_records = reinterpret_cast<gs_material_record*>(block + at_materials);
    auto* uv_records = reinterpret_cast<gs_uv_record*>(block + at_uv);
    for (uint32_t i = 0; i < meshes; ++i) {
        const cgs_model_part& p = model->parts[i];
        gs_mesh_record& m = t->meshes[i];
        m.index = uint16_t(i);
        m.format = p.shader < formats ? p.shader : kGsFormatNone;
        const uint16_t colour = i < n_materials ? uint16_t(load<uint32_t>(materials + size_t(i) * kGmdMaterialBytes + 4))
                                                : kGsColorBlockNone;
        m.color_block = colour < n_records ? colour : kGsColorBlockNone;
        m.model = model;
        const bool inside = uint32_t(p.first_mesh) + p.mesh_count <= sections;
        m.first_section = inside ? p.first_mesh : 0;
        m.section_count = inside ? p.mesh_count : 0;
        m.texture_count = uint16_t(p.texture_slots < 8 ? p.texture_slots : 8);
        m.flags = p.material_flags & ~uint32_t{0x17F};
        m.draw_param = int32_t(p.alpha_ref);
        for (uint32_t s = 0; s < kGsMeshTextureSlots; ++s)
            m.textures[s] = s < 8 && s < m.texture_count ? p.textures[s] : kGsTextureIndexNone;
        m.wave_base = 1.0f;
        m.wave_scale = 1.0f;
        gs_material_record& mr = material_records[i];
        mr.attribute = p.attribute;
        if (p.attribute != nullptr) {
            float constants[48];
            mesh_attribute_constants(p.attribute->block, constants);
            std::memcpy(mr.matrices, constants, sizeof mr.matrices);
        }
        m.material = &mr;
        if (p.uv_anim != nullptr) {
            fill_uv(p.uv_anim, &uv_records[i]);
            const uint32_t f = p.uv_anim->desc.flags();
            m.flags |= f & 0x3F;
            if (f & kUvAnimPulseA) m.flags |= 1u << 6;
            if (f & kUvAnimPulseB) m.flags |= 1u << 8;
            m.wave_scale = uv_records[i].wave_b[0];
            m.wave_offset = uv_records[i].wave_b[1];
            m.wave_frequency = uv_records[i].wave_b[2];
            m.wave_phase = uv_records[i].wave_b[3];
            m.uv = &uv_records[i];
        }
    }

    // Sections: one per primitive group, with the palette list widened to 16 bits and checked against the
    // node count. A section that names a node outside the model, or whose count does not fit 24 bits,
    // keeps a count of 0 and draws nothing.
    t->sections = reinterpret_cast<gs_section_record*>(block + at_sections);
    t->section_count = uint16_t(sections);
    auto* list = reinterpret_cast<uint16_t*>(block + at_lists);
    for (uint32_t j = 0; j < sections; ++j) {
        const cgs_model_mesh& src = model->meshes[j];
        gs_section_record& s = t->sections[j];
        s.index = uint16_t(j);
        s.node = src.node;
        s.vertex_buffer = src.vertex_buffer;
        s.base_vertex = src.base_vertex;
        s.start_index = src.first_index;
        s.word = uint16_t(src.value);
        s.buffer_link = int32_t((reinterpret_cast<uint8_t*>(&t->vertex_buffers) - reinterpret_cast<uint8_t*>(&s) - 96) / 4);
        bool valid = src.index_count <= 0xFFFFFF && src.vertex_buffer < t->vertex_buffer_count;
        if (src.bone_remap != nullptr && model->bone_remap != nullptr) {
            const uint32_t width = model->bone_remap_width == 2 ? 2 : 1;
            const size_t offset = size_t(src.bone_remap - model->bone_remap);
            const uint8_t* first;
            uint32_t count = 0;
            if (gmd_palette_bones(model->bone_remap, model->bone_remap_count, width, uint32_t(offset), &first, &count)) {
                list[0] = uint16_t(count);
                for (uint32_t k = 0; k < count; ++k) {
                    list[1 + k] = width == 2 ? load<uint16_t>(first + 2 * k) : first[k];
                    if (list[1 + k] >= t->node_count) valid = false;
                }
                s.palette_offset = int32_t(reinterpret_cast<uint8_t*>(list) - reinterpret_cast<uint8_t*>(&s.palette_offset));
                list += list_room(count);
            } else {
                valid = false;
            }
        } else if (src.node >= t->node_count) {
            valid = false;
        }
        s.count_topology = (valid ? src.index_count : 0) | uint32_t(src.topology) << 24;
    }

    // Groups: one per bounding volume, its (mesh, section) pairs from the volume's list; pairs naming a
    // mesh or section outside the model are left out.
    t->groups = reinterpret_cast<gs_group_record*>(block + at_groups);
    t->group_count = uint16_t(groups);
    auto* pairs = reinterpret_cast<uint16_t*>(block + at_groups + sizeof(gs_group_record) * size_t(groups));
    for (uint32_t g = 0; g < groups; ++g) {
        gs_group_record& gr = t->groups[g];
        gr.index = g;
        gr.link = int32_t((reinterpret_cast<uint8_t*>(&t->meshes) - reinterpret_cast<uint8_t*>(&gr) - 20) / 4);
        gr.pair_offset = int32_t(reinterpret_cast<uint8_t*>(pairs) - reinterpret_cast<uint8_t*>(&gr.pair_offset));
        const uint8_t* in = model->volumes[g].user_data;
        uint16_t kept = 0;
        if (in != nullptr) {
            const uint16_t n = load<uint16_t>(in);
            pairs[1] = load<uint16_t>(in + 2);
            for (uint32_t k = 0; k < n; ++k) {
                const uint16_t mesh = load<uint16_t>(in + 4 + 4 * size_t(k));
                const uint16_t section = load<uint16_t>(in + 6 + 4 * size_t(k));
                if (mesh >= meshes || section >= sections) continue;
                pairs[2 + 2 * kept] = mesh;
                pairs[3 + 2 * kept] = section;
                ++kept;
            }
        }
        pairs[0] = kept;
        pairs += 2 + 2 * size_t(in != nullptr ? load<uint16_t>(in) : 0);
    }

    model->draw_tables = t;
    return 0;
}

void gs_model_free_draw_tables(cgs_model* model) {
    if (model == nullptr || model->draw_tables == nullptr) return;
    gs_model_draw_tables* t = model->draw_tables;
    model->draw_tables = nullptr;
    draw_records::release(t->runtime_block);
    draw_records::release(t);  // the tables head their own block
}

}  // namespace vqd
