// Cylinder hull with quad faces, description intersection and direction angles.
#include "src/vosk_physics/shape_desc_helpers.h"

#include <cmath>

#include "engine/base/fast_math.h"
#include "engine/collision/shape_math.h"
#include "src/reactive_object/desc_touches.h"
#include "src/vosk_physics/actor_shape.h"

namespace ops {

namespace {
namespace desc_helpers {

// The indices assume the vertex order BuildCylinderHull writes, the top ring in 0 to 7 and the
// bottom ring in 8 to 15. Changing either side means changing both.
constexpr uint8_t kCylinderQuadFaces[64] = {
    0, 1, 7, 255, 1, 2, 6, 7, 2, 3, 5, 6, 3, 4, 5, 255,
    0, 8, 9, 1, 1, 9, 10, 2, 2, 10, 11, 3, 3, 11, 12, 4, 4, 12, 13, 5, 5, 13, 14, 6, 6, 14, 15, 7, 7, 15, 8, 0,
    8, 15, 9, 255, 15, 14, 10, 9, 14, 13, 11, 10, 13, 12, 11, 255,
};

// Asks description `asked` whether any of its faces touches one face record of the other.
int asked_touches(const DescView& asked, const DescMatrix& m, const DescFace& f) {
    // Every kind other than a cylinder is handled as a convex mesh, so callers pass only those two
    // kinds.
    const bool cylinder = asked.kind() == kDescCylinder;
    if (f.count == 3)
        return cylinder ? CylinderDescTouchesTriangle(asked, m, f.tri) : MeshDescTouchesTriangle(asked, m, f.tri);
    return cylinder ? CylinderDescTouchesQuad(asked, m, f.quad) : MeshDescTouchesQuad(asked, m, f.quad);
}

// Carries each face of the walked description by its own matrix and puts it to the other
// description, which stays under its matrix. Both placements must therefore lead into the same
// space.
int walk_touches(const DescView& walked, const DescMatrix& mw, const DescView& asked, const DescMatrix& ma) {
    auto ask = [&](const DescFace& f) { return asked_touches(asked, ma, f) != 0; };
    if (walked.kind() == kDescCylinder) return reactive_desc::for_cylinder_faces(walked, mw, ask);
    return reactive_desc::for_mesh_faces(walked, mw, ask);
}

}  // namespace desc_helpers
}  // namespace

// The w of p takes no part, the translation in row 3 is added once, and the result has w 0.
vec4 ApplyDescMatrix(const DescMatrix& m, const vec4& p) {
    return vqd::zero_w(m.row[0] * p.x + m.row[1] * p.y + m.row[2] * p.z + m.row[3]);
}

// The corner order decides which way the normal points. Any count other than 3 reads four corners,
// and the normal of a quadrangle comes from its first three.
DescFace MakeDescFace(const vec4* c, int count) {
    DescFace f;
    f.count = count;
    vec4 n = ct::safe_normalize(vqd::zero_w(ct::cross(c[1] - c[0], c[2] - c[1])));
    const float d = ct::dot(n, c[0]);
    if (count == 3) {
        f.tri.normal = n;
        for (int k = 0; k < 3; ++k) f.tri.corner[k] = c[k];
        // The plane constant shares corner 0's w, so it is written after the copy loop, which
        // would otherwise overwrite it.
        f.tri.corner[0].w = d;
    } else {
        f.quad.normal = n;
        for (int k = 0; k < 4; ++k) f.quad.corner[k] = c[k];
        f.quad.corner[0].w = d;
    }
    return f;
}

// Walks the ring by turning (c, s) an eighth of a turn per step instead of calling sine and
// cosine. Step 0 gives (radius, 0) in x and z, step 1 about (0.707, -0.707) times the radius, step
// 2 about (0, -radius).
uint32_t BuildCylinderHull(uint32_t* out_vertex_count, float* out_vertices, uint32_t* out_face_bytes,
                           uint8_t* out_faces, float half_height, float radius, const vec4& rotation) {
    const ct::rotation3 rot = ct::rotation_from_quat(rotation);
    constexpr float kStep = 0.70710678f;  // cosine and sine of an eighth of a turn
    float c = 1.0f, s = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const vec4 top = ct::rotate(rot, vec4{radius * c, half_height, -radius * s, 0});
        const vec4 bottom = ct::rotate(rot, vec4{radius * c, -half_height, -radius * s, 0});
        out_vertices[3 * k] = top.x;
        out_vertices[3 * k + 1] = top.y;
        out_vertices[3 * k + 2] = top.z;
        out_vertices[3 * (8 + k)] = bottom.x;
        out_vertices[3 * (8 + k) + 1] = bottom.y;
        out_vertices[3 * (8 + k) + 2] = bottom.z;
        // Both new values need the old c and s, so neither may be assigned before both are
        // computed.
        const float nc = c * kStep - s * kStep, ns = s * kStep + c * kStep;
        c = nc;
        s = ns;
    }
    for (int i = 0; i < 64; ++i) out_faces[i] = desc_helpers::kCylinderQuadFaces[i];
    *out_vertex_count = 16;
    *out_face_bytes = 64;
    return 64;
}

// One description's faces are walked and the other is asked; here b is walked and a is asked.
int CylinderDescTouchesCylinderDesc(const DescView& a, const DescMatrix& ma, const DescView& b, const DescMatrix& mb) {
    return desc_helpers::walk_touches(b, mb, a, ma);
}

int CylinderDescTouchesMeshDesc(const DescView& a, const DescMatrix& ma, const DescView& b, const DescMatrix& mb) {
    return desc_helpers::walk_touches(a, ma, b, mb);
}

int MeshDescTouchesMeshDesc(const DescView& a, const DescMatrix& ma, const DescView& b, const DescMatrix& mb) {
    return desc_helpers::walk_touches(b, mb, a, ma);
}

// Swaps the descriptions together with their matrices, so a mixed pair gets the same answer in
// either order.
int MeshDescTouchesCylinderDesc(const DescView& a, const DescMatrix& ma, const DescView& b, const DescMatrix& mb) {
    return CylinderDescTouchesMeshDesc(b, mb, a, ma);
}

// Expects a unit direction. Yaw turns from +z towards +x, and pitch is measured down from +y, so
// (0, 0, 1) gives yaw 0 and a pitch of a quarter turn.
void DirectionToAngles(float* out_pitch, float* out_yaw, const vec4& d) {
    // Within about 0.45 degrees of the vertical the horizontal part is too small to give a steady
    // yaw, so both angles are set to zero.
    if (std::fabs(d.y) > 0.9999695f) {
        *out_pitch = 0.0f;
        *out_yaw = 0.0f;
        return;
    }
    *out_yaw = vqd::math_atan2(d.x, d.z);
    *out_pitch = vqd::math_atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y);
}

}  // namespace ops
