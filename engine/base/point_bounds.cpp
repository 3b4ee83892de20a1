/*
 * Fits bounding volumes to strided point records using plain float arithmetic, with SSE vectors
 * only at the interface. bounds_from_points finds the box in one pass over the points and grows a
 * sphere in a second. obb_from_points builds a covariance matrix, gets its axes from
 * eigen_symmetric3, turns them into a quaternion through QuatFromMatrix and measures the points in
 * that frame, then keeps the oriented or the axis-aligned box, whichever is smaller. Nothing is
 * kept between calls, and the outputs are written on the failure returns too.
 */
#include "engine/base/point_bounds.h"

#include <cmath>
#include <cstring>

#include "engine/base/quat_from_matrix.h"

namespace vqd {
namespace {

// Has to stay three packed floats: point_reader copies sizeof(vec3), 12 bytes, straight out of a
// record into it.
struct vec3 {
    float x, y, z;
};

inline vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3 operator*(vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline vec3 min3(vec3 a, vec3 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z}; }
inline vec3 max3(vec3 a, vec3 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z}; }
inline float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float length(vec3 a) { return std::sqrt(dot(a, a)); }

// Unit length by an exact reciprocal square root (the processor's estimate is only an approximation of it).
inline vec3 normalise(vec3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }

inline __m128 pack(vec3 a, float w) { return _mm_setr_ps(a.x, a.y, a.z, w); }

inline vec3 unpack(__m128 v) {
    float f[4];
    _mm_storeu_ps(f, v);
    return {f[0], f[1], f[2]};
}

// The point list: three floats at the start of each record.
struct point_reader {
    const unsigned char* base;
    uint32_t stride;
    vec3 operator[](uint32_t i) const {
        vec3 p;
        // The copy accepts records at any alignment, and widening i first keeps the byte offset
        // from wrapping at 32 bits.
        std::memcpy(&p, base + size_t(i) * stride, sizeof p);
        return p;
    }
};

// Both must be multiples of 16, since record i starts at points + i * stride. The answer only
// picks a return code; the reads are the same either way.
inline bool is_aligned(const void* points, uint32_t stride) {
    return (reinterpret_cast<uintptr_t>(points) & 15) == 0 && (stride & 15) == 0;
}

// An absolute limit, not scaled to the size of the point set.
constexpr float kSmall = 1.52587890625e-05f;  // 2^-16

}  // namespace

int32_t bounds_from_points(__m128* sphere, __m128* box, const void* points, uint32_t count, uint32_t stride) {
    const point_reader pts{static_cast<const unsigned char*>(points), stride};
    // With no points the list is not read at all and the volumes sit at the origin; a single point
    // gives zero-sized volumes around itself.
    if (count < 2) {
        const vec3 p = count == 1 ? pts[0] : vec3{0.0f, 0.0f, 0.0f};
        *sphere = pack(p, 0.0f);
        box[0] = pack(p, 0.0f);
        box[1] = _mm_setzero_ps();
        return kBoundsFail;
    }

    vec3 lo = pts[0], hi = lo;
    for (uint32_t i = 1; i < count; ++i) {
        const vec3 p = pts[i];
        lo = min3(lo, p);
        hi = max3(hi, p);
    }
    const vec3 c = (lo + hi) * 0.5f;
    const vec3 h = hi - c;

    const vec3 extent = hi - lo;
    float largest = extent.x > extent.y ? extent.x : extent.y;
    largest = largest > extent.z ? largest : extent.z;
    // The first guess only reaches the faces of the longest side, so points near the corners may
    // lie outside: extents (4, 2, 2) start with radius 2, while a corner is about 2.45 away.
    float r = 0.5f * largest;
    vec3 s = c;

    // Grow the sphere toward every point outside it, and keep the farthest point from the box centre.
    float far2 = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const vec3 p = pts[i];
        const vec3 dc = p - c;
        const float dc2 = dot(dc, dc);
        if (dc2 > far2) far2 = dc2;
        const vec3 ds = p - s;
        const float ds2 = dot(ds, ds);
        if (ds2 > r * r) {
            const float d = std::sqrt(ds2);
            // Growing by half the gap and moving the centre by the same amount keeps the old
            // sphere enclosed and puts the point on the new surface. With r = 2 and d = 4, g is 1:
            // the radius becomes 3 and the centre ends 3 from the point. d exceeds r here, so the
            // division below cannot be by zero.
            const float g = (d - r) * 0.5f;
            r = r + g;
            s = s + ds * (1.0f / d) * g;
        }
    }
    // Two spheres compete: one at the box centre reaching the farthest point, and the grown one.
    // The grown one also wins a tie.
    const float far = std::sqrt(far2);
    *sphere = far < r ? pack(c, far) : pack(s, r);
    box[0] = pack(c, length(h));
    box[1] = pack(h, 0.0f);
    return is_aligned(points, stride) ? 0 : 1;
}

