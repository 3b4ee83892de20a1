/*
 * Builds water textures in stages: scrolling noise goes into one shared target, is filtered into a
 * second, and is then drawn into every level of the map's own texture. Callers obtain maps by
 * parameters and give them back with Release. The first map creates the action, and the last one
 * to go destroys it. Each frame the action moves the clocks in Update and renders in Draw; both
 * walk the global chain, so a map that lost its owner is still served by a later action.
 */
#include "src/stage/water_map.h"

#include <new>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/action/static_values.h"
#include "src/effect/effect_cloud.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_shader_use.h"
#include "src/wanderer/random15.h"

void InitWaterMapParams(WaterMapParams* params) {
    if (params == nullptr) return;
    *params = WaterMapParams{0, 0, 1.0f, 0, 0.0f, 1.0f, 1};
}

// Compares the seed that was asked for, not the one drawn. Two requests with seed 0 therefore
// share a map, whatever random value its m_seed holds. The first request's speed and noise values
// stay in force for later sharers.
bool WaterMapParamsMatch(const WaterMapParams& a, const WaterMapParams& b) {
    return a.seed == b.seed && a.kind == b.kind && a.rippleCapacity == b.rippleCapacity && a.levels == b.levels;
}

// ---- the map

WaterMapRender* WaterMapRender::First() { return WaterMapRenderChain.next_owner(); }

WaterMapRender::WaterMapRender() = default;

WaterMapRender::~WaterMapRender() {
    m_globalLink.unlink();
    if (m_mapTexture != -1) vqd::gs_release_texture(m_mapTexture);
    if (m_noiseTexture != -1) vqd::gs_release_texture(m_noiseTexture);
    m_mapTexture = m_noiseTexture = -1;
    // Out of the action's list before its count drops: the last user destroys the action at once.
    m_actionLink.unlink();
    if (CActEffectProcedualMap* owner = m_owner) {
        // Cleared first, so the map holds no pointer to the action while DestroyNow runs.
        m_owner = nullptr;
        if (--owner->m_users <= 0) owner->DestroyNow();
    }
}

// A failure leaves the handles made so far in the members, where the destructor releases them; the
// caller only has to drop its reference. Joining the global chain comes last, so GetWaterMap and
// the action never meet a half-built map.
bool WaterMapRender::Init(const WaterMapParams& params) {
    m_params = params;
    const uint32_t levels = params.levels > 0 ? uint32_t(params.levels) : 1u;
    m_mapTexture = vqd::gs_create_render_texture(kWaterMapSize, kWaterMapSize, nullptr, kWaterMapFormat, levels,
                                                 "WaterMapRender::Init");
    if (m_mapTexture == -1) return false;
    m_seed = params.seed != 0 ? params.seed : Random15();
    const EffectCloudNoiseDesc noise{uint32_t(m_seed), 8, 0.25f, 0.1f, params.noiseA, params.noiseB};
    m_noiseTexture = EffectCloud::CreateNoiseTexture(noise);
    if (m_noiseTexture == -1) return false;

    auto* action = dynamic_cast<CActEffectProcedualMap*>(GetActionById(kProcedualMapActionId));
    // A new action starts with m_users at 1, which already counts this map; only an existing
    // action is incremented.
    if (action != nullptr) {
        ++action->m_users;
    } else {
        action = dynamic_cast<CActEffectProcedualMap*>(CreateAction(kProcedualMapActionId, GetActionById(0)));
        if (action == nullptr) return false;
    }
    m_owner = action;
    m_actionLink.insert_after(action->m_maps);

    m_clock = 0.0f;
    m_speed = params.speed;
    m_globalLink.insert_after(WaterMapRenderChain);
    return true;
}

// The count starts at 1 for the creator, so each successful get or create needs one Release. After
// the last one the pointer is dead.
void WaterMapRender::Release() {
    if (--m_refCount <= 0) delete this;
}

void WaterMapRender::Update(float dt) { m_clock += dt * m_speed; }

namespace {
namespace water_map_draw {

constexpr int32_t kNoiseTarget = 22;
constexpr int32_t kFilterTarget = 20;
// The constant vector of each pass: the scroll of the noise read by the vertex stage, the level's texel
// sizes by the pixel stage (the registers the game's other full-target passes use).
constexpr uint32_t kScrollRegister = 224;
constexpr uint32_t kLevelRegister = 208;

// The water-map effects' slots in the shader set, found once.
void SetEffect(bool ripple) {
    static const uint32_t plain = StageShaderSlot("fx_watermap", 0), rippled = StageShaderSlot("fx_watermap_ripple", 0);
    StageSetEffectSlot(ripple ? rippled : plain);
}

void WriteRegister(bool vertex, uint32_t reg, const float (&v)[4]) {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    if (vertex) vqd::gs_write_vs_registers(c, reg, v, 1);
    else vqd::gs_write_ps_registers(c, reg, v, 1);
}

}  // namespace water_map_draw
}  // namespace

// Both targets are shared by all maps, so a map must finish its levels before the next one draws
// its noise. The filter target is still selected on return, and the ripple map relies on that to
// draw on top of it. The two scroll offsets differ by a factor of 1.1: a clock of 60 gives 1.0 and
// 1.1.
void WaterMapRender::RenderNoiseAndFilter() {
    using namespace water_map_draw;
    CRenderTarget::Select(kNoiseTarget);
    vqd::gs_set_texture(uint32_t(m_noiseTexture));
    WriteRegister(true, kScrollRegister, {m_clock / 60.0f, m_clock * 1.1f / 60.0f, 0.2f, 0.1f});
    SetEffect(false);
    StageFullTargetQuad();
    CRenderTarget::Select(kFilterTarget);
    vqd::gs_set_texture(uint32_t(CRenderTarget::GetTextureId(kNoiseTarget)));
    SetEffect(false);
    StageFullTargetQuad();
}

