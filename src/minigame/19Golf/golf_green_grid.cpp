// The shape of the ground near the cup: the green's height levels collected from its ground polygons and
// ordered into contour lines, the distance rings of the nearest-the-pin game, and the screen-space lines,
// the impact-band arc and the ground helpers the play HUD draws with.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "engine/collision/polygon_collector.h"
#include "engine/collision/world_queries.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "port/display_info_request.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"

namespace mng_golf {
namespace {

// Written straight into the draw buffers, whose stride is sizeof(GridVertex): three floats and a
// packed colour, 16 bytes. Padding or a new field would change that stride, which the assertion
// below catches.
struct GridVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(GridVertex) == 16);

constexpr float kGridIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr uint32_t kGridGatherCapacity = 2048;
constexpr float kGridGatherRadius = 25.0f;
constexpr float kRingStep = 2.1872f;
constexpr float kRingLift = 0.025f;
// Index 0 is a filler, since the rings drawn are 1 to 5 and row 0 holds only the inner edge of
// ring 1.
constexpr uint32_t kRingColours[6] = {0, 0x640000FF, 0x640064C8, 0x6400C8A0, 0x6480FF80, 0x64A0C840};
constexpr float kGridLineWidth = 1.2f;
constexpr float kContourLift = 0.25f;

GolfVec GridCup(int32_t hole) {
    // A hole number outside the table uses row 0, the origin.
    const GolfPoint c = kHoleCup[hole >= 0 && hole < 10 ? hole : 0];
    return {c.x, c.y, c.z, 0};
}

// Recognises the all-zero vector by which LevelCrossing reports that an edge does not meet the
// level.
bool GridIsZero(GolfVec p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f && p.w == 0.0f; }

GolfVec GridMid(GolfVec a, GolfVec b) { return (a + b) * 0.5f; }

// The unit vector by the reciprocal square root refined by one Newton step.
GolfVec GridUnitNewton(GolfVec v) {
    const float x = Dot3(v, v);
    // Written as a negated test so that NaN also gives the zero vector, as a zero length does, and
    // no division by zero follows.
    if (!(x > 0.0f)) return {};
    float r = 1.0f / std::sqrt(x);
    r = r * 0.5f * (3.0f - x * r * r);
    return {v.x * r, v.y * r, v.z * r, 0};
}

// A draw in screen pixels made inside a world pass: for its length the 2-D vertex stage maps the pixels of a
// 2-D screen of the given size, whatever stage the pass had. The stage and the 2-D pass's 1280 x 720 screen
// come back afterwards, so the world strips drawn next still go through the view.
class GridPixelSpace {
public:
    GridPixelSpace(float width, float height) : m_context(vqd::gs_current_render_context()) {
        // Without a context both the constructor and the destructor do nothing.
        if (m_context == nullptr) return;
        // The stage and format are saved before Select replaces them; the destructor hands them
        // back.
        m_stage = m_context->vs_index;
        m_format = m_context->vertex_format;
        Select(vqd::kSys2dVertexShader, nullptr);
        vqd::gs_set_2d_screen_size(width, height);
    }
    ~GridPixelSpace() {
        if (m_context == nullptr) return;
        vqd::gs_set_2d_screen_size(1280.0f, 720.0f);
        Select(m_stage, m_format);
    }
    GridPixelSpace(const GridPixelSpace&) = delete;
    GridPixelSpace& operator=(const GridPixelSpace&) = delete;

private:
    void Select(uint16_t stage, const void* format) {
        m_context->vs_index = stage;
        m_context->vertex_format = format;
        // The dirty bits mark the shader and the format as changed. They are added with |= so that
        // other pending changes are kept.
        m_context->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyVertexFormat);
    }
    vqd::render_context* m_context;
    uint16_t m_stage = 0;
    const void* m_format = nullptr;
};

