// Drawing the liquids: a back pass draws the glass with reversed culling or order, and the surface ring, into
// a small work target; the composite pass draws the glass onto the scene with shaders that read that work
// image, a copy of the scene, the glass's first texture and the water map, then the surface ring again.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_glass_water.h"
#include "src/effect/effect_model_sections.h"
#include "src/effect/effect_screen_bounds.h"
#include "src/entity/model_meshes.h"
#include "src/render_target/render_target.h"
#include "src/stage/water_map.h"

namespace {
namespace glass_water_draw {

// Texture handle 1: a texture the render backend makes itself (handle 0 is the default texture); the surface
// ring is shaded from it.
constexpr int32_t kBackendBuiltInTexture = 1;
// Smallest first; the last (the 3-D work target) is the fallback.
constexpr int32_t kWorkTargets[10] = {22, 17, 21, 16, 20, 15, 19, 14, 11, 4};
// Width and height of each kWorkTargets entry, in the same order. They are read once and then
// reused until ResetGlassWaterTargetSizes clears the flag below, so a resized target goes
// unnoticed before that call.
int32_t g_sizes[10][2] = {};
bool g_sizesRead = false;

// Names of the programs one pass uses. DrawMeshes picks the vertex shader per mesh, "skinned" when
// the mesh's vertex format is kGlassWaterSkinnedFormat and "other" for the rest. Both passes fill
// this by position, so the field order matters.
struct Shaders {
    const char* pixel;
    const char* skinned;
    const char* other;
};

// Changes bit 0 of the raster word and leaves its other bits alone. The setting outlives the draw,
// so whoever turns it on must turn it off again.
void SetMirror(bool on) {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    c->raster_extra[1] = (c->raster_extra[1] & ~1u) | (on ? 1u : 0u);
}

// Transforms a row vector: w = 1 for a point, w = 0 for a direction, which drops the translation
// in row 3. The sums go to a local first, so out may be the same array as p.
void ToView(float* out, const float* p, const float (*v)[4], float w) {
    float r[3];
    for (int j = 0; j < 3; ++j) r[j] = p[0] * v[0][j] + p[1] * v[1][j] + p[2] * v[2][j] + w * v[3][j];
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
    out[3] = w;
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// With row vectors, a is applied before b. The local result lets out be one of the inputs.
void Multiply(float (*out)[4], const float (*a)[4], const float (*b)[4]) {
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, r, sizeof r);
}

// The inverse of a rigid view matrix (rotation and translation).
void InvertRigid(float (*out)[4], const float (*m)[4]) {
    // The transpose undoes the rotation only because the matrix has no scale. out must not be m
    // itself, since m is still being read while out is written.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out[i][j] = m[j][i];
        out[i][3] = 0.0f;
    }
    // The inverse translation is the old one negated and turned by the transposed rotation, so the
    // rows above must already be filled.
    for (int j = 0; j < 3; ++j) out[3][j] = -(m[3][0] * out[0][j] + m[3][1] * out[1][j] + m[3][2] * out[2][j]);
    out[3][3] = 1.0f;
}

void WriteVs(uint32_t reg, const float* rows, uint32_t count) {
    vqd::gs_write_vs_registers(vqd::gs_current_render_context(), reg, rows, count);
}
void WritePs(uint32_t reg, const float* rows, uint32_t count) {
    vqd::gs_write_ps_registers(vqd::gs_current_render_context(), reg, rows, count);
}

// Gives 0 when the mesh index, its buffer index or the buffer itself is missing, so that callers
// can compare formats without checking the model first.
uint64_t MeshFormat(const vqd::cgs_model* model, uint32_t mesh) {
    if (model->meshes == nullptr || mesh >= model->mesh_count || model->vertex_buffers == nullptr) return 0;
    const uint16_t vb = model->meshes[mesh].vertex_buffer;
    if (vb >= model->vertex_buffer_count || model->vertex_buffers[vb] == nullptr) return 0;
    return model->vertex_buffers[vb]->format;
}

// Width 2 is low byte first: bytes 0x34, 0x12 give 0x1234. Any other width reads a single byte.
uint32_t ReadNode(const uint8_t* p, uint32_t width) { return width == 2 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 : p[0]; }

// One section: its palette upload or world matrix, then its indexed draw.
void DrawSection(const vqd::cgs_model* model, const ModelMeshSection& s, const float (*palette)[16], uint32_t count) {
    // A section with a node list is skinned and uploads several matrices; one without follows a
    // single node and sets that as its world matrix.
    if (s.nodes != nullptr) {
        uint16_t list[vqd::kGsScratchPaletteMatrices];
        // The list lives on the stack with a fixed size, so a section with more nodes is skipped
        // whole, as is one that names a node outside the palette.
        if (s.nodeCount > vqd::kGsScratchPaletteMatrices) return;
        for (uint32_t k = 0; k < s.nodeCount; ++k) {
            list[k] = uint16_t(ReadNode(s.nodes + size_t(k) * s.nodeWidth, s.nodeWidth));
            if (list[k] >= count) return;
        }
        // The palette already holds transposed matrices: upload them as they are.
        vqd::gs_upload_matrix_palette(palette, list, s.nodeCount, 1);
    } else {
        if (s.node >= count) return;
        vqd::gs_set_world_matrix_transposed(palette[s.node]);
    }
    // Primitive 5 raises the strip flag, which must agree between the note and the draw below.
    const int32_t strip = s.primitive == 5 ? 1 : 0;
    vqd::gs_note_section_draw(strip, s.vertexStart, s.vertexCount, s.indexStart, s.indexCount);
    const auto* mesh = static_cast<const vqd::cgs_model_mesh*>(s.buffers);
    if (mesh != nullptr && model->vertex_buffers != nullptr && mesh->vertex_buffer < model->vertex_buffer_count)
        vqd::gs_draw_indexed_vb(model->vertex_buffers[mesh->vertex_buffer], strip, s.indexCount, s.indexStart,
                                int32_t(mesh->base_vertex), 0);
}

// The glass model's meshes: order 0 meshes and sections in order; 1 both reversed; any other both reversed
// without each mesh's last section (a mesh of one section is skipped).
void DrawMeshes(const vqd::cgs_model* model, const float (*palette)[16], uint32_t count, int32_t order,
                const Shaders& shaders) {
    if (model == nullptr || palette == nullptr) return;
    const uint32_t meshes = ModelMeshCount(model);
    for (uint32_t i = 0; i < meshes; ++i) {
        const uint32_t m = order == 0 ? i : meshes - 1 - i;
        ModelMeshSection sections[kModelSectionsPerMesh];
        uint32_t n = ModelMeshSections(model, m, sections);
        // The reported section count can exceed the local array, so it is cut to what the array
        // holds before any indexing.
        n = n < kModelSectionsPerMesh ? n : kModelSectionsPerMesh;
        if (order != 0 && order != 1) {
            if (n <= 1) continue;
            --n;  // the reversed walk starts before the last section
        }
        effect_draw::SetPrograms(MeshFormat(model, m) == kGlassWaterSkinnedFormat ? shaders.skinned : shaders.other,
                                 shaders.pixel);
        // With three sections, order 0 draws 0, 1, 2 and order 1 draws 2, 1, 0. Any other order
        // has already lowered n to 2 and draws 1, 0.
        for (uint32_t k = 0; k < n; ++k) DrawSection(model, sections[order == 0 ? k : n - 1 - k], palette, count);
    }
}

// The node matrices of the glass model: from the liquid's node array when it has one (nodes past its
// count take the model matrix), else posed from the model matrix through the node hierarchy.
struct NodePalette {
    // rows ends up pointing either at the matrices from EffectPoseModelNodes or into own. It stays
    // null without a glass model, and DrawMeshes then draws nothing.
    explicit NodePalette(const EffectGlassWaterElem& l) {
        const vqd::cgs_model* model = l.glassModel;
        if (model == nullptr) return;
        if (l.nodes == nullptr) {
            rows = EffectPoseModelNodes(model, l.model);
            count = rows != nullptr ? model->node_count : 0;
            return;
        }
        // A model without nodes still gets one matrix, so sections that refer to node 0 can be
        // drawn.
        count = model->node_count > 0 ? model->node_count : 1;
        std::vector<float> in(size_t(count) * 16);
        own.resize(size_t(count) * 16);
        for (uint32_t i = 0; i < count; ++i) {
            const float* src = i < l.nodeCount ? &l.nodes[i][0][0] : &l.model[0][0];
            std::memcpy(&in[size_t(i) * 16], src, 16 * sizeof(float));
        }
        vqd::gs_model_calc_node_matrices(model, reinterpret_cast<float(*)[16]>(own.data()),
                                         reinterpret_cast<const float(*)[16]>(in.data()));
        rows = reinterpret_cast<const float(*)[16]>(own.data());
    }
    // Backing store for rows when the liquid has a node array. A copied palette would keep rows
    // pointing into the first object's storage, so build it in place.
    std::vector<float> own;
    const float (*rows)[16] = nullptr;
    uint32_t count = 0;
};

// A fan of n triangles takes n + 2 indices: 32 segments use 34. World matrix, programs and
// textures must be set by the caller.
void DrawRing(const EffectGlassWaterElem& l) {
    if (l.ring == nullptr || l.ring->vertices == nullptr) return;
    vqd::gs_draw_indexed_vb_triangle_fan(l.ring->vertices, l.ring->indices, l.ring->id.segments + 2, 0, 0);
}

// The steps depend on each other: the screen rectangle fills the view corners and rect, the
// constants read the corners, and the back pass fills the work target and used fractions that the
// composite pass reads.
void DrawWithContext(EffectGlassWaterElem& l) {
    if (l.enabled == 0 || l.waterMap == nullptr || l.waterMap->Rendered() == 0) return;
    GlassWaterDrawContext dc;
    if (!dc.ComputeScreenRect(l)) return;
    // Remembered before the back pass selects its work target, and selected again before the
    // composite pass, which draws into whatever target is current.
    dc.target = CRenderTarget::GetCurrent();
    l.SetPassConstants(dc);
    l.DrawBackPass(dc);
    CRenderTarget::Select(dc.target);
    l.DrawCompositePass(dc);
    // Optional last step: parameter 35 draws the glass model once more over the finished liquid
    // with its own blend and shading settings.
    if (l.param.I(35) != 0 && l.glassModel != nullptr) {
        effect_draw::SetShadingType(7);
        effect_draw::SetBlendPreset(1);
        vqd::gs_set_depth_mode(0);
        const NodePalette palette(l);
        if (palette.rows != nullptr) vqd::gs_model_draw_mesh_range_skinned(l.glassModel, palette.rows, 0, 0xFFFF);
    }
}

}  // namespace glass_water_draw
}  // namespace

