// The ripples of a procedural water map: a ring of expanding rings stamped into a 128 x 128 tiling water
// texture. The ring spawns ripples at a rate, ages and grows them, and builds their quads so that a ripple
// near an edge is drawn again on the opposite side and the map tiles seamlessly.
#pragma once

#include <cstdint>

constexpr float kWaterMapPixels = 128.0f;

// One vertex of a ripple quad (24 bytes).
struct WaterRippleVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(WaterRippleVertex) == 24, "a ripple vertex is 24 bytes");

struct WaterRipple {
    float life;         // > 0 while alive; counts down
    float inverseLife;  // 1 / the initial life
    float x, y;         // centre, 0 to 1 across the map
    float radius;       // grows from 0
    uint32_t wrap;      // wrap-table case 0-8: which copies are drawn
};

// The wrap-table case of a ripple at (x, y) with radius r.
uint32_t WaterRippleWrapCase(float x, float y, float r);
// The number of vertices the case draws: 4, 8 or 16.
uint32_t WaterRippleWrapVertices(uint32_t wrapCase);

class WaterRippleRing {
public:
    static constexpr float kInitialRadius = 1.0f;
    static constexpr float kGrowthRate = 0.0066666668f;
    static constexpr float kRippleSize = 60.0f;

    WaterRippleRing() = default;
    ~WaterRippleRing();
    WaterRippleRing(const WaterRippleRing&) = delete;
    WaterRippleRing& operator=(const WaterRippleRing&) = delete;

    // Allocates capacity empty slots, cursor 0. False when capacity is 0 or the allocation fails.
    bool Allocate(uint32_t capacity);

    // Stores the spawn rate and empties every slot; a rate above 0 pre-fills the ring so the surface does
    // not start empty.
    void SetRippleRate(float rate);
    // The life of a new ripple in frames (kRippleSize until set), its growth of radius per frame
    // (kGrowthRate until set) and the factor on its size in the map (1 until set). Values that are not
    // finite, and lives and scales not above 0, are ignored.
    void SetRippleLifetime(float frames);
    void SetRippleGrowth(float perFrame);
    void SetRippleScale(float scale);
    float Lifetime() const { return m_lifetime; }
    float Growth() const { return m_growth; }
    float Scale() const { return m_scale; }
    // Spawns at the rate, then ages and grows every live ripple by dt.
    void Update(float dt);
    // Places a new ripple at the cursor and moves the cursor one slot back (wrapping).
    void Spawn();

    // Vertices the live ripples draw, and the quads themselves: at most capacity vertices are written, whole
    // ripples only; the number written.
    uint32_t VertexCount() const;
    uint32_t BuildQuads(WaterRippleVertex* out, uint32_t capacity) const;
    uint32_t LiveCount() const;

    uint32_t Capacity() const { return m_capacity; }
    uint32_t Cursor() const { return m_cursor; }
    float SpawnRate() const { return m_spawnRate; }
    const WaterRipple& Slot(uint32_t i) const { return m_slots[i]; }

private:
    void Empty(WaterRipple* r) const;
    WaterRipple* Next();

    uint32_t m_cursor = 0;
    uint32_t m_capacity = 0;
    WaterRipple* m_slots = nullptr;
    float m_spawnRate = 0.0f;
    float m_accumulator = 0.0f;
    float m_lifetime = kRippleSize;
    float m_growth = kGrowthRate;
    float m_scale = 1.0f;
};
