// The scene's shadow map: layer fits and layer drawing state, the screen shadow image and its blur, and
// the receiver state of shadow-receiving draws.
#include "src/scene/shadow_map.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_facade.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/ib_upload.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/system/debug_output.h"
#include "src/camera/camera_manager.h"
#include "src/effect/cutscene_switches.h"
#include "engine/gs/builtin_shader.h"
#include "engine/gs/immediate_draw.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/scene/culling.h"
#include "src/scene/scene_pass.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/stage_draw_nodes.h"

// Renders caster depth from the light into two layer textures, turns them into one screen-space
// shadow image, blurs it and hands it to the draws that receive shadows. CollectStageCasters opens
// the frame by emptying the bounds and gathering the stage groups, casters then add their boxes,
// BeginFrame clears the targets, and BeginPass and EndPass bracket each pass by number. Passes 2
// and 3 fill the layers, 4 and 5 build the screen image, and 10 and 12 sample it. The single
// instance behind g_pShadowMap holds this state, with the receiver choices kept per worker slot so
// that threads can differ.
CShadowMap* g_pShadowMap = nullptr;

// Rows come in eight groups of three equal rows. The lookup in slots() takes skinned[r % 3] from
// row r, so row 4 is the second of the "_pt" group and yields "vs_shadow_skin_pt[mv]". The order
// must match what ShadowShaderRowIndex returns. Rows with flag 1 make ApplyStateForSlot pass 7 to
// SceneSetMeshParam.
const ShadowShaderRow kShadowShaderRows[24] = {
#define ZELK_SHADOW_ROWS(suffix, flag)                                                                       \
    {"ps_shadow" suffix "[fp32]", "vs_shadow_normal" suffix, {"vs_shadow_skin" suffix, "vs_shadow_skin" suffix "[mv]", \
                                                              "vs_shadow_skin" suffix "[mvc]"}, flag}
    ZELK_SHADOW_ROWS("", 0), ZELK_SHADOW_ROWS("", 0), ZELK_SHADOW_ROWS("", 0),
    ZELK_SHADOW_ROWS("_pt", 1), ZELK_SHADOW_ROWS("_pt", 1), ZELK_SHADOW_ROWS("_pt", 1),
    ZELK_SHADOW_ROWS("_pj", 0), ZELK_SHADOW_ROWS("_pj", 0), ZELK_SHADOW_ROWS("_pj", 0),
    ZELK_SHADOW_ROWS("_pt_pj", 1), ZELK_SHADOW_ROWS("_pt_pj", 1), ZELK_SHADOW_ROWS("_pt_pj", 1),
    ZELK_SHADOW_ROWS("_full", 0), ZELK_SHADOW_ROWS("_full", 0), ZELK_SHADOW_ROWS("_full", 0),
    ZELK_SHADOW_ROWS("_full_pt", 1), ZELK_SHADOW_ROWS("_full_pt", 1), ZELK_SHADOW_ROWS("_full_pt", 1),
    ZELK_SHADOW_ROWS("_full_pj", 0), ZELK_SHADOW_ROWS("_full_pj", 0), ZELK_SHADOW_ROWS("_full_pj", 0),
    ZELK_SHADOW_ROWS("_full_pt_pj", 1), ZELK_SHADOW_ROWS("_full_pt_pj", 1), ZELK_SHADOW_ROWS("_full_pt_pj", 1),
#undef ZELK_SHADOW_ROWS
};