void GridStrip(const GolfVec* points, int32_t count, uint32_t colour) {
    vqd::gs_set_blend_mode(0);
    // The points are already in world space, so the world matrix must be the identity.
    vqd::gs_set_world_matrix(kGridIdentity);
    auto* v = static_cast<GridVertex*>(vqd::gs_begin_triangle_strip(uint32_t(count), sizeof(GridVertex)));
    // With no buffer there is nothing to fill, and the strip is not ended either.
    if (v == nullptr) return;
    for (int32_t i = 0; i < count; ++i) v[i] = {points[i].x, points[i].y, points[i].z, colour};
    vqd::gs_end_triangle_strip();
}

}  // namespace

GolfVec CGolfPlay::LevelCrossing(GolfVec p, GolfVec q, float a) {
    if (p.y < a && a < q.y) {
        const GolfVec d = Unit3(q - p);
        const float s = (a - p.y) / d.y;
        return {p.x + d.x * s, a, p.z + d.z * s, 0};
    }
    if (q.y < a && a < p.y) {
        const GolfVec d = Unit3(p - q);
        const float s = (a - q.y) / d.y;
        return {q.x + d.x * s, a, q.z + d.z * s, 0};
    }
    // An edge lying on the level gives its midpoint, and an edge touching it with one end gives
    // that end.
    if (a == p.y && a == q.y) return (p + q) * 0.5f;
    if (a == p.y) return p;
    if (a == q.y) return q;
    return {};
}

GolfVec CGolfPlay::GroundPointBelow(GolfVec p) {
    // The ray starts one unit higher, so a point lying on the ground or slightly under it still
    // finds the surface.
    const GolfVec from = p + GolfVec{0, 1, 0, 0};
    GolfContact c;
    if (GolfRayDown(from, &c)) return c.point + GolfVec{0, 0.0165f, 0, 0};
    // On a miss the result is the raised start, one unit above p, not p itself.
    return from;
}

