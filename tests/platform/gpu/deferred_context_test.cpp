/*
 * Records calls on a deferred context, turns them into command lists and plays those on the
 * immediate context, checking what happens at each stage. Recording reports little: a bad copy or
 * an incomplete draw is accepted there and judged when the list is executed. A list starts from
 * empty state unless the previous finish kept it, and it does not see the immediate context's
 * bindings. Results are read back through the immediate context, its counters and its call log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu/control.h"
#include "tests/platform/gpu/gpu_test_fixture.h"
#include "tests/support/gpu_container.h"

namespace {

using namespace plat::gpu;

class DeferredContextTest : public zelk_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        ASSERT_EQ(dev->create_deferred_context(0, &def), ok);
    }
    void TearDown() override {
        def->release();
        GpuTest::TearDown();
    }
    // Copies b into a staging buffer that the CPU can read, since b itself may not be mappable.
    // The size should be that of b, because copy_resource takes whole resources. The bytes are
    // copied out before unmap, as the mapped pointer is not to be used afterwards.
    std::vector<uint8_t> ReadBuffer(buffer* b, uint32_t size) {
        buffer* st = MakeBuffer(size, 0, usage::staging, cpu_access::read);
        ctx->copy_resource(st, b);
        mapped_subresource m;
        EXPECT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
        std::vector<uint8_t> out(static_cast<const uint8_t*>(m.data), static_cast<const uint8_t*>(m.data) + size);
        ctx->unmap(st, 0);
        st->release();
        return out;
    }
    context* def = nullptr;
};

TEST_F(DeferredContextTest, RecordingRunsOnTheImmediateContextWhenExecuted) {
    buffer* target = MakeBuffer(64, bind::vertex_buffer);
    buffer* ring = MakeBuffer(64, bind::vertex_buffer, usage::dynamic, cpu_access::write);
    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    box b;
    // In a buffer the box counts bytes along x, so this writes the eight values to bytes 8 to 15;
    // bottom and back of 1 keep the box from being empty.
    b.left = 8, b.right = 16, b.bottom = 1, b.back = 1;
    def->update_subresource(target, 0, &b, eight, 0, 0);

    // Discard, then two no-overwrite appends: each unmap records what changed.
    mapped_subresource m;
    ASSERT_EQ(def->map(ring, 0, map_type::write_discard, 0, &m), ok);
    std::memset(m.data, 0xAA, 16);
    def->unmap(ring, 0);
    ASSERT_EQ(def->map(ring, 0, map_type::write_no_overwrite, 0, &m), ok);
    EXPECT_EQ(static_cast<uint8_t*>(m.data)[0], 0xAA);  // the list's own earlier writes are visible
    std::memset(static_cast<uint8_t*>(m.data) + 16, 0xBB, 16);
    def->unmap(ring, 0);
    // Copying 64 bytes to offset 32 would need 96, but the call is still recorded without an
    // error, as the count checked further down shows.
    def->copy_subresource_region(target, 0, 32, 0, 0, ring, 0, nullptr);  // whole 64 bytes do not fit at 32
    box first16;
    // The box takes bytes 0 to 31, both the 0xAA and the 0xBB part, so they land at 32 to 47 and
    // 48 to 63 of the target.
    first16.left = 0, first16.right = 32, first16.bottom = 1, first16.back = 1;
    def->copy_subresource_region(target, 0, 32, 0, 0, ring, 0, &first16);

    // Nothing has happened yet.
    EXPECT_EQ(ReadBuffer(target, 64)[8], 0);
    // Proves that the oversized copy was not judged while recording.
    EXPECT_EQ(control().error_count(), 0u);

    command_list* list = nullptr;
    ASSERT_EQ(def->finish_command_list(false, &list), ok);
    EXPECT_GT(list->command_count(), 0u);
    ctx->execute_command_list(list, false);
    const std::vector<uint8_t> got = ReadBuffer(target, 64);
    EXPECT_EQ(got[8], 1);
    EXPECT_EQ(got[15], 8);
    EXPECT_EQ(got[32], 0xAA);
    EXPECT_EQ(got[48], 0xBB);
    EXPECT_EQ(got[63], 0xBB);
    EXPECT_TRUE(control().has_error("region outside"));  // the oversized copy, checked when it ran
    EXPECT_EQ(ctx->counters().command_lists_executed, 1u);

    // A list runs once.
    control().clear_errors();
    ctx->execute_command_list(list, false);
    EXPECT_TRUE(control().has_error("second time"));
    list->release();
    ring->release();
    target->release();
}

TEST_F(DeferredContextTest, DrawsAreValidatedWithTheListsOwnState) {
    const uint8_t vs_bytes[] = {0xDE, 0xAD};
    shader* vs = nullptr;
    ASSERT_EQ(dev->create_vertex_shader(vs_bytes, sizeof vs_bytes, &vs), ok);
    // The immediate context has a complete state; the list does not inherit it.
    ctx->set_shader(shader_stage::vertex, vs);
    ctx->ia_set_primitive_topology(primitive_topology::triangle_list);
    // Counted on the deferred context although no shader was recorded there, because validation
    // waits for execution.
    def->draw(3, 0);
    EXPECT_EQ(def->counters().draws, 1u);  // recorded
    command_list* list = nullptr;
    ASSERT_EQ(def->finish_command_list(false, &list), ok);
    // Passing true asks for the immediate context's own state to be put back after the list has
    // run.
    ctx->execute_command_list(list, true);
    EXPECT_TRUE(control().has_error("no vertex shader bound"));
    EXPECT_EQ(ctx->counters().rejected_draws, 1u);
    // Restored afterwards, as asked.
    ctx->draw(3, 0);
    EXPECT_TRUE(control().has_error("no input layout"));  // the vertex stage is back; its inputs are unknown
    list->release();
    ctx->clear_state();
    vs->release();
}

TEST_F(DeferredContextTest, KeptStateCarriesIntoTheNextList) {
    zelk_test::GpuContainerSpec spec;  // a vertex stage that needs no input assembler
    spec.outputs = {{"SV_Position", 0, 0, 1}};
    const std::vector<uint8_t> bytes = zelk_test::BuildGpuContainer(spec);
    shader* vs = nullptr;
    ASSERT_EQ(dev->create_vertex_shader(bytes.data(), bytes.size(), &vs), ok);
    def->set_shader(shader_stage::vertex, vs);
    def->ia_set_primitive_topology(primitive_topology::triangle_strip);
    command_list* a = nullptr;
    command_list* b = nullptr;
    command_list* c = nullptr;
    // Passing true keeps the shader and topology on the deferred context, so the next list begins
    // with them. The list a itself is never executed.
    ASSERT_EQ(def->finish_command_list(true, &a), ok);
    def->draw(4, 0);
    // Passing false drops the state, which is why the same draw recorded for c fails.
    ASSERT_EQ(def->finish_command_list(false, &b), ok);
    def->draw(4, 0);
    ASSERT_EQ(def->finish_command_list(false, &c), ok);
    // b alone draws with the state that a ended with; c starts from nothing.
    ctx->enable_call_log(true);
    ctx->execute_command_list(b, false);
    EXPECT_EQ(ctx->counters().draws, 1u);
    // Only one entry precedes the draw, so the inherited shader and topology are not replayed as
    // separate logged calls, which would make the log longer.
    ASSERT_EQ(ctx->call_log_size(), 2u);
    EXPECT_STREQ(ctx->call_log_entry(1), "draw");
    EXPECT_EQ(control().error_count(), 0u);
    ctx->execute_command_list(c, false);
    EXPECT_TRUE(control().has_error("no vertex shader bound"));
    for (object* o : std::initializer_list<object*>{a, b, c, vs}) o->release();
}

// Every kind of draw recorded in a list runs as the same call with the same arguments when the list plays.
TEST_F(DeferredContextTest, EachKindOfDrawPlaysAsRecorded) {
    struct Case {
        const char* name;
        void (*record)(context*);
        // The start instance is not among the four logged values, so the 8 and the 5 passed below
        // do not appear. Draws without indices log a base vertex of 0, and a base of -4 is logged
        // as its unsigned 32-bit pattern, 4294967292.
        uint32_t args[4];  // count, instances, first, base vertex as logged
    };
    const Case cases[] = {
        {"draw", [](context* c) { c->draw(7, 2); }, {7, 1, 2, 0}},
        {"draw_indexed", [](context* c) { c->draw_indexed(9, 3, -4); }, {9, 1, 3, static_cast<uint32_t>(-4)}},
        {"draw_instanced", [](context* c) { c->draw_instanced(5, 6, 1, 8); }, {5, 6, 1, 0}},
        {"draw_indexed_instanced", [](context* c) { c->draw_indexed_instanced(4, 3, 2, 1, 5); }, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        // No shader or other state is recorded, so the test relies on a draw being logged even
        // when validation then refuses it.
        c.record(def);
        command_list* list = nullptr;
        ASSERT_EQ(def->finish_command_list(false, &list), ok) << c.name;
        ctx->enable_call_log(true);
        ctx->clear_call_log();
        ctx->execute_command_list(list, false);
        // Starting at the log's size marks "not found", which the assertion after the loop
        // catches. The loop keeps the last entry whose name begins with "draw".
        size_t at = ctx->call_log_size();
        for (size_t i = 0; i < ctx->call_log_size(); ++i)
            if (std::string(ctx->call_log_entry(i)).rfind("draw", 0) == 0) at = i;
        ASSERT_LT(at, ctx->call_log_size()) << c.name;
        EXPECT_STREQ(ctx->call_log_entry(at), c.name);
        for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(ctx->call_log_arg(at, n), c.args[n]) << c.name << " argument " << n;
        ctx->enable_call_log(false);
        list->release();
    }
    ctx->clear_state();
}

TEST_F(DeferredContextTest, DeferredRulesAreEnforced) {
    buffer* dyn = MakeBuffer(32, bind::vertex_buffer, usage::dynamic, cpu_access::write);
    mapped_subresource m;
    // No-overwrite continues data the list has already written, so within a list it needs an
    // earlier write-discard of the same buffer.
    EXPECT_EQ(def->map(dyn, 0, map_type::write_no_overwrite, 0, &m), e_invalidarg);
    EXPECT_TRUE(control().has_error("before a write-discard"));
    ASSERT_EQ(def->map(dyn, 0, map_type::write_discard, 0, &m), ok);
    command_list* list = nullptr;
    // The failed finish leaves the recording usable: after the unmap, the same call succeeds.
    EXPECT_EQ(def->finish_command_list(false, &list), error_invalid_call);  // still mapped
    def->unmap(dyn, 0);
    ASSERT_EQ(def->finish_command_list(false, &list), ok);
    query_desc qd{query_type::event, 0};
    query* q = nullptr;
    ASSERT_EQ(dev->create_query(&qd, &q), ok);
    int32_t v = 0;
    // Query results can be read only on the immediate context, and finishing a list, tried next,
    // works only on a deferred one.
    EXPECT_EQ(def->get_data(q, &v, 4, 0), error_invalid_call);
    command_list* none = nullptr;
    EXPECT_EQ(ctx->finish_command_list(false, &none), error_invalid_call);
    q->release();
    list->release();
    dyn->release();

    device* single = nullptr;
    // A separate device is needed, as the flag is given at creation; with it set, asking for a
    // deferred context is refused.
    ASSERT_EQ(create_device(nullptr, driver_type::hardware, create_device_flag::singlethreaded, nullptr, 0, &single,
                            nullptr, nullptr),
              ok);
    context* d2 = nullptr;
    EXPECT_EQ(single->create_deferred_context(0, &d2), error_invalid_call);
    single->release();
}

}  // namespace
