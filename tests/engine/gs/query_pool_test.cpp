/*
 * Takes query pools through their life on a device whose behaviour the tests set: how long a
 * result takes, which query creation fails, how many objects are alive. An entry goes from idle to
 * begun, ended, waiting and read, and the tests check the state stored in the entry next to what
 * the calls return. Begin and end go through the immediate context, while status and read need
 * only the pool. The frame calls choose the entry themselves, from the device's back buffer index.
 * The last two tests refuse a query during creation and check that nothing is left behind.
 */
#include "engine/gs/query_pool.h"

#include <gtest/gtest.h>

#include "engine/gs/device_create.h"
#include "engine/gs/occlusion_ring.h"
#include "engine/gs/gs_context.h"
#include "platform/gpu/control.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using namespace vqd;

class QueryPools : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        ctx_ = g_gs_context->swap_chain.immediate;
    }
    void TearDown() override {
        // The pool goes before the device. The occlusion ring test never creates pool_, so this
        // call also meets a zeroed pool.
        gs_destroy_query_pool(&pool_);
        gs_test::Graphics::TearDown();
    }
    plat::gpu::context* ctx_ = nullptr;
    gs_query_pool pool_{};
};

TEST_F(QueryPools, IdleEntriesGiveNoResultAndStayIdle) {
    ASSERT_EQ(gs_create_timestamp_pool(&pool_, 8), 0);
    EXPECT_EQ(pool_.count, 8u);
    EXPECT_EQ(pool_.type, kGsQueryTimestamp);
    // A read without a result gives -1 and must not move the entry; status 0 here means that
    // nothing is pending, not that a result exists.
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(gs_query_read64(&pool_, i), -1);
        EXPECT_EQ(pool_.entries[i].state, kGsQueryIdle);
        EXPECT_EQ(gs_query_status(&pool_, i), 0);
    }
}

TEST_F(QueryPools, EntriesMoveFromBegunToEndedToRead) {
    ASSERT_EQ(gs_create_occlusion_pool(&pool_, 2), 0);
    plat::gpu::control().set_query_latency(1);
    gs_query_begin_guarded(&pool_, ctx_, 0, 1);
    EXPECT_EQ(pool_.entries[0].state, kGsQueryBegun);
    EXPECT_EQ(gs_query_status(&pool_, 0), kGsFail);
    EXPECT_EQ(gs_query_prepare64(&pool_.entries[0], 0), kGsPending);
    EXPECT_EQ(gs_query_read64(&pool_, 0), -1);  // begun: nothing asked
    // With a latency of 1 the first read after the end fails and leaves the entry waiting, and the
    // second one gets the value.
    gs_query_end(&pool_, ctx_, 0);
    EXPECT_EQ(gs_query_status(&pool_, 0), kGsPending);
    EXPECT_EQ(gs_query_read64(&pool_, 0), -1);  // not ready yet
    EXPECT_EQ(pool_.entries[0].state, kGsQueryWaiting);
    EXPECT_EQ(gs_query_status(&pool_, 0), kGsPending);
    EXPECT_EQ(gs_query_read64(&pool_, 0), 0);  // no draws: zero samples
    EXPECT_EQ(pool_.entries[0].state, kGsQueryRead);
    EXPECT_EQ(gs_query_status(&pool_, 0), 0);
    EXPECT_EQ(gs_query_prepare64(&pool_.entries[0], 2), 0);
    EXPECT_EQ(gs_query_prepare64(&pool_.entries[0], 0), 0);
    EXPECT_EQ(plat::gpu::control().error_count(), 0u);
}

TEST_F(QueryPools, GuardedBeginRefusesAnEntryInFlight) {
    ASSERT_EQ(gs_create_occlusion_pool(&pool_, 1), 0);
    // Long enough that the query is still unfinished when the mode 2 begin looks at it.
    plat::gpu::control().set_query_latency(5);
    gs_query_begin_guarded(&pool_, ctx_, 0, 0);
    gs_query_end_guarded64(&pool_, ctx_, 0, 0);  // begun: mode 0 refuses, nothing is ended
    EXPECT_EQ(pool_.entries[0].state, kGsQueryBegun);
    gs_query_end(&pool_, ctx_, 0);
    plat::gpu::query* before = pool_.entries[0].query;
    gs_query_begin_guarded(&pool_, ctx_, 0, 2);  // mode 2: not ready, refused
    EXPECT_EQ(pool_.entries[0].state, kGsQueryEnded);
    gs_query_begin_guarded(&pool_, ctx_, 0, 1);  // mode 1: a fresh query restarts the entry
    EXPECT_NE(pool_.entries[0].query, before);
    EXPECT_EQ(pool_.entries[0].state, kGsQueryBegun);
}

TEST_F(QueryPools, WaitsForEventsAndReturnsForEntriesNeverEnded) {
    ASSERT_EQ(gs_create_event_pool(&pool_, 2), 0);
    plat::gpu::control().set_query_latency(3);
    // Events are ended without a begin. The wait has to outlast the latency of 3 and leaves the
    // entry read.
    gs_query_end(&pool_, ctx_, 0);
    gs_query_wait(&pool_, 0);
    EXPECT_EQ(pool_.entries[0].state, kGsQueryRead);
    gs_query_wait(&pool_, 1);  // idle: returns at once
    EXPECT_EQ(pool_.entries[1].state, kGsQueryIdle);
    EXPECT_EQ(gs_query_read32(&pool_, 1), 0u);
    // Entry 1 was never ended: its read follows the pool's state, 0 before and 1 once the pool is
    // done.
    pool_.state = kGsQueryPoolDone;
    EXPECT_EQ(gs_query_read32(&pool_, 1), 1u);
}

