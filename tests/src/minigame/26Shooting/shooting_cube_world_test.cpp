// The soft cube world: shared corners and edges between neighbours, what detaching and releasing leave,
// group labels after a split, the screen-space shot test and the visibility test against the view.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"

using namespace MGShooting;

namespace {

// A row of cubes along x, built the way a block builder does: one vertex per lattice point and one edge
// per lattice segment, shared by the cubes that touch them, the creation references dropped at the end.
std::vector<MGShootingCube*> BuildRow(MGShootingCubeWorld& w, int32_t count, float y0 = 1.0f) {
    std::map<int32_t, MGShootingCubeVertex*> points;
    std::map<std::pair<int32_t, int32_t>, MGShootingCubeEdge*> segments;
    // Unique because y and z are only ever 0 or 1: (1, 0, 1) gives 5.
    auto key = [](int32_t x, int32_t y, int32_t z) { return (x * 2 + y) * 2 + z; };
    auto point = [&](int32_t x, int32_t y, int32_t z) {
        const int32_t k = key(x, y, z);
        // Looking up an unknown key inserts a null entry, so the first cube to reach a lattice
        // point creates the vertex and later cubes find it.
        if (points[k] == nullptr) points[k] = w.CreateVertex({float(x), y0 + float(y), float(z), 1.0f});
        return k;
    };
    std::vector<MGShootingCube*> cubes;
    for (int32_t c = 0; c < count; ++c) {
        MGShootingCubeParts parts;
        int32_t keys[8];
        for (int32_t i = 0; i < 8; ++i) {
            // Neighbours meet through the key: corner 1 of cube 0 and corner 0 of cube 1 are both
            // point (1, 0, 0), key 4.
            keys[i] = point(c + (i & 1), (i >> 1) & 1, (i >> 2) & 1);
            parts.corners[i] = points[keys[i]];
        }
        for (int32_t e = 0; e < 12; ++e) {
            const ShootingCubeEdgeShape& s = kShootingCubeEdges[e];
            // A reference into the map, so an edge created below is stored for the next cube. The
            // pair is ordered: sharing works because the table names the ends of a shared edge in
            // the same direction for both cubes.
            MGShootingCubeEdge*& edge = segments[{keys[s.a], keys[s.b]}];
            // A rest length of 0 is replaced by the distance between the ends, 1 on this lattice.
            if (edge == nullptr) edge = w.CreateEdge(s.axis, 0.0f, points[keys[s.a]], points[keys[s.b]]);
            parts.edges[e] = edge;
        }
        cubes.push_back(w.CreateCube(parts));
        // One call links both cubes, so a walk over the group can start at either end of the row.
        if (c > 0) cubes[c - 1]->LinkNeighbour(kCubePlusX, cubes[c]);
    }
    // Edges and cubes hold references of their own. Without these releases each count would be one
    // too high, and vertices and edges would not return to the pool when their last cube lets go.
    for (auto& [k, v] : points) v->Release();
    for (auto& [k, e] : segments) e->Release();
    return cubes;
}

TEST(ShootingCubeWorld, DetachGivesTheCubePrivateCornersAndEdges) {
    auto w = std::make_unique<MGShootingCubeWorld>();
    auto row = BuildRow(*w, 2);
    MGShootingCube* left = row[0];
    MGShootingCube* right = row[1];
    // The shared face: corners 1, 3, 5, 7 of the left cube are 0, 2, 4, 6 of the right one.
    for (int32_t i : {1, 3, 5, 7}) ASSERT_EQ(left->corners[i], right->corners[i - 1]);
    ASSERT_EQ(left->edges[5], right->edges[7]);
    // Two cubes in a row span 3 * 2 * 2 = 12 lattice points.
    EXPECT_EQ(w->FreeVertexCount(), MGShootingCubeWorld::kVertices - 12);
    EXPECT_EQ(right->corners[0]->references, 6);  // two cubes, two x edges, one y and one z edge

    // Taken before the split to show which side keeps the old corners: the neighbour does, and the
    // detached cube gets new ones.
    MGShootingCubeVertex* const keptCorners[8] = {right->corners[0], right->corners[1], right->corners[2],
                                                  right->corners[3], right->corners[4], right->corners[5],
                                                  right->corners[6], right->corners[7]};
    EXPECT_EQ(left->Detach(), 1);
    EXPECT_EQ(left->neighbours[kCubePlusX], nullptr);
    EXPECT_EQ(right->neighbours[kCubeMinusX], nullptr);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(right->corners[i], keptCorners[i]);
        // One cube and its three edges, one along each axis. The shared corners drop from 6 to 4
        // as the left cube and its x edge let go.
        EXPECT_EQ(right->corners[i]->references, 4) << i;
        EXPECT_EQ(left->corners[i]->references, 4) << i;
        for (MGShootingCubeVertex* old : keptCorners) EXPECT_NE(left->corners[i], old);
    }
    for (int32_t e = 0; e < 12; ++e) {
        EXPECT_EQ(left->edges[e]->references, 1) << e;
        EXPECT_EQ(right->edges[e]->references, 1) << e;
        const ShootingCubeEdgeShape& s = kShootingCubeEdges[e];
        EXPECT_EQ(left->edges[e]->ends[0], left->corners[s.a]);
        EXPECT_EQ(left->edges[e]->ends[1], left->corners[s.b]);
        EXPECT_FLOAT_EQ(left->edges[e]->restLength, 1.0f);
    }
    // The left cube's four private corners went back to the pool; eight new ones were taken.
    EXPECT_EQ(w->FreeVertexCount(), MGShootingCubeWorld::kVertices - 16);
    // The row had 24 - 4 = 20 edges. The left cube gives back its 8 private ones and takes 12,
    // which makes 24 in use.
    EXPECT_EQ(w->FreeEdgeCount(), MGShootingCubeWorld::kEdges - 24);
    // The new corners take over the old positions: corner 7 is still at x 1 and at y0 + 1 = 2.
    EXPECT_FLOAT_EQ(left->corners[7]->position.x, 1.0f);
    EXPECT_FLOAT_EQ(left->corners[7]->position.y, 2.0f);
}

