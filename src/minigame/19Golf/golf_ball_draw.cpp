// The ball's drawing: the ribbons and lines of the aim line, the ground guide and the flight trail, and the
// rolling orientation and world transform written into the ball's entity.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/file/file_texture.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_course.h"

namespace mng_golf {
namespace {

// The layout has to agree with what the triangle strip call reads: 12 bytes of position, 4 of
// colour and 8 of texture coordinates make the 24 bytes passed as the stride.
struct RibbonVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(RibbonVertex) == 24);

struct LineVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(LineVertex) == 16);

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr uint32_t kTrailRibbon = 0xFAE63232u;
// Same colour as the ribbon in the lower three bytes; only the top byte, the alpha, differs: 100
// here against 250.
constexpr uint32_t kTrailLine = 0x64E63232u;
constexpr float kTrailHalfWidth = 0.05f;
// Trail points closer together than this are treated as one, so a nearly still ball draws no
// degenerate segments.
constexpr float kSegmentMin = 0.005f;
constexpr float kGuideStepLength = 1.093f;

// Sets its own blend mode because ribbons use another, but sets no world matrix. Each caller here
// draws a ribbon first, and DrawStrip leaves the identity matrix in place for the line.
void DrawLine(GolfVec a, GolfVec b, uint32_t colour) {
    vqd::gs_set_blend_mode(0);
    auto* v = static_cast<LineVertex*>(vqd::gs_begin_lines(2, sizeof(LineVertex)));
    if (v == nullptr) return;
    v[0] = {a.x, a.y, a.z, colour};
    v[1] = {b.x, b.y, b.z, colour};
    vqd::gs_end_lines();
}

// Drops the fraction, so 100.7 becomes 100. Converting through a signed integer matters, since
// turning a negative float straight into an unsigned one is undefined.
uint32_t GuideAlpha(float alpha) { return uint32_t(int32_t(alpha)) & 0xFF; }

// Where the ground guide touches the ground below a point: through the pass-through surfaces once.
GolfVec GuideGroundBelow(GolfVec p, float y0) {
    // The ray starts at height 50, so ground above that is not found.
    GolfContact c;
    if (GolfRayDown(GolfVec{p.x, 50, p.z, 0}, &c)) {
        // Kinds 77 to 80 do not stop the guide. A second ray starts 0.05 under such a hit, which
        // keeps it from striking the same surface again.
        if (c.kind < 77 || c.kind > 80) return c.point + GolfVec{0, kBallRadius, 0, 0};
        GolfContact below;
        if (GolfRayDown(c.point - GolfVec{0, 0.05f, 0, 0}, &below) && (below.kind < 77 || below.kind > 80))
            return below.point + GolfVec{0, kBallRadius, 0, 0};
    }
    // With no usable ground, the caller's last height stands in.
    return {p.x, y0 + kBallRadius, p.z, 0};
}

}  // namespace

// The sideways direction comes from the heading alone, not from a ribbon's end points, so a ribbon
// that runs off the heading looks narrower.
GolfVec CGolfBall::FlatSide() const { return RotY(GolfVec{0, 0, -1, 0}, DegToRad(m_heading + 90.0f)); }

// The points must alternate between the two sides, because v is taken from the index parity: 0, 1,
// 0, 1. They are already in world space, hence the identity matrix.
void CGolfBall::DrawStrip(const GolfVec (&at)[4], const float (&u)[4], uint32_t colour) {
    vqd::gs_set_blend_mode(1);
    if (m_texture != nullptr && m_texture->IsLoaded() && m_texture->texture >= 0 && vqd::gs_texture_is_ready(m_texture->texture))
        vqd::gs_set_texture(uint32_t(m_texture->texture));
    vqd::gs_set_world_matrix(kIdentity);
    auto* v = static_cast<RibbonVertex*>(vqd::gs_begin_triangle_strip(4, sizeof(RibbonVertex)));
    if (v == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) v[i] = {at[i].x, at[i].y, at[i].z, colour, u[i], float(i & 1)};
    vqd::gs_end_triangle_strip();
}

void CGolfBall::DrawRibbonFlat(GolfVec a, GolfVec b, float w, int32_t, uint32_t colour) {
    const GolfVec s = FlatSide() * w;
    DrawStrip({a - s, a + s, b - s, b + s}, {0, 0, 1, 1}, colour);
}

// Swapping the two sides reverses the winding, so this strip faces the opposite way to
// DrawRibbonFlat.
void CGolfBall::DrawRibbonFlatBack(GolfVec a, GolfVec b, float w, int32_t, uint32_t colour) {
    const GolfVec s = FlatSide() * w;
    DrawStrip({a + s, a - s, b + s, b - s}, {0, 0, 1, 1}, colour);
}

