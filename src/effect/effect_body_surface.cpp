/*
 * Redraws a human's skinned sections with effect shaders and answers the body passes' questions
 * about skeleton, pose, visibility and textures. DrawBodySections gathers mesh pieces and gives
 * each to DrawPiece, which filters by texture mask and vertex format, sets the section's own state
 * and draws it. Blend, depth and pixel program are not touched here, so the caller sets them
 * first. The skeleton queries check their index against BodySkeletonBones and answer a missing
 * skeleton with neutral values instead of failing.
 */
#include "src/effect/effect_body_surface.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_prepare.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_vertex_format.h"
#include "src/entity/entity.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/mesh_human.h"
#include "src/wanderer/random15.h"

// The factor is 1/32767, so the largest 15-bit step, 32767, gives 1 and 16384 gives about 0.5.
float BodyRandom() { return float(Random15()) * 3.0518509e-5f; }

bool BodyHumanHidden(const Human* human) {
    if (human == nullptr) return true;
    if ((human->GetFlags() & kEntityFlagHidden) != 0) return true;
    // Both low bits have to be set; a value of 1 or 2 alone counts as hidden.
    return (human->m_passFlags & 3u) != 3u;  // in the frustum and not occluded this frame
}

float BodyHumanDrawAlpha(const Human* human) {
    if (human == nullptr) return 0.0f;
    // A human whose first module withholds the draw counts as fully faded out.
    if (const_cast<Human*>(human)->ForwardToModule() == 0) return 0.0f;
    // The two multiply: a fade of 0.5 and an opacity of 0.8 give 0.4.
    return human->m_fade * human->m_alpha;
}

uint32_t BodySkeletonBones(const CHumanDraw* draw) {
    if (draw == nullptr || draw->m_skeleton == nullptr || draw->m_skeleton->model == nullptr) return 0;
    const vqd::cgs_model* m = draw->m_skeleton->model;
    // The smaller of the two counts, so that an index below it is inside the node array even when
    // the model names more bones than nodes.
    return m->nodes != nullptr ? (m->bone_count < m->node_count ? m->bone_count : m->node_count) : 0;
}

uint16_t BodyBoneParent(const CHumanDraw* draw, uint32_t bone) {
    // 0xFFFF also ends a walk up the parents, since it fails the caller's test against the bone
    // count.
    if (bone >= BodySkeletonBones(draw)) return 0xFFFF;
    return draw->m_skeleton->model->nodes[bone].parent;
}

void BodyBoneRest(const CHumanDraw* draw, uint32_t bone, float out[3]) {
    // Zeroed before the check, so a refused bone adds nothing when a caller sums the offsets.
    out[0] = out[1] = out[2] = 0.0f;
    if (bone >= BodySkeletonBones(draw)) return;
    std::memcpy(out, draw->m_skeleton->model->nodes[bone].vectors[0], 3 * sizeof(float));
}

bool BodyBoneWorldMatrix(Human* human, uint32_t bone, float out[4][4]) {
    if (human == nullptr || human->m_motion == nullptr || g_HumanMotionServices.boneMatrices == nullptr) return false;
    uint32_t count = 0;
    const float (*bones)[16] = g_HumanMotionServices.boneMatrices(human->m_motion, &count);
    if (bones == nullptr || bone >= count) return false;
    // Identity, so without a world matrix service the result stays in the motion's model space.
    float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (g_HumanMotionServices.worldMatrix != nullptr) g_HumanMotionServices.worldMatrix(human->m_motion, model);
    const float* b = bones[bone];
    // Row-vector order, the bone first and the model second, with the translation in row 3: a bone
    // at (0, 1, 0) under a model moved by (5, 0, 0) lands at (5, 1, 0). Swapping the factors would
    // turn the model's offset by the bone's rotation.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = b[4 * r] * model[c] + b[4 * r + 1] * model[4 + c] + b[4 * r + 2] * model[8 + c] +
                        b[4 * r + 3] * model[12 + c];
    return true;
}

bool BodyBoneWorld(Human* human, uint32_t bone, float position[3], float rotation[3][3]) {
    float m[4][4];
    // On false neither output is written, so a caller that ignores the result has to preset what
    // it reads.
    if (!BodyBoneWorldMatrix(human, bone, m)) return false;
    for (int r = 0; r < 3; ++r) {
        position[r] = m[3][r];
        for (int c = 0; c < 3; ++c) rotation[r][c] = m[r][c];
    }
    return true;
}

float BodyNormalize(float v[3], const float fallback[3]) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated test sends a NaN length to the fallback too. The length returned is the one
    // before scaling: (3, 0, 4) becomes (0.6, 0, 0.8) and returns 5.
    if (!(len > kBodyEpsilon)) {
        std::memcpy(v, fallback, 3 * sizeof(float));
        return len;
    }
    for (int i = 0; i < 3; ++i) v[i] /= len;
    return len;
}

