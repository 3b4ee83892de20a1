// Vertex-buffer draws, their merging, buffer refills, index uploads with their CPU copies, occlusion
// brackets and debug shapes: what is recorded and what reaches the headless device.
#include "engine/gs/vb_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/debug_draw.h"
#include "engine/gs/debug_shapes.h"
#include "engine/gs/gs_constant_bank.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/draw_context.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_facade.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/ib_upload.h"
#include "engine/gs/model_hooks.h"
#include "engine/model/model_instance.h"
#include "engine/model/vertex_format.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/upload_ring.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu_internal.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

namespace vb_draw_test {

constexpr uint64_t kFormat = vqd::kGsUploadRingVertexFormat;  // 16-byte vertices

// One logged device call, cut down to the log's arguments 0, 2 and 3. For draw_indexed these are
// the index count, the first index and the base vertex; for other calls start and base may hold
// something else.
struct call {
    std::string name;
    uint32_t count, start, base;
};

}  // namespace vb_draw_test

// Fixture for draws that are recorded as packets and executed later. With the render thread off, a
// test can look at both sides from its own thread. In recording mode it saves c_->cursor, records,
// and reads the packets that lie between the two cursor positions. With immediate execution, or
// after gs_flush_immediate, the packets run and the device's call log shows what came out.
class VbDraw : public render_test::RenderBackend {
protected:
    void SetUp() override {
        render_test::RenderBackend::SetUp();
        vqd::gs_set_render_thread_enabled(0);
        c_ = vqd::gs_current_render_context();
        dc_ = vqd::g_gs_context->device_context;
        ASSERT_NE(c_, nullptr);
        ASSERT_NE(dc_, nullptr);
        ctx_ = dc_->immediate;
    }
    void TearDown() override {
        // Test buffers are given back while the graphics layer still stands.
        for (vqd::cgs_vertex_buffer* b : vbs_) vqd::cgs_vertex_buffer_release(b);
        ctx_->enable_call_log(false);
        render_test::RenderBackend::TearDown();
    }
    // A vertex buffer of n vertices whose default index buffer holds `indices` indices.
    vqd::cgs_vertex_buffer* make_vb(uint32_t n, uint32_t indices = 0, const void* data = nullptr) {
        vqd::cgs_vertex_buffer* vb =
            vqd::cgs_vertex_buffer_create(vb_draw_test::kFormat, n, vqd::kGsVertexBufferCreationFlags, 0, data);
        // The new index buffer's only reference passes to the vertex buffer, so callers do not
        // release it themselves.
        if (vb != nullptr && indices != 0) vb->index_buffer = vqd::gs_create_index_buffer(indices);
        // Null is returned to the caller but not stored, so TearDown only releases buffers that
        // exist.
        if (vb != nullptr) vbs_.push_back(vb);
        return vb;
    }
    // Kinds of the packets recorded from `from` to the cursor.
    std::vector<uint32_t> kinds_since(const uint8_t* from) const {
        // A packet holds the distance to its successor. A distance of 0 ends the walk, which would
        // otherwise stay on the same packet for ever.
        std::vector<uint32_t> out;
        for (const uint8_t* p = from; p < c_->cursor;) {
            const auto* h = reinterpret_cast<const vqd::cpacket*>(p);
            out.push_back(vqd::gs_packet_kind_of(h));
            if (h->next_offset == 0) break;
            p += h->next_offset;
        }
        return out;
    }
    template <typename F>
    std::vector<vb_draw_test::call> calls(F f) {
        // The log is cleared before f runs and read before it is switched off, so the result holds
        // f's calls alone. In recording mode f has to flush by itself, or its draws do not show
        // up.
        ctx_->enable_call_log(true);
        ctx_->clear_call_log();
        f();
        std::vector<vb_draw_test::call> out;
        for (size_t i = 0; i < ctx_->call_log_size(); ++i)
            out.push_back({ctx_->call_log_entry(i), ctx_->call_log_arg(i, 0), ctx_->call_log_arg(i, 2),
                           ctx_->call_log_arg(i, 3)});
        ctx_->enable_call_log(false);
        return out;
    }
    static std::vector<vb_draw_test::call> named(const std::vector<vb_draw_test::call>& all, const char* name) {
        std::vector<vb_draw_test::call> out;
        for (const auto& c : all)
            if (c.name == name) out.push_back(c);
        return out;
    }

    // What the device refused since the last clear, one "call: message" a line.
    static std::string device_errors() {
        // An empty result means that nothing was refused, and comparing with "" prints the
        // messages when a test fails.
        std::string out;
        for (const plat::gpu::validation_error& e : plat::gpu::control().errors()) out += e.call + ": " + e.message + "\n";
        return out;
    }

    vqd::render_context* c_ = nullptr;
    vqd::cgs_device_context* dc_ = nullptr;
    plat::gpu::context* ctx_ = nullptr;
    // Each entry stands for one reference, released in TearDown.
    std::vector<vqd::cgs_vertex_buffer*> vbs_;
};

