/*
 * Turns a vertex and face list into a convex hull record and keeps that record in step with a
 * moving body. Building copies the input into fixed arrays, takes face normals, recentres the
 * vertices on their mean, joins flat triangle pairs into quads, lists the hull edges and finally
 * links edges to faces. The order matters, since merging and edge listing both compare the stored
 * normals. A pose change then refreshes only positions, box and normals, because faces and edges
 * hold vertex indices.
 */
#include "engine/physics/convex_hull.h"

#include <atomic>
#include <cstring>

namespace phys {

namespace {
namespace convex_hull_build {

constexpr float kCoplanarDot = 0.9995f;

// memcpy lets a vertex start at any byte address, so the stride need not be a multiple of four.
vec4 load_vertex(const void* data, uint32_t stride, uint32_t i) {
    float xyz[3];
    std::memcpy(xyz, static_cast<const uint8_t*>(data) + size_t(stride) * i, sizeof(xyz));
    return vec4{xyz[0], xyz[1], xyz[2], 0.0f};
}

int corner_count(const convex_face& f) { return f.corners[3] == kNoCorner ? 3 : 4; }

vec4 normal_of(const convex_face& f) { return vec4{f.normal[0], f.normal[1], f.normal[2], 0.0f}; }

// Corner index of a face, clamped into the vertex array so corrupt input cannot index past it.
uint32_t corner_at(const convex_face& f, int k) {
    const uint32_t c = f.corners[k];
    return c < kHullMaxVertices ? c : 0;
}

// Direction matters: in a consistently wound mesh two neighbours run their shared edge in opposite
// directions, so a caller holding p to q asks the other face for q to p.
bool face_has_directed_edge(const convex_face& f, uint8_t p, uint8_t q) {
    const int n = corner_count(f);
    for (int k = 0; k < n; ++k)
        if (f.corners[k] == p && f.corners[(k + 1) % n] == q) return true;
    return false;
}

}  // namespace convex_hull_build
}  // namespace

// Reads the hull's current vertices, so it must run after they are written. Only three corners are
// used, so a quad is taken to be flat. Corners (0,0,0), (1,0,0), (1,1,0) give (1,0,0) x (0,1,0) =
// (0,0,1).
vec4 face_normal_of(const cconvex& hull, const convex_face& face) {
    using namespace convex_hull_build;
    const vec4 p0 = hull.vertices[corner_at(face, 0)];
    const vec4 p1 = hull.vertices[corner_at(face, 1)];
    const vec4 p2 = hull.vertices[corner_at(face, 2)];
    return ct::safe_normalize(vqd::zero_w(ct::cross(p1 - p0, p2 - p1)));
}

void clear_hull(cswconvex& hull) { std::memset(static_cast<void*>(&hull), 0, sizeof(hull)); }

// Vertices end up relative to their mean, which is returned because the record does not keep it.
// previous_centre is not written here.
vec4 cswconvex::build_from_mesh(const void* vertex_data, uint32_t count, uint32_t stride, const void* index_data,
                              uint32_t index_count, uint32_t index_kind) {
    using namespace convex_hull_build;
    count &= 0xFF;
    if (count > kHullMaxVertices) count = kHullMaxVertices;
    for (uint32_t i = 0; i < count; ++i) vertices[i] = load_vertex(vertex_data, stride, i);
    vertex_count = count;

    uint32_t faces_in = (index_kind == kHullTriangles16 ? index_count / 3 : index_count / 4) & 0xFF;
    if (faces_in > kHullMaxFaces) faces_in = kHullMaxFaces;
    for (uint32_t f = 0; f < faces_in; ++f) {
        convex_face& face = faces[f];
        if (index_kind == kHullTriangles16) {
            const auto* idx = static_cast<const uint8_t*>(index_data) + size_t(f) * 6;
            for (int k = 0; k < 3; ++k) {
                uint16_t v;
                std::memcpy(&v, idx + 2 * k, 2);
                // Narrowing to a byte loses nothing for indices below the vertex count, which is
                // at most 32.
                face.corners[k] = uint8_t(v);
            }
            face.corners[3] = kNoCorner;
        } else {
            std::memcpy(face.corners, static_cast<const uint8_t*>(index_data) + size_t(f) * 4, 4);
        }
    }
    face_count = faces_in;
    // Normals must exist before the merge, which decides by them. The recentring below does not
    // disturb them, as it moves all vertices by one offset.
    for (uint32_t f = 0; f < face_count; ++f) {
        const vec4 n = face_normal_of(*this, faces[f]);
        faces[f].normal[0] = n.x;
        faces[f].normal[1] = n.y;
        faces[f].normal[2] = n.z;
    }

    // Provisional edges: each edge of a closed, consistently wound mesh once.
    uint32_t e = 0;
    for (uint32_t f = 0; f < face_count; ++f) {
        const int n = corner_count(faces[f]);
        for (int k = 0; k < n && e < kHullMaxEdges; ++k) {
            const uint8_t p = faces[f].corners[k], q = faces[f].corners[(k + 1) % n];
            if (p < q) edges[e++] = convex_edge{p, q, 0};
        }
    }
    edge_count = e;

    vec4 sum{0, 0, 0, 0};
    for (uint32_t i = 0; i < vertex_count; ++i) sum = sum + vertices[i];
    const vec4 centroid = vertex_count ? sum * (1.0f / float(vertex_count)) : vec4{0, 0, 0, 0};
    vec4 lo = ct::splat(vqd::kPhysFloatMax), hi = ct::splat(-vqd::kPhysFloatMax);
    float radius_sq = 0.0f;
    for (uint32_t i = 0; i < vertex_count; ++i) {
        const vec4 v = vqd::zero_w(vertices[i] - centroid);
        vertices[i] = v;
        local_vertices[i] = v;
        radius_sq = std::max(radius_sq, ct::dot(v, v));
        lo = vec4{std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z), 0.0f};
        hi = vec4{std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z), 0.0f};
    }
    // The mean is now the origin, and the radius reaches the farthest vertex from it; pose_update
    // later replaces x, y and z but keeps w.
    centre = vec4{0.0f, 0.0f, 0.0f, std::sqrt(radius_sq)};
    // Without vertices lo and hi still hold their opposite extremes, so no box can be derived from
    // them.
    if (vertex_count) {
        box_half = vqd::zero_w((hi - lo) * 0.5f);
        box_centre = vqd::zero_w((hi + lo) * 0.5f);
    } else {
        box_half = box_centre = vec4{0, 0, 0, 0};
    }

    if (index_kind == kHullTriangles16) merge_coplanar_triangles();
    // Replaces the provisional list whether or not anything merged, which drops edges inside flat
    // regions.
    build_edges();

    // Face links and the real-edge masks.
    for (uint32_t e2 = 0; e2 < edge_count; ++e2) edges[e2].links = 0;
    // Records past the edge list keep only the face masks written below.
    for (uint32_t e2 = edge_count; e2 < kHullMaxEdges; ++e2) edges[e2] = convex_edge{0, 0, 0};
    for (uint32_t i = 0; i < face_count; ++i) {
        uint32_t mask = 0;
        const convex_face& f = faces[i];
        const int n = corner_count(f);
        for (uint32_t j = 0; j < edge_count; ++j) {
            convex_edge& ed = edges[j];
            for (int k = 0; k < n; ++k) {
                const uint8_t p = f.corners[k], q = f.corners[(k + 1) % n];
                if ((p == ed.a && q == ed.b) || (p == ed.b && q == ed.a)) {
                    if (!(mask & (1u << k))) {
                        mask |= 1u << k;
                        // A fresh record has 0, not 63, in the second field, so the first face
                        // found takes the else branch, which stores it in bits 10-15 and marks the
                        // second field empty. The next face sees 63 and fills bits 4-9. With faces
                        // 2 and 5 the links go 0x0BF0, then 0x0850, mask bits aside.
                        if (((ed.links >> 4) & 63) == kNoFace) {
                            ed.links = uint16_t((ed.links & 0xFC0F) | (i << 4));
                        } else {
                            ed.links = uint16_t((ed.links & 0x000F) | (i << 10) | (kNoFace << 4));
                        }
                    }
                    break;
                }
            }
        }
        // Every face has a record to keep its mask in (faces never exceed the edge array).
        edges[i].links = uint16_t((edges[i].links & 0xFFF0) | mask);
    }
    return centroid;
}

