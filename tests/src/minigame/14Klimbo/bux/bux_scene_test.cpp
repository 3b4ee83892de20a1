/*
 * Steps small scenes and checks what a whole scene::step leaves behind: the shuffled body order,
 * gravity, pairing, contact passes, constraints and sleep. Bodies are built through the Bodies
 * helper, listed with add_node and read back after one or more steps. Some tests call
 * collision::test_pair or scene::settle directly to isolate a single rule. The shuffle draws from
 * the global g_Random15State, which therefore shows how many draws were made. One test fills up a
 * tiny game heap and has to restore the global heap state afterwards.
 */
#include "src/minigame/14Klimbo/bux/bux_scene.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

#include "src/minigame/14Klimbo/bux/bux_constraint.h"
#include "src/minigame/14Klimbo/bux/bux_organizer.h"
#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/14Klimbo/bux/bux_test_bodies.h"

namespace {

using bux_test::Bodies;
using bux_test::V;

constexpr float kGravity = 9.80665f;

// Returns the generator state after the given number of draws, so that a test can tell how many a
// step made. One draw from 4000 gives 340127 & 0x7FFF = 12447.
uint32_t AfterDraws(uint32_t state, int draws) {
    for (int i = 0; i < draws; ++i) state = (state * 85u + 127u) & 0x7FFFu;
    return state;
}

// With no entries there is nothing to shuffle, so the generator stays put, while the record loses
// the length of the step: 1 - 0.25 = 0.75.
TEST(BuxScene, EmptySceneStepOnlyAgesTheDebugRecords) {
    bux::scene s;
    bux::debug_primitive r{};
    r.lifetime = 1.0f;
    s.collision.add_debug_primitive(r);
    g_Random15State = 321;
    s.step(0.25f);
    EXPECT_FLOAT_EQ(s.collision.debug_primitives[0].lifetime, 0.75f);
    EXPECT_EQ(s.collision.contact_count(), 0u);
    EXPECT_EQ(s.collision.body_count, 0u);
    EXPECT_EQ(g_Random15State, 321u);
}

TEST(BuxScene, EveryStepShufflesTheBodyOrderWithTwoDrawsPerListEntry) {
    Bodies w;
    bux::scene s;
    for (int i = 0; i < 3; ++i) s.add_node(w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(float(i) * 5.0f, 0, 0)));
    s.remove_node(s.node_at(1));  // an emptied entry still takes part in the shuffle
    g_Random15State = 4000;
    s.step(1.0f / 60.0f);
    // Three list entries at two draws each make six, although only two bodies are gathered for
    // collision.
    EXPECT_EQ(g_Random15State, AfterDraws(4000, 6));
    EXPECT_EQ(s.collision.body_count, 2u);
    EXPECT_EQ(s.collision.awake_count, 2u);
}

// With the game's memory used up a new body is refused (its index names no entry) and the step still
// solves the listed bodies, in their list order.
TEST(BuxScene, WithNoMemoryLeftANewBodyIsRefusedAndTheStepStillMovesTheOthers) {
    Bodies w;
    bux::scene s;
    for (int i = 0; i < 16; ++i) ASSERT_EQ(s.add_node(w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(float(i) * 5.0f, 0, 0))), uint32_t(i));
    // Made before memory runs out, so that the refusal below comes from listing the body and not
    // from creating it.
    bux::node* extra = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(100.0f, 0, 0));
    const float y0 = s.node_at(0)->position.y;
    std::vector<void*> filler;
    // Reserved in advance because the vector must not allocate while the heap is being filled. The
    // loop also stops at this capacity, so push_back does not reallocate.
    filler.reserve(8192);
    // The category stack is global, so its depth is saved here and put back at the end for the
    // tests that follow.
    const uint32_t savedTop = vqd::g_heap_category_stack.top;
    vqd::g_heap_category_stack.top = 1;
    // Asks for 0x2800 bytes (10240) beyond the heap's reserve and debug sizes, so that there is
    // little to use up.
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    // The game heap serves the main thread: this one, while the memory is used up.
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    for (int32_t category = 0; category < 15; ++category) {
        vqd::heap_push_category(category, 0);
        // Goes from large blocks to small: one size is requested until it fails, then the next
        // smaller one takes up what is left, down to 16 bytes.
        for (size_t size : {size_t(1) << 20, size_t(1) << 16, size_t(1) << 12, size_t(1) << 8, size_t(16)})
            while (filler.size() < filler.capacity())
                if (void* p = ::operator new(size, std::nothrow)) filler.push_back(p);
                else break;
        vqd::heap_pop_category();
    }
    // The results are kept in locals and checked after the heap is shut down, since reporting a
    // failure would itself need memory.
    const uint32_t index = s.add_node(extra);
    const uint32_t listed = s.node_count();
    g_Random15State = 77;
    s.step(1.0f / 60.0f);
    const uint32_t drawsLeft = g_Random15State;
    // The blocks go back while the game heap still serves this thread; the thread id is cleared
    // and the heap shut down only afterwards.
    for (void* p : filler) ::operator delete(p);
    vqd::g_library_context->main_thread_id = 0;
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    vqd::g_heap_category_stack.top = savedTop;
    EXPECT_EQ(index, UINT32_MAX);
    EXPECT_EQ(listed, 16u);
    EXPECT_EQ(drawsLeft, 77u) << "no shuffle without its copy";
    EXPECT_LT(s.node_at(0)->position.y, y0) << "the listed bodies still fall";
}