TEST(ShootingCubeWorld, DetachRefusesWhenThePoolsCannotSupplyACube) {
    const struct {
        // Detaching needs 8 free vertices and 12 free edges. The first two cases are each one
        // short in one pool; the last has exactly enough.
        int32_t vertexFree, edgeFree, result;
    } cases[] = {{7, 100, 0}, {100, 11, 0}, {8, 12, 1}};
    for (const auto& c : cases) {
        auto w = std::make_unique<MGShootingCubeWorld>();
        auto row = BuildRow(*w, 2);
        // Serves as both ends of the filler edges below, so draining the edge pool takes no
        // further vertices. It has to exist before the vertex pool is drained.
        MGShootingCubeVertex* spare = w->CreateVertex({});
        std::vector<MGShootingCubeVertex*> held;
        while (w->FreeVertexCount() > c.vertexFree) held.push_back(w->CreateVertex({}));
        while (w->FreeEdgeCount() > c.edgeFree) w->CreateEdge(0, 1.0f, spare, spare);
        MGShootingCubeVertex* before = row[0]->corners[1];
        EXPECT_EQ(row[0]->Detach(), c.result) << c.vertexFree << " " << c.edgeFree;
        if (c.result == 0) {
            EXPECT_EQ(row[0]->corners[1], before);
            EXPECT_EQ(row[0]->neighbours[kCubePlusX], row[1]);
            // A refusal must come before anything is changed: the corner, the link, the references
            // and the pool are all as they were.
            EXPECT_EQ(before->references, 6);
            EXPECT_EQ(w->FreeVertexCount(), c.vertexFree);
        } else {
            EXPECT_NE(row[0]->corners[1], before);
            // Eight are taken and the four private old ones come back. Those four do not count
            // toward the need, so 7 free is refused although the net cost is only 4.
            EXPECT_EQ(w->FreeVertexCount(), c.vertexFree - 8 + 4);
        }
    }
}