// Joins a triangle with the first later coplanar triangle that shares a side, so a larger flat
// region becomes several faces, not one polygon. The quad keeps the first triangle's normal.
void cconvex::merge_coplanar_triangles() {
    using namespace convex_hull_build;
    bool merged_into[kHullMaxFaces] = {};
    bool removed = false;
    for (uint32_t i = 0; i + 1 < face_count; ++i) {
        convex_face& fi = faces[i];
        if (fi.corners[0] == kNoCorner || merged_into[i] || corner_count(fi) != 3) continue;
        for (uint32_t q = i + 1; q < face_count; ++q) {
            convex_face& fq = faces[q];
            if (fq.corners[0] == kNoCorner || merged_into[q] || corner_count(fq) != 3) continue;
            // The negated comparison makes a NaN normal count as not coplanar.
            if (!(ct::dot(normal_of(fi), normal_of(fq)) > kCoplanarDot)) continue;
            bool done = false;
            for (int k = 0; k < 3 && !done; ++k) {
                const uint8_t p = fi.corners[k], r = fi.corners[(k + 1) % 3];
                if (!face_has_directed_edge(fq, r, p)) continue;
                uint8_t other = kNoCorner;
                // Finds q's vertex off the shared side. For i = (0,1,2) and q = (2,1,3) the side
                // is 1 to 2, other is 3 and the quad becomes (0,1,3,2).
                for (int m = 0; m < 3; ++m)
                    if (fq.corners[m] != p && fq.corners[m] != r) other = fq.corners[m];
                // The quad lists i's corners from p, with q's far vertex between p and r.
                uint8_t quad[4];
                int w = 0;
                for (int m = 0; m < 3; ++m) {
                    quad[w++] = fi.corners[m];
                    if (m == k) quad[w++] = other;
                }
                std::memcpy(fi.corners, quad, 4);
                // Only marked here, since removing the face now would shift the indices both loops
                // use.
                fq.corners[0] = kNoCorner;
                merged_into[i] = true;
                removed = true;
                done = true;
            }
            if (done) break;
        }
    }
    if (!removed) return;
    uint32_t out = 0;
    for (uint32_t f = 0; f < face_count; ++f)
        if (faces[f].corners[0] != kNoCorner) faces[out++] = faces[f];
    face_count = out & 0xFF;
    build_edges();
}

