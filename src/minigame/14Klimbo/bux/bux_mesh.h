// The collision shape of a blueprint, in the body frame: a solid box, a floor box, an inner box (a
// container) or a signed distance grid, and the collision points of the body.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_growable.h"
#include "src/minigame/14Klimbo/bux/bux_math.h"

namespace bux {

// The cell count of an x × y × z grid; false when it does not fit 32 bits. Three 32-bit counts can overflow even a
// 64-bit product (2^21 · 2^21 · 2^22 wraps to 0), so the partial product is checked first.
inline bool grid_cell_count(uint32_t x, uint32_t y, uint32_t z, uint32_t* out) {
    if (x == 0 || y == 0 || z == 0) {
        *out = 0;
        return true;
    }
    const uint64_t xy = uint64_t(x) * y;
    if (xy > UINT32_MAX) return false;
    const uint64_t n = xy * z;
    if (n > UINT32_MAX) return false;
    *out = uint32_t(n);
    return true;
}

enum : int32_t {
    kShapeSolidBox = 2,
    kShapeFloorBox = 3,
    kShapeInnerBox = 4,
};

class mesh {
public:
    virtual ~mesh() = default;

    int32_t kind() const { return kind_; }
    void set_kind(int32_t k) { kind_ = k; }
    // Box shapes offer no collision points of their own.
    bool is_box() const { return kind_ == kShapeSolidBox || kind_ == kShapeFloorBox || kind_ == kShapeInnerBox; }

    // The box from lo to lo + size, with its centre and half extents derived as a read file derives them.
    void set_bounds(const vec4& lo, const vec4& size) {
        bounds_min = xyz(lo);
        bounds_size = xyz(size);
        half_extents = bounds_size * 0.5f;
        center = bounds_min + half_extents;
    }
    // A grid of nx × ny × nz cells (all zero), with its strides. False when the count does not fit.
    bool set_grid(uint32_t x, uint32_t y, uint32_t z, float cell) {
        uint32_t n = 0;
        if (!grid_cell_count(x, y, z, &n) || !cells.resize(n, zero4())) return false;
        nx = x;
        ny = y;
        nz = z;
        cell_size = cell;
        grid_strides = vec4{1.0f, float(x), float(x) * float(y), 0.0f};
        return true;
    }

    vec4 bounds_min{};
    vec4 bounds_size{};
    vec4 grid_strides{};
    vec4 center{};
    vec4 half_extents{};
    growable<vec4> vertices;
    // Written as the file's vertex list: the vertices and the points splitting the edges.
    growable<vec4> samples;
    growable<vec4> normals;
    // Vertex index pairs, two words an edge, and one length an edge.
    growable<uint32_t> edges;
    growable<float> edge_lengths;
    // Eight words a triangle: vertex indices in 0-2, normal indices in 4-6.
    growable<uint32_t> triangles;
    float radius = 0.0f;
    float cell_size = 0.0f;
    growable<vec4> cells;  // (normal x, y, z, signed distance)
    uint32_t nx = 0, ny = 0, nz = 0;

private:
    int32_t kind_ = 0;
};

}  // namespace bux
