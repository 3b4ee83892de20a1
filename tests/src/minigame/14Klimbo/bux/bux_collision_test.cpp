/*
 * Exercises the bux collision stage in the order data passes through it: a pair check on two
 * bodies, point generation against the other body's shape, then push-out of what was generated.
 * Two bodies are built with the Bodies helper, usually a point body A against a box or grid body
 * B, and either given to test_pair or handed with a contact to generate_contacts, which skips the
 * pair-level decisions. Results are read from return values, from the contacts and nodes, and from
 * counters on the collision object. The last tests cover the debug records drawn from grids and
 * triangles.
 */
#include "src/minigame/14Klimbo/bux/bux_collision.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/src/minigame/14Klimbo/bux/bux_test_bodies.h"

namespace {

using bux_test::Bodies;
using bux_test::V;

// Pairing needs both directions to match: A's mask must share a bit with B's group, and B's mask
// with A's group. In the row {4, 0x6, 2, 0x4}, 0x6 & 2 gives 2 and 0x4 & 4 gives 4, so the bodies
// pair though their groups differ.
struct FilterCase {
    uint32_t a_group, a_mask, b_group, b_mask;
    bool paired;
};

TEST(BuxCollision, CollisionFiltersDecideWhetherOverlappingBodiesPair) {
    const FilterCase cases[] = {
        {1, 0xFFFF, 1, 0xFFFF, true},
        {1, 0x2, 1, 0xFFFF, false},  // A's mask misses B's group
        {1, 0xFFFF, 2, 0x2, false},  // B's mask misses A's group
        {4, 0x6, 2, 0x4, true},
        {1, 0, 1, 0xFFFF, false},  // an unbound body's mask is 0
    };
    for (const FilterCase& c : cases) {
        Bodies w;
        // A's point sits at (0, 0.5, 0), in the middle of a box reaching from y = 0 to y = 1, so
        // the geometry hits in every row and only the filters can change the outcome.
        bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(0, 0.5f, 0));
        bux::node* b = w.Body(w.Blueprint(bux::kShapeSolidBox, V(-1, 0, -1), V(2, 1, 2)), 0, V(0, 0, 0));
        a->group = c.a_group;
        a->mask = c.a_mask;
        b->group = c.b_group;
        b->mask = c.b_mask;
        bux::collision col;
        const uint32_t n = col.test_pair(a, b, false);
        EXPECT_EQ(n != 0, c.paired) << c.a_group << "/" << c.a_mask << " " << c.b_group << "/" << c.b_mask;
        // An accepted pair takes two contacts, one seen from each body, hence 2 and not 1.
        EXPECT_EQ(col.contact_count(), c.paired ? 2u : 0u);
    }
}

// kFixed, kAsleep and kFrozen each count as still, and a pair is dropped only when both sides are
// still. kNoCollision on either side alone is enough to refuse the pair.
struct StillCase {
    uint32_t a_flags, b_flags;
    bool tested;
};

TEST(BuxCollision, TwoStillBodiesAndNoCollisionBodiesAreNeverPaired) {
    const StillCase cases[] = {
        {bux::kFixed, bux::kAsleep, false},
        {bux::kAsleep, bux::kFixed, false},
        {bux::kFrozen, bux::kAsleep, false},
        {0, bux::kFixed, true},
        {0, bux::kAsleep, true},
        {bux::kNoCollision, 0, false},
        {0, bux::kNoCollision, false},
    };
    for (const StillCase& c : cases) {
        Bodies w;
        bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(0, 0.5f, 0));
        bux::node* b = w.Body(w.Blueprint(bux::kShapeSolidBox, V(-1, 0, -1), V(2, 1, 2)), 0, V(0, 0, 0));
        // The flags are OR-ed in so that those the helper set while making the body are kept.
        a->flags |= c.a_flags;
        b->flags |= c.b_flags;
        bux::collision col;
        col.test_pair(a, b, false);
        EXPECT_EQ(col.contact_count() != 0, c.tested) << c.a_flags << " " << c.b_flags;
    }
}