void InitGlassWaterTargetSizes() {
    using namespace glass_water_draw;
    // Runs its body once per reset; PickGlassWaterTarget calls it each time, so no separate setup
    // call is needed.
    if (g_sizesRead) return;
    g_sizesRead = true;
    for (int i = 0; i < 10; ++i) {
        g_sizes[i][0] = int32_t(CRenderTarget::GetWidth(kWorkTargets[i]));
        g_sizes[i][1] = int32_t(CRenderTarget::GetHeight(kWorkTargets[i]));
    }
}

void ResetGlassWaterTargetSizes() { glass_water_draw::g_sizesRead = false; }

// Takes the first target that is large enough both ways, so the result is the smallest fit only
// while kWorkTargets stays sorted. The tenth entry is returned without a size check, so the caller
// has to clamp its rectangle to the real size.
int32_t PickGlassWaterTarget(int32_t w, int32_t h) {
    using namespace glass_water_draw;
    InitGlassWaterTargetSizes();
    for (int i = 0; i < 9; ++i)
        if (g_sizes[i][0] >= w && g_sizes[i][1] >= h) return kWorkTargets[i];
    return 4;
}

// Leaves the corners in viewCorners for SetPassConstants and the bounds in rect as fractions of
// the target, not pixels. On false the liquid is not drawn in this frame.
bool GlassWaterDrawContext::ComputeScreenRect(const EffectGlassWaterElem& liquid) {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return false;
    for (int i = 0; i < 8; ++i)
        glass_water_draw::ToView(viewCorners[i], liquid.worldCorners[i], ctx->transform.view.m, 1.0f);
    ScreenRect r{};
    if (ProjectPointsToScreenRect(&r, viewCorners, 8, ctx->transform.projection.m) == 0) return false;
    rect.x0 = r.x0, rect.y0 = r.y0, rect.x1 = r.x1, rect.y1 = r.y1;
    return true;
}

