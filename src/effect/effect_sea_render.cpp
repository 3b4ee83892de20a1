// Drawing the sea as a projected grid: a projector camera built from the real one concentrates a fixed grid
// on the visible sea; the height, vertex-height and normal maps are rendered in projector space before the
// surface composite, and a tinted scene copy carries the light transmitted through the water.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/ib_upload.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_sea.h"
#include "src/hact/hact_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/water.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/water_map.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace sea_render {

constexpr float kTwoPi = 6.2831855f;
// The smallest length, slope or depth the code below divides by or accepts as different from zero.
constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23
constexpr float kHorizonDistance = 4096.0f;
// Above this cosine the view runs along the plane normal, and the normal can no longer serve as
// the projector's up vector.
constexpr float kSteepLimit = 0.99999988f;  // 0x3F7FFFFE
// The transmittances must lie strictly inside (0, 1) for the absorption depth to exist.
constexpr float kTransmittanceMin = 0.001f, kTransmittanceMax = 0.999f;
constexpr float kMinHeightRange = 0.001f;
constexpr uint32_t kAlphaOnly = 8;
constexpr uint32_t kAllChannels = 0xF;
constexpr int32_t kTargetShadow = 3, kTargetWork3d = 4, kTargetWorkL = 11, kTargetWorkS = 13, kTargetEffect2 = 19,
                  kTargetSea = 32;

using M4 = float[4][4];

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(float* out, const float* a, const float* b) {
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}
// A vector too short to divide by is left unchanged and reported as false.
bool Normalise(float* v) {
    const float l = std::sqrt(Dot3(v, v));
    if (l <= kEpsilon) return false;
    v[0] /= l, v[1] /= l, v[2] /= l;
    return true;
}
// p (w) by a row-vector matrix.
void Transform(float* out, const float* p, float w, const float (*m)[4]) {
    // The result is collected in r first, so out may be the same memory as p. Use w = 1 for points
    // and w = 0 for directions; passing the rows of a matrix, each with its own fourth value,
    // gives a matrix product.
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + w * m[3][j];
    std::memcpy(out, r, sizeof r);
}

// The camera frame of a view matrix: eye, right, up, viewing direction (the view looks along -z).
struct Frame {
    float eye[3], right[3], up[3], forward[3];
};
// Reads the axes from the columns of the view matrix and gets the eye by turning the translation
// back through them. This holds only for a rotation with a translation, not for a view that
// contains scale.
Frame FrameOf(const float (*v)[4]) {
    Frame f{};
    for (int i = 0; i < 3; ++i) {
        f.right[i] = v[i][0];
        f.up[i] = v[i][1];
        f.forward[i] = -v[i][2];
    }
    for (int i = 0; i < 3; ++i) f.eye[i] = -(v[3][0] * v[i][0] + v[3][1] * v[i][1] + v[3][2] * v[i][2]);
    return f;
}

// The points one frame contributes: corner rays onto a plane, and the horizon points along the edges
// between a missed and a hit corner.
struct PointSet {
    // Two calls of AddPlanePoints fill one set. Each adds at most one point per corner hit and one
    // per edge between a hit and a missed corner, no more than six together, so 24 leaves room to
    // spare.
    float p[24][3];
    int32_t count = 0;
    void Add(const float* q) {
        if (count >= 24) return;
        std::memcpy(p[count++], q, sizeof p[0]);
    }
};

// The two corners that share a frame edge with each corner. Bit 0 of a corner number is right and
// bit 1 is top, so neighbours differ in one bit and the diagonals 0-3 and 1-2 are left out.
constexpr int32_t kNeighbours[4][2] = {{1, 2}, {3, 0}, {0, 3}, {2, 1}};

// Steps 5-6 (and 8-9 with the raised plane): corner rays and horizon points for a plane of height h above
// the eye's foot; drop moves the kept points down by that much along n.
void AddPlanePoints(PointSet* out, const Frame& f, const float (*c)[3], const float* n, float d, float h, float nearD,
                    float drop, bool raised) {
    float s[4];
    bool hit[4];
    for (int k = 0; k < 4; ++k) {
        const float ce[3] = {c[k][0] - f.eye[0], c[k][1] - f.eye[1], c[k][2] - f.eye[2]};
        s[k] = Dot3(n, ce);
        // s is how fast the height above the plane changes along the corner ray. The ray reaches
        // the plane only when s and h have opposite signs: with the eye above, it has to point
        // down.
        hit[k] = !(s[k] * h >= -kEpsilon);
        if (!hit[k]) continue;
        float q[3];
        const float t = -h / s[k];
        for (int i = 0; i < 3; ++i) q[i] = f.eye[i] + ce[i] * t;
        float qe[3] = {q[0] - f.eye[0], q[1] - f.eye[1], q[2] - f.eye[2]};
        const float depth = Dot3(f.forward, qe);
        // A corner ray advances one unit of depth per unit of t, so depth is positive here and the
        // division is defined. A point nearer than the near distance is pushed out along its own
        // ray to that distance.
        if (depth < nearD) {
            for (int i = 0; i < 3; ++i) q[i] = f.eye[i] + qe[i] * (nearD / depth);
        }
        for (int i = 0; i < 3; ++i) q[i] -= drop * n[i];
        if (raised) {
            for (int i = 0; i < 3; ++i) qe[i] = q[i] - f.eye[i];
            // Moving a raised point down along the normal can put it behind the eye when the
            // camera is pitched; such a point must not widen the projected range.
            if (Dot3(f.forward, qe) < 0.0f) continue;
        }
        out->Add(q);
    }
    for (int k = 0; k < 4; ++k) {
        if (hit[k]) continue;
        for (int j : kNeighbours[k]) {
            if (!hit[j]) continue;
            // Finds where the edge direction runs parallel to the plane, that is where (1 - w) *
            // s[k] + w * s[j] is 0. For s[k] = 1 and s[j] = -3, w is 0.25 and 0.75 - 0.75 = 0.
            const float w = std::fabs(s[k] / (s[k] - s[j]));
            float a[3];
            for (int i = 0; i < 3; ++i) a[i] = (1.0f - w) * (c[k][i] - f.eye[i]) + w * (c[j][i] - f.eye[i]);
            const float len = std::sqrt(Dot3(a, a));
            if (len <= kEpsilon) continue;
            float x[3];
            for (int i = 0; i < 3; ++i) x[i] = f.eye[i] + a[i] * kHorizonDistance / len;
            const float dist = Dot3(n, x) + d;
            // dist brings the far point onto the plane given by d, and drop then lowers it to the
            // rest plane, as for the corner points.
            for (int i = 0; i < 3; ++i) x[i] -= dist * n[i] + drop * n[i];
            out->Add(x);
        }
    }
}

