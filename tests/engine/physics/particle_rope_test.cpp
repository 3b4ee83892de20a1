/*
 * Checks the rope by attaching a buffer, laying the particles along a line, changing a few of them
 * by hand and then comparing positions, velocities, forces and flags after RopeStep. Attaching has
 * to come first and laying second, because laying is refused without a buffer and sets the
 * positions and anchors that the step works from. Most tests run a single step, so that the
 * expected number can be worked out on paper. The time step is shared by the whole program, so the
 * fixture puts it back after each rope.
 */
#include "engine/physics/particle_rope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using vqd::cphys_rope;
using vqd::cphys_rope_particle;
using vqd::vec4;

// A rope with its own buffer; restores the program-wide time step it may change.
struct RopeFixture {
    // Declared before the rope, which works directly in this memory: members are built in order
    // and destroyed in reverse, so the buffer outlives the rope.
    std::vector<cphys_rope_particle> buffer;
    cphys_rope rope;
    // Read while the fixture is built, so a test must change the time step after creating its
    // fixture; otherwise the changed value is the one that gets restored.
    float saved_dt = vqd::RopeTimeStep();
    explicit RopeFixture(uint32_t n) : buffer(n) { EXPECT_EQ(rope.RopeAttach(buffer.data(), n), vqd::kPhysOk); }
    ~RopeFixture() { vqd::RopeSetTimeStep(saved_dt); }
    cphys_rope_particle& at(uint32_t i) { return rope.particles[i]; }
};

float dist(const vec4& a, const vec4& b) { return std::sqrt(ct::distance_sq(a, b)); }
// Fills the single plane's point and normal in calls that have no such plane.
const vec4 kNone{};

// The limit is 32,767 particles of 64 bytes. One more gives size 0 and alignment 0, and attaching
// refuses the same count.
TEST(ParticleRope, BufferSizeAndAttachLimits) {
    size_t align = 99;
    EXPECT_EQ(vqd::RopeBufferSize(32767, &align), 32767u * 64u);
    EXPECT_EQ(align, 16u);
    EXPECT_EQ(vqd::RopeBufferSize(32768, &align), 0u);
    EXPECT_EQ(align, 0u);

    std::vector<cphys_rope_particle> buf(4);
    cphys_rope rope;
    EXPECT_EQ(rope.RopeAttach(buf.data(), 32768), vqd::kPhysInvalidArg);
    EXPECT_EQ(rope.RopeAttach(buf.data(), 0), vqd::kPhysInvalidArg);
    EXPECT_EQ(rope.RopeAttach(nullptr, 4), vqd::kPhysInvalidArg);
    // Four bytes into the buffer breaks the 16-byte alignment, so the pointer is refused although
    // the count of 2 would fit.
    EXPECT_EQ(rope.RopeAttach(reinterpret_cast<char*>(buf.data()) + 4, 2), vqd::kPhysInvalidArg);
    EXPECT_EQ(rope.RopeLayFrom(vec4{}, 0, 0.1f, vec4{1, 0, 0, 0}, 0.0f), vqd::kPhysNotInitialized);
    // A leftover value planted before the attach shows that attaching clears the particles and
    // does not rely on the caller to do it.
    buf[2].flags = 77;
    EXPECT_EQ(rope.RopeAttach(buf.data(), 4), vqd::kPhysOk);
    EXPECT_EQ(buf[2].flags, 0u);  // zeroed
    EXPECT_EQ(rope.RopeAttach(buf.data(), 4), vqd::kPhysAlreadyInitialized);
    // Detaching returns the rope to its first state: laying is refused again, and a new attach
    // succeeds instead of reporting that a buffer is already there.
    rope.RopeDetach();
    EXPECT_EQ(rope.RopeLayFrom(vec4{}, 0, 0.1f, vec4{1, 0, 0, 0}, 0.0f), vqd::kPhysNotInitialized);
    EXPECT_EQ(rope.RopeAttach(buf.data(), 4), vqd::kPhysOk);
}