void WaterMapRender::RenderLevels() {
    using namespace water_map_draw;
    vqd::gs_set_texture(uint32_t(CRenderTarget::GetTextureId(kFilterTarget)));
    const int32_t levels = m_params.levels > 0 ? m_params.levels : 1;
    for (int32_t i = 0; i < levels; ++i) {
        vqd::gs_bind_render_target(m_mapTexture, i);
        // Level 2 is 128 >> 2 = 32 texels wide, giving 1/32 twice and 1/4 as the third value.
        // Capping the shift at 7 keeps the size at 1 or more, so the division stays valid.
        const float size = float(kWaterMapSize >> (i < 7 ? i : 7));
        WriteRegister(false, kLevelRegister, {1.0f / size, 1.0f / size, 1.0f / float(1u << (i < 31 ? i : 31)), 0.0f});
        SetEffect(false);
        StageFullTargetQuad();
    }
    // From here on GetMapId returns the texture instead of -1, and the action skips the map if its
    // kind is not 0.
    m_rendered = 1;
}

void WaterMapRender::Render() {
    if (m_mapTexture == -1) return;
    RenderNoiseAndFilter();
    RenderLevels();
}

// The ripples age by the plain dt; m_speed scales only the clock that scrolls the noise.
void WaterRippleMapRender::Update(float dt) {
    m_ring.Update(dt);
    m_clock += dt * m_speed;
}

void WaterRippleMapRender::Render() {
    if (m_mapTexture == -1) return;
    RenderNoiseAndFilter();
    // The live ripples go onto the filtered water in one batch, blended.
    const uint32_t count = m_ring.LiveCount() != 0 ? m_ring.VertexCount() : 0;
    if (count != 0) {
        vqd::gs_set_blend_mode(1);
        water_map_draw::SetEffect(true);
        // Without vertex memory the ripples are left out, but the blend mode is still set back and
        // the levels are still drawn.
        if (auto* v = static_cast<WaterRippleVertex*>(vqd::gs_begin_quads(count, sizeof(WaterRippleVertex)))) {
            const uint32_t written = m_ring.BuildQuads(v, count);
            for (uint32_t i = written; i < count; ++i) v[i] = WaterRippleVertex{};  // never drawn from garbage
            vqd::gs_end_quads();
        }
        vqd::gs_set_blend_mode(3);
    }
    RenderLevels();
}

WaterMapRender* GetWaterMap(const WaterMapParams& params) {
    for (WaterMapRender* m = WaterMapRender::First(); m != nullptr; m = m->Next()) {
        if (!WaterMapParamsMatch(m->Params(), params)) continue;
        m->AddRef();
        return m;
    }
    WaterMapRender* map = nullptr;
    if (params.rippleCapacity != 0) {
        auto* ripple = new (std::nothrow) WaterRippleMapRender;
        if (ripple == nullptr) return nullptr;
        // The slots must exist before Init puts the map on the global chain, where the action's
        // Update and Draw can reach its ring.
        if (!ripple->AllocateRipples(params.rippleCapacity)) {
            delete ripple;
            return nullptr;
        }
        map = ripple;
    } else {
        map = new (std::nothrow) WaterMapRender;
        if (map == nullptr) return nullptr;
    }
    if (!map->Init(params)) {
        map->Release();
        return nullptr;
    }
    return map;
}

WaterRippleMapRender* CreateWaterRippleMapRender(const WaterMapParams& params) {
    auto* ripple = new (std::nothrow) WaterRippleMapRender;
    if (ripple == nullptr) return nullptr;
    if (!ripple->AllocateRipples(params.rippleCapacity != 0 ? params.rippleCapacity : 1)) {
        delete ripple;
        return nullptr;
    }
    if (!ripple->Init(params)) {
        ripple->Release();
        return nullptr;
    }
    return ripple;
}

WaterMapRender* CreateWaterMapRenderDefault() {
    WaterMapParams params;
    InitWaterMapParams(&params);
    return GetWaterMap(params);
}

// ---- the action

CActEffectProcedualMap::CActEffectProcedualMap(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActEffectProcedualMap::~CActEffectProcedualMap() {
    // The maps stay alive with their users; they only lose their owner.
    while (WaterMapRender* m = m_maps.next_owner()) {
        // Keeps the map's destructor from counting down an action that no longer exists.
        m->m_owner = nullptr;
        m->m_actionLink.unlink();
    }
    m_maps.unlink();
}

void CActEffectProcedualMap::Update() {
    float dt = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 0.0f;
    const uint32_t steps = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    // A game speed of 3 triples dt, while 0 and 1 leave it as it is. Without a manager dt is 0 and
    // the clocks stand still.
    if (steps >= 2) dt *= float(steps);
    for (WaterMapRender* m = WaterMapRender::First(); m != nullptr; m = m->Next())
        if (m->Params().kind == 0 || m->Rendered() == 0) m->Update(dt);
}

void CActEffectProcedualMap::Draw() {
    const int32_t previous = CRenderTarget::GetCurrent();
    for (WaterMapRender* m = WaterMapRender::First(); m != nullptr; m = m->Next())
        if (m->Params().kind == 0 || m->Rendered() == 0) m->Render();
    CRenderTarget::Select(previous);
}

void CActEffectProcedualMap::CreateDrawNode() { new CDrawBase(this, nullptr, kProcedualMapPassMask, 1); }
