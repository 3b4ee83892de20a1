// The walker of one collision set's octree: a plain record that a caller clears to zeros, resets,
// attaches to a prepared set and drops after one walk. Segments, rays and ground probes walk from leaf to
// leaf along their line through the cells' neighbour links; spheres and sweeps flood outwards from the
// leaf of their centre through neighbour and child links.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/collision/collision_set.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"

namespace ct {

// Slack of the inside-the-root test, the exit-point nudge, the shortest walkable length and degenerate
// direction components.
constexpr float kWalkSlack = 1.0f / 65536.0f;
// |direction.y + 1| at most this: the segment runs straight down.
constexpr float kStraightDown = 1.1920928955078125e-7f;
// A sweep shorter than this fraction of its radius floods with one enclosing sphere.
constexpr float kShortSweepRatio = 0.25f;

struct alignas(16) set_walker {
    segment current;    // the walk advances its start
    segment requested;  // the caller's segment, never changed
    vec4 origin;        // hit distances are measured from it (a sphere query keeps its sphere here)
    moving_sphere sweep;
    aabox swept_box;
    quadrangle polygon;  // the polygon under test
    vec4 best;           // the squared distance to beat, in every lane
    hit_result hit;
    const set_cell* cells;  // cell n at cells + n
    const set_polygon* polygons;
    const set_polygon* quads;  // polygons + T
    const float* spheres;      // four floats per polygon
    const float* vertices;     // three floats per vertex
    uint32_t mask;
    uint32_t cell_count;
    uint32_t triangle_count;
    const uint32_t* attributes;
    const uint8_t* extra;
    uint32_t handle;
    uint8_t* visited;       // flood walks: one byte per cell number
    uint16_t* cell_stack;   // flood walks: cells still to test, 0 at the bottom
    vec4 placement[4];  // collector placement (rows; row 3 the translation)
    quadrangle query_quad;

    // Clears the polygon scratch.
    set_walker& reset();
    // Reads the set's arrays from its header and keeps the handle (also as the hit's handle). 0.
    int attach(const void* set, uint32_t set_handle);

    // 1 with the nearest front-facing polygon hit (written to result), else 0.
    int segment_cast(hit_result* result, const segment& s, uint32_t query_mask);
    // The ray as a segment twice the root's enclosing radius long.
    int ray_cast(hit_result* result, const ray& r, uint32_t query_mask);
    // Straight down from the point to the bottom of the root cell.
    int ground_cast(hit_result* result, const vec4& point, uint32_t query_mask);
    // 1 at the first front-facing polygon the segment crosses; records nothing.
    int segment_test(const segment& s, uint32_t query_mask);

    // The facing polygon nearest to the centre within radius + 0.002, with the pushed-out position.
    int sphere_overlap(hit_result* result, const sphere& s, uint32_t query_mask);
    // The first polygon the moving sphere touches (a start overlap counts as distance 0).
    int sphere_sweep(hit_result* result, const moving_sphere& s, uint32_t query_mask);

    // The flood fills; findings stay in the hit fields.
    void flood_sphere(uint32_t start_leaf);
    void flood_sweep_short(uint32_t start_leaf);
    void flood_sweep_long(uint32_t start_leaf);

    // Pops cells until the sentinel (visited and cell_stack must be set): a leaf is handed to `leaf` and
    // offers its six neighbours, an internal cell its eight children; an unvisited cell is marked and
    // pushed when `reach` accepts it. `leaf` answers false to end the flood.
    template <typename Reach, typename Leaf>
    void flood(uint32_t start_leaf, Reach&& reach, Leaf&& leaf);

    // The general and the straight-down walk from a leaf; test_only stops at the first hit.
    void walk_cells(uint32_t leaf, bool test_only);
    void walk_down(uint32_t leaf);

    // The leaf below cell n that holds p (depth-bounded).
    uint32_t descend(uint32_t n, const vec4& p) const;
    // Polygon i into a triangle or quadrangle record (corner 0's w the plane constant).
    void fill_triangle(uint32_t i, triangle* out) const;
    void fill_quad(uint32_t i, quadrangle* out) const;
    // The bounding sphere of polygon i.
    vec4 polygon_sphere(uint32_t i) const;
    // The segment test of polygon i against the requested segment; records a strictly nearer hit.
    bool hit_polygon(uint32_t i, bool record);
};

// 1 when |offset| <= half extent on x, y and z (w ignored).
int within_half_extents(const vec4& offset, const vec4& half);

// Working arrays of the flood walks: one visited byte per cell number (length rounded up to 128) and a
// stack of 16-bit cell numbers. They live on the calling thread's stack, sized for the largest set that
// registration accepts, so a walk's stack use is fixed.
struct alignas(128) set_flood_space {
    uint8_t visited[((kSetMaxCells + 1 + 127) / 128) * 128];
    uint16_t stack[kSetMaxCells + 2];
};

template <typename Reach, typename Leaf>
void set_walker::flood(uint32_t start_leaf, Reach&& reach, Leaf&& leaf) {
    const uint32_t bytes = ((cell_count + 1 + 127) / 128) * 128;
    // In one block: a byte loop through the member pointer stores a byte a cycle, since each store may
    // change the pointer it goes through.
    std::memset(visited, 0, bytes);
    visited[0] = 1;
    visited[start_leaf] = 1;
    uint32_t top = 0;
    cell_stack[top++] = 0;
    cell_stack[top++] = static_cast<uint16_t>(start_leaf);
    while (top > 0) {
        const uint32_t n = cell_stack[--top];
        if (n == 0) break;
        const set_cell& cell = cells[n];
        const bool is_leaf = cell.child[0] == 0;
        if (is_leaf && !leaf(cell)) return;
        const uint16_t* links = is_leaf ? cell.neighbour : cell.child;
        const int count = is_leaf ? 6 : 8;
        for (int k = 0; k < count; ++k) {
            const uint32_t m = links[k];
            if (visited[m]) continue;
            visited[m] = 1;
            // Every cell is pushed at most once, so the stack never holds more than the cell count.
            if (reach(cells[m])) cell_stack[top++] = static_cast<uint16_t>(m);
        }
    }
}

}  // namespace ct
