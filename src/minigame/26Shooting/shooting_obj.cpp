/*
 * Keeps the gallery's live objects in a linked list and draws them in numbered passes, some
 * straight to the frame and some through offscreen targets that are then laid over it.
 * Constructing a list makes it the current one, to which Register appends. UpdatePassMask gathers
 * the passes the objects ask for and Draw uses that stored mask, so it has to run after objects
 * change and before Draw. Each Begin function returns the target that was selected, and the
 * matching End function needs it to go back.
 */
#include "src/minigame/26Shooting/shooting_obj.h"

#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/render_target/render_target.h"

namespace MGShooting {

namespace {
MGShootingObjList* g_shootingObjList = nullptr;

// The glow runs from 4 to 14 to 19 to 13, and the last composite reads 4, 11 and 13 together, so
// those three must stay separate targets.
constexpr int32_t kShootingOffscreenTarget = 42;
constexpr int32_t kShootingGlowTarget = 4;
constexpr int32_t kShootingFrameCopyTarget = 11;
constexpr int32_t kShootingSoftTarget = 13;
constexpr int32_t kShootingBlurVerticalTarget = 14;
constexpr int32_t kShootingBlurTarget = 19;

struct ShootingScreenVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
struct ShootingTargetVertex {
    float x, y, z, u, v;
};

// One filter pass of the glow chain: `source` drawn over the whole of `destination` with the five-tap blur
// whose taps lie at +-(du, dv), texture coordinates moved by half a texel of the source.
void ShootingFilterPass(int32_t destination, int32_t source, float du, float dv) {
    const int32_t texture = CRenderTarget::GetTextureId(source);
    const float sw = CRenderTarget::GetWidth(source), sh = CRenderTarget::GetHeight(source);
    const float w = CRenderTarget::GetWidth(destination), h = CRenderTarget::GetHeight(destination);
    // The destination is still selected on return, so the caller must select its own target
    // afterwards.
    CRenderTarget::Select(destination);
    vqd::gs_clear(1, 0);
    vqd::gs_set_texture_filter(texture, 1);
    vqd::gs_set_texture_address(texture, 0, 0, 0);
    effect_draw::SetTexture(0, texture);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(3);
    float rows[3][4];
    InitEffectDrawParams(rows);
    rows[0][0] = du, rows[0][1] = dv, rows[0][2] = -du, rows[0][3] = -dv;
    SetBlurPassState(rows);
    // Half a texel of a 256-wide source is 0.5 / 256, about 0.00195. A source of size zero gets no
    // shift instead of a division by zero.
    const float hu = sw > 0.0f ? 0.5f / sw : 0.0f, hv = sh > 0.0f ? 0.5f / sh : 0.0f;
    auto* v = static_cast<ShootingTargetVertex*>(vqd::gs_begin_quads(4, sizeof(ShootingTargetVertex)));
    if (v == nullptr) return;
    v[0] = {0.0f, 0.0f, 0.0f, hu, hv};
    v[1] = {w, 0.0f, 0.0f, 1.0f + hu, hv};
    v[2] = {w, h, 0.0f, 1.0f + hu, 1.0f + hv};
    v[3] = {0.0f, h, 0.0f, hu, 1.0f + hv};
    vqd::gs_end_quads();
}

// The sun for the smoke's light, turned into the view of the camera the smoke is drawn with. The frustum
// record follows the game camera, which is not the one in use while an enemy camera shows a clear.
void ShootingSunConstants(float (*rows)[4]) {
    const CCameraBase* camera =
        g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    MGShootingSunRowsOf(rows, MGShootingEnvironment::Instance(), camera != nullptr ? camera->m_view : nullptr, 4);
}
}  // namespace

void MGShootingGlowBlur(int32_t horizontal, int32_t vertical, int32_t texture) {
    const float th = CRenderTarget::GetHeight(texture);
    ShootingFilterPass(vertical, texture, 0.0f, th > 0.0f ? 8.0f / th : 0.0f);
    // The second pass reads the vertical target, so its step of 8 texels is measured on that
    // target's width, not on the first texture's.
    const float tw = CRenderTarget::GetWidth(vertical);
    ShootingFilterPass(horizontal, vertical, tw > 0.0f ? 8.0f / tw : 0.0f, 0.0f);
}

void MGShootingGlowSoften(int32_t soft, int32_t texture) {
    const float tw = CRenderTarget::GetWidth(texture), th = CRenderTarget::GetHeight(texture);
    ShootingFilterPass(soft, texture, tw > 0.0f ? 2.5f / tw : 0.0f, th > 0.0f ? 2.5f / th : 0.0f);
}

void MGShootingDrawScreenQuad(uint32_t colour) {
    vqd::gs_set_world_default();
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float w = ctx->transform.screen_size_2d.v[0], h = ctx->transform.screen_size_2d.v[1];
    auto* v = static_cast<ShootingScreenVertex*>(vqd::gs_begin_triangle_strip(4, sizeof(ShootingScreenVertex)));
    if (v == nullptr) return;
    v[0] = {0.0f, 0.0f, 0.0f, colour, 0.0f, 0.0f};
    v[1] = {w, 0.0f, 0.0f, colour, 1.0f, 0.0f};
    v[2] = {0.0f, h, 0.0f, colour, 0.0f, 1.0f};
    v[3] = {w, h, 0.0f, colour, 1.0f, 1.0f};
    vqd::gs_end_triangle_strip();
}

int32_t MGShootingBeginOffscreen() {
    const int32_t previous = CRenderTarget::Select(kShootingOffscreenTarget);
    vqd::gs_clear(1, 0);
    return previous;
}

void MGShootingEndOffscreen(int32_t previous, const char* pixelProgram, const float (*sunRows)[4]) {
    // Target 42 must stop being the draw target before its texture is read.
    CRenderTarget::Select(previous);
    effect_draw::SetScreenCopyPixelProgram(pixelProgram);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kShootingOffscreenTarget));
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(1);
    if (sunRows != nullptr) effect_draw::SetEffectConstants(sunRows, 3);
    MGShootingDrawScreenQuad(0xFFFFFFFFu);
}

