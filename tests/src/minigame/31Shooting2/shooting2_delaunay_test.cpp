// The triangulation behind the cell patterns: edge splits, degenerate input, the Delaunay property, the
// angle order of each vertex's edges and the cell polygons read from them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/minigame/31Shooting2/shooting2_delaunay.h"

using namespace MGShooting;
using Tri = MGShooting2DelaunayTriangulation;

namespace {

class PointList final : public Tri::SetUpArg {
public:
    explicit PointList(std::vector<std::pair<float, float>> p) : points(std::move(p)) {}
    uint32_t GetPointCount() const override { return uint32_t(points.size()); }
    float* GetPoint(float* out, uint32_t i) const override {
        ++reads;
        out[0] = points[i].first, out[1] = points[i].second, out[2] = out[3] = 0.0f;
        return out;
    }
    std::vector<std::pair<float, float>> points;
    mutable int32_t reads = 0;
};

bool Joined(const Tri::Vertex& v, const Tri::Vertex& w) {
    for (uint32_t k = 0; k < v.edgeCount; ++k)
        if (v.edges[k]->Other(&v) == &w) return true;
    return false;
}

// No input vertex lies strictly inside any live triangle's circumcircle (up to float rounding), and the
// triangle count is that of a triangulation of N points inside a triangle: 2N + 1.
void ExpectDelaunay(const Tri& tri) {
    EXPECT_EQ(tri.LiveTriangleCount(), 2 * tri.m_count + 1);
    for (const Tri::Triangle* t = tri.m_live; t != nullptr; t = t->next)
        for (uint32_t i = 0; i < tri.m_count; ++i) {
            const Tri::Vertex* v = &tri.m_vertices[i];
            if (v == t->A || v == t->B || v == t->C) continue;
            const float dx = v->position[0] - t->circle[0], dy = v->position[1] - t->circle[1];
            EXPECT_GE(dx * dx + dy * dy, t->circle[3] * (1.0f - 1e-4f)) << i;
        }
}

TEST(Shooting2Delaunay, ScatteredPointsAreDelaunayAndTheSlotIsClearedAfter) {
    std::vector<std::pair<float, float>> pts;
    uint32_t x = 12345;
    for (int32_t i = 0; i < 60; ++i) {
        x = x * 1103515245u + 12345u;
        const float a = float((x >> 8) & 0xFFFF) / 65536.0f;
        x = x * 1103515245u + 12345u;
        pts.push_back({a * 10.0f, float((x >> 8) & 0xFFFF) / 65536.0f * 7.0f});
    }
    PointList arg(pts);
    {
        Tri tri;
        EXPECT_EQ(Tri::Current(), &tri);
        ASSERT_TRUE(tri.SetUp(arg));
        ExpectDelaunay(tri);
        EXPECT_EQ(tri.m_trianglePool, nullptr);
        EXPECT_EQ(tri.m_edgePool, nullptr);
        for (const Tri::Triangle* t = tri.m_live; t != nullptr; t = t->next) EXPECT_GT(t->centre[0], -1e30f);
    }
    EXPECT_EQ(Tri::Current(), nullptr);
}

TEST(Shooting2Delaunay, PointOnAnEdgeSplitsThatEdge) {
    struct Case { std::vector<std::pair<float, float>> pts; int32_t mid, left, right; };
    const Case kCases[] = {
        {{{0, 0}, {2, 0}, {1, 0}}, 2, 0, 1},                  // a hull-side edge: two new triangles
        {{{0, 0}, {2, 0}, {1, 1}, {1, -1}, {1, 0}}, 4, 2, 3},  // an inner edge: four
    };
    for (const Case& c : kCases) {
        PointList arg(c.pts);
        Tri tri;
        ASSERT_TRUE(tri.SetUp(arg));
        ExpectDelaunay(tri);
        const Tri::Vertex* v = tri.m_vertices;
        EXPECT_TRUE(Joined(v[c.mid], v[c.left]));
        EXPECT_TRUE(Joined(v[c.mid], v[c.right]));
    }
}

TEST(Shooting2Delaunay, DegenerateInputFailsAndAnEmptySetReadsNothing) {
    PointList twice({{0, 0}, {1, 0}, {0, 1}, {0, 0}});
    Tri a;
    EXPECT_FALSE(a.SetUp(twice));

    PointList one({{3, 3}});
    Tri b;
    EXPECT_FALSE(b.SetUp(one));  // one point: a zero-size super-triangle

    PointList none({});
    Tri c;
    EXPECT_FALSE(c.SetUp(none));
    EXPECT_EQ(none.reads, 0);
}

TEST(Shooting2Delaunay, ManyFlipsInOneInsertionStillSucceed) {
    // Points round a circle, the centre last: its insertion flips every diagonal of the polygon, far more
    // pending triangles than the 32 kept in place.
    std::vector<std::pair<float, float>> pts;
    constexpr int32_t kRing = 90;
    for (int32_t i = 0; i < kRing; ++i) {
        const float a = float(i) * 6.2831853f / kRing + 0.01f * float(i % 3);
        pts.push_back({std::cos(a) * (1.0f + 0.001f * float(i % 5)), std::sin(a)});
    }
    pts.push_back({0.0f, 0.0f});
    PointList arg(pts);
    Tri tri;
    ASSERT_TRUE(tri.SetUp(arg));
    ExpectDelaunay(tri);
    EXPECT_GT(tri.m_vertices[kRing].edgeCount, 80u);  // far past the 8 edges held in place
}

TEST(Shooting2Delaunay, SortedEdgesGiveTheVoronoiCellCounterClockwise) {
    // A centre with six neighbours at 60 degrees: its cell is the regular hexagon of circumcentres.
    std::vector<std::pair<float, float>> pts;
    for (int32_t i = 0; i < 6; ++i) {
        const float a = float(i) * 1.0471976f + 0.3f;
        pts.push_back({2.0f * std::cos(a), 2.0f * std::sin(a)});
    }
    pts.push_back({0.0f, 0.0f});
    PointList arg(pts);
    Tri tri;
    ASSERT_TRUE(tri.SetUp(arg));
    ASSERT_TRUE(tri.SortVertexEdges());
    const Tri::Vertex& c = tri.m_vertices[6];
    ASSERT_EQ(c.edgeCount, 6u);
    float prev = -10.0f;
    for (uint32_t k = 0; k < c.edgeCount; ++k) {
        const Tri::Vertex* o = c.edges[k]->Other(&c);
        const float a = std::atan2(o->position[1], o->position[0]);
        EXPECT_GT(a, prev);
        prev = a;
    }
    float cell[32][4];
    ASSERT_EQ(c.GetCellPolygon(cell), 6u);
    float area2 = 0.0f;
    for (uint32_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(std::hypot(cell[k][0], cell[k][1]), 2.0f / std::sqrt(3.0f), 1e-4f) << k;
        const float* n = cell[(k + 1) % 6];
        area2 += cell[k][0] * n[1] - n[0] * cell[k][1];
    }
    EXPECT_GT(area2, 0.0f);  // counter-clockwise
    Tri::Vertex lone;
    EXPECT_EQ(lone.GetCellPolygon(cell), 0u);
}

}  // namespace

