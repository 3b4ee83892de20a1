// Procedural water maps: a small animated texture that looks like moving water, sampled by water surfaces,
// glass water, reflections and other effects. Maps are shared by their parameters and counted by reference;
// the procedural-map action (id 57) advances every live map once per frame.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/otl/link.h"
#include "src/stage/water_map_ripples.h"

constexpr int32_t kProcedualMapActionId = 57;
constexpr uint32_t kWaterMapSize = 128;
constexpr uint32_t kWaterMapFormat = 0x8110ED57u;
constexpr uint32_t kProcedualMapPassMask = 0x40000;  // pass 18

// The parameters by which maps are shared: seed, kind, ripple capacity and levels name a map; speed and the
// noise parameters do not.
struct WaterMapParams {
    int32_t seed;              // 0: draw a new seed from the shared 15-bit generator
    int32_t kind;              // 0 animated (re-rendered every frame), else still (rendered once)
    float speed;               // time scale of the map's clock
    uint32_t rippleCapacity;   // 0 plain map, else a ripple map with this many slots
    float noiseA, noiseB;
    int32_t levels;            // texture levels of the map, each rendered
};

void InitWaterMapParams(WaterMapParams* params);
bool WaterMapParamsMatch(const WaterMapParams& a, const WaterMapParams& b);

class CActEffectProcedualMap;

class WaterMapRender {
public:
    WaterMapRender();
    virtual ~WaterMapRender();
    virtual void Update(float dt);
    virtual void Render();

    WaterMapRender(const WaterMapRender&) = delete;
    WaterMapRender& operator=(const WaterMapRender&) = delete;

    // Creates the textures and registers with the procedural-map action; false when any of it fails.
    bool Init(const WaterMapParams& params);
    // The map texture once the map has been rendered, else -1.
    int32_t GetMapId() const { return m_rendered != 0 ? m_mapTexture : -1; }
    // Drops one reference; the last deletes the map.
    void Release();
    void AddRef() { ++m_refCount; }

    int32_t RefCount() const { return m_refCount; }
    float Clock() const { return m_clock; }
    int32_t Rendered() const { return m_rendered; }
    const WaterMapParams& Params() const { return m_params; }
    int32_t NoiseTexture() const { return m_noiseTexture; }
    int32_t MapTexture() const { return m_mapTexture; }
    int32_t Seed() const { return m_seed; }
    CActEffectProcedualMap* Owner() const { return m_owner; }

    // The process-wide list of live maps, newest first.
    static WaterMapRender* First();
    WaterMapRender* Next() const { return m_globalLink.next_owner(); }

protected:
    // Steps 1-2 of a render (noise into target 22, filtered into target 20) and steps 4-5 (every level of the
    // map texture from target 20; rendered). A ripple map stamps its ripples between the two.
    void RenderNoiseAndFilter();
    void RenderLevels();

    int32_t m_refCount = 1;
    float m_clock = 0.0f;
    CActEffectProcedualMap* m_owner = nullptr;
    otl::link<WaterMapRender> m_actionLink{this};
    int32_t m_mapTexture = -1;
    int32_t m_noiseTexture = -1;
    int32_t m_rendered = 0;
    float m_speed = 1.0f;
    WaterMapParams m_params = {};
    int32_t m_seed = 0;
    otl::link<WaterMapRender> m_globalLink{this};

private:
    friend class CActEffectProcedualMap;
};

class WaterRippleMapRender : public WaterMapRender {
public:
    // The ripple slots come first: false when they cannot be allocated.
    bool AllocateRipples(uint32_t capacity) { return m_ring.Allocate(capacity); }
    void Update(float dt) override;
    void Render() override;
    void SetRippleRate(float rate) { m_ring.SetRippleRate(rate); }
    const WaterRippleRing& Ring() const { return m_ring; }
    WaterRippleRing& Ring() { return m_ring; }

private:
    WaterRippleRing m_ring;
};

// The map of these parameters, shared (one more reference) or new; null when it cannot be made.
WaterMapRender* GetWaterMap(const WaterMapParams& params);
WaterMapRender* CreateWaterMapRenderDefault();
// Always a new, unshared ripple map of the parameters (their ripple count gives its slots, at least one);
// null when it cannot be made or initialised.
WaterRippleMapRender* CreateWaterRippleMapRender(const WaterMapParams& params);

class CActEffectProcedualMap : public CActionBase {
public:
    CActEffectProcedualMap(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActEffectProcedualMap() override;
    void Update() override;
    // Renders the maps that the update advanced, then selects again the target that was current.
    void Draw() override;
    void CreateDrawNode() override;

    int32_t UserCount() const { return m_users; }
    WaterMapRender* FirstMap() const { return m_maps.next_owner(); }

private:
    friend class WaterMapRender;
    int32_t m_users = 1;
    otl::link<WaterMapRender> m_maps;
};
