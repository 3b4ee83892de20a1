/*
 * Keeps a fixed ring of ripples on a unit square that repeats at its edges, and turns the live
 * ones into quads. Allocate must succeed before anything can be placed; new ripples then take the
 * slots in turn, overwriting the oldest. Update spawns, ages and grows them and stores how each
 * one crosses the edges. VertexCount and BuildQuads both read that stored case, so the size asked
 * for matches the vertices written as long as nothing changes in between.
 */
#include "src/stage/water_map_ripples.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "engine/system/debug_output.h"
#include "src/wanderer/random15.h"

namespace {
namespace water_map_ripples {

constexpr float kUvScale = 1.4142135f;
// Indexed by wrap case: one crossed edge needs one copy (8 vertices), a corner needs three (16).
constexpr uint32_t kWrapVertices[9] = {4, 8, 8, 8, 16, 16, 8, 16, 16};
// The x and y shift (in map widths) of the copy a wrap case draws besides the ripple itself.
constexpr float kShiftX[9] = {0, 1, -1, 0, 1, -1, 0, 1, -1};
constexpr float kShiftY[9] = {0, 0, 0, 1, 1, 1, -1, -1, -1};

void Quad(WaterRippleVertex* out, const WaterRipple& r, float dx, float dy, float scale) {
    const float X = kWaterMapPixels * r.x + dx * kWaterMapPixels;
    const float Y = kWaterMapPixels * r.y + dy * kWaterMapPixels;
    const float R = kWaterMapPixels * r.radius * scale;
    float level = r.life * r.inverseLife * 255.0f;
    level = level < 0.0f ? 0.0f : (level > 255.0f ? 255.0f : level);
    // The low byte carries the remaining life: a quarter left gives 63.75, stored as 63. The clamp
    // keeps the level from spilling into the other bytes.
    const uint32_t colour = 0xFFFFFF00u + uint32_t(level);
    const float uv = r.radius * kUvScale;
    const float sx[4] = {-1, 1, -1, 1};
    const float sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i)
        out[i] = WaterRippleVertex{X + sx[i] * R, Y + sy[i] * R, -r.radius, colour, sx[i] * uv, sy[i] * uv};
}

}  // namespace water_map_ripples
}  // namespace

// The x part adds 0, 1 or 2 and the y part 0, 3 or 6, so every pair has its own number. For x =
// 0.05, y = 0.97, r = 0.1 that is 1 + 6 = 7. When a large radius crosses both sides, the low edge
// wins.
uint32_t WaterRippleWrapCase(float x, float y, float r) {
    uint32_t c = 0;
    if (x < r) c += 1;
    else if (x > 1.0f - r) c += 2;
    if (y < r) c += 3;
    else if (y > 1.0f - r) c += 6;
    return c;
}

uint32_t WaterRippleWrapVertices(uint32_t wrapCase) {
    return wrapCase < 9 ? water_map_ripples::kWrapVertices[wrapCase] : 4;
}

WaterRippleRing::~WaterRippleRing() { delete[] m_slots; }

bool WaterRippleRing::Allocate(uint32_t capacity) {
    delete[] m_slots;
    // Reset before the checks, so a failed call leaves an empty ring that Spawn and Update ignore.
    m_slots = nullptr;
    m_capacity = 0;
    m_cursor = 0;
    if (capacity == 0) return false;
    m_slots = new (std::nothrow) WaterRipple[capacity];
    if (m_slots == nullptr) return false;
    m_capacity = capacity;
    for (uint32_t i = 0; i < capacity; ++i) Empty(&m_slots[i]);
    return true;
}

void WaterRippleRing::Empty(WaterRipple* r) const {
    // Zero life marks a free slot; drawing and counting skip it, so the huge position is never
    // used.
    r->life = 0.0f;
    r->inverseLife = 0.0f;
    r->x = r->y = r->radius = FLT_MAX;
    r->wrap = WaterRippleWrapCase(r->x, r->y, r->radius);
}

// Walks downwards, 0, 3, 2, 1, 0 for four slots, and hands out a slot even if its ripple is still
// alive. The capacity must not be 0.
WaterRipple* WaterRippleRing::Next() {
    WaterRipple* r = &m_slots[m_cursor];
    m_cursor = m_cursor == 0 ? m_capacity - 1 : m_cursor - 1;
    return r;
}

