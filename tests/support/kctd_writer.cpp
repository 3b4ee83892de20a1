/*
 * Builds sets of polygons under a tree of cubic cells and serialises them into one KCTD block.
 * Three builders fill a KctdSet with vertices, polygons and cells; write_kctd then works out where
 * each array lies, writes everything and can report the layout. Two conventions tie the parts
 * together: cells are numbered from 1, with 0 meaning no cell, and polygons share one numbering in
 * which the triangles come before the quadrangles. The small helpers at the end read and patch a
 * finished block in place.
 */
#include "tests/support/kctd_writer.h"

#include <cmath>
#include <cstring>

namespace zelk_test {

namespace {
namespace kctd_writer {

// The puts copy into place and never grow the buffer, so bytes must have its final size first.
// Swapping is chosen per call because the version word does not follow the set's byte order.
struct Out {
    std::vector<uint8_t> bytes;
    bool big = false;
    void put32(size_t at, uint32_t v, bool swap) {
        if (swap) v = __builtin_bswap32(v);
        std::memcpy(bytes.data() + at, &v, 4);
    }
    void putf(size_t at, float f, bool swap) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put32(at, v, swap);
    }
    void put16(size_t at, uint16_t v, bool swap) {
        if (swap) v = static_cast<uint16_t>(v >> 8 | v << 8);
        std::memcpy(bytes.data() + at, &v, 2);
    }
};

std::array<float, 3> sub(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// Cross product of the edges a-b and b-c, scaled to length 1: corners (0,0,0), (1,0,0), (1,1,0)
// give (0,0,1), and the reverse winding gives (0,0,-1). The corners must not lie on one line,
// since the length is a divisor.
std::array<float, 3> unit_normal(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                 const std::array<float, 3>& c) {
    const auto u = sub(b, a), v = sub(c, b);
    std::array<float, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& x : n) x /= len;
    return n;
}

// Without vertices both corners come out as the origin, so callers need no special case for an
// empty set.
void bounds_of(const std::vector<std::array<float, 3>>& v, std::array<float, 3>* lo, std::array<float, 3>* hi) {
    *lo = v.empty() ? std::array<float, 3>{} : v[0];
    *hi = *lo;
    for (const auto& p : v) {
        for (int k = 0; k < 3; ++k) {
            if (p[k] < (*lo)[k]) (*lo)[k] = p[k];
            if (p[k] > (*hi)[k]) (*hi)[k] = p[k];
        }
    }
}

KctdPolygon make_polygon(const std::vector<std::array<float, 3>>& v, const uint32_t* idx, int corners,
                         uint32_t attribute) {
    KctdPolygon p;
    // A quadrangle's normal also comes from its first three corners; the fourth is assumed to lie
    // in their plane.
    p.normal = unit_normal(v[idx[0]], v[idx[1]], v[idx[2]]);
    p.flags = corners == 3 ? 0x70000000 : 0xF0000000;
    for (int i = 0; i < corners; ++i) p.index[i] = idx[i];
    p.attribute = attribute;
    return p;
}

// Attributes run on from 100 across both kinds: two triangles and one quadrangle get 100, 101 and
// 102, which keeps the polygons distinguishable. From version 0x50000 on, the two corners of the
// bounding box join the vertices; they go last so that the polygons' indices still hold.
void add_polygons(KctdSet* set, const std::vector<std::array<float, 3>>& vertices,
                  const std::vector<std::array<uint32_t, 3>>& triangles,
                  const std::vector<std::array<uint32_t, 4>>& quads) {
    uint32_t attribute = 100;
    for (const auto& t : triangles) set->triangles.push_back(make_polygon(vertices, t.data(), 3, attribute++));
    for (const auto& q : quads) set->quads.push_back(make_polygon(vertices, q.data(), 4, attribute++));
    set->vertices = vertices;
    if (set->version >= 0x50000) {
        std::array<float, 3> lo, hi;
        bounds_of(vertices, &lo, &hi);
        set->vertices.push_back(lo);
        set->vertices.push_back(hi);
    }
}

// A cube around the middle of the bounds, one unit larger than the widest half extent. Bounds of
// 10 by 4 by 4 give half = 5 + 1 = 6, and the fourth centre value is the cube's half diagonal plus
// one percent, about 10.5.
KctdCell root_cell(const std::vector<std::array<float, 3>>& vertices) {
    std::array<float, 3> lo, hi;
    bounds_of(vertices, &lo, &hi);
    KctdCell c;
    float half = 0.0f;
    for (int k = 0; k < 3; ++k) {
        c.centre[k] = (lo[k] + hi[k]) * 0.5f;
        half = std::fmax(half, (hi[k] - lo[k]) * 0.5f);
    }
    c.half = half + 1.0f;
    c.centre[3] = c.half * 1.7320508f * 1.01f;
    return c;
}

}  // namespace kctd_writer
}  // namespace