// A full-target rectangle of four vertices: position in pixels, colour, texture coordinates.
struct RectVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
void DrawRect(float width, float height, uint32_t colour) {
    auto* v = static_cast<RectVertex*>(vqd::gs_begin_quads(4, sizeof(RectVertex)));
    // Without vertex memory the rectangle is left out, and gs_end_quads must not be called for a
    // batch that was never begun.
    if (v == nullptr) return;
    v[0] = {0.0f, 0.0f, 0.0f, colour, 0.0f, 0.0f};
    v[1] = {width, 0.0f, 0.0f, colour, 1.0f, 0.0f};
    v[2] = {width, height, 0.0f, colour, 1.0f, 1.0f};
    v[3] = {0.0f, height, 0.0f, colour, 0.0f, 1.0f};
    vqd::gs_end_quads();
}

void SetColourWrites(uint32_t mask) {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    auto* key = reinterpret_cast<uint8_t*>(&c->blend_key);
    // The write mask sits in the upper four bits of the key's first byte, and the lower four are
    // kept: mask 8 turns 0xF3 into 0x83. The mask stays in force for later draws, so a pass that
    // narrows it has to open it again.
    key[0] = uint8_t((key[0] & 0x0F) | ((mask & 0xF) << 4));
    c->dirty |= 1u << vqd::kDirtyBlend;
}

void SetVertexTexture(uint32_t slot, int32_t texture) {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr || slot >= 4) return;
    c->vs_textures[slot] = uint32_t(texture);
    // The four vertex texture slots have their dirty bits at 28 to 31, which is why slot is
    // limited to 0 to 3.
    c->dirty |= 1ull << (28 + slot);
}

// The render backend's 2-D copy stage for both shaders.
void SetSys2dCopy() {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    c->vs_index = vqd::kSys2dVertexShader;
    c->ps_index = vqd::kSys2dVertexShader;
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
}

// Raster mode, depth-stencil preset and blend mode of a pass.
void PassState(uint32_t raster, uint32_t depth, uint32_t blend) {
    effect_draw::SetCullMode(raster);
    effect_draw::SetDepthMode(depth);
    effect_draw::SetBlendPreset(blend);
}

// A sea-top model in its own materials: its node matrices under the client's world matrix, every section
// skinned.
void DrawTopModel(const SeaClient& client) {
    const auto* mesh = static_cast<const IStagePartMesh*>(client.mesh);
    const vqd::cgs_model* model = mesh != nullptr ? mesh->Model() : nullptr;
    if (model == nullptr || model->node_count == 0) return;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // A successful push has to be matched by the pop at the end, also when the node array cannot
    // be allocated. For that reason the allocation failure does not return early.
    if (stack == nullptr || !stack->push()) return;
    auto* nodes = new (std::nothrow) float[model->node_count][16];
    if (nodes != nullptr) {
        stack->load(&client.world[0][0]);
        vqd::gs_model_calc_node_world(model, reinterpret_cast<vqd::gs_matrix44*>(nodes));
        // The node matrices are worked out in place, over the world matrices written by the call
        // before.
        vqd::gs_model_calc_node_matrices(model, nodes, nodes);
        vqd::gs_model_draw_mesh_range_skinned(model, nodes, 0, 0xFFFF);
        delete[] nodes;
    }
    stack->pop();
}

// Every section of a client's mesh with V x its world matrix as the view.
void DrawClients(otl::link<SeaClient>& list, const float (*view)[4], bool enabledOnly) {
    for (SeaClient* c = list.next_owner(); c != nullptr; c = c->link.next_owner()) {
        if (enabledOnly && c->enabled == 0) continue;
        auto* mesh = static_cast<IStagePartMesh*>(const_cast<void*>(c->mesh));
        if (mesh == nullptr) continue;
        M4 v;
        // Row i of the client's world matrix times the view. The product is bound as the view
        // matrix, so the mesh itself is drawn with no separate world matrix from here.
        for (int i = 0; i < 4; ++i) Transform(v[i], c->world[i], c->world[i][3], view);
        vqd::gs_set_view_matrix(&v[0][0]);
        for (uint32_t part = 0; part < mesh->PartCount(); ++part) mesh->DrawPartItems(part);
    }
    vqd::gs_set_view_matrix(&view[0][0]);
}

}  // namespace sea_render
}  // namespace

// ---- geometry and textures

