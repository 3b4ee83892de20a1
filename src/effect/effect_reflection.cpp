/*
 * Draws reflections on stage floors and water pool surfaces through a single manager. Two request
 * bits, one for the stage and one for the surfaces, keep the manager alive; when one side lets go,
 * it is released only if the other bit is clear. The look comes from the front record of a linked
 * list that timeline players join, or from the stage's default record when the list is empty.
 * IsActive keeps the ripple rate in step with that record. RunPass tests the surfaces for
 * visibility, copies the scene colour, uploads the constants, then draws the floors and after them
 * the surfaces.
 */
#include "src/effect/effect_reflection.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_model_sections.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_screen_bounds.h"
#include "src/light_manager/light_manager.h"
#include "src/render_target/render_target.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/effect_update.h"
#include "src/stage/water_map.h"
#include "src/stage_parts/stage_parts_mesh.h"

const ReflectionParam kReflectionParamBuiltIn = {
    2, 0,
    {1.0f, 0.3f, 0.25f, 1.5f, 4.0f, 0.0f, 0.5f, 6.0f, 1.0f, 4.0f, 0.0f, 0.4f, 5.0f, 0.5f, 0.6f, 0.5f, 1.0f, 4.0f, 0.4f,
     0.5f, 0.5f, 0.0f, 0.6f},
    0, 0, {0.0f, 1.0f, 0.0f}};