std::vector<uint8_t> write_kctd(const KctdSet& set, KctdLayout* layout) {
    using kctd_writer::Out;
    const uint32_t t = static_cast<uint32_t>(set.triangles.size());
    const uint32_t q = static_cast<uint32_t>(set.quads.size());
    const uint32_t p = t + q;
    const uint32_t v = static_cast<uint32_t>(set.vertices.size());
    const uint32_t c = static_cast<uint32_t>(set.cells.size());
    KctdLayout l;
    l.cell_offset = 0;
    // The header takes the first 64-byte slot, so with a cell offset of 0 cell n starts at 64 * n.
    // One cell, one triangle and three vertices give polygons at 128, spheres at 160, the second
    // array at 176, attributes at 192, vertices at 196 and a size of 232.
    const uint32_t body = 64 * (c + 1);
    // Arrays in the order polygons, spheres, second array, attributes, vertices.
    l.polygon_offset = body;
    l.sphere_offset = l.polygon_offset + 32 * p;
    l.extra_offset = l.sphere_offset + 16 * p;
    l.attribute_offset = l.extra_offset + 16 * p;
    l.vertex_offset = l.attribute_offset + 4 * p;
    l.size = l.vertex_offset + 12 * v;
    Out out;
    // Filling with zeros matters: nothing is written to the second array later, so its entries
    // stay 0.
    out.bytes.assign(l.size, 0);
    const bool sw = set.big_endian;
    const uint32_t version = set.version == 3 ? 0x30000 : set.version;  // 3 is read as 0x30000
    std::memcpy(out.bytes.data(), "KCTD", 4);
    out.bytes[5] = sw ? 1 : 0;
    // Written in host order and without the mapping above, whatever byte order the set asks for: a
    // version of 3 is stored as 3.
    out.put32(0x08, set.version, false);
    const uint32_t header[12] = {c, t, v, l.cell_offset, l.polygon_offset, l.vertex_offset, q, 0, 0,
                                 l.sphere_offset, l.extra_offset, l.attribute_offset};
    // The twelve words run from 0x10 to 0x40, which is exactly where cell 1 begins.
    for (int i = 0; i < 12; ++i) out.put32(0x10 + 4 * i, header[i], sw);
    for (uint32_t n = 1; n <= c; ++n) {
        const KctdCell& cell = set.cells[n - 1];
        const size_t at = l.cell_offset + 64 * n;
        for (int k = 0; k < 4; ++k) out.putf(at + 4 * k, cell.centre[k], sw);
        out.putf(at + 0x10, cell.half, sw);
        out.put32(at + 0x14, cell.first_triangle, sw);
        out.put32(at + 0x18, cell.triangle_count, sw);
        out.put32(at + 0x1C, cell.first_quad, sw);
        out.put32(at + 0x20, cell.quad_count, sw);
        for (int k = 0; k < 6; ++k) out.put16(at + 0x24 + 2 * k, cell.neighbour[k], sw);
        for (int k = 0; k < 8; ++k) out.put16(at + 0x30 + 2 * k, cell.child[k], sw);
    }
    for (uint32_t i = 0; i < p; ++i) {
        // Index i runs over both kinds, so with 5 triangles polygon 5 is the first quadrangle. The
        // cells' first_quad values rely on this numbering.
        const KctdPolygon& poly = i < t ? set.triangles[i] : set.quads[i - t];
        const bool quad = i >= t;
        const size_t at = l.polygon_offset + 32 * i;
        for (int k = 0; k < 3; ++k) out.putf(at + 4 * k, poly.normal[k], sw);
        uint32_t words[4];
        if (quad && version < 0x20002) {
            // The old layout: four 24-bit indices, mask bytes on top.
            for (int k = 0; k < 4; ++k) words[k] = (poly.index[k] & 0xFFFFFF) | ((poly.mask >> (24 - 8 * k)) & 0xFF) << 24;
            out.put32(at + 0x0C, 0, sw);
        } else if (quad) {
            // The fourth index is split over the top bytes of the other three, leaving the last
            // word for the mask: 0x012345 puts 01, 23 and 45 on words 0, 1 and 2. Indices must fit
            // in 24 bits, as higher bits are cut off.
            const uint32_t fourth = poly.index[3];
            words[0] = (poly.index[0] & 0xFFFFFF) | ((fourth >> 16) & 0xFF) << 24;
            words[1] = (poly.index[1] & 0xFFFFFF) | ((fourth >> 8) & 0xFF) << 24;
            words[2] = (poly.index[2] & 0xFFFFFF) | (fourth & 0xFF) << 24;
            words[3] = poly.mask;
            out.put32(at + 0x0C, poly.flags, sw);
        } else {
            words[0] = poly.index[0];
            words[1] = poly.index[1];
            words[2] = poly.index[2];
            words[3] = poly.mask;
            out.put32(at + 0x0C, version < 0x20002 ? 0 : poly.flags, sw);
        }
        for (int k = 0; k < 4; ++k) out.put32(at + 0x10 + 4 * k, words[k], sw);
        std::array<float, 4> sphere = poly.sphere;
        // Four zeros ask for a computed sphere: the mean of the corners and the distance to the
        // farthest one. Corners (0,0,0), (3,0,0), (0,3,0) give centre (1,1,0) and radius about
        // 2.24. Any other sphere is written unchanged. The corner indices must lie within the
        // vertices here.
        if (sphere[0] == 0 && sphere[1] == 0 && sphere[2] == 0 && sphere[3] == 0) {
            const int corners = quad ? 4 : 3;
            std::array<float, 3> centre{};
            for (int k = 0; k < corners; ++k) {
                for (int a = 0; a < 3; ++a) centre[a] += set.vertices[poly.index[k]][a] / corners;
            }
            float r = 0;
            for (int k = 0; k < corners; ++k) {
                const auto d = kctd_writer::sub(set.vertices[poly.index[k]], centre);
                r = std::fmax(r, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
            }
            sphere = {centre[0], centre[1], centre[2], r};
        }
        for (int k = 0; k < 4; ++k) out.putf(l.sphere_offset + 16 * i + 4 * k, sphere[k], sw);
        out.put32(l.attribute_offset + 4 * i, poly.attribute, sw);
    }
    for (uint32_t i = 0; i < v; ++i) {
        for (int k = 0; k < 3; ++k) out.putf(l.vertex_offset + 12 * i + 4 * k, set.vertices[i][k], sw);
    }
    if (layout != nullptr) *layout = l;
    return out.bytes;
}

KctdSet kctd_single_leaf(const std::vector<std::array<float, 3>>& vertices,
                         const std::vector<std::array<uint32_t, 3>>& triangles,
                         const std::vector<std::array<uint32_t, 4>>& quads, uint32_t version) {
    KctdSet set;
    set.version = version;
    kctd_writer::add_polygons(&set, vertices, triangles, quads);
    KctdCell root = kctd_writer::root_cell(vertices);
    root.first_triangle = 0;
    root.triangle_count = static_cast<uint32_t>(triangles.size());
    // Quadrangles are numbered after the triangles, so with 5 triangles the leaf's quadrangle run
    // starts at 5, not 0.
    root.first_quad = static_cast<uint32_t>(triangles.size());
    root.quad_count = static_cast<uint32_t>(quads.size());
    set.cells.push_back(root);
    return set;
}

// Splits the root once into eight leaves, cells 2 to 9, and lets every leaf list the complete
// polygon set instead of sorting polygons by position. Bits 1, 2 and 4 of a child's number k
// select the high half in X, Y and Z.
KctdSet kctd_two_levels(const std::vector<std::array<float, 3>>& vertices,
                        const std::vector<std::array<uint32_t, 3>>& triangles,
                        const std::vector<std::array<uint32_t, 4>>& quads, uint32_t version) {
    KctdSet set;
    set.version = version;
    kctd_writer::add_polygons(&set, vertices, triangles, quads);
    KctdCell root = kctd_writer::root_cell(vertices);
    for (int k = 0; k < 8; ++k) root.child[k] = static_cast<uint16_t>(2 + k);
    set.cells.push_back(root);
    for (int k = 0; k < 8; ++k) {
        KctdCell leaf;
        const float h = root.half * 0.5f;
        leaf.half = h;
        leaf.centre = {root.centre[0] + ((k & 1) ? h : -h), root.centre[1] + ((k & 2) ? h : -h),
                       root.centre[2] + ((k & 4) ? h : -h), 0.0f};
        leaf.first_triangle = 0;
        leaf.triangle_count = static_cast<uint32_t>(triangles.size());
        leaf.first_quad = static_cast<uint32_t>(triangles.size());
        leaf.quad_count = static_cast<uint32_t>(quads.size());
        // Neighbours across -X, +X, -Y, +Y, +Z, -Z inside the root; 0 on the outside.
        const int bits[6] = {1, 1, 2, 2, 4, 4};
        const bool high_side[6] = {false, true, false, true, true, false};
        for (int f = 0; f < 6; ++f) {
            const bool at_high = (k & bits[f]) != 0;
            // A face on the leaf's own outer side has no neighbour; otherwise flipping the axis
            // bit gives the sibling across it. Leaf k = 0 gets 0 across -X and cell 2 + (0 ^ 1) =
            // 3 across +X.
            leaf.neighbour[f] = at_high == high_side[f] ? 0 : static_cast<uint16_t>(2 + (k ^ bits[f]));
        }
        set.cells.push_back(leaf);
    }
    return set;
}

namespace {
namespace kctd_octree_build {

struct Node {
    KctdCell cell;
    std::vector<uint32_t> polygons;  // indices into the unsplit polygon list (triangles first)
};

// Compares bounding boxes only, so a cell may list a polygon that merely passes near it. Touching
// counts as meeting, and the slack absorbs rounding, so a polygon on a shared face is listed on
// both sides instead of being lost.
bool box_meets_cube(const std::array<float, 3>& lo, const std::array<float, 3>& hi, const KctdCell& c) {
    const float slack = c.half * 1e-4f;
    for (int a = 0; a < 3; ++a) {
        if (hi[a] < c.centre[a] - c.half - slack || lo[a] > c.centre[a] + c.half + slack) return false;
    }
    return true;
}

// The smallest cell whose half size is at least `half` that holds p, or 0 when p lies outside the root.
uint16_t find_cell(const std::vector<Node>& nodes, const std::array<float, 3>& p, float half) {
    const KctdCell& root = nodes[0].cell;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(p[a] - root.centre[a]) > root.half) return 0;
    }
    // Cell numbers start at 1, hence the n - 1 on each access to nodes.
    uint32_t n = 1;
    for (;;) {
        const KctdCell& c = nodes[n - 1].cell;
        // Children are always created eight at a time, so a zero first child is enough to
        // recognise a leaf.
        if (c.child[0] == 0) return static_cast<uint16_t>(n);
        const int k = (p[0] >= c.centre[0] ? 1 : 0) + (p[1] >= c.centre[1] ? 2 : 0) + (p[2] >= c.centre[2] ? 4 : 0);
        const uint32_t next = c.child[k];
        // Stops at a split cell when its children would be smaller than asked for: for half 4,
        // children of half 2 are refused and the split cell itself is returned. The factor keeps
        // rounding from rejecting a cell of equal size.
        if (nodes[next - 1].cell.half < half * 0.999f) return static_cast<uint16_t>(n);
        n = next;
    }
}

}  // namespace kctd_octree_build
}  // namespace