bool EffectSea::CreateGeometry() {
    // Attaching the index buffer to the grid is the last step, so this test also fails after an
    // index upload that did not go through. The next call then keeps the buffers that exist and
    // only repeats what is missing.
    if (m_quad != nullptr && m_grid != nullptr && m_gridIndices != nullptr && m_grid->index_buffer == m_gridIndices)
        return true;
    const float quad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    static float grid[kSeaGridVertices][3];
    for (uint32_t i = 0; i < kSeaGridSide; ++i)
        for (uint32_t j = 0; j < kSeaGridSide; ++j) {
            float* v = grid[i * kSeaGridSide + j];
            // The 65 columns run from -1 to 1 in steps of 1/32: column 0 gives -1, column 32 gives
            // 0 and column 64 gives 1.
            v[0] = float(j) / 64.0f * 2.0f - 1.0f;
            v[1] = float(i) / 64.0f * 2.0f - 1.0f;
            v[2] = 0.0f;
        }
    if (m_quad == nullptr) m_quad = vqd::cgs_vertex_buffer_create(3, 4, vqd::kGsKindImmutableVertex, 0, quad);
    if (m_grid == nullptr)
        m_grid = vqd::cgs_vertex_buffer_create(3, kSeaGridVertices, vqd::kGsKindImmutableVertex, 0, grid);
    if (m_gridIndices == nullptr) m_gridIndices = vqd::gs_create_index_buffer(kSeaGridIndices);
    if (m_quad == nullptr || m_grid == nullptr || m_gridIndices == nullptr) return false;
    // The strip goes up through frame memory like any other index upload.
    uint16_t* indices = vqd::gs_ib_update_begin(m_gridIndices);
    if (indices == nullptr) return false;
    // Each of the 64 rows takes 2 * 65 = 130 indices and each of the 63 joins takes 4, which makes
    // 8320 + 252 = 8572, the value of kSeaGridIndices. The largest index is 4224, so 16 bits are
    // enough.
    uint32_t n = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        for (uint32_t j = 0; j < kSeaGridSide; ++j) {
            indices[n++] = uint16_t(65 * i + j);
            indices[n++] = uint16_t(65 * i + j + 65);
        }
        if (i == 63) break;
        // Degenerate triangles join the row to the next.
        indices[n++] = uint16_t(65 * i + 64);
        indices[n++] = uint16_t(65 * i + 64);
        indices[n++] = uint16_t(65 * (i + 1));
        indices[n++] = uint16_t(65 * (i + 1));
    }
    vqd::gs_ib_update_end(m_gridIndices);
    if (m_grid->index_buffer != m_gridIndices) {
        if (m_grid->index_buffer != nullptr) vqd::cgs_index_buffer_release(m_grid->index_buffer);
        // The grid holds its own reference to the index buffer besides the one in m_gridIndices,
        // so the buffer it held before is released and the new one gets an added reference.
        m_grid->index_buffer = m_gridIndices;
        vqd::cgs_index_buffer_addref(m_gridIndices);
    }
    return true;
}

bool EffectSea::CreateProfileTexture() {
    // An existing texture is kept as it is. Later changes to words 35 and 45 do not reach it until
    // m_profileTexture has been reset.
    if (m_profileTexture >= 0) return true;
    const int32_t id = vqd::gs_create_texture_2d(64, 16, kSeaProfileFormat, 5, nullptr, 0, 1,
                                                 "EffectSea::CreateProfileTexture");
    if (id < 0) return false;
    vqd::gs_set_texture_filter(id, 3);
    vqd::gs_set_texture_address(id, 1, -1, -1);
    const float expo = m_current.W(35), skew = m_current.W(45);
    // P1 at an angle in radians.
    auto profile = [expo, skew](float a) {
        // The skew shifts the phase by twice its value at angle 0 and by nothing at half a turn,
        // which leans the wave to one side. The base of the power below stays between 0 and 1.
        const float y = a + skew * (std::cos(a) + 1.0f);
        return std::pow((std::cos(y) + 1.0f) * 0.5f, expo);
    };
    for (uint32_t level = 0; level < 5; ++level) {
        const uint32_t w = 64u >> level, h = 16u >> level > 0 ? 16u >> level : 1u;
        vqd::cgs_texture_map_record map = {};
        auto* out = static_cast<uint8_t*>(vqd::gs_texture_lock_level(&map, id, level));
        if (out == nullptr) {
            vqd::gs_release_texture(id);
            return false;
        }
        const uint32_t pitch = map.row_pitch >= w ? map.row_pitch : w;
        const float d = sea_render::kTwoPi / float(w);
        for (uint32_t j = 0; j < w; ++j) {
            // A texel is the mean of the profile at its two ends, (a + b) / 2 * 255. With skew 0
            // and exponent 1.5 the first texel of level 0 has ends 1 and about 0.9964, which gives
            // 254. All rows of a level are equal, as the profile depends on the phase alone.
            const auto texel = uint8_t(std::trunc((profile(float(j) * d) + profile(float(j + 1) * d)) * 127.5f));
            for (uint32_t row = 0; row < h; ++row) out[size_t(row) * pitch + j] = texel;
        }
        vqd::gs_texture_unlock_level(id, level);
    }
    m_profileTexture = id;
    return true;
}