// Cuts the edges of the green polygons around the hole at evenly spaced heights. Each row collects
// the crossings of one height in the order the polygons come, which is not yet a line;
// OrderGreenContours puts them in order at the end.
void CGolfPlay::BuildGreenGrid() {
    if (m_gridPoints == nullptr || m_gridCounts == nullptr) return;
    for (uint32_t r = 0; r < kGolfGridRows; ++r) m_gridCounts[r] = 0;
    const int32_t hole = CurrentHole();
    const uint32_t density = m_gridDensity != 0 ? m_gridDensity : 3;
    const float step = float(density) * 0.01f;
    // The level at cup height. With density 3 the step is 0.03 and middle is 16, so level 16 lies
    // at the cup's height, level 20 at 0.12 above it and level 0 at 0.48 below, before the offset.
    const int32_t middle = int32_t(50 / density);
    const float offset = hole == 5 ? -0.5f : 0.0f;
    const GolfVec cup = GridCup(hole);
    GolfVec centres[3] = {cup};
    int32_t centreCount = 1;
    // On these three holes the gathering is centred away from the cup; the level heights are still
    // measured from the cup.
    if (hole == 5) centres[0] = {-12.076f, -4.768f, -247.21f, 0};
    if (hole == 7) centres[0] = {-14.057f, -5.417f, -68.23f, 0};
    if (hole == 9) centres[0] = {-12.708f, -3.39f, -183.332f, 0};
    if (hole == 8) {
        // Hole 8 keeps the cup and adds two centres. Polygons within reach of more than one centre
        // give their points again; the ordering drops such repeats.
        centres[1] = {-26.86f, 6.193f, -367.866f, 0};
        centres[2] = {-20.204f, 6.455f, -368.632f, 0};
        centreCount = 3;
    }
    std::unique_ptr<ct::gathered_polygon[]> records(new (std::nothrow) ct::gathered_polygon[kGridGatherCapacity]);
    // The counts are already zero, so a failed allocation leaves an empty grid rather than the
    // previous one.
    if (records == nullptr) return;
    for (int32_t ci = 0; ci < centreCount; ++ci) {
        const GolfVec centre = centres[ci];
        ct::polygon_collector gather;
        gather.buffer = records.get();
        gather.capacity = kGridGatherCapacity;
        const uint32_t found =
            ct::gather_polygons(&gather, ct::sphere{ct::vec4{centre.x, centre.y, centre.z, kGridGatherRadius}}, 0xFFFFFFFFu);
        // Limited by both numbers, so a count larger than the buffer does not read past its end.
        for (uint32_t i = 0; i < found && i < kGridGatherCapacity; ++i) {
            const ct::gathered_polygon& g = records[i];
            // The ground type is the second-lowest byte of the attribute; other ground is ignored.
            if (((g.attribute >> 8) & 0xFF) != uint32_t(GroundGreen)) continue;
            const bool quad = g.kind == ct::kGatheredQuadrangle;
            if (quad && hole == 9) continue;
            if (!quad && g.kind != ct::kGatheredTriangle) continue;
            GolfVec corner[4];
            for (int32_t k = 0; k < 4; ++k) corner[k] = {g.corner[k].x, g.corner[k].y, g.corner[k].z, 0};
            // Leaves out polygons whose first corner is within 0.3 of the gathering centre.
            if (!(Length3(corner[0] - centre) > 0.3f)) continue;
            const int32_t edges = quad ? 4 : 3;
            for (uint32_t level = 0; level < kGolfGridRows; ++level) {
                const float y = cup.y + float(int32_t(level) - middle) * step + offset;
                GolfVec* row = m_gridPoints + level * kGolfGridRowPoints;
                for (int32_t e = 0; e < edges; ++e) {
                    // The remainder closes the outline: for a triangle, edge 2 runs from corner 2
                    // back to corner 0, and corner 3 is not used.
                    const GolfVec p = LevelCrossing(corner[e], corner[(e + 1) % edges], y);
                    // Once a row is full, further crossings of that level are dropped.
                    if (GridIsZero(p) || m_gridCounts[level] >= kGolfGridRowPoints) continue;
                    row[m_gridCounts[level]++] = p;
                }
            }
        }
    }
    OrderGreenContours();
}

