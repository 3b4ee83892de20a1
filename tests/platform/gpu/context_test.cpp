/*
 * Checks what a context does with bound state when it draws, dispatches and answers queries, by
 * calling it and then reading its counters and the errors collected by control(). The fixture
 * builds one small pipeline, and BindAll puts it on the context. The table-driven tests start from
 * that state, change one thing, issue a call and compare the reported message with the expected
 * one. Errors, counters and bindings outlive a call, so loops clear them between cases unless the
 * test is about what carries over. Reference counts are watched through live_objects(), since
 * bindings keep objects alive too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gpu/control.h"
#include "tests/platform/gpu/gpu_test_fixture.h"
#include "tests/support/gpu_container.h"

namespace {

using namespace plat::gpu;

// A bound pipeline that draws: position-only vertex stage, layout, 4 vertices, 6 indices, a target.
class ContextTest : public zelk_test::GpuTest {
protected:
    // Each creation is asserted because later steps use its result: the input layout, for
    // instance, is checked against vs_bytes, so the vertex container has to be built first.
    void SetUp() override {
        GpuTest::SetUp();
        zelk_test::GpuContainerSpec spec;
        spec.inputs = {{"POSITION", 0, 0}};
        spec.outputs = {{"SV_Position", 0, 0, 1}};
        vs_bytes = zelk_test::BuildGpuContainer(spec);
        ASSERT_EQ(dev->create_vertex_shader(vs_bytes.data(), vs_bytes.size(), &vs), ok);
        // Four arbitrary bytes are enough for a pixel shader here, whereas the vertex stage needs
        // a real container because its declared POSITION input is matched against the layout.
        const uint8_t junk[] = {1, 2, 3, 4};
        ASSERT_EQ(dev->create_pixel_shader(junk, sizeof junk, &ps), ok);
        const input_element_desc el[] = {{"POSITION", 0, format::r32g32b32_float, 0, 0, 0, 0}};
        ASSERT_EQ(dev->create_input_layout(el, 1, vs_bytes.data(), vs_bytes.size(), &layout), ok);
        // Twelve floats make 4 vertices of 12 bytes, numbered 0 to 3. The range tests rely on that
        // limit.
        const float verts[12] = {};
        vb = MakeBuffer(sizeof verts, bind::vertex_buffer, usage::immutable, 0, verts);
        // The largest index is 3, the last vertex, so a full indexed draw with base 0 fits exactly
        // and a base of 1 already reaches past the end.
        const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
        ib = MakeBuffer(sizeof idx, bind::index_buffer, usage::immutable, 0, idx);
        // The texture gets both bind flags so that rtv and srv can name the same storage, which is
        // what the input-and-output tests need.
        target = MakeTexture(4, 4, format::r8g8b8a8_unorm, bind::render_target | bind::shader_resource);
        ASSERT_EQ(dev->create_render_target_view(target, nullptr, &rtv), ok);
        ASSERT_EQ(dev->create_shader_resource_view(target, nullptr, &srv), ok);
    }
    void TearDown() override {
        // Bindings hold references of their own, so the context is emptied first; otherwise the
        // releases below would leave bound objects alive.
        ctx->clear_state();
        // Views go before the texture they were made from. The null check covers a SetUp that
        // stopped at a failed assertion and left later pointers unset.
        for (object* o : std::initializer_list<object*>{srv, rtv, target, ib, vb, layout, ps, vs})
            if (o) o->release();
        GpuTest::TearDown();
    }
    // Makes seven state calls, a number that the call log test counts on. It leaves other slots
    // alone, so leftovers such as a resource bound at slot 3 stay until clear_state.
    void BindAll() {
        ctx->set_shader(shader_stage::vertex, vs);
        ctx->set_shader(shader_stage::pixel, ps);
        ctx->ia_set_input_layout(layout);
        const uint32_t stride = 12, offset = 0;
        ctx->ia_set_vertex_buffers(0, 1, &vb, &stride, &offset);
        ctx->ia_set_index_buffer(ib, format::r16_uint, 0);
        ctx->ia_set_primitive_topology(primitive_topology::triangle_list);
        ctx->om_set_render_targets(1, &rtv, nullptr);
    }

public:
    // These are public because table lambdas reach them through a ContextTest&, and C++ does not
    // let a derived test class use protected members through a reference to its base.
    std::vector<uint8_t> vs_bytes;
    shader* vs = nullptr;
    shader* ps = nullptr;
    input_layout* layout = nullptr;
    buffer* vb = nullptr;
    buffer* ib = nullptr;
    texture2d* target = nullptr;
    render_target_view* rtv = nullptr;
    shader_resource_view* srv = nullptr;
};

// The ranges touch the end of the buffers without passing it: 6 indices from 0, 4 vertices from 0,
// vertices 1 to 3 in the instanced draw, and indices 3 to 5 in the indexed instanced one.
TEST_F(ContextTest, CompleteStateDraws) {
    BindAll();
    ctx->draw_indexed(6, 0, 0);
    ctx->draw(4, 0);
    ctx->draw_instanced(3, 10, 1, 0);
    ctx->draw_indexed_instanced(3, 2, 3, 0, 0);
    EXPECT_EQ(control().error_count(), 0u);
    EXPECT_EQ(ctx->counters().draws, 4u);
    EXPECT_EQ(ctx->counters().rejected_draws, 0u);
}

TEST_F(ContextTest, DrawWithMissingOrBadStateIsReported) {
    struct Case {
        const char* name;
        // Applied after BindAll, so it introduces the only defect the draw can meet.
        std::function<void(ContextTest&)> spoil;
        std::function<void(context*)> draw;
        const char* message;
    };
    // The range cases miss by one: 5 vertices where 4 exist, 6 indices from position 1 where
    // position 6 would be the seventh, and base 1 turning index 3 into vertex 4. For the input and
    // output case, srv is put at pixel slot 3 while rtv, a view of the same texture, is the render
    // target.
    const Case cases[] = {
        {"no vertex shader", [](ContextTest& t) { t.ctx->set_shader(shader_stage::vertex, nullptr); },
         [](context* c) { c->draw(3, 0); }, "no vertex shader bound"},
        {"no layout", [](ContextTest& t) { t.ctx->ia_set_input_layout(nullptr); },
         [](context* c) { c->draw(3, 0); }, "no input layout bound"},
        {"no topology",
         [](ContextTest& t) { t.ctx->ia_set_primitive_topology(primitive_topology::undefined); },
         [](context* c) { c->draw(3, 0); }, "no primitive topology"},
        {"no vertex buffer",
         [](ContextTest& t) {
             // Unbinding takes an array holding a null entry, not a null array, hence the local
             // variable whose address is passed. Stride and offset may be null here as nothing is
             // bound.
             buffer* none = nullptr;
             t.ctx->ia_set_vertex_buffers(0, 1, &none, nullptr, nullptr);
         },
         [](context* c) { c->draw(3, 0); }, "no vertex buffer in slot 0"},
        {"vertices past the end", [](ContextTest&) {}, [](context* c) { c->draw(5, 0); },
         "vertex range outside the vertex buffer"},
        {"indices past the end", [](ContextTest&) {}, [](context* c) { c->draw_indexed(6, 1, 0); },
         "index range outside the index buffer"},
        {"base vertex past the end", [](ContextTest&) {}, [](context* c) { c->draw_indexed(6, 0, 1); },
         "vertex range outside the vertex buffer"},
        {"no index buffer", [](ContextTest& t) { t.ctx->ia_set_index_buffer(nullptr, format::unknown, 0); },
         [](context* c) { c->draw_indexed(3, 0, 0); }, "no index buffer bound"},
        {"input and output at once",
         [](ContextTest& t) { t.ctx->set_shader_resources(shader_stage::pixel, 3, 1, &t.srv); },
         [](context* c) { c->draw(3, 0); }, "bound as input"},
        {"patches without tessellation",
         [](ContextTest& t) { t.ctx->ia_set_primitive_topology(primitive_topology::control_point_patchlist_1); },
         [](context* c) { c->draw(3, 0); }, "patch topology"},
    };
    for (const Case& c : cases) {
        // Without this reset, a case would inherit the previous defect, for example the srv left
        // at slot 3, and its message could be an old one.
        ctx->clear_state();
        control().clear_errors();
        ctx->reset_counters();
        BindAll();
        c.spoil(*this);
        c.draw(ctx);
        EXPECT_TRUE(control().has_error(c.message)) << c.name;
        // A refused draw counts only as rejected, so both counters are checked to show that it was
        // neither performed nor counted twice.
        EXPECT_EQ(ctx->counters().draws, 0u) << c.name;
        EXPECT_EQ(ctx->counters().rejected_draws, 1u) << c.name;
    }
}

// The index count alone does not tell which vertices are read, so these cases depend on the
// smallest and largest index values, shifted by the base vertex.
TEST_F(ContextTest, IndexedDrawsAreCheckedAgainstTheVerticesTheirIndicesReach) {
    struct Case {
        const char* name;
        uint32_t vertices;  // in the vertex buffer, 12 bytes each
        bool wide;          // 32-bit indices
        std::vector<uint32_t> indices;
        int32_t base;
        const char* message;  // null: the draw goes through
    };
    // With 4 vertices the valid results are 0 to 3, so index 4 fails. With 65536 vertices, index
    // 65535 is the last valid one and base 1 moves it to 65536, just outside. For {2, 0, 1} and
    // base -1, index 0 becomes -1, while {1, 2, 3} becomes 0 to 2 and passes. Index 65536 does not
    // fit in 16 bits, so only the wide case can use it.
    const Case cases[] = {
        {"every index inside", 4, false, {0, 1, 3}, 0, nullptr},
        {"an index past the end", 4, false, {0, 4, 1}, 0, "vertex range outside the vertex buffer"},
        {"a buffer for every 16-bit index", 65536, false, {0, 65535, 7}, 0, nullptr},
        {"the base takes the largest past it", 65536, false, {65535}, 1, "vertex range outside the vertex buffer"},
        {"a negative base below vertex 0", 4, false, {2, 0, 1}, -1, "negative vertex index"},
        {"a negative base kept inside", 4, false, {1, 2, 3}, -1, nullptr},
        {"32-bit indices inside", 4, true, {3, 0, 2}, 0, nullptr},
        {"a 32-bit index past a large buffer", 65536, true, {65536}, 0, "vertex range outside the vertex buffer"},
    };
    for (const Case& c : cases) {
        ctx->clear_state();
        control().clear_errors();
        ctx->reset_counters();
        // Supplies the shader, layout, topology and target; the vertex and index buffers it binds
        // are replaced below by the ones made for this case.
        BindAll();
        const std::vector<float> vertices(size_t(c.vertices) * 3, 0.0f);
        buffer* big = MakeBuffer(c.vertices * 12, bind::vertex_buffer, usage::immutable, 0, vertices.data());
        std::vector<uint8_t> bytes;
        for (uint32_t i : c.indices) {
            // Copies the first 2 or 4 bytes of each value as it lies in memory. Taking only 2
            // keeps the low half on a little-endian machine, so 65535 becomes FF FF; narrow cases
            // must therefore keep their indices at or below 65535.
            const uint8_t* v = reinterpret_cast<const uint8_t*>(&i);
            bytes.insert(bytes.end(), v, v + (c.wide ? 4 : 2));
        }
        buffer* indices = MakeBuffer(uint32_t(bytes.size()), bind::index_buffer, usage::immutable, 0, bytes.data());
        const uint32_t stride = 12, offset = 0;
        ctx->ia_set_vertex_buffers(0, 1, &big, &stride, &offset);
        ctx->ia_set_index_buffer(indices, c.wide ? format::r32_uint : format::r16_uint, 0);
        ctx->draw_indexed(uint32_t(c.indices.size()), 0, c.base);
        if (c.message == nullptr) {
            EXPECT_EQ(control().error_count(), 0u) << c.name;
            EXPECT_EQ(ctx->counters().draws, 1u) << c.name;
        } else {
            EXPECT_TRUE(control().has_error(c.message)) << c.name;
            EXPECT_EQ(ctx->counters().rejected_draws, 1u) << c.name;
        }
        // Once the slots are empty, the two releases give up the remaining references, and the
        // large buffers do not stay around until the next case or TearDown.
        ctx->clear_state();
        indices->release();
        big->release();
    }
}

// A draw that writes a buffer through an unordered-access view may not read that buffer as vertices or
// indices; writing some other buffer, or only textures, is fine.
TEST_F(ContextTest, ABufferWrittenByTheDrawMayNotFeedIt) {
    const float verts[12] = {};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    // The contents match the fixture's buffers, so the same indexed draw stays in range and a
    // rejection can only come from the output binding.
    buffer* written_vb = MakeBuffer(sizeof verts, bind::vertex_buffer | bind::unordered_access, usage::default_, 0, verts);
    buffer* written_ib = MakeBuffer(sizeof idx, bind::index_buffer | bind::unordered_access, usage::default_, 0, idx);
    buffer* other = MakeBuffer(16, bind::unordered_access);
    ASSERT_NE(written_vb, nullptr);
    ASSERT_NE(written_ib, nullptr);
    ASSERT_NE(other, nullptr);
    // Elements are 4 bytes each, so the counts used below cover whole buffers: 12 for the 48 bytes
    // of vertices, 3 for the 12 bytes of indices and 4 for the 16-byte buffer. The check inside is
    // an EXPECT because a gtest ASSERT returns without a value and cannot be used in a lambda that
    // returns one.
    const auto uav_of = [&](buffer* b, uint32_t elements) {
        unordered_access_view_desc d;
        d.format = format::r32_uint;
        d.view_dimension = uav_dimension::buffer;
        d.num_elements = elements;
        unordered_access_view* u = nullptr;
        EXPECT_EQ(dev->create_unordered_access_view(b, &d, &u), ok);
        return u;
    };
    unordered_access_view* vb_uav = uav_of(written_vb, 12);
    unordered_access_view* ib_uav = uav_of(written_ib, 3);
    unordered_access_view* other_uav = uav_of(other, 4);
    struct Case {
        const char* name;
        bool feed_vb, feed_ib;             // the written buffers bound as vertices and indices
        unordered_access_view* written;   // null: the draw writes only its render target
        const char* message;               // null: the draw goes through
    };
    // The first two cases feed both written buffers to the draw and must pass, which shows that
    // having the unordered-access flag, or writing elsewhere, is not a conflict. The last two feed
    // just one buffer each, so the message tells which of the two checks fired.
    const Case cases[] = {
        {"only a texture written", true, true, nullptr, nullptr},
        {"another buffer written", true, true, other_uav, nullptr},
        {"its vertex buffer written", true, false, vb_uav, "vertex buffer bound as output"},
        {"its index buffer written", false, true, ib_uav, "index buffer bound as output"},
    };
    for (const Case& c : cases) {
        ctx->clear_state();
        control().clear_errors();
        ctx->reset_counters();
        BindAll();
        const uint32_t stride = 12, offset = 0;
        if (c.feed_vb) ctx->ia_set_vertex_buffers(0, 1, &written_vb, &stride, &offset);
        if (c.feed_ib) ctx->ia_set_index_buffer(written_ib, format::r16_uint, 0);
        // The view goes into output slot 1, next to the single render target in slot 0. The target
        // is passed again since this call sets both kinds of output.
        if (c.written != nullptr)
            ctx->om_set_render_targets_and_unordered_access_views(1, &rtv, nullptr, 1, 1, &c.written, nullptr);
        ctx->draw_indexed(6, 0, 0);
        if (c.message == nullptr) {
            EXPECT_EQ(control().error_count(), 0u) << c.name;
            EXPECT_EQ(ctx->counters().draws, 1u) << c.name;
        } else {
            EXPECT_TRUE(control().has_error(c.message)) << c.name;
            EXPECT_EQ(ctx->counters().rejected_draws, 1u) << c.name;
        }
    }
    ctx->clear_state();
    // The null check matters because uav_of only records a failure and can return null.
    for (object* o : std::initializer_list<object*>{vb_uav, ib_uav, other_uav, written_vb, written_ib, other})
        if (o) o->release();
}

// Three limits are told apart: the total goes on counting, the stored list stops at 4096 entries,
// and stderr gets the text a single time.
TEST_F(ContextTest, ARepeatedFaultIsCountedKeptBoundedAndPrintedOnce) {
    ctx->set_shader(shader_stage::vertex, nullptr);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5000; ++i) ctx->draw(3, 0);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(control().error_count(), 5000u);
    EXPECT_EQ(control().errors().size(), 4096u);
    // Equal first and last positions mean there is no second occurrence. They would also be equal
    // if the text were absent, as both searches would return npos, so the next check rules that
    // out.
    EXPECT_EQ(printed.find("no vertex shader bound"), printed.rfind("no vertex shader bound"));
    EXPECT_NE(printed.find("no vertex shader bound"), std::string::npos);
    control().clear_errors();
    EXPECT_EQ(control().error_count(), 0u);
}

// One object bound in many slots lives while any slot holds it: through moves between slots, single
// unbinds and clear_state.
TEST_F(ContextTest, AnObjectInManySlotsLivesUntilTheLastSlotLetsItGo) {
    buffer* a = MakeBuffer(16, bind::constant_buffer);
    buffer* b = MakeBuffer(16, bind::constant_buffer);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Taken after both buffers exist, so it includes a and b; the later "before - 1" and "before -
    // 2" stand for one and both of them being destroyed.
    const int64_t before = control().live_objects();
    buffer* first[7] = {a, a, a, b, b, a, a};
    ctx->set_constant_buffers(shader_stage::pixel, 0, 7, first);
    a->release();
    b->release();
    EXPECT_EQ(control().live_objects(), before);
    // Each of the seven slots changes from one buffer to the other in a single call. The slots
    // hold the only references by now, so dropping all the old bindings before taking the new ones
    // would destroy both buffers midway.
    buffer* swapped[7] = {b, b, b, a, a, b, b};
    ctx->set_constant_buffers(shader_stage::pixel, 0, 7, swapped);
    EXPECT_EQ(control().live_objects(), before);
    buffer* none = nullptr;
    ctx->set_constant_buffers(shader_stage::pixel, 3, 1, &none);
    EXPECT_EQ(control().live_objects(), before);  // slot 4 still holds a
    // After the swap a was in slots 3 and 4 alone, so emptying slot 4 ends it. Buffer b still sits
    // in slots 0 to 2, 5 and 6.
    ctx->set_constant_buffers(shader_stage::pixel, 4, 1, &none);
    EXPECT_EQ(control().live_objects(), before - 1);
    buffer* twice[2] = {b, b};
    // Binding b to a second stage adds references, not objects, so the live count stays put.
    ctx->set_constant_buffers(shader_stage::vertex, 0, 2, twice);
    EXPECT_EQ(control().live_objects(), before - 1);
    // Has to let go of b in both the pixel and the vertex stage; a reference left in either would
    // keep the count at before - 1.
    ctx->clear_state();
    EXPECT_EQ(control().live_objects(), before - 2);
}

TEST_F(ContextTest, DifferentSubresourcesMayBeReadAndWrittenTogether) {
    // The last argument asks for two mip levels, giving one texture with two separate
    // subresources.
    texture2d* chain = MakeTexture(8, 8, format::r8g8b8a8_unorm, bind::render_target | bind::shader_resource,
                                   usage::default_, 0, 2);
    shader_resource_view_desc sd;
    sd.format = format::r8g8b8a8_unorm;
    sd.view_dimension = srv_dimension::texture2d;
    // The input view covers level 0 only, and the target view below covers level 1 only, so the
    // two share a texture but no subresource.
    sd.most_detailed_mip = 0;
    sd.mip_levels = 1;
    render_target_view_desc rd;
    rd.format = format::r8g8b8a8_unorm;
    rd.view_dimension = rtv_dimension::texture2d;
    rd.mip_slice = 1;
    shader_resource_view* level0 = nullptr;
    render_target_view* level1 = nullptr;
    ASSERT_EQ(dev->create_shader_resource_view(chain, &sd, &level0), ok);
    ASSERT_EQ(dev->create_render_target_view(chain, &rd, &level1), ok);
    BindAll();
    // Replaces the fixture's target, leaving level 1 of the chain as the only output when level 0
    // is bound as input.
    ctx->om_set_render_targets(1, &level1, nullptr);
    ctx->set_shader_resources(shader_stage::pixel, 0, 1, &level0);
    ctx->draw(3, 0);
    EXPECT_EQ(control().error_count(), 0u);
    EXPECT_EQ(ctx->counters().draws, 1u);
    ctx->clear_state();
    level0->release();
    level1->release();
    chain->release();
}

// A draw sees exactly the inputs the binds and unbinds in between left: the target read at a high
// resource slot, a binding that keeps a released view alive, unbinding by null ranges and by
// clear_state, and render targets past a smaller count.
TEST_F(ContextTest, BindsAndUnbindsLeaveTheInputsADrawSees) {
    // Steps build on each other: nothing is reset between them, so their order is part of the test
    // and each clash value depends on all earlier changes.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool clash;  // the next draw reads the render target as an input
    };
    shader_resource_view* none[16] = {};
    // Clearing slots 0 to 15 must not hide the view at 100, while 96 to 111 covers it. Later the
    // view stays at pixel slot 127 through the last two steps, so only the render targets decide:
    // rtv in target slot 1 clashes even with slot 0 empty, and setting a single null target also
    // drops slot 1 and ends the clash.
    const Step steps[] = {
        {"target read at slot 100", [&] { ctx->set_shader_resources(shader_stage::pixel, 100, 1, &srv); }, true},
        {"lower slots unbound", [&] { ctx->set_shader_resources(shader_stage::pixel, 0, 16, none); }, true},
        {"a null range over it", [&] { ctx->set_shader_resources(shader_stage::pixel, 96, 16, none); }, false},
        {"read at slot 0 of the vertex stage", [&] { ctx->set_shader_resources(shader_stage::vertex, 0, 1, &srv); }, true},
        {"state cleared", [&] { ctx->clear_state(); BindAll(); }, false},
        {"read again at 127, rebound twice", [&] {
             // Bound twice so that a repeated bind of the same view cannot upset the record of
             // what is bound.
             ctx->set_shader_resources(shader_stage::pixel, 127, 1, &srv);
             ctx->set_shader_resources(shader_stage::pixel, 127, 1, &srv);
         }, true},
        {"the target only as the second of two", [&] {
             render_target_view* two[2] = {nullptr, rtv};
             ctx->om_set_render_targets(2, two, nullptr);
         }, true},
        {"then one target slot, empty", [&] {
             render_target_view* one[1] = {nullptr};
             ctx->om_set_render_targets(1, one, nullptr);
         }, false},
    };
    BindAll();
    for (const Step& s : steps) {
        s.change();
        // Old messages are dropped after the change and before the draw, so the check below sees
        // only what this step's draw reported.
        control().clear_errors();
        // The counter runs on across steps, so each step compares the difference.
        const uint64_t before = ctx->counters().rejected_draws;
        ctx->draw_indexed(6, 0, 0);
        EXPECT_EQ(ctx->counters().rejected_draws - before, s.clash ? 1u : 0u) << s.what;
        EXPECT_EQ(control().has_error("input"), s.clash) << s.what;
    }

    // A bound view outlives its last public reference until it is unbound.
    shader_resource_view* extra = nullptr;
    ASSERT_EQ(dev->create_shader_resource_view(target, nullptr, &extra), ok);
    const int64_t alive = control().live_objects();
    ctx->set_shader_resources(shader_stage::pixel, 64, 1, &extra);
    extra->release();
    EXPECT_EQ(control().live_objects(), alive);
    // Covers slots 60 to 67 and so empties slot 64. With the public reference already released,
    // this unbind destroys the view.
    ctx->set_shader_resources(shader_stage::pixel, 60, 8, none);
    EXPECT_EQ(control().live_objects(), alive - 1);
    control().clear_errors();
}

// Five dispatches run before the hazard part. Two succeed, the one with 65535 groups and the
// indirect one at offset 4; three are refused, for the missing shader, for 65536 groups and for
// the indirect read past the end.
TEST_F(ContextTest, DispatchChecksShaderSizesAndHazards) {
    const uint8_t cs_bytes[] = {9, 9, 9};
    shader* cs = nullptr;
    ASSERT_EQ(dev->create_compute_shader(cs_bytes, sizeof cs_bytes, &cs), ok);
    ctx->dispatch(1, 1, 1);
    EXPECT_TRUE(control().has_error("no compute shader"));
    ctx->set_shader(shader_stage::compute, cs);
    // The largest group count allowed in one dimension; one more, on the next line, is refused.
    ctx->dispatch(65535, 1, 1);
    ctx->dispatch(65536, 1, 1);
    EXPECT_TRUE(control().has_error("above 65535"));

    buffer* args = MakeBuffer(16, bind::unordered_access, usage::default_, 0, nullptr, misc::draw_indirect_args);
    // The leading 0 is skipped by reading at offset 4, which gives 2, 3 and 4 from bytes 4 to 15.
    // Three counts take 12 bytes, so offset 8 would need bytes up to 19 of a 16-byte buffer.
    const uint32_t xyz[4] = {0, 2, 3, 4};
    ctx->update_subresource(args, 0, nullptr, xyz, 0, 0);
    ctx->dispatch_indirect(args, 4);
    ctx->dispatch_indirect(args, 8);  // reads past the end
    EXPECT_TRUE(control().has_error("too small"));
    EXPECT_EQ(ctx->counters().dispatches, 2u);
    EXPECT_EQ(ctx->counters().rejected_dispatches, 3u);

    // The same texture as compute input and output.
    texture2d* t = MakeTexture(4, 4, format::r32_float, bind::unordered_access | bind::shader_resource);
    unordered_access_view* uav = nullptr;
    shader_resource_view* in = nullptr;
    ASSERT_EQ(dev->create_unordered_access_view(t, nullptr, &uav), ok);
    ASSERT_EQ(dev->create_shader_resource_view(t, nullptr, &in), ok);
    control().clear_errors();
    ctx->cs_set_unordered_access_views(0, 1, &uav, nullptr);
    ctx->set_shader_resources(shader_stage::compute, 0, 1, &in);
    ctx->dispatch(1, 1, 1);
    EXPECT_TRUE(control().has_error("bound as input"));
    ctx->clear_state();
    for (object* o : std::initializer_list<object*>{in, uav, t, args, cs}) o->release();
}

TEST_F(ContextTest, UnorderedAccessBindsSetInitialCounts) {
    // 64 bytes with a stride of 16 hold 4 structures, matching num_elements below.
    buffer* b = MakeBuffer(64, bind::unordered_access, usage::default_, 0, nullptr, misc::buffer_structured, 16);
    unordered_access_view_desc ud;
    ud.view_dimension = uav_dimension::buffer;
    ud.num_elements = 4;
    ud.flags = buffer_uav_flags::append;
    unordered_access_view* u = nullptr;
    ASSERT_EQ(dev->create_unordered_access_view(b, &ud, &u), ok);
    const uint32_t five = 5, keep = ~0u;
    // The last argument carries one initial count per view and is applied at bind time, so the
    // counter can be read back without any dispatch.
    ctx->cs_set_unordered_access_views(2, 1, &u, &five);
    EXPECT_EQ(u->counter(), 5u);
    ctx->cs_set_unordered_access_views(2, 1, &u, &keep);  // -1 keeps the count
    EXPECT_EQ(u->counter(), 5u);
    const uint32_t three = 3;
    // Binding as a draw output sets the counter just as the compute binding does, even though the
    // view was bound to compute slot 2 before.
    ctx->om_set_render_targets_and_unordered_access_views(1, &rtv, nullptr, 1, 1, &u, &three);
    EXPECT_EQ(u->counter(), 3u);
    ctx->cs_set_unordered_access_views(7, 2, nullptr, nullptr);  // slots 7-8: one past the end
    EXPECT_TRUE(control().has_error("slot out of range"));
    ctx->clear_state();
    u->release();
    b->release();
}

TEST_F(ContextTest, QueriesAnswerWithoutBlocking) {
    query_desc ev{query_type::event, 0};
    query_desc occ{query_type::occlusion, 0};
    query_desc dis{query_type::timestamp_disjoint, 0};
    query_desc ts{query_type::timestamp, 0};
    query *e = nullptr, *o = nullptr, *d = nullptr, *t0 = nullptr, *t1 = nullptr;
    ASSERT_EQ(dev->create_query(&ev, &e), ok);
    ASSERT_EQ(dev->create_query(&occ, &o), ok);
    ASSERT_EQ(dev->create_query(&dis, &d), ok);
    ASSERT_EQ(dev->create_query(&ts, &t0), ok);
    ASSERT_EQ(dev->create_query(&ts, &t1), ok);

    int32_t done = 0;
    // Asking for an unissued query is answered as not ready rather than as an error, unlike the
    // query below that was begun but not ended.
    EXPECT_EQ(ctx->get_data(e, &done, 4, 0), s_false);  // never issued
    ctx->end(e);
    ASSERT_EQ(ctx->get_data(e, &done, 4, kAsyncGetDataDoNotFlush), ok);
    EXPECT_EQ(done, 1);
    // An event answers with 4 bytes; a size of 8 is refused even though the result is ready.
    EXPECT_EQ(ctx->get_data(e, &done, 8, 0), e_invalidarg);

    BindAll();
    // The disjoint query encloses both timestamps, and these are only ended, since a timestamp
    // marks one moment and has no begin.
    ctx->begin(d);
    ctx->end(t0);
    ctx->begin(o);
    EXPECT_EQ(ctx->get_data(o, nullptr, 0, 0), error_invalid_call);  // begun, not ended
    ctx->draw(3, 0);
    ctx->draw(3, 0);
    ctx->end(o);
    ctx->end(t1);
    ctx->end(d);
    uint64_t samples = 0, a = 0, b = 0;
    ASSERT_EQ(ctx->get_data(o, &samples, 8, 0), ok);
    // Two accepted draws between begin and end give a count of 2.
    EXPECT_EQ(samples, 2u);
    ASSERT_EQ(ctx->get_data(t0, &a, 8, 0), ok);
    ASSERT_EQ(ctx->get_data(t1, &b, 8, 0), ok);
    // Equal values are allowed, as the two moments may fall on the same clock tick.
    EXPECT_LE(a, b);
    query_data_timestamp_disjoint dj;
    ASSERT_EQ(ctx->get_data(d, &dj, sizeof dj, 0), ok);
    EXPECT_NE(dj.frequency, 0u);
    EXPECT_EQ(dj.disjoint, 0);

    // A latency of two polls, then the result.
    control().set_query_latency(2);
    // Ending the query again starts a new wait, so the first two polls report not ready and the
    // third succeeds.
    ctx->end(e);
    EXPECT_EQ(ctx->get_data(e, &done, 4, 0), s_false);
    EXPECT_EQ(ctx->get_data(e, &done, 4, 0), s_false);
    EXPECT_EQ(ctx->get_data(e, &done, 4, 0), ok);

    // The knob that keeps a query from ever completing.
    control().set_query_latency(0);
    control().set_query_never_completes(true);
    ctx->end(e);
    // Five polls with a latency of 0 show that this setting wins over the latency.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ctx->get_data(e, &done, 4, 0), s_false);
    control().set_query_never_completes(false);
    // The query was already ended, so it completes as soon as the setting is off, without another
    // end.
    EXPECT_EQ(ctx->get_data(e, &done, 4, 0), ok);
    for (query* q : {e, o, d, t0, t1}) q->release();
}

TEST_F(ContextTest, PredicationSkipsDrawsWhoseTestMatches) {
    query_desc pd{query_type::occlusion_predicate, 0};
    query* pred = nullptr;
    ASSERT_EQ(dev->create_predicate(&pd, &pred), ok);
    BindAll();
    ctx->begin(pred);
    ctx->end(pred);  // nothing drawn: the predicate is false (known without reading it back)
    // A draw is skipped when the predicate's result equals the given value. The result is false,
    // so false skips the first draw, while true lets the second through.
    ctx->set_predication(pred, false);
    ctx->draw(3, 0);
    EXPECT_EQ(ctx->counters().predicated_draws, 1u);
    ctx->set_predication(pred, true);
    ctx->draw(3, 0);
    // A null predicate turns predication off, which makes the third draw run and brings the total
    // to 2.
    ctx->set_predication(nullptr, false);
    ctx->draw(3, 0);
    EXPECT_EQ(ctx->counters().draws, 2u);
    // A plain occlusion query yields a count, not a yes or no, and create_predicate refuses its
    // type.
    query_desc not_pred{query_type::occlusion, 0};
    query* plain = nullptr;
    EXPECT_EQ(dev->create_predicate(&not_pred, &plain), e_invalidarg);
    ctx->clear_state();
    pred->release();
}

TEST_F(ContextTest, CallLogAndStateChangeCounters) {
    ctx->enable_call_log(true);
    BindAll();
    ctx->draw(3, 0);
    // Seven calls from BindAll plus the draw give entries 0 to 7, so asking for entry 8 returns
    // null. The draw is logged but is not a state change, hence 7 in that counter.
    ASSERT_EQ(ctx->call_log_size(), 8u);
    EXPECT_STREQ(ctx->call_log_entry(0), "set_shader");
    EXPECT_STREQ(ctx->call_log_entry(7), "draw");
    EXPECT_EQ(ctx->call_log_entry(8), nullptr);
    EXPECT_EQ(ctx->counters().state_changes, 7u);
    ctx->enable_call_log(false);
    // Turning the log off also empties it.
    EXPECT_EQ(ctx->call_log_size(), 0u);
}

TEST_F(ContextTest, LayoutMustFeedTheVertexStageInputs) {
    // The vertex container declares POSITION, which this layout never supplies.
    const input_element_desc wrong[] = {{"TEXCOORD", 0, format::r32g32_float, 0, 0, 0, 0}};
    input_layout* l = nullptr;
    EXPECT_EQ(dev->create_input_layout(wrong, 1, vs_bytes.data(), vs_bytes.size(), &l), e_invalidarg);
    input_element_desc many[33];
    // All 33 elements name the input that the shader wants, so a missing semantic cannot be the
    // reason for the refusal.
    for (auto& e : many) e = {"POSITION", 0, format::r32g32b32_float, 0, 0, 0, 0};
    EXPECT_EQ(dev->create_input_layout(many, 33, vs_bytes.data(), vs_bytes.size(), &l), e_invalidarg);
    // Appended offsets follow the previous element of the slot.
    const input_element_desc two[] = {{"POSITION", 0, format::r32g32b32_float, 0, 0, 0, 0},
                                      {"COLOR", 0, format::r8g8b8a8_unorm, 0, kAppendAlignedElement, 0, 0}};
    // COLOR is not read by the shader, yet the layout is accepted: extra elements are fine as long
    // as the declared inputs are fed.
    ASSERT_EQ(dev->create_input_layout(two, 2, vs_bytes.data(), vs_bytes.size(), &l), ok);
    // POSITION starts at 0 and takes three 4-byte floats, so the appended element lands at 12.
    EXPECT_EQ(l->element(1).offset, 12u);
    l->release();
}

}  // namespace