bool EffectSea::CreateAbsorptionTexture() {
    if (m_absorptionTexture >= 0) return true;
    const SeaParams& p = m_current;
    float t[3] = {p.W(38), p.W(39), p.W(40)};
    // NaN passes through clamp unchanged because its comparisons are false, so it is replaced
    // before that.
    for (float& x : t)
        x = std::isnan(x) ? sea_render::kTransmittanceMax
                          : std::clamp(x, sea_render::kTransmittanceMin, sea_render::kTransmittanceMax);
    // D is the depth at which the channel that carries furthest has dropped to 1/255. With the
    // default transmittances 0.4, 0.5 and 0.6 it is ln(1/255) / ln(0.6), about 10.85.
    const float D = std::log(1.0f / 255.0f) / std::log(std::fmax(t[0], std::fmax(t[1], t[2])));
    // k undoes the luminance lost over a depth of 1.5. The defaults give about 2.97; very dark
    // water would give thousands, so m_brightness is held between 1 and 64 below.
    const float k = 1.0f / (0.29891f * std::pow(t[0], 1.5f) + 0.58661f * std::pow(t[1], 1.5f) +
                            0.11448f * std::pow(t[2], 1.5f));
    const int32_t id = vqd::gs_create_texture_2d(64, 1, kSeaAbsorptionFormat, 1, nullptr, 0, 1,
                                                 "EffectSea::CreateAbsorptionTexture");
    if (id < 0) return false;
    vqd::gs_set_texture_filter(id, 1);
    vqd::gs_set_texture_address(id, 0, -1, -1);
    vqd::cgs_texture_map_record map = {};
    auto* out = static_cast<uint32_t*>(vqd::gs_texture_lock_level(&map, id, 0));
    if (out == nullptr) {
        vqd::gs_release_texture(id);
        return false;
    }
    for (uint32_t i = 0; i < 64; ++i) {
        // The texels cover depths from 0 up to just short of D. With the defaults texel 0 is 255
        // in all channels, and texel 32, at half of D, has alpha 63, red 1, green 5 and blue 15.
        const float depth = float(i) * D / 64.0f;
        const auto a = uint32_t(std::trunc(255.0f * std::pow(1.0f - float(i) / 64.0f, p.W(41))));
        const auto r = uint32_t(std::trunc(255.0f * std::pow(t[0], depth)));
        const auto g = uint32_t(std::trunc(255.0f * std::pow(t[1], depth)));
        const auto b = uint32_t(std::trunc(255.0f * std::pow(t[2], depth)));
        out[i] = (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
    }
    vqd::gs_texture_unlock_level(id, 0);
    // The depth values are stored only once the texture is complete, so they always belong to the
    // texture in m_absorptionTexture. SetShaderConstants passes them on in register 10 of the
    // second run.
    m_absorptionDepth = D;
    m_absorptionInverse = 1.0f / D;
    m_brightness = std::fmin(64.0f, std::fmax(1.0f, k));
    m_absorptionTexture = id;
    return true;
}

namespace {
namespace sea_render {
int32_t MakeSolid(uint32_t colour, const char* name) {
    const int32_t id = vqd::gs_create_texture_2d(1, 1, kSeaAbsorptionFormat, 1, nullptr, 0, 1, name);
    if (id < 0) return -1;
    vqd::gs_set_texture_filter(id, 1);
    vqd::gs_set_texture_address(id, 0, -1, -1);
    vqd::cgs_texture_map_record map = {};
    auto* out = static_cast<uint32_t*>(vqd::gs_texture_lock_level(&map, id, 0));
    // The texture is given back when it cannot be filled, so callers see either a finished texture
    // or -1 and may try again later.
    if (out == nullptr) {
        vqd::gs_release_texture(id);
        return -1;
    }
    *out = colour;
    vqd::gs_texture_unlock_level(id, 0);
    return id;
}
}  // namespace sea_render
}  // namespace

bool EffectSea::CreateFloorMaskTexture() {
    // Once this solid mask exists, GetFloorMask returns it in place of the render target, and
    // RenderScene skips the pass that draws the floor clients into that target.
    if (m_floorMask < 0) m_floorMask = sea_render::MakeSolid(0xFFFF0000u, "EffectSea::CreateFloorMaskTexture");
    return m_floorMask >= 0;
}

int32_t EffectSea::GetDefaultRippleTexture() {
    if (m_defaultRipple < 0) m_defaultRipple = sea_render::MakeSolid(0x00800000u, "EffectSea::GetDefaultRippleTexture");
    return m_defaultRipple;
}

int32_t EffectSea::GetFloorMask() const {
    return m_floorMask >= 0 ? m_floorMask : CRenderTarget::GetTextureId(sea_render::kTargetEffect2);
}

// Decides both which surface shader RenderScene picks and whether SetShaderConstants fills
// registers 11 to 13. The two uses have to agree, since the registers stay zero when this is
// false.
bool EffectSea::HasPatternRotation() const {
    for (int32_t w : {50, 51, 52})
        if (std::fabs(m_current.W(w)) > 0.017453292f) return true;
    return false;
}

// Only picks a shader, and only for a stage sea seen from above without pattern rotation. The
// scale itself goes to register 9 of the second run in every case.
bool EffectSea::HasSurfaceScale() const { return std::fabs(m_current.W(56) - 1.0f) > 0.001f; }

bool EffectSea::IsEyeBelowSurface(const float (*view)[4]) const {
    const sea_render::Frame f = sea_render::FrameOf(view);
    // Measured against the flat plane, not the waves. An eye exactly on the plane counts as above.
    return sea_render::Dot3(m_plane, f.eye) + m_plane[3] < 0.0f;
}

void EffectSea::GetPatternRotation(float out[4][4]) const {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // factor · m, row i of the product being the sum over k of factor[i][k] x row k of m.
    auto apply = [&m](const float (*f)[3]) {
        // The new rows are built in a copy, because each one needs all three old rows.
        float r[4][4];
        std::memcpy(r, m, sizeof r);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) r[i][j] = f[i][0] * m[0][j] + f[i][1] * m[1][j] + f[i][2] * m[2][j];
        std::memcpy(m, r, sizeof r);
    };
    const float x = m_current.W(50), y = m_current.W(51), z = m_current.W(52);
    if (x != 0.0f) {
        // The words are turns: x = 0.25 gives c = 0 and s = 1 and takes the y axis to the z axis.
        // Each factor goes on the left, so the product is Z * Y * X and a row vector is turned
        // about z first, then y, then x.
        const float c = std::cos(sea_render::kTwoPi * x), s = std::sin(sea_render::kTwoPi * x);
        const float f[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
        apply(f);
    }
    if (y != 0.0f) {
        const float c = std::cos(sea_render::kTwoPi * y), s = std::sin(sea_render::kTwoPi * y);
        const float f[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
        apply(f);
    }
    if (z != 0.0f) {
        const float c = std::cos(sea_render::kTwoPi * z), s = std::sin(sea_render::kTwoPi * z);
        const float f[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
        apply(f);
    }
    std::memcpy(out, m, sizeof m);
}

// ---- projector

bool EffectSea::BuildProjector(const float (*P)[4], const float (*V)[4]) {
    using namespace sea_render;
    const Frame f = FrameOf(V);
    // This expects the projection with the flipped depth range that RenderScene prepares. For near
    // 1 and far 1001 the value is 1.001, just beyond the near plane. The negated test also turns
    // away NaN.
    const float nearD = -P[3][2];
    if (!(nearD > kEpsilon)) return false;
    float c[4][3];
    for (int k = 0; k < 4; ++k) {
        const float sx = (k & 1) ? 1.0f : -1.0f, sy = (k & 2) ? 1.0f : -1.0f;
        // The four corners of the frame at depth 1, with bit 0 of k choosing the right side and
        // bit 1 the top.
        for (int i = 0; i < 3; ++i)
            c[k][i] = f.eye[i] + f.forward[i] + f.right[i] * (sx / P[0][0]) + f.up[i] * (sy / P[1][1]);
    }
    const float* n = m_plane;
    const float h = Dot3(n, f.eye) + m_plane[3];
    PointSet points;
    AddPlanePoints(&points, f, c, n, m_plane[3], h, nearD, 0.0f, false);
    // A crest can be in view where the rest plane below it is not, so the plane is also tried at
    // height H. For an eye 10 above and a crest of 2, H is 2 and the second pass sees a height of
    // 8. The limit of 0.64 * h keeps the raised plane below an eye that is above the water.
    const float H = h > 0.0f ? std::fmin(0.64f * h, m_crest) : m_crest;
    AddPlanePoints(&points, f, c, n, m_plane[3] - H, h - H, nearD, H, true);
    if (points.count < 2) return false;

    float z[3] = {-f.forward[0], -f.forward[1], -f.forward[2]};
    Normalise(z);
    float up[3] = {n[0], n[1], n[2]};
    // The plane normal as up vector takes the camera's roll out of the projector. Looking straight
    // along the normal would make the cross product vanish, so the camera's own up axis, negated,
    // takes its place there.
    if (std::fabs(Dot3(n, f.forward)) >= kSteepLimit) up[0] = -f.up[0], up[1] = -f.up[1], up[2] = -f.up[2];
    float x[3], y[3];
    Cross(x, up, z);
    Normalise(x);
    Cross(y, z, x);
    M4 view = {{x[0], y[0], z[0], 0}, {x[1], y[1], z[1], 0}, {x[2], y[2], z[2], 0}, {0, 0, 0, 1}};
    // The projector keeps the eye and the viewing direction of the camera, so IsEyeBelowSurface
    // gives the same answer for either view matrix.
    for (int j = 0; j < 3; ++j) view[3][j] = -(f.eye[0] * view[0][j] + f.eye[1] * view[1][j] + f.eye[2] * view[2][j]);

    float xmin = FLT_MAX, xmax = -FLT_MAX, ymin = FLT_MAX, ymax = -FLT_MAX;
    for (int i = 0; i < points.count; ++i) {
        float v[4];
        Transform(v, points.p[i], 1.0f, view);
        // A point level with or behind the eye has no usable projection; dividing by its depth
        // would flip it to the other side.
        if (!(v[2] < -kEpsilon)) continue;
        const float px = v[0] / v[2], py = v[1] / v[2];
        xmin = std::fmin(xmin, px), xmax = std::fmax(xmax, px);
        ymin = std::fmin(ymin, py), ymax = std::fmax(ymax, py);
    }
    // Also false when no point was counted, as the limits then still have their starting values.
    // The stored matrices are written only after this test, so a failed call leaves the earlier
    // ones in place.
    if (!(xmin < xmax - kEpsilon && ymin < ymax - kEpsilon)) return false;
    std::memcpy(m_projProjection, P, sizeof m_projProjection);
    // px is divided by a negative depth, so its sign is turned round. For px from -0.5 to 1.5 the
    // scale is 1 and the offset -0.5: px = 1.5 lands on -1 and px = -0.5 on 1. The visible points
    // thus fill the whole grid.
    m_projProjection[0][0] = 2.0f / (xmax - xmin);
    m_projProjection[1][1] = 2.0f / (ymax - ymin);
    m_projProjection[2][0] = (xmax + xmin) / (xmin - xmax);
    m_projProjection[2][1] = (ymax + ymin) / (ymin - ymax);
    std::memcpy(m_projView, view, sizeof m_projView);
    return true;
}

float EffectSea::GetViewDistance(const float (*V)[4], const float (*P)[4]) const {
    using namespace sea_render;
    float nv[4], pv[4];
    Transform(nv, m_plane, 0.0f, V);
    const float point[3] = {-m_plane[3] * m_plane[0], -m_plane[3] * m_plane[1], -m_plane[3] * m_plane[2]};
    Transform(pv, point, 1.0f, V);
    const float f = -Dot3(nv, pv);
    const float g = 1.0f / P[0][0], h = 1.0f / P[1][1];
    const float dirs[4][3] = {{g, h, -1}, {-g, h, -1}, {g, -h, -1}, {-g, -h, -1}};
    // This value comes back when none of the four directions passes the test below.
    float best = FLT_MAX;
    for (const auto& r : dirs) {
        const float q = Dot3(nv, r);
        const bool counts = f > 0.0f ? q >= kEpsilon : q <= -kEpsilon;
        if (counts) best = std::fmin(best, f / q);
    }
    return best;
}

// ---- constants

void EffectSea::SetShaderConstants(const float (*V)[4]) {
    using namespace sea_render;
    const SeaParams& w = m_current;
    const float t = m_clock * 0.016666668f;
    // The pulse swings between words 44 and 61, with the clock turned from frames into seconds.
    // With the defaults it starts at 0.2, reaches 0.4 half a cycle later and repeats about every
    // 4.3 seconds.
    const float pulse = w.W(44) + (w.W(61) - w.W(44)) * (std::cos(kTwoPi * (t * w.W(54) + w.W(55))) + 1.0f) * 0.5f;
    // A calm block (no wave 2, no lift, no pulse) would leave no height to divide by.
    float Hs = w.W(25) * w.W(1) + w.W(2) + pulse;
    if (!(Hs > kEpsilon)) Hs = kEpsilon;
    const float low = w.W(7) + m_floorExtent[0];
    // Word 7 is taken off inside the minimum and added outside, so the floor extent is compared
    // relative to it, in the same way as low.
    const float high = std::fmin(w.W(1) * w.W(25) + w.W(2) + w.W(3) - w.W(7), m_floorExtent[1]) + w.W(7);
    // Registers that are not filled below have to read as zero: register 7 of the first run when
    // the ripple area has no size, and 11 to 13 without pattern rotation.
    std::memset(m_run1, 0, sizeof m_run1);
    std::memset(m_run2, 0, sizeof m_run2);

    // The plane in projector view space.
    float nv[4], pv[4];
    Transform(nv, m_plane, 0.0f, m_projView);
    // This point lies on the plane only while the normal has length 1.
    const float point[3] = {-m_plane[3] * m_plane[0], -m_plane[3] * m_plane[1], -m_plane[3] * m_plane[2]};
    Transform(pv, point, 1.0f, m_projView);
    const float planeView[4] = {nv[0], nv[1], nv[2], -Dot3(nv, pv)};
    std::memcpy(m_run1[0], planeView, sizeof planeView);
    const float (*Pp)[4] = m_projProjection;
    const float r1[4] = {-1.0f / Pp[0][0], -1.0f / Pp[1][1], Pp[2][0], Pp[2][1]};
    std::memcpy(m_run1[1], r1, sizeof r1);
    // Projector view to world: the transposed rotation with the eye.
    const Frame pf = FrameOf(m_projView);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m_run1[2 + i][j] = m_projView[j][i];
        m_run1[2 + i][3] = pf.eye[i];
    }
    const Frame cf = FrameOf(V);
    const float eye[4] = {cf.eye[0], cf.eye[1], cf.eye[2], V[3][3]};
    std::memcpy(m_run1[5], eye, sizeof eye);
    const float projEye[4] = {pf.eye[0], pf.eye[1], pf.eye[2], 1.0f};
    std::memcpy(m_run1[6], projEye, sizeof projEye);
    const float S = WaterState::GetRippleAreaSize();
    const CRippleManager* ripples = CRippleManager::Get();
    const float* centre = ripples != nullptr ? ripples->m_centres[ripples->m_current % 3] : nullptr;
    if (S != 0.0f) {
        const float cx = centre != nullptr ? centre[0] : 0.0f, cz = centre != nullptr ? centre[2] : 0.0f;
        const float r7[4] = {cx + S * 0.5f, cz + S * 0.5f, -1.0f / S, -1.0f / S};
        std::memcpy(m_run1[7], r7, sizeof r7);
    }
    // The scroll is in pattern units and the world offset in world units, so the offset is scaled
    // first: with a scale of 0.3, a world offset of 10 adds 3.
    const float r8[4] = {m_scrollOffset[0] + w.W(29) * m_worldOffset[0], m_scrollOffset[1] + w.W(30) * m_worldOffset[2],
                         w.W(29), w.W(30)};
    const float r9[4] = {m_scrollOffset[2] + w.W(33) * m_worldOffset[0], m_scrollOffset[3] + w.W(34) * m_worldOffset[2],
                         w.W(33), w.W(34)};
    std::memcpy(m_run1[8], r8, sizeof r8);
    std::memcpy(m_run1[9], r9, sizeof r9);
    // These values map a height to (height + pulse) / Hs and back. With pulse 0.2 and Hs 1.2, a
    // height of -0.2 becomes 0 and 1.0 becomes 1. Register 13 of the second run repeats them, so
    // both runs have to be written together.
    const float r10[4] = {pulse / Hs, 1.0f / Hs, -pulse, Hs};
    std::memcpy(m_run1[10], r10, sizeof r10);
    if (HasPatternRotation()) {
        float M[4][4];
        GetPatternRotation(M);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) m_run1[11 + col][row] = M[row][col];
    }
    // Without floor clients (every minigame sea) the extent leaves no height range: it counts as a thin one.
    const float range = high - low > kMinHeightRange ? high - low : kMinHeightRange;
    const float r14[4] = {1.0f / range, -low / range, 0.0f, 0.0f};
    std::memcpy(m_run1[14], r14, sizeof r14);

    const float s0[4] = {m_phase[0], m_phase[1], w.W(17), w.W(25)};
    std::memcpy(m_run2[0], s0, sizeof s0);
    const float o1[3] = {w.W(11), w.W(12), w.W(13)}, o2[3] = {w.W(19), w.W(20), w.W(21)};
    Transform(m_run2[1], o1, 1.0f, m_projView);
    // Transform writes four floats, so the fourth can only be replaced after it.
    m_run2[1][3] = w.W(14);
    Transform(m_run2[2], o2, 1.0f, m_projView);
    m_run2[2][3] = w.W(22);
    std::memcpy(m_run2[3], m_plane, sizeof m_plane);
    const float s4[4] = {pf.eye[0], pf.eye[1], pf.eye[2], w.W(49)};
    std::memcpy(m_run2[4], s4, sizeof s4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m_run2[5 + i][j] = j < 3 ? V[j][i] : V[3][i];
    std::memcpy(m_run2[8], m_run1[0], sizeof m_run1[0]);
    const float s9[4] = {w.W(1), w.W(2), w.W(3), w.W(56)};
    const float s10[4] = {m_absorptionDepth, m_absorptionInverse, m_brightness, 0.0f};
    const float s11[4] = {w.W(36), w.W(37), w.W(18), w.W(26)};
    const float s12[4] = {w.W(42), w.W(43) - w.W(42), low, range};
    // A file whose shading value B is 0 (or too small to invert) gets no reciprocal, not an infinite constant.
    const float b = w.W(47);
    const float s14[4] = {w.W(46), std::fabs(b) > kEpsilon ? 1.0f / b : 0.0f, w.W(48), w.W(53)};
    std::memcpy(m_run2[9], s9, sizeof s9);
    std::memcpy(m_run2[10], s10, sizeof s10);
    std::memcpy(m_run2[11], s11, sizeof s11);
    std::memcpy(m_run2[12], s12, sizeof s12);
    std::memcpy(m_run2[13], m_run1[10], sizeof m_run1[10]);
    std::memcpy(m_run2[14], s14, sizeof s14);
    for (int i = 0; i < 4; ++i) m_run2[15][i] = w.W(60) * m_luminance[i];

    effect_draw::SetDrawConstants(m_run1, 15);
    effect_draw::SetEffectConstants(m_run2, 16);
}

// ---- passes

void EffectSea::Draw() {
    using namespace sea_render;
    // RenderScene must have selected target 13, bound the projector's matrices and written the
    // constants before this runs.
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    PassState(2, 0, 3);
    effect_draw::SetTexture(0, GetFloorMask());
    effect_draw::SetTexture(1, m_profileTexture);
    effect_draw::SetTexture(2, m_waterMap != nullptr ? m_waterMap->GetMapId() : -1);
    int32_t ripple = CRippleManager::GetHeightTexture();
    if (ripple < 0) ripple = GetDefaultRippleTexture();
    if (ripple < 0) ripple = 0;
    if (ripple >= 0) vqd::gs_set_texture_address(ripple, 0, -1, -1);
    effect_draw::SetTexture(3, ripple);
    const float (*view)[4] = ctx->transform.view.m;
    const bool below = IsEyeBelowSurface(view);
    // The "_ac" variant is used only while a hact runs and the eye is not under water.
    effect_draw::SetShaderPair(IsHActActive() && !below ? "fx_sea_rend_hbase_ac" : "fx_sea_rend_hbase");
    vqd::gs_draw_vb_quads(m_quad, 4, 0);
    if (!m_secondClients.empty()) {
        SetColourWrites(kAlphaOnly);
        PassState(0, 0, 3);
        effect_draw::SetShaderPair("fx_sea_rend_depth");
        DrawClients(m_secondClients, view, true);
        // The mask outlasts the draw, and the passes that follow write colour as well.
        SetColourWrites(kAllChannels);
    }
}

void EffectSea::DrawSurface(const char* shader) {
    sea_render::PassState(2, 7, 0);
    // The targets read here are filled earlier in RenderScene, so this has to come after the
    // height, vertex-height and normal passes.
    const int32_t vertexHeights = CRenderTarget::GetTextureId(sea_render::kTargetSea);
    if (vertexHeights >= 0) {
        vqd::gs_set_texture_filter(vertexHeights, 0);
        vqd::gs_set_texture_address(vertexHeights, 0, -1, -1);
    }
    sea_render::SetVertexTexture(0, vertexHeights);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(sea_render::kTargetWorkL));
    // A sea of kind 1 has no tinted scene copy, so slots 1 and 2 are left alone for it.
    if (m_kind != 1) {
        effect_draw::SetTexture(1, CRenderTarget::GetTextureId(sea_render::kTargetWork3d));
        effect_draw::SetTexture(2, GetFloorMask());
    }
    effect_draw::SetTexture(3, CRenderTarget::GetTextureId(sea_render::kTargetWorkS));
    effect_draw::SetTexture(4, m_cubeTexture);
    effect_draw::SetTexture(5, m_waterMap != nullptr ? m_waterMap->GetMapId() : -1);
    effect_draw::SetTexture(6, m_absorptionTexture);
    effect_draw::SetShaderPair(shader);
    vqd::gs_draw_indexed_vb_triangle_strip(m_grid, m_gridIndices, kSeaGridIndices, 0, 0);
}

void EffectSea::RenderScene() {
    using namespace sea_render;
    if (m_hidden != 0 || m_state != kSeaStateReady || m_waterMap == nullptr || m_waterMap->GetMapId() < 0) return;
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    M4 V, P0, P;
    // Both matrices are copied, because the context's own are overwritten as soon as the projector
    // is bound, and the camera's are needed again for the final draw.
    std::memcpy(V, ctx->transform.view.m, sizeof V);
    std::memcpy(P0, ctx->transform.projection.m, sizeof P0);
    if (!IsSeaVisible(m_boxTable, stage != nullptr ? stage->GetCurrentAreaId() : -1, IsSeaFramePlayActive(), V)) return;
    // The depth range flipped (z becomes 1 - z).
    std::memcpy(P, P0, sizeof P);
    if (P0[3][3] == 0.0f) {
        // The new depth column is the w column minus the old depth column. In a perspective matrix
        // w is -z, which brings in the -1 here; in the other branch w is 1, which ends up in the
        // translation.
        P[2][2] = -P0[2][2] - 1.0f;
        P[3][2] = -P0[3][2];
    } else {
        P[2][2] = -P0[2][2];
        P[3][2] = 1.0f - P0[3][2];
    }
    if (!BuildProjector(P, V)) return;
    if (stage != nullptr && const_cast<CActionStage*>(stage)->TestFlag3() != 0) return;
    // The sea is lit by the stage's directional light alone, whatever point lights the last draw left bound.
    if (CActLightManager* lights = GetLightManager()) {
        const uint32_t slot = vqd::gs_worker_slot();
        if (slot < kLightSlots && lights->lightSet[slot] != 0) {
            lights->BindStageDirLight();
            lights->UnbindStageLights();
        }
    }
    // The passes below select other targets, so the current one is remembered. It is the source of
    // the scene copy and the target of the final surface.
    const int32_t scene = CRenderTarget::GetCurrent();
    const float width = ctx->transform.target_size.v[0] > 0.0f ? ctx->transform.target_size.v[0] : 1280.0f;
    const float height = ctx->transform.target_size.v[1] > 0.0f ? ctx->transform.target_size.v[1] : 720.0f;

    if (m_kind == 0) {
        // The tinted scene copy.
        CRenderTarget::Select(kTargetWork3d);
        PassState(2, 0, 3);
        SetSys2dCopy();
        const int32_t sceneTexture = CRenderTarget::GetTextureId(scene);
        if (sceneTexture >= 0) vqd::gs_set_texture_filter(sceneTexture, 1);
        effect_draw::SetTexture(0, sceneTexture);
        // Values are held to 0 to 1 before the conversion and then cut, not rounded: 0.5 gives
        // 127.
        auto byte = [](float x) { return uint32_t(std::fmin(255.0f, std::fmax(0.0f, 255.0f * x))) & 0xFF; };
        const SeaParams& w = m_current;
        // Word 57 goes into the lowest byte and word 59 into the third.
        DrawRect(width, height, 0xFF000000u | byte(w.W(59)) << 16 | byte(w.W(58)) << 8 | byte(w.W(57)));
    }
    vqd::gs_set_projection_matrix(&m_projProjection[0][0]);
    vqd::gs_set_view_matrix(&m_projView[0][0]);
    SetShaderConstants(V);
    if (m_floorMask < 0) {
        CRenderTarget::Select(kTargetEffect2);
        vqd::gs_clear(1, 0xFF0000FFu);
        PassState(0, 0, 3);
        effect_draw::SetShaderPair("fx_sea_rend_depth");
        DrawClients(m_floorClients, V, true);
        // DrawClients leaves the camera view bound, so the projector view has to be set again
        // before Draw.
        vqd::gs_set_view_matrix(&m_projView[0][0]);
    }
    CRenderTarget::Select(kTargetWorkS);
    Draw();
    CRenderTarget::Select(kTargetSea);
    PassState(2, 0, 3);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kTargetWorkS));
    effect_draw::SetShaderPair("fx_sea_rend_vtxh");
    vqd::gs_draw_vb_quads(m_quad, 4, 0);
    CRenderTarget::Select(kTargetWorkL);
    vqd::gs_clear(1, 0xFF0000FFu);
    PassState(2, 0, 3);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kTargetWorkS));
    effect_draw::SetShaderPair("fx_sea_rend_nrm");
    vqd::gs_draw_vb_quads(m_quad, 4, 0);
    vqd::gs_set_view_matrix(&V[0][0]);
    // The original projection is put back here, not the copy with the flipped depth range.
    vqd::gs_set_projection_matrix(&P0[0][0]);
    if (m_kind == 0) {
        CRenderTarget::Select(kTargetWork3d);
        // Only alpha is written, so the tinted colours copied into this target earlier stay intact
        // and the transmitted light is stored beside them.
        SetColourWrites(kAlphaOnly);
        PassState(2, 0, 3);
        effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kTargetShadow));
        effect_draw::SetTexture(1, m_waterMap->GetMapId());
        effect_draw::SetShaderPair("fx_sea_rend_translation");
        vqd::gs_draw_vb_quads(m_quad, 4, 0);
        if (IsSeaFramePlayActive()) {
            effect_draw::SetShaderPair("fx_sea_rend_translation_mesh");
            DrawClients(m_floorClients, V, true);
        }
        SetColourWrites(kAllChannels);
    }
    CRenderTarget::Select(scene);
    if (IsEyeBelowSurface(V)) {
        PassState(2, 0, 3);
        effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kTargetWork3d));
        effect_draw::SetTexture(1, m_absorptionTexture);
        effect_draw::SetTexture(2, CRenderTarget::GetTextureId(kTargetShadow));
        effect_draw::SetTexture(3, m_waterMap->GetMapId());
        effect_draw::SetShaderPair("fx_sea_under_filter");
        // The full-screen filter goes down first, so the underside of the surface is drawn over it
        // and not tinted by it.
        vqd::gs_draw_vb_quads(m_quad, 4, 0);
        DrawSurface(HasPatternRotation() ? "fx_sea_under_surface_ex" : "fx_sea_under_surface");
    } else {
        // The order is a priority: kind 1 wins over pattern rotation, which wins over the surface
        // scale. A sea with both rotation and scale is drawn with the rotation shader.
        DrawSurface(m_kind == 1             ? "fx_sea_surface_transoff"
                    : HasPatternRotation() ? "fx_sea_surface_ex"
                    : HasSurfaceScale()    ? "fx_sea_surface_wr"
                                           : "fx_sea_surface");
    }
    const float alpha = GetSeaTopAlpha();
    if (!m_topClients.empty() && alpha > 0.0f) {
        effect_draw::SetDepthMode(7);
        effect_draw::SetCullMode(0);
        effect_draw::SetBlendPreset(1);
        vqd::gs_set_world_default();
        // The alpha fades every top model together and belongs to the context, so it is set back
        // to 1 for whatever is drawn next.
        ctx->colour.color[3] = alpha;
        for (SeaClient* c = m_topClients.next_owner(); c != nullptr; c = c->link.next_owner())
            if (c->enabled != 0) DrawTopModel(*c);
        ctx->colour.color[3] = 1.0f;
    }
}