TEST(ShootingCubeWorld, SplittingAGroupLabelsThePiecesAnew) {
    enum { kDetach, kRelease };
    for (int32_t how : {kDetach, kRelease}) {
        auto w = std::make_unique<MGShootingCubeWorld>();
        auto row = BuildRow(*w, 3);
        // Counting is also what labels the group: it writes one id to the cubes it reaches and to
        // their corners, so the ids are read only after this call.
        EXPECT_EQ(row[2]->CountGroupCubes(), 3);
        const uint32_t whole = row[0]->groupId;
        EXPECT_GE(whole, 2u);
        EXPECT_EQ(row[1]->groupId, whole);
        EXPECT_EQ(row[2]->corners[7]->groupId, whole);
        if (how == kDetach) {
            EXPECT_EQ(row[1]->Detach(), 1);
        } else {
            // The row holds the only reference to each cube, so this returns the middle cube to
            // the pool and cuts it out of both neighbours. Its pointer must not be read
            // afterwards.
            row[1]->Release();
            EXPECT_EQ(w->FreeCubeCount(), MGShootingCubeWorld::kCubes - 2);
        }
        // A split only resets the labels to 0, meaning not labelled; the next count hands out a
        // fresh id.
        for (MGShootingCube* c : row)
            if (how == kDetach || c != row[1]) { EXPECT_EQ(c->groupId, 0u); }
        EXPECT_EQ(row[0]->CountGroupCubes(), 1) << how;
        EXPECT_EQ(row[2]->CountGroupCubes(), 1) << how;
        // Ids keep rising, so a piece cannot be mistaken for the old group. Both pieces must be
        // counted first, since until then both hold 0.
        EXPECT_GT(row[0]->groupId, whole);
        EXPECT_GT(row[2]->groupId, whole);
        EXPECT_NE(row[0]->groupId, row[2]->groupId);
        if (how == kDetach) { EXPECT_EQ(row[1]->CountGroupCubes(), 1); }
    }
}