// Lists an edge from the face that runs it from lower to higher index, unless a coplanar face runs
// it the other way. A cube of twelve triangles has 18 edges; the six diagonals are dropped and 12
// remain.
void cconvex::build_edges() {
    using namespace convex_hull_build;
    uint32_t e = 0;
    for (uint32_t j = 0; j < face_count; ++j) {
        const convex_face& fj = faces[j];
        const int n = corner_count(fj);
        // Every coplanar face counts: with a cap of three or four, the diagonals inside a flat region of
        // more faces (the caps of 14- and 16-sided cylinders) would be listed as hull edges.
        uint32_t coplanar[kHullMaxFaces];
        uint32_t found = 0;
        for (uint32_t l = 0; l < face_count; ++l)
            if (l != j && ct::dot(normal_of(fj), normal_of(faces[l])) > kCoplanarDot) coplanar[found++] = l;
        for (int k = 0; k < n; ++k) {
            const uint8_t p = fj.corners[k], q = fj.corners[(k + 1) % n];
            if (!(p < q)) continue;
            bool inner = false;
            for (uint32_t c = 0; c < found && !inner; ++c) inner = face_has_directed_edge(faces[coplanar[c]], q, p);
            if (inner) continue;
            if (e < kHullMaxEdges) edges[e++] = convex_edge{p, q, 0};
        }
    }
    edge_count = e;
}

// Starts from local_vertices each time, so rounding errors do not build up from pose to pose.
void cswconvex::pose_update(const ct::rotation3& rotation, const vec4& position, const vec4& previous) {
    vec4 lo = ct::splat(vqd::kPhysFloatMax), hi = ct::splat(-vqd::kPhysFloatMax);
    const uint32_t n = vertex_count < kHullMaxVertices ? vertex_count : kHullMaxVertices;
    for (uint32_t i = 0; i < n; ++i) {
        const vec4 v = vqd::zero_w(ct::rotate(rotation, local_vertices[i]) + position);
        vertices[i] = v;
        lo = vec4{std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z), 0.0f};
        hi = vec4{std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z), 0.0f};
    }
    // With no vertices the old box stays as it was.
    if (n) {
        box_half = vqd::zero_w((hi - lo) * 0.5f);
        box_centre = vqd::zero_w((hi + lo) * 0.5f);
    }
    previous_centre = vqd::zero_w(previous);
    centre = vec4{position.x, position.y, position.z, centre.w};
    // Comes after the vertex loop because face_normal_of reads the new world positions.
    const uint32_t nf = face_count < kHullMaxFaces ? face_count : kHullMaxFaces;
    for (uint32_t f = 0; f < nf; ++f) {
        const vec4 nn = face_normal_of(*this, faces[f]);
        faces[f].normal[0] = nn.x;
        faces[f].normal[1] = nn.y;
        faces[f].normal[2] = nn.z;
    }
}

// Relaxed order is enough for distinct values across threads, but it orders no other memory. The
// first value is 1, and after 2^32 calls the count wraps through 0.
uint32_t serial_next() {
    static std::atomic<uint32_t> serial{0};
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace phys