TEST(ParticleRope, LayBetweenSpreadsAndExtends) {
    RopeFixture f(6);
    // Equal end points leave no direction along which to extend the rope past its anchors. The
    // next two calls fail on the indices: the second anchor has to come after the first and lie
    // inside the six particles.
    EXPECT_EQ(f.rope.RopeLayBetween(vec4{}, 2, vec4{}, 4, 0.1f, 0.5f, 0.0f), vqd::kPhysInvalidArg);  // p = q
    EXPECT_EQ(f.rope.RopeLayBetween(vec4{}, 3, vec4{4, 0, 0, 0}, 3, 0.1f, 0.5f, 0.0f), vqd::kPhysInvalidArg);
    EXPECT_EQ(f.rope.RopeLayBetween(vec4{}, 4, vec4{4, 0, 0, 0}, 6, 0.1f, 0.5f, 0.0f), vqd::kPhysInvalidArg);
    ASSERT_EQ(f.rope.RopeLayBetween(vec4{0, 1, 0, 0}, 1, vec4{4, 1, 0, 0}, 3, 0.1f, 0.5f, 0.25f), vqd::kPhysOk);
    // Particle 2 lands halfway between the anchors at 0 and 4, whatever the rest length is. The
    // particles outside continue the line in steps of the 0.5 rest length: 0 - 0.5 on one side, 4
    // + 0.5 and 4 + 1.0 on the other.
    const float xs[6] = {-0.5f, 0.0f, 2.0f, 4.0f, 4.5f, 5.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(f.at(i).position.x, xs[i]) << i;
        EXPECT_FLOAT_EQ(f.at(i).position.y, 1.0f) << i;
        // The previous position starts equal to the position, so a freshly laid rope has no
        // displacement behind it.
        EXPECT_FLOAT_EQ(f.at(i).previous_position[0], xs[i]) << i;
    }
    EXPECT_EQ(f.rope.first_anchor, 1);
    EXPECT_EQ(f.rope.second_anchor, 3);
    EXPECT_FLOAT_EQ(f.rope.rest_length, 0.5f);
    EXPECT_FLOAT_EQ(f.rope.anchored_rest_length, 0.5f);
    EXPECT_FLOAT_EQ(f.rope.drag, 0.25f);
    // Two particles after the second anchor.
    EXPECT_EQ(f.rope.RopeStep(nullptr, 0, nullptr, 0, kNone, kNone, 0), 2u);
}

TEST(ParticleRope, LayFromAnchorsBothEndsAtOneParticle) {
    RopeFixture f(4);
    EXPECT_EQ(f.rope.RopeLayFrom(vec4{}, 4, 0.1f, vec4{0, -1, 0, 0}, 0.0f), vqd::kPhysInvalidArg);
    ASSERT_EQ(f.rope.RopeLayFrom(vec4{0, 5, 0, 0}, 1, 0.1f, vec4{0, -1, 0, 0}, 0.0f), vqd::kPhysOk);
    // The vector is the offset from one particle to the next and also runs backwards from the
    // anchor: particle 0 is one step before it at 5 + 1, particle 3 two steps after it at 5 - 2.
    EXPECT_FLOAT_EQ(f.at(0).position.y, 6.0f);
    EXPECT_FLOAT_EQ(f.at(3).position.y, 3.0f);
    EXPECT_EQ(f.rope.first_anchor, 1);
    EXPECT_EQ(f.rope.second_anchor, 1);
    // The last particle as the anchor: the step reports the count.
    ASSERT_EQ(f.rope.RopeLayFrom(vec4{0, 5, 0, 0}, 3, 0.1f, vec4{0, -1, 0, 0}, 0.0f), vqd::kPhysOk);
    EXPECT_EQ(f.rope.RopeStep(nullptr, 0, nullptr, 0, kNone, kNone, 0), 4u);
}