TEST(ShootingCubeWorld, BoundsCoverTheWholeGroup) {
    auto w = std::make_unique<MGShootingCubeWorld>();
    auto row = BuildRow(*w, 2, 3.0f);
    auto lone = BuildRow(*w, 1, 10.0f);
    const MGShootingCubeBounds b = row[0]->GetBounds();
    EXPECT_FLOAT_EQ(b.min.x, 0.0f);
    EXPECT_FLOAT_EQ(b.max.x, 2.0f);
    EXPECT_FLOAT_EQ(b.min.y, 3.0f);
    EXPECT_FLOAT_EQ(b.max.y, 4.0f);  // the lone cube above is another group
    // Row-vector layout with the translation in the last row: x becomes 2x + 5, so the span 0..2
    // becomes 5..9.
    const float shift[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    const MGShootingCubeBounds t = row[1]->GetBoundsTransformed(shift);
    EXPECT_FLOAT_EQ(t.min.x, 5.0f);
    EXPECT_FLOAT_EQ(t.max.x, 9.0f);
    const ShootingVec4 c = lone[0]->GetRestCentroid();
    EXPECT_FLOAT_EQ(c.x, 0.5f);
    EXPECT_FLOAT_EQ(c.y, 10.5f);
    // Placing one cube carries its whole group along: the far corner of the other cube goes from 2
    // to 9, while the unlinked cube stays put.
    row[0]->Place(shift);
    EXPECT_FLOAT_EQ(row[1]->corners[7]->position.x, 9.0f);
    EXPECT_FLOAT_EQ(lone[0]->corners[7]->position.x, 1.0f);
}

// Lone edges with projected ends; z below zero is in front of the camera.
struct ScreenEdge {
    float ax, ay, az, bx, by, bz;
    int32_t hittable;
};

TEST(ShootingCubeWorld, ShotHitsTheNearestCrossedEdge) {
    // The shot runs from (0, 0) to (10, 0) on the screen.
    const struct {
        const char* what;
        std::vector<ScreenEdge> edges;  // created in order: the last is first in the list
        int32_t hit;                    // index of the edge hit, -1 none
        float x;
    } cases[] = {
        {"one crossing", {{4, -1, -5, 4, 1, -5, 1}}, 0, 4.0f},
        {"nearer of two, whatever the order", {{3, -1, -5, 3, 1, -5, 1}, {7, -1, -5, 7, 1, -5, 1}}, 0, 3.0f},
        {"nearer created last", {{7, -1, -5, 7, 1, -5, 1}, {3, -1, -5, 3, 1, -5, 1}}, 1, 3.0f},
        {"an end behind the camera", {{4, -1, -5, 4, 1, 0.5f, 1}}, -1, 0},
        {"parallel to the shot", {{2, 0, -5, 6, 0, -5, 1}}, -1, 0},
        {"not hittable", {{4, -1, -5, 4, 1, -5, 0}, {8, -1, -5, 8, 1, -5, 1}}, 1, 8.0f},
        {"beyond the shot's end", {{12, -1, -5, 12, 1, -5, 1}}, -1, 0},
        {"edge ends before the shot", {{4, 1, -5, 4, 3, -5, 1}}, -1, 0},
    };
    for (const auto& c : cases) {
        auto w = std::make_unique<MGShootingCubeWorld>();
        std::vector<MGShootingCubeEdge*> made;
        for (const ScreenEdge& s : c.edges) {
            MGShootingCubeVertex* a = w->CreateVertex({});
            MGShootingCubeVertex* b = w->CreateVertex({});
            // No step runs in this test, so the projected and view positions set by hand stay as
            // they are and need not agree with each other.
            a->projected = {s.ax, s.ay, s.az, 1.0f};
            b->projected = {s.bx, s.by, s.bz, 1.0f};
            a->view = {0, 0, -1, 1};
            b->view = {0, 1, -1, 1};
            made.push_back(w->CreateEdge(1, 1.0f, a, b));
            made.back()->hittable = s.hittable;
        }
        MGShootingCubeHit hit;
        // Filled in beforehand so that a miss has to clear it to null rather than leave it alone.
        hit.edge = made[0];
        // The shot lies on y = 0, so an edge from y -1 to 1 is crossed at its own x. The whole
        // list has to be searched, since the first crossing found may be the one at 7 with another
        // at 3.
        const int32_t r = w->HitTestSegment(&hit, {0, 0, 0, 1}, {10, 0, 0, 1});
        EXPECT_EQ(r, c.hit >= 0 ? 1 : 0) << c.what;
        EXPECT_EQ(hit.edge, c.hit >= 0 ? made[c.hit] : nullptr) << c.what;
        // After a miss only the null edge is checked; the point and the normal are not.
        if (c.hit < 0) continue;
        EXPECT_FLOAT_EQ(hit.point.x, c.x) << c.what;
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-6f) << c.what;
        // (0, 0, -1) x (0, 1, -1) = (1, 0, 0).
        EXPECT_FLOAT_EQ(hit.normal.x, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(hit.normal.z, 0.0f) << c.what;
    }
}

TEST(ShootingCubeWorld, GroupIsVisibleWhenOneCornerIsInsideTheSidePlanes) {
    MGShootingViewFrustum f;
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float p[16] = {};
    // With both scales at 1 the view is as wide to each side as it is deep: at z -5 the sides are
    // at x -5 and 5, so -4.9 is inside and 6 is outside.
    p[0] = 1.0f, p[5] = 1.0f, p[10] = -1.0f, p[11] = -1.0f;  // 90 degrees each way
    f.BuildFrom(view, p);
    const struct {
        const char* what;
        float x, y, z;
        int32_t visible;
    } cases[] = {
        {"straight ahead", 0, 0, -5, 1},     {"behind", 0, 0, 5, 0},       {"beyond the right side", 6, 0, -5, 0},
        {"beyond the top", 0, 6, -5, 0},     {"just inside left", -4.9f, 0, -5, 1},
    };
    for (const auto& c : cases) {
        auto w = std::make_unique<MGShootingCubeWorld>();
        auto row = BuildRow(*w, 2);
        // Every corner far outside, but for one of the second cube.
        for (MGShootingCube* cube : row)
            for (MGShootingCubeVertex* v : cube->corners) v->view = {0, 0, 50, 1};
        // This corner belongs to the second cube alone, while the question goes to the first, so a
        // visible result shows that the whole group is searched.
        row[1]->corners[7]->view = {c.x, c.y, c.z, 1};
        EXPECT_EQ(row[0]->IsVisible(), c.visible) << c.what;
    }
}

}  // namespace
