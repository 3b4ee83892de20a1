#include "src/entity/model_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_draw.h"
#include "engine/gs/model_draw_records.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/model_instance.h"

namespace {

constexpr uint32_t kRecentDraws = 8;
thread_local RigidModelDraw t_recentDraws[kRecentDraws];
thread_local uint32_t t_drawCount = 0;

constexpr uint8_t kTopologyStrip = 5;

uint32_t ReadEntry(const uint8_t* p, uint32_t width) {
    if (width == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return *p;
}

}  // namespace

uint32_t ModelMeshCount(const vqd::cgs_model* model) {
    return model != nullptr && model->meshes != nullptr ? model->mesh_count : 0;
}

// Every mesh of the model library draws as one section: its own index range in the model's index
// buffer, bound by its palette list (the bone remap entries) or by its node.
uint32_t ModelMeshSections(const vqd::cgs_model* model, uint32_t mesh, ModelMeshSection* out) {
    if (mesh >= ModelMeshCount(model)) return 0;
    const vqd::cgs_model_mesh& m = model->meshes[mesh];
    ModelMeshSection s;
    s.buffers = &m;
    s.node = m.node;
    s.primitive = m.topology;
    s.vertexStart = m.lowest_index;
    s.vertexCount = m.vertex_count;
    s.indexStart = m.first_index;
    s.indexCount = m.index_count;
    s.materialFlags = m.material < model->part_count ? model->parts[m.material].material_flags : 0;
    if (m.bone_remap != nullptr && model->bone_remap != nullptr) {
        // The list is a count, then that many entries, inside the model's remap table.
        const uint32_t width = model->bone_remap_width == 2 ? 2 : 1;
        const uint8_t* end = model->bone_remap + size_t(model->bone_remap_count) * width;
        if (m.bone_remap >= model->bone_remap && m.bone_remap + width <= end) {
            const uint32_t fits = uint32_t((end - m.bone_remap) / width) - 1;
            s.nodes = m.bone_remap + width;
            s.nodeWidth = width;
            s.nodeCount = std::min(ReadEntry(m.bone_remap, width), fits);
        }
    }
    out[0] = s;
    return 1;
}

uint16_t ModelMeshAttribute(const vqd::cgs_model* model, uint32_t mesh) {
    if (mesh >= ModelMeshCount(model)) return 0;
    return uint16_t(model->meshes[mesh].value);
}

uint32_t ModelMeshBoxCount(const vqd::cgs_model* model) {
    return model != nullptr && model->volumes != nullptr ? model->volume_count : 0;
}

bool ModelMeshBounds(const vqd::cgs_model* model, uint32_t mesh, ModelMeshBox* out) {
    if (mesh >= ModelMeshBoxCount(model) || out == nullptr) return false;
    const vqd::cgs_model_volume& v = model->volumes[mesh];
    const float* h = v.bounds[1];
    out->centre[0] = v.bounds[0][0];
    out->centre[1] = v.bounds[0][1];
    out->centre[2] = v.bounds[0][2];
    out->centre[3] = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    out->halfExtents[0] = h[0];
    out->halfExtents[1] = h[1];
    out->halfExtents[2] = h[2];
    out->halfExtents[3] = 0.0f;
    out->node = v.node;
    return true;
}

namespace {

uint32_t DrawSections(const vqd::cgs_model* model, const float (*palette)[16], uint32_t paletteCount,
                      uint32_t blendBits) {
    if (model == nullptr || palette == nullptr) return 0;
    uint32_t drawn = 0;
    const uint32_t meshes = ModelMeshCount(model);
    for (uint32_t m = 0; m < meshes; ++m) {
        ModelMeshSection sections[kModelSectionsPerMesh];
        const uint32_t n = std::min(ModelMeshSections(model, m, sections), kModelSectionsPerMesh);
        for (uint32_t i = 0; i < n; ++i) {
            const ModelMeshSection& s = sections[i];
            if (blendBits != 0 && (s.materialFlags & blendBits) == 0) continue;
            if (s.nodes != nullptr) {
                uint16_t list[vqd::kGsScratchPaletteMatrices];
                if (s.nodeCount > vqd::kGsScratchPaletteMatrices) continue;
                bool inside = true;
                for (uint32_t k = 0; k < s.nodeCount && inside; ++k) {
                    list[k] = uint16_t(ReadEntry(s.nodes + size_t(k) * s.nodeWidth, s.nodeWidth));
                    inside = list[k] < paletteCount;
                }
                if (!inside) continue;
                // The palette holds the node matrices as the node builder gives them, already transposed
                // (the rigid sections below set them as such): uploaded as they are, not transposed again.
                vqd::gs_upload_matrix_palette(palette, list, s.nodeCount, 1);
            } else {
                if (s.node >= paletteCount) continue;
                vqd::gs_set_world_matrix_transposed(palette[s.node]);
            }
            const int32_t strip = s.primitive == kTopologyStrip ? 1 : 0;
            vqd::gs_note_section_draw(strip, s.vertexStart, s.vertexCount, s.indexStart, s.indexCount);
            // The mesh's vertex buffer, drawn through the model's index buffer that the model hooks made
            // its default.
            const auto* mesh = static_cast<const vqd::cgs_model_mesh*>(s.buffers);
            if (model->vertex_buffers != nullptr && mesh->vertex_buffer < model->vertex_buffer_count)
                vqd::gs_draw_indexed_vb(model->vertex_buffers[mesh->vertex_buffer], strip, s.indexCount, s.indexStart,
                                        static_cast<int32_t>(mesh->base_vertex), 0);
            ++drawn;
        }
    }
    return drawn;
}

// The material flags of draw-table mesh i (one mesh per material).
uint32_t MeshMaterialFlags(const vqd::cgs_model* model, uint32_t i) {
    return i < model->part_count ? model->parts[i].material_flags : 0;
}

// Sections a draw of the meshes whose flags meet the blend bits (all with 0) issues from the draw tables.
uint32_t CountTableSections(const vqd::gs_model_draw_tables* t, uint32_t blendBits) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < t->mesh_count; ++i) {
        const vqd::gs_mesh_record& m = t->meshes[i];
        if (blendBits != 0 && (MeshMaterialFlags(m.model, i) & blendBits) == 0) continue;
        for (uint32_t k = 0; k < m.section_count; ++k) n += t->sections[m.first_section + k].index_count() != 0 ? 1 : 0;
    }
    return n;
}