int32_t MGShootingBeginGlow(int32_t copyBlend) {
    // The copy takes the current target, so it has to come before target 4 is selected.
    CRenderTarget::Copy(CRenderTarget::GetCurrent(), kShootingFrameCopyTarget, copyBlend, 0);
    const int32_t previous = CRenderTarget::Select(kShootingGlowTarget);
    vqd::gs_clear(1, 0);
    return previous;
}

void MGShootingEndGlow(int32_t previous) {
    MGShootingGlowBlur(kShootingBlurTarget, kShootingBlurVerticalTarget, kShootingGlowTarget);
    MGShootingGlowSoften(kShootingSoftTarget, kShootingBlurTarget);
    CRenderTarget::Select(previous);
    effect_draw::SetScreenCopyPixelProgram("ps_mgstg_info_filter");
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kShootingGlowTarget));
    effect_draw::SetTexture(1, CRenderTarget::GetTextureId(kShootingFrameCopyTarget));
    effect_draw::SetTexture(2, CRenderTarget::GetTextureId(kShootingSoftTarget));
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    MGShootingDrawScreenQuad(0xFF000000u);
}

void MGShootingSunRows(float (*rows)[4], const EffectSolarCycle* cycle, float yearFraction, float dayFraction,
                       const float* view, int32_t stride) {
    float dir[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float colour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    if (cycle != nullptr) {
        cycle->SunDirection(dir, yearFraction, dayFraction);
        const float scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        cycle->AttenuateLight(colour, dir, scale);
    }
    // The direction is multiplied as a row vector: with a stride of 4, x comes from view[0],
    // view[4] and view[8]. The translation is left out, because a direction has no position.
    for (int32_t c = 0; c < 3; ++c)
        rows[0][c] = view != nullptr ? dir[0] * view[c] + dir[1] * view[stride + c] + dir[2] * view[2 * stride + c] : dir[c];
    rows[0][3] = 0.0f;
    rows[1][0] = 0.05f, rows[1][1] = 0.05f, rows[1][2] = 0.1f, rows[1][3] = 0.0f;
    for (int32_t c = 0; c < 4; ++c) rows[2][c] = colour[c];
}

void MGShootingObj::Destroy(uint32_t flags) {
    if ((flags & 1u) != 0) {
        delete this;
        return;
    }
    this->~MGShootingObj();
}

int32_t MGShootingObj::Update(const MGShootingUpdateContext& context) {
    (void)context;
    return 1;
}

void MGShootingObj::Draw(int32_t pass) { (void)pass; }

bool MGShootingObj::Register(MGShootingObj* object) {
    MGShootingObjList* list = MGShootingObjList::Current();
    if (object == nullptr || list == nullptr) return false;
    list->Append(object);
    return true;
}

// The two end links have no owner, so the last object's nextOwner is null and walks stop there
// without checking for the tail.
MGShootingObjList::MGShootingObjList() {
    m_head.next = &m_tail;
    m_tail.prev = &m_head;
    g_shootingObjList = this;
}

MGShootingObjList::~MGShootingObjList() {
    // The objects go first because their destructors still write to the neighbouring links, the
    // two ends included.
    DestroyAll();
    m_tail.Unlink();
    m_head.Unlink();
    // A list made later may have become the current one, and then the pointer is left alone.
    if (g_shootingObjList == this) g_shootingObjList = nullptr;
}

MGShootingObjList* MGShootingObjList::Current() { return g_shootingObjList; }

// The object must not be linked yet, since InsertAfter overwrites its links without taking it out
// of its old place.
void MGShootingObjList::Append(MGShootingObj* object) {
    object->m_link.InsertAfter(m_tail.prev != nullptr ? m_tail.prev : &m_head);
}

// The loop moves on because each object's destructor unlinks it, which puts the following object
// in m_head.nextOwner. Listed objects must come from new, as flag 1 deletes them.
void MGShootingObjList::DestroyAll() {
    while (MGShootingObj* o = m_head.nextOwner) o->Destroy(1);
}

void MGShootingObjList::Update(float dt, const float* drift) {
    if (IsEmpty()) return;
    MGShootingUpdateContext context;
    context.dt = dt;
    if (drift != nullptr)
        for (int32_t i = 0; i < 4; ++i) context.drift[i] = drift[i];
    MGShootingUpdateObjects(m_head.nextOwner, context);
}

// Object masks 1 and 12 together give 13, so Draw runs pass 0 and the glow. The walk stops early
// at 63, when all six pass bits are set.
void MGShootingObjList::UpdatePassMask() {
    uint32_t mask = 0;
    for (MGShootingObj* o = m_head.nextOwner; o != nullptr && mask != 63u; o = o->m_link.nextOwner)
        mask |= o->m_passMask;
    m_passMask = mask;
}

void MGShootingObjList::DrawPass(int32_t pass) {
    // The pass number is a bit position, so pass 3 tests the value 8; an object with several bits
    // set is drawn once in each of those passes.
    for (MGShootingObj* o = m_head.nextOwner; o != nullptr; o = o->m_link.nextOwner)
        if ((o->m_passMask >> pass & 1u) != 0) o->Draw(pass);
}

void MGShootingObjList::DrawOffscreenPass(int32_t pass, const char* pixelProgram) {
    const int32_t previous = MGShootingBeginOffscreen();
    DrawPass(pass);
    float rows[3][4];
    // The rows are filled for pass 1 alone; other passes hand over null, so the unset array is not
    // read.
    if (pass == 1) ShootingSunConstants(rows);
    MGShootingEndOffscreen(previous, pixelProgram, pass == 1 ? rows : nullptr);
}

void MGShootingObjList::DrawSunlitPass() { DrawOffscreenPass(1, "ps_mgstg_smoke_filter"); }
void MGShootingObjList::DrawOverlayPass() { DrawOffscreenPass(4, "ps_mgstg_bullet_filter"); }

void MGShootingObjList::DrawGlowPasses() {
    const int32_t previous = MGShootingBeginGlow(0);
    if ((m_passMask & 4u) != 0) DrawPass(2);
    if ((m_passMask & 8u) != 0) DrawPass(3);
    MGShootingEndGlow(previous);
}

// The order is 0, 1, 4, 5 and then the glow, so the frame copy the glow is laid over already holds
// the other passes.
void MGShootingObjList::Draw() {
    if ((m_passMask & 1u) != 0) DrawPass(0);
    if ((m_passMask & 2u) != 0) DrawSunlitPass();
    if ((m_passMask & 16u) != 0) DrawOverlayPass();
    if ((m_passMask & 32u) != 0) DrawPass(5);
    if ((m_passMask & 12u) != 0) DrawGlowPasses();
}

}  // namespace MGShooting