// A pair that passed the early checks but gave no points still holds its two contacts. They act as
// a record that the pair was examined, so meeting it again in the same pass costs nothing.
TEST(BuxCollision, PairWithoutPointsKeepsItsEmptyContactsAndIsNotTestedAgain) {
    Bodies w;
    // A's only point is outside B, though the bounding boxes overlap.
    bux::node* a = w.Body(w.PointBlueprint({V(0, 0.09f, 0)}), 0, V(0, 1.05f, 0));
    bux::node* b = w.Body(w.Blueprint(bux::kShapeSolidBox, V(-1, 0, -1), V(2, 1, 2)), 0, V(0, 0, 0));
    bux::collision col;
    EXPECT_EQ(col.test_pair(a, b, false), 0u);
    ASSERT_EQ(col.contact_count(), 2u);
    EXPECT_EQ(col.contact_at(0)->points.count(), 0u);
    ASSERT_EQ(a->contacts.count(), 2u);
    EXPECT_EQ(a->contacts[0]->first, a);
    EXPECT_EQ(b->contacts[0]->first, b);
    EXPECT_TRUE(a->has_contact_with(b));
    EXPECT_TRUE(b->has_contact_with(a));
    // The order is swapped on purpose, as the record must work from either side. The return value
    // of 0 would look the same after a second test, so the unchanged count of 2 on the next line
    // is the real proof.
    EXPECT_EQ(col.test_pair(b, a, false), 0u);
    EXPECT_EQ(col.contact_count(), 2u);
    col.clear_contacts();
    EXPECT_EQ(col.contact_count(), 0u);
}

TEST(BuxCollision, FarApartBodiesAreRefusedBeforeAnyContactIsMade) {
    Bodies w;
    bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(5, 0, 0));
    bux::node* b = w.Body(w.Blueprint(bux::kShapeSolidBox, V(-1, 0, -1), V(2, 1, 2)), 0, V(0, 0, 0));
    bux::collision col;
    EXPECT_EQ(col.test_pair(a, b, false), 0u);
    // A count of 0 tells this early refusal apart from a pair that was tested and found empty,
    // which would leave 2 contacts. A is at x = 5 while B ends at x = 1.
    EXPECT_EQ(col.contact_count(), 0u);
}

struct ShapeCase {
    const char* what;
    int kind;
    bux::vec4 point;  // in B's frame (B at the origin, unturned); B's box is (0, 0, 0) to (1, 2, 4)
    bool hit;
    bux::vec4 normal;  // with the depth value in w
};

TEST(BuxCollision, BoxShapesGivePointsWithOutwardNormalsAndDepths) {
    // A solid box reports its nearest face: at (0.5, 1.9, 2) the top is 0.1 away and both x faces
    // 0.5, so the normal is +y. Faces at equal distance add up, giving an unnormalised (-1, -1, 0)
    // at a corner, and depth 0 still counts as a hit. A floor is open downwards, so y = -3 hits,
    // with the high x face at 0.5 closer than the top at 5. A container reverses the test: points
    // outside it hit, and normals lead back in.
    const ShapeCase cases[] = {
        {"solid, near the top face", bux::kShapeSolidBox, V(0.5f, 1.9f, 2.0f), true, bux::vec4{0, 1, 0, 0.1f}},
        {"solid, near the low x face", bux::kShapeSolidBox, V(0.25f, 1.0f, 2.0f), true, bux::vec4{-1, 0, 0, 0.25f}},
        {"solid, exactly on a face", bux::kShapeSolidBox, V(1.0f, 1.0f, 2.0f), true, bux::vec4{1, 0, 0, 0.0f}},
        {"solid, at a corner", bux::kShapeSolidBox, V(0.0f, 0.0f, 2.0f), true, bux::vec4{-1, -1, 0, 0.0f}},
        {"solid, outside", bux::kShapeSolidBox, V(1.5f, 1.0f, 2.0f), false, {}},
        {"floor, inside", bux::kShapeFloorBox, V(0.5f, 1.75f, 2.0f), true, bux::vec4{0, 1, 0, 0.25f}},
        {"floor, below its low corner", bux::kShapeFloorBox, V(0.5f, -3.0f, 2.0f), true, bux::vec4{1, 0, 0, 0.5f}},
        {"floor, above", bux::kShapeFloorBox, V(0.5f, 2.5f, 2.0f), false, {}},
        {"container, inside", bux::kShapeInnerBox, V(0.5f, 1.0f, 2.0f), false, {}},
        {"container, out past x and z", bux::kShapeInnerBox, V(1.25f, 1.0f, 4.5f), true, bux::vec4{-1, 0, 0, 0.25f}},
        {"container, below", bux::kShapeInnerBox, V(0.5f, -0.5f, 2.0f), true, bux::vec4{0, 1, 0, 0.5f}},
    };
    for (const ShapeCase& c : cases) {
        Bodies w;
        bux::node* b = w.Body(w.Blueprint(c.kind, V(0, 0, 0), V(1, 2, 4)), 0, V(0, 0, 0));
        bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, c.point);
        bux::collision col;
        bux::contact con(a, b);
        EXPECT_EQ(col.generate_contacts(&con, a, b), c.hit ? 1u : 0u) << c.what;
        // EXPECT_EQ does not stop the test, so a wrongly missed hit must be caught here before
        // points[0] is read.
        if (!c.hit || con.points.count() == 0) continue;
        const bux::vec4 n = con.points[0].normal;
        EXPECT_EQ(n.x, c.normal.x) << c.what;
        EXPECT_EQ(n.y, c.normal.y) << c.what;
        EXPECT_EQ(n.z, c.normal.z) << c.what;
        // Only the depth needs a tolerance, since a difference such as 2.0f - 1.9f is rounded,
        // while the normal's parts are exactly 0 or ±1.
        EXPECT_NEAR(n.w, c.normal.w, 1e-6f) << c.what;
    }
}