// The create hook replaces the index buffer of the model's vertex buffers with the model's own,
// moving the reference counts along, and the release hook undoes the sharing.
TEST_F(VbDraw, ModelHooksShareTheModelsIndexBufferWithItsVertexBuffers) {
    vqd::cgs_model model{};
    vqd::cgs_vertex_buffer* buffers[2] = {make_vb(4, 6), make_vb(4)};
    vqd::cgs_index_buffer* own = buffers[0]->index_buffer;
    model.vertex_buffers = buffers;
    model.vertex_buffer_count = 2;
    model.index_buffer = vqd::gs_create_index_buffer(30);
    ASSERT_NE(model.index_buffer, nullptr);
    vqd::cgs_index_buffer_addref(own);  // kept alive to read its count after the hook drops it
    vqd::gs_model_create_hook(&model, nullptr, 0);
    EXPECT_EQ(buffers[0]->index_buffer, model.index_buffer);
    EXPECT_EQ(buffers[1]->index_buffer, model.index_buffer);
    // Three references: the one from creation and one for each of the two vertex buffers.
    EXPECT_EQ(model.index_buffer->reference_count, 3u);
    // The hook dropped the vertex buffer's reference, so only the one that the test added is left.
    EXPECT_EQ(own->reference_count, 1u);
    vqd::gs_model_release_hook(&model);
    EXPECT_EQ(buffers[0]->index_buffer, nullptr);
    // Both vertex buffers gave their references back, and the one from creation remains for the
    // test to release.
    EXPECT_EQ(model.index_buffer->reference_count, 1u);
    vqd::cgs_index_buffer_release(own);
    vqd::cgs_index_buffer_release(model.index_buffer);
}

// A draw that continues the previous one extends that packet instead of adding a new one. It has
// to start where the last one ended, with the same base vertex and with no state change in
// between.
TEST_F(VbDraw, ContiguousSectionDrawsFoldIntoOnePacket) {
    struct Case {
        const char* what;
        uint32_t second_start;
        bool texture_between;
        int32_t second_base;
        std::vector<uint32_t> counts;
    };
    // With 300 indices from 0 recorded first, only a second draw from 300 continues them. The gap
    // case ends at 600 + 300 = 900, the full size of the index buffer.
    const Case kCases[] = {
        {"contiguous", 300, false, 0, {600}},
        {"texture change between", 300, true, 0, {300, 300}},
        {"gap", 600, false, 0, {300, 300}},
        {"other base vertex", 300, false, 8, {300, 300}},
    };
    vqd::cgs_vertex_buffer* vb = make_vb(64, 900);
    ASSERT_NE(vb, nullptr);
    for (const Case& k : kCases) {
        // An unrelated packet first, so each case starts with no merge target.
        vqd::gs_draw_indexed_vb_triangles(vb, nullptr, 3, 0, 0);
        const uint8_t* from = c_->cursor;
        EXPECT_EQ(vqd::gs_draw_indexed_vb(vb, 0, 300, 0, 0, 0), 0) << k.what;
        if (k.texture_between) {
            c_->ps_textures[0] = 5;
            // The dirty bit stands for state that the second draw has to bring along. One merged
            // packet would apply a single state to all 600 indices.
            c_->dirty |= uint64_t{1} << vqd::kDirtyPixelTexture0;
        }
        const int32_t merged = vqd::gs_draw_indexed_vb(vb, 0, 300, k.second_start, k.second_base, 0);
        // The return value tells the two outcomes apart: 1 for a draw folded into the previous
        // packet, 0 for a new packet.
        EXPECT_EQ(merged, k.counts.size() == 1 ? 1 : 0) << k.what;
        std::vector<uint32_t> counts;
        // Steps by the packets' own distances. A folded draw gives one count of 600, a separate
        // one gives two counts of 300.
        for (const uint8_t* p = from; p < c_->cursor; p += reinterpret_cast<const vqd::cpacket*>(p)->next_offset) {
            const auto* d = reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(p);
            EXPECT_EQ(vqd::gs_packet_kind_of(&d->base.header), uint32_t{vqd::kPacketDrawIndexedVb});
            EXPECT_EQ(d->base.primitive_kind, 4);
            counts.push_back(d->index_count);
        }
        EXPECT_EQ(counts, k.counts) << k.what;
    }
}

// The second draw continues the first exactly, so only the closed list keeps them apart. A packet
// in a closed list must not grow any more.
TEST_F(VbDraw, ADrawAfterTheListWasClosedNeverFolds) {
    vqd::cgs_vertex_buffer* vb = make_vb(64, 900);
    vqd::gs_draw_indexed_vb(vb, 0, 300, 0, 0, 0);
    vqd::gs_terminate_list();
    EXPECT_EQ(vqd::gs_draw_indexed_vb(vb, 0, 300, 300, 0, 0), 0);
}

// Both pairs have the same sizes and the ranges are contiguous, which leaves the buffers as the
// only difference.
TEST_F(VbDraw, ADrawOfAnotherBufferPairNeverFolds) {
    vqd::cgs_vertex_buffer* a = make_vb(64, 900);
    vqd::cgs_vertex_buffer* b = make_vb(64, 900);
    const uint8_t* from = c_->cursor;
    vqd::gs_draw_indexed_vb(a, 0, 300, 0, 0, 0);
    EXPECT_EQ(vqd::gs_draw_indexed_vb(b, 0, 300, 300, 0, 0), 0);
    EXPECT_EQ(kinds_since(from).size(), 2u);
    // The second packet carries the new vertex buffer and index buffer.
    const auto* second = reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(from + 240);
    EXPECT_EQ(second->base.vertex_buffer0, reinterpret_cast<uintptr_t>(b));
    EXPECT_EQ(second->base.index_buffer, reinterpret_cast<uintptr_t>(b->index_buffer));
}

