/*
 * Sweeps an edge against a triangle in every update, times the test and draws the outcome. The
 * constructor loads the edge, sweep and triangle into the one global scene; Update turns the
 * sweep, computes the contact and stores it there; Draw only reads that scene. Draw also gathers
 * the world's polygons under the sweep and tests them on the spot, outside the timing.
 */
#include "src/tool_src/test_quellan.h"

#include <cmath>
#include <new>

#include "engine/base/angle.h"
#include "engine/collision/polygon_collector.h"
#include "engine/collision/shape_math.h"
#include "engine/gs/debug_printf_at.h"
#include "engine/gs/debug_shapes.h"
#include "engine/gs/light_constants.h"
#include "engine/system/time.h"
#include "src/input_device_manager.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/tool_src/sweep_edge.h"

SweepTestScene g_SweepTestScene;

namespace {

using ct::cross;
using ct::dot;
using ct::vec4;

// A debug segment from s to e: start s, safe unit direction, end e with the length in w.
void Segment(const vec4& s, const vec4& e) {
    const ct::segment record = ct::make_segment(s, e, s.w);
    vqd::gs_draw_debug_segment(&record);
}

void Sphere(const vec4& centre, float radius) {
    const vec4 record = {centre.x, centre.y, centre.z, radius};
    vqd::gs_draw_debug_sphere(&record);
}

}  // namespace

CActionTestQuellan::CActionTestQuellan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, kListenerRow);
    // Each new instance restarts the shared scene. The normal, hit, time and point are not reset
    // and keep their last values until Update runs.
    SweepTestScene& s = g_SweepTestScene;
    s.p0 = {-1.0f, 1.0f, -4.5f, 0.0f};
    s.p1 = {1.0f, 1.0f, -4.5f, 0.0f};
    s.d = {0.0f, 0.0f, 10.0f, 0.0f};
    s.a = {1.2f, 1.8f, 0.5f, 0.0f};
    s.b = {-0.2f, 0.2f, 0.6f, 0.0f};
    s.c = {-1.0f, 1.2f, 0.0f, 0.0f};
    s.frame = 0;
}

CActionTestQuellan::~CActionTestQuellan() {
    // The listener leaves its input slot before the base unlinks the action.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
}

void CActionTestQuellan::Update() {
    SweepTestScene& s = g_SweepTestScene;
    // One frame adds 512 of the 65536 units of a turn. Frame 0 gives a sweep of (0, 2, 10), frame
    // 32 the angle 0x4000 and (2, 0, 10).
    const int32_t angle = int32_t((s.frame * 512u) & 0xFFFFu);
    s.d.x = 2.0f * vqd::angle16_sin(angle);
    s.d.y = 2.0f * vqd::angle16_sin(angle + 0x4000);
    // Needs no zero guard while the edge is (2, 0, 0) and the sweep's z is 10: the cross product
    // is (0, -20, 2 * d.y).
    s.n = ct::normalize_unguarded(cross(s.p1 - s.p0, s.d));
    const int64_t t0 = vqd::time_counter();
    // Inside the timed stretch, so the printed microseconds cover this normal as well as the sweep
    // test.
    const vec4 normal = ct::normalize_unguarded(cross(s.b - s.a, s.c - s.a));
    SweepHit record;
    SweepEdgeTriangle(s.p0, s.p1, s.d, s.n, s.a, s.b, s.c, normal, &record);
    // A miss leaves the old time and point in the scene; Draw reads them only when hit is set.
    s.hit = 0;
    if (record.hit != 0) {
        s.time = record.time;
        s.point = record.point;
        s.hit = 1;
    }
    const uint32_t elapsed = vqd::time_ticks_to_usec(uint64_t(vqd::time_counter() - t0));
    vqd::gs_debug_printf_at(100.0f, 200.0f, "time:%4d", int32_t(elapsed));
    s.frame += 1;
}

namespace {
namespace test_quellan_draw {

// The colour of the primitives that follow: the material colour, and the draw colour the debug shapes take.
void ShapeColour(uint32_t rgb) {
    vqd::gs_set_color_rgb(rgb);
    vqd::gs_set_draw_color(0xFF000000u | rgb);
}

}  // namespace test_quellan_draw
}  // namespace

void CActionTestQuellan::Draw() {
    using test_quellan_draw::ShapeColour;
    const SweepTestScene& s = g_SweepTestScene;
    const uint32_t drawColour = vqd::gs_set_draw_color(0xFFFFFFFFu);
    ShapeColour(0xFFFFFF);
    Segment(s.p0, s.p1);
    Segment(s.p0, s.p0 + s.n);
    if (s.hit != 0) {
        // At a fraction of 0.5 the edge is drawn 5 further along z, at 0.5 instead of -4.5.
        const vec4 moved = s.d * s.time.x;
        Segment(s.p0 + moved, s.p1 + moved);
        Segment(s.p0, s.p0 + moved);
        Segment(s.p1, s.p1 + moved);
    } else {
        Segment(s.p0, s.p0 + s.d);
        Segment(s.p1, s.p1 + s.d);
    }
    Segment(s.a, s.b);
    Segment(s.b, s.c);
    Segment(s.c, s.a);
    // Not normalized: its length is twice the triangle's area, about 2.96 for these corners.
    Segment(s.a, s.a + cross(s.b - s.a, s.c - s.a));
    ShapeColour(0x00FFFF);
    Sphere(s.p0, 0.025f);
    Sphere(s.p1, 0.025f);
    ShapeColour(0x0000FF);
    Sphere(s.a, 0.025f);
    ShapeColour(0x00FF00);
    Sphere(s.b, 0.025f);
    ShapeColour(0xFF0000);
    Sphere(s.c, 0.025f);
    ShapeColour(0x00FFFF);
    if (s.hit != 0) Sphere(s.point, 0.05f);

    // The world's polygons under the swept area, through the same tests.
    const vec4 m = ct::safe_normalize(cross(s.p1 - s.p0, s.d));
    ct::quadrangle swept;
    swept.normal = m;
    // Corner 0 alone carries the plane's distance from the origin in w. The order runs round the
    // parallelogram; swapping the last two corners would cross its sides.
    swept.corner[0] = {s.p0.x, s.p0.y, s.p0.z, dot(m, s.p0)};
    swept.corner[1] = s.p1;
    swept.corner[2] = s.p1 + s.d;
    swept.corner[3] = s.p0 + s.d;
    ct::polygon_collector list;  // no buffer: the world's scratch records
    SweepHit world;
    const uint32_t count = ct::gather_quadrangle(&list, swept, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < count && list.buffer != nullptr; ++i) {
        const ct::gathered_polygon& g = list.buffer[i];
        // One record goes through all the tests, so the sphere below marks a single contact for
        // the whole list. Other kinds are skipped.
        if (g.kind == ct::kGatheredTriangle)
            SweepEdgeTriangle(s.p0, s.p1, s.d, s.n, g.corner[0], g.corner[1], g.corner[2], g.normal, &world);
        else if (g.kind == ct::kGatheredQuadrangle)
            SweepEdgeQuadrangle(s.p0, s.p1, s.d, s.n, g.corner[0], g.corner[1], g.corner[2], g.corner[3], g.normal,
                                &world);
    }
    Sphere(world.point, 0.05f);  // at the origin when nothing was hit
    vqd::gs_set_draw_color(drawColour);
}

// The pointer is not kept here; if the allocation fails, no node is built and the action goes on
// without one.
void CActionTestQuellan::CreateDrawNode() { new (std::nothrow) CDrawBase(this, nullptr, kPassMask, 1); }
