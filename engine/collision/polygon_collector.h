// Polygon gathering: the collision polygons near one region (an axis-aligned box, an oriented box, a
// quadrangle or a sphere) copied in world space into a flat list of gathered records, from the
// switched-on sets, the instances and the active primitives; and the casts and tests that then run on the
// list alone.
#pragma once

#include <cstdint>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"

namespace ct {

constexpr uint32_t kGatheredTriangle = 1;
constexpr uint32_t kGatheredQuadrangle = 2;
constexpr uint32_t kGatheredBoxFaceFlags = 0x30000000;  // flags of a box primitive's face
constexpr uint8_t kCollectorBounds = 1;                 // option: compute bounds after a gather

// One gathered polygon, 128 bytes. The first five vectors are laid out as a quadrangle (a triangle
// repeats corner 0, w included, as corner 3).
struct alignas(16) gathered_polygon {
    vec4 normal;
    vec4 corner[4];  // corner 0's w: the plane constant
    uint32_t kind;   // kGatheredTriangle or kGatheredQuadrangle
    uint32_t attribute;
    uint32_t mask;
    uint32_t flags;
    vec4 bounds_centre;  // the corners' box, w the length of its half extents (gathers with bounds)
    vec4 bounds_half;
};

static_assert(sizeof(gathered_polygon) == 128);

// The caller's list. A null buffer takes the world's scratch record area at the first gather (only on the
// thread that gave the world its block; elsewhere the gather finds no room).
struct polygon_collector {
    gathered_polygon* buffer = nullptr;
    uint32_t capacity = 0;
    uint8_t options = 0;
    uint32_t count = 0;
    vec4 centre{};  // the box around all records' boxes, w the length of its half extents
    vec4 half{};
};

// The record's polygon as a quadrangle or triangle record.
quadrangle gathered_quadrangle(const gathered_polygon& g);
triangle gathered_triangle(const gathered_polygon& g);

// With set-up (count cleared, bounds after): the collector's count. The appending forms return the number
// of records they added. Handle forms take the handle last.
uint32_t gather_aabox(polygon_collector* c, const aabox& box, uint32_t mask);
uint32_t gather_aabox_handle(polygon_collector* c, const aabox& box, uint32_t mask, uint32_t handle);
uint32_t collect_aabox(polygon_collector* c, const aabox& box, uint32_t mask);
uint32_t collect_aabox_handle(polygon_collector* c, const aabox& box, uint32_t mask, uint32_t handle);
uint32_t gather_orbox(polygon_collector* c, const orbox& box, uint32_t mask);
uint32_t gather_orbox_handle(polygon_collector* c, const orbox& box, uint32_t mask, uint32_t handle);
uint32_t collect_orbox(polygon_collector* c, const orbox& box, uint32_t mask);
uint32_t collect_orbox_handle(polygon_collector* c, const orbox& box, uint32_t mask, uint32_t handle);
uint32_t gather_quadrangle(polygon_collector* c, const quadrangle& q, uint32_t mask);
uint32_t gather_quadrangle_handle(polygon_collector* c, const quadrangle& q, uint32_t mask, uint32_t handle);
uint32_t collect_quadrangle(polygon_collector* c, const quadrangle& q, uint32_t mask);
uint32_t collect_quadrangle_handle(polygon_collector* c, const quadrangle& q, uint32_t mask, uint32_t handle);
uint32_t gather_polygons(polygon_collector* c, const sphere& s, uint32_t mask);
uint32_t gather_polygons_handle(polygon_collector* c, const sphere& s, uint32_t mask, uint32_t handle);
uint32_t collect_sphere(polygon_collector* c, const sphere& s, uint32_t mask);
uint32_t collect_sphere_handle(polygon_collector* c, const sphere& s, uint32_t mask, uint32_t handle);

// Queries on a list gathered with bounds (without them they answer 0). Hits carry flags 0xA0000000
// (0xB0000000 for a sweep's start overlap), polygon 0 and attribute 0xFFFFFFFF.
int gathered_segment_cast(hit_result* result, const segment& s, uint32_t mask, const polygon_collector& c);
int gathered_sphere_overlap(hit_result* result, const sphere& s, uint32_t mask, const polygon_collector& c);
int gathered_sphere_sweep(hit_result* result, const moving_sphere& s, uint32_t mask, const polygon_collector& c);
// 1 at the first record that overlaps the box or that the segment hits from its front.
int gathered_obb_test(const orbox& box, uint32_t mask, const polygon_collector& c);
int gathered_segment_test(const segment& s, uint32_t mask, const polygon_collector& c);

}  // namespace ct
