// Clipping of polygons and segments by the edge planes of a convex polygon: the centre of the shared
// region is the contact point of two flat pieces touching face to face, and the same clip, reduced to a
// yes/no answer, decides whether coplanar polygons or a polygon and a segment in its plane overlap.
//
// The edge planes point into a polygon wound counter-clockwise about its normal and keep the points on
// them; the subject is assumed to lie in (or near) the clipping polygon's plane and is not projected.
// The flag results are bytes.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

// The centre of the part of the subject's corners inside the clipping polygon: 1 and the point, else 0
// (the point is then not written).
uint8_t overlap_centroid_quad_quad(vec4* out, const quadrangle& subject, const quadrangle& clip);
uint8_t overlap_centroid_triangle_quad(vec4* out, const triangle& subject, const quadrangle& clip);
uint8_t overlap_centroid_triangle_triangle(vec4* out, const triangle& subject, const triangle& clip);

// The midpoint of the part of the segment (start to end) inside the clipping polygon's edge planes: 1 and
// the point, else 0.
uint8_t clip_segment_quad(vec4* out, const segment& s, const quadrangle& clip);
uint8_t clip_segment_triangle(vec4* out, const segment& s, const triangle& clip);

// 1 when the coplanar subject and clipping polygon overlap, else 0.
uint8_t clip_overlap_quad_quad(const quadrangle& subject, const quadrangle& clip);
uint8_t clip_overlap_triangle_quad(const triangle& subject, const quadrangle& clip);
uint8_t clip_overlap_triangle_triangle(const triangle& subject, const triangle& clip);

// 1 when part of the segment lies inside every edge plane of the polygon, else 0.
uint8_t segment_within_quad_edges(const segment& s, const quadrangle& clip);
uint8_t segment_within_triangle_edges(const segment& s, const triangle& clip);

}  // namespace ct