TEST_F(VbDraw, QuadsFromAVertexBufferUseTheSharedQuadIndicesAndTheNextDrawRebindsItsOwn) {
    vqd::gs_set_immediate_execution(1);
    vqd::cgs_vertex_buffer* vb = make_vb(8, 36);
    const auto quad = calls([&] { vqd::gs_draw_vb_quads(vb, 8, 0); });
    const auto draws = named(quad, "draw_indexed");
    ASSERT_EQ(draws.size(), 1u);
    // 8 vertices are 2 quads, with 6 indices each.
    EXPECT_EQ(draws[0].count, 12u);
    EXPECT_EQ(draws[0].start, 0u);
    EXPECT_EQ(draws[0].base, 0u);
    const auto next = calls([&] { vqd::gs_draw_indexed_vb_triangles(vb, nullptr, 6, 0, 0); });
    // The quads left the shared indices bound. The next draw has to bind the vertex buffer's own,
    // or its 6 indices would be read from the quad pattern.
    EXPECT_EQ(named(next, "ia_set_index_buffer").size(), 1u);
    ASSERT_EQ(named(next, "draw_indexed").size(), 1u);
    EXPECT_EQ(named(next, "draw_indexed")[0].count, 6u);
    // Plain kinds draw with their counts; a fan is (n - 2) x 3 indices.
    EXPECT_EQ(named(calls([&] { vqd::gs_draw_vb_triangles(vb, 0, 2); }), "draw")[0].count, 8u);
    // 5 vertices make 3 triangles, so 9 indices. The plain draw above passed a count of 0 and came
    // out with the buffer's full 8 vertices.
    EXPECT_EQ(named(calls([&] { vqd::gs_draw_vb_triangle_fan(vb, 5, 0); }), "draw_indexed")[0].count, 9u);
    // Past what the shared quad buffer covers nothing is drawn.
    vqd::cgs_vertex_buffer* big = make_vb(800);
    EXPECT_TRUE(named(calls([&] { vqd::gs_draw_vb_quads(big, 800, 0); }), "draw_indexed").empty());
}

// Without the shared quad and fan index buffers (a failed creation of the shared geometry), quads and fans
// from vertex buffers and instanced quads draw nothing rather than reading the indices bound before them.
TEST_F(VbDraw, SharedIndexDrawsFromPacketsAreRefusedWhenTheirIndicesWereNeverMade) {
    vqd::gs_set_immediate_execution(1);
    vqd::cgs_vertex_buffer* vb = make_vb(8, 36);
    // The device call is part of the case because instanced quads arrive as
    // draw_indexed_instanced, and a search for draw_indexed would find nothing whether they were
    // refused or not.
    struct Case {
        const char* what;
        void (*draw)(vqd::cgs_vertex_buffer* vb);
        const char* call;
    };
    const Case kCases[] = {
        {"quads", [](vqd::cgs_vertex_buffer* vb) { vqd::gs_draw_vb_quads(vb, 8, 0); }, "draw_indexed"},
        {"fan", [](vqd::cgs_vertex_buffer* vb) { vqd::gs_draw_vb_triangle_fan(vb, 5, 0); }, "draw_indexed"},
        {"instanced quads", [](vqd::cgs_vertex_buffer*) { vqd::gs_draw_instanced(vqd::kPrimitiveQuads, 8, 10); },
         "draw_indexed_instanced"},
    };
    vqd::gs_release_debug_geometry();
    for (const Case& k : kCases) {
        // The buffer's own indices are bound: the draw would run on them.
        vqd::gs_draw_indexed_vb_triangles(vb, nullptr, 6, 0, 0);
        EXPECT_TRUE(named(calls([&] { k.draw(vb); }), k.call).empty()) << k.what;
    }
    // The second pass shows that only the missing indices held the draws back: the same three
    // calls now reach the device once each.
    ASSERT_EQ(vqd::gs_create_debug_geometry(), 0);
    for (const Case& k : kCases) EXPECT_EQ(named(calls([&] { k.draw(vb); }), k.call).size(), 1u) << k.what;
}

// The device has no quad primitive, so indexed quads are turned into triangles from a CPU copy of
// the index buffer. That copy only exists once an upload has been executed.
TEST_F(VbDraw, AnIndexedQuadDrawIsExpandedFromTheIndexCopy) {
    vqd::gs_set_immediate_execution(1);
    vqd::cgs_vertex_buffer* vb = make_vb(8);
    vqd::cgs_index_buffer* ib = vqd::gs_create_index_buffer(8);
    ASSERT_NE(ib, nullptr);
    // No copy yet: nothing is drawn.
    EXPECT_TRUE(named(calls([&] { vqd::gs_draw_indexed_vb_kind(vqd::kPrimitiveQuads, vb, ib, 8, 0, 0); }),
                      "draw_indexed")
                    .empty());
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // A count of 0 uploads the whole buffer, here 8 indices.
    ASSERT_TRUE(vqd::gs_ib_update(ib, quads, 0, 0));
    const auto drawn = named(calls([&] { vqd::gs_draw_indexed_vb_kind(vqd::kPrimitiveQuads, vb, ib, 4, 4, 2); }),
                             "draw_indexed");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].count, 6u);
    // Each 4 source indices become 6, so the quad that starts at source index 4 starts at expanded
    // index 6. The base vertex 2 is passed on unchanged.
    EXPECT_EQ(drawn[0].start, 6u);
    EXPECT_EQ(drawn[0].base, 2u);
    vqd::cgs_index_buffer_release(ib);
    // The copies are kept in a table looked up by the buffer's address. Its find and remove calls
    // go between lock and unlock, and the entry is removed so that a later buffer at the same
    // address does not meet it.
    vqd::gs_index_copy_lock();
    vqd::gs_index_copy_remove(ib);
    vqd::gs_index_copy_unlock();
}

// A quad draw right after a list draw of the same index buffer still finds the buffer's copy to expand.
TEST_F(VbDraw, AnIndexedQuadDrawAfterAListDrawOfTheSameBufferIsExpanded) {
    vqd::gs_set_immediate_execution(1);
    vqd::cgs_vertex_buffer* vb = make_vb(8);
    vqd::cgs_index_buffer* ib = vqd::gs_create_index_buffer(8);
    ASSERT_NE(ib, nullptr);
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(vqd::gs_ib_update(ib, quads, 0, 0));
    // Kind 4 is the triangle list. It leaves this index buffer as the last one used, so the quad
    // draw does not come with a change of buffer.
    vqd::gs_draw_indexed_vb_kind(4, vb, ib, 6, 0, 0);
    const auto drawn = named(calls([&] { vqd::gs_draw_indexed_vb_kind(vqd::kPrimitiveQuads, vb, ib, 8, 0, 0); }),
                             "draw_indexed");
    ASSERT_EQ(drawn.size(), 1u);
    // All 8 source indices are 2 quads, which expand to 12 indices.
    EXPECT_EQ(drawn[0].count, 12u);
    vqd::cgs_index_buffer_release(ib);
    vqd::gs_index_copy_lock();
    vqd::gs_index_copy_remove(ib);
    vqd::gs_index_copy_unlock();
}

