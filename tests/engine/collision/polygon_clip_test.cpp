#include "engine/collision/polygon_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;

struct CentroidCase {
    const char* what;
    ct::quadrangle subject;
    int result;
    float x, y;
};

TEST(PolygonClip, QuadrangleOverlapCentroids) {
    const ct::quadrangle clip = ctt::square_z(0, 0, 1);
    const CentroidCase cases[] = {
        {"equal squares", ctt::square_z(0, 0, 1), 1, 0.5f, 0.5f},
        {"shifted by half a side", ctt::square_z(0.5f, 0, 1), 1, 0.75f, 0.5f},
        {"shifted diagonally", ctt::square_z(0.5f, 0.5f, 1), 1, 0.75f, 0.75f},
        {"sharing only an edge", ctt::square_z(1, 0, 1), 1, 1.0f, 0.5f},
        {"inside", ctt::square_z(0.25f, 0.25f, 0.5f), 1, 0.5f, 0.5f},
        {"apart", ctt::square_z(1.5f, 0, 1), 0, 0, 0},
    };
    for (const CentroidCase& c : cases) {
        SCOPED_TRACE(c.what);
        ct::vec4 out{99, 99, 99, 99};
        ASSERT_EQ(ct::overlap_centroid_quad_quad(&out, c.subject, clip), c.result);
        EXPECT_EQ(ct::clip_overlap_quad_quad(c.subject, clip), c.result);
        if (c.result) {
            EXPECT_VEC_NEAR(out, c.x, c.y, 0.0f, 1e-5f);
        } else {
            EXPECT_EQ(out.x, 99.0f);
        }
    }
}

TEST(PolygonClip, ClockwiseOrDegenerateClipperKeepsNothing) {
    const ct::quadrangle inner = ctt::square_z(0.25f, 0.25f, 0.5f);
    // Wound clockwise about its normal, the edge planes face outwards.
    const ct::quadrangle clockwise =
        ctt::quad_n(v3(0, 0, 1), v3(0, 0, 0), v3(0, 1, 0), v3(1, 1, 0), v3(1, 0, 0));
    ct::vec4 out{};
    EXPECT_EQ(ct::overlap_centroid_quad_quad(&out, inner, clockwise), 0);
    EXPECT_EQ(ct::clip_overlap_quad_quad(inner, clockwise), 0);
    // Two coincident corners: that edge plane has no finite normal and keeps nothing.
    const ct::quadrangle pinched =
        ctt::quad_n(v3(0, 0, 1), v3(0, 0, 0), v3(1, 0, 0), v3(1, 0, 0), v3(0, 1, 0));
    EXPECT_EQ(ct::overlap_centroid_quad_quad(&out, inner, pinched), 0);
    EXPECT_EQ(ct::clip_segment_quad(&out, ctt::seg(v3(0.1f, 0.1f, 0), v3(0.2f, 0.2f, 0)), pinched), 0);
}

TEST(PolygonClip, TriangleForms) {
    const ct::triangle clip = ctt::tri(v3(0, 0, 0), v3(2, 0, 0), v3(0, 2, 0));
    const ct::quadrangle square = ctt::square_z(0, 0, 2);
    ct::vec4 out{};
    // The triangle inside the square: its own centroid.
    ASSERT_EQ(ct::overlap_centroid_triangle_quad(&out, clip, square), 1);
    EXPECT_VEC_NEAR(out, 2.0f / 3, 2.0f / 3, 0, 1e-5f);
    EXPECT_EQ(ct::clip_overlap_triangle_quad(clip, square), 1);
    // A triangle clipped by a triangle: the square's lower-left triangle against the reversed one
    // (2,2),(0,2),(2,0) leaves the diagonal segment, which is kept (points on a plane stay).
    const ct::triangle other = ctt::tri(v3(2, 2, 0), v3(0, 2, 0), v3(2, 0, 0));
    ASSERT_EQ(ct::overlap_centroid_triangle_triangle(&out, clip, other), 1);
    EXPECT_NEAR(out.x + out.y, 2.0f, 1e-5f);
    EXPECT_EQ(ct::clip_overlap_triangle_triangle(clip, other), 1);
    const ct::triangle far = ctt::tri(v3(5, 5, 0), v3(7, 5, 0), v3(5, 7, 0));
    EXPECT_EQ(ct::clip_overlap_triangle_triangle(far, clip), 0);
    EXPECT_EQ(ct::clip_overlap_triangle_quad(far, square), 0);
}

