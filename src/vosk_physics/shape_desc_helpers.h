// Geometry of shape descriptions without a physics body: the eight-sided cylinder hull with quad faces,
// the face-by-face intersection of two cylinder or convex-mesh descriptions placed by two matrices, and
// the two angles of a direction.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ops {

class DescView;

// A placement: p' = x row0 + y row1 + z row2 + row3.
struct DescMatrix {
    ct::vec4 row[4];
};

// The octagonal column of a cylinder: writes 16 vertices (three floats each), 16 faces of four vertex
// indices (255 as the fourth: a triangle; 64 bytes) and their counts, and answers the face list's length in
// bytes. Callers pass the scratch buffer for the vertices and the same buffer 768 bytes on for the faces.
uint32_t BuildCylinderHull(uint32_t* out_vertex_count, float* out_vertices, uint32_t* out_face_bytes,
                           uint8_t* out_faces, float half_height, float radius, const ct::vec4& rotation);
// The same column as the compound creator and the description tests ask for it.
inline void BuildCylinderHullQuads(uint32_t* out_vertex_count, float* out_vertices, uint32_t* out_face_bytes,
                                   uint8_t* out_faces, float half_height, float radius, const ct::vec4& rotation) {
    BuildCylinderHull(out_vertex_count, out_vertices, out_face_bytes, out_faces, half_height, radius, rotation);
}

int CylinderDescTouchesCylinderDesc(const DescView& a, const DescMatrix& ma, const DescView& b, const DescMatrix& mb);
int CylinderDescTouchesMeshDesc(const DescView& a, const DescMatrix& ma, const DescView& b, const DescMatrix& mb);
int MeshDescTouchesMeshDesc(const DescView& a, const DescMatrix& ma, const DescView& b, const DescMatrix& mb);
int MeshDescTouchesCylinderDesc(const DescView& a, const DescMatrix& ma, const DescView& b, const DescMatrix& mb);

void DirectionToAngles(float* out_pitch, float* out_yaw, const ct::vec4& direction);

// One face of a description carried by its matrix: a triangle (count 3) or a quadrangle (count 4).
struct DescFace {
    int count = 0;
    ct::triangle tri{};
    ct::quadrangle quad{};
};
// Builds face records from corner points: normal of (c1 - c0) x (c2 - c1), plane constant of corner 0.
DescFace MakeDescFace(const ct::vec4* corners, int count);
ct::vec4 ApplyDescMatrix(const DescMatrix& m, const ct::vec4& p);

}  // namespace ops