TEST(BuxScene, StillBodyFallsAsleepOnceMoreThanAFifthOfASecondHasPassed) {
    struct Case {
        float dt;
        int steps;
    };
    // Twelve steps of 1/60 make exactly 0.2, which is not above it.
    for (const Case& c : {Case{1.0f / 60.0f, 13}, Case{1.0f / 30.0f, 7}}) {
        Bodies w;
        bux::scene s;
        // Frozen, so gravity does not move it and it counts as still from the first step.
        bux::node* n = w.Body(w.PointBlueprint({V(0, 0, 0)}), bux::kFrozen, V(0, 0, 0));
        s.add_node(n);
        // Runs one step fewer than needed. At 1/60 the thirteenth step then brings the total to
        // about 0.217; at 1/30 six steps make 0.2 and the seventh 0.233.
        for (int i = 1; i < c.steps; ++i) s.step(c.dt);
        EXPECT_EQ(n->flags & bux::kAsleep, 0u) << c.dt;
        s.step(c.dt);
        EXPECT_NE(n->flags & bux::kAsleep, 0u) << c.dt;
        // Falling asleep resets the timer, so time rested before the sleep is not carried over.
        EXPECT_EQ(n->rest_time, 0.0f);
        EXPECT_EQ(s.collision.awake_count, 0u);
    }
}

TEST(BuxScene, FallingBodiesGainTheSameSpeedWhateverTheirMassAndFixedBodiesStay) {
    Bodies w;
    bux::scene s;
    bux::node* light = w.Body(w.PointBlueprint({V(0, 0, 0)}, 1.0f), 0, V(0, 5, 0));
    bux::node* heavy = w.Body(w.PointBlueprint({V(0, 0, 0)}, 10.0f), 0, V(3, 5, 0));
    bux::blueprint* post = w.PointBlueprint({V(0, 0, 0)});
    post->flags = bux::kFixed;
    // A fixed body stands where its blueprint's translation puts it, not at the position given to
    // Body.
    post->translation = V(-3, 5, 0);
    bux::node* fixed = w.Body(post, 0, V(0, 0, 0));
    for (bux::node* n : {light, heavy, fixed}) s.add_node(n);
    const float dt = 1.0f / 60.0f;
    s.step(dt);
    for (bux::node* n : {light, heavy}) {
        EXPECT_FLOAT_EQ(n->linear_velocity.y, -kGravity * dt);
        // Velocity is updated before position, so the first step already moves the body at its new
        // speed: g * dt * dt, about 0.0027, and not half of that.
        EXPECT_FLOAT_EQ(n->position.y, 5.0f - kGravity * dt * dt);
    }
    s.step(dt);
    EXPECT_FLOAT_EQ(light->linear_velocity.y, -2.0f * kGravity * dt);
    EXPECT_EQ(fixed->position.y, 5.0f);
    EXPECT_EQ(fixed->linear_velocity.y, 0.0f);
}