namespace {

TEST(Shooting2Delaunay, EdgesAtTheSameAngleKeepTheirOrder) {
    for (int32_t moveLater : {1, 0}) {
        std::vector<std::pair<float, float>> pts;
        for (int32_t i = 0; i < 6; ++i) {
            const float a = float(i) * 1.0471976f + 0.3f;
            pts.push_back({2.0f * std::cos(a), 2.0f * std::sin(a)});
        }
        pts.push_back({0.0f, 0.0f});
        PointList arg(pts);
        Tri tri;
        ASSERT_TRUE(tri.SetUp(arg));
        Tri::Vertex& c = tri.m_vertices[6];
        ASSERT_GE(c.edgeCount, 4u);
        Tri::Edge* first = c.edges[1];
        Tri::Edge* second = c.edges[3];
        // One neighbour moved onto the other's ray: both edges now have the same angle.
        Tri::Vertex* still = (moveLater != 0 ? first : second)->Other(&c);
        Tri::Vertex* moved = (moveLater != 0 ? second : first)->Other(&c);
        moved->position[0] = still->position[0] * 2.0f;
        moved->position[1] = still->position[1] * 2.0f;
        ASSERT_TRUE(tri.SortVertexEdges());
        uint32_t at[2] = {99, 99};
        for (uint32_t k = 0; k < c.edgeCount; ++k) {
            if (c.edges[k] == first) at[0] = k;
            if (c.edges[k] == second) at[1] = k;
        }
        EXPECT_EQ(at[1], at[0] + 1) << moveLater;
    }
}

}  // namespace