// Turns each row of loose points into lines: starting at the point farthest from the hole's
// reference, it keeps taking the nearest remaining one. Near repeats are dropped, wide gaps split
// the row into segments, and the lines are then smoothed.
void CGolfPlay::OrderGreenContours() {
    if (m_gridPoints == nullptr || m_gridCounts == nullptr) return;
    const int32_t hole = CurrentHole();
    const GolfPoint ref = kHoleGridReference[hole >= 0 && hole < 10 ? hole : 0];
    auto closeSegment = [](GolfVec* row, uint32_t start, uint32_t end) {
        // Here end is the index of the segment's last point. If both ends are less than 5 apart,
        // each moves halfway to their midpoint: ends at 0 and 4 become 1 and 3.
        if (end <= start || !(Length3(row[end] - row[start]) < 5.0f)) return;
        const GolfVec m = GridMid(row[start], row[end]);
        row[start] = GridMid(row[start], m);
        row[end] = GridMid(row[end], m);
    };
    for (uint32_t r = 0; r < kGolfGridRows; ++r) {
        GolfVec* row = m_gridPoints + r * kGolfGridRowPoints;
        uint32_t n = m_gridCounts[r] < kGolfGridRowPoints ? m_gridCounts[r] : kGolfGridRowPoints;
        if (n == 0) continue;
        // Takes the height of the row, which all its points share, so the distances compared below
        // are horizontal.
        const GolfVec R{ref.x, row[0].y, ref.z, 0};
        uint32_t far = 0;
        for (uint32_t i = 1; i < n; ++i)
            if (Length3(row[i] - R) > Length3(row[far] - R)) far = i;
        std::swap(row[0], row[far]);
        uint32_t segmentStart = 0;
        for (uint32_t i = 1; i < n;) {
            uint32_t best = i;
            // If no point is nearer than 100, best stays at i and the distance counts as a gap,
            // which starts a new segment.
            float bestD = 100.0f;
            for (uint32_t j = i; j < n; ++j) {
                const float d = Length3(row[j] - row[i - 1]);
                if (d < bestD) {
                    bestD = d;
                    best = j;
                }
            }
            std::swap(row[i], row[best]);
            const float d = bestD;
            if (d < 1.0f) {
                // Almost on top of the last point: dropped, and the next nearest is tried at this place.
                for (uint32_t j = i; j + 1 < n; ++j) row[j] = row[j + 1];
                // The row gets shorter while i stays where it is, so the loop still ends.
                --n;
                row[n] = GolfVec{};
                continue;
            }
            if (d > 5.0f) {
                // The finished segment ends at i - 1; point i opens the next one.
                closeSegment(row, segmentStart, i - 1);
                segmentStart = i;
            }
            ++i;
        }
        // The last segment has no gap after it, so it is closed here.
        closeSegment(row, segmentStart, n - 1);
        m_gridCounts[r] = n;
    }
    const int32_t passes = hole == 2 || hole == 4 ? 5 : hole == 8 ? 2 : 1;
    std::unique_ptr<GolfVec[]> copy(new (std::nothrow) GolfVec[kGolfGridRowPoints]);
    if (copy == nullptr) return;
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (uint32_t r = 0; r < kGolfGridRows; ++r) {
            GolfVec* row = m_gridPoints + r * kGolfGridRowPoints;
            const uint32_t n = m_gridCounts[r] < kGolfGridRowPoints ? m_gridCounts[r] : kGolfGridRowPoints;
            if (n == 0) continue;
            GolfVec* o = copy.get();
            // The smoothing overwrites the row while it still needs the old neighbours, so it
            // reads them from this copy.
            std::memcpy(static_cast<void*>(o), row, sizeof(GolfVec) * n);
            // The row keeps the first n points of the smoothed line and then its last point.
            uint32_t w = 0;
            auto put = [&](GolfVec p) {
                if (w < n) row[w] = p;
                ++w;
            };
            put(o[0]);
            for (uint32_t j = 1; j < n && w < n; ++j) {
                const float d = Length3(o[j] - o[j - 1]);
                // A close pair is replaced by its midpoint, while a gap keeps its points so that
                // separate segments are not joined by a point in between. Points at 0, 2, 4 and 6
                // become 0, 1, 3, 5 and, with the last point added below, 6.
                if (d < 5.0f) {
                    put(GridMid(o[j - 1], o[j]));
                } else if (hole != 4) {
                    put(o[j - 1]);
                    put(o[j]);
                } else {
                    put(o[j]);
                }
            }
            // Each pass lengthens the row by one point as long as there is room for it.
            if (n < kGolfGridRowPoints - 1) {
                row[n] = o[n - 1];
                m_gridCounts[r] = n + 1;
            }
        }
    }
    // The ordering gives these two points of this row the wrong way round.
    if (hole == 3 && m_gridCounts[20] >= 28) {
        // The test for 28 points makes sure that index 27 exists.
        GolfVec* row = m_gridPoints + 20 * kGolfGridRowPoints;
        std::swap(row[26], row[27]);
    }
}

