// The bounding-volume tree over the collision primitives, rebuilt whole after primitives were added or
// removed, by the first query that finds it dirty (the rebuild claim); and the four walks of a query over
// it (ray, segment, sphere, swept sphere), which keep the nearest primitive hit.
#pragma once

#include <cstdint>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"

namespace ct {

constexpr uint32_t kPrimitiveTreeNodes = 1023;  // child fields hold node + 1 in 10 bits
constexpr uint32_t kPrimitiveListWords = 2048;
constexpr uint32_t kPrimitiveLeafSize = 9;

// Claim results of primitives_begin_query.
constexpr int32_t kClaimClean = 0;
constexpr int32_t kClaimRebuilt = 1;
constexpr int32_t kClaimWait = 2;

// Entries 0-1023: the pool slots' bounds (centre with bounding radius; half extents with the leaf word
// (slot << 2) | 1 while live, 0 otherwise). Entries 1024-2047: tree nodes (centre with the half-extent
// length; half extents with the node word).
extern vec4 primitive_bounds[2048][2];

// The sphere walk widens the query radius by this margin; pushed-out positions lie contact_offset beyond
// the touching distance. 0.002, 0.0025 and the edge tolerance 0.000004 in every lane.
extern const vec4 sphere_query_margin;
extern const vec4 contact_offset;
extern const vec4 edge_tolerance;

// Marks the tree for rebuilding (the adders and remove_primitive call it).
void mark_primitive_tree_dirty();
bool primitive_tree_dirty();

void build_primitive_tree();
void clear_primitive_tree();
// No tree and nothing to rebuild: the state of an empty pool at start-up.
void reset_primitive_tree();
// Node count (0: no tree) and, when the last build ran out of list store, whether the walks test every
// live slot instead of the tree.
uint32_t primitive_tree_node_count();
bool primitive_tree_linear();
// The primitive list of tree node n (count in *count), or null.
const uint16_t* primitive_tree_list(uint32_t node, uint32_t* count);
// Records every node's box as a debug box in the tree's own colour on the calling thread, the draw colour
// put back after.
void draw_primitive_tree();

// Claim before any set is walked: kClaimClean, kClaimRebuilt (this caller rebuilt) or kClaimWait.
int32_t primitives_begin_query();
// Releases a claim without walking.
void primitives_end_query(int32_t claim);

// The walks release the claim first; the result's distance is the distance to beat; a strictly nearer
// primitive hit replaces the whole record. 1 when the result holds a hit afterwards.
int primitives_ray_cast(int32_t claim, hit_result* result, const ray& r, uint32_t mask);
int primitives_segment_cast(int32_t claim, hit_result* result, const segment& s, uint32_t mask);
int primitives_sphere_overlap(int32_t claim, hit_result* result, const vec4& sphere, uint32_t mask);
int primitives_sphere_sweep(int32_t claim, hit_result* result, const moving_sphere& s, uint32_t mask);

class ct_primitive;
// A walk's test of a node's or slot's box, and its visit of a primitive (false ends the walk).
using primitive_box_test = bool (*)(const aabox& box, const void* context);
using primitive_visit = bool (*)(const ct_primitive* primitive, void* context);
// Releases the claim, then visits every active primitive sharing a mask bit whose tree nodes and own
// bounds pass the test, in tree order, until a visit answers false.
void primitives_walk(int32_t claim, uint32_t mask, primitive_box_test test, const void* test_context,
                     primitive_visit visit, void* visit_context);

}  // namespace ct
