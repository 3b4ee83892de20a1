/*
 * Checks where the upload ring places a request, how far its cursor moves and who holds the map
 * lock. A request's byte size is rounded up to a multiple of 64. The block follows the previous
 * one while the frame is the same and enough room is left, and goes back to 0 otherwise. A
 * successful request returns with the buffer mapped and its write lock held, so a test unmaps and
 * unlocks before it asks that buffer for another block. The first three tests use a small ring of
 * their own, the last one the ring that the graphics start-up gave the context.
 */
#include "engine/gs/upload_ring.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/system/lock_word.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using namespace vqd;

class UploadRing : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        wrapper_ = g_gs_context->device_context;
        ASSERT_EQ(cgs_upload_ring_init(&ring_, 1000, 200, true), 0);
    }
    void TearDown() override {
        // The ring goes before the graphics layer that its buffers were created on.
        cgs_upload_ring_release(&ring_);
        gs_test::Graphics::TearDown();
    }
    // What the render backend does after writing: unmap and release the map lock.
    void unmap_vertices() {
        wrapper_->immediate->unmap(ring_.vertices->inner.buffer, 0);
        rw_unlock_write(&ring_.vertices->lock);
    }

    cgs_device_context* wrapper_ = nullptr;
    cgs_upload_ring ring_{};
};

TEST_F(UploadRing, SizesAreRaisedToMultiplesOf64) {
    // 1000 becomes 16 x 64 = 1024 bytes, which is 64 vertices of 16 bytes; 200 becomes 256 bytes,
    // which is 128 two-byte indices.
    EXPECT_EQ(ring_.vertex_size, 1024u);
    EXPECT_EQ(ring_.index_size, 256u);
    EXPECT_EQ(ring_.vertices->stride, 16u);
    EXPECT_EQ(ring_.vertices->count, 64u);
    EXPECT_EQ(ring_.indices->count, 128u);
    ASSERT_NE(ring_.cpu_copy[0], nullptr);
    // Both copies share one block: the index copy starts right behind the 1024 bytes of the vertex
    // copy.
    EXPECT_EQ(ring_.cpu_copy[1], ring_.cpu_copy[0] + 1024);
}

TEST_F(UploadRing, AppendsWithinAFrameAndDiscardsWhenFull) {
    ++g_gs_context->frame_counter;
    auto* a = static_cast<uint8_t*>(cgs_upload_ring_alloc_vertices(&ring_, wrapper_, 10, 20));  // 200 -> 256
    ASSERT_NE(a, nullptr);
    EXPECT_NE(ring_.vertices->lock, 0u);  // held until the backend unmaps
    EXPECT_EQ(ring_.vertex_start, 0u);
    EXPECT_EQ(ring_.vertex_cursor, 256u);
    EXPECT_EQ(ring_.vertex_frame, g_gs_context->frame_counter);
    std::memset(a, 0xAB, 200);
    unmap_vertices();

    // Exactly the rest of the ring: served after the first block, without a discard.
    auto* b = static_cast<uint8_t*>(cgs_upload_ring_alloc_vertices(&ring_, wrapper_, 48, 16));
    ASSERT_NE(b, nullptr);
    // 256 + 768 = 1024 ends exactly at the ring's size, so the fit check has to accept equality.
    EXPECT_EQ(ring_.vertex_start, 256u);
    EXPECT_EQ(ring_.vertex_cursor, 1024u);
    std::memset(b, 0xCD, 768);
    unmap_vertices();
    const std::vector<uint8_t> kept = gs_test::read_buffer(ring_.vertices->inner.buffer);
    EXPECT_EQ(kept[0], 0xAB);  // the first block survived the no-overwrite map
    EXPECT_EQ(kept[256], 0xCD);

    // The next one no longer fits: discard, from 0.
    ASSERT_NE(cgs_upload_ring_alloc_vertices(&ring_, wrapper_, 1, 16), nullptr);
    // 16 bytes round up to 64, and 1024 + 64 lies past the end.
    EXPECT_EQ(ring_.vertex_start, 0u);
    EXPECT_EQ(ring_.vertex_cursor, 64u);
    unmap_vertices();

    // A new frame starts at 0 though the ring has room.
    ++g_gs_context->frame_counter;
    ASSERT_NE(cgs_upload_ring_alloc_vertices(&ring_, wrapper_, 1, 16), nullptr);
    // The cursor stood at 64, so an append would have given 64 here.
    EXPECT_EQ(ring_.vertex_start, 0u);
    EXPECT_EQ(ring_.vertex_frame, g_gs_context->frame_counter);
    unmap_vertices();
}

TEST_F(UploadRing, OversizedRequestsAndFailedMaps) {
    // 65 x 16 = 1040 bytes exceed even an empty ring, so the request is refused before the cursor
    // or the lock changes.
    EXPECT_EQ(cgs_upload_ring_alloc_vertices(&ring_, wrapper_, 65, 16), nullptr);
    EXPECT_EQ(ring_.vertex_cursor, 0u);
    EXPECT_EQ(ring_.vertices->lock, 0u);

    plat::gpu::control().fail_next_map();
    EXPECT_EQ(cgs_upload_ring_alloc_vertices(&ring_, wrapper_, 4, 16), nullptr);
    EXPECT_EQ(ring_.vertex_cursor, 64u);  // the cursor advances all the same
    // A caller that gets null never unmaps, so the failed request has to give the lock back
    // itself.
    EXPECT_EQ(ring_.vertices->lock, 0u);

    auto* i = static_cast<uint16_t*>(cgs_upload_ring_alloc_indices(&ring_, wrapper_, 40));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(ring_.index_count, 40u);
    // 40 indices are 80 bytes, rounded up to 128.
    EXPECT_EQ(ring_.index_cursor, 128u);
    wrapper_->immediate->unmap(ring_.indices->inner.buffer, 0);
    rw_unlock_write(&ring_.indices->lock);
    // 129 indices need 258 bytes, two more than the ring's 256.
    EXPECT_EQ(cgs_upload_ring_alloc_indices(&ring_, wrapper_, 129), nullptr);
}

TEST_F(UploadRing, EachContextTakesARingAndAPoolFromTheStartup) {
    cgs_upload_ring* own = wrapper_->upload_ring;
    ASSERT_NE(own, nullptr);
    ASSERT_NE(wrapper_->cb_pool, nullptr);
    EXPECT_EQ(own->vertex_size, config_.dynamic_vertex_bytes);
    EXPECT_EQ(own->vertex_frame, g_gs_context->frame_counter - 1);  // the first request starts afresh
    ASSERT_NE(cgs_upload_ring_alloc_vertices(own, wrapper_, 4, 16), nullptr);
    EXPECT_EQ(own->vertex_start, 0u);
    EXPECT_EQ(own->vertex_frame, g_gs_context->frame_counter);
    wrapper_->immediate->unmap(own->vertices->inner.buffer, 0);
    rw_unlock_write(&own->vertices->lock);
}

}  // namespace