// Updating one vertex of four must leave the other three as they were on the device, whatever the
// frame memory used for the transfer held before.
TEST_F(VbDraw, APartialUpdateKeepsTheRestOfTheBuffer) {
    vqd::gs_set_immediate_execution(1);
    std::vector<float> first(4 * 4, 1.0f);
    vqd::cgs_vertex_buffer* vb = make_vb(4, 0, first.data());
    ASSERT_NE(vb, nullptr);
    // Frame memory behind the next block holds something else.
    auto* junk = static_cast<uint8_t*>(vqd::gs_frame_alloc(4096));
    ASSERT_NE(junk, nullptr);
    std::memset(junk, 0xEE, 4096);
    // Moving the cursor back makes the next frame allocation land on the 0xEE bytes. An update
    // that sent more than its own vertex would carry them into the buffer.
    c_->data_cursor = junk;
    const float two[4] = {2, 2, 2, 2};
    // Format 0 stands for the buffer's own format, followed by a count of 1 and a start of 1, so
    // bytes 16 to 31 change.
    ASSERT_EQ(vqd::gs_vb_update(vb, two, 0, 1, 1), 0);
    std::vector<uint8_t> bytes = gs_test::read_buffer(vb->inner.buffer);
    ASSERT_GE(bytes.size(), 64u);
    std::vector<float> got(16);
    std::memcpy(got.data(), bytes.data(), 64);
    // Vertex 1 is floats 4 to 7; the rest must still be 1.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], i >= 4 && i < 8 ? 2.0f : 1.0f) << i;
    // Refusals: another format, a range past the buffer.
    EXPECT_EQ(vqd::gs_vb_update(vb, two, 0x123, 1, 0), vqd::kGsFail);
    // 2 vertices from vertex 3 would end at 5, past the buffer's 4.
    EXPECT_EQ(vqd::gs_vb_update(vb, two, 0, 2, 3), vqd::kGsFail);
    // A whole refill through begin and end.
    auto* block = static_cast<float*>(vqd::gs_vb_update_begin(vb));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i) block[i] = float(i);
    vqd::gs_vb_update_end(vb);
    bytes = gs_test::read_buffer(vb->inner.buffer);
    std::memcpy(got.data(), bytes.data(), 64);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], float(i)) << i;
}

// Vertices given in another format reach the buffer converted into the buffer's own.
TEST_F(VbDraw, AnUpdateInAnotherFormatIsConvertedIntoTheBuffersFormat) {
    vqd::gs_set_immediate_execution(1);
    constexpr uint64_t kPositions = 3;  // three floats
    // The source format adds one normal to the position, so its vertices are wider than the 12
    // bytes of the target.
    const uint64_t with_normal = kPositions | vqd::kVfNormal | 1ull << vqd::kVfSetCountShift;
    const uint32_t stride = vqd::vertex_format_stride(with_normal);
    ASSERT_GT(stride, 12u);
    std::vector<uint8_t> source(2 * stride, 0);
    const float positions[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // Positions are set at the source stride and the normals stay zero. A plain byte copy would
    // put those zeros where the second position belongs.
    for (int v = 0; v < 2; ++v) std::memcpy(source.data() + v * stride, positions[v], 12);
    vqd::cgs_vertex_buffer* vb = vqd::cgs_vertex_buffer_create(kPositions, 2, vqd::kGsVertexBufferCreationFlags, 0, nullptr);
    ASSERT_NE(vb, nullptr);
    vbs_.push_back(vb);
    ASSERT_EQ(vqd::gs_vb_update(vb, source.data(), with_normal, 2, 0), 0);
    const std::vector<uint8_t> bytes = gs_test::read_buffer(vb->inner.buffer);
    // The target holds two tightly packed positions, 24 bytes in all.
    ASSERT_GE(bytes.size(), sizeof positions);
    EXPECT_EQ(std::memcmp(bytes.data(), positions, sizeof positions), 0);
    // No pending block is left behind: a later end records nothing.
    const uint8_t* before = c_->cursor;
    vqd::gs_vb_update_end(vb);
    EXPECT_EQ(c_->cursor, before);
}

// An end call without a begin has no pending block and must not record an upload. The same holds
// for vertex and index buffers.
TEST_F(VbDraw, EndingAnUpdateThatWasNeverBegunRecordsNothing) {
    vqd::cgs_vertex_buffer* vb = make_vb(4);
    vqd::cgs_index_buffer* ib = vqd::gs_create_index_buffer(18);
    const uint8_t* from = c_->cursor;
    vqd::gs_vb_update_end(vb);
    vqd::gs_ib_update_end(ib);
    EXPECT_EQ(c_->cursor, from);
    // An index buffer of 36 bytes takes 64 bytes of frame memory.
    const uint8_t* data = c_->data_cursor;
    ASSERT_NE(vqd::gs_ib_update_begin(ib), nullptr);
    EXPECT_EQ(c_->data_cursor - data, 64);
    vqd::gs_ib_update_end(ib);
    // A single packet since the start proves that the two unmatched end calls above added none.
    EXPECT_EQ(kinds_since(from), (std::vector<uint32_t>{vqd::kPacketIbUpdate}));
    vqd::cgs_index_buffer_release(ib);
}

// An upload with a base adds it to the indices and also refreshes the CPU copy that quad expansion
// reads.
TEST_F(VbDraw, IndexUploadsAddTheirBaseAndRefreshTheCopyInOrder) {
    vqd::gs_set_immediate_execution(1);
    vqd::cgs_index_buffer* ib = vqd::gs_create_index_buffer(4);
    const uint16_t in[4] = {0, 1, 0xFFFF, 2};
    ASSERT_TRUE(vqd::gs_ib_update_offset(ib, in, 4, 0, 100));
    vqd::gs_index_copy_lock();
    const auto* copy = static_cast<const uint16_t*>(vqd::gs_index_copy_find(ib));
    vqd::gs_index_copy_unlock();
    ASSERT_NE(copy, nullptr);
    // 0xFFFF is the value that cuts a strip, so it passes unchanged while 0, 1 and 2 become 100,
    // 101 and 102.
    EXPECT_EQ(std::vector<uint16_t>(copy, copy + 4), (std::vector<uint16_t>{100, 101, 0xFFFF, 102}));
    // Two uploads recorded in one list run in order; the copy ends with the second.
    vqd::gs_set_immediate_execution(0);
    const uint16_t a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2};
    ASSERT_TRUE(vqd::gs_ib_update(ib, a, 0, 0));
    ASSERT_TRUE(vqd::gs_ib_update(ib, b, 0, 0));
    // Both uploads are still only recorded at this point. The flush runs them in the order of
    // recording, so the second one wins in the copy and in the device buffer.
    vqd::gs_flush_immediate(1);
    // The pointer found earlier is read again, so the uploads have to refresh the copy in place.
    EXPECT_EQ(std::vector<uint16_t>(copy, copy + 4), (std::vector<uint16_t>{2, 2, 2, 2}));
    EXPECT_EQ(gs_test::read_buffer(ib->inner.buffer)[0], 2);
    // 2 indices from index 3 would end at 5, past the buffer's 4.
    EXPECT_FALSE(vqd::gs_ib_update(ib, a, 2, 3));  // past the buffer
    vqd::cgs_index_buffer_release(ib);
    vqd::gs_index_copy_lock();
    vqd::gs_index_copy_remove(ib);
    vqd::gs_index_copy_unlock();
}