namespace {
namespace shadow_map_impl {

constexpr uint32_t kReceiveBit = 1u << 3;  // second draw-parameter word: the draw samples the screen shadow
// Slots 8-15 all have owners (ripple heights 8, refraction 9, water reflection 10, the people's average
// 11, mirrored image 12, screen shadow 13, layer depths 14 and 15, which the projector shaders read next to
// it); 7 is above the material slots the meshes fill.
constexpr uint32_t kProjectorPixelSlot = 7;
constexpr uint32_t kScreenShadowSlot = 13;
constexpr uint32_t kLayerPixelSlot = 14;
// Target 3 ends up holding the finished image, target 4 takes the result of the horizontal blur,
// and target 17 holds the copy that mode 2 makes before the blur.
constexpr int32_t kScreenShadowTarget = 3;
constexpr int32_t kBlurTarget = 4;
constexpr int32_t kReducedTarget = 17;
constexpr float kBlurSigma = 32.0f;
constexpr float kLayerDepthBias = 1.5258791e-05f;
constexpr float kLayerSlopeBias = 1.2f;
constexpr uint32_t kDepthTextureFormat = 0x0008EAD5;  // B5G6R5_UNORM colour beside the depth

// Index into the per-slot arrays for the calling thread. A worker number beyond the arrays falls
// back to slot 0 and so shares that slot's state.
uint32_t current_slot() {
    const uint32_t s = vqd::gs_worker_slot();
    return s < kShadowMapSlots ? s : 0;
}

vqd::render_context* ctx() { return vqd::gs_current_render_context(); }

void identity(float* m) {
    std::memset(m, 0, 64);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void mul44(const float* a, const float* b, float* out) {
    // The product is built in a local first, so out may be the same matrix as a or b. With row
    // vectors the result applies a, then b.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

// The second draw-parameter word of the calling thread.
void set_param_bit(uint32_t bit, bool on) {
    vqd::render_context* c = ctx();
    if (c == nullptr) return;
    const uint32_t before = c->draw_params[1];
    c->draw_params[1] = on ? (before | bit) : (before & ~bit);
    // The word is marked dirty only when the bit really changes, so setting it again costs no new
    // upload.
    if (c->draw_params[1] != before) c->dirty |= 1u << vqd::kDirtyDrawParams;
}
// Colour write mask (RGBA bits 0-3 as red 1, green 2, blue 4, alpha 8) in the blend key.
void set_colour_writes(uint32_t mask) {
    vqd::render_context* c = ctx();
    if (c == nullptr) return;
    auto* key = reinterpret_cast<uint8_t*>(&c->blend_key);
    // The mask lives in the high four bits of the key's first byte and the low four are kept: mask
    // 0x9 turns 0x01 into 0x91.
    key[0] = static_cast<uint8_t>((key[0] & 0x0F) | ((mask & 0xF) << 4));
    c->dirty |= 1u << vqd::kDirtyBlend;
}
void set_solid_fill() {
    vqd::render_context* c = ctx();
    if (c == nullptr) return;
    c->raster_key = (c->raster_key & ~uint64_t{3}) | 3;
    c->dirty |= 1u << vqd::kDirtyRaster;
}
void set_reversed_depth(uint8_t on) {
    if (vqd::render_context* c = ctx()) c->reversed_depth = on;
}
void set_shaders(int32_t vertex, int32_t pixel) {
    vqd::render_context* c = ctx();
    if (c == nullptr) return;
    // The pair packs the vertex handle in the low 16 bits and the pixel handle in the high 16, the
    // same packing that the mesh selectors and LuminanceState use.
    const uint32_t pair = ShadowShaderPair(vertex, pixel);
    c->vs_index = static_cast<uint16_t>(pair & 0xFFFF);
    c->ps_index = static_cast<uint16_t>(pair >> 16);
    // The whole-target triangles are laid out as the vertex stage's own format, not a mesh's left set.
    c->vertex_format = nullptr;
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader) | (1u << vqd::kDirtyVertexFormat);
}
// One triangle over the current target at depth z, in target pixels as the 2-D vertex stage takes them:
// twice the target's size, so that its long edge passes the far corner, with UVs 0-1 over the target.
void draw_screen_triangle(float z) {
    struct vertex {
        float x, y, z, u, v;
    };
    // On a 100 by 50 target the corners are (0,0), (0,100) and (200,0). The long edge then runs
    // exactly through (100,50), where both UVs are 1.
    const float w = CRenderTarget::GetCurrentWidth(), h = CRenderTarget::GetCurrentHeight();
    auto* v = static_cast<vertex*>(vqd::gs_begin_triangles(3, sizeof(vertex)));
    // With no room for the vertices the triangle is dropped and there is nothing to end.
    if (v == nullptr) return;
    v[0] = {0.0f, 0.0f, z, 0.0f, 0.0f};
    v[1] = {0.0f, 2.0f * h, z, 0.0f, 2.0f};
    v[2] = {2.0f * w, 0.0f, z, 2.0f, 0.0f};
    vqd::gs_end_triangles();
}

// Shader-set slots by name, looked up once.
struct shader_slots {
    int32_t rowPixel[24], rowRigid[24], rowSkinned[24];
    int32_t layerVertexNormal, layerVertexSkin, layerPixel;
    int32_t blurVertex, blurPixel4, blurPixel6, copyPixel, volumeVertex;
};

const shader_slots& slots() {
    // The static is filled at the first call and kept for the rest of the run, so the slot numbers
    // found at that moment are the ones used from then on.
    static const shader_slots table = [] {
        const auto vertex_slot = [](const char* name) { return ShaderSetFindSlot(1, name); };
        const auto pixel_slot = [](const char* name) { return ShaderSetFindSlot(2, name); };
        shader_slots t{};
        for (int r = 0; r < 24; ++r) {
            const int32_t skin = r % 3;
            t.rowPixel[r] = pixel_slot(kShadowShaderRows[r].pixel);
            t.rowRigid[r] = vertex_slot(kShadowShaderRows[r].rigid);
            t.rowSkinned[r] = vertex_slot(kShadowShaderRows[r].skinned[skin]);
        }
        t.layerVertexNormal = vertex_slot("vs_shadowmap_normal");
        t.layerVertexSkin = vertex_slot("vs_shadowmap_skin");
        t.layerPixel = pixel_slot("ps_shadowmap[fp32]");
        t.blurVertex = vertex_slot("vs_shadowmap_blur");
        t.blurPixel4 = pixel_slot("ps_shadowmap_blur_sd");
        t.blurPixel6 = pixel_slot("ps_shadowmap_blur");
        t.copyPixel = pixel_slot("ps_texture_reg24");
        t.volumeVertex = vertex_slot("vs_shadow_volume");
        return t;
    }();
    return table;
}

// Gives handle 0 when there is no shader set or the name lookup gave a negative slot, so callers
// need no check of their own.
int32_t vs_handle(int32_t slot) {
    return g_pShaderSet != nullptr && slot >= 0 ? g_pShaderSet->VertexShader(uint32_t(slot)) : 0;
}
int32_t ps_handle(int32_t slot) {
    return g_pShaderSet != nullptr && slot >= 0 ? g_pShaderSet->PixelShader(uint32_t(slot)) : 0;
}

// Stencil comparisons and operations as the render state takes them.
constexpr int32_t kStencilNotEqual = 6;
constexpr int32_t kStencilAlways = 8;
constexpr uint32_t kStencilKeep = 1;
constexpr uint32_t kStencilIncrement = 7;
constexpr uint32_t kStencilDecrement = 8;
constexpr uint32_t kVolumeDrawFlag = 13;
constexpr float kLayerCasterLimit = -30.0f;
constexpr float kVolumeCasterLimit = -64.0f;
constexpr float kVolumeCasterLimitWide = -1000.0f;

const StageShadowGroupOps& group_ops() { return g_StageShadowGroupOps; }
// Each callback in the stage's operation table may be absent. A group without a mesh count then
// counts as empty, and one without a draw flag as having no drawn meshes.
uint32_t group_meshes(void* g) { return group_ops().meshCount != nullptr ? group_ops().meshCount(g) : 0; }
bool mesh_drawn(void* g, uint32_t i) { return group_ops().meshDrawFlag != nullptr && group_ops().meshDrawFlag(g, i) != 0; }
void mesh_bounds(void* g, uint32_t i, float* centre, float* half) {
    // Both outputs are four floats and are zeroed first, so without the callback the box is a
    // point at the origin rather than leftover memory.
    std::memset(centre, 0, 16);
    std::memset(half, 0, 16);
    if (group_ops().meshBounds != nullptr) group_ops().meshBounds(g, i, centre, half);
}

// Distance squared from a point to the nearest point of an axis-aligned box.
float box_distance_sq(const float* p, const float* centre, const float* half) {
    // Only the part of each axis that sticks out beyond the box counts. A point 5 from the centre
    // along x of a box with half extent 2 gives 3 squared, 9; a point inside gives 0.
    float d = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float v = std::fabs(p[a] - centre[a]) - half[a];
        if (v > 0.0f) d += v * v;
    }
    return d;
}

// The screen-shadow target: 3 while the main pair ping-pongs, else the 3-D work target.
void select_screen_shadow_target() {
    // BeginFrame clears through this helper and BindScreenShadow draws through it, so both reach
    // the same target as long as the ping-pong flag does not change between them.
    const bool pingPong = g_pRenderTarget != nullptr && g_pRenderTarget->m_pingPong != 0;
    CRenderTarget::Select(pingPong ? kScreenShadowTarget : kRenderTargetWork3D);
}

}  // namespace shadow_map_impl
}  // namespace

void ShadowMapSetSize(int32_t size) { CShadowMap::SetSize(size); }

void ShadowBlurWeights(int32_t taps, float* weights) {
    // All eight weights are written whatever the tap count, so the caller's array must hold eight
    // floats; those beyond the taps are zero.
    taps = std::clamp(taps, 1, 8);
    float sum = 0.0f;
    for (int32_t k = 0; k < 8; ++k) {
        weights[k] = k < taps ? std::exp(-float(k * k) / (2.0f * shadow_map_impl::kBlurSigma * shadow_map_impl::kBlurSigma)) : 0.0f;
        // The kernel is symmetric: the centre is sampled once and each other weight on both sides,
        // hence the doubling. Dividing by this sum keeps the overall brightness. With 4 taps the
        // sum is about 6.986, so the centre weight is about 0.1431 and the outermost about 0.1425.
        sum += k == 0 ? weights[k] : 2.0f * weights[k];
    }
    for (int32_t k = 0; k < taps; ++k) weights[k] /= sum;
}

// ---- construction