// Loads the constants that both passes share, so it runs once before them. Everything is in view
// space, apart from the extent along the surface normal, which is measured in world space.
void EffectGlassWaterElem::SetPassConstants(GlassWaterDrawContext& dc) {
    using namespace glass_water_draw;
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float (*V)[4] = ctx->transform.view.m;
    float nearest = std::sqrt(Dot3(dc.viewCorners[0], dc.viewCorners[0])), farthest = nearest;
    for (const auto& c : dc.viewCorners) {
        const float d = std::sqrt(Dot3(c, c));
        nearest = d < nearest ? d : nearest;
        farthest = d > farthest ? d : farthest;
    }
    const float range = farthest - nearest;
    // The first two values map a distance d to 0..1 as d * y + x. With nearest 2 and farthest 6
    // they are -0.5 and 0.25, so a distance of 3 gives 0.25. The sign follows the same parameter
    // that selects the back pass mode.
    const float depth[4] = {-nearest / range, 1.0f / range, range, param.I(22) == 0 ? -1.0f : 1.0f};
    WriteVs(224, depth, 1);
    WritePs(211, depth, 1);
    // The surface plane in view space.
    const float p0[3] = {-surfacePlane[3] * surfacePlane[0], -surfacePlane[3] * surfacePlane[1],
                         -surfacePlane[3] * surfacePlane[2]};
    float nv[4], pv[4];
    // The normal is only rotated, while a point on the plane is moved as well; the new distance
    // term comes from the two. For the plane y = 2 and a view that shifts y by -5, the point lands
    // at -3 and the term becomes 3.
    ToView(nv, surfacePlane, V, 0.0f);
    ToView(pv, p0, V, 1.0f);
    const float plane[4] = {nv[0], nv[1], nv[2], -Dot3(nv, pv)};
    WriteVs(225, plane, 1);
    WritePs(209, plane, 1);
    // Water-map coordinates from a view-space position.
    float inv[4][4];
    InvertRigid(inv, V);
    const float k = (1.0f + param.F(16) * slosh) / param.F(15);
    const float G[3] = {model[3][0], model[3][1], model[3][2]};
    // The rows yield world x and z, scaled by k about the model's position G, which itself stays
    // put. With k = 2 and G.x = 10, world x = 11 becomes 22 - 10 = 12. World y is not needed.
    const float rows[2][4] = {{k * inv[0][0], k * inv[1][0], k * inv[2][0], k * inv[3][0] + (1.0f - k) * G[0]},
                              {k * inv[0][2], k * inv[1][2], k * inv[2][2], k * inv[3][2] + (1.0f - k) * G[2]}};
    WriteVs(226, &rows[0][0], 2);
    WritePs(212, &rows[0][0], 2);
    float lo = Dot3(worldCorners[0], surfacePlane), hi = lo;
    for (const auto& c : worldCorners) {
        const float d = Dot3(c, surfacePlane);
        lo = d < lo ? d : lo;
        hi = d > hi ? d : hi;
    }
    const float delta = hi - lo;
    float offset = slosh * param.F(21) + param.F(19);
    // Clamped to 0..parameter 20 before scaling. With slosh 2, parameters 21, 19 and 20 at 3, 1
    // and 5, the sum 7 is cut to 5 and sent as 0.005.
    offset = offset < 0.0f ? 0.0f : (offset > param.F(20) ? param.F(20) : offset);
    const float span[4] = {-lo / delta, 1.0f / delta, delta, offset * 0.001f};
    WritePs(208, span, 1);
    const float rel[3] = {surfacePoint[0] - centre[0], surfacePoint[1] - centre[1], surfacePoint[2] - centre[2]};
    float rv[4];
    // The offset from the centre to the surface point is a direction, so it is rotated with w = 0;
    // the fourth value is then replaced by 1.
    ToView(rv, rel, V, 0.0f);
    rv[3] = 1.0f;
    WritePs(210, rv, 1);
}

