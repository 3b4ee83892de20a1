/*
 * Computes volume, area, inertia and thickness for hulls, triangle meshes and a few plain shapes.
 * Hull volume and inertia split the faces into triangles and sum signed tetrahedra from the origin
 * to each triangle, so parts outside the hull cancel when the faces are closed and wound outward.
 * Inertia is therefore about the origin of the stored vertices, not about a centre of mass found
 * here. Thickness instead uses the spread of the vertices, through an eigenvector search.
 */
#include "engine/physics/hull_mass.h"

#include <cmath>
#include <cstring>

namespace phys {

namespace {
namespace hull_mass_calc {

// Serves both as the convergence limit of the eigenvector search and as the size below which a
// result component becomes 0.
constexpr float kEigenTolerance = 0.0001f;

vec4 corner(const cconvex& h, const convex_face& f, int k) {
    const uint32_t c = f.corners[k];
    return h.vertices[c < kHullMaxVertices ? c : 0];
}

// Six times the signed volume of the tetrahedron from the origin to a, b, c; positive when the
// triangle is counter-clockwise seen from the side away from the origin.
float triple(const vec4& a, const vec4& b, const vec4& c) { return ct::dot(ct::cross(a, b), c); }

// Area from side lengths alone, so winding does not matter. Sides 3, 4, 5 give s = 6, q = 36 and
// area 6.
float heron(const vec4& p0, const vec4& p1, const vec4& p2) {
    const float a = vqd::length3(p1 - p0), b = vqd::length3(p2 - p1), c = vqd::length3(p0 - p2);
    const float s = (a + b + c) * 0.5f;
    const float q = s * (s - a) * (s - b) * (s - c);
    // Rounding can push q slightly below zero for a sliver; that case and NaN count as no area.
    if (!(q > 0.0f)) return 0.0f;
    return std::sqrt(q);
}

// Calls fn(A, B, C) for each volume triangle of the hull's faces.
template <typename Fn>
void for_volume_triangles(const cconvex& h, Fn fn) {
    const uint32_t nf = h.face_count < kHullMaxFaces ? h.face_count : kHullMaxFaces;
    for (uint32_t i = 0; i < nf; ++i) {
        const convex_face& f = h.faces[i];
        const vec4 p0 = corner(h, f, 0), p1 = corner(h, f, 1), p2 = corner(h, f, 2);
        fn(p0, p1, p2);
        // The second half runs p2, p3, p0, which keeps the quad's winding and so the sign of its
        // volume.
        if (f.corners[3] != kNoCorner) fn(p2, corner(h, f, 3), p0);
    }
}

// S and P are the sums that, times diag and prod, give the mean of a squared coordinate and of a
// product of two coordinates over the shape. The diagonal adds the two other axes' squares, and
// the products are subtracted on both sides of it to keep the matrix symmetric. For a solid
// tetrahedron with corners at the origin and one unit along each axis, S is 1 and the mean square
// is 1/10.
void add_tetra_terms(mat44& m, const vec4& A, const vec4& B, const vec4& C, float mass, float diag, float prod) {
    auto S = [&](int k) { return A[k] * A[k] + B[k] * B[k] + C[k] * C[k] + A[k] * B[k] + B[k] * C[k] + C[k] * A[k]; };
    auto P = [&](int k, int l) {
        return 2.0f * (A[k] * A[l] + B[k] * B[l] + C[k] * C[l]) + A[k] * B[l] + A[l] * B[k] + B[k] * C[l] +
               B[l] * C[k] + C[k] * A[l] + C[l] * A[k];
    };
    const float sxx = S(0), syy = S(1), szz = S(2);
    m.row[0].x += mass * diag * (syy + szz);
    m.row[1].y += mass * diag * (sxx + szz);
    m.row[2].z += mass * diag * (sxx + syy);
    const float pxy = mass * prod * P(0, 1), pxz = mass * prod * P(0, 2), pyz = mass * prod * P(1, 2);
    m.row[0].y -= pxy;
    m.row[1].x -= pxy;
    m.row[0].z -= pxz;
    m.row[2].x -= pxz;
    m.row[1].z -= pyz;
    m.row[2].y -= pyz;
}

vec4 round_small(const vec4& v) {
    vec4 r = v;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(r[k]) < kEigenTolerance) r[k] = 0.0f;
    return r;
}

}  // namespace hull_mass_calc
}  // namespace

vec4 convex_measure(const cconvex& hull, uint32_t mode) {
    using namespace hull_mass_calc;
    float total = 0.0f;
    if (mode == kMeasureVolume) {
        for_volume_triangles(hull, [&](const vec4& a, const vec4& b, const vec4& c) { total += triple(a, b, c) / 6.0f; });
    } else {
        const uint32_t nf = hull.face_count < kHullMaxFaces ? hull.face_count : kHullMaxFaces;
        for (uint32_t i = 0; i < nf; ++i) {
            const convex_face& f = hull.faces[i];
            const vec4 p0 = corner(hull, f, 0), p1 = corner(hull, f, 1), p2 = corner(hull, f, 2);
            total += heron(p0, p1, p2);
            if (f.corners[3] != kNoCorner) total += heron(p0, p2, corner(hull, f, 3));
        }
    }
    return ct::splat(total);
}

