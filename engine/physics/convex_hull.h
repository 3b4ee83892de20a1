// The fixed-size convex polyhedron of a convex body or convex compound child: at most 32 vertices, 60
// faces and 90 edges, built from a vertex and face list or read from cooked convex data, and refreshed
// from its body-local copy whenever the body's pose changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/physics/phys_types.h"

namespace phys {

using vqd::vec4;

constexpr uint32_t kHullMaxVertices = 32;
constexpr uint32_t kHullMaxFaces = 60;
constexpr uint32_t kHullMaxEdges = 90;
constexpr uint8_t kNoCorner = 255;  // corner 3: a triangle; corner 0: a face deleted by the merge
constexpr uint16_t kNoFace = 63;    // a face link field that names no face

// Centre with the radius in w.
struct cbounding_sphere {
    vec4 centre{};
};

// Unit outward normal and up to four corners, counter-clockwise seen from outside.
struct convex_face {
    float normal[3];
    uint8_t corners[4];
};

// A hull edge a < b. links: bits 10-15 the first face having it, bits 4-9 the second (63 none); bits 0-3 the
// real-edge mask of the face whose index equals this record's index.
struct convex_edge {
    uint8_t a, b;
    uint16_t links;
};

static_assert(sizeof(convex_face) == 16 && sizeof(convex_edge) == 4);

// Index kinds of build_from_mesh.
constexpr uint32_t kHullTriangles16 = 1;  // 16-bit indices, three a triangle
constexpr uint32_t kHullQuads8 = 0;       // 8-bit indices, four a face (255 fourth: a triangle)

struct cconvex : cbounding_sphere {
    vec4 vertices[kHullMaxVertices];
    convex_face faces[kHullMaxFaces];
    convex_edge edges[kHullMaxEdges];
    uint32_t vertex_count;
    uint32_t face_count;
    uint32_t edge_count;
    vec4 box_half;
    vec4 box_centre;

    void merge_coplanar_triangles();
    void build_edges();
};

struct cswconvex : cconvex {
    vec4 local_vertices[kHullMaxVertices];
    vec4 previous_centre;

    // Builds the hull from vertices (three floats at the start of each stride) and faces; returns the
    // vertex centroid. Callers check counts and indices first (at most 32 vertices and 60 faces, indices
    // below the vertex count); counts beyond the arrays are cut to them here as a last guard.
    vec4 build_from_mesh(const void* vertex_data, uint32_t count, uint32_t stride, const void* index_data,
                         uint32_t index_count, uint32_t index_kind);

    // World vertices from the local ones, box from them, face normals recomputed; centre = position with the
    // radius kept, previous centre = the given one.
    void pose_update(const ct::rotation3& rotation, const vec4& position, const vec4& previous);
};

// Zero-fills a hull record (what a body constructor leaves in it).
void clear_hull(cswconvex& hull);

// normalize((P1 - P0) x (P2 - P1)) of a face's first three corners.
vec4 face_normal_of(const cconvex& hull, const convex_face& face);

// ---- Cooked convex data ----
// Header: order byte low (3 when native), body flag bits (bits 8-23 of word 0), order byte high, vertex,
// face and edge counts, vertex block offset in words, bounding radius, box half extents and centre,
// volume, six inertia terms, thickness, equal-volume radius; then the vertex, face and edge blocks.
constexpr uint8_t kCookedConvexVersion = 3;
constexpr size_t kCookedHeaderSize = 72;

struct cooked_info {
    uint32_t flags;  // bits 8-23 of word 0
    uint32_t vertex_count, face_count, edge_count;
    size_t vertex_offset;
};

// Checks cooked data of `size` bytes, brings it wholly to native order in place when its order bytes say so
// (header, the body's inertia words 40-71, vertex words, face normals, edge links) and checks every count,
// the block offset, corner indices, edge vertices and face links against the counts and the size. 0, E_ABORT
// when the order bytes do not hold version 3 or anything does not fit, E_INVALIDARG for a null pointer.
int32_t cooked_prepare(void* data, size_t size, cooked_info* info);

// Reads cooked data of `size` bytes into the hull (checked and brought to native order first, as
// cooked_prepare does) and writes the mean of the stored vertices to *centroid. A null pointer gives a zero
// centroid, result 0 and leaves the record untouched; data that does not check gives E_ABORT and leaves the
// record untouched too.
int32_t load_cooked(cswconvex& hull, void* data, size_t size, vec4* centroid);

// Byte-swaps `count` 32-bit words from src to dst (they may be the same).
void swap_words(void* dst, const void* src, size_t count);
void swap_words_in_place(void* data, size_t count);
uint32_t read_swapped_word(const void* data, size_t byte_offset);

// Atomically increments the process-wide serial and returns the new value.
uint32_t serial_next();

}  // namespace phys