TEST(ParticleRope, HangingRopeKeepsItsSpacingAndAnchorStays) {
    RopeFixture f(8);
    // Laid out sideways, so the rope has to swing down and come to rest; the drag of 4 takes the
    // swing out during the 600 steps. The spacing of 0.5 is the length of the offset vector.
    ASSERT_EQ(f.rope.RopeLayFrom(vec4{0, 10, 0, 0}, 0, 0.05f, vec4{0.5f, 0, 0, 0}, 4.0f), vqd::kPhysOk);
    for (int s = 0; s < 600; ++s) f.rope.RopeStep(nullptr, 0, nullptr, 0, kNone, kNone, 8);
    EXPECT_FLOAT_EQ(f.at(0).position.y, 10.0f);
    EXPECT_FLOAT_EQ(f.at(0).position.x, 0.0f);
    for (int i = 0; i + 1 < 8; ++i) EXPECT_NEAR(dist(f.at(i).position, f.at(i + 1).position), 0.5f, 0.01f) << i;
    // Seven gaps of 0.5 make 3.5, so a perfectly straight rope would end at 10 - 3.5 = 6.5; the
    // bound leaves 0.1 for the remaining swing and stretch.
    EXPECT_LT(f.at(7).position.y, 6.6f);  // hangs nearly straight down
    EXPECT_NEAR(f.at(7).position.x, 0.0f, 0.3f);
    // One anchor particle: no anchored section, its spacing stays the rest length.
    EXPECT_FLOAT_EQ(f.rope.anchored_rest_length, 0.5f);
}

// An anchor is steered by its owner through the force field alone. The velocity of 50 would carry
// it 5 units in this step if it counted, while the force gives 0.1 x 0.1 / 2 x 2 = 0.01.
TEST(ParticleRope, AnchorMovesOnlyByItsForce) {
    RopeFixture f(3);
    vqd::RopeSetTimeStep(0.1f);
    ASSERT_EQ(f.rope.RopeLayFrom(vec4{}, 1, 0.05f, vec4{1, 0, 0, 0}, 0.0f), vqd::kPhysOk);
    f.at(1).force = vec4{2, 0, 0, 0};
    f.at(1).velocity = vec4{50, 0, 0, 0};
    f.rope.RopeStep(nullptr, 0, nullptr, 0, kNone, kNone, 1);
    EXPECT_FLOAT_EQ(f.at(1).position.x, 0.01f);  // dt²/2 × force, no velocity, no gravity
    EXPECT_FLOAT_EQ(f.at(1).position.y, 0.0f);
    // The step uses the force up, so the owner has to set it again before each step in which the
    // anchor should move.
    EXPECT_FLOAT_EQ(f.at(1).force.x, 0.0f);
}

// A particle reaching a plane at normal speed 2 and tangential speed 1 leaves at 1 and 0.2, through a plane
// list and through the single plane.
TEST(ParticleRope, PlaneBounceKeepsFifthOfTangentialAndHalfOfNormal) {
    for (bool list : {true, false}) {
        RopeFixture f(2);
        // Particle 1 starts at height 0.11 with radius 0.1, only 0.01 clear of the plane, so its
        // downward speed brings it into contact within the step.
        ASSERT_EQ(f.rope.RopeLayFrom(vec4{0, 1, 0, 0}, 0, 0.1f, vec4{0, -0.89f, 0, 0}, 0.0f), vqd::kPhysOk);
        f.at(1).velocity = vec4{1, -2, 0, 0};
        const vec4 planes[2] = {vec4{1, 0, 0, -50}, vec4{0, 1, 0, 0}};  // the first is far away
        uint32_t r = list ? f.rope.RopeStep(nullptr, 0, planes, 2, kNone, kNone, 1)
                          : f.rope.RopeStep(nullptr, 0, nullptr, 1, vec4{0, 0, 0, 0}, vec4{0, 1, 0, 0}, 1);
        EXPECT_EQ(r, 1u);
        EXPECT_NEAR(f.at(1).velocity.x, 0.2f, 1e-6f) << list;
        EXPECT_NEAR(f.at(1).velocity.y, 1.0f, 1e-6f) << list;
        // The low bits hold the index of the plane that was hit: 1 for the second entry of the
        // list, 0 for the single plane.
        EXPECT_EQ(f.at(1).flags, 0x3004000u | (list ? 1u : 0u)) << list;
    }
}

TEST(ParticleRope, PlaneLeavesParticlesThatStartedBehindIt) {
    RopeFixture f(2);
    // Puts particle 1 at height -0.05, already behind the plane when the step starts. It is not
    // thrown back to the front, so it gets no touching flag.
    ASSERT_EQ(f.rope.RopeLayFrom(vec4{0, 1, 0, 0}, 0, 0.1f, vec4{0, -1.05f, 0, 0}, 0.0f), vqd::kPhysOk);
    f.rope.RopeStep(nullptr, 0, nullptr, 1, vec4{}, vec4{0, 1, 0, 0}, 1);
    EXPECT_EQ(f.at(1).flags & vqd::kRopeTouching, 0u);
}