TEST(BuxCollision, PointsAreTakenIntoTheTurnedFrameOfTheOtherBody) {
    Bodies w;
    // A floor turned a quarter about z: its "up" (+y in its frame) faces scene -x.
    bux::node* b = w.Body(w.Blueprint(bux::kShapeFloorBox, V(-1, -1, -1), V(2, 1, 2)), 0, V(0, 0, 0));
    const float s = std::sqrt(0.5f);
    b->orientation = bux::vec4{0, 0, s, s};
    // The orientation is written directly after the body was made, so the node is marked stale by
    // hand. Turned, the floor sees the point (0.2, 0, 0) as (0, -0.2, 0), at depth 0.2 under its
    // top at y = 0. Without the turn the depth would be 0, and the later point at x = -0.2 would
    // hit as well.
    b->stale = 1;
    bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(0.2f, 0, 0));
    bux::collision col;
    bux::contact con(a, b);
    ASSERT_EQ(col.generate_contacts(&con, a, b), 1u);
    EXPECT_NEAR(con.points[0].normal.w, 0.2f, 1e-6f);
    EXPECT_EQ(col.points_tested, 1u);
    a->position = V(-0.2f, 0, 0);
    bux::contact outside(a, b);
    EXPECT_EQ(col.generate_contacts(&outside, a, b), 0u);
}

TEST(BuxCollision, BoxShapedBodiesMakeNoPointsOfTheirOwn) {
    for (int kind : {bux::kShapeSolidBox, bux::kShapeFloorBox, bux::kShapeInnerBox}) {
        Bodies w;
        bux::blueprint* bp = w.Blueprint(kind, V(-0.5f, -0.5f, -0.5f), V(1, 1, 1));
        // This vertex lies inside B and would hit if it were tried, so a points_tested of 0 shows
        // that it was skipped because of A's shape and not merely missed.
        bp->mesh->vertices.push_back(V(0, 0, 0));  // even with points listed
        bux::node* a = w.Body(bp, bux::kActive, V(0, 0, 0));
        bux::node* b = w.Body(w.Blueprint(bux::kShapeSolidBox, V(-1, -1, -1), V(2, 2, 2)), 0, V(0, 0, 0));
        bux::collision col;
        EXPECT_EQ(col.test_pair(a, b, false), 0u) << kind;
        EXPECT_EQ(col.points_tested, 0u) << kind;
    }
}

// A 1 × 1 × 1 grid of cell size 0.5 (three cells an axis); every cell says "solid below y = 0.5".
bux::blueprint* GridBlueprint(Bodies& w, uint32_t cells_per_axis) {
    bux::blueprint* bp = w.Blueprint(1, V(0, 0, 0), V(1, 1, 1));
    bp->mesh->set_grid(cells_per_axis, cells_per_axis, cells_per_axis, 0.5f);
    for (uint32_t k = 0; k < cells_per_axis; ++k)
        for (uint32_t j = 0; j < cells_per_axis; ++j)
            for (uint32_t i = 0; i < cells_per_axis; ++i) {
                // Cells are stored with x running fastest, then y, then z: i = 1, j = 2, k = 1 in
                // a grid of three gives 1 + 6 + 9 = 16.
                const uint32_t index = i + j * cells_per_axis + k * cells_per_axis * cells_per_axis;
                // Each cell holds a normal in xyz and a signed distance in w, here -0.5, 0 and 0.5
                // for j = 0, 1 and 2. As the field is linear, carrying a cell's distance along its
                // normal gives y - 0.5 whichever nearby cell is used.
                bp->mesh->cells[index] = bux::vec4{0, 1, 0, 0.5f * float(j) - 0.5f};
            }
    return bp;
}