TEST_F(QueryPools, PredicatesOnePerFrameSlot) {
    g_gs_context->swap_chain.max_frame_latency = 5;
    ASSERT_EQ(gs_create_predicate_pool(&pool_), 0);
    EXPECT_EQ(pool_.count, 5u);
    EXPECT_EQ(pool_.type, kGsQueryPredicate);
    gs_query_begin_frame(&pool_, ctx_);
    const uint32_t slot = gs_query_frame_slot(&pool_);
    EXPECT_EQ(pool_.entries[slot].state, kGsQueryBegun);
    gs_query_end_frame(&pool_, ctx_);
    EXPECT_EQ(pool_.entries[slot].state, kGsQueryEnded);
    gs_query_predicate_frame(&pool_, ctx_, false);
    EXPECT_EQ(pool_.entries[slot].state, kGsQueryRead);
    // Takes the predicate off the context before the teardown destroys the pool it came from.
    ctx_->set_predication(nullptr, false);
}

TEST_F(QueryPools, TheFrameSlotIsTheDevicesBackBufferIndex) {
    cgs_device* device = gs_device_of(g_gs_context);
    ASSERT_NE(device, nullptr);
    g_gs_context->swap_chain.max_frame_latency = 3;
    ASSERT_EQ(gs_create_predicate_pool(&pool_), 0);
    ASSERT_GE(pool_.count, 3u);
    // The frame counter runs on its own; the slot follows the buffer the device presents next.
    const uint32_t saved_index = device->back_buffer_index, saved_frame = g_gs_context->frame_counter;
    for (const uint32_t index : {0u, 1u, 2u}) {
        device->back_buffer_index = index;
        // Gives 7, 12 and 17. In a pool of three, a slot taken from the counter would be 1, 0 and
        // 2, so indices 0 and 1 expose it.
        g_gs_context->frame_counter = 7 + index * 5;
        EXPECT_EQ(gs_query_frame_slot(&pool_), index);
        gs_query_begin_frame(&pool_, ctx_);
        EXPECT_EQ(pool_.entries[index].state, kGsQueryBegun) << index;
        gs_query_end_frame(&pool_, ctx_);
        EXPECT_EQ(pool_.entries[index].state, kGsQueryEnded) << index;
    }
    device->back_buffer_index = saved_index;
    g_gs_context->frame_counter = saved_frame;
}

TEST_F(QueryPools, ARefusedQueryReleasesTheOnesMadeAndLeavesThePoolAlone) {
    struct refusal {
        uint32_t type;
        uint32_t count;
        uint32_t refused;  // the query the device refuses, from 0
    };
    const refusal cases[] = {
        {kGsQueryOcclusion, 4, 0}, {kGsQueryOcclusion, 4, 1}, {kGsQueryTimestamp, 4, 3}, {kGsQueryPredicate, 3, 2},
    };
    for (const refusal& c : cases) {
        gs_query_entry sentinel{};
        // Filled with recognisable values, so a write to the pool on failure shows. With c.refused
        // at 3, three queries exist when the fourth fails, and all three have to be released for
        // the live count to match.
        gs_query_pool pool{&sentinel, 3, 7, 5};
        const int64_t live = plat::gpu::control().live_objects();
        plat::gpu::control().fail_query_creation_after(c.refused, static_cast<int32_t>(0x8007000Eu));
        EXPECT_EQ(gs_create_query_pool(&pool, c.count, c.type, 0), static_cast<int32_t>(0x8007000Eu)) << c.refused;
        EXPECT_EQ(plat::gpu::control().live_objects(), live) << c.refused;  // the queries made are gone
        EXPECT_EQ(pool.entries, &sentinel);
        EXPECT_EQ(pool.state, 3u);
        EXPECT_EQ(pool.type, 7u);
        EXPECT_EQ(pool.count, 5u);
    }
    // The refusal was taken once: the next pool is made whole.
    ASSERT_EQ(gs_create_occlusion_pool(&pool_, 4), 0);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_NE(pool_.entries[i].query, nullptr);
}

TEST_F(QueryPools, AnOcclusionRingWhosePoolIsRefusedIsNotMade) {
    const uint32_t rings = g_gs_context->occlusion_ring_count;
    const int64_t live = plat::gpu::control().live_objects();
    // Lets every query but the last be made, which leaves the most to undo.
    plat::gpu::control().fail_query_creation_after(kGsOcclusionSlots - 1);
    EXPECT_EQ(gs_create_occlusion_ring(), nullptr);
    EXPECT_EQ(g_gs_context->occlusion_ring_count, rings);
    EXPECT_EQ(plat::gpu::control().live_objects(), live);
    cgs_occlusion_ring* ring = gs_create_occlusion_ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->pool.count, kGsOcclusionSlots);
    // Destroying the ring leaves its own memory to the caller, so the free follows as a second
    // step.
    gs_destroy_occlusion_ring(ring);
    gs_free(ring);
}

}  // namespace