TEST(ParticleRope, SpherePushesOutRadiallyOrToTheEntryPoint) {
    // Short step inside the sphere: radially onto the enlarged surface.
    {
        RopeFixture f(2);
        ASSERT_EQ(f.rope.RopeLayFrom(vec4{0, 5, 0, 0}, 0, 0.1f, vec4{0, -4.7f, 0, 0}, 0.0f), vqd::kPhysOk);
        // Particle 1 lies 0.3 from the centre of the second sphere, inside its 0.5 radius. The
        // first sphere is out of reach, so the flags must carry index 1.
        const vec4 spheres[2] = {vec4{20, 0, 0, 1}, vec4{0, 0, 0, 0.5f}};
        f.rope.RopeStep(spheres, 2, nullptr, 0, kNone, kNone, 1);
        // Pushed to 0.6 from the centre, then the distance pass keeps it on the line to the anchor.
        EXPECT_EQ(f.at(1).flags, 0x2008000u | 1u);
        EXPECT_GT(f.at(1).velocity.y, -10.0f);
    }
    // Long step through the sphere: stopped at the entry point.
    {
        RopeFixture f(3);
        ASSERT_EQ(f.rope.RopeLayFrom(vec4{-3, 0, 0, 0}, 0, 0.1f, vec4{3, 0, 0, 0}, 0.0f), vqd::kPhysOk);
        f.at(1).velocity = vec4{120, 0, 0, 0};  // 2 units in one step of 1/60
        vqd::RopeSetTimeStep(1.0f / 60.0f);
        // With the rope's 0.1 radius the sphere reaches from x = 1 to x = 2. The particle would
        // travel from 0 to 2 and come out on the far side, so it has to be stopped where its path
        // enters, at x = 1.
        const vec4 sphere{1.5f, 0, 0, 0.4f};
        f.rope.RopeStep(&sphere, 1, nullptr, 0, kNone, kNone, 1);
        EXPECT_EQ(f.at(1).flags, 0x2008000u);
        EXPECT_LT(f.at(1).position.x, 1.0f + 1e-3f);
    }
}

// Lists longer than the 14 index bits can hold are used up to 16,383 entries, so the index never spills into
// the plane and sphere bits.
TEST(ParticleRope, ColliderIndexStaysInFourteenBits) {
    std::vector<vec4> spheres(16384, vec4{100, 100, 100, 0.1f});
    // The last index in use and the first one past the limit. The sphere sits exactly on particle
    // 1, so only the cut-off of the list can explain a miss.
    for (uint32_t hit : {16382u, 16383u}) {
        RopeFixture f(2);
        ASSERT_EQ(f.rope.RopeLayFrom(vec4{0, 5, 0, 0}, 0, 0.1f, vec4{0, -5, 0, 0}, 0.0f), vqd::kPhysOk);
        // Clears the sphere placed by the previous round; left in place at 16382, it would be hit
        // in the second round too.
        std::fill(spheres.begin(), spheres.end(), vec4{100, 100, 100, 0.1f});
        spheres[hit] = vec4{0, 0, 0, 0.5f};
        f.rope.RopeStep(spheres.data(), uint32_t(spheres.size()), nullptr, 0, kNone, kNone, 1);
        if (hit == 16382u)
            EXPECT_EQ(f.at(1).flags, 0x2008000u | 16382u);
        else
            EXPECT_EQ(f.at(1).flags, 0u);
    }
}