TEST(BuxCollision, DistanceGridAcceptsPointsOfNegativeDistance) {
    struct Case {
        bux::vec4 p;
        bool hit;
        float w;
    };
    // The distance is y - 0.5, so y = 0.3 gives -0.2 and hits, while y = 0.7 gives 0.2 and does
    // not. Grid points keep this negative sign in normal.w, unlike box shapes, whose depths are
    // positive. Points just outside the box are refused even where the field would be negative.
    const Case cases[] = {
        {V(0.2f, 0.3f, 0.2f), true, -0.2f},
        {V(0.6f, 0.1f, 0.9f), true, -0.4f},
        {V(0.5f, 0.7f, 0.5f), false, 0.0f},
        {V(1.0f, 0.1f, 1.0f), true, -0.4f},  // on the box's far corner: the last cell of each axis
        {V(1.01f, 0.1f, 0.5f), false, 0.0f},
        {V(0.5f, -0.01f, 0.5f), false, 0.0f},
    };
    for (const Case& c : cases) {
        Bodies w;
        bux::node* b = w.Body(GridBlueprint(w, 3), 0, V(0, 0, 0));
        bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, c.p);
        bux::collision col;
        bux::contact con(a, b);
        EXPECT_EQ(col.generate_contacts(&con, a, b), c.hit ? 1u : 0u) << c.p.x << "," << c.p.y;
        if (c.hit && con.points.count() == 1) {
            EXPECT_NEAR(con.points[0].normal.w, c.w, 1e-6f);
            EXPECT_EQ(con.points[0].normal.y, 1.0f);
        }
    }
}

TEST(BuxCollision, GridTooSmallForItsBoxSkipsPointsPastItsCells) {
    Bodies w;
    bux::node* b = w.Body(GridBlueprint(w, 2), 0, V(0, 0, 0));  // needs 3 cells an axis, has 2
    bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0), V(0.95f, 0.1f, 0.95f), V(0.2f, 0.1f, 0.95f)}), 0,
                          V(0.1f, 0.0f, 0.0f));
    bux::collision col;
    bux::contact con(a, b);
    // Only the first point lies in cells the grid has; the others would index past the last cell.
    EXPECT_EQ(col.generate_contacts(&con, a, b), 1u);
    // The counter includes points that were skipped, so it reads 3 although one point was
    // generated.
    EXPECT_EQ(col.points_tested, 3u);
}

TEST(BuxCollision, DebugRecordsAgeAndExpiredOnesAreReused) {
    bux::collision col;
    bux::debug_primitive r{};
    r.lifetime = 0.5f;
    col.add_debug_primitive(r);
    col.add_debug_primitive(r);
    col.age_debug_primitives(0.25f);
    EXPECT_FLOAT_EQ(col.debug_primitives[0].lifetime, 0.25f);
    // A negative lifetime marks the record as expired. The next add overwrites that slot, so the
    // count stays at 2 and index 0 takes the new type.
    col.debug_primitives[0].lifetime = -0.1f;
    r.type = 2;
    col.add_debug_primitive(r);
    EXPECT_EQ(col.debug_primitives.count(), 2u);
    EXPECT_EQ(col.debug_primitives[0].type, 2);
}

}  // namespace

