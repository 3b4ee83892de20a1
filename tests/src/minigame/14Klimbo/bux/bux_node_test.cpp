/*
 * Exercises a single rigid body with no scene around it: how it takes impulses, how its pose is
 * integrated, how place puts it down and what clone carries over. The tests build bodies from
 * small point blueprints, mostly through the Bodies helper, and read the public state back. place
 * draws from the global g_Random15State, so tests that depend on the draws set that state first
 * and compare it, or the resulting pose, afterwards.
 */
#include "src/minigame/14Klimbo/bux/bux_node.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "src/wanderer/random15.h"
#include "tests/src/minigame/14Klimbo/bux/bux_test_bodies.h"

namespace {

using bux_test::Bodies;
using bux_test::V;

struct ImpulseCase {
    uint32_t flags;
    bool moves;
};

// A wake request lifts the block that sleep puts on impulses, but not the one that comes with
// being frozen.
TEST(BuxNode, OnlyBodiesThatAreFreeToMoveTakeImpulses) {
    const ImpulseCase cases[] = {
        {0, true},
        {bux::kFixed, false},
        {bux::kAsleep, false},
        {bux::kAsleep | bux::kWakeRequest, true},
        {bux::kFrozen, false},
        {bux::kFrozen | bux::kWakeRequest, false},
    };
    for (const ImpulseCase& c : cases) {
        Bodies w;
        bux::node* n = w.Body(w.PointBlueprint({V(0, 0, 0)}, 2.0f), c.flags, V(0, 0, 0));
        // Pushing along z at an offset of 1 along x gives r × j = (0, -1, 0), so a free body of
        // mass 2 gains a z speed of 0.5 and a spin about y.
        n->apply_impulse(n->position + V(1, 0, 0), V(0, 0, 1));
        const bool moved = n->linear_velocity.z != 0.0f || n->angular_velocity.y != 0.0f;
        EXPECT_EQ(moved, c.moves) << "flags " << c.flags;
        EXPECT_EQ(n->inverse_effective_mass(n->position, V(0, 1, 0)) != 0.0f, c.moves) << "flags " << c.flags;
        if (c.flags == bux::kFixed) {
            EXPECT_EQ(n->mass, FLT_MAX);
        }
    }
}

// The three moments of inertia differ and the body is tilted, so the match fails if the inertia is
// not turned into world axes.
TEST(BuxNode, OffCentreImpulseSpinsTheBodyAndTheImpulseMatrixPredictsThePointVelocity) {
    Bodies w;
    bux::blueprint* bp = w.PointBlueprint({V(0, 0, 0)}, 2.0f);
    bp->inertia.r[0].x = 0.5f;
    bp->inertia.r[1].y = 2.0f;
    bp->inertia.r[2].z = 4.0f;
    bux::node* n = w.Body(bp, 0, V(0.5f, 1.0f, -0.25f));
    n->orientation = bux::vec4{0.2f, 0.4f, -0.1f, 0.8888194f};
    // The orientation was written by hand, so the body is marked stale, as integrate_position does
    // after a turn, before the derived values are brought up to date.
    n->stale = 1;
    n->update_derived();

    const bux::vec4 a = n->position + V(0.3f, -0.2f, 0.5f);
    const bux::vec4 j = V(0.1f, 0.7f, -0.4f);
    const bux::mat44 k = n->impulse_matrix(a);
    const bux::vec4 predicted = bux::apply(k, j);
    const bux::vec4 r = a - n->position;
    n->apply_impulse(a, j);
    // Velocity of the struck point, v + ω × r. It equals the predicted change only because the
    // body starts at rest.
    const bux::vec4 dv = n->linear_velocity + bux::cross(n->angular_velocity, r);
    EXPECT_NEAR(predicted.x, dv.x, 1e-5f);
    EXPECT_NEAR(predicted.y, dv.y, 1e-5f);
    EXPECT_NEAR(predicted.z, dv.z, 1e-5f);
    EXPECT_NEAR(n->linear_velocity.y, 0.35f, 1e-6f);

    // Along one direction the matrix and the effective mass agree.
    const bux::vec4 d = V(0.0f, 0.6f, 0.8f);
    EXPECT_NEAR(bux::dot(bux::apply(k, d), d), n->inverse_effective_mass(a, d), 1e-5f);
}

// The squared spin is 1e-9, small enough for integrate_position to skip the turn: the orientation
// stays exactly the identity and the body is not marked stale, while the position still advances
// by 1 * 0.5.
TEST(BuxNode, TinySpinMovesTheBodyButLeavesItsOrientation) {
    Bodies w;
    bux::node* n = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(0, 0, 0));
    n->linear_velocity = V(1, 0, 0);
    n->angular_velocity = V(std::sqrt(1e-9f), 0, 0);
    n->integrate_position(0.5f);
    EXPECT_FLOAT_EQ(n->position.x, 0.5f);
    EXPECT_EQ(n->orientation.w, 1.0f);
    EXPECT_EQ(n->orientation.x, 0.0f);
    EXPECT_EQ(n->stale, 0u);

    // A real spin turns it about the spin axis by |ω| dt.
    n->angular_velocity = V(0, 2.0f, 0);
    n->integrate_position(0.25f);
    // The turn is 2 * 0.25 = 0.5 radians, and a quaternion holds the sine and cosine of half the
    // angle.
    EXPECT_NEAR(n->orientation.y, std::sin(0.25f), 1e-6f);
    EXPECT_NEAR(n->orientation.w, std::cos(0.25f), 1e-6f);
    EXPECT_EQ(n->stale, 1u);
}