// Needs rect and used from the earlier steps, so it can't run before DrawBackPass.
void EffectGlassWaterElem::SetCompositeConstants(const GlassWaterDrawContext& dc) {
    using namespace glass_water_draw;
    const float u = dc.used[2], t = dc.used[3];
    const float sx = u / (2.0f * (dc.rect.x1 - dc.rect.x0));
    const float sy = -t / (2.0f * (dc.rect.y1 - dc.rect.y0));
    // Maps clip coordinates to the filled part of the work image. With x0 = 0.25, x1 = 0.75 and
    // used width 0.5, scale is 0.5 and offset 0.25: the left edge at clip -0.5 gives 0, the right
    // edge at 0.5 gives 0.5. Y is negated because clip y points up.
    const float map[4] = {sx, sy, -(2.0f * dc.rect.x0 - 1.0f) * sx, -(1.0f - 2.0f * dc.rect.y0) * sy};
    WriteVs(228, map, 1);
    const float n = param.F(10);
    const float inverse = 1.0f / n;
    // For n = 1.25 the inverse is 0.8 and q is 0.6, the cosine of the critical angle. When the
    // inverse reaches 1 or more there is no such angle, and the test keeps the root from a
    // negative argument.
    const float q = std::fabs(inverse) >= 1.0f ? 1.0f : std::sqrt(1.0f - inverse * inverse);
    const float refraction[4] = {n - 1.0f, inverse - 1.0f, q, slosh * param.F(18) + param.F(17)};
    WriteVs(229, refraction, 1);
    WritePs(215, refraction, 1);
    const float colour[4] = {param.F(1), param.F(2), param.F(3), param.F(4)};
    WritePs(214, colour, 1);
    const float shading[4] = {param.F(12), param.F(13), param.F(14), param.F(36)};
    WritePs(216, shading, 1);
    const float second[4] = {param.F(30), param.F(31), param.F(32), param.F(33)};
    WritePs(217, second, 1);
}