TEST_F(VbDraw, IndexUploadsOnSeveralExecutingThreadsKeepEveryCopyWhole) {
    // Each deferred state object uploads into buffers of its own while a reader checks copies, as the
    // deferred threads and the render thread do within one frame.
    constexpr uint32_t kThreads = 4, kBuffers = 3, kIndices = 64, kRounds = 200;
    // Each buffer gets two source blocks filled with a single value, b * 2 and b * 2 + 1. A copy
    // is whole when its 64 indices are all equal, and a mixture means that the reader saw it half
    // written.
    std::vector<vqd::cgs_index_buffer*> buffers;
    std::vector<vqd::cpacket_cmd_ib_update> packets(kThreads * kBuffers * 2);
    for (uint32_t b = 0; b < kThreads * kBuffers; ++b) {
        buffers.push_back(vqd::gs_create_index_buffer(kIndices));
        ASSERT_NE(buffers.back(), nullptr);
        for (uint32_t v = 0; v < 2; ++v) {
            auto* data = static_cast<uint16_t*>(vqd::gs_frame_alloc(kIndices * 2));
            ASSERT_NE(data, nullptr);
            for (uint32_t i = 0; i < kIndices; ++i) data[i] = uint16_t(b * 2 + v);
            vqd::cpacket_cmd_ib_update& p = packets[b * 2 + v];
            p.index_buffer = buffers.back();
            // Packets name their data by offset into frame memory, so the blocks have to stay in
            // place until the writers are done.
            p.data_offset = vqd::gs_frame_offset(data);
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            for (vqd::cgs_index_buffer* ib : buffers) {
                // The lock is held over the whole comparison, not just the lookup, because a
                // writer may refresh the copy as soon as it is released.
                vqd::gs_index_copy_lock();
                if (const auto* copy = static_cast<const uint16_t*>(vqd::gs_index_copy_find(ib)))
                    for (uint32_t i = 1; i < kIndices; ++i)
                        if (copy[i] != copy[0]) torn.fetch_add(1);
                vqd::gs_index_copy_unlock();
            }
        }
    });
    std::vector<std::thread> writers;
    for (uint32_t t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            // Every thread has its own deferred context and its own three buffers, so the table of
            // copies is what they share.
            vqd::cgs_device_context* dc = vqd::g_render.deferred_contexts[t];
            // Each writer records into its deferred context, as its deferred thread would.
            vqd::gs_deferred_context_begin(t);
            for (uint32_t r = 0; r < kRounds; ++r)
                for (uint32_t b = t * kBuffers; b < (t + 1) * kBuffers; ++b)
                    vqd::gs_execute_ib_update(dc, &packets[b * 2 + (r & 1)].header);
            vqd::gs_deferred_context_end(t);
        });
    // The reader is stopped only after the writers have finished, so it keeps checking for as long
    // as copies can change.
    for (std::thread& w : writers) w.join();
    stop.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0u);
    for (uint32_t b = 0; b < buffers.size(); ++b) {
        vqd::gs_index_copy_lock();
        const auto* copy = static_cast<const uint16_t*>(vqd::gs_index_copy_find(buffers[b]));
        ASSERT_NE(copy, nullptr);
        // The last round is 199, an odd number, which selects block 1.
        EXPECT_EQ(copy[kIndices - 1], uint16_t(b * 2 + 1)) << b;  // the last round wrote the second block
        vqd::gs_index_copy_remove(buffers[b]);
        vqd::gs_index_copy_unlock();
        vqd::cgs_index_buffer_release(buffers[b]);
    }
}