void convex_inertia(mat44* out, const cconvex& hull, float mass, uint32_t mode) {
    using namespace hull_mass_calc;
    if (out == nullptr) return;
    mat44 m{};
    m.row[3] = vec4{0, 0, 0, 1};
    const float volume = convex_measure(hull, kMeasureVolume).x;
    // A flat, empty or non-finite hull skips the sum and yields a zero 3x3 part, avoiding a
    // division by zero.
    if (volume != 0.0f && std::isfinite(volume)) {
        for_volume_triangles(hull, [&](const vec4& a, const vec4& b, const vec4& c) {
            // The signed share of the mass by volume; over all triangles the shares add up to
            // mass, even if some are negative.
            const float tm = triple(a, b, c) / 6.0f * mass / volume;
            if (mode == kInertiaSolid)
                add_tetra_terms(m, a, b, c, tm, 1.0f / 10.0f, 1.0f / 20.0f);
            else
                add_triangle_shell_inertia(m, a, b, c, tm);
        });
    }
    for (int r = 0; r < 3; ++r) m.row[r].w = 0.0f;
    *out = m;
}

// Same sums as for a solid tetrahedron, but 1/6 and 1/12 are the averages over the triangle's
// surface, so the origin corner carries no mass.
void add_triangle_shell_inertia(mat44& inertia, const vec4& a, const vec4& b, const vec4& c, float mass) {
    hull_mass_calc::add_tetra_terms(inertia, a, b, c, mass, 1.0f / 6.0f, 1.0f / 12.0f);
}

// The axis is y, and h is the length of the cylindrical part without its round ends. Mass is split
// by volume: r = 1, h = 2 gives 0.2 of it to each hemisphere and 0.6 to the cylinder.
vec4 capsule_inertia(float r, float h, float mass) {
    const float vh = 2.0943952f * r * r * r;
    const float vc = 3.1415927f * r * r * h;
    const float v = vc + 2.0f * vh;
    const float mh = v > 0.0f ? mass * vh / v : 0.0f;
    const float mc = v > 0.0f ? mass * vc / v : 0.0f;
    // A solid hemisphere's centroid lies 3/8 r from its flat side. This distance moves the
    // hemisphere's own transverse inertia, 0.259375 r² per unit mass, to the capsule centre.
    const float d = h * 0.5f + 0.375f * r;
    const float ixx = mc * (h * h / 12.0f + r * r / 4.0f) + 2.0f * (0.259375f * r * r * mh + mh * d * d);
    const float iyy = mc * r * r * 0.5f + 2.0f * (0.4f * r * r * mh);
    return vec4{ixx, iyy, ixx, 0.0f};
}

// a, b and c are full edge lengths. The 8 in sigma combines the 2 of the surface area with the 1/4
// that comes from squaring half lengths. A unit cube gets weights of mass / 12 and 5/18 of the
// mass on each axis.
vec4 box_shell_inertia(float a, float b, float c, float mass) {
    const float sigma = mass / (8.0f * (a * b + b * c + c * a));
    const float wxy = 2.0f * a * b * sigma, wyz = 2.0f * b * c * sigma, wxz = 2.0f * a * c * sigma;
    const float ixx = wyz * (b * b + c * c) / 3.0f + wxy * (b * b / 3.0f + c * c) + wxz * (b * b + c * c / 3.0f);
    const float iyy = wyz * (a * a + c * c / 3.0f) + wxy * (a * a / 3.0f + c * c) + wxz * (a * a + c * c) / 3.0f;
    const float izz = wxy * (a * a + b * b) / 3.0f + wyz * (a * a + b * b / 3.0f) + wxz * (a * a / 3.0f + b * b);
    return vec4{ixx, iyy, izz, 0.0f};
}

namespace {
namespace hull_mass_calc {
vec4 strided_vertex(const void* vertices, uint32_t stride, uint32_t i) {
    float v[3];
    std::memcpy(v, static_cast<const uint8_t*>(vertices) + size_t(stride) * i, sizeof(v));
    return vec4{v[0], v[1], v[2], 0.0f};
}
}  // namespace hull_mass_calc
}  // namespace