void EffectGlassWaterElem::DrawBackPass(GlassWaterDrawContext& dc) {
    using namespace glass_water_draw;
    const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
    // Each edge is cut to a whole pixel before subtracting: edges at 10.7 and 20.2 give a width of
    // 10, not 9.
    int32_t w = int32_t(dc.rect.x1 * W) - int32_t(dc.rect.x0 * W);
    int32_t h = int32_t(dc.rect.y1 * H) - int32_t(dc.rect.y0 * H);
    const int32_t g = PickGlassWaterTarget(w, h);
    const int32_t gw = int32_t(CRenderTarget::GetWidth(g)), gh = int32_t(CRenderTarget::GetHeight(g));
    // The fallback target can be smaller than the rectangle. The glass is then drawn at a lower
    // resolution, since the projection below scales to the used size.
    w = w < gw ? w : gw;
    h = h < gh ? h : gh;
    dc.work = g;
    dc.used[0] = dc.used[1] = 0.0f;
    // Fraction of the work target that is filled: 300 of 400 pixels gives 0.75. The composite pass
    // scales its lookups by this.
    dc.used[2] = gw > 0 ? float(w) / float(gw) : 0.0f;
    dc.used[3] = gh > 0 ? float(h) / float(gh) : 0.0f;
    CRenderTarget::Select(g);
    const int32_t rect[4] = {0, 0, w, h};
    vqd::gs_set_screen_rect(rect, 7);
    vqd::gs_clear(1, 0);
    effect_draw::SetShadingType(0);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(3);
    effect_draw::SetTexture(0, waterMap != nullptr ? waterMap->GetMapId() : -1);
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    float P[4][4], saved[4][4];
    std::memcpy(saved, ctx->transform.projection.m, sizeof saved);
    std::memcpy(P, saved, sizeof P);
    const float u = dc.used[2], t = dc.used[3];
    const float dx = dc.rect.x1 - dc.rect.x0, dy = dc.rect.y1 - dc.rect.y0;
    // Fits the liquid's screen rectangle to the used top-left part of the work target. With x0 =
    // 0.25, x1 = 0.75 and u = 0.5, P[0][0] is unchanged and P[2][0] is 0.5, so clip x -0.5 moves
    // to -1 and 0.5 to 0. This relies on a centred projection whose clip w is minus view z.
    P[0][0] = saved[0][0] * u / dx;
    P[1][1] = saved[1][1] * t / dy;
    P[2][0] = 1.0f - u * (1.0f - 2.0f * dc.rect.x0) / dx;
    P[2][1] = -1.0f - t * (2.0f * dc.rect.y0 - 1.0f) / dy;
    vqd::gs_set_projection_matrix(&P[0][0]);
    const int32_t mode = param.I(22);
    const Shaders back{"ps_glass_water_bf", "vs_glass_water_bf2", "vs_glass_water_bf"};
    const NodePalette palette(*this);
    const auto* pal = palette.rows;
    const uint32_t count = palette.count;
    if (mode == 0) {
        // Mode 0 keeps the mesh order and uses the mirror bit instead of a reversed walk. The cull
        // mode is set again after each change of the bit, and the bit is cleared so that later
        // draws are not mirrored.
        SetMirror(true);
        effect_draw::SetCullMode(0);
        DrawMeshes(glassModel, pal, count, 0, back);
        SetMirror(false);
        effect_draw::SetCullMode(0);
    } else {
        DrawMeshes(glassModel, pal, count, mode, back);
    }
    if (ring != nullptr) {
        float R[4][4];
        Multiply(R, ringMatrix, model);
        effect_draw::SetPrograms("vs_glass_water_bf", "ps_glass_water_bf");
        if (mode != 0) {
            // Negating the ring's local y axis reverses the winding of its triangles, which shows
            // the other face without touching the mirror bit.
            for (float& x : R[1]) x = -x;
            vqd::gs_set_world_matrix(&R[0][0]);
            DrawRing(*this);
        } else {
            vqd::gs_set_world_matrix(&R[0][0]);
            SetMirror(true);
            effect_draw::SetCullMode(0);
            DrawRing(*this);
            SetMirror(false);
            effect_draw::SetCullMode(0);
        }
    }
    // The composite pass draws at full screen scale and needs the scene's own projection back.
    vqd::gs_set_projection_matrix(&saved[0][0]);
}