// Splits cells until they hold at most leaf_limit polygons or reach max_depth, then gives each
// leaf its own run of polygons and links the leaves to their neighbours. A polygon meeting several
// leaves is repeated in each, so the result can hold more polygons than were passed in. A leaf at
// max_depth may exceed the limit.
KctdSet kctd_octree(const std::vector<std::array<float, 3>>& vertices,
                    const std::vector<std::array<uint32_t, 3>>& triangles,
                    const std::vector<std::array<uint32_t, 4>>& quads, int max_depth, uint32_t leaf_limit,
                    uint32_t version) {
    using kctd_octree_build::Node;
    KctdSet flat;
    flat.version = version;
    kctd_writer::add_polygons(&flat, vertices, triangles, quads);
    const uint32_t t = static_cast<uint32_t>(triangles.size());
    const uint32_t total = t + static_cast<uint32_t>(quads.size());
    std::vector<std::array<float, 3>> lo(total), hi(total);
    for (uint32_t i = 0; i < total; ++i) {
        const uint32_t* idx = i < t ? triangles[i].data() : quads[i - t].data();
        const int corners = i < t ? 3 : 4;
        lo[i] = hi[i] = vertices[idx[0]];
        for (int k = 1; k < corners; ++k) {
            for (int a = 0; a < 3; ++a) {
                lo[i][a] = std::fmin(lo[i][a], vertices[idx[k]][a]);
                hi[i][a] = std::fmax(hi[i][a], vertices[idx[k]][a]);
            }
        }
    }
    std::vector<Node> nodes(1);
    nodes[0].cell = kctd_writer::root_cell(vertices);
    for (uint32_t i = 0; i < total; ++i) nodes[0].polygons.push_back(i);
    std::vector<int> depth(1, 0);
    // The list grows while it is walked, so new children are examined in turn and cells are
    // numbered level by level. The depth entries must stay in step with the nodes.
    for (size_t n = 0; n < nodes.size(); ++n) {
        if (depth[n] >= max_depth || nodes[n].polygons.size() <= leaf_limit) continue;
        // Cell and list are copied because push_back below may move the nodes, and because the
        // parent's own list is emptied: only leaves keep polygons.
        const KctdCell parent = nodes[n].cell;
        const std::vector<uint32_t> list = nodes[n].polygons;
        nodes[n].polygons.clear();
        for (int k = 0; k < 8; ++k) {
            Node child;
            const float h = parent.half * 0.5f;
            child.cell.half = h;
            child.cell.centre = {parent.centre[0] + ((k & 1) ? h : -h), parent.centre[1] + ((k & 2) ? h : -h),
                                 parent.centre[2] + ((k & 4) ? h : -h), 0.0f};
            for (uint32_t i : list) {
                if (kctd_octree_build::box_meets_cube(lo[i], hi[i], child.cell)) child.polygons.push_back(i);
            }
            // Taken before the push, the size plus one is the new child's number: the root's first
            // child becomes 2. Links have 16 bits, so the tree must stay within 65535 cells.
            nodes[n].cell.child[k] = static_cast<uint16_t>(nodes.size() + 1);
            nodes.push_back(child);
            depth.push_back(depth[n] + 1);
        }
    }
    KctdSet set;
    set.version = version;
    set.vertices = flat.vertices;
    // Triangles of every leaf first, then the quadrangles, each leaf's run consecutive.
    for (Node& node : nodes) {
        if (node.cell.child[0] != 0) continue;
        node.cell.first_triangle = static_cast<uint32_t>(set.triangles.size());
        for (uint32_t i : node.polygons) {
            if (i < t) set.triangles.push_back(flat.triangles[i]);
        }
        node.cell.triangle_count = static_cast<uint32_t>(set.triangles.size()) - node.cell.first_triangle;
    }
    const uint32_t t_out = static_cast<uint32_t>(set.triangles.size());
    // This needs a second pass, because quadrangle numbers start after the triangles of all
    // leaves. If two leaves hold 3 and 2 triangles, t_out is 5 and the first leaf's quadrangles
    // begin at 5.
    for (Node& node : nodes) {
        if (node.cell.child[0] != 0) continue;
        node.cell.first_quad = t_out + static_cast<uint32_t>(set.quads.size());
        for (uint32_t i : node.polygons) {
            if (i >= t) set.quads.push_back(flat.quads[i - t]);
        }
        node.cell.quad_count = t_out + static_cast<uint32_t>(set.quads.size()) - node.cell.first_quad;
    }
    // Faces in link order -X, +X, -Y, +Y, +Z, -Z.
    const int axis[6] = {0, 0, 1, 1, 2, 2};
    const float side[6] = {-1, 1, -1, 1, 1, -1};
    for (Node& node : nodes) {
        if (node.cell.child[0] != 0) continue;
        for (int f = 0; f < 6; ++f) {
            std::array<float, 3> p{node.cell.centre[0], node.cell.centre[1], node.cell.centre[2]};
            // The probe lies half a half-size beyond the face: with centre 0 and half 2 the face
            // is at 2 and the probe at 3, inside the adjoining cell whether that is equal or
            // larger. Beyond the root the search gives 0.
            p[axis[f]] += side[f] * node.cell.half * 1.5f;
            node.cell.neighbour[f] = kctd_octree_build::find_cell(nodes, p, node.cell.half);
        }
    }
    // Copied last, once runs and links are complete, and in node order, so that cell numbers match
    // positions in the list.
    for (const Node& node : nodes) set.cells.push_back(node.cell);
    return set;
}

// Reads in host order without swapping, so a word from a block of the other byte order comes back
// reversed. The offset must leave four bytes in the block.
uint32_t kctd_word(const std::vector<uint8_t>& block, size_t offset) {
    uint32_t v;
    std::memcpy(&v, block.data() + offset, 4);
    return v;
}

// Stores the value in host order; for a block of the other byte order the caller has to swap it
// first.
void kctd_set_word(std::vector<uint8_t>& block, size_t offset, uint32_t value) {
    std::memcpy(block.data() + offset, &value, 4);
}

// For the 16-bit fields, the neighbour and child links of a cell; a four-byte write there would
// also overwrite the next link.
void kctd_set_half(std::vector<uint8_t>& block, size_t offset, uint16_t value) {
    std::memcpy(block.data() + offset, &value, 2);
}

}  // namespace zelk_test