TEST(BuxNode, PlacingALooseBodyDropsItNearTheBoothCentreAndUsesElevenDraws) {
    for (uint32_t seed : {0u, 1u, 777u, 20000u, 32767u}) {
        Bodies w;
        g_Random15State = seed;
        uint32_t expected = seed;
        // Replays the 15-bit generator; from seed 0 the first two states are 127 and 10922. A
        // different number of draws would shift the random values that later code sees.
        for (int i = 0; i < 11; ++i) expected = (expected * 85u + 127u) & 0x7FFFu;
        bux::node* n = new bux::node;
        w.nodes.emplace_back(n);
        n->blueprint = w.PointBlueprint({V(0, 0, 0)}, 3.0f);
        n->place(V(0, 0, 0), bux::quat_identity());
        EXPECT_EQ(g_Random15State, expected) << seed;
        EXPECT_GE(n->position.x, -0.1f);
        EXPECT_LE(n->position.x, 0.4f);
        EXPECT_GE(n->position.y, 1.7f);
        EXPECT_LE(n->position.y, 1.9f);
        EXPECT_GE(n->position.z, -0.1f);
        EXPECT_LE(n->position.z, 0.1f);
        const bux::vec4 q = n->orientation;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f) << seed;
        EXPECT_EQ(n->mass, 3.0f);
        // The expected speeds in the solver tests rest on the same 0.3 and 0.25.
        EXPECT_EQ(n->restitution, 0.3f);
        EXPECT_EQ(n->kinetic_friction, 0.25f);
        EXPECT_EQ(n->stale, 0u);
    }
}

TEST(BuxNode, PlacedBodyIsCarriedByTheGivenPose) {
    Bodies w;
    bux::blueprint* bp = w.PointBlueprint({V(0, 0, 0)});
    g_Random15State = 99;
    bux::node ref;
    ref.blueprint = bp;
    ref.place(V(0, 0, 0), bux::quat_identity());
    // Rewinding the generator gives both bodies the same random drop, so the given pose is the
    // sole difference between them.
    g_Random15State = 99;
    bux::node turned;
    turned.blueprint = bp;
    const float s = std::sqrt(0.5f);
    const bux::vec4 q{0.0f, s, 0.0f, s};  // a quarter turn about y
    turned.place(V(5, 0, 0), q);
    // The quarter turn takes x to -z and z to x.
    EXPECT_NEAR(turned.position.x, 5.0f + ref.position.z, 1e-5f);
    EXPECT_NEAR(turned.position.y, ref.position.y, 1e-5f);
    EXPECT_NEAR(turned.position.z, -ref.position.x, 1e-5f);
}

struct FixedCase {
    bux::vec4 com, translation, rotation, position;
};

// In the second case the quarter turn takes the centre of mass offset (1, 0, 0) to (0, 0, -1), and
// the translation (0, 2, 0) makes that (0, 2, -1).
TEST(BuxNode, FixedBodyStandsAtItsBlueprintTransformPlusTheTurnedCentreOfMass) {
    const float s = std::sqrt(0.5f);
    const FixedCase cases[] = {
        {V(0, 0.1f, 0), V(1, 0, 0), bux::quat_identity(), V(1, 0.1f, 0)},
        {V(1, 0, 0), V(0, 2, 0), bux::vec4{0, s, 0, s}, V(0, 2, -1)},
    };
    for (const FixedCase& c : cases) {
        Bodies w;
        bux::blueprint* bp = w.PointBlueprint({V(0, 0, 0)});
        bp->flags = bux::kFixed;
        bp->com_offset = c.com;
        bp->translation = c.translation;
        bp->rotation = c.rotation;
        // Placing a fixed body must not draw from the generator, since its pose comes from the
        // blueprint.
        const uint32_t before = g_Random15State;
        bux::node* n = w.Body(bp, 0, V(0, 0, 0));
        EXPECT_EQ(g_Random15State, before);
        EXPECT_NEAR(n->position.x, c.position.x, 1e-6f);
        EXPECT_NEAR(n->position.y, c.position.y, 1e-6f);
        EXPECT_NEAR(n->position.z, c.position.z, 1e-6f);
        // The model is shifted back by the offset, because position is the centre of mass and not
        // the blueprint's origin.
        EXPECT_EQ(n->model_offset.x, -c.com.x);
        EXPECT_EQ(n->model_offset.y, -c.com.y);
        EXPECT_EQ(n->orientation.y, c.rotation.y);
        EXPECT_EQ(n->mass, FLT_MAX);
    }
}

// Without a blueprint place leaves the position, the generator state and the mass as they were.
TEST(BuxNode, UnboundBodyIsNotPlaced) {
    bux::node n;
    n.position = V(1, 2, 3);
    g_Random15State = 5;
    n.place(V(0, 0, 0), bux::quat_identity());
    EXPECT_EQ(n.position.y, 2.0f);
    EXPECT_EQ(g_Random15State, 5u);
    EXPECT_EQ(n.mass, 0.0f);
}

TEST(BuxNode, CloneCopiesTheStateAndNameButNoContacts) {
    bux::node n;
    n.set_name("prize");
    n.position = V(1, 2, 3);
    n.flags = 0x80;
    n.add_contact(nullptr);
    std::unique_ptr<bux::object> copy(n.clone());
    auto* body = dynamic_cast<bux::node*>(copy.get());
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->name(), "prize");
    // Compares pointers, not text: the copy must hold its own name and not lean on the original's
    // storage.
    EXPECT_NE(body->name(), n.name());
    EXPECT_EQ(body->position.y, 2.0f);
    EXPECT_EQ(body->flags, 0x80u);
    EXPECT_EQ(body->contacts.count(), 0u);
}

}  // namespace