// A zero flag runs u from 0 at a to 0.5 at b, a gradient along the ribbon; any other flag holds u
// at 0.5 for an even look.
void CGolfBall::DrawRibbonUpright(GolfVec a, GolfVec b, float w, int32_t flag, uint32_t colour) {
    const GolfVec s = GolfVec{0, -1, 0, 0} * w;
    if (flag == 0) DrawStrip({a + s, a - s, b + s, b - s}, {0, 0, 0.5f, 0.5f}, colour);
    else DrawStrip({a - s, a + s, b - s, b + s}, {0.5f, 0.5f, 0.5f, 0.5f}, colour);
}

void CGolfBall::DrawRibbonSegment(GolfVec a, GolfVec b, float w, int32_t flag, uint32_t colour) {
    const GolfVec s = FlatSide() * w;
    if (flag == 0) DrawStrip({a + s, a - s, b + s, b - s}, {0, 0, 0.5f, 0.5f}, colour);
    else DrawStrip({a + s, a - s, b + s, b - s}, {0.5f, 0.5f, 0.5f, 0.5f}, colour);
}

void CGolfBall::DrawRibbonOriented(GolfVec a, GolfVec b, float w, int32_t kind, uint32_t colour) {
    if (kind < 0 || kind > 3) return;
    // Even kinds lie flat and odd kinds stand upright. The winding below pairs 0 with 3 and 1 with
    // 2, so drawing all four kinds shows both faces of both planes.
    const GolfVec s = (kind == 0 || kind == 2 ? FlatSide() : GolfVec{0, -1, 0, 0}) * w;
    if (kind == 0 || kind == 3) DrawStrip({b - s, b + s, a - s, a + s}, {0, 0, 0.5f, 0.5f}, colour);
    else DrawStrip({b + s, b - s, a + s, a - s}, {0, 0, 0.5f, 0.5f}, colour);
}

void CGolfBall::DrawAimLine(int32_t option) {
    GolfVec p = m_pos, v = m_vel;
    // Works on copies, so previewing one step of the launch velocity leaves the ball untouched.
    Integrate(p, v, 1);
    const uint32_t colour = GuideAlpha(m_guideAlpha) << 24 | 0x00FFFFu;
    DrawRibbonFlat(p, m_pos, 0.07f, 0, colour);
    if (option == 1) DrawRibbonFlatBack(p, m_pos, 0.07f, 0, colour);
    // The line stops a tenth short of the ribbon's end: for a step of length 1 it covers 0.9.
    DrawLine(m_pos, p + (m_pos - p) * 0.1f, colour);
}

void CGolfBall::DrawGroundGuide(float selector) {
    float n = selector < 0.7f ? 15.0f : 30.0f;
    const bool far = Length3(m_pos - m_holePos) > 35.0f;
    if (far) {
        GolfContact c;
        const GolfVec high = m_pos + GolfVec{0, 0.8f, 0, 0};
        // Obstacles are tested at two heights, so a low bank and a higher wall both shorten the
        // guide. The second cast already uses the length left by the first.
        if (GolfSegmentCast(high, m_aimDir, n * kGuideStepLength, &c)) n = Length3(c.point - high);
        const GolfVec low = m_pos + GolfVec{0, 0.1f, 0, 0};
        if (GolfSegmentCast(low, m_aimDir, n * kGuideStepLength, &c)) n = std::fmin(n, Length3(c.point - low));
    }
    if (n < 1.0f) return;
    const uint32_t alpha = GuideAlpha(m_guideAlpha);
    const uint32_t ribbon = alpha << 24 | 0x0000C8u;
    const uint32_t line = ((alpha + 50) & 0xFF) << 24 | 0x0000C8u;
    GolfVec s = m_pos + GolfVec{0, kBallRadius, 0, 0};
    float y0 = m_pos.y;
    const GolfVec end = m_pos + m_aimDir * n;
    // n serves as both the guide's length and its segment count. When far with n cut to 4.5, the
    // fourth point lies at 4.372, within 1 of the end, and snaps to 4.5.
    for (int32_t i = 1; n >= float(i); ++i) {
        GolfVec p = m_pos + m_aimDir * (float(i) * kGuideStepLength);
        if (far && Length3(p - end) < 1.0f) p = end;
        const GolfVec t = GuideGroundBelow(p, y0);
        DrawRibbonSegment(s, t, 0.04f, i, ribbon);
        DrawLine(s, t, line);
        s = t;
        // Carries the height forward as the fallback for the next point.
        y0 = t.y;
    }
}