void EffectGlassWaterElem::DrawCompositePass(GlassWaterDrawContext& dc) {
    using namespace glass_water_draw;
    effect_draw::SetShadingType(uint32_t(param.I(34)));
    effect_draw::SetBlendPreset(0);
    vqd::gs_set_depth_mode(0);
    const int32_t work = CRenderTarget::GetTextureId(dc.work);
    // The scene copy is taken by DrawAll before its loop, so a liquid does not see the others
    // drawn in that loop through its glass.
    const int32_t scene = CRenderTarget::GetTextureId(kGlassWaterSceneCopy);
    effect_draw::SetTexture(0, work);
    CRenderTarget::SetTextureFilter(dc.work, 1);
    CRenderTarget::SetTextureAddress(dc.work, 0, 0, 0);
    effect_draw::SetTexture(1, scene);
    CRenderTarget::SetTextureFilter(kGlassWaterSceneCopy, 1);
    CRenderTarget::SetTextureAddress(kGlassWaterSceneCopy, 0, 0, 0);
    // Texture handles are ids + 1 (handle 0: none).
    effect_draw::SetTexture(2, firstTexture == 0xFFFFFFFFu ? -1 : int32_t(firstTexture) - 1);
    effect_draw::SetTexture(3, waterMap != nullptr ? waterMap->GetMapId() : -1);
    SetCompositeConstants(dc);
    const char* pixel = param.I(11) != 0 ? "ps_glass_water_ex" : "ps_glass_water";
    const NodePalette palette(*this);
    DrawMeshes(glassModel, palette.rows, palette.count, 0, Shaders{pixel, "vs_glass_water2", "vs_glass_water"});
    if (ring != nullptr) {
        float R[4][4];
        Multiply(R, ringMatrix, model);
        vqd::gs_set_world_matrix(&R[0][0]);
        // The ring comes last with its own depth mode, and its texture replaces the glass's on
        // unit 2. The programs are set again because DrawMeshes leaves those of the last mesh
        // bound.
        effect_draw::SetDepthMode(1);
        effect_draw::SetTexture(2, kBackendBuiltInTexture);
        effect_draw::SetPrograms("vs_glass_water", pixel);
        DrawRing(*this);
    }
}

// Draws one liquid without refreshing the scene copy, which the composite pass reads as it stands.
void EffectGlassWaterElem::Draw() { glass_water_draw::DrawWithContext(*this); }

void EffectGlassWaterMngr::DrawAll() {
    // Leaves before the copy, so a scene without liquids doesn't pay for it.
    if (liquids.empty()) return;
    CRenderTarget::Copy(CRenderTarget::GetCurrent(), kGlassWaterSceneCopy, 1, 0);
    for (EffectGlassWaterElem* l = liquids.next_owner(); l != nullptr; l = l->link.next_owner())
        glass_water_draw::DrawWithContext(*l);
}