// Measuring from the vertex mean keeps the products small for a mesh far from the origin; for a
// closed mesh the reference point does not change the volume. Inward winding gives a negative
// result.
vec4 mesh_volume(const void* vertices, uint32_t vertex_count, uint32_t stride, const uint16_t* indices,
                 uint32_t index_count) {
    using namespace hull_mass_calc;
    vec4 mean{0, 0, 0, 0};
    for (uint32_t i = 0; i < vertex_count; ++i) mean = mean + strided_vertex(vertices, stride, i);
    if (vertex_count) mean = mean * (1.0f / float(vertex_count));
    float total = 0.0f;
    // The t + 2 test drops an incomplete last triangle and also handles an index count of zero.
    for (uint32_t t = 0; t + 2 < index_count; t += 3) {
        const vec4 a = strided_vertex(vertices, stride, indices[t]) - mean;
        const vec4 b = strided_vertex(vertices, stride, indices[t + 1]) - mean;
        const vec4 c = strided_vertex(vertices, stride, indices[t + 2]) - mean;
        total += triple(a, b, c) / 6.0f;
    }
    return ct::splat(total);
}

vec4 mesh_area(const void* vertices, uint32_t stride, const uint16_t* indices, uint32_t index_count, float density) {
    using namespace hull_mass_calc;
    if (density < vqd::kPhysEpsilon) return ct::splat(0.0f);
    float total = 0.0f;
    for (uint32_t t = 0; t + 2 < index_count; t += 3)
        total += heron(strided_vertex(vertices, stride, indices[t]), strided_vertex(vertices, stride, indices[t + 1]),
                       strided_vertex(vertices, stride, indices[t + 2]));
    return ct::splat(total * density);
}

// Finds one axis at a time by repeated multiplication, storing the eigenvalue in w. It expects no
// negative eigenvalues, since a length cannot show a sign. The results are not sorted: starting
// from the x axis, diag(4, 9, 1) settles at once on x with 4.
void symmetric_eigenvectors(vec4 out[3], const vec4& row0, const vec4& row1, const vec4& row2) {
    using namespace hull_mass_calc;
    vqd::mat3 m{{vqd::zero_w(row0), vqd::zero_w(row1), vqd::zero_w(row2)}};
    for (int i = 0; i < 3; ++i) {
        vec4 e{0, 0, 0, 0};
        e[i] = 1.0f;
        vec4 h = vqd::mat3_mul(m, e);
        float len = vqd::length3(h);
        vec4 result;
        int rounds = 0;
        for (;;) {
            // The matrix has nothing left along this direction. The first two axes then store the
            // near-zero product itself, while the third is built perpendicular to the other two.
            if (len < vqd::kPhysEpsilon) {
                result = i == 2 ? ct::safe_normalize(vqd::zero_w(ct::cross(out[0], out[1]))) : h;
                break;
            }
            const vec4 o = h * (1.0f / len);
            if (vqd::near_zero3(o - e, kEigenTolerance) || ++rounds >= kEigenRounds) {
                result = o;
                break;
            }
            e = o;
            h = vqd::mat3_mul(m, e);
            len = vqd::length3(h);
        }
        out[i] = ct::with_w(round_small(result), len);
        if (i < 2) {
            // Removes the axis just found from the matrix, so the next search cannot return to it.
            // This uses the unrounded vector.
            for (int k = 0; k < 3; ++k) m.row[k] = m.row[k] - result * (len * result[k]);
        }
        for (int k = 0; k < 3; ++k) m.row[k].w = 0.0f;
    }
}

// Half the hull's extent along the axis in which its vertices spread least about the origin. A box
// with half extents 3, 2, 1 has mean squares 9, 4, 1, so the third axis is picked and the result
// is 1.
vec4 convex_thickness(const cconvex& hull) {
    const uint32_t n = hull.vertex_count < kHullMaxVertices ? hull.vertex_count : kHullMaxVertices;
    if (n == 0) return ct::splat(0.0f);
    float xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const vec4& v = hull.vertices[i];
        xx += v.x * v.x;
        yy += v.y * v.y;
        zz += v.z * v.z;
        xy += v.x * v.y;
        xz += v.x * v.z;
        yz += v.y * v.z;
    }
    float terms[6] = {xx, yy, zz, xy, xz, yz};
    for (float& t : terms) {
        t /= float(n);
        if (std::fabs(t) < vqd::kPhysTiny) t = 0.0f;
    }
    vec4 ev[3];
    symmetric_eigenvectors(ev, vec4{terms[0], terms[3], terms[4], 0}, vec4{terms[3], terms[1], terms[5], 0},
                           vec4{terms[4], terms[5], terms[2], 0});
    const float e0 = ev[0].w, e1 = ev[1].w, e2 = ev[2].w;
    // The smallest eigenvalue has to be searched for because they come in no fixed order; if all
    // are equal the first axis stays.
    int pick = 0;
    if (e1 < e0 && e1 < e2)
        pick = 1;
    else if ((e1 < e0 && !(e1 < e2)) || (!(e1 < e0) && e2 < e0))
        pick = 2;
    // Clears the eigenvalue from w, leaving a plain direction to project on.
    const vec4 u = vqd::zero_w(ev[pick]);
    float lo = vqd::kPhysFloatMax, hi = -vqd::kPhysFloatMax;
    for (uint32_t i = 0; i < n; ++i) {
        const float p = ct::dot(hull.vertices[i], u);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    return ct::splat((hi - lo) * 0.5f);
}

}  // namespace phys