void CGolfBall::DrawTrail() {
    if (Length3(m_trail[0] - m_trail[1]) > kSegmentMin) {
        for (int32_t kind : {2, 0, 1, 3}) DrawRibbonOriented(m_trail[1], m_trail[0], kTrailHalfWidth, kind, kTrailRibbon);
        DrawLine(m_trail[0], m_trail[1], kTrailLine);
    }
    const float speed = Length3(m_vel);
    int32_t count = 5;
    // Between 0.01 and 0.04 the tail shrinks with speed: 0.0255 gives 25 points. At 0.01 or below,
    // only the newest segment drawn above remains.
    if (speed > 0.04f) count = kTrailPoints;
    else if (speed > 0.005f) count = std::max(5, std::min(kTrailPoints, int32_t(speed * 1000.0f)));
    if (speed <= 0.01f) return;
    // Passing the ends in both orders reverses the winding, so each ribbon is visible from either
    // side.
    auto both = [&](GolfVec a, GolfVec b, int32_t flag) {
        DrawRibbonSegment(a, b, kTrailHalfWidth, flag, kTrailRibbon);
        DrawRibbonSegment(b, a, kTrailHalfWidth, flag, kTrailRibbon);
        DrawRibbonUpright(b, a, kTrailHalfWidth, flag, kTrailRibbon);
        DrawRibbonUpright(a, b, kTrailHalfWidth, flag, kTrailRibbon);
        DrawLine(a, b, kTrailLine);
    };
    for (int32_t i = 2; i <= count - 2; ++i)
        if (Length3(m_trail[i - 1] - m_trail[i]) > kSegmentMin) both(m_trail[i - 1], m_trail[i], i);
    // The oldest segment fades in along its texture column.
    if (Length3(m_trail[count - 2] - m_trail[count - 1]) > kSegmentMin) both(m_trail[count - 2], m_trail[count - 1], 0);
}

void CGolfBall::UpdateBallTransform() {
    if (m_entity == nullptr) return;
    m_entity->UpdateScreenVisibility();
    CStagePartsGolfGeometry& g = *m_entity->m_geometry;
    // Hiding returns before the transform is written, and nothing in this method makes the ball
    // visible again.
    if (m_inWater == 1) {
        g.m_visible = 0;
        return;
    }
    if (!IsAtRest()) {
        GolfVec axis;
        float angle;
        // If either horizontal component is almost zero, the aim direction replaces the velocity
        // in finding the roll axis.
        if (std::fabs(m_vel.x) < 0.00001f || std::fabs(m_vel.z) < 0.00001f) axis = Cross3(m_aimDir, m_contactNormal);
        else axis = Cross3(m_vel, m_contactNormal);
        angle = Length3(m_vel) * 8.0f;
        // Early contacts override rolling with a fixed spin about m_spinAxis. An offset under 1
        // keeps it until the second contact, a larger one until the tenth, and a negative offset
        // reverses it.
        if (std::fabs(m_impactOffset.y) < 1.0f && m_contactCount < 2) {
            axis = m_spinAxis;
            angle = 10.0f;
        } else if (std::fabs(m_impactOffset.y) >= 1.0f && m_contactCount < 10) {
            axis = m_spinAxis;
            angle = m_impactOffset.y < 0 ? -10.0f : 10.0f;
        }
        // A near-zero axis has no direction to normalise, so the orientation is kept.
        if (Length3(axis) > 1.1920929e-7f) {
            const GolfVec u = Unit3(axis) * std::sin(angle * 0.5f);
            const GolfVec b{u.x, u.y, u.z, std::cos(angle * 0.5f)};
            // The copy is needed because each component of the product reads all four old ones.
            const GolfVec a = m_orientation;
            m_orientation = {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                             a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
        }
    }
    // The world matrix: the orientation's rotation, then the translation to the ball.
    const GolfVec q = m_orientation;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Rows hold the rotated axes and the last row the translation. The formula needs a unit
    // quaternion; {0, 0, 0, 1} gives no rotation.
    const float m[16] = {1 - 2 * (yy + zz), 2 * (xy + wz),     2 * (xz - wy),     0,
                         2 * (xy - wz),     1 - 2 * (xx + zz), 2 * (yz + wx),     0,
                         2 * (xz + wy),     2 * (yz - wx),     1 - 2 * (xx + yy), 0,
                         m_pos.x,           m_pos.y,           m_pos.z,           1};
    std::memcpy(g.m_world, m, sizeof(m));
    // Position and rotation repeat what the matrix holds, so they must change together with it.
    g.m_position[0] = m_pos.x;
    g.m_position[1] = m_pos.y;
    g.m_position[2] = m_pos.z;
    g.m_position[3] = 1.0f;
    g.m_rotation[0] = q.x;
    g.m_rotation[1] = q.y;
    g.m_rotation[2] = q.z;
    g.m_rotation[3] = q.w;
}

}  // namespace mng_golf
