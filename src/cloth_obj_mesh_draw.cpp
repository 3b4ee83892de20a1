// The draw of a mesh cloth in the human passes: the simulated vertices go to the device as frame-memory
// draws, either the strip list of positions (depth-only passes) or the textured triangle list.
#include <cstring>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "src/cloth_mesh/cloth_mesh.h"
#include "src/cloth_obj_mesh.h"
#include "src/fighter/name_key.h"

namespace {
namespace cloth_mesh_draw {

// Per operation 1-8: blend mode, depth mode, whether the shadow-map state is set (and its mode), and
// whether the pass draws positions only.
struct PassState {
    int32_t blend;
    int32_t depth;
    int32_t shadowMode;  // -1: left alone
    bool positionsOnly;
};
constexpr PassState kPasses[9] = {
    {0, 0, -1, false},  // (none)
    {0, 0, -1, false},  // opaque
    {4, 0, -1, false},  // overlay
    {1, 1, -1, false},  // translucent
    {0, 0, 0, false},   // opaque luminance
    {1, 0, 1, false},   // sorted luminance
    {0, 0, -1, true},   // shadow map
    {0, 0, -1, true},   // fade, first (depth)
    {1, 1, -1, false},  // fade, second
};

constexpr uint16_t kRestart16 = 0xFFFF;
constexpr uint32_t kFlagTextured = 1;
constexpr uint32_t kFlagAlternate = 2;
constexpr uint32_t kFlagStackWorld = 4;
constexpr uint32_t kOlderMaterialColour = 0x808080;
constexpr uint32_t kTextureUnits = 8;

// Two suit textures that ship under a numbered name only.
struct TextureFallback {
    const char* name;
    const char* fallback;
};
constexpr TextureFallback kTextureFallbacks[] = {
    {"c_am_hodan_suit_di", "c_am_hodan_suit_di_01"},
    {"c_cm_hodan_suit_di", "c_cm_hodan_suit_di_01"},
};

int32_t FindTexture(const uint8_t key[32]) {
    int32_t id = vqd::gs_find_resource_by_key(key, 0);
    if (id > 0) return id;
    char text[31];
    std::memcpy(text, key + 2, 30);
    text[30] = '\0';
    for (const TextureFallback& f : kTextureFallbacks) {
        if (std::strcmp(text, f.name) != 0) continue;
        uint8_t other[32];
        MakeNameKey(other, f.fallback);
        id = vqd::gs_find_resource_by_key(other, 0);
        return id > 0 ? id : 0;
    }
    return 0;
}

}  // namespace cloth_mesh_draw
}  // namespace

uint64_t CClothObjMesh::DrawEffect(bool alternate) {
    if (m_mesh == nullptr) return 0;
    uint64_t& held = alternate ? m_effectAlternate : m_effect;
    if (held == 0) {
        char name[31];
        std::memcpy(name, m_mesh->nameKey + 2, 30);
        name[30] = '\0';
        if (name[0] == '\0') return 0;
        if (alternate) name[0] = 'a';
        // The look-up's reference is kept: the effect stays registered while the cloth may draw with it.
        held = vqd::gs_find_effect(vqd::gs_make_name_key(name));
    }
    if (held == 0 && alternate) return DrawEffect(false);
    return held;
}

void CClothObjMesh::ReleaseEffects() {
    for (uint64_t* h : {&m_effect, &m_effectAlternate}) {
        if (*h != 0) vqd::gs_release_effect(*h);
        *h = 0;
    }
}

void CClothObjMesh::ResolveTextures() {
    using namespace cloth_mesh_draw;
    cloth_mesh::Mesh* mesh = m_mesh.get();
    if (mesh == nullptr) return;
    const uint32_t textures = mesh->TextureCount();
    m_textureHandles.resize(textures, 0);
    for (uint32_t t = 0; t < textures; ++t)
        if (m_textureHandles[t] <= 0) m_textureHandles[t] = FindTexture(&mesh->textureKeys[size_t(t) * cloth_mesh::kTextureKeySize]);
}

const ClothDrawRecord* CClothObjMesh::GetDrawRecord() {
    cloth_mesh::Mesh* mesh = m_mesh.get();
    if (mesh == nullptr || mesh->nameKey[2 + 2] != 'o') return nullptr;
    ResolveTextures();
    const uint32_t textures = mesh->TextureCount();
    for (uint32_t unit = 0; unit < ClothDrawRecord::kTextureEntries; ++unit) {
        const uint16_t slot = mesh->slotBindings[unit];
        m_drawRecord.textures[unit] = slot < textures ? ClothDrawRecord::TextureEntry{int32_t(unit), m_textureHandles[slot]}
                                                      : ClothDrawRecord::TextureEntry{ClothDrawRecord::kNoTextureKind, 0};
    }
    return &m_drawRecord;
}