void WaterRippleRing::Spawn() {
    if (m_capacity == 0) return;
    WaterRipple* r = Next();
    r->y = float(Random15()) / 32767.0f;
    r->x = float(Random15()) / 32767.0f;
    r->life = (0.8f + 0.2f * float(Random15()) / 32767.0f) * m_lifetime;
    // Uses the ripple's own random life, 0.8 to 1 times the lifetime, so it starts at full
    // brightness.
    r->inverseLife = 1.0f / r->life;
    r->radius = 0.0f;
    r->wrap = WaterRippleWrapCase(r->x, r->y, r->radius * m_scale);
}

void WaterRippleRing::SetRippleRate(float rate) {
    m_spawnRate = rate;
    for (uint32_t i = 0; i < m_capacity; ++i) Empty(&m_slots[i]);
    if (!(rate > 0.0f) || m_capacity == 0) return;
    const float d = m_lifetime / rate;
    // More ripples than slots would only overwrite each other: a huge rate stops after a full ring.
    uint32_t placed = 0;
    // Fills the ring with ripples of staggered age. With a lifetime of 100 and a rate of 4, d is
    // 25 and c runs 75, 50, 25, giving lives of 25, 50 and 75.
    for (float c = m_lifetime - d; c > 0.0f && placed < m_capacity; c -= d, ++placed) {
        WaterRipple* r = Next();
        r->y = float(Random15()) / 32767.0f;
        r->x = float(Random15()) / 32767.0f;
        r->life = m_lifetime - c;
        r->inverseLife = 1.0f / m_lifetime;
        r->radius = kInitialRadius;
        r->wrap = WaterRippleWrapCase(r->x, r->y, r->radius * m_scale);
    }
}

void WaterRippleRing::SetRippleLifetime(float frames) {
    if (std::isfinite(frames) && frames > 0.0f) m_lifetime = frames;
}

void WaterRippleRing::SetRippleGrowth(float perFrame) {
    if (std::isfinite(perFrame)) m_growth = perFrame;
}

void WaterRippleRing::SetRippleScale(float scale) {
    if (std::isfinite(scale) && scale > 0.0f) m_scale = scale;
}

void WaterRippleRing::Update(float dt) {
    if (m_capacity == 0) return;
    if (m_spawnRate > 0.0f) {
        // Added once per call, whatever dt is: a rate of 0.25 spawns on every fourth call.
        m_accumulator += m_spawnRate;
        uint32_t spawned = 0;
        while (m_accumulator >= 1.0f) {
            Spawn();
            m_accumulator -= 1.0f;
            if (++spawned >= m_capacity) {
                // A rate beyond a full ring per update: the rest would only overwrite what was just placed.
                m_accumulator = std::isfinite(m_accumulator) ? m_accumulator - std::floor(m_accumulator) : 0.0f;
                break;
            }
        }
    }
    const float g = dt * m_growth;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        WaterRipple& r = m_slots[i];
        if (!(r.life > 0.0f)) continue;
        r.life -= dt;
        r.radius += g;
        // Growth can carry a ripple over an edge, so its case is worked out again here.
        r.wrap = WaterRippleWrapCase(r.x, r.y, r.radius * m_scale);
    }
}

uint32_t WaterRippleRing::LiveCount() const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_capacity; ++i) n += m_slots[i].life > 0.0f ? 1u : 0u;
    return n;
}

uint32_t WaterRippleRing::VertexCount() const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_capacity; ++i)
        if (m_slots[i].life > 0.0f) n += WaterRippleWrapVertices(m_slots[i].wrap);
    return n;
}

uint32_t WaterRippleRing::BuildQuads(WaterRippleVertex* out, uint32_t capacity) const {
    using namespace water_map_ripples;
    uint32_t written = 0;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const WaterRipple& r = m_slots[i];
        if (!(r.life > 0.0f)) continue;
        const uint32_t c = r.wrap < 9 ? r.wrap : 0;
        const uint32_t n = kWrapVertices[c];
        // A ripple is written whole or not at all: with room for 20 and 16 written, one that needs
        // 8 ends the batch at 16.
        if (written + n > capacity) {
            vqd::debug_print("water map: ripple batch full at %u vertices; the rest are not drawn\n", capacity);
            break;
        }
        WaterRippleVertex* v = out + written;
        Quad(v, r, 0, 0, m_scale);
        if (n == 8) {
            // With a single crossed edge one of the two shifts is 0, so this one call serves both
            // directions.
            Quad(v + 4, r, kShiftX[c], kShiftY[c], m_scale);
        } else if (n == 16) {
            Quad(v + 4, r, kShiftX[c], 0, m_scale);
            Quad(v + 8, r, 0, kShiftY[c], m_scale);
            Quad(v + 12, r, kShiftX[c], kShiftY[c], m_scale);
        }
        written += n;
    }
    return written;
}