namespace {
namespace effect_reflection {

constexpr const char* kShaders[3] = {"fx_reflection", "fx_reflection_pool", "fx_reflection_sky"};

// This record and the two lists below are built on first use, so they exist for any caller
// whatever the order of static initialisation.
ReflectionParam& CurrentDefault() {
    static ReflectionParam record = kReflectionParamBuiltIn;
    return record;
}
EffectList<ReflectionParamLink>& Params() {
    static EffectList<ReflectionParamLink> head;
    return head;
}
EffectList<ReflectionSurface>& Surfaces() {
    static EffectList<ReflectionSurface> head;
    return head;
}

// A field of 0 gives 0 instead of infinity, so an unset size or an empty range puts no infinite
// value into the constants.
float Inverse(float v) { return v != 0.0f ? 1.0f / v : 0.0f; }

void Normalise(float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, which avoids dividing by 0.
    if (l > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= l;
}

// Setting a rate refills the ring with ripples of random position and age: the rate is set again only when
// the current record changes it, so the ripples of a steady record live out their lives.
void SetRippleRate(EffectReflection* m, const ReflectionParam& w) {
    if (m->rippleMap == nullptr) return;
    // This has to stay the same formula as in Init, because the test below compares exact floats;
    // a rounding difference would refill the ring for no reason. With F(2) 2 and F(19) 3 the rate
    // is 2 * 2 * 3 / 60 = 0.2.
    const float rate = w.F(2) * w.F(2) * w.F(19) / 60.0f;
    if (rate != m->rippleMap->Ring().SpawnRate()) m->rippleMap->SetRippleRate(rate);
}

// A directional light of the stage's set: colour bytes / 255 and intensity.
void StageLight(int32_t light, float* colour, float* direction, float* intensity) {
    // Without a light manager the caller gets a black light of intensity 0 pointing straight up,
    // which adds nothing in ComputeLight.
    colour[0] = colour[1] = colour[2] = 0.0f;
    direction[0] = direction[2] = 0.0f, direction[1] = 1.0f;
    *intensity = 0.0f;
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    const uint32_t packed = lights->GetDirLightColor(1, light);
    uint8_t bytes[4];
    std::memcpy(bytes, &packed, 4);
    for (int i = 0; i < 3; ++i) colour[i] = float(bytes[i]) / 255.0f;
    float second[4];
    lights->GetDirLightDir(1, light, direction, second);
    *intensity = lights->GetDirLightIntensity(1, light);
}

// The backend's textured 2-D vertex stage with a pixel program of the shader set.
void TexturedTwoDWith(const char* pixelProgram) {
    vqd::render_context* c = vqd::gs_current_render_context();
    const int32_t ps = effect_draw::FindPixelSlot(pixelProgram);
    if (c == nullptr) return;
    // The indices are written straight into the context, so both dirty bits must be raised for the
    // change to be noticed. If the pixel program is not found, the context keeps the pixel shader
    // it had.
    c->vs_index = vqd::kSys2dVertexShader;
    if (ps >= 0 && g_pShaderSet != nullptr) c->ps_index = uint16_t(g_pShaderSet->PixelShader(uint32_t(ps)));
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
}

// The size of this struct is the vertex stride given to gs_begin_quads, so the fields must keep
// their order and have no padding.
struct Vertex2D {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

}  // namespace effect_reflection
}  // namespace

// ---- records

void ReflectionParam::Upgrade(ReflectionParam* r) {
    // Versions other than 0 and 1 pass through unchanged. Only the y part of the light direction
    // is set here; x and z do not matter, because ComputeLight ignores the direction while
    // fixedLight is 0.
    if (r == nullptr) return;
    if (r->version == 0) r->stageReflection = 0;
    if (r->version == 0 || r->version == 1) {
        r->fixedLight = 0;
        r->lightDirection[1] = 1.0f;
        r->version = 2;
    }
}

void ReflectionParam::CopyUpgraded(ReflectionParam* destination, const ReflectionParam& source) {
    if (destination == nullptr) return;
    *destination = source;
    Upgrade(destination);
}

// Stage data is big-endian, so all 30 words are swapped, whole numbers and floats alike. On false,
// out is untouched, and bytes beyond the record are ignored.
bool ReadReflectionParamFromData(ReflectionParam* out, const void* data, size_t size) {
    if (out == nullptr || data == nullptr || size < kReflectionParamBytes) return false;
    uint32_t words[30];
    std::memcpy(words, data, sizeof words);
    for (uint32_t& w : words) w = __builtin_bswap32(w);
    std::memcpy(out, words, sizeof words);
    if (out->version == 0) out->stageReflection = 0;
    if (out->version == 0 || out->version == 1) {
        out->fixedLight = 0;
        out->lightDirection[0] = 0.0f, out->lightDirection[1] = 1.0f, out->lightDirection[2] = 0.0f;
        out->version = 2;
    }
    return true;
}

// The destination is filled in either case, but the return value is null when the default record
// is in force. A returned pointer refers to the record inside its link, so it lasts only as long
// as that link's owner.
const ReflectionParam* GetCurrentReflectionParam(ReflectionParam* destination) {
    ReflectionParamLink* front = effect_reflection::Params().next_owner();
    const ReflectionParam& current = front != nullptr ? front->param : effect_reflection::CurrentDefault();
    if (destination != nullptr) *destination = current;
    return front != nullptr ? &front->param : nullptr;
}

const ReflectionParam& CurrentDefaultReflectionParam() { return effect_reflection::CurrentDefault(); }

// Unlinking first lets a record that is already listed move to the front. The front record is the
// current one, so when it leaves, the one linked before it takes over again.
void LinkReflectionParam(ReflectionParamLink* record) {
    if (record == nullptr) return;
    record->link.unlink();
    record->link.insert_after(effect_reflection::Params());
}

void SetReflectionParamFromData(const void* block, size_t size) {
    ReflectionParam record = kReflectionParamBuiltIn;
    // A block too short for the record is taken as no block: the built-in look, no floor reflection.
    if (block != nullptr && !ReadReflectionParamFromData(&record, block, size)) record = kReflectionParamBuiltIn;
    // The default must be stored before the request below, because making the manager runs Init,
    // which reads the current record for its ripple settings.
    effect_reflection::CurrentDefault() = record;
    // The stage's water pools start before its records are applied, so a manager may already stand for
    // them: the stage's floor request is added to it, or the pools' leaving would take the floors along.
    if (record.stageReflection != 0) RequestStageReflection();
}

// The stage lets go of its request; the manager goes only when no water pool still asks for it.
void ReleaseStageReflection() {
    // The flag is read from the default record, so this has to run before the next stage's record
    // replaces it; otherwise the stage's request bit could stay set.
    if (effect_reflection::CurrentDefault().stageReflection == 0) return;
    if (EffectReflection* m = EffectReflection::GetInstance()) {
        m->requests &= ~kReflectionRequestStage;
        if ((m->requests & kReflectionRequestSurfaces) == 0) m->Release();
    }
}

void RequestStageReflection() {
    if (EffectReflection* m = EffectReflection::GetInstance())
        m->requests |= kReflectionRequestStage;
    else
        EffectReflection::Create(kReflectionRequestStage);
}

void RequestReflectionSurfaces() {
    if (EffectReflection* m = EffectReflection::GetInstance())
        m->requests |= kReflectionRequestSurfaces;
    else
        EffectReflection::Create(kReflectionRequestSurfaces);
}

void DestroyReflection() {
    // This releases the manager whatever requests are still set.
    if (EffectReflection* m = EffectReflection::GetInstance()) m->Release();
}

// ---- surfaces

ReflectionSurface* ReflectionSurface::First() { return effect_reflection::Surfaces().next_owner(); }

// Registering a surface again moves it to the front of the list, and a null matrix keeps its
// earlier world matrix. The model is used in each pass, so it must outlive the registration.
void ReflectionSurface::Register(ReflectionSurface* surface, IStagePartMesh* model, const float (*matrix)[4]) {
    if (surface == nullptr) return;
    surface->model = model;
    if (matrix != nullptr) std::memcpy(surface->world, matrix, sizeof surface->world);
    surface->link.unlink();
    surface->link.insert_after(effect_reflection::Surfaces());
    RequestReflectionSurfaces();
}

ReflectionSurface::~ReflectionSurface() {
    // The state is noted before unlinking, because a surface that was never registered must not
    // end the pools' request. Only the last listed surface to go does that.
    const bool wasListed = link.is_linked();
    link.unlink();
    if (!wasListed || effect_reflection::Surfaces().next_owner() != nullptr) return;
    if (EffectReflection* m = EffectReflection::GetInstance()) m->ReleaseSurfaces();
}

// Relies on RunPass for the constants, the render state and the other texture slots; only slot 5,
// the shader pair and the world matrix are set here.
void ReflectionSurface::Draw() {
    vqd::cgs_model* m = model != nullptr ? model->Model() : nullptr;
    if (m == nullptr || m->parts == nullptr) return;
    // The model keeps texture handles; a slot takes the texture id, one below its handle (handle 0: none).
    if (m->texture_handles != nullptr && m->texture_count > 0)
        effect_draw::SetTexture(5, int32_t(m->texture_handles[0]) - 1);
    effect_draw::SetShaderPair("fx_reflection_waterpool");
    vqd::gs_set_world_matrix(&world[0][0]);
    for (uint32_t p = 0; p < m->part_count; ++p) EffectDrawPartSections(m, m->parts[p], nullptr);
}

// ---- floor chunks

void DrawVisibleStageChunks(const StageChunkPart& part) {
    if (part.visibility == nullptr || part.drawChunk == nullptr) return;
    // With 40 chunks and only chunk 35 visible, the first 32 are skipped at once. The last 8
    // contain a set flag, so from 32 on the walk goes one at a time. The checks on the remaining
    // count keep the run tests from reading past the flags.
    uint32_t i = 0;
    const uint32_t n = part.chunkCount;
    while (i < n) {
        // Whole runs of cleared flags are skipped 32 and 8 at a time.
        if (n - i >= 32) {
            bool any = false;
            for (uint32_t k = 0; k < 32 && !any; ++k) any = part.visibility[i + k] != 0;
            if (!any) {
                i += 32;
                continue;
            }
        }
        if (n - i >= 8) {
            bool any = false;
            for (uint32_t k = 0; k < 8 && !any; ++k) any = part.visibility[i + k] != 0;
            if (!any) {
                i += 8;
                continue;
            }
        }
        if (part.visibility[i] != 0) part.drawChunk(part, i);
        ++i;
    }
}

// ---- manager

EffectReflection::EffectReflection() = default;

// Either map may be null here, since Create also deletes a manager whose Init stopped halfway.
EffectReflection::~EffectReflection() {
    if (rippleMap != nullptr) rippleMap->Release();
    if (secondMap != nullptr) secondMap->Release();
    rippleMap = nullptr;
    secondMap = nullptr;
    drawLink.unlink();
    m_registration.unlink();
}

int32_t EffectReflection::Setup() {
    MoveEffectUpdaterToGroup(this, kReflectionDrawGroup, &drawLink);
    return 1;
}

// Only the ripple rate follows a change of record. Lifetime, growth and scale keep the values Init
// took from the record current at that time.
int32_t EffectReflection::IsActive() {
    ReflectionParam w;
    GetCurrentReflectionParam(&w);
    effect_reflection::SetRippleRate(this, w);
    return 1;
}

bool EffectReflection::Init() {
    ReflectionParam w;
    GetCurrentReflectionParam(&w);
    // The seven fields of a water-map record in order: seed, variant, scale, ripple count, two values, kind.
    const WaterMapParams ripple{0, 0, w.F(22), 64, w.F(23), w.F(24), 3};
    rippleMap = CreateWaterRippleMapRender(ripple);
    if (rippleMap == nullptr) return false;
    WaterRippleRing& ring = rippleMap->Ring();
    // The ring counts in frames at 60 a second. With F(20) 0.4 and F(21) 0.5 a ripple lives 24
    // frames and grows 0.0104 a frame, reaching 0.25, half of F(21). A lifetime of 0 gives no
    // growth, which avoids a division by 0.
    ring.SetRippleLifetime(w.F(20) * 60.0f);
    ring.SetRippleGrowth(w.F(20) != 0.0f ? w.F(21) / w.F(20) * 0.5f / 60.0f : 0.0f);
    ring.SetRippleRate(w.F(2) * w.F(2) * w.F(19) / 60.0f);
    ring.SetRippleScale(effect_reflection::Inverse(w.F(2)));
    const WaterMapParams second{0, 1, 1.0f, 0, 0.0f, 1.0f, 1};
    secondMap = GetWaterMap(second);
    if (secondMap == nullptr) return false;
    return RegisterEffectUpdater(this, kReflectionUpdateGroup) != 0;
}

EffectReflection* EffectReflection::Create(int32_t requestBits) {
    // The request bits are not added to an existing manager, so callers set their own bit on it
    // first and come here only when there is none.
    if (EffectReflection* existing = GetInstance()) return existing;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* m = new (std::nothrow) EffectReflection();
    if (m != nullptr) {
        SetInstance(m);
        if (m->Init()) {
            m->requests = requestBits;
        } else {
            // Init may fail after making one or both maps; the destructor releases whatever it had
            // obtained.
            delete m;
            m = nullptr;
        }
    }
    vqd::heap_pop_category();
    return m;
}

void EffectReflection::ReleaseSurfaces() {
    requests &= ~kReflectionRequestSurfaces;
    if ((requests & kReflectionRequestStage) == 0) Release();
}

// Gives a view-space direction with F(11) in its fourth value, and a colour scaled by F(10). With
// fixedLight set, they are the record's own direction and light 0's colour; otherwise the
// direction is world up and the colour is a sum over two stage lights.
void EffectReflection::ComputeLight(const ReflectionParam& w, const float (*view)[4], float* direction,
                                    float* colour) {
    float world[3] = {0.0f, 1.0f, 0.0f};
    colour[0] = colour[1] = colour[2] = colour[3] = 0.0f;
    float c[3], d[4], intensity;
    if (w.fixedLight != 0) {
        for (int i = 0; i < 3; ++i) world[i] = w.lightDirection[i];
        effect_reflection::StageLight(0, c, d, &intensity);
        for (int i = 0; i < 3; ++i) colour[i] = c[i] * w.F(10) * intensity;
    } else {
        for (int light = 0; light < 2; ++light) {
            effect_reflection::StageLight(light, c, d, &intensity);
            // Each light is weighted by how steeply it shines down: one with a y direction of -0.5
            // adds half its colour, and a level or upward one adds nothing.
            const float down = -d[1];
            if (down <= 0.0f) continue;
            for (int i = 0; i < 3; ++i) colour[i] += c[i] * w.F(10) * intensity * down;
        }
    }
    for (int i = 0; i < 3; ++i) direction[i] = world[0] * view[0][i] + world[1] * view[1][i] + world[2] * view[2][i];
    effect_reflection::Normalise(direction);
    // Set after normalising, which works on the first three values only.
    direction[3] = w.F(11);
}

void EffectReflection::CopySceneColor() {
    // The pass draws into the current target and needs its colours as a texture too, so they are
    // copied to a second target. The current one is remembered both as the source and to be
    // selected again at the end.
    const int32_t remembered = CRenderTarget::GetCurrent();
    CRenderTarget::Select(kReflectionCopyTarget);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(0);
    const int32_t texture = CRenderTarget::GetTextureId(remembered);
    vqd::gs_set_texture_filter(texture, 1);
    vqd::gs_set_texture_address(texture, 0, 0, 0);
    effect_draw::SetTexture(0, texture);
    effect_reflection::TexturedTwoDWith("ps_reflection_col");
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    const float W = ctx != nullptr ? ctx->transform.screen_size_2d.v[0] : 0.0f;
    const float H = ctx != nullptr ? ctx->transform.screen_size_2d.v[1] : 0.0f;
    const float sw = CRenderTarget::GetWidth(remembered), sh = CRenderTarget::GetHeight(remembered);
    // The texture coordinates are shifted by half a texel of the source: a width of 1280 gives 0.5
    // / 1280, about 0.00039. A size of 0 gives no shift.
    const float du = sw > 0.0f ? 0.5f / sw : 0.0f, dv = sh > 0.0f ? 0.5f / sh : 0.0f;
    auto* v = static_cast<effect_reflection::Vertex2D*>(vqd::gs_begin_quads(4, sizeof(effect_reflection::Vertex2D)));
    if (v != nullptr) {
        v[0] = {0, 0, 0, 0xFFFFFFFFu, du, dv};
        v[1] = {W, 0, 0, 0xFFFFFFFFu, 1.0f + du, dv};
        v[2] = {W, H, 0, 0xFFFFFFFFu, 1.0f + du, 1.0f + dv};
        v[3] = {0, H, 0, 0xFFFFFFFFu, du, 1.0f + dv};
        vqd::gs_end_quads();
    }
    CRenderTarget::Select(remembered);
}

void EffectReflection::RunPass(int32_t /*drawGroup*/) {
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr || rippleMap == nullptr || secondMap == nullptr) return;
    // A map id of -1 means there is no texture to bind yet, so the whole pass is skipped.
    if (rippleMap->GetMapId() == -1 || secondMap->GetMapId() == -1) return;
    ReflectionParam w;
    GetCurrentReflectionParam(&w);