TEST(PolygonClip, SegmentClipGivesTheMiddleOfTheInsidePart) {
    const ct::quadrangle sq = ctt::square_z(0, 0, 1);
    ct::vec4 out{99, 99, 99, 99};
    // Outside to outside through the middle: the middle of the chord.
    ASSERT_EQ(ct::clip_segment_quad(&out, ctt::seg(v3(-1, 0.25f, 0), v3(3, 0.25f, 0)), sq), 1);
    EXPECT_VEC_NEAR(out, 0.5f, 0.25f, 0.0f, 1e-5f);
    EXPECT_EQ(ct::segment_within_quad_edges(ctt::seg(v3(-1, 0.25f, 0), v3(3, 0.25f, 0)), sq), 1);
    // From inside out: the middle of the inside part.
    ASSERT_EQ(ct::clip_segment_quad(&out, ctt::seg(v3(0.5f, 0.5f, 0), v3(0.5f, 3, 0)), sq), 1);
    EXPECT_VEC_NEAR(out, 0.5f, 0.75f, 0.0f, 1e-5f);
    // Entirely beyond one edge.
    out = v3(99, 99, 99, 99);
    EXPECT_EQ(ct::clip_segment_quad(&out, ctt::seg(v3(2, 0, 0), v3(2, 1, 0)), sq), 0);
    EXPECT_EQ(out.x, 99.0f);
    EXPECT_EQ(ct::segment_within_quad_edges(ctt::seg(v3(2, 0, 0), v3(2, 1, 0)), sq), 0);
    // Running along an edge line is parallel to that plane and kept whole.
    ASSERT_EQ(ct::clip_segment_quad(&out, ctt::seg(v3(0.2f, 0, 0), v3(0.6f, 0, 0)), sq), 1);
    EXPECT_VEC_NEAR(out, 0.4f, 0.0f, 0.0f, 1e-6f);
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(2, 0, 0), v3(0, 2, 0));
    ASSERT_EQ(ct::clip_segment_triangle(&out, ctt::seg(v3(-1, 0.5f, 0), v3(3, 0.5f, 0)), t), 1);
    EXPECT_VEC_NEAR(out, 0.75f, 0.5f, 0.0f, 1e-5f);
    EXPECT_EQ(ct::segment_within_triangle_edges(ctt::seg(v3(3, 3, 0), v3(4, 3, 0)), t), 0);
}

TEST(PolygonClip, CorruptSubjectsNeverOverrunTheWorkingPolygon) {
    // Self-crossing subjects can grow by more than one vertex per plane, and non-finite corners make
    // every comparison fail; neither may write past the fixed working arrays.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ct::quadrangle clip = ctt::square_z(0, 0, 1);
    const ct::quadrangle bowties[] = {
        ctt::quad_n(v3(0, 0, 1), v3(-1, -1, 0), v3(2, 2, 0), v3(2, -1, 0), v3(-1, 2, 0)),
        ctt::quad_n(v3(0, 0, 1), v3(0.5f, -3, 0), v3(0.5f, 4, 0), v3(-3, 0.5f, 0), v3(4, 0.5f, 0)),
        ctt::quad_n(v3(0, 0, 1), v3(nan, 0, 0), v3(1, nan, 0), v3(0, 1, 0), v3(0.5f, 0.5f, 0)),
    };
    for (const ct::quadrangle& q : bowties) {
        ct::vec4 out{};
        const uint8_t hit = ct::overlap_centroid_quad_quad(&out, q, clip);
        EXPECT_LE(hit, 1);
        EXPECT_LE(ct::overlap_centroid_quad_quad(&out, clip, q), 1);
        EXPECT_LE(ct::clip_overlap_quad_quad(q, clip), 1);
    }
}

}  // namespace