// Uses the same rows as the green grid, so building the rings replaces a grid built before. Row 0
// is a small circle at the cup and rows 1 to 5 are the rings, each point dropped onto the ground
// by a ray.
void CGolfPlay::BuildPinRings() {
    if (m_gridPoints == nullptr || m_gridCounts == nullptr) return;
    for (uint32_t r = 0; r < kGolfGridRows; ++r) m_gridCounts[r] = 0;
    const GolfVec c = GridCup(CurrentHole());
    auto cast = [&](uint32_t row, float radius, uint32_t segments, float lift) {
        // The count includes n = segments, whose angle of 360 degrees repeats the first point and
        // closes the ring.
        for (uint32_t n = 0; n <= segments; ++n) {
            const float t = DegToRad(360.0f / float(segments) * float(n));
            const GolfVec from{c.x + radius * std::cos(t), 50.0f, c.z - radius * std::sin(t), 0};
            GolfContact hit;
            // A ray that finds no ground adds no point, so a row can be shorter than segments + 1.
            if (!GolfRayDown(from, &hit) || m_gridCounts[row] >= kGolfGridRowPoints) continue;
            m_gridPoints[row * kGolfGridRowPoints + m_gridCounts[row]++] = hit.point + GolfVec{0, lift, 0, 0};
        }
    };
    cast(0, 0.1f, 12, 0.0f);
    uint32_t s = 12;
    for (uint32_t r = 1; r <= 5; ++r) {
        // The rings get 24, 48, 96, 192 and 192 segments: doubling stops once s has reached 128.
        if (s < 128) s *= 2;
        cast(r, float(r) * kRingStep, s, kRingLift);
    }
}

void CGolfPlay::DrawPinRings() {
    BuildPinRings();
    if (m_gridPoints == nullptr || m_gridCounts == nullptr) return;
    for (uint32_t r = 1; r <= 5; ++r) {
        const GolfVec* o = m_gridPoints + r * kGolfGridRowPoints;
        const GolfVec* in = m_gridPoints + (r - 1) * kGolfGridRowPoints;
        const uint32_t no = m_gridCounts[r], ni = m_gridCounts[r - 1];
        // If every ray hit and the rows had room, ring 1 has 25 points outside and 13 inside and
        // takes this branch; ring 5 has as many inside as outside and takes the other.
        if (ni < no && no > 2) {
            // Twice the points outside: each inner step fans over two outer steps.
            for (uint32_t k = 2; k < no; k += 2) {
                const uint32_t l = k / 2;
                // Rows shortened by missed rays can run out of inner points first; the ring then
                // ends here.
                if (l >= ni) break;
                const GolfVec strip[5] = {o[k - 2], in[l - 1], o[k - 1], in[l], o[k]};
                GridStrip(strip, 5, kRingColours[r]);
            }
        } else if (no > 1) {
            for (uint32_t k = 1; k < no && k < ni; ++k) {
                const GolfVec strip[4] = {in[k - 1], o[k - 1], in[k], o[k]};
                GridStrip(strip, 4, kRingColours[r]);
            }
        }
    }
}

void CGolfPlay::DrawPracticeRings() {
    // Counts each call, also those that draw nothing.
    ++m_hudDraws;
    if (m_mode != 1 || m_ringFrames == 0) return;
    // The rings last for m_ringFrames draws; the zero test above keeps the counter from going
    // below zero.
    --m_ringFrames;
    DrawPinRings();
}

