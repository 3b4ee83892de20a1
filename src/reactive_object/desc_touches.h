// The reactive objects' per-polygon tests of a shape description: whether a cylinder or convex-mesh
// description placed by a matrix touches one triangle or quadrangle (non-zero at the first touching face).
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/collision/polygon_overlap.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/shape_desc_helpers.h"

namespace reactive_desc {

// Calls fn(face) for each face of a cylinder description's hull until it answers true.
template <typename Fn>
inline int for_cylinder_faces(const ops::DescView& d, const ops::DescMatrix& m, Fn fn) {
    uint32_t vc = 0, fb = 0;
    // BuildCylinderHull is given no array sizes, so these two arrays must hold the most it can
    // write: 16 vertices of three floats, and 64 face bytes, which is 16 faces of four.
    float verts[16 * 3];
    uint8_t faces[64];
    ops::BuildCylinderHull(&vc, verts, &fb, faces, d.f32(48), d.f32(44), d.quat_at(64));
    // fb counts bytes, not faces: 24 bytes make 6 faces.
    for (uint32_t f = 0; f < fb / 4; ++f) {
        const uint8_t* idx = faces + 4 * f;
        // A fourth index of 255 marks a triangle, so {0, 1, 2, 255} gives three corners and {0, 1,
        // 2, 3} gives four.
        const int count = idx[3] == 255 ? 3 : 4;
        ct::vec4 c[4];
        for (int k = 0; k < count; ++k)
            c[k] = ops::ApplyDescMatrix(m, ct::vec4{verts[3 * idx[k]], verts[3 * idx[k] + 1], verts[3 * idx[k] + 2], 0});
        if (fn(ops::MakeDescFace(c, count))) return 1;
    }
    return 0;
}

// Same contract as for_cylinder_faces, but the corners come straight from the description's own
// vertex and face bytes, so each index is checked before use.
template <typename Fn>
inline int for_mesh_faces(const ops::DescView& d, const ops::DescMatrix& m, Fn fn) {
    const uint8_t* v = d.vertices();
    const uint8_t* faces = d.faces();
    const uint32_t vc = d.vertex_count();
    // Missing data gives the same 0 as a mesh that touches nothing.
    if (v == nullptr || faces == nullptr) return 0;
    for (uint32_t f = 0; f < d.face_count(); ++f) {
        const uint8_t* idx = faces + 4 * f;
        const int count = idx[3] == 255 ? 3 : 4;
        ct::vec4 c[4];
        bool ok = true;
        for (int k = 0; k < count; ++k) {
            // Must come before the read below. With vc = 8, the face {0, 1, 9, 255} stops at its
            // third corner and is dropped whole, while later faces are still tested.
            if (idx[k] >= vc) { ok = false; break; }
            float p[3];
            // Vertices are packed 12 bytes apart in a byte block; copying them out needs no float
            // alignment.
            std::memcpy(p, v + 12 * idx[k], 12);
            c[k] = ops::ApplyDescMatrix(m, ct::vec4{p[0], p[1], p[2], 0});
        }
        // After a bad index c is only partly filled, so ok has to be tested before the face is
        // built.
        if (ok && fn(ops::MakeDescFace(c, count))) return 1;
    }
    return 0;
}

// The face's count decides which of its two shapes is read. test_triangle_quad takes the triangle
// first, so here the target leads, while in face_touches_quad the face does.
inline bool face_touches_triangle(const ops::DescFace& f, const ct::triangle& t) {
    return f.count == 3 ? ct::test_triangle_triangle(f.tri, t) != 0 : ct::test_triangle_quad(t, f.quad) != 0;
}
inline bool face_touches_quad(const ops::DescFace& f, const ct::quadrangle& q) {
    return f.count == 3 ? ct::test_triangle_quad(f.tri, q) != 0 : ct::test_quad_quad(f.quad, q) != 0;
}

}  // namespace reactive_desc

// The lambda holds t by reference, which is enough because the walk calls it only before
// returning.
inline int CylinderDescTouchesTriangle(const ops::DescView& d, const ops::DescMatrix& m, const ct::triangle& t) {
    return reactive_desc::for_cylinder_faces(d, m, [&](const ops::DescFace& f) { return reactive_desc::face_touches_triangle(f, t); });
}
inline int CylinderDescTouchesQuad(const ops::DescView& d, const ops::DescMatrix& m, const ct::quadrangle& q) {
    return reactive_desc::for_cylinder_faces(d, m, [&](const ops::DescFace& f) { return reactive_desc::face_touches_quad(f, q); });
}
inline int MeshDescTouchesTriangle(const ops::DescView& d, const ops::DescMatrix& m, const ct::triangle& t) {
    return reactive_desc::for_mesh_faces(d, m, [&](const ops::DescFace& f) { return reactive_desc::face_touches_triangle(f, t); });
}
inline int MeshDescTouchesQuad(const ops::DescView& d, const ops::DescMatrix& m, const ct::quadrangle& q) {
    return reactive_desc::for_mesh_faces(d, m, [&](const ops::DescFace& f) { return reactive_desc::face_touches_quad(f, q); });
}