TEST(BuxScene, OnlyActiveBodiesSeekPartnersButAnyBodyMeetsFixedAndActiveOnes) {
    struct Case {
        uint32_t a_flags, b_flags;
        bool paired;
    };
    const Case cases[] = {
        {0, 0, false},
        {bux::kActive, 0, true},
        {0, bux::kActive, true},
        {0, bux::kFixed, true},
    };
    for (const Case& c : cases) {
        Bodies w;
        bux::scene s;
        // The point lies inside the box in each case, so the flags alone decide whether a contact
        // is made.
        bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), c.a_flags, V(0, 0.5f, 0));
        bux::blueprint* box = w.Blueprint(bux::kShapeSolidBox, V(-1, -1, -1), V(2, 2, 2));
        // kFixed is set on the blueprint and the other flags on the body, so the case's flags are
        // split here.
        box->flags = c.b_flags & bux::kFixed;
        bux::node* b = w.Body(box, c.b_flags & ~bux::kFixed, V(0, 0, 0));
        s.add_node(a);
        s.add_node(b);
        s.step(1.0f / 60.0f);
        EXPECT_EQ(a->contacts.count() != 0, c.paired) << c.a_flags << " " << c.b_flags;
    }
}

TEST(BuxScene, ContactPassesRemoveTheApproachInStepsAndEachStepSticks) {
    // A point body deep in a solid grid, moving down so fast that its predicted pose has left the grid:
    // only the contact passes see it. Each of c passes removes its share of the approach, the last all of
    // it, and each sticking friction impulse takes a quarter of the sliding speed.
    for (const uint32_t c : {1u, 2u, 3u}) {
        Bodies w;
        bux::scene s;
        bux::blueprint* solid = w.Blueprint(1, V(0, 0, 0), V(1, 1, 1));
        solid->flags = bux::kFixed;
        // Three points 0.5 apart on each axis span the unit cube. All 27 get the same upward
        // normal, so the result does not depend on which cells are sampled.
        solid->mesh->set_grid(3, 3, 3, 0.5f);
        for (uint32_t i = 0; i < 27; ++i) solid->mesh->cells[i] = bux::vec4{0, 1, 0, -1.0f};
        bux::node* ground = w.Body(solid, 0, V(0, 0, 0));
        bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), bux::kActive, V(0.5f, 0.95f, 0.5f));
        // One step at -60 moves the body by -1, from 0.95 to below the grid's lower edge at 0.
        // Gravity adds about 0.163 to the speed that the passes have to remove.
        a->linear_velocity = V(1.0f, -60.0f, 0.0f);
        s.add_node(ground);
        s.add_node(a);
        s.set_iterations(c);
        s.step(1.0f / 60.0f);
        EXPECT_NEAR(a->linear_velocity.y, 0.0f, 1e-4f) << c;
        // Three quarters of the sliding speed survive each pass: 0.75, 0.5625 and about 0.422 for
        // one, two and three passes.
        EXPECT_NEAR(a->linear_velocity.x, std::pow(0.75f, float(c)), 1e-5f) << c;
        // The height is unchanged because the passes stop the fall before the velocity is
        // integrated into the position.
        EXPECT_NEAR(a->position.y, 0.95f, 1e-5f) << c;
    }
}