void ClothPieceDrawPositions(cloth_mesh::Mesh* piece) {
    using namespace cloth_mesh_draw;
    // The frame-memory draw takes 16-bit indices, one value of which is the restart.
    if (piece == nullptr || piece->stripVertices.empty() || piece->stripVertices.size() >= kRestart16) return;
    std::vector<float> positions;
    cloth_mesh::PackStripPositions(*piece, &positions);
    std::vector<uint16_t> indices;
    indices.reserve(piece->stripIndices.size());
    for (uint32_t i : piece->stripIndices) indices.push_back(i == cloth_mesh::kStripRestart ? kRestart16 : uint16_t(i));
    vqd::gs_draw_indexed_strip_up(positions.data(), uint32_t(piece->stripVertices.size()), indices.data(),
                                  uint32_t(indices.size()), sizeof(float) * 3);
}

void CClothObjMesh::Draw(int32_t operation) {
    using namespace cloth_mesh_draw;
    cloth_mesh::Mesh* mesh = m_mesh.get();
    if (mesh == nullptr || operation < 1 || operation > 8 || mesh->nameKey[2 + 2] != 'o') return;
    const PassState& pass = kPasses[operation];
    vqd::gs_mesh_set_blend(pass.blend);
    vqd::gs_mesh_set_depth(pass.depth);
    if (pass.shadowMode >= 0) vqd::gs_mesh_shadow_state(uint8_t(pass.shadowMode), 0);
    const uint32_t flags = pass.positionsOnly ? (m_drawMode & ~kFlagTextured) : (m_drawMode | kFlagTextured);

    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if ((flags & kFlagStackWorld) != 0) vqd::gs_set_world_from_stack();
    else vqd::gs_set_world_matrix(kIdentity);

    if ((flags & kFlagTextured) == 0) {
        // Strips of unique positions, joined by restarts; the frame-memory draw takes 16-bit indices.
        if (mesh->stripVertices.empty() || mesh->stripVertices.size() >= kRestart16) return;
        cloth_mesh::PackStripPositions(*mesh, &m_stripPositions);
        m_drawIndices.clear();
        for (uint32_t i : mesh->stripIndices) m_drawIndices.push_back(i == cloth_mesh::kStripRestart ? kRestart16 : uint16_t(i));
        vqd::gs_draw_indexed_strip_up(m_stripPositions.data(), uint32_t(mesh->stripVertices.size()), m_drawIndices.data(),
                                      uint32_t(m_drawIndices.size()), sizeof(float) * 3);
        return;
    }

    const uint32_t textures = mesh->TextureCount();
    ResolveTextures();
    // Each of the eight units samples the texture its binding names; a unit whose binding names no texture of
    // the mesh gets handle 0.
    for (uint32_t unit = 0; unit < kTextureUnits; ++unit) {
        const uint16_t slot = mesh->slotBindings[unit];
        vqd::gs_set_texture_unit(unit, slot < textures ? m_textureHandles[slot] : 0);
    }
    // The mesh's effect (the alternate look with bit 1) draws the triangles; the pair its handle carries
    // reaches the context as a material's shader does. While no effect has the name, the current shader
    // draws them.
    if (const uint64_t effect = DrawEffect((flags & kFlagAlternate) != 0); effect != 0) {
        vqd::gs_render_state_block& state = vqd::gs_render_state();
        state.shader = effect;
        state.changed |= vqd::kGsChangedShader;
        vqd::gs_context_set_shader_pair(uint32_t(effect));
    }
    if (mesh->version >= cloth_mesh::kMaterialVersion) vqd::gs_set_color_block(mesh->materialWords);
    else vqd::gs_set_color_rgb(kOlderMaterialColour);

    if (mesh->triangleKeys.empty() || mesh->triangleKeys.size() > kRestart16) return;
    cloth_mesh::PackDrawVertices(*mesh, &m_drawVertices);
    m_drawIndices.clear();
    for (uint32_t i : mesh->triangleIndices) m_drawIndices.push_back(uint16_t(i));
    vqd::gs_draw_indexed_triangles_up(m_drawVertices.data(), uint32_t(mesh->triangleKeys.size()), m_drawIndices.data(),
                                      uint32_t(m_drawIndices.size()), cloth_mesh::kDrawVertexSize);
    vqd::gs_mesh_log_draw(nullptr, 0);
}