namespace {

TEST(BuxCollision, PushOutMovesGridPointsOutAndSharesTheMoveBetweenFreeBodies) {
    struct Case {
        bool partner_fixed;
        float a_moved, b_moved;
    };
    // The point starts at y = 0.3, which is 0.2 below the surface at 0.5. Against a fixed partner
    // A moves the whole 0.2; a free partner takes half in the opposite direction, so the bodies
    // part by 0.2 in both cases.
    for (const Case& c : {Case{true, 0.2f, 0.0f}, Case{false, 0.1f, -0.1f}}) {
        Bodies w;
        bux::blueprint* grid = GridBlueprint(w, 3);
        // The fixed state comes in through the blueprint here, as the body itself is made with
        // flags 0.
        grid->flags = c.partner_fixed ? uint32_t(bux::kFixed) : 0u;
        bux::node* b = w.Body(grid, 0, V(0, 0, 0));
        bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), bux::kActive, V(0.2f, 0.3f, 0.2f));
        bux::collision col;
        ASSERT_EQ(col.test_pair(a, b, false), 1u);
        EXPECT_EQ(col.push_out(a, 1.0f), 1u);
        EXPECT_EQ(col.push_outs, 1u);
        EXPECT_NEAR(a->position.y, 0.3f + c.a_moved, 1e-6f);
        EXPECT_NEAR(b->position.y, c.b_moved, 1e-6f);
        // The point's depth is brought up to date with the move.
        EXPECT_NEAR(a->contacts[0]->points[0].normal.w, 0.0f, 1e-6f);
        EXPECT_EQ(col.push_out(a, 1.0f), 0u);  // its contacts are flagged as done
    }
}

TEST(BuxCollision, PushOutLeavesBoxPointsAlone) {
    Bodies w;
    bux::node* b = w.Body(w.Blueprint(bux::kShapeFloorBox, V(-1, -1, -1), V(2, 1, 2)), 0, V(0, 0, 0));
    bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), bux::kActive, V(0, -0.1f, 0));
    bux::collision col;
    ASSERT_EQ(col.test_pair(a, b, false), 1u);
    // The pair does hold a point, 0.1 under the floor's top, but its depth is positive as for any
    // box shape, and push_out acts on none of it.
    EXPECT_EQ(col.push_out(a, 1.0f), 0u);
    EXPECT_EQ(a->position.y, -0.1f);
}

TEST(BuxCollision, DebugGridMarksEveryCellPositionInSceneSpace) {
    Bodies w;
    bux::node* b = w.Body(GridBlueprint(w, 3), 0, V(5, 0, 0));
    bux::collision col;
    col.debug_grid(b);
    // floor((1 + 0.5) / 0.5) + 1 = 4 positions an axis.
    ASSERT_EQ(col.debug_primitives.count(), 64u);
    EXPECT_EQ(col.debug_primitives[0].type, 2);
    EXPECT_EQ(col.debug_primitives[0].lifetime, 0.5f);
    EXPECT_EQ(col.debug_primitives[0].v[0].x, 5.0f);
    // The second record lies one cell of 0.5 further along x, offset by the body's position at x =
    // 5.
    EXPECT_EQ(col.debug_primitives[1].v[0].x, 5.5f);
    // The first position is at y = 0 with distance -0.5 and normal +y, so this end of the record
    // lies on the surface the grid describes.
    EXPECT_EQ(col.debug_primitives[0].v[1].y, 0.5f);
    bux::node* plain = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(0, 0, 0));
    col.debug_grid(plain);  // no grid, no records
    EXPECT_EQ(col.debug_primitives.count(), 64u);
}

TEST(BuxCollision, DebugNormalsMarkEachTriangleCornerAndSkipBadIndices) {
    Bodies w;
    bux::blueprint* bp = w.PointBlueprint({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)});
    bp->mesh->normals.push_back(V(0, 0, 1));
    // Each triangle takes eight words, the first three being its vertex indices. The two triangles
    // are thus (0, 1, 2) and (0, 1, 9), and with three vertices listed, index 9 is out of range:
    // six corners less one leaves five records.
    for (uint32_t word : {0u, 1u, 2u, 0u, 0u, 0u, 0u, 0u, 0u, 1u, 9u, 0u, 0u, 0u, 0u, 0u})
        bp->mesh->triangles.push_back(word);
    bux::node* n = w.Body(bp, 0, V(0, 2, 0));
    bux::collision col;
    col.debug_normals(n);
    ASSERT_EQ(col.debug_primitives.count(), 5u);  // the corner naming vertex 9 is skipped
    EXPECT_EQ(col.debug_primitives[1].v[0].x, 1.0f);
    // The record runs from the corner to the corner plus its normal. Vertex (1, 0, 0) on a body at
    // y = 2 starts at (1, 2, 0) and ends at (1, 2, 1).
    EXPECT_EQ(col.debug_primitives[1].v[1].z, 1.0f);
    EXPECT_EQ(col.debug_primitives[1].v[1].y, 2.0f);
    EXPECT_EQ(col.debug_primitives[0].type, 1);
}

}  // namespace