TEST(BuxScene, DroppedBoxComesToRestOnTheFloorAndSleeps) {
    Bodies w;
    bux::scene s;
    // The floor's top lies at -1 + 1 = 0, so a box of half side 0.1 should rest with its centre
    // near 0.1.
    bux::blueprint* floor = w.Blueprint(bux::kShapeFloorBox, V(-2, -1, -2), V(4, 1, 4));
    floor->flags = bux::kFixed;
    bux::node* ground = w.Body(floor, 0, V(0, 0, 0));
    const float h = 0.1f;
    bux::blueprint* cube =
        w.PointBlueprint({V(-h, -h, -h), V(h, -h, -h), V(-h, -h, h), V(h, -h, h), V(-h, h, -h), V(h, h, -h),
                          V(-h, h, h), V(h, h, h)});
    // A uniform cube of mass 1 and side 0.2 has a moment of 0.2 * 0.2 / 6 = 0.0067 about each
    // axis.
    cube->inertia.r[0].x = cube->inertia.r[1].y = cube->inertia.r[2].z = 0.0067f;
    bux::node* box = w.Body(cube, bux::kActive, V(0, 0.5f, 0));
    s.add_node(ground);
    s.add_node(box);
    bool slept = false;
    // Allows four seconds at most and stops once the box sleeps, so the checks see the state that
    // step left.
    for (int i = 0; i < 240 && !slept; ++i) {
        s.begin_frame();
        s.step(1.0f / 60.0f);
        slept = (box->flags & bux::kAsleep) != 0;
    }
    EXPECT_TRUE(slept);
    EXPECT_GT(box->position.y, 0.05f);
    EXPECT_LT(box->position.y, 0.15f);
    EXPECT_NEAR(box->position.x, 0.0f, 0.02f);
    // Exactly zero, because falling asleep clears the velocity and does not wait for it to fade
    // out.
    EXPECT_EQ(box->linear_velocity.y, 0.0f);
    EXPECT_EQ(ground->position.y, 0.0f);
}

TEST(BuxScene, BoxThrownInsideAContainerStaysInsideIt) {
    Bodies w;
    bux::scene s;
    // This shape holds bodies in: its walls stand at -0.5 and 0.5 in x and z, so the cube's centre
    // should stop at 0.4, and the checks allow 0.05 more.
    bux::blueprint* bin = w.Blueprint(bux::kShapeInnerBox, V(-0.5f, 0, -0.5f), V(1, 1, 1));
    bin->flags = bux::kFixed;
    bux::node* container = w.Body(bin, 0, V(0, 0, 0));
    const float h = 0.1f;
    bux::blueprint* cube =
        w.PointBlueprint({V(-h, -h, -h), V(h, -h, -h), V(-h, -h, h), V(h, -h, h), V(-h, h, -h), V(h, h, -h),
                          V(-h, h, h), V(h, h, h)});
    cube->inertia.r[0].x = cube->inertia.r[1].y = cube->inertia.r[2].z = 0.0067f;
    bux::node* box = w.Body(cube, bux::kActive, V(0, 0.5f, 0));
    box->linear_velocity = V(3, 0, 1);
    s.add_node(container);
    s.add_node(box);
    float highest_x = 0.0f;
    for (int i = 0; i < 180; ++i) {
        s.begin_frame();
        s.step(1.0f / 60.0f);
        // Keeps the furthest x seen, since the box could pass the wall and come back before the
        // last step.
        highest_x = std::fmax(highest_x, box->position.x);
    }
    EXPECT_LT(highest_x, 0.5f - h + 0.05f);
    EXPECT_LT(std::fabs(box->position.z), 0.5f - h + 0.05f);
    EXPECT_GT(box->position.y, h - 0.05f);
    EXPECT_LT(box->position.y, h + 0.05f);
}

TEST(BuxScene, DeferredWakeBecomesAWakeRequestOnlyForASleepingBody) {
    struct Case {
        uint32_t flags;
        bool woken;
    };
    for (const Case& c : {Case{bux::kAsleep | bux::kDeferredWake, true}, Case{bux::kDeferredWake, false}}) {
        Bodies w;
        bux::scene s;
        bux::node* n = w.Body(w.PointBlueprint({V(0, 0, 0)}), c.flags, V(0, 3, 0));
        s.add_node(n);
        const float dt = 1.0f / 60.0f;
        s.step(dt);
        // One step runs through the whole chain: the deferred flag turns into a wake request, the
        // request wakes the body, and none of the three flags remains.
        EXPECT_EQ(n->flags & (bux::kDeferredWake | bux::kAsleep | bux::kWakeRequest), 0u) << c.flags;
        // Waking sets the heat to 3 and the same step already takes dt off it, leaving about
        // 2.983. A body that was awake loses the flag and gains no heat.
        EXPECT_FLOAT_EQ(n->heat, c.woken ? 3.0f - dt : 0.0f) << c.flags;
        EXPECT_LT(n->linear_velocity.y, 0.0f);
    }
}