// The query's begin and end are packets in the same list as the draws, so on the device they
// enclose exactly what was recorded between them.
TEST_F(VbDraw, OcclusionPacketsBracketTheDrawsBetweenThem) {
    vqd::gs_set_immediate_execution(1);
    vqd::occlusion_query_holder* h = vqd::gs_create_occlusion_query();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->query, nullptr);
    const uint32_t before = h->query->current;
    vqd::cgs_vertex_buffer* vb = make_vb(3);
    // From here on the calls are only recorded, and they run together in the flush below.
    vqd::gs_set_immediate_execution(0);
    vqd::gs_occlusion_begin(h);
    vqd::gs_draw_vb_triangles(vb, 3, 0);
    vqd::gs_occlusion_end(h);
    std::vector<std::string> names;
    for (const auto& c : calls([&] { vqd::gs_flush_immediate(1); }))
        if (c.name == "begin" || c.name == "end" || c.name == "draw") names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"begin", "draw", "end"}));
    // A query moves through a ring of eight slots, so slot 7 is followed by 0.
    EXPECT_EQ(h->query->current, (before + 1) & 7);
    // Destroying takes the query away but leaves the holder, which the test then frees through the
    // allocator.
    vqd::gs_destroy_occlusion_query(h);
    EXPECT_EQ(h->query, nullptr);
    vqd::g_gs_context->current_allocator->free(h);
}

// A query given back is kept through the frame that may still use it; the frame's releases then destroy
// its ring (it leaves the polled list) and free the ring and the holder.
TEST_F(VbDraw, AReleasedQueryGoesWithItsRingOnceItsFrameHasRun) {
    // Passes requests on to the real allocator and keeps the addresses that are still allocated.
    // Blocks older than the swap are not in the set, and freeing them simply goes through.
    struct Tracking : vqd::isl_allocator {
        vqd::isl_allocator* inner = nullptr;
        std::set<void*> live;
        void* allocate(size_t size, uint32_t alignment) override {
            void* p = inner->allocate(size, alignment);
            if (p != nullptr) live.insert(p);
            return p;
        }
        void free(void* block) override {
            live.erase(block);
            inner->free(block);
        }
    } tracking;
    tracking.inner = vqd::g_gs_context->current_allocator;
    // The swap comes before the query is created, so that its holder and its ring are both
    // tracked.
    vqd::g_gs_context->current_allocator = &tracking;
    const uint32_t rings = vqd::g_gs_context->occlusion_ring_count;
    vqd::occlusion_query_holder* h = vqd::gs_create_occlusion_query();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->query, nullptr);
    void* ring = h->query;
    EXPECT_EQ(vqd::g_gs_context->occlusion_ring_count, rings + 1);
    vqd::cgs_vertex_buffer* vb = make_vb(3);
    vqd::gs_occlusion_begin(h);
    vqd::gs_draw_vb_triangles(vb, 3, 0);
    vqd::gs_occlusion_end(h);
    // The recorded begin and end still refer to the query, so the release may only take effect
    // after the frame has run.
    vqd::occlusion_query_release(h);
    // Still there while the frame is being recorded.
    EXPECT_EQ(tracking.live.count(h), 1u);
    EXPECT_EQ(vqd::g_gs_context->occlusion_ring_count, rings + 1);
    vqd::gs_flip();
    // The two addresses serve only as keys now, as the memory behind them is gone.
    EXPECT_EQ(tracking.live.count(h), 0u);
    EXPECT_EQ(tracking.live.count(ring), 0u);
    EXPECT_EQ(vqd::g_gs_context->occlusion_ring_count, rings);
    // The tracker lives on this function's stack, so the real allocator has to be back before the
    // function returns.
    vqd::g_gs_context->current_allocator = tracking.inner;
}

// A debug shape is recorded with the colour of the moment and with a copy of the matrices in frame
// memory, so later changes do not reach it.
TEST_F(VbDraw, DebugShapesCarryTheDrawColourAndTheirFixedFunctionState) {
    // Setting a colour returns the previous one, here the grey that a fresh context starts with.
    EXPECT_EQ(vqd::gs_set_draw_color(0xFF00FF00u), 0xFFA0A0A0u);
    const float sphere[4] = {0, 0, 0, 1};
    vqd::cpacket_primitive_draw* first = vqd::gs_draw_debug_sphere(sphere);
    ASSERT_NE(first, nullptr);
    vqd::gs_set_draw_color(0x80FF0000u);
    vqd::cpacket_primitive_draw* second = vqd::gs_draw_debug_sphere(sphere);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->color, 0xFF00FF00u);
    EXPECT_EQ(second->color, 0x80FF0000u);
    // A new colour alone is not a state change: it travels in the packet's own field and leaves
    // the mask at 0.
    EXPECT_EQ(second->base.header.state_mask, 0u);
    EXPECT_EQ(vqd::gs_packet_kind_of(&first->base.header), uint32_t{vqd::kPacketDebugShapeFirst} + uint32_t{vqd::kShapeSphere});
    // The data block: view, projection, identity transform, the parameters.
    const uint8_t* block = vqd::gs_frame_span(second->data_offset, 208);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, &c_->transform.view, 64), 0);
    float transform[16];
    std::memcpy(transform, block + 128, 64);
    EXPECT_EQ(transform[0], 1.0f);
    EXPECT_EQ(transform[12], 0.0f);
    EXPECT_EQ(std::memcmp(block + 192, sphere, 16), 0);
    // A blend change travels with the next shape; the next ordinary draw sends its shaders again.
    c_->blend_key ^= 0x1;
    c_->dirty |= uint64_t{1} << vqd::kDirtyBlend;
    const float segment[12] = {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    vqd::cpacket_primitive_draw* third = vqd::gs_draw_debug_segment(segment);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->base.header.state_mask, 0x2u);
    // Taken before the draw, the cursor is the address at which the draw's packet will start.
    auto* next = reinterpret_cast<vqd::cpacket_draw_vb*>(c_->cursor);
    vqd::gs_draw_vb_triangles(make_vb(3), 3, 0);
    // A shape runs with shaders of its own, so the draw after it must carry both shader bits
    // although its caller changed nothing.
    EXPECT_EQ(next->base.header.state_mask & 0x30, 0x30u);
}