// Multiplying v by the matrix and rescaling it turns v toward the axis with the largest
// eigenvalue, and the length before rescaling estimates that eigenvalue. Being a length, lambda is
// never negative; a negative dominant eigenvalue would flip v every round and end as a failure.
int32_t eigen_symmetric3(const __m128* matrix, __m128* axes, __m128 tolerance) {
    vec3 rows[3] = {unpack(matrix[0]), unpack(matrix[1]), unpack(matrix[2])};
    const vec3 tol = unpack(tolerance);
    vec3 found[3];
    for (int axis = 0; axis < 3; ++axis) {
        vec3 v{1.0f, 1.0f, 1.0f};
        float lambda = 0.0f;
        bool converged = false;
        bool degenerate = false;
        for (int round = 0; round < 1024; ++round) {
            const vec3 w{dot(rows[0], v), dot(rows[1], v), dot(rows[2], v)};
            lambda = length(w);
            // The matrix maps v to almost nothing, so dividing by lambda would only magnify
            // rounding noise.
            if (lambda < kSmall) {
                degenerate = true;
                break;
            }
            const vec3 next = w * (1.0f / lambda);
            const vec3 diff = next - v;
            v = next;
            if (std::fabs(diff.x) <= tol.x && std::fabs(diff.y) <= tol.y && std::fabs(diff.z) <= tol.z) {
                converged = true;
                break;
            }
        }
        if (degenerate) {
            // One axis cannot fix the other two. Points along a line leave a zero matrix after the
            // first axis, so the whole result falls back to the identity.
            if (axis < 2) break;
            // Nothing left of the matrix: the last axis completes the first two.
            found[2] = normalise(cross(found[0], found[1]));
            axes[0] = pack(found[0], 0.0f);
            axes[1] = pack(found[1], 0.0f);
            axes[2] = pack(found[2], 0.0f);
            return 1;
        }
        if (!converged) break;
        vec3 kept = v;
        // Components within the tolerance become exactly zero, so nearly aligned axes come out
        // clean. The vector is not rescaled afterwards; obb_from_points does that itself.
        if (std::fabs(kept.x) <= tol.x) kept.x = 0.0f;
        if (std::fabs(kept.y) <= tol.y) kept.y = 0.0f;
        if (std::fabs(kept.z) <= tol.z) kept.z = 0.0f;
        found[axis] = kept;
        if (axis == 2) {
            for (int i = 0; i < 3; ++i) axes[i] = pack(found[i], 0.0f);
            return 1;
        }
        // Deflate with the unrounded vector so the next round finds the next axis.
        const float vi[3] = {v.x, v.y, v.z};
        // Takes lambda * v * v[i] from row i, so v now maps to about zero. With v = (1, 0, 0) and
        // lambda = 4, diag(4, 1, 0) becomes diag(0, 1, 0).
        for (int i = 0; i < 3; ++i) rows[i] = rows[i] - v * (lambda * vi[i]);
    }
    // Reached only by the breaks above; axes already found are dropped, so the caller never gets a
    // mixed set.
    axes[0] = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
    axes[1] = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
    axes[2] = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
    return 0;
}