    EffectMatrix view;
    std::memcpy(view, ctx->transform.view.m, sizeof view);
    bool anySurface = false;
    // Visibility is settled once here and kept in each surface for the draw loop at the end. A
    // surface without a model counts as hidden.
    for (ReflectionSurface* s = ReflectionSurface::First(); s != nullptr; s = s->link.next_owner()) {
        float centre[4] = {}, half[4] = {}, depth = 0.0f;
        if (s->model != nullptr) s->model->GetBoundingBox(centre, half);
        s->visible = s->model != nullptr && IsBoxVisibleInView(&depth, centre, half, s->world, view) != 0 ? 1 : 0;
        anySurface = anySurface || s->visible != 0;
    }
    // Leaving here saves the colour copy when no surface is in view and the stage has not asked
    // for floors.
    if (!anySurface && (requests & kReflectionRequestStage) == 0) return;

    // The copy changes the shading, cull and blend state, texture slot 0 and the shaders, so it
    // must come before the setup below.
    CopySceneColor();

    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(0);
    effect_draw::SetBlendPreset(8);
    effect_draw::SetDepthMode(13);
    auto bind = [](int32_t texture, uint32_t slot) {
        vqd::gs_set_texture_filter(texture, 1);
        vqd::gs_set_texture_address(texture, 0, 0, 0);
        effect_draw::SetTexture(slot, texture);
    };
    bind(CRenderTarget::GetTextureId(3), 0);
    bind(CRenderTarget::GetTextureId(12), 1);
    bind(CRenderTarget::GetTextureId(kReflectionCopyTarget), 3);
    // The bias belongs to the sampler slot, not to this draw, so it is put back to 0 at the end of
    // the pass for whatever uses slot 2 next.
    vqd::gs_set_sampler_lod_bias(2, -1.0f);
    bind(rippleMap->GetMapId(), 2);
    bind(secondMap->GetMapId(), 4);
    // A kind outside 0 to 2 falls back to the first shader, so the table is never read out of
    // range.
    const int32_t kind = w.shaderKind >= 0 && w.shaderKind < 3 ? w.shaderKind : 0;
    effect_draw::SetShaderPair(effect_reflection::kShaders[kind]);