// A model with draw tables draws through the model draw loops: without materials for a plain mesh draw,
// with each mesh's material for a rigid model's pass draw. Models without tables (built without the
// render hooks) keep the direct section draws.
bool UsesDrawTables(const vqd::cgs_model* model, const float (*palette)[16], uint32_t paletteCount) {
    return model != nullptr && palette != nullptr && model->draw_tables != nullptr && paletteCount >= model->node_count;
}

}  // namespace

uint32_t DrawModelMeshes(const vqd::cgs_model* model, const float (*palette)[16]) {
    if (model == nullptr) return 0;
    if (UsesDrawTables(model, palette, model->node_count)) {
        vqd::gs_model_draw_mesh_range(model, palette, 0, model->draw_tables->mesh_count);
        return CountTableSections(model->draw_tables, 0);
    }
    return DrawSections(model, palette, model->node_count, 0);
}

namespace {

// Byte of a colour record that holds the mesh colour's alpha.
constexpr size_t kColourAlphaByte = 11;

// What a rigid draw changes on its model for the draw only: the colour alphas of a translucent draw and
// the texture handles of a texture table. Put back when it goes.
class RigidDrawModelState {
public:
    explicit RigidDrawModelState(const RigidModelDraw& request) {
        vqd::cgs_model* model = const_cast<vqd::cgs_model*>(request.model);
        if (model == nullptr) return;
        ScaleAlpha(model, request.alphaScale);
        SwapTextures(model, request.textureTable, request.textureCount);
    }
    ~RigidDrawModelState() {
        for (size_t i = 0; i < m_alphas.size(); ++i) m_records[16 * i + kColourAlphaByte] = m_alphas[i];
        for (size_t i = 0; i < m_handles.size(); ++i) m_textures[i] = m_handles[i];
    }
    RigidDrawModelState(const RigidDrawModelState&) = delete;
    RigidDrawModelState& operator=(const RigidDrawModelState&) = delete;

private:
    void ScaleAlpha(vqd::cgs_model* model, float scale) {
        vqd::gs_model_draw_tables* t = model->draw_tables;
        if (!(scale > 0.0f && scale < 1.0f) || t == nullptr || t->record_copies == nullptr) return;
        m_records = t->record_copies;
        m_alphas.resize(t->record_count);
        for (size_t i = 0; i < m_alphas.size(); ++i) {
            uint8_t& a = m_records[16 * i + kColourAlphaByte];
            m_alphas[i] = a;
            a = uint8_t(std::max(1L, std::lround(float(a) * scale)));
        }
    }
    void SwapTextures(vqd::cgs_model* model, const uint32_t* ids, uint32_t count) {
        if (ids == nullptr || model->texture_handles == nullptr) return;
        m_textures = model->texture_handles;
        m_handles.assign(m_textures, m_textures + std::min(count, model->texture_count));
        // The table holds texture ids; the model keeps handles (id + 1).
        for (size_t i = 0; i < m_handles.size(); ++i) m_textures[i] = ids[i] + 1;
    }

    uint8_t* m_records = nullptr;
    std::vector<uint8_t> m_alphas;
    uint32_t* m_textures = nullptr;
    std::vector<uint32_t> m_handles;
};

}  // namespace

uint32_t DrawRigidModel(const RigidModelDraw& request) {
    const vqd::gs_model_draw_record& context = vqd::gs_thread_draw_record();
    RigidModelDraw& kept = t_recentDraws[t_drawCount % kRecentDraws];
    kept = request;
    kept.detail = context.detail;
    kept.shaderTime = context.shader_time;
    kept.blendState = context.blend_state;
    kept.depthMode = vqd::gs_get_depth_mode();
    const vqd::render_context* c = vqd::gs_current_render_context();
    kept.blendMode = c != nullptr ? uint32_t(c->blend_key & 0xF) : 0;
    if (c != nullptr) std::memcpy(kept.drawParams, c->draw_params, sizeof kept.drawParams);
    else std::memset(kept.drawParams, 0, sizeof kept.drawParams);
    ++t_drawCount;
    const RigidDrawModelState state(request);
    if (UsesDrawTables(request.model, request.palette, request.paletteCount)) {
        const vqd::gs_model_draw_tables* t = request.model->draw_tables;
        for (uint32_t i = 0; i < t->mesh_count; ++i)
            if (request.blendBits == 0 || (MeshMaterialFlags(request.model, i) & request.blendBits) != 0)
                vqd::gs_model_draw_mesh_range_skinned(request.model, request.palette, i, 1);
        return CountTableSections(t, request.blendBits);
    }
    return DrawSections(request.model, request.palette, request.paletteCount, request.blendBits);
}

const RigidModelDraw& LastRigidModelDraw() { return RecentRigidModelDraw(0); }
const RigidModelDraw& RecentRigidModelDraw(uint32_t back) {
    return t_recentDraws[(t_drawCount + 2 * kRecentDraws - 1 - back % kRecentDraws) % kRecentDraws];
}
uint32_t RigidModelDrawCount() { return t_drawCount; }
