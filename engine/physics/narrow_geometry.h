// Point, segment and polygon tests shared by the pair routines, and the fixed numbering of a box's corners,
// faces and edges. Pure functions: they read their arguments and write only their outputs.
#pragma once

#include <cstdint>

#include "engine/physics/phys_geometry.h"

namespace vqd {

// Feature codes of the closest-point tests: inside the face, vertex i, edge i (vertex i to i + 1), or none
// (a gated test whose feature is switched off).
constexpr int kFeatureNone = 0;
constexpr int kFeatureFace = 1;
constexpr int kFeatureVertex = 256;
constexpr int kFeatureEdge = 512;

// Bits 28-31 of a static polygon's flags: edge i may give vertex and edge contacts.
constexpr uint32_t kPolygonEdgeBit0 = 1u << 28;

vec4 closest_point_on_quad(const vec4& p, const vec4 v[4], const vec4& n, int* feature);
vec4 closest_point_on_triangle(const vec4& p, const vec4 v[3], const vec4& n, int* feature);
// As above, but a vertex or edge whose feature the polygon's edge bits (its flags word) switch off gives
// kFeatureNone and leaves *out untouched.
int closest_point_on_quad_gated(const vec4& p, const vec4 v[4], const vec4& n, uint32_t edge_bits, vec4* out);
int closest_point_on_triangle_gated(const vec4& p, const vec4 v[3], const vec4& n, uint32_t edge_bits, vec4* out);

// |L·h0| + |L·h1| + |L·h2| and |L·h0| + |L·h1|.
float projected_radius3(const vec4& h0, const vec4& h1, const vec4& h2, const vec4& l);
float projected_radius2(const vec4& h0, const vec4& h1, const vec4& l);

// Closest points P0 + t·dP and Q0 + s·dQ of two lines (t = 0.5 for parallel lines).
void closest_params_lines(const vec4& p0, const vec4& dp, const vec4& q0, const vec4& dq, float* t, float* s);
// The same; 1 only when both parameters lie in [0, 1].
int closest_params_segments_inside(const vec4& p0, const vec4& dp, const vec4& q0, const vec4& dq, float* t, float* s);
// Closest points of two segments, both parameters clamped to [0, 1].
void closest_params_segments_clamped(const vec4& p0, const vec4& dp, const vec4& q0, const vec4& dq, float* t,
                                     float* s);

// 1 when the segment S-E crosses the polygon from its front ((V1 - V0) x (V2 - V0) side) to its back; *t is
// the crossing's parameter from S.
int segment_crosses_quad(const vec4& s, const vec4& e, const vec4 v[4], float* t);
int segment_crosses_triangle(const vec4& s, const vec4& e, const vec4 v[3], float* t);

// P within the polygon's outline seen along its normal, border included.
int point_in_quad_outline(const phys::cquad& q, const vec4& p);
int point_in_triangle_outline(const phys::ctriangle& tri, const vec4& p);
int point_in_quad(const vec4& p, const vec4 v[4]);
// X within the triangle A, B, C seen along its normal, border included.
int point_in_triangle(const vec4& x, const vec4& a, const vec4& b, const vec4& c);

// Segment S-E against the plane through V with normal n: 0 when E is not behind the plane or S lies behind
// it by limit or more; 1 with the crossing point; 2 (S behind too) with E projected onto the plane.
int segment_to_plane(const vec4& s, const vec4& e, const vec4& v, const vec4& n, float limit, vec4* out);

// max(0, max over the vertices of (v - centre)·L).
float hull_extent_along(const phys::cswconvex& hull, const vec4& l);

// The corner positions of hull face f (3 for a triangle, 4 for a quad); 0 for a face the hull does not
// hold or whose corners name no stored vertex.
int hull_face_vertices(const phys::cconvex& hull, uint32_t f, vec4 out[4]);
// A hull face's unit outward normal as a vector.
inline vec4 hull_face_normal(const phys::convex_face& face) { return vec4{face.normal[0], face.normal[1], face.normal[2], 0.0f}; }
// The counts of a hull, bounded by its arrays.
uint32_t hull_vertex_count(const phys::cconvex& hull);
uint32_t hull_face_count(const phys::cconvex& hull);
uint32_t hull_edge_count(const phys::cconvex& hull);

// Overlap witnesses of two hulls: some vertex of x on or behind every face plane of y; some edge of x
// keeping a non-empty interval when clipped against y's face planes; the centre of some face of x strictly
// behind every face plane of y.
int hull_vertex_inside(const phys::cswconvex& x, const phys::cswconvex& y);
int hull_edge_crosses(const phys::cswconvex& x, const phys::cswconvex& y);
int hull_face_centre_inside(const phys::cswconvex& x, const phys::cswconvex& y);
// Clips the segment O + t·D against the hull's face planes: false when it lies outside; else the entering
// and leaving faces (-1 when none).
bool clip_segment_to_hull(const phys::cswconvex& hull, const vec4& o, const vec4& d, int* enter, int* leave);
// The mean of a face's corners (factor 0.33333334 or 0.25); false for a face with no valid corners.
bool hull_face_centre(const phys::cswconvex& hull, uint32_t f, vec4* out);

// ---- Box numbering ----
// Corner k = c + sx·X + sy·Y + sz·Z with X, Y, Z the axes scaled by their half extents.
void box_corners(const phys::cbox& box, vec4 out[8]);
// Faces +u0, -u0, +u1, -u1, +u2, -u2 with their corners ((V1 - V0) x (V2 - V0) points out of the box).
extern const uint8_t kBoxFaceCorners[6][4];
extern const uint8_t kBoxEdges[12][2];
extern const uint8_t kBoxAdjacentFaces[12];
bool box_faces_adjacent(int f, int g);
// The outward unit normal of face f.
vec4 box_face_normal(const phys::cbox& box, int f);

}  // namespace vqd