    const float (*P)[4] = ctx->transform.projection.m;
    const float (*V)[4] = ctx->transform.view.m;
    // The frustum's side normals, widened by a tenth, pointing inwards.
    const float x = 1.1f * effect_reflection::Inverse(P[0][0]), y = 1.1f * effect_reflection::Inverse(P[1][1]);
    const float corners[4][3] = {{-x, -y, -1}, {x, -y, -1}, {x, y, -1}, {-x, y, -1}};
    float sides[4][4] = {};
    for (int i = 0; i < 4; ++i) {
        const float* a = corners[i];
        const float* b = corners[(i + 1) % 4];
        // Each normal is the cross product b x a of neighbouring corner rays. For the bottom side
        // with y 1.1 it points along (0, 1, -1.1), or (0, 0.673, -0.740) after normalising: up and
        // forward, into the view. The planes pass through the camera, so their fourth value stays
        // 0.
        sides[i][0] = b[1] * a[2] - b[2] * a[1];
        sides[i][1] = b[2] * a[0] - b[0] * a[2];
        sides[i][2] = b[0] * a[1] - b[1] * a[0];
        effect_reflection::Normalise(sides[i]);
    }
    float vs[6][4] = {};
    std::memcpy(vs, sides, sizeof sides);
    // The same inverse of F(2) is given to the ripple ring as its scale in Init.
    vs[4][0] = vs[4][1] = effect_reflection::Inverse(w.F(2));
    vs[4][2] = w.F(3);
    vs[5][0] = vs[5][1] = effect_reflection::Inverse(w.F(14));
    effect_draw::SetDrawConstants(vs, 6);