CShadowMap::CShadowMap() {
    using namespace shadow_map_impl;
    vqd::gs_shadow_bounds_init(kShadowBoundSlots);
    m_query = vqd::gs_create_occlusion_query();
    // Layer depth is created, cleared and drawn with reversed depth off, while the rest of the
    // frame runs with it on. Every place that turns it off here has to turn it back on.
    set_reversed_depth(0);
    for (int32_t i = 0; i < 2; ++i) {
        m_fitters[i] = vqd::gs_shadow_fitter_create();
        m_depthBias[i][0] = kLayerDepthBias;
        m_depthBias[i][1] = kLayerSlopeBias;
    }
    CreateTextures();
    set_reversed_depth(1);
    // Takes clip space to texture space for row vectors: x from -1..1 becomes 0..1 and y is
    // flipped, so y = 1 becomes 0. Depth passes through unchanged.
    const float bias[16] = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    std::memcpy(m_textureBias, bias, sizeof bias);
    std::memset(m_cameraSphere, 0, sizeof m_cameraSphere);
    std::memset(m_layers, 0, sizeof m_layers);
    std::memset(m_receive, 0, sizeof m_receive);
    // Negative arguments ask for derived values. From 0.8 alone the strengths become 0.8 for s1,
    // s2 and t1, and 0.32 for t0.
    RebuildConstants(0.8f, -1.0f, -1.0f, -1.0f, -1.0f);
}

CShadowMap::~CShadowMap() {
    ReleaseTextures();
    for (vqd::gs_shadow_fitter*& f : m_fitters) {
        vqd::gs_shadow_fitter_destroy(f);
        f = nullptr;
    }
    vqd::gs_shadow_bounds_free();
    // The render side may still run the query this frame: it destroys it after the frame.
    if (m_query != nullptr) vqd::occlusion_query_release(m_query);
    m_query = nullptr;
}

void CShadowMap::Create() {
    // Any earlier map goes first, so its textures, fitters and the shared bounds store are
    // released before the new constructor sets up its own.
    Destroy();
    g_pShadowMap = new CShadowMap();
}

void CShadowMap::Destroy() {
    delete g_pShadowMap;
    g_pShadowMap = nullptr;
}

bool CShadowMap::Exists() { return g_pShadowMap != nullptr; }

void CShadowMap::SetRefresh(int32_t value) {
    if (g_pShadowMap != nullptr) g_pShadowMap->m_refresh = value;
}

int32_t CShadowMap::GetRefresh() { return g_pShadowMap != nullptr ? g_pShadowMap->m_refresh : 0; }

// Only records the size. The layer textures take it up the next time they are created, through the
// constructor or RebuildTextures.
void CShadowMap::SetSize(int32_t size) { ShadowMapWidth = ShadowMapHeight = size; }

void CShadowMap::CreateTextures() {
    using namespace shadow_map_impl;
    // A size of zero or less is raised to 1 so that a texture can still be asked for.
    const uint32_t w = uint32_t(std::max(ShadowMapWidth, 1)), h = uint32_t(std::max(ShadowMapHeight, 1));
    for (int32_t i = 0; i < 2; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "CShadowMap_m_depth_id_%d", i);
        m_layerDepth[i] = vqd::gs_create_depth_texture(w, h, 0, 0, name);
        // An id of -1 means there is no texture. BeginFrame, SetUpLayer and ReleaseTextures test
        // the sign, so a layer whose depth texture failed is passed over and the loop goes on with
        // the other one.
        m_layerTexture[i] = -1;
        if (m_layerDepth[i] < 0) {
            m_layerDepth[i] = -1;
            continue;
        }
        vqd::gs_set_texture_filter(m_layerDepth[i], 1);
        vqd::gs_set_texture_address(m_layerDepth[i], 0, 0, 0);
        char surfaceName[40], textureName[40];
        std::snprintf(surfaceName, sizeof surfaceName, "CShadowMap_p_depth_%d", i);
        std::snprintf(textureName, sizeof textureName, "CShadowMap_m_tex_id_%d", i);
        // The colour texture is created with a depth surface made from the layer's depth texture,
        // so drawing into the colour texture fills the depth that BindScreenShadow later samples.
        vqd::gs_depth_surface* surface = vqd::gs_create_depth_surface_for_texture(m_layerDepth[i], surfaceName);
        m_layerTexture[i] = vqd::gs_create_render_texture(w, h, surface, kDepthTextureFormat, 1, textureName);
        if (m_layerTexture[i] < 0) m_layerTexture[i] = -1;
        if (surface != nullptr) vqd::gs_depth_surface_release(surface);  // the attachment keeps it
    }
}

void CShadowMap::ReleaseTextures() {
    for (int32_t i = 0; i < 2; ++i) {
        if (m_layerTexture[i] >= 0) vqd::gs_release_texture(m_layerTexture[i]);
        if (m_layerDepth[i] >= 0) vqd::gs_release_texture(m_layerDepth[i]);
        // Resetting the ids makes a second call harmless and lets CreateTextures start afresh.
        m_layerTexture[i] = m_layerDepth[i] = -1;
    }
}

void CShadowMap::RebuildTextures() {
    CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return;
    // The new textures must be made with reversed depth off, just as in the constructor.
    shadow_map_impl::set_reversed_depth(0);
    s->ReleaseTextures();
    s->CreateTextures();
    shadow_map_impl::set_reversed_depth(1);
}

// ---- strengths

void CShadowMap::RebuildConstants(float s0, float s1, float t0, float s2, float t1) {
    // A negative value means "derive it". The order matters: t1 falls back on s1, which must
    // already have been resolved, and t0 is taken from s0 before s0 is clamped. With s0 = 2 and
    // the rest negative, t0 is 0.8 while s0, s1, s2 and t1 end at 1.
    if (s1 < 0.0f) s1 = s0;
    if (s2 < 0.0f) s2 = s0;
    if (t0 < 0.0f) t0 = 0.4f * s0;
    if (t1 < 0.0f) t1 = s1;
    const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    s0 = unit(s0), s1 = unit(s1), t0 = unit(t0), s2 = unit(s2), t1 = unit(t1);
    m_strength[0] = s0;
    m_strength[1] = s1;
    m_strength[2] = s2;
    // Each strength sits next to its complement, so a shader has both factors at hand. SetReceive
    // writes the first two rows to pixel registers 63 and 64 and the third to 65; a change made
    // here reaches them only when a slot next switches receiving on.
    const float rows[3][4] = {{s0, 1.0f - s0, t0, 1.0f - t0}, {s2, 1.0f - s2, 0.0f, 0.0f}, {s1, 1.0f - s1, t1, 1.0f - t1}};
    std::memcpy(m_constants, rows, sizeof rows);
}

void CShadowMap::SetStrength(float s0, float s1, float t0, float s2, float t1) {
    if (g_pShadowMap != nullptr) g_pShadowMap->RebuildConstants(s0, s1, t0, s2, t1);
}

void CShadowMap::SetTwoLayers(uint32_t flag) {
    // Stored as exactly 0 or 1, because the value is handed to ShadowShaderRowIndex as well as
    // tested. Shader handles already chosen stay as they are until ApplyState runs again.
    if (g_pShadowMap != nullptr) g_pShadowMap->m_twoLayers = flag != 0 ? 1 : 0;
}

void CShadowMap::SetMode(uint32_t mode) {
    // The mode decides what follows the resolve in EndScreenShadow: 0 leaves the image unblurred,
    // 2 makes a reduced copy and then blurs, and other values only blur.
    if (g_pShadowMap != nullptr) g_pShadowMap->m_mode = mode;
}

void CShadowMap::SetAuxFlag(uint32_t value) {
    if (g_pShadowMap != nullptr) g_pShadowMap->m_auxFlag = value;
}

uint32_t CShadowMap::GetMode() { return g_pShadowMap != nullptr ? g_pShadowMap->m_mode : 1u; }

