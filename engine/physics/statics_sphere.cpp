// A rigid sphere (or a compound's sphere child) against the scene's static quads, triangles and planes: one
// contact at most, against the polygon the sphere has moved deepest into during the step. One-sided: a
// polygon counts only when the sphere's centre started in front of its plane.
#include <cmath>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_geometry.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/statics_common.h"

namespace vqd {

int collide_sphere_statics(cphys_contact& work, cphys_shape* body, const void* g, const cphys_shape_array& statics,
                           cphys_contact_buffer& out) {
    const auto& sphere = *static_cast<const phys::cswsphere*>(g);
    const float r = sphere.centre.w;
    const vec4 c = zero_w(sphere.centre);
    const vec4 c0 = zero_w(sphere.previous_centre);

    float best = r;
    bool found = false;
    vec4 normal{}, point_b{};
    cphys_shape* hit = nullptr;
    for (uint64_t i = 0; i < statics.count; ++i) {
        cphys_shape* s = statics.items[i];
        if (s == nullptr || (s->collide_group & body->collide_mask) == 0) continue;
        const static_polygon_view p = view_static(s);
        if (!p.valid) continue;
        const float h0 = ct::dot(p.normal, c0 - p.v[0]);
        const float h1 = ct::dot(p.normal, c - p.v[0]);
        if (!(h0 > kPhysTiny) || !(h1 <= best)) continue;

        vec4 test = c;
        if (h0 > r) {
            // Where the surface reaches the plane, one hundredth of the step further on.
            const float t = (h0 - r) / (h0 - h1);
            test = c0 + (c - c0) * (t + 0.01f);
        }
        vec4 q{};
        if (p.corners > 2) {
            const vec4 off = abs3(zero_w(test - p.bounds_centre));
            if (!(off.x <= r + p.bounds_half.x && off.y <= r + p.bounds_half.y && off.z <= r + p.bounds_half.z))
                continue;
            const int feature = p.corners == 4 ? closest_point_on_quad_gated(test, p.v, p.normal, s->flags, &q)
                                               : closest_point_on_triangle_gated(test, p.v, p.normal, s->flags, &q);
            if (feature == kFeatureNone) continue;
        } else {
            q = test - p.normal * ct::dot(p.normal, test - p.v[0]);
        }
        q = zero_w(q);
        if (!(ct::distance_sq(test, q) <= r * r)) continue;

        best = h1;
        vec4 n = c - q;
        // A centre on the closest point (or a tunnelled centre behind the plane) takes the plane's normal:
        // c - Q would otherwise point behind the plane and the solver would drop the contact.
        if (near_zero3(n, kPhysTiny) || h1 < 0.0f) n = p.normal;
        normal = n;
        point_b = q;
        hit = s;
        found = true;
    }
    if (!found) return 0;

    work.contact_flags |= kContactFlagBody;
    const vec4 unit = normal * (1.0f / std::sqrt(ct::dot(normal, normal)));
    work.normal = vec4{unit.x, unit.y, unit.z, 1.0f};
    work.shape_a = body;
    work.point_a = c - unit * r;
    work.point_b = point_b;
    work.shape_b = hit;
    combine_material(work);
    return append_contact(out, work) != nullptr ? 1 : 0;
}

}  // namespace vqd