TEST_F(VbDraw, EveryShapeRecordsItsParametersWithTheIdentityOrTheGivenTransform) {
    using shape_fn = vqd::cpacket_primitive_draw* (*)(const void*);
    using transformed_fn = vqd::cpacket_primitive_draw* (*)(const void*, const float*);
    // The parameters start at byte 192, behind three matrices, and the block is a multiple of 64
    // bytes long. 192 + 48 = 240 becomes 256, and the quadrangle's 192 + 80 = 272 becomes 320.
    struct Case {
        const char* what;
        shape_fn plain;
        transformed_fn transformed;
        uint32_t parameter_bytes;
        uint32_t block_bytes;
    };
    static const transformed_fn kSphereTransformed = [](const void* p, const float* m) {
        return vqd::gs_draw_debug_sphere_transformed(m, p);  // the sphere takes the matrix first
    };
    const Case kCases[] = {
        {"aabox", vqd::gs_draw_debug_aabox, vqd::gs_draw_debug_aabox_transformed, 32, 256},
        {"capsule", vqd::gs_draw_debug_capsule, vqd::gs_draw_debug_capsule_transformed, 48, 256},
        {"orbox", vqd::gs_draw_debug_orbox, vqd::gs_draw_debug_orbox_transformed, 48, 256},
        {"quadrangle", vqd::gs_draw_debug_quadrangle, vqd::gs_draw_debug_quadrangle_transformed, 80, 320},
        {"segment", vqd::gs_draw_debug_segment, vqd::gs_draw_debug_segment_transformed, 48, 256},
        {"sphere", vqd::gs_draw_debug_sphere, kSphereTransformed, 16, 256},
        {"triangle", vqd::gs_draw_debug_triangle, vqd::gs_draw_debug_triangle_transformed, 64, 256},
    };
    float parameters[20];
    // The values 1 to 20 are all different, so a parameter copied to the wrong place shows. 20
    // floats are the 80 bytes that the largest shape takes.
    for (int i = 0; i < 20; ++i) parameters[i] = float(i + 1);
    // A quarter turn about z with a translation. It is not symmetric, so a transposed copy would
    // not compare equal.
    const float moved[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_draw_color(0x11223344u);
    for (const Case& k : kCases) {
        for (const bool given : {false, true}) {
            vqd::cpacket_primitive_draw* p = given ? k.transformed(parameters, moved) : k.plain(parameters);
            ASSERT_NE(p, nullptr) << k.what;
            EXPECT_EQ(p->color, 0x11223344u) << k.what;
            const uint8_t* block = vqd::gs_frame_span(p->data_offset, k.block_bytes);
            ASSERT_NE(block, nullptr) << k.what;
            EXPECT_EQ(std::memcmp(block, &c_->transform.view, 64), 0) << k.what;
            EXPECT_EQ(std::memcmp(block + 64, &c_->transform.projection, 64), 0) << k.what;
            // The plain form has to write a full identity matrix, as the block has the same layout
            // in both forms.
            EXPECT_EQ(std::memcmp(block + 128, given ? moved : identity, 64), 0) << k.what << " " << given;
            EXPECT_EQ(std::memcmp(block + 192, parameters, k.parameter_bytes), 0) << k.what;
            // The next ordinary draw sends its shaders, format and vertex buffer again.
            EXPECT_EQ(c_->dirty & 0xF0, 0xF0u) << k.what;
        }
    }
}

TEST_F(VbDraw, ExecutedShapesReachTheShapeDrawers) {
    vqd::gs_set_immediate_execution(1);
    const float sphere[4] = {0, 0, 0, 1};
    const float box[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const uint32_t corrupt = vqd::gs_corrupt_packet_count();
    // Errors from earlier calls are dropped, so the check at the end sees those of the two shapes
    // alone.
    plat::gpu::control().clear_errors();
    const auto all = calls([&] {
        vqd::gs_draw_debug_sphere(sphere);
        vqd::gs_draw_debug_aabox(box);
    });
    // The two shapes take different paths: the sphere arrives as an instanced draw, the box as a
    // plain one.
    EXPECT_EQ(named(all, "draw_instanced").size(), 1u);
    EXPECT_EQ(named(all, "draw").size(), 1u);
    EXPECT_EQ(vqd::gs_corrupt_packet_count(), corrupt);
    EXPECT_EQ(device_errors(), "");
}


// An executed shape loads the draw colour it was recorded with into the colour rows, alpha first, then an
// empty row, then the colour's first three bytes, and the camera and world matrices it was recorded with.
TEST_F(VbDraw, ExecutedShapesLoadTheirColourCameraAndWorld) {
    vqd::gs_set_immediate_execution(1);
    ASSERT_NE(dc_->constant_bank, nullptr);
    // The three matrices differ from each other and from the identity, so a mix-up or a matrix
    // that was never loaded shows in the comparisons below.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const float projection[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0.5f, 1, 0, 0, -0.25f, 0};
    const float world[16] = {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    const float sphere[4] = {0, 0, 0, 1};
    const float box[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    struct shape_case {
        const char* name;
        uint32_t colour;
        void (*draw)(const float* parameters, const float* world);
        const float* parameters;
    };
    const shape_case cases[] = {
        {"sphere", 0x80402010u,
         [](const float* p, const float* m) { vqd::gs_draw_debug_sphere_transformed(m, p); }, sphere},
        {"box", 0xFF0000FFu, [](const float* p, const float* m) { vqd::gs_draw_debug_aabox_transformed(p, m); },
         box},
    };
    for (const shape_case& k : cases) {
        SCOPED_TRACE(k.name);
        vqd::gs_set_view_matrix(view);
        vqd::gs_set_projection_matrix(projection);
        vqd::gs_set_draw_color(k.colour);
        k.draw(k.parameters, world);
        // Splits the colour into bytes from the lowest up. For 0x80402010 these are 16, 32, 64
        // and, as alpha, 128, each divided by 255.
        const float b[4] = {float(k.colour & 0xFF) / 255.0f, float((k.colour >> 8) & 0xFF) / 255.0f,
                            float((k.colour >> 16) & 0xFF) / 255.0f, float(k.colour >> 24) / 255.0f};
        // Alpha goes to the last column of the first row, and the three lower bytes to the first
        // columns of the third.
        const float want[12] = {0, 0, 0, b[3], 0, 0, 0, 0, b[0], b[1], b[2], 0};
        float rows[12];
        std::memcpy(rows, dc_->constant_bank->data + size_t(vqd::gs_bank_key_row(vqd::kBankKeyColour)) * 16,
                    sizeof rows);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(rows[i], want[i]) << "row " << i / 4 << " column " << i % 4;
        EXPECT_EQ(std::memcmp(dc_->constant_bank->view, view, 64), 0);
        EXPECT_EQ(std::memcmp(dc_->constant_bank->projection, projection, 64), 0);
        EXPECT_EQ(std::memcmp(dc_->constant_bank->world, world, 64), 0);
    }
}


// Executed spheres and capsules draw from the graphics context's shared level-0 buffers, bound to stream 0
// with their vertex size.
TEST_F(VbDraw, ExecutedSpheresAndCapsulesBindTheSharedBufferOfTheirShape) {
    vqd::gs_set_immediate_execution(1);
    // Refers to the context's live state, so it shows the current bindings in each round of the
    // loop.
    const auto& bound = *ctx_->state().bound;
    struct Case {
        const char* what;
        vqd::cpacket_primitive_draw* (*draw)(const void*);
        uint32_t shape;  // row of the shared vertex buffers
        uint32_t stride;
    };
    // The sphere comes a second time after the capsule to show that its buffer and stride are
    // bound again and not left at the capsule's 16 bytes.
    const Case kCases[] = {
        {"sphere", vqd::gs_draw_debug_sphere, 0, 12},
        {"capsule", vqd::gs_draw_debug_capsule, 1, 16},
        {"sphere after capsule", vqd::gs_draw_debug_sphere, 0, 12},
    };
    // 12 floats cover the capsule's 48 bytes of parameters, and the sphere reads the first four as
    // a unit sphere at the origin.
    const float parameters[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    for (const Case& k : kCases) {
        plat::gpu::control().clear_errors();
        // The inner ASSERT leaves only the lambda; the outer one then ends the test if no draw was
        // logged.
        ASSERT_EQ(named(calls([&] { ASSERT_NE(k.draw(parameters), nullptr); }), "draw_instanced").size(), 1u)
            << k.what;
        auto* shared = static_cast<vqd::cgs_buffer*>(vqd::g_gs_context->shared_vertex_buffers[k.shape][0]);
        ASSERT_NE(shared, nullptr) << k.what;
        EXPECT_EQ(bound.vb[0].get(), shared->buffer) << k.what;
        EXPECT_EQ(bound.vb_stride[0], k.stride) << k.what;
        // Every vertex the shape's stage reads lies in the shared buffer and in its record.
        EXPECT_EQ(device_errors(), "") << k.what;
    }
}

// A wireframe box tells its line effect which faces the raster key culls through bits 0 and 1 of the
// geometry stage's flag row; a solid box leaves the row alone.
TEST_F(VbDraw, WireframeShapesPutTheCullModeIntoTheGeometryFlags) {
    vqd::gs_set_immediate_execution(1);
    ASSERT_NE(dc_->constant_bank, nullptr);
    const float box[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    struct Case {
        const char* what;
        uint32_t fill, cull;  // raster key bits 0-1 and 2-3
        uint32_t want;        // flag bits 0-1 after the draw
    };
    // Culling back faces sets bit 0, culling front faces sets bit 1, and no culling clears both.
    const Case kCases[] = {
        {"wireframe, back faces culled", 2, 3, 1},
        {"wireframe, front faces culled", 2, 2, 2},
        {"wireframe, nothing culled", 2, 1, 0},
        {"solid", 3, 3, 0},
    };
    for (const Case& k : kCases) {
        // Start from the opposite bits so that a row never written shows.
        uint32_t start[4] = {k.want ^ 3u, 0, 0, 0};
        std::memcpy(vqd::gs_bank_slot_address(dc_->constant_bank, vqd::kBankKeyGeometryFlags << 16), start, 16);
        // Replaces only the low four bits of the raster key. Fill 2 with cull 3 gives 2 + 12 = 14.
        c_->raster_key = (c_->raster_key & ~uint64_t{0xF}) | k.fill | k.cull << 2;
        // Without its dirty bit the new raster key would not travel with the shape.
        c_->dirty |= 1;
        vqd::gs_draw_debug_aabox(box);
        uint32_t word;
        std::memcpy(&word, vqd::gs_bank_slot_address(dc_->constant_bank, vqd::kBankKeyGeometryFlags << 16), 4);
        // Only bits 0 and 1 are compared, so other flags in the word do not matter here.
        EXPECT_EQ(word & 3, k.fill == 2 ? k.want : (k.want ^ 3u)) << k.what;
    }
}

}  // namespace