// Draws a line of constant pixel width by projecting both ends on the CPU and laying a thin strip
// between them in screen space.
void CGolfPlay::DrawGridLine(GolfVec a, GolfVec b, uint32_t colour) {
    const vqd::render_context* rc = vqd::gs_current_render_context();
    if (rc == nullptr) return;
    const float (*view)[4] = rc->transform.view.m;
    const float (*proj)[4] = rc->transform.projection.m;
    auto mul = [](const float (*m)[4], const float* p, float* out) {
        // Row vector times matrix: the point's fourth component multiplies row 3, which holds the
        // translation.
        for (int32_t c = 0; c < 4; ++c) out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + p[3] * m[3][c];
    };
    // The two clip distances of the projection, where the depth z' / w' (z' = z m22 + m32, w' = -z) is 0
    // and 1: m32 / m22 and m32 / (m22 + 1), whichever way the depth runs; the nearer one is the near plane.
    const float m22 = proj[2][2], m32 = proj[3][2];
    float nearDistance = 0.0f;
    // The two excluded values would divide by zero; the distance then stays 0. With planes at 1
    // and 100, m22 and m32 are both about -1.0101, the two quotients are 1 and 100, and 1 is
    // taken.
    if (m22 != 0.0f && m22 != -1.0f) {
        const float n1 = std::fabs(m32 / m22), n2 = std::fabs(m32 / (m22 + 1.0f));
        nearDistance = n1 < n2 ? n1 : n2;
    }
    const float pa[4] = {a.x, a.y, a.z, 1}, pb[4] = {b.x, b.y, b.z, 1};
    float va[4], vb[4];
    mul(view, pa, va);
    mul(view, pb, vb);
    // The view looks along negative z. A line with either end at or before the near plane is
    // dropped whole, not cut.
    if (va[2] >= -nearDistance || vb[2] >= -nearDistance) return;
    float ca[4], cb[4];
    mul(proj, va, ca);
    mul(proj, vb, cb);
    if (ca[3] == 0.0f || cb[3] == 0.0f) return;
    const float width = float(int32_t(Brix::display_size.width));
    const float height = float(int32_t(Brix::display_size.height));
    // Clip range -1 to 1 becomes 0 to width, and y is flipped because pixels count downward: the
    // centre of a 1920 x 1080 display is (960, 540). The depth is kept as z.
    const GolfVec A{(ca[0] / ca[3] * 0.5f + 0.5f) * width, (0.5f - ca[1] / ca[3] * 0.5f) * height, ca[2] / ca[3], 0};
    const GolfVec B{(cb[0] / cb[3] * 0.5f + 0.5f) * width, (0.5f - cb[1] / cb[3] * 0.5f) * height, cb[2] / cb[3], 0};
    const float dx = B.x - A.x, dy = B.y - A.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) return;
    // The line's direction turned by 90 degrees and scaled to the width. The strip widens to one
    // side only: a line running right gets (0, -1.2), the side above it.
    const GolfVec n{dy / length * kGridLineWidth, -dx / length * kGridLineWidth, 0, 0};
    // Given the same size the pixels were computed with. It lasts until the method returns, so the
    // early return below restores the stage too.
    const GridPixelSpace pixels(width, height);
    vqd::gs_set_world_matrix(kGridIdentity);
    auto* v = static_cast<GridVertex*>(vqd::gs_begin_triangle_strip(4, sizeof(GridVertex)));
    if (v == nullptr) return;
    const GolfVec at[4] = {A, B, A + n, B + n};
    for (int32_t i = 0; i < 4; ++i) v[i] = {at[i].x, at[i].y, at[i].z, colour};
    vqd::gs_end_triangle_strip();
}

// Exceptions by hole, row and point index. The indices refer to the ordered and smoothed rows, so
// a change to the density, the ordering or the number of smoothing passes moves them to other
// points.
int32_t CGolfPlay::IsContourPointSkipped(uint32_t row, uint32_t k) const {
    switch (CurrentHole()) {
    case 3:
        if (row == 19) return k > 20;
        if (row == 21) return k == 23;
        if (row == 23) return k > 7;
        return row > 23;
    case 7: return row == 31 && k == 9;
    case 8:
        if (row == 20) return k > 6;
        if (row == 21) return k > 9;
        return 0;
    case 9:
        if (row == 8) return 1;
        if (row == 17) return k > 15;
        if (row == 18) return k == 1 || k == 2 || k >= 14;
        if (row == 19) return k > 13;
        return row > 19;
    default: return 0;
    }
}