void BodyFadeCoverage(const float (*coverage)[4], const void* rests, size_t stride, uint32_t count, float alpha,
                      float (*out)[4]) {
    const auto* base = static_cast<const uint8_t*>(rests);
    for (uint32_t i = 0; i < count; ++i) {
        float rest;
        // Copied by bytes because the rest value may sit inside a larger struct, with the stride
        // being that struct's size.
        std::memcpy(&rest, base + size_t(i) * stride, sizeof rest);
        std::memcpy(out[i], coverage[i], sizeof out[i]);
        // Only the threshold fades; the other three components are copied. A rest of 0.2 and a
        // threshold of 0.8 give 0.5 at alpha 0.5, and alpha 0 gives the rest itself.
        out[i][3] = rest + (coverage[i][3] - rest) * alpha;
    }
}

int32_t BodyAdapterFor(const BodySectionStyle& style, uint64_t format) {
    if (format == kBodyFormatA) return style.adapters[0];
    if (format == kBodyFormatB) return style.adapters[1];
    if (format == kBodyFormatC) return style.adapters[2];
    // The 0 that stands for an unknown format matches none of the three and ends here, so such a
    // section is skipped.
    return -1;
}

namespace {
namespace body_surface {

uint64_t SectionFormat(const vqd::cgs_model* m, const vqd::cgs_model_mesh* s) {
    if (m->vertex_buffers == nullptr || s->vertex_buffer >= m->vertex_buffer_count) return 0;
    const vqd::cgs_vertex_buffer* b = m->vertex_buffers[s->vertex_buffer];
    return b != nullptr ? b->format : 0;
}

// The vertex-format code a section is drawn with: the one of its mesh, which is the format of the vertex
// buffer of the mesh's first section (every section of a mesh goes through the same adapter); 0 when the
// section names no mesh or the mesh's first section is not in the model.
uint64_t MeshFormat(const CHumanMesh* mesh, const vqd::cgs_model_mesh* s) {
    const vqd::cgs_model* m = mesh->model;
    const vqd::cgs_model_part* record = mesh->SectionMaterial(s);
    if (record == nullptr || m->meshes == nullptr || record->first_mesh >= m->mesh_count) return 0;
    return SectionFormat(m, &m->meshes[record->first_mesh]);
}

// The first texture index of the section's material, or 0x7FFF for none.
uint32_t FirstTextureIndex(const CHumanMesh* mesh, const vqd::cgs_model_mesh* s) {
    const vqd::cgs_model_part* p = mesh->SectionMaterial(s);
    if (p == nullptr || p->texture_slots == 0) return 0x7FFF;
    return p->textures[0];
}

// The palette bones of a section (into out, at most capacity); false when it has none or the list is bad.
uint32_t PaletteBones(const vqd::cgs_model* m, const vqd::cgs_model_mesh* s, uint16_t* out, uint32_t capacity) {
    if (s->bone_remap == nullptr || m->bone_remap == nullptr) return 0;
    const uint8_t* first = nullptr;
    uint32_t count = 0;
    // The section's pointer has to point into the model's own table, or this difference means
    // nothing.
    const uint32_t offset = uint32_t(s->bone_remap - m->bone_remap);
    if (!vqd::gmd_palette_bones(m->bone_remap, m->bone_remap_count, m->bone_remap_width, offset, &first, &count))
        return 0;
    if (count > capacity) count = capacity;
    for (uint32_t k = 0; k < count; ++k) {
        uint16_t v = first[k];
        // Two-byte entries are copied because the pointer is a byte pointer and may not be aligned
        // for a 16-bit read; one-byte entries are already in v.
        if (m->bone_remap_width == 2) std::memcpy(&v, first + size_t(k) * 2, 2);
        out[k] = v;
    }
    return count;
}

}  // namespace body_surface
}  // namespace

