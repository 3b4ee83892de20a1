/*
 * Generates a polygonal cylinder as a top ring, a matching bottom ring and a list of quads. Angles
 * decrease from one vertex to the next, and the face index patterns depend on that direction to
 * face outward. Side counts that divide 48 take their angles from a few special values, while 10
 * and 14 step through 16-bit angles.
 */
#include "engine/physics/cylinder_mesh.h"

#include <cmath>

#include "engine/base/angle.h"
#include "engine/physics/phys_types.h"

namespace phys {

namespace {
namespace cylinder_ring {

// Sine and cosine of a multiple of 7.5 degrees (48 to a turn) that is also a multiple of 22.5, 30 or 45
// degrees, from the shared table's values at 22.5, 30 and 45 degrees and the exact 0.5.
void special_sincos(int32_t units, float* s, float* c) {
    units %= 48;
    if (units < 0) units += 48;
    const int quadrant = units / 12, a = units % 12;
    const float s225 = vqd::angle16_sin(0x1000), c225 = vqd::angle16_cos(0x1000);
    const float c30 = vqd::angle16_cos(0x1555), s45 = vqd::angle16_sin(0x2000);
    float qs = 0.0f, qc = 1.0f;
    switch (a) {
        case 0: qs = 0.0f; qc = 1.0f; break;
        case 3: qs = s225; qc = c225; break;
        case 4: qs = 0.5f; qc = c30; break;
        case 6: qs = s45; qc = s45; break;
        case 8: qs = c30; qc = 0.5f; break;
        case 9: qs = c225; qc = s225; break;
        default: break;
    }
    switch (quadrant) {
        case 0: *s = qs; *c = qc; break;
        case 1: *s = qc; *c = -qs; break;
        case 2: *s = -qs; *c = -qc; break;
        default: *s = -qc; *c = qs; break;
    }
}

}  // namespace cylinder_ring
}  // namespace

int32_t make_cylinder_mesh(uint32_t n, float r, float h, float* vertices_out, uint32_t* vertex_count,
                           uint8_t* faces_out, uint32_t* face_count) {
    // Odd counts are refused because the caps are built from quads alone.
    if ((n & 1) || n < kCylinderMinSides || n > kCylinderMaxSides || !(r > 0.005f) || !(h > 0.005f))
        return vqd::kPhysInvalidArg;
    const float top = h * 0.5f;
    uint32_t t = 0;
    for (uint32_t i = 0; i < n; ++i) {
        float s, c;
        if (n == 10 || n == 14) {
            s = vqd::angle16_sin(int32_t(t));
            c = vqd::angle16_cos(int32_t(t));
            // The step is truncated, and t is then rounded up to an even value. For 10 sides the
            // step is 6553, so t goes from 0 to 58983 and then 58984.
            t = (t - 0x10000u / n) & 0xFFFFu;
            t = (t + 1u) & ~1u & 0xFFFFu;
        } else {
            // Starts at -90 degrees. Steps of 8, 6, 4 or 3 units for 6, 8, 12 or 16 sides only
            // produce remainders that special_sincos lists.
            cylinder_ring::special_sincos(-12 - int32_t(i * (48 / n)), &s, &c);
        }
        float x = r * c, z = r * s;
        // Replaces tiny remainders, and a negative zero, with exactly 0.
        if (std::fabs(x) < vqd::kPhysTiny) x = 0.0f;
        if (std::fabs(z) < vqd::kPhysTiny) z = 0.0f;
        float* up = vertices_out + 3 * i;
        float* down = vertices_out + 3 * (n + i);
        up[0] = x, up[1] = top, up[2] = z;
        down[0] = x, down[1] = -top, down[2] = z;
    }
    uint8_t* f = faces_out;
    for (uint32_t i = 0; i < n; ++i, f += 4) {
        f[0] = uint8_t(i), f[1] = uint8_t(n + i), f[2] = uint8_t(n + (i + 1) % n), f[3] = uint8_t((i + 1) % n);
    }
    // Each cap is a strip of quads across the ring, every quad sharing a side with the one before.
    // For 6 sides the top is (0,1,2,5), (5,2,3,4).
    const uint32_t cap = (n - 2) / 2;
    for (uint32_t k = 0; k < cap; ++k, f += 4) {
        if (k == 0) {
            f[0] = 0, f[1] = 1, f[2] = 2, f[3] = uint8_t(n - 1);
        } else {
            const uint8_t* p = f - 4;
            f[0] = p[3], f[1] = p[2], f[2] = uint8_t(p[2] + 1), f[3] = uint8_t(p[3] - 1);
        }
    }
    // The bottom strip runs the opposite way round so that it faces down: (11,10,9,6), (6,9,8,7)
    // for 6 sides.
    for (uint32_t k = 0; k < cap; ++k, f += 4) {
        if (k == 0) {
            f[0] = uint8_t(2 * n - 1), f[1] = uint8_t(2 * n - 2), f[2] = uint8_t(2 * n - 3), f[3] = uint8_t(n);
        } else {
            const uint8_t* p = f - 4;
            f[0] = p[3], f[1] = p[2], f[2] = uint8_t(p[2] - 1), f[3] = uint8_t(p[3] + 1);
        }
    }
    if (vertex_count) *vertex_count = 2 * n;
    if (face_count) *face_count = 2 * n - 2;
    return vqd::kPhysOk;
}

}  // namespace phys