    float ps[14][4] = {};
    // These rows turn a view-space position into screen texture coordinates once the first two
    // results are divided by the third. Clip x from -w to w becomes 0 to 1, and y is flipped, so
    // that y = w lands on 0, the top.
    for (int r = 0; r < 4; ++r) {
        ps[0][r] = 0.5f * P[r][0] + 0.5f * P[r][3];
        ps[1][r] = -0.5f * P[r][1] + 0.5f * P[r][3];
        ps[2][r] = P[r][3];
    }
    std::memcpy(ps[3], sides, sizeof sides);
    // A range is packed as its start and its width: 0.25 to 1.5 becomes 0.25 and 1.25.
    ps[7][0] = w.F(4), ps[7][1] = w.F(5) - w.F(4), ps[7][2] = w.F(6), ps[7][3] = w.F(12);
    ps[8][0] = w.F(7), ps[8][1] = w.F(8) - w.F(7), ps[8][2] = w.F(9), ps[8][3] = w.F(13);
    ComputeLight(w, V, ps[9], ps[10]);
    // Here the width is stored inverted, so 0.5 to 0.6 becomes 0.5 and about 10. Equal ends give
    // 0.
    ps[11][0] = w.F(15), ps[11][1] = effect_reflection::Inverse(w.F(16) - w.F(15));
    ps[11][2] = w.F(17), ps[11][3] = effect_reflection::Inverse(w.F(18) - w.F(17));
    // The dot product of a world-space vector with these two rows gives its view-space x and z,
    // scaled by F(3).
    for (int r = 0; r < 4; ++r) {
        ps[12][r] = w.F(3) * V[r][0];
        ps[13][r] = w.F(3) * V[r][2];
    }
    effect_draw::SetEffectConstants(ps, 14);