int32_t obb_from_points(__m128* box, const void* points, uint32_t count, uint32_t stride) {
    const point_reader pts{static_cast<const unsigned char*>(points), stride};
    if (count < 2) {
        const vec3 p = count == 1 ? pts[0] : vec3{0.0f, 0.0f, 0.0f};
        box[0] = pack(p, 0.0f);
        box[1] = _mm_setzero_ps();
        box[2] = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
        return kBoundsFail;
    }

    const float inv_count = 1.0f / float(count);
    vec3 sum{0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < count; ++i) sum = sum + pts[i];
    const vec3 mean = sum * inv_count;

    float xx = 0.0f, yy = 0.0f, zz = 0.0f, xy = 0.0f, xz = 0.0f, yz = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const vec3 d = pts[i] - mean;
        xx += d.x * d.x;
        yy += d.y * d.y;
        zz += d.z * d.z;
        xy += d.x * d.y;
        xz += d.x * d.z;
        yz += d.y * d.z;
    }
    float cov[6] = {xx, yy, zz, xy, xz, yz};
    for (float& e : cov) {
        e *= inv_count;
        if (std::fabs(e) <= kSmall) e = 0.0f;
    }
    // cov holds the diagonal first, then xy, xz and yz; each of those three fills two mirrored
    // places, which keeps the matrix symmetric as the solver needs.
    const __m128 m[3] = {_mm_setr_ps(cov[0], cov[3], cov[4], 0.0f), _mm_setr_ps(cov[3], cov[1], cov[5], 0.0f),
                         _mm_setr_ps(cov[4], cov[5], cov[2], 0.0f)};
    __m128 axes[3];
    eigen_symmetric3(m, axes, _mm_set1_ps(0.0001f));  // a failure leaves the identity axes

    vec3 e0 = unpack(axes[0]), e1 = unpack(axes[1]), e2 = unpack(axes[2]);
    // A quaternion cannot express a mirrored frame. Flipping e2 makes the frame right-handed, and
    // a box is the same along either direction of an axis.
    if (dot(cross(e0, e1), e2) < 0.0f) e2 = e2 * -1.0f;
    e0 = normalise(e0);
    e1 = normalise(e1);
    e2 = normalise(e2);

    float raw[4];
    _mm_storeu_ps(raw, QuatFromMatrix(pack(e0, 0.0f), pack(e1, 0.0f), pack(e2, 0.0f)));
    // QuatFromMatrix does not normalise its result. The points are then measured against columns
    // rebuilt from q, so the extents belong to exactly the rotation returned.
    const float qlen = std::sqrt(raw[0] * raw[0] + raw[1] * raw[1] + raw[2] * raw[2] + raw[3] * raw[3]);
    const struct {
        float x, y, z, w;
    } q = {raw[0] / qlen, raw[1] / qlen, raw[2] / qlen, raw[3] / qlen};

    // Columns of the rotation rebuilt from q.
    const vec3 c0{1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y)};
    const vec3 c1{2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)};
    const vec3 c2{2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)};

    vec3 lo = pts[0], hi = lo;
    vec3 flo{dot(lo, c0), dot(lo, c1), dot(lo, c2)}, fhi = flo;
    for (uint32_t i = 1; i < count; ++i) {
        const vec3 p = pts[i];
        lo = min3(lo, p);
        hi = max3(hi, p);
        const vec3 f{dot(p, c0), dot(p, c1), dot(p, c2)};
        flo = min3(flo, f);
        fhi = max3(fhi, f);
    }
    const vec3 world = hi - lo;
    const vec3 frame = fhi - flo;

    constexpr float kFlat = 0.0003662109375f;
    bool axis_aligned;
    // A flat set has a volume near zero in either frame, which says little about size, so the half
    // diagonals are compared instead. In both branches a tie goes to the oriented box.
    if (world.x < kFlat || world.y < kFlat || world.z < kFlat || frame.x < kFlat || frame.y < kFlat || frame.z < kFlat) {
        const vec3 hw = world * 0.5f, hf = frame * 0.5f;
        axis_aligned = dot(hw, hw) < dot(hf, hf);
    } else {
        axis_aligned = frame.x * frame.y * frame.z > world.x * world.y * world.z;
    }

    if (axis_aligned) {
        const vec3 centre = (lo + hi) * 0.5f;
        const vec3 half = hi - centre;
        box[0] = pack(centre, length(half));
        box[1] = pack(half, 0.0f);
        box[2] = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
        return 1;
    }
    const vec3 fc = (flo + fhi) * 0.5f;
    const vec3 half = fhi - fc;
    // fc is in frame coordinates; summing the columns weighted by it takes the centre back to
    // world space.
    const vec3 centre = c0 * fc.x + c1 * fc.y + c2 * fc.z;
    box[0] = pack(centre, length(half));
    box[1] = pack(half, 0.0f);
    box[2] = _mm_setr_ps(q.x, q.y, q.z, q.w);
    return 0;
}

}  // namespace vqd