uint32_t CShadowMap::GetAuxFlag() { return g_pShadowMap != nullptr ? g_pShadowMap->m_auxFlag : 1u; }

// ---- casters

void CShadowMap::AddCasterBounds(const float* centre, const float* halfExtents, uint32_t mask) {
    // The mask names the layers a box belongs to: SetUpLayer fits layer n with the bit 1 << n, so
    // 1 stands for layer 0 and 2 for layer 1.
    if (g_pShadowMap != nullptr) vqd::gs_shadow_add_box(centre, halfExtents, mask);
}

void CShadowMap::AddCasterBoundsOriented(const float* centre, const float* halfExtents, const float* rotation,
                                         uint32_t mask) {
    if (g_pShadowMap != nullptr) vqd::gs_shadow_add_oriented_box(centre, halfExtents, rotation, mask);
}

void CShadowMap::AddCasterBoundsOriented(const float (*bounds)[4], uint32_t mask) {
    // The three rows are centre, half extents and rotation, in that order.
    AddCasterBoundsOriented(bounds[0], bounds[1], bounds[2], mask);
}

void CShadowMap::AddUnitCaster(const float* position, uint32_t mask) {
    if (g_pShadowMap == nullptr) return;
    // The fourth component of the centre is the bounding radius; for half extents of 1 on each
    // axis that is the square root of 3.
    const float centre[4] = {position[0], position[1], position[2], std::sqrt(3.0f)};
    const float half[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    vqd::gs_shadow_add_box(centre, half, mask);
}

void CShadowMap::AddCasterBoundsIfSeen(const float* cr, const float* half, const float* rotation, uint32_t mask) {
    using namespace shadow_map_impl;
    if (g_pShadowMap == nullptr) return;
    // How far a shadow reaches sideways per unit of height.
    float k = 1.0f;
    if (const CActLightManager* lm = g_pLightManager) {
        const float* d = lm->shadowDirection;
        const float horizontal = std::sqrt(d[0] * d[0] + d[2] * d[2]);
        const float vertical = std::fabs(d[1]);
        // A light direction of (3, -1, 0) gives 3, and light at 45 degrees or steeper gives 1.
        // Level light has no vertical part, so it gets the cap of a million instead of a division
        // by zero.
        k = vertical > 0.0f ? std::max(1.0f, horizontal / vertical) : 1.0e6f;
        k = std::min(k, 1.0e6f);
    }
    vqd::render_context* c = ctx();
    float view[16];
    if (c != nullptr) std::memcpy(view, c->transform.view.m, sizeof view);
    else identity(view);
    // Camera position from the view matrix: -t times the transposed rotation.
    const float eye[3] = {-(view[12] * view[0] + view[13] * view[1] + view[14] * view[2]),
                          -(view[12] * view[4] + view[13] * view[5] + view[14] * view[6]),
                          -(view[12] * view[8] + view[13] * view[9] + view[14] * view[10])};
    // The camera in the box's frame (the inverse rotation), clamped to the box.
    float rows[3][4];
    QuaternionToRows(rotation, rows);
    const float rel[3] = {eye[0] - cr[0], eye[1] - cr[1], eye[2] - cr[2]};
    float dist2 = 0.0f;
    for (int a = 0; a < 3; ++a) {
        // Projecting onto the rotation's rows gives the camera's coordinates along the box's own
        // axes, where the nearest point of the box is a plain clamp per axis.
        const float local = rel[0] * rows[a][0] + rel[1] * rows[a][1] + rel[2] * rows[a][2];
        const float clamped = std::clamp(local, -half[a], half[a]);
        dist2 += (local - clamped) * (local - clamped);
    }
    // A box whose nearest point lies beyond the shadow radius around the camera is not registered
    // and so does not stretch the fit.
    if (dist2 > kShadowCameraRadius * kShadowCameraRadius) return;
    // The ground point under the box, with a radius that covers the shadow it can throw on y = 0.
    const float ground[3] = {cr[0], 0.0f, cr[2]};
    float g[3];
    // The ground point goes into view space, because both visibility tests below take a view-space
    // sphere.
    for (int j = 0; j < 3; ++j) g[j] = ground[0] * view[j] + ground[1] * view[4 + j] + ground[2] * view[8 + j] + view[12 + j];
    // The height is added to the box's radius and scaled by the light's slant: a centre 4 above
    // the ground with radius 1 and k = 2 gives 10.
    const float radius = (std::fabs(cr[1]) + cr[3]) * k;
    float depth = 0.0f;
    // Without a culling object this test is skipped and the occlusion test alone decides. What is
    // tested is the shadow's reach on the ground and not the caster itself, so a caster off screen
    // still counts if its shadow may be seen.
    if (g_pCullingFOV != nullptr && g_pCullingFOV->IsViewSphereVisible(&depth, g, radius) == 0) return;
    if (OcclusionTestSphere(g, radius) == 0) return;
    vqd::gs_shadow_add_oriented_box(cr, half, rotation, mask);
}

// ---- frame

void CShadowMap::CollectStageCasters() {
    CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return;
    // The frame's caster bounds start here, before the updates register them; the layer fits of the passes
    // read them after the render-target frame start.
    vqd::gs_shadow_bounds_clear();
    s->m_stageCasterCount[0] = s->m_stageCasterCount[1] = 0;
    if (g_StageShadowGroupList == nullptr) return;
    // The mission flag widens the volume list's limit to -1000. The layer list then gets no limit
    // of its own and runs with the one it finds, which the end of an earlier call leaves at
    // -FLT_MAX.
    const bool wide = IsMissionFlagBit29() != 0;
    bool reported = false;
    for (int32_t which = 0; which < 2; ++which) {
        void* const* list = g_StageShadowGroupList(which);
        // The limit is a global, set before the list is walked so that it is in force while the
        // prepare callbacks run.
        if (which == 0 && !wide) g_StageCasterDepthLimit = shadow_map_impl::kLayerCasterLimit;
        if (which == 1) g_StageCasterDepthLimit = wide ? shadow_map_impl::kVolumeCasterLimitWide : shadow_map_impl::kVolumeCasterLimit;
        for (uint32_t i = 0; list != nullptr && list[i] != nullptr; ++i) {
            uint32_t& count = s->m_stageCasterCount[which];
            if (count >= kShadowStageCasterLists) {
                // The lists hold 32 groups: the rest cast no shadow this frame.
                if (!reported) vqd::debug_printf_raw("shadow map: more than %u stage shadow groups, the rest left out\n", kShadowStageCasterLists);
                reported = true;
                // Leaves only the current list, so the second list is still collected when the
                // first one is full.
                break;
            }
            // List 0 feeds the depth layers through SetUpLayer and list 1 the stencil volumes of
            // DrawStageVolumes. Only the pointers are kept, so the groups must live until those
            // passes have run.
            s->m_stageCasters[which][count++] = list[i];
            auto prepare = which == 0 ? shadow_map_impl::group_ops().prepareLayers : shadow_map_impl::group_ops().prepareVolumes;
            if (prepare != nullptr) prepare(list[i]);
        }
    }
    // Puts the limit back to the lowest float, so code that reads it outside this collection is
    // not held to a shadow limit.
    g_StageCasterDepthLimit = -FLT_MAX;
}

void CShadowMap::BeginFrame() {
    using namespace shadow_map_impl;
    CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return;
    select_screen_shadow_target();
    CRenderTarget::ClearColour(0xFF00FFFF);
    set_reversed_depth(0);
    for (int32_t i = 0; i < 2; ++i) {
        // A layer without a texture is skipped, since there is nothing to bind and the clear would
        // hit whatever target was bound before.
        if (s->m_layerTexture[i] < 0) continue;
        vqd::gs_bind_render_target(s->m_layerTexture[i], 0);
        vqd::gs_clear(2, 0xFF000000);
    }
    set_reversed_depth(1);
}

void CShadowMap::SetReceive(uint32_t slot, int32_t on) {
    using namespace shadow_map_impl;
    // Repeated calls with the same value cost nothing. Code that needs the state written again
    // stores -1 first, which equals neither 0 nor 1.
    if (m_receive[slot] == on) return;
    m_receive[slot] = on;
    vqd::render_context* c = ctx();
    vqd::gs_reset_render_state();
    if (on == 0) {
        set_param_bit(kReceiveBit, false);
        return;
    }
    if (c != nullptr) {
        vqd::gs_write_ps_registers(c, 63, &m_constants[0][0], 2);
        vqd::gs_write_ps_registers(c, 65, &m_constants[2][0], 1);
        const float texel[4] = {1.0f / 8388608.0f, 1.0f / 8388608.0f, 0.0f, 0.0f};
        vqd::gs_write_vs_registers(c, 64, texel, 1);
    }
    set_param_bit(kReceiveBit, true);
    CRenderTarget::SetTextureFilter(kScreenShadowTarget, 0);
    // The image is bound from target 3, so it must have been resolved, and blurred if the mode
    // asks for it, before a receiving pass starts.
    SceneBindPixelTexture(kScreenShadowSlot, CRenderTarget::GetTextureId(kScreenShadowTarget));
    CRenderTarget::SetTextureFilter(kScreenShadowTarget, 1);
}

// Returns 1 when the pass is to be drawn and 0 when it is to be left out: a layer that could not
// be set up, or the second layer while it is switched off. Without a shadow map the answer is 1,
// so the scene passes still run.
int32_t CShadowMap::BeginPass(int32_t pass) {
    CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return 1;
    const uint32_t slot = shadow_map_impl::current_slot();
    switch (pass) {
        case 2:
            if (s->m_receive[slot] != 0) s->SetReceive(slot, 0);
            if (s->SetUpLayer(0) == 0) {
                // SetUpLayer has already changed matrices by the time its fit can fail, so the
                // layer is closed here before the pass is declined.
                s->EndLayer(0);
                return 0;
            }
            return 1;
        case 3:
            s->SetReceive(slot, 0);
            if (s->m_twoLayers == 0) return 0;
            if (s->SetUpLayer(1) == 0) {
                s->EndLayer(1);
                return 0;
            }
            return 1;
        case 4:
        // Passes 4 and 5 start alike; only pass 5 adds the stage volumes, in EndScreenShadow.
        case 5:
            s->SetReceive(slot, 0);
            s->BindScreenShadow();
            return 1;
        case 10:
        case 12:
            // Forces slot 0 through SetReceive's early return, so its registers and texture
            // binding are written anew even if it was already receiving.
            s->m_receive[0] = -1;
            s->SetReceive(slot, 1);
            return 1;
        default:
            s->SetReceive(slot, 0);
            return 1;
    }
}

void CShadowMap::EndPass(int32_t pass) {
    CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return;
    // Passes 2 and 3 stand for layers 0 and 1.
    if (pass == 2 || pass == 3) s->EndLayer(pass - 2);
    else if (pass == 4 || pass == 5) s->EndScreenShadow(pass);
}

int32_t CShadowMap::SetUpLayer(int32_t layer) {
    using namespace shadow_map_impl;
    vqd::gs_shadow_fitter* fitter = m_fitters[layer];
    if (fitter == nullptr) return 0;
    CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->CameraAt(1) : nullptr;
    float m[16];
    identity(m);
    vqd::gs_set_world_matrix(m);
    // The camera's own view comes first because the layer's view volume is taken from it; the
    // light's matrices replace it only after the fit.
    vqd::gs_set_view_matrix(camera != nullptr ? camera->m_view : m);
    static const float kDefaultLight[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    vqd::gs_shadow_set_light_direction(fitter, g_pLightManager != nullptr ? g_pLightManager->shadowDirection : kDefaultLight);
    // Stage casters belong to layer 0 alone. Their boxes must be registered before the fit below,
    // and the sphere is stored for DrawStageLayerCasters to cull against.
    if (layer == 0 && StageShadowOffSwitch == 0 && camera != nullptr) {
        const float* eye = camera->GetEye();
        m_cameraSphere[0] = eye[0];
        m_cameraSphere[1] = eye[1];
        m_cameraSphere[2] = eye[2];
        m_cameraSphere[3] = kShadowCameraRadius;
        // The stage's layer casters update themselves and register the meshes they will draw.
        for (uint32_t g = 0; g < m_stageCasterCount[0]; ++g) {
            void* group = m_stageCasters[0][g];
            if (group_ops().update != nullptr) group_ops().update(group);
            for (uint32_t i = 0, n = group_meshes(group); i < n; ++i) {
                if (!mesh_drawn(group, i)) continue;
                float centre[4], half[4];
                mesh_bounds(group, i, centre, half);
                vqd::gs_shadow_add_box(centre, half, 1);
            }
        }
    }
    if (camera != nullptr) {
        const float aspect = g_ScreenSizes.aspect > 0.0f ? g_ScreenSizes.aspect : 16.0f / 9.0f;
        // The far plane is the shadow radius, so the view volume ends where shadows do.
        vqd::gs_set_perspective_radians(camera->GetFov(), 1.0f, kShadowCameraRadius, aspect);
    } else {
        vqd::gs_set_projection_matrix(m);
    }
    vqd::gs_shadow_set_near_far(fitter, 0.1f, 1000.0f);
    // Must be taken before the light's matrices are loaded, while view_projection is still the
    // camera's. DrawStageLayerCasters tests casters against this volume.
    if (vqd::render_context* c = ctx()) vqd::gs_view_volume_from_matrix(&m_layers[layer], &c->transform.view_projection.m[0][0]);
    // With no usable fit the function leaves before binding the layer texture, and BeginPass
    // restores the state.
    if (vqd::gs_shadow_fit(fitter, 1u << layer) == 0) return 0;

    set_reversed_depth(0);
    if (m_layerTexture[layer] >= 0) vqd::gs_bind_render_target(m_layerTexture[layer], 0);
    vqd::gs_set_world_matrix(m);
    // From here on casters are transformed by the fitted light, and BindScreenShadow later uses
    // the same fitter's combined matrix to find these texels again.
    vqd::gs_set_view_matrix(&fitter->light_view[0][0]);
    vqd::gs_set_projection_matrix(&fitter->light_projection[0][0]);
    vqd::gs_set_blend_mode(0);
    vqd::gs_set_depth_mode(0);
    SceneSetMeshParam(0);
    set_solid_fill();
    SceneSetCullIndex(0);
    // Only depth matters in a layer, so colour writes are off until EndLayer turns them back on.
    set_colour_writes(0);
    // The constant and slope bias shift the stored depth, so that a surface does not shadow itself
    // through rounding and the map's limited resolution.
    vqd::gs_set_depth_bias(m_depthBias[layer][0], m_depthBias[layer][1]);
    // Stage casters go first and bind their own shaders; meshes that follow choose theirs from the
    // selector table filled below.
    if (layer == 0 && m_stageCasterCount[0] > 0) DrawStageLayerCasters();
    const shader_slots& t = slots();
    m_layerShaders[0] = vs_handle(t.layerVertexNormal);
    m_layerShaders[1] = vs_handle(t.layerVertexSkin);
    m_layerShaders[2] = ps_handle(t.layerPixel);
    // Meshes select their caster shaders from the shared selector table, whatever their light set.
    for (uint32_t set = 0; set < 8; ++set) {
        // Entry 0 is the rigid pair and entry 1 the skinned pair. Both use the same pixel shader,
        // and all eight light sets get the same values.
        g_MeshShadowSelectors.caster[set][0] = ShadowShaderPair(m_layerShaders[0], m_layerShaders[2]);
        g_MeshShadowSelectors.caster[set][1] = ShadowShaderPair(m_layerShaders[1], m_layerShaders[2]);
    }
    return 1;
}

void CShadowMap::EndLayer(int32_t layer) {
    using namespace shadow_map_impl;
    // Also runs after a SetUpLayer that gave up early, so each step has to be valid even when no
    // layer was bound.
    set_colour_writes(0xF);
    if (m_layerDepth[layer] >= 0) {
        vqd::gs_set_texture_filter(m_layerDepth[layer], 1);
        vqd::gs_set_texture_address(m_layerDepth[layer], 2, 2, 0);  // w as creation made it
    }
    vqd::gs_reset_raster_blend_state();
    vqd::gs_reset_color_and_lights();
    vqd::gs_reset_textures();
    vqd::gs_set_depth_bias(0.0f, 0.0f);
    vqd::gs_set_screen_rect(nullptr, 7);
    // The layers are the only scene draws with reversed depth off; the passes after them rely on
    // it being on again.
    set_reversed_depth(1);
    SceneSetCullFlip(0);
}

void CShadowMap::DrawStageLayerCasters() {
    using namespace shadow_map_impl;
    set_shaders(vs_handle(slots().volumeVertex), ps_handle(slots().layerPixel));
    static const float kDefaultLight[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    const float* light = g_pLightManager != nullptr ? g_pLightManager->shadowDirection : kDefaultLight;
    const float radiusSq = m_cameraSphere[3] * m_cameraSphere[3];
    for (uint32_t g = 0; g < m_stageCasterCount[0]; ++g) {
        void* group = m_stageCasters[0][g];
        for (uint32_t i = 0, n = group_meshes(group); i < n; ++i) {
            float box[8];
            mesh_bounds(group, i, box, box + 4);
            // Cheapest test first: meshes whose box lies wholly outside the camera's shadow sphere
            // are dropped before the volume tests.
            if (box_distance_sq(m_cameraSphere, box, box + 4) > radiusSq) continue;
            // A caster outside the layer still throws its shadow in when its box, swept along the light, meets it.
            const float sphere[4] = {box[0], box[1], box[2], std::sqrt(box[4] * box[4] + box[5] * box[5] + box[6] * box[6])};
            if (vqd::gs_view_volume_test_box(&m_layers[0], box) == 0 &&
                vqd::gs_view_volume_test_swept_sphere(&m_layers[0], sphere, light) == 0)
                continue;
            if (group_ops().drawRigid != nullptr) group_ops().drawRigid(group, i);
        }
    }
}

void CShadowMap::DrawStageVolumes() {
    using namespace shadow_map_impl;
    // All volume groups are updated before any state changes, so the early return below leaves the
    // render state untouched.
    for (uint32_t g = 0; g < m_stageCasterCount[1]; ++g)
        if (group_ops().update != nullptr) group_ops().update(m_stageCasters[1][g]);
    if (m_stageCasterCount[1] == 0) return;
    // Volumes count in the stencil where their back faces lie behind the scene and their front faces do not.
    vqd::gs_set_depth_mode(1);
    set_colour_writes(0);
    vqd::gs_set_stencil(kStencilAlways, kStencilAlways, 0);
    // The two face directions step the count in opposite ways where the depth test fails. A closed
    // volume wholly behind the surface cancels to zero and one wholly in front never counts, so a
    // value other than zero marks a surface inside a volume.
    vqd::gs_set_stencil_ops(kStencilKeep, kStencilDecrement, kStencilKeep, kStencilKeep, kStencilIncrement, kStencilKeep);
    set_shaders(vs_handle(slots().volumeVertex), int32_t(vqd::kBuiltinSimplePixelHandle));
    uint32_t drawn = 0;
    for (uint32_t g = 0; g < m_stageCasterCount[1]; ++g) {
        void* group = m_stageCasters[1][g];
        for (uint32_t i = 0, n = group_meshes(group); i < n; ++i) {
            if (!mesh_drawn(group, i)) continue;
            if (group_ops().drawMesh != nullptr) group_ops().drawMesh(group, i, kVolumeDrawFlag);
            ++drawn;
        }
    }
    // The darkening triangle and its query are issued only if at least one mesh was submitted.
    if (drawn > 0) {
        // Darken the screen shadow wherever a volume left a count.
        set_colour_writes(0x9);
        vqd::gs_set_stencil(kStencilNotEqual, INT_MAX, 0);
        vqd::gs_set_stencil_ops(kStencilKeep, kStencilKeep, kStencilKeep, kStencilKeep, kStencilKeep, kStencilKeep);
        vqd::gs_set_depth_mode(3);
        set_shaders(vqd::kSys2dVertexShader, int32_t(vqd::kBuiltinSimplePixelHandle));
        // The query brackets just the darkening triangle, so it counts the pixels the stencil lets
        // through, which GetCoverage turns into a percentage.
        if (m_query != nullptr) vqd::gs_occlusion_begin(m_query);
        draw_screen_triangle(1.1754944e-38f);
        if (m_query != nullptr) {
            vqd::gs_occlusion_end(m_query);
            // The newest answer the device has given: a few frames old.
            m_coveredPixels = vqd::occlusion_query_value(m_query);
        }
        ++m_volumeDraws;
    }
    // Reached whether or not a mesh was drawn, so the stencil state and the colour mask set above
    // do not leak into the resolve and the blur.
    vqd::gs_set_stencil(INT_MAX, INT_MAX, 0);
    set_colour_writes(0xF);
}

void CShadowMap::BindScreenShadow() {
    using namespace shadow_map_impl;
    for (int32_t i = 0; i < 2; ++i) {
        if (m_fitters[i] != nullptr) {
            float m[16];
            // World space goes through the light's clip space to texture coordinates in one
            // matrix. Layer 0 lands in user matrix 3 and layer 1 in user matrix 2, while their
            // depth textures go to pixel slots 14 and 15.
            mul44(&m_fitters[i]->light_view_projection[0][0], &m_textureBias[0][0], m);
            vqd::gs_set_user_matrix(uint32_t(3 - i), m);
        }
        if (m_layerDepth[i] >= 0) vqd::gs_set_texture_filter(m_layerDepth[i], 1);
        SceneBindPixelTexture(kLayerPixelSlot + uint32_t(i), m_layerDepth[i]);
        // With reversed depth off, 1 is the far end, so a lookup that falls on the border finds no
        // caster nearer than the receiver.
        vqd::gs_set_sampler_border_color(kLayerPixelSlot + uint32_t(i), 0xFFFFFFFF);
    }
    // Set before ApplyStateForSlot, which reads it to choose the mesh parameter. Only slot 0 is
    // marked here; workers get the value through SaveJobState and AttachJobState.
    m_screenShadowActive[0] = 1;
    ApplyStateForSlot(current_slot());
    select_screen_shadow_target();
}

void CShadowMap::EndScreenShadow(int32_t pass) {
    using namespace shadow_map_impl;
    m_screenShadowActive[0] = 0;
    SceneSetMeshParam(0);
    // The volumes are drawn before the resolve, so the darkening they add is part of the image
    // that gets blurred.
    if (pass == 5) DrawStageVolumes();
    CRenderTarget::ResolveTo(kScreenShadowTarget);
    if (m_mode == 0) return;
    if (m_mode == 2) {
        // The copy must be taken before Blur, which overwrites target 3 and reads this target as a
        // second texture in mode 2.
        CRenderTarget::Select(kReducedTarget);
        CRenderTarget::SetTexture(kScreenShadowTarget, 0);
        SceneBindPixelTexture(0, CRenderTarget::GetTextureId(kScreenShadowTarget));
        set_shaders(vqd::kSys2dVertexShader, ps_handle(slots().copyPixel));
        CRenderTarget::DrawFullPlain(0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    }
    Blur();
}

void CShadowMap::Blur() {
    using namespace shadow_map_impl;
    vqd::render_context* c = ctx();
    const float height = std::max(g_RenderTargetWindowSize[1], 600.0f);
    // The tap count follows the window height: 600 gives 4 taps, while 720 and 1080 give 6. It
    // selects the pixel shader below as well as the weights.
    const int32_t taps = height < 720.0f ? 4 : 6;
    float weights[8];
    ShadowBlurWeights(taps, weights);
    m_lastBlurTaps = taps;
    std::memcpy(m_lastBlurWeights, weights, sizeof weights);
    // Eight weights fill two registers, 208 and 209; with 4 taps the second one is all zero.
    if (c != nullptr) vqd::gs_write_ps_registers(c, 208, weights, 2);
    const shader_slots& t = slots();
    set_shaders(vs_handle(t.blurVertex), ps_handle(taps == 4 ? t.blurPixel4 : t.blurPixel6));
    // The spread: the stage's shadow albedo (1 when it has none), unless an effect has registered its own
    // value, the newest of which is in force while it stays registered.
    float spread = 1.0f;
    // A stage albedo of 0 means that none is set, so the spread stays at 1.
    if (g_pLightManager != nullptr && g_pLightManager->stageShadowAlbedo != 0.0f) spread = g_pLightManager->stageShadowAlbedo;
    if (g_pShaderSet != nullptr) spread = g_pShaderSet->ShadowmapBlur(spread);
    if (m_mode == 2) {
        SceneBindPixelTexture(1, CRenderTarget::GetTextureId(kReducedTarget));
        // In mode 2 the receive bit is borrowed for the blur draws; it is cleared at the end in
        // every mode, so later draws do not inherit it.
        set_param_bit(kReceiveBit, true);
    }
    // Sizes are raised to at least 1, so a target that reports 0 does not cause a division by zero
    // below.
    const float w3 = std::max(CRenderTarget::GetWidth(kScreenShadowTarget), 1.0f);
    const float h3 = std::max(CRenderTarget::GetHeight(kScreenShadowTarget), 1.0f);
    const float w17 = std::max(CRenderTarget::GetWidth(kReducedTarget), 1.0f);
    const float h17 = std::max(CRenderTarget::GetHeight(kReducedTarget), 1.0f);
    // The first pair is the step between taps: on a target 1920 wide, spread 1 steps 1/1920, one
    // texel, and spread 2 steps two. The second pair is the texel size of the reduced target.
    const float horizontal[4] = {spread / w3, 0.0f, 1.0f / w17, 1.0f / h17};
    const float vertical[4] = {0.0f, spread / h3, 1.0f / w17, 1.0f / h17};
    if (c != nullptr) vqd::gs_write_vs_registers(c, 224, horizontal, 1);
    // The first pass reads target 3 and writes target 4, the second goes back from 4 to 3. A
    // target is thus never read while it is written, and the result ends where SetReceive binds it
    // from.
    CRenderTarget::Select(kBlurTarget);
    SceneBindPixelTexture(0, CRenderTarget::GetTextureId(kScreenShadowTarget));
    CRenderTarget::DrawFull(0xFFFFFFFFu);
    // Both passes share one register, so the vertical step may be written only after the
    // horizontal draw has been issued.
    if (c != nullptr) vqd::gs_write_vs_registers(c, 224, vertical, 1);
    CRenderTarget::Select(kScreenShadowTarget);
    SceneBindPixelTexture(0, CRenderTarget::GetTextureId(kBlurTarget));
    CRenderTarget::DrawFull(0xFFFFFFFFu);
    set_param_bit(kReceiveBit, false);
    CRenderTarget::SetTextureFilter(kScreenShadowTarget, 1);
    CRenderTarget::SetTextureFilter(kBlurTarget, 1);
}

// ---- receivers

void CShadowMap::ApplyStateForSlot(uint32_t slot) {
    using namespace shadow_map_impl;
    vqd::render_context* c = ctx();
    if (m_projectorTexture != 0) {
        m_projectorOn = 1;
        vqd::gs_set_user_matrix(1, &m_projectorMatrix[0][0]);
        // The stored number is the texture id plus one. Zero can then mean "no projector" while
        // texture id 0 stays usable.
        SceneBindPixelTexture(kProjectorPixelSlot, m_projectorTexture - 1);
    } else {
        m_projectorOn = 0;
    }
    const int32_t variant = m_receiverVariant[slot], skin = m_skinVariant[slot];
    int32_t flag = 0;
    // Values outside the table, such as the INT_MAX that AttachJobState stores, leave the slot's
    // earlier handles alone and give flag 0.
    if (variant >= 0 && variant <= 1 && skin >= 0 && skin <= 2) {
        const int32_t row = ShadowShaderRowIndex(m_twoLayers, variant, m_projectorOn, skin);
        const shader_slots& t = slots();
        m_pixelShader[slot] = ps_handle(t.rowPixel[row]);
        m_vertexShaders[slot][0] = vs_handle(t.rowRigid[row]);
        m_vertexShaders[slot][1] = vs_handle(t.rowSkinned[row]);
        flag = kShadowShaderRows[row].flag;
    }
    if (c != nullptr) {
        const float scale = 1.0f / (kShadowCameraRadius * m_blurScale);
        const float reg[4] = {scale, scale, 0.0f, 0.0f};
        // Blur writes the same vertex register with its step sizes, so a value set here does not
        // survive it; receiver state has to be applied again before later draws that depend on it.
        vqd::gs_write_vs_registers(c, 224, reg, 1);
    }
    // The mesh parameter is touched only while this slot is drawing the screen shadow, so changing
    // a variant in another pass leaves it alone.
    if (m_screenShadowActive[slot] != 0) SceneSetMeshParam(flag == 1 ? 7u : 0u);
}

void CShadowMap::ApplyState() {
    if (g_pShadowMap != nullptr) g_pShadowMap->ApplyStateForSlot(shadow_map_impl::current_slot());
}

void CShadowMap::UseVariant(uint8_t mode) {
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    const uint32_t set = s.light_set % vqd::kGsLightSets;
    const bool changed = s.shadow_mode[set] != mode || s.shadow_sub[set] != 0;
    if (changed) vqd::gs_mesh_shadow_state(mode, 0);
    // The choice is held twice, per light set in the render state and per slot in the map.
    // SetVariant is called in its own statement so that it runs even when the first copy has
    // already changed; inside the condition it would be skipped.
    const bool mapChanged = SetVariant(mode, 0);
    if (changed || mapChanged) ApplyState();
}

bool CShadowMap::SetVariant(int32_t receiver, int32_t skin) {
    CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return false;
    const uint32_t slot = shadow_map_impl::current_slot();
    // True tells the caller that the slot's shaders are out of date. This function does not look
    // them up itself; ApplyState has to follow.
    if (s->m_receiverVariant[slot] == receiver && s->m_skinVariant[slot] == skin) return false;
    s->m_receiverVariant[slot] = receiver;
    s->m_skinVariant[slot] = skin;
    return true;
}

void CShadowMap::ApplyDepthState() {
    // Binds the rigid caster pair for the layers. The handles come from the last SetUpLayer that
    // succeeded.
    if (g_pShadowMap != nullptr) shadow_map_impl::set_shaders(g_pShadowMap->m_layerShaders[0], g_pShadowMap->m_layerShaders[2]);
}

uint32_t CShadowMap::LuminanceState(int32_t skinned) {
    const CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return 0;
    const uint32_t slot = shadow_map_impl::current_slot();
    // Returns the handles that the last ApplyStateForSlot stored for this slot, packed like the
    // mesh selectors, and 0 when there is no map.
    return ShadowShaderPair(s->m_vertexShaders[slot][skinned != 0 ? 1 : 0], s->m_pixelShader[slot]);
}

void CShadowMap::SetProjector(int32_t texture, const float* position, float size) {
    CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return;
    s->m_projectorTexture = texture;
    // With a null position or a size of zero the texture still changes but the earlier matrix is
    // kept, and no division by zero takes place.
    if (texture != 0 && position != nullptr && size != 0.0f) {
        const float d = 2.0f / size;
        float(&m)[4][4] = s->m_projectorMatrix;
        std::memset(m, 0, sizeof m);
        m[0][0] = d;
        // The projection looks straight down: u follows x, v follows negative z, and height
        // becomes depth. With size 4, d is 0.5, so a point 1 to the right of the position gives u
        // = 1 and one 1 to the left gives u = 0; the texture spans half of size.
        m[2][1] = -d;
        m[1][2] = d;
        m[3][0] = -d * position[0] + 0.5f;
        m[3][1] = d * position[2] + 0.5f;
        m[3][2] = -d * position[1];
        m[3][3] = 1.0f;
    }
    // Whether there is a projector is part of the shader row, so the calling slot's handles must
    // be looked up again. Other slots pick up the change at their own next ApplyState.
    ApplyState();
}

int32_t CShadowMap::ClassifyScreenSize(const float* pr, const float* world) {
    using namespace shadow_map_impl;
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->CameraAt(1) : nullptr;
    const vqd::render_context* c = ctx();
    float view[16], proj[16];
    // The second camera's matrices are preferred over those in the context, because the context
    // may hold the light's matrices while a layer is being drawn.
    if (camera != nullptr) {
        std::memcpy(view, camera->m_view, sizeof view);
        std::memcpy(proj, camera->m_projection, sizeof proj);
    } else if (c != nullptr) {
        std::memcpy(view, c->transform.view.m, sizeof view);
        std::memcpy(proj, c->transform.projection.m, sizeof proj);
    } else {
        identity(view);
        identity(proj);
    }
    float w[3], v[3];
    for (int j = 0; j < 3; ++j) w[j] = pr[0] * world[j] + pr[1] * world[4 + j] + pr[2] * world[8 + j] + world[12 + j];
    for (int j = 0; j < 3; ++j) v[j] = w[0] * view[j] + w[1] * view[4 + j] + w[2] * view[8 + j] + view[12 + j];
    if (!(v[2] < 0.0f)) return 2;  // on or behind the eye (view space looks along -z)
    // The fourth component is the radius; zero or a negative value counts as 1. It is used as
    // given, so a scale in the world matrix does not enlarge it.
    const float radius = pr[3] > 0.0f ? pr[3] : 1.0f;
    // The radius as a share of half the screen height. With radius 1 and a projection scale of 1,
    // an object 8 away gives 0.125 and is class 1, while one 2 away gives 0.5 and is class 2.
    const float projected = radius * proj[5] / -v[2];
    return projected < 0.25f ? 1 : 2;
}

float CShadowMap::GetCoverage() {
    CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return 0.0f;
    const float area = g_ScreenSizes.renderSize[0] * g_ScreenSizes.renderSize[1];
    // Percentage of the render area that the volumes shadowed: 207360 pixels of 1920 by 1080 give
    // 10. An area of zero gives 0 instead of a division by zero.
    return area > 0.0f ? 100.0f / area * float(s->m_coveredPixels) : 0.0f;
}

int32_t CShadowMap::SaveJobState() {
    // Always reads slot 0, where BindScreenShadow sets the flag. The result is the word that
    // AttachJobState expects on the worker.
    return g_pShadowMap != nullptr ? int32_t(g_pShadowMap->m_screenShadowActive[0]) : 0;
}

void CShadowMap::SaveSlotRows(uint32_t slot, SlotRows* out) const {
    // A slot out of range leaves the output untouched, so the caller must not use it as if it had
    // been filled.
    if (slot >= kShadowMapSlots) return;
    out->receive = m_receive[slot];
    out->receiverVariant = m_receiverVariant[slot];
    out->skinVariant = m_skinVariant[slot];
    out->pixelShader = m_pixelShader[slot];
    std::memcpy(out->vertexShaders, m_vertexShaders[slot], sizeof out->vertexShaders);
    out->screenShadowActive = m_screenShadowActive[slot];
}

void CShadowMap::RestoreSlotRows(uint32_t slot, const SlotRows& rows) {
    // Restores only the map's own record. Registers, textures and shaders in the render context
    // are not written, so the caller must see that they match the restored rows.
    if (slot >= kShadowMapSlots) return;
    m_receive[slot] = rows.receive;
    m_receiverVariant[slot] = rows.receiverVariant;
    m_skinVariant[slot] = rows.skinVariant;
    m_pixelShader[slot] = rows.pixelShader;
    std::memcpy(m_vertexShaders[slot], rows.vertexShaders, sizeof rows.vertexShaders);
    m_screenShadowActive[slot] = rows.screenShadowActive;
}

void CShadowMap::AttachJobState(int32_t word) {
    CShadowMap* s = g_pShadowMap;
    if (s == nullptr) return;
    const uint32_t slot = shadow_map_impl::current_slot();
    // Copies the flag into the worker's own slot, so its ApplyState chooses the mesh parameter as
    // the thread that started the job would.
    s->m_screenShadowActive[slot] = uint32_t(word);
    // Matches neither on nor off, so the worker's first SetReceive writes its state in full
    // instead of trusting what an earlier job left in the slot.
    s->m_receive[slot] = -1;
    // Outside the shader table: the worker's first caller chooses its variants before ApplyState.
    s->m_receiverVariant[slot] = INT_MAX;
}