// Here t is the height above the cup in grid steps: -10 gives 0xFF788700, 0 gives 0xFF00FF00 and
// 10 gives 0xFF008778. At 12 per step the value reaches 240 at 20 steps, so it stays within its
// byte; beyond that the colour is fixed.
uint32_t CGolfPlay::ContourColour(float t) {
    if (t < -20.0f) return 0xFFFF0000u;
    if (t < 0.0f)
        return 0xFF000000u + (uint32_t(int32_t(12.0f * std::fabs(t))) & 0xFF) * 0x10000u +
               (uint32_t(int32_t(255.0f + 12.0f * t)) & 0xFF) * 0x100u;
    if (t <= 20.0f)
        return 0xFF000000u + (uint32_t(int32_t(255.0f - 12.0f * t)) & 0xFF) * 0x100u + (uint32_t(int32_t(12.0f * t)) & 0xFF);
    return 0xFF0000FFu;
}

void CGolfPlay::DrawGreenContours() {
    if (m_gridPoints == nullptr || m_gridCounts == nullptr || m_camera == nullptr) return;
    const int32_t hole = CurrentHole();
    int32_t first = -1, last = 0;
    for (uint32_t r = 0; r < kGolfGridRows; ++r) {
        if (m_gridCounts[r] == 0) continue;
        first = int32_t(r);
        break;
    }
    if (first < 0) return;
    for (uint32_t r = uint32_t(first) + 1; r < kGolfGridRows; ++r)
        if (m_gridCounts[r] == 0) {
            // The row before the first empty one. The drawing loop stops short of it, so with rows
            // 4 to 12 filled it covers 4 to 11.
            last = int32_t(r) - 1;
            break;
        }
    if (hole == 3) {
        ++first;
        last = 23;
    } else if (hole == 6) {
        ++first;
    } else if (hole == 9) {
        first = 6;
        last = 19;
    }
    if (first >= last) return;
    // The distance at which two points no longer belong to the same line; it also decides whether
    // a line's ends are near enough to close.
    const float f = hole == 6 ? 8.0f : hole == 8 ? 5.0f : 3.0f;
    EntityVec4 eye{};
    m_camera->GetPosition(&eye);
    const GolfVec E{eye.x, eye.y, eye.z, 0};
    const GolfVec cup = GridCup(hole);
    const float step = float(m_gridDensity != 0 ? m_gridDensity : 3) * 0.01f;
    // Moves a point 0.25 toward the eye, which lifts it clear of the ground while it still
    // projects to the same place on the screen.
    auto liftOf = [&](GolfVec p) { return GridUnitNewton(E - p) * kContourLift; };
    for (int32_t r = first; r < last; ++r) {
        const uint32_t n = m_gridCounts[r] < kGolfGridRowPoints ? m_gridCounts[r] : kGolfGridRowPoints;
        if (n == 0) continue;
        const GolfVec* P = m_gridPoints + uint32_t(r) * kGolfGridRowPoints;
        // All points of a row have the same height, so the first one gives the colour for the
        // whole line.
        const uint32_t colour = ContourColour((P[0].y - cup.y) / step);
        GolfVec S = P[0] + liftOf(P[0]);
        // When the ends meet, the start is the average of the midpoints on both sides of point 0,
        // so the loop has no corner there.
        if (n > 3 && Length3(P[0] - P[n - 1]) < f)
            S = (GridMid(P[n - 1], P[0]) + GridMid(P[0], P[1])) * 0.5f + liftOf(P[0]);
        // A remembers where the current piece began and B is where the pen stands; the piece is
        // closed by a line back to A.
        GolfVec A = S, B = S;
        for (uint32_t k = 2; k < n; ++k) {
            if (IsContourPointSkipped(uint32_t(r), k) != 0) continue;
            const GolfVec Q = P[k - 1], R = P[k];
            // The pen is too far from the next point: the piece is closed if its ends are near
            // each other, and a new one starts at Q.
            if (Length3(B - Q) > f) {
                const GolfVec next = Q + liftOf(Q);
                if (Length3(B - A) < f) DrawGridLine(A, B, colour);
                A = B = next;
            } else if (Length3(Q - R) > f) {
                const GolfVec X = Q + liftOf(Q);
                DrawGridLine(B, X, colour);
                B = R + liftOf(R);
                if (Length3(X - A) < f) DrawGridLine(A, X, colour);
                A = B;
                // R has already become the start of the new piece, so the loop moves one point
                // further.
                ++k;
            } else {
                const GolfVec l = liftOf(Q);
                const GolfVec X = Q + l;
                const GolfVec M1 = (B + X) * 0.5f;
                // Cuts the corner at X. With B at (0, 0), X at (4, 0) and the lifted R at (4, 4),
                // M1 is (2, 0) and C is (3, 1): the line bends from M1 to C and does not touch X.
                const GolfVec C = (M1 + (X + R + l) * 0.5f) * 0.5f;
                DrawGridLine(B, M1, colour);
                DrawGridLine(M1, C, colour);
                B = C;
            }
        }
        const GolfVec T = P[n - 1];
        // An end near the piece's start means a closed contour: it gets one more rounded corner
        // and then the line back to A.
        if (Length3(A - T) < f) {
            const bool late = hole == 9 && (r == 17 || r == 18 || r == 19);
            // The last point of these rows turns back on itself: the line closes from the third last.
            const GolfVec U = late && n >= 3 ? P[n - 3] : P[n - 1];
            const GolfVec l = liftOf(U);
            const GolfVec X = U + l;
            const GolfVec M1 = (X + B) * 0.5f;
            const GolfVec C = (M1 + (A + l + X) * 0.5f) * 0.5f;
            DrawGridLine(B, M1, colour);
            DrawGridLine(M1, C, colour);
            DrawGridLine(C, A, colour);
        } else if (!(hole == 9 && r == 8) && !(hole == 8 && (r == 20 || r == 21))) {
            DrawGridLine(B, T, colour);
        }
    }
}