TEST(BuxScene, RetestAgainstASleepingPrizeDefersItsWake) {
    struct Case {
        bool retest;
        uint32_t a_flags;
        bool deferred;
    };
    const Case cases[] = {
        {true, bux::kActive, true},
        {false, bux::kActive, false},
        {true, 0, false},
    };
    for (const Case& c : cases) {
        Bodies w;
        bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), c.a_flags, V(0, 0.5f, 0));
        bux::node* b = w.Body(w.Blueprint(bux::kShapeSolidBox, V(-1, -1, -1), V(2, 2, 2)), bux::kActive | bux::kAsleep,
                              V(0, 0, 0));
        // Used without a scene, so that the deferred flag stays visible; a step would consume it.
        bux::collision col;
        // The pair touches in all three cases; the wake is deferred only when the call is a retest
        // and the other body is active.
        EXPECT_EQ(col.test_pair(a, b, c.retest), 1u);
        EXPECT_EQ((b->flags & bux::kDeferredWake) != 0, c.deferred) << c.retest << " " << c.a_flags;
    }
}

TEST(BuxScene, HeatSpreadsToAnAwakePartner) {
    Bodies w;
    bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), bux::kActive, V(0, 0.5f, 0));
    bux::node* b = w.Body(w.Blueprint(bux::kShapeSolidBox, V(-1, -1, -1), V(2, 2, 2)), 0, V(0, 0, 0));
    a->heat = 2.5f;
    b->heat = 1.0f;
    bux::collision col;
    col.test_pair(a, b, false);
    // The partner takes over the higher heat as it is; the two are not added or averaged.
    EXPECT_EQ(b->heat, 2.5f);
}

TEST(BuxScene, SettleSleepsOnlyStillBodiesWithTheMaskedFlags) {
    struct Case {
        uint32_t flags;
        float moved;  // distance moved over the last step
        bool asleep;
    };
    const Case cases[] = {
        {bux::kActive, 0.0005f, true},
        {bux::kActive, 0.01f, false},
        {0, 0.0f, false},
    };
    for (const Case& c : cases) {
        Bodies w;
        bux::scene s;
        bux::node* n = w.Body(w.PointBlueprint({V(0, 0, 0)}), c.flags, V(0, 0, 0));
        n->previous_position = V(c.moved, 0, 0);
        // Stillness is judged by the distance from the previous position. This speed of 1 shows
        // that velocity does not keep the body awake and that sleep clears it.
        n->linear_velocity = V(1, 0, 0);
        s.add_node(n);
        s.settle(3.0f, 1.0f / 60.0f, bux::kActive);
        EXPECT_EQ((n->flags & bux::kAsleep) != 0, c.asleep) << c.moved;
        if (c.asleep) { EXPECT_EQ(n->linear_velocity.x, 0.0f); }
    }
}

TEST(BuxScene, ListsReuseEmptiedEntriesAndRemovedConstraintsAreSkipped) {
    Bodies w;
    bux::scene s;
    bux::organizer o;
    bux::node* a = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(0, 2, 0));
    bux::node* b = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(4, 2, 0));
    EXPECT_EQ(s.add_node(a), 0u);
    EXPECT_EQ(s.add_node(b), 1u);
    EXPECT_EQ(s.remove_node(a), 0u);
    // A body that is not listed gives the list's length, here 2, which names no entry.
    EXPECT_EQ(s.remove_node(a), 2u);
    // Entry 0 is empty at this point, yet null must not be matched with it.
    EXPECT_EQ(s.remove_node(nullptr), 2u);
    EXPECT_EQ(s.add_node(a), 0u);

    auto* hold = static_cast<bux::constraint_fixed*>(o.create_constraint(bux::kConstraintFixed));
    hold->body = a;
    // The target is where the body already stands, so the constraint has only gravity to cancel.
    hold->target = V(0, 2, 0);
    s.add_constraint(hold);
    s.step(1.0f / 60.0f);
    EXPECT_EQ(a->linear_velocity.y, 0.0f);
    s.remove_constraint(hold);
    // Removal empties the entry without shortening the list, so the next step has to pass over a
    // null.
    EXPECT_EQ(s.constraint_count(), 1u);
    EXPECT_EQ(s.constraint_at(0), nullptr);
    s.step(1.0f / 60.0f);
    EXPECT_LT(a->linear_velocity.y, 0.0f);
}

}  // namespace