namespace {
namespace body_surface {

// Returns true only if the section was drawn. A refusal after the adapter is set leaves that state
// behind, which does no harm to the next piece because it sets its own adapter before drawing.
bool DrawPiece(const HumanMeshPiece& piece, const BodySectionStyle& style) {
    CHumanMesh* mesh = piece.mesh;
    const vqd::cgs_model* m = mesh->model;
    const vqd::cgs_model_mesh* s = piece.section;
    const uint32_t texture = FirstTextureIndex(mesh, s);
    // An index beyond the mask, such as 0x7FFF for no texture, is not masked out, so sections
    // without a texture are still drawn.
    if (style.mask != nullptr && texture < style.maskCount && style.mask[texture] == 0) return false;
    const int32_t adapter = BodyAdapterFor(style, MeshFormat(mesh, s));
    if (adapter < 0) return false;
    if (vqd::render_context* c = vqd::gs_current_render_context()) {
        // Marked changed, or the draw would go out with the format sent last (the vertex shader stays the
        // same from section to section, so its change does not carry the format).
        c->vertex_format = GetVertexFormatAdapter(adapter);
        c->dirty |= 1u << vqd::kDirtyVertexFormat;
    }
    if (style.vertexShader != nullptr) effect_draw::SetVertexProgram(style.vertexShader);
    if (style.textureSlot >= 0) {
        // Model texture handles are one above the texture id a slot takes (handle 0: none).
        const uint32_t handle =
            texture < m->texture_count && m->texture_handles != nullptr ? m->texture_handles[texture] : 0;
        // Handle 5 binds texture 4, and handle 0 binds -1, so the previous section's texture does
        // not stay in the slot.
        effect_draw::SetTexture(uint32_t(style.textureSlot), handle != 0 ? int32_t(handle) - 1 : -1);
    }
    if (style.coverage != nullptr) {
        // One register per palette bone from 224: a palette longer than the register window cannot be fed its
        // coverage and is not drawn.
        uint16_t bones[kBodyMaxBones];
        const uint32_t count = PaletteBones(m, s, bones, kBodyMaxBones);
        // PaletteBones cuts its list at 128, well above the limit of 32, so the cut cannot make a
        // long palette look short enough.
        if (count > kBodyMaxPaletteRegisters) return false;
        float rows[kBodyMaxPaletteRegisters][4];
        for (uint32_t j = 0; j < count; ++j) {
            // Rows follow the palette's order, not the skeleton's: a palette of bones 7 and 3 puts
            // coverage[7] in row 0 and coverage[3] in row 1. Bones without coverage get zeros, as
            // the array starts uninitialised.
            if (bones[j] < style.coverageCount) std::memcpy(rows[j], style.coverage[bones[j]], sizeof rows[j]);
            else std::memset(rows[j], 0, sizeof rows[j]);
        }
        if (count > 0) effect_draw::SetDrawConstants(rows, count);
    }
    // A piece without a palette skips the upload; if the upload fails, the section is not drawn.
    if (piece.palette != nullptr && !mesh->SetSectionMatrices(s, piece.palette)) return false;
    mesh->DrawSection(s);
    return true;
}

}  // namespace body_surface
}  // namespace

uint32_t DrawBodySections(CHumanDraw* draw, const BodySectionStyle& style) {
    using namespace body_surface;
    if (draw == nullptr) return 0;
    uint32_t drawn = 0;
    if (style.drawChoosesPieces) {
        HumanMeshPiece pieces[kBodyMaxPieces];
        const uint32_t n = draw->CollectMeshPieces(pieces, kBodyMaxPieces);
        for (uint32_t k = 0; k < n; ++k) drawn += DrawPiece(pieces[k], style) ? 1u : 0u;
        return drawn;
    }
    for (human_draw::CDrawObject* o = draw->m_first; o != nullptr; o = o->next) {
        // The buffer is filled anew for each object and drawn before the next, so the limit
        // applies per mesh and not to the whole human.
        HumanMeshPiece pieces[kBodyMaxSections];
        const uint32_t n = WriteMeshPieces(o->Mesh(), pieces, kBodyMaxSections, draw->PaletteOf(o), draw->PieceMaskOf(o));
        for (uint32_t k = 0; k < n; ++k) drawn += DrawPiece(pieces[k], style) ? 1u : 0u;
    }
    return drawn;
}

bool BodyNameEndsWith(const uint8_t* field, size_t fieldBytes, const char* suffix) {
    size_t n = 0;
    while (n < fieldBytes && field[n] != 0) ++n;
    const size_t s = std::strlen(suffix);
    // The length is compared first, or a suffix longer than the name would start the comparison
    // before the field. For "arm_skin" and "_skin" the bytes from index 3 are compared.
    return s <= n && std::memcmp(field + n - s, suffix, s) == 0;
}

const vqd::cgs_model* BodyTexturedModel(const CHumanDraw* draw) {
    if (draw == nullptr) return nullptr;
    for (human_draw::CDrawObject* o = draw->m_first; o != nullptr; o = o->next) {
        const CHumanMesh* mesh = o->Mesh();
        if (mesh != nullptr && mesh->model != nullptr && mesh->model->texture_count > 0 &&
            mesh->model->texture_keys != nullptr)
            return mesh->model;
    }
    return nullptr;
}

bool BodyDrawHasTextures(const CHumanDraw* draw) { return BodyTexturedModel(draw) != nullptr; }

// The caller owns the returned array and frees it with delete[]. The count is set to the size only
// at the end, so a null result comes with count 0.
uint8_t* BuildBodyTextureMask(const CHumanDraw* draw, const char* const* suffixes, size_t suffixCount,
                              uint32_t* count) {
    *count = 0;
    const vqd::cgs_model* m = BodyTexturedModel(draw);
    if (m == nullptr) return nullptr;
    // Only the low 16 bits of the count are used, and the mask has exactly that many bytes.
    const uint32_t n = m->texture_count & 0xFFFFu;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* mask = new (std::nothrow) uint8_t[n];
    vqd::heap_pop_category();
    if (mask == nullptr) return nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        // Drawn unless a suffix matches; one match is enough, and later suffixes cannot set it
        // back to 1.
        mask[i] = 1;
        const uint8_t* name = m->texture_keys[i].bytes + 2;  // the 30-character name field
        for (size_t k = 0; k < suffixCount; ++k)
            if (BodyNameEndsWith(name, 30, suffixes[k])) mask[i] = 0;
    }
    *count = n;
    return mask;
}