void CGolfPlay::DrawImpactBandArc(float w) {
    // Nothing is drawn for 0.01 or less, nor for NaN.
    if (!(w > 0.01f)) return;
    const int32_t level = w > 0.1f ? 3 : w > 0.05f ? 2 : 1;
    // The number of quads, each 2 degrees wide: w = 0.03 gives 9, 0.07 gives 18 and 0.2 gives 27.
    const int32_t b = 9 * level;
    const GridPixelSpace pixels(1024.0f, 768.0f);
    vqd::gs_set_blend_mode(1);
    vqd::gs_set_world_matrix(kGridIdentity);
    auto* v = static_cast<GridVertex*>(vqd::gs_begin_quads(uint32_t(4 * b), sizeof(GridVertex)));
    if (v != nullptr) {
        auto at = [](float degrees, float rx, float ry) {
            const float t = DegToRad(degrees);
            // Degree 0 is straight below the centre (415, 320) and negative angles turn to the
            // right, so the arc lies at the lower right. The x radii are 0.75 of the y radii.
            return GolfVec{415.0f - rx * std::sin(t), 320.0f + ry * std::cos(t), 0, 0};
        };
        constexpr uint32_t kArcColour = 0x9600FFFFu;
        for (int32_t i = 0; i < b; ++i) {
            // The arc is centred on -45 degrees and reaches b degrees to either side: from -54 to
            // -36 with 9 quads, from -72 to -18 with 27.
            const float t0 = -45.0f - float(b) + 2.0f * float(i), t1 = t0 + 2.0f;
            // The corners go round the quad: inner and outer at t0, then outer and inner at t1.
            // Another order would make its sides cross.
            const GolfVec q[4] = {at(t0, 156.75f, 209.0f), at(t0, 183.75f, 245.0f), at(t1, 183.75f, 245.0f),
                                  at(t1, 156.75f, 209.0f)};
            for (int32_t k = 0; k < 4; ++k) v[4 * i + k] = {q[k].x, q[k].y, 0.0f, kArcColour};
        }
        vqd::gs_end_quads();
    }
}

}  // namespace mng_golf