    // The floors come first because they use the shader pair and depth mode set above, and both
    // are replaced for the surfaces. The walk calls DrawVisibleStageChunks back for the floor
    // parts.
    if ((requests & kReflectionRequestStage) != 0 && g_StageReflectiveFloorWalk != nullptr)
        g_StageReflectiveFloorWalk(&DrawVisibleStageChunks);
    if (anySurface) {
        effect_draw::SetDepthMode(1);
        for (ReflectionSurface* s = ReflectionSurface::First(); s != nullptr; s = s->link.next_owner())
            if (s->visible != 0) s->Draw();
    }
    vqd::gs_set_sampler_lod_bias(2, 0.0f);
}

// ---- timeline player

EffectReflectionEventPlayer::~EffectReflectionEventPlayer() { record.link.unlink(); }

// True is returned on every path: an element with a missing or short block still plays, but leaves
// the current look alone.
bool EffectReflectionEventPlayer::Begin(const EffectEventParams& params) {
    const EffectCmnData* e = params.element;
    // The record starts at the block's ninth byte and must be whole.
    if (e == nullptr || e->kind == nullptr || e->kindSize < 8 + kReflectionParamBytes) return true;
    // Unlike the stage data, this block is copied without swapping its bytes. Copying also avoids
    // relying on the alignment of its address.
    ReflectionParam source;
    std::memcpy(&source, e->kind + 8, sizeof source);
    // Version -1 marks a block that sets no record, so the one in force stays.
    if (source.version == -1) return true;
    ReflectionParam::CopyUpgraded(&record.param, source);
    LinkReflectionParam(&record);
    return true;
}

// The record is a member of the player, so it must leave the list before the player goes. The
// destructor unlinks it too, for a player destroyed without End.
void EffectReflectionEventPlayer::End() { record.link.unlink(); }
