#include "src/stage/water_map.h"

#include <new>

#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_cloud.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/wanderer/random15.h"

namespace {
namespace water_map {

// The head of the process-wide list of live maps.
otl::link<WaterMapRender> g_maps;

}  // namespace water_map
}  // namespace

void InitWaterMapParams(WaterMapParams* params) {
    if (params == nullptr) return;
    *params = WaterMapParams{0, 0, 1.0f, 0, 0.0f, 1.0f, 1};
}

bool WaterMapParamsMatch(const WaterMapParams& a, const WaterMapParams& b) {
    return a.seed == b.seed && a.kind == b.kind && a.rippleCapacity == b.rippleCapacity && a.levels == b.levels;
}

// ---- the map

WaterMapRender* WaterMapRender::First() { return water_map::g_maps.next_owner(); }

WaterMapRender::WaterMapRender() = default;

WaterMapRender::~WaterMapRender() {
    m_globalLink.unlink();
    if (m_mapTexture != -1) vqd::gs_release_texture(m_mapTexture);
    if (m_noiseTexture != -1) vqd::gs_release_texture(m_noiseTexture);
    m_mapTexture = m_noiseTexture = -1;
    // Out of the action's list before its count drops: the last user destroys the action at once.
    m_actionLink.unlink();
    if (CActEffectProcedualMap* owner = m_owner) {
        m_owner = nullptr;
        if (--owner->m_users <= 0) owner->DestroyNow();
    }
}

bool WaterMapRender::Init(const WaterMapParams& params) {
    m_params = params;
    const uint32_t levels = params.levels > 0 ? uint32_t(params.levels) : 1u;
    m_mapTexture = vqd::gs_create_render_texture(kWaterMapSize, kWaterMapSize, nullptr, kWaterMapFormat, levels,
                                                 "WaterMapRender::Init");
    if (m_mapTexture == -1) return false;
    m_seed = params.seed != 0 ? params.seed : Random15();
    const EffectCloud::NoiseParams noise{m_seed, 8, 0.25f, 0.1f, params.noiseA, params.noiseB};
    m_noiseTexture = EffectCloud::CreateNoiseTexture(noise);
    if (m_noiseTexture == -1) return false;

    auto* action = dynamic_cast<CActEffectProcedualMap*>(GetActionById(kProcedualMapActionId));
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
    m_globalLink.insert_after(water_map::g_maps);
    return true;
}

void WaterMapRender::Release() {
    if (--m_refCount <= 0) delete this;
}

void WaterMapRender::Update(float dt) { m_clock += dt * m_speed; }

// Drawing the map into its texture needs the water-map shaders, which the shader set does not supply yet:
// until then a map stays unrendered and GetMapId answers -1, which every user already handles.
void WaterMapRender::Render() {}

void WaterRippleMapRender::Update(float dt) {
    m_ring.Update(dt);
    m_clock += dt * m_speed;
}

void WaterRippleMapRender::Render() {}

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
        m->m_owner = nullptr;
        m->m_actionLink.unlink();
    }
    m_maps.unlink();
}

void CActEffectProcedualMap::Update() {
    float dt = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 0.0f;
    const uint32_t steps = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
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
