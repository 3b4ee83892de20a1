/*
 * Simulates and draws the arena ropes as eight damped springs, one per side. Hits come in through
 * the listener, and leans through RopeLean; both set a side's deflection, velocity and contact
 * point. Update then advances the springs, and DrawOpaque bends each side into a five-point line
 * and wraps three tubes around it. They meet in g_ring, which names the one geometry that receives
 * hits and holds the active flag that Update refreshes. While the flag is off, hits are dropped,
 * the springs freeze and nothing is drawn.
 */
#include "src/stage_parts/stage_parts_rope.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/texture_handle.h"
#include "src/fighter/name_key.h"
#include "src/fighter/stage_part_hit_listener.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/scenario_state.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"

namespace {
namespace stage_parts_rope {

// Ends A and B (x, z) of the top rope of each side.
constexpr float kRing[kRopeSides][4] = {
    {-1.7459f, 4.7519f, 1.7459f, 4.7519f},   {2.1256f, 4.5946f, 4.5946f, 2.1256f},
    {4.7519f, 1.7459f, 4.7519f, -1.7459f},   {4.5946f, -2.1256f, 2.1256f, -4.5946f},
    {1.7459f, -4.7519f, -1.7459f, -4.7519f}, {-2.1256f, -4.5946f, -4.5946f, -2.1256f},
    {-4.7519f, -1.7459f, -4.7519f, 1.7459f}, {-4.5946f, 2.1256f, -2.1256f, 4.5946f},
};

RopeRingState g_ring;

float Distance(const float* p, const float* q) {
    const float d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Compares the distances to the two ends instead of projecting onto the side: 1 from A and 3 from
// B gives 0.25. Height counts in both distances, so a point far below the rope drifts toward 0.5.
float ContactFraction(const RopeSide& s, const float* p) {
    const float da = Distance(p, s.a);
    const float sum = Distance(p, s.b) + da;
    return sum > 0.0f ? da / sum : 0.5f;
}

// Measures the distance to the side's endless vertical plane, from either face. Height has no
// effect because the normal's y is 0, and the ends do not limit it, so near a corner two sides can
// answer one position.
bool Near(const RopeSide& s, const float* p, float reach) {
    const float v = s.normal[0] * (s.a[0] - p[0]) + s.normal[1] * (s.a[1] - p[1]) + s.normal[2] * (s.a[2] - p[2]);
    return std::fabs(v) < reach;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

CStagePartsRopeGeometry* ActiveRing() { return g_ring.active != 0 ? g_ring.ring : nullptr; }

// The current ring answers the fighters' hits: a wall bounce pushes the ropes, a damage reaction kicks them.
class RopeHitListener : public IStagePartHitListener {
public:
    void OnHitReaction(const float position[4]) override { RopeKick(position); }
    void OnWallBounce(const float position[4], int32_t bounce) override { RopePush(position, bounce); }
};
RopeHitListener g_listener;

}  // namespace stage_parts_rope
}  // namespace

RopeRingState& RopeRing() { return stage_parts_rope::g_ring; }

CStagePartsRopeGeometry::CStagePartsRopeGeometry() {
    for (int32_t i = 0; i < kRopeSides; ++i) {
        RopeSide& s = m_sides[i];
        const float* r = stage_parts_rope::kRing[i];
        s.a[0] = r[0];
        s.a[1] = kRopeTopHeight;
        s.a[2] = r[1];
        s.b[0] = r[2];
        s.b[1] = kRopeTopHeight;
        s.b[2] = r[3];
        const float d[3] = {s.a[0] - s.b[0], 0.0f, s.a[2] - s.b[2]};
        const float len = std::sqrt(d[0] * d[0] + d[2] * d[2]);
        // Side 0 has d = (-3.4918, 0, 0), which gives the normal (0, 0, -1), toward the ring's
        // centre. Swapping a side's ends in the table would turn its normal and its bend around.
        s.normal[0] = -d[2] / len;
        s.normal[2] = d[0] / len;
        s.angle = -vqd::math_atan2_angle16(d[2], d[0]);
    }
    const float origin[4] = {};
    m_lightCount = StagePartsFindNearestLights(origin, m_lightIds);
    // The first geometry claims the ring and the listener. One made while it lives gets no hits
    // and does not take over when the first is destroyed.
    if (stage_parts_rope::g_ring.ring == nullptr) {
        stage_parts_rope::g_ring.ring = this;
        SetStagePartHitListener(&stage_parts_rope::g_listener);
    }
}

CStagePartsRopeGeometry::~CStagePartsRopeGeometry() {
    if (stage_parts_rope::g_ring.ring == this) {
        stage_parts_rope::g_ring.ring = nullptr;
        ClearStagePartHitListener(&stage_parts_rope::g_listener);
    }
}

int32_t CStagePartsRopeGeometry::IsVisible(int32_t) { return stage_parts_rope::g_ring.active; }

void CStagePartsRopeGeometry::Update() {
    RopeRingState& ring = stage_parts_rope::g_ring;
    ring.active = CScenarioState::TestNamedFlag(kRopeRingFlag, 1);
    if (ring.active == 0) return;
    for (RopeSide& s : m_sides) {
        // Snapping to zero ends the swing, which damping alone would only shrink. Both values must
        // be small, because a rope crossing its rest line has little deflection but still moves.
        if (std::fabs(s.deflection) < 0.01f && std::fabs(s.velocity) < 0.01f) {
            s.deflection = 0.0f;
            s.velocity = 0.0f;
        } else {
            s.velocity -= s.deflection * 0.3f;
        }
        // The new velocity acts in the same step: from deflection 0.5 at rest it becomes -0.15, is
        // damped to -0.1425, and the deflection falls to 0.3575.
        s.velocity *= 0.95f;
        s.deflection += s.velocity;
        s.contact = s.contact * 0.98f + 0.00999999f;  // relaxes toward the middle
    }
    // An unchanged counter means no RopeLean call since the last update, so the hold is over and
    // counting restarts.
    if (m_leanCounter == m_leanPrevious) m_leanCounter = 0;
    m_leanPrevious = m_leanCounter;
    uint8_t key[32];
    MakeNameKey(key, kRopeTextureName);
    const int32_t texture = vqd::gs_find_resource_by_key(key, 0);
    ring.texture = texture < 0 ? 0 : texture;
}

void CStagePartsRopeGeometry::SidePolyline(int32_t side, float out[5][4]) const {
    const RopeSide& s = m_sides[side];
    const float c = s.contact;
    const float g = (1.0f - c) / 2.0f + c;
    const float u[3] = {s.deflection * vqd::angle16_sin(s.angle), 0.0f, s.deflection * vqd::angle16_cos(s.angle)};
    // Each stretch beside the contact point gets a midpoint: contact 0.4 gives 0, 0.2, 0.4, 0.7
    // and 1. The ends have no pull and stay fixed; u follows the inward normal and is subtracted,
    // so positive deflection bulges outward.
    const float params[5] = {0.0f, c / 2.0f, c, g, 1.0f};
    const float pull[5] = {0.0f, 0.7f, 1.0f, 0.7f, 0.0f};
    for (int32_t p = 0; p < 5; ++p) {
        for (int32_t k = 0; k < 3; ++k) out[p][k] = s.a[k] + params[p] * (s.b[k] - s.a[k]) - pull[p] * u[k];
        out[p][3] = params[p];
    }
}

void CStagePartsRopeGeometry::BuildTube(const float points[5][4], int32_t angle, RopeVertex out[kRopeStripVertices]) {
    // Six ring offsets about the rope's axis, in the plane of the side's normal and the vertical.
    const float n[3] = {vqd::angle16_sin(angle), 0.0f, vqd::angle16_cos(angle)};
    float ring[6][3];
    for (int32_t k = 0; k < 6; ++k) {
        const float s = vqd::angle16_sin(k * 10922), c = vqd::angle16_cos(k * 10922);
        ring[k][0] = kRopeRadius * s * n[0];
        ring[k][1] = kRopeRadius * c;
        ring[k][2] = kRopeRadius * s * n[2];
    }
    int32_t v = 0;
    for (int32_t f = 0; f < 6; ++f) {
        const int32_t next = (f + 1) % 6;
        for (int32_t i = 0; i < 5; ++i) {
            // Odd faces run from end B back to end A, so each face starts at the end where the
            // previous one stopped and all six fit in one strip.
            const int32_t p = (f % 2) != 0 ? 4 - i : i;
            const int32_t order[2][2] = {{next, f}, {f, next}};  // even faces put the f + 1 vertex first
            for (int32_t j = 0; j < 2; ++j) {
                const int32_t k = order[f % 2][j];
                RopeVertex& out1 = out[v++];
                for (int32_t a = 0; a < 3; ++a) {
                    out1.position[a] = points[p][a] + ring[k][a];
                    out1.normal[a] = ring[k][a] / kRopeRadius;
                }
                out1.colour = kRopeColour;
                out1.colour2 = kRopeColour2;
                // On the last face, next is ring offset 0 again, but its coordinate must be 0.96,
                // not 0, or the texture would run backwards across that face.
                out1.uv[0] = 0.16f * float(k == f ? f : f + 1);
                out1.uv[1] = 4.0f * points[p][3];
            }
        }
    }
}

void CStagePartsRopeGeometry::DrawOpaque() {
    if (stage_parts_rope::g_ring.active == 0) return;
    if (CActLightManager* lights = GetLightManager()) lights->AlignLightToCamera();
    StagePartsBindLights(m_sides[0].a, m_lightIds, m_lightCount);
    StagePartsSetBlendMode(0);
    vqd::gs_set_texture(uint32_t(stage_parts_rope::g_ring.texture));
    for (int32_t side = 0; side < kRopeSides; ++side) {
        float points[5][4];
        SidePolyline(side, points);
        for (int32_t rope = 0; rope < 3; ++rope) {
            RopeVertex strip[kRopeStripVertices];
            BuildTube(points, m_sides[side].angle, strip);
            vqd::gs_draw_strip_up(strip, kRopeStripVertices, sizeof(RopeVertex));
            StagePartsTraceEvent("rope", side * 3 + rope);
            // The three ropes share one bend and differ only in height: 2.4, 2.0 and 1.6 at rest
            // and in motion.
            for (auto& p : points) p[1] -= kRopeGap;
        }
    }
}

void CStagePartsRope::SetupFromRecord(uint16_t, StagePartRecord*) {
    m_geometry = new CStagePartsRopeGeometry();
    AttachStagePartGeometry(this, m_geometry);
    AttachStagePartRender<CStagePartsRenderClipSetupAlways>(this);
    AttachStagePartRender<CStagePartsRenderSort>(this);
    AttachStagePartRender<CStagePartsRenderOpaque>(this);
    AttachStagePartRender<CStagePartsRenderLuminance>(this);
    AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    AttachStagePartRender<CStagePartsRenderGlare>(this);
}

void RopePush(const float position[4], int32_t strong) {
    using namespace stage_parts_rope;
    CStagePartsRopeGeometry* ring = ActiveRing();
    if (ring == nullptr) return;
    for (RopeSide& s : ring->m_sides) {
        if (!Near(s, position, kRopeReach)) continue;
        // The deflection is set, not added, so repeated bounces do not pile up; the velocity is
        // left as it was.
        s.deflection = strong != 0 ? 0.5f : 0.2f;
        s.contact = Clamp(ContactFraction(s, position), 0.1f, 0.9f);
    }
}

void RopeKick(const float position[4]) {
    using namespace stage_parts_rope;
    CStagePartsRopeGeometry* ring = ActiveRing();
    if (ring == nullptr) return;
    for (RopeSide& s : ring->m_sides) {
        if (!Near(s, position, kRopeReach)) continue;
        // A kick discards any deflection still swinging. Its velocity must exceed the 0.01 rest
        // threshold in Update, or the next step would cancel it.
        s.velocity = 0.03f;
        s.deflection = 0.0f;
        s.contact = Clamp(ContactFraction(s, position), 0.1f, 0.9f);
    }
}

void RopeLean(const float position[4]) {
    using namespace stage_parts_rope;
    CStagePartsRopeGeometry* ring = ActiveRing();
    if (ring == nullptr) return;
    // Counts calls, even those far from every side: 1 to 14 do nothing, 15 to 30 act, and later
    // ones wait for the reset in Update.
    ++ring->m_leanCounter;
    if (ring->m_leanCounter < kRopeLeanFirst || ring->m_leanCounter > kRopeLeanLast) return;
    for (RopeSide& s : ring->m_sides) {
        std::memcpy(g_ring.lastLean, position, sizeof g_ring.lastLean);
        if (!Near(s, position, kRopeLeanReach)) continue;
        const float f = ContactFraction(s, position);
        s.contact = f;
        // Outside this middle stretch only the contact point moves. Inside it, each acting call
        // restarts the swing, so with one call per update the rope is held at a deflection of
        // 0.095.
        if (f >= 0.28f && f <= 0.72f) {
            s.velocity = 0.1f;
            s.deflection = 0.0f;
        }
    }
}