// The section is laid 10 long but holds only 4 x 1.0 of rope. Without the pull mode the rest
// length follows the measured length: if d were still 10, it would become 0.95 x 10 / 4 = 2.375.
// With it, the rest length drops to 0.95, and each anchor gets half the excess times the gain, (10
// - 4) x 0.5 x 2 = 6, directed towards the other.
TEST(ParticleRope, StretchedSectionShortensOrPullsTheAnchors) {
    for (uint32_t mode : {1u, 1u | vqd::kRopeModePullAnchors}) {
        RopeFixture f(5);
        ASSERT_EQ(f.rope.RopeLayBetween(vec4{0, 0, 0, 0}, 0, vec4{10, 0, 0, 0}, 4, 0.05f, 1.0f, 0.0f), vqd::kPhysOk);
        f.rope.slack_gains[0] = 2.0f;
        f.rope.RopeStep(nullptr, 0, nullptr, 0, kNone, kNone, mode);
        float d = 0.0f;
        for (int i = 0; i < 4; ++i) d += dist(f.at(i).position, f.at(i + 1).position);
        if (mode & vqd::kRopeModePullAnchors) {
            EXPECT_FLOAT_EQ(f.rope.anchored_rest_length, 0.95f);
            EXPECT_NEAR(f.at(0).force.x, (d - 4.0f) * 0.5f * 2.0f, 1e-3f);
            EXPECT_NEAR(f.at(4).force.x, -(d - 4.0f) * 0.5f * 2.0f, 1e-3f);
        } else {
            EXPECT_NEAR(f.rope.anchored_rest_length, 0.95f * d / 4.0f, 1e-4f);
            EXPECT_FLOAT_EQ(f.at(0).force.x, 0.0f);
        }
    }
}

TEST(ParticleRope, SectionStretchedWithinTheLimitKeepsItsSpacing) {
    RopeFixture f(5);
    // The laid length of 4.12 exceeds the 4.0 of rope, but 0.95 x 4.12 = 3.914 does not, so the
    // rest length must stay as it is.
    ASSERT_EQ(f.rope.RopeLayBetween(vec4{0, 0, 0, 0}, 0, vec4{4.12f, 0, 0, 0}, 4, 0.05f, 1.0f, 0.0f), vqd::kPhysOk);
    f.rope.RopeStep(nullptr, 0, nullptr, 0, kNone, kNone, 1);
    float d = 0.0f;
    for (int i = 0; i < 4; ++i) d += dist(f.at(i).position, f.at(i + 1).position);
    // Both checks guard the set-up: if the step moved the length out of this band, the last
    // expectation would be testing a different case.
    ASSERT_GT(d, 4.0f);
    ASSERT_GE(4.0f, 0.95f * d) << "stretched, but by less than the limit";
    EXPECT_FLOAT_EQ(f.rope.anchored_rest_length, 1.0f);
}

TEST(ParticleRope, SphereAheadOfTheStepLeavesTheParticleAlone) {
    RopeFixture f(2);
    ASSERT_EQ(f.rope.RopeLayFrom(vec4{-3, 0, 0, 0}, 0, 0.1f, vec4{3, 0, 0, 0}, 0.0f), vqd::kPhysOk);
    f.at(1).velocity = vec4{60, 0, 0, 0};  // one unit in a step of 1/60, ending well short of the sphere
    vqd::RopeSetTimeStep(1.0f / 60.0f);
    // The enlarged surface begins at x = 2.4, and the particle only gets from 0 to 1. The line of
    // motion does meet the sphere, but beyond the end of the step, which must not count as a hit.
    const vec4 sphere{3.0f, 0, 0, 0.5f};
    f.rope.RopeStep(&sphere, 1, nullptr, 0, kNone, kNone, 1);
    EXPECT_EQ(f.at(1).flags, 0u);
}

// With slack handling the distances run once, whatever count the mode asks for.
TEST(ParticleRope, SlackModeRunsTheDistancesOnce) {
    auto stepped = [](uint32_t mode) {
        // Held by pointer because the rope refers to the fixture's own buffer, and all four
        // results have to stay alive for the comparison.
        auto f = std::make_unique<RopeFixture>(5);
        EXPECT_EQ(f->rope.RopeLayBetween(vec4{0, 0, 0, 0}, 0, vec4{4, 0, 0, 0}, 4, 0.05f, 1.0f, 0.0f), vqd::kPhysOk);
        f->at(2).position.y = 0.6f;
        f->at(2).previous_position[1] = 0.6f;
        f->rope.RopeStep(nullptr, 0, nullptr, 0, kNone, kNone, mode);
        return f;
    };
    auto once = stepped(1), four = stepped(4);
    // Without this difference the equal results below would prove nothing, since the number of
    // rounds would not matter for this rope.
    ASSERT_NE(once->at(2).position.y, four->at(2).position.y) << "more rounds move the particles further";
    auto slack_once = stepped(vqd::kRopeModeSlack | 1), slack_four = stepped(vqd::kRopeModeSlack | 4);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(slack_four->at(i).position.x, slack_once->at(i).position.x) << i;
        EXPECT_EQ(slack_four->at(i).position.y, slack_once->at(i).position.y) << i;
        EXPECT_EQ(slack_four->at(i).position.y, once->at(i).position.y) << i;
    }
}

TEST(ParticleRope, SlackRunIsDrawnTowardsItsLine) {
    RopeFixture f(7);
    ASSERT_EQ(f.rope.RopeLayBetween(vec4{0, 1, 0, 0}, 0, vec4{6, 1, 0, 0}, 6, 0.1f, 0.9f, 0.0f), vqd::kPhysOk);
    f.rope.slack_gains[0] = 1.0f;
    // Particles 1 and 5 rest on pegs, 2-4 sag well below their line; the run 1-5 is longer than 4 x 0.9.
    for (int i = 2; i <= 4; ++i) f.at(i).position.y = 0.5f;
    // Makes the previous heights match the edited ones, as they do after laying, so that the sag
    // is not taken for movement during the step.
    for (int i = 0; i < 7; ++i) f.at(i).previous_position[1] = f.at(i).position.y;
    // A plane at height 0.95 serves as both pegs. Particles 1 and 5 are driven down onto it from
    // 1.0, while 2 to 4 start behind it at 0.5 and are therefore left alone.
    const vec4 planes[1] = {vec4{0, 1, 0, 0.95f}};
    f.at(1).position.y = 1.0f, f.at(5).position.y = 1.0f;
    f.at(1).velocity.y = -10.0f, f.at(5).velocity.y = -10.0f;
    f.rope.RopeStep(nullptr, 0, planes, 1, kNone, kNone, vqd::kRopeModeSlack);
    // The touching particles mark the ends of the run, so without these two contacts there would
    // be no run to test.
    ASSERT_TRUE(f.at(1).flags & vqd::kRopeTouching);
    ASSERT_TRUE(f.at(5).flags & vqd::kRopeTouching);
    for (int i = 2; i <= 4; ++i) EXPECT_GT(f.at(i).force.y, 0.0f) << i;
    // Particle 6 is an anchor beyond the run's end and must receive none of the pull.
    EXPECT_FLOAT_EQ(f.at(6).force.y, 0.0f);
}

TEST(ParticleRope, SlackRunWithinItsLengthIsLeftToHang) {
    RopeFixture f(7);
    // Spacing 1.5 between particles laid one apart: the run 1-5 spans less than its 4 x 1.5 of rope.
    ASSERT_EQ(f.rope.RopeLayBetween(vec4{0, 1, 0, 0}, 0, vec4{6, 1, 0, 0}, 6, 0.1f, 1.5f, 0.0f), vqd::kPhysOk);
    f.rope.slack_gains[0] = 1.0f;
    for (int i = 2; i <= 4; ++i) f.at(i).position.y = 0.5f;
    for (int i = 0; i < 7; ++i) f.at(i).previous_position[1] = f.at(i).position.y;
    const vec4 planes[1] = {vec4{0, 1, 0, 0.95f}};
    f.at(1).velocity.y = -10.0f, f.at(5).velocity.y = -10.0f;
    f.rope.RopeStep(nullptr, 0, planes, 1, kNone, kNone, vqd::kRopeModeSlack);
    ASSERT_TRUE(f.at(1).flags & vqd::kRopeTouching);
    ASSERT_TRUE(f.at(5).flags & vqd::kRopeTouching);
    // The run's ends are about 4 apart and the rope between them is 6 long. The bound, 5.97, is
    // slightly under the full length, so a nearly taut run would not pass as slack.
    ASSERT_LT(dist(f.at(1).position, f.at(5).position), 4.0f * 1.5f * 0.995f);
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(f.at(i).force.y, 0.0f) << i;
}

}  // namespace
