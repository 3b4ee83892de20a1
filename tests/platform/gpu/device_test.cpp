/*
 * Checks what the device promises its callers: which creation requests succeed, how references are
 * counted, and which descriptions are turned down. The tests run on the device and immediate
 * context that the fixture makes before the test body, and some create a second device or only
 * probe for one. Failures that real hardware would give are forced through the shared control()
 * object, which the fixture resets around each test. Whatever a test creates it must release,
 * because the fixture compares the number of live objects at the end.
 */
#include "platform/gpu/device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gpu/control.h"
#include "platform/gpu/display.h"
#include "tests/platform/gpu/gpu_test_fixture.h"

namespace {

using namespace plat::gpu;
using DeviceTest = zelk_test::GpuTest;

TEST_F(DeviceTest, CreatesAtFeatureLevelElevenAndProbesWithoutADevice) {
    EXPECT_EQ(dev->get_feature_level(), feature_level::level_11_0);
    // Asking for 11_1 alone leaves nothing to fall back to, so the call fails and the out pointer
    // stays null.
    const feature_level only_11_1[] = {feature_level::level_11_1};
    device* d = nullptr;
    EXPECT_EQ(create_device(nullptr, driver_type::hardware, 0, only_11_1, 1, &d, nullptr, nullptr), error_unsupported);
    EXPECT_EQ(d, nullptr);

    // The list is tried in order: 11_1 is passed over, 11_0 is taken, and 10_0 is not reached.
    // With a null device pointer the call is only a probe, and it answers s_false instead of ok,
    // so a plain comparison with ok would misread this success.
    const feature_level levels[] = {feature_level::level_11_1, feature_level::level_11_0, feature_level::level_10_0};
    feature_level got{};
    EXPECT_EQ(create_device(nullptr, driver_type::hardware, 0, levels, 3, nullptr, &got, nullptr), s_false);
    EXPECT_EQ(got, feature_level::level_11_0);
    EXPECT_EQ(create_device(nullptr, driver_type::warp, 0, nullptr, 0, nullptr, nullptr, nullptr), error_unsupported);
}

TEST_F(DeviceTest, DeviceCreationFailureKnob) {
    // The fixture's own device already exists, so the knob affects only the calls below. It
    // overrides both a real creation, where device and context stay null, and a probe, which would
    // otherwise return s_false.
    control().fail_device_creation(true, error_unsupported);
    device* d = nullptr;
    context* c = nullptr;
    EXPECT_EQ(create_device(nullptr, driver_type::hardware, 0, nullptr, 0, &d, nullptr, &c), error_unsupported);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(create_device(nullptr, driver_type::hardware, 0, nullptr, 0, nullptr, nullptr, nullptr),
              error_unsupported);
    control().fail_device_creation(false);
    EXPECT_EQ(create_device(nullptr, driver_type::hardware, 0, nullptr, 0, nullptr, nullptr, nullptr), s_false);
}

TEST_F(DeviceTest, NoAdapterNoDevice) {
    // A default-constructed profile has no adapter to offer, so even a probe fails. The fixture's
    // device predates the change and is released as usual, after which the reset in TearDown
    // restores the normal profile.
    control().set_profile(display_profile{});
    EXPECT_EQ(create_device(nullptr, driver_type::hardware, 0, nullptr, 0, nullptr, nullptr, nullptr),
              error_unsupported);
}

TEST_F(DeviceTest, ReferenceCountsAreTheCallersOwn) {
    texture2d* t = MakeTexture(4, 4, format::r8g8b8a8_unorm, bind::render_target | bind::shader_resource);
    render_target_view* rtv = nullptr;
    ASSERT_EQ(dev->create_render_target_view(t, nullptr, &rtv), ok);
    // The view and a binding keep the texture alive, but callers see only their own references.
    EXPECT_EQ(t->ref_count(), 1u);
    EXPECT_EQ(t->add_ref(), 2u);
    EXPECT_EQ(t->release(), 1u);
    // Binding adds no reference that callers can see, so the view's count is still 1 afterwards.
    ctx->om_set_render_targets(1, &rtv, nullptr);
    EXPECT_EQ(rtv->ref_count(), 1u);
    // Zero here means only that the caller has no reference left. The view still holds the texture
    // and the binding still holds the view, so neither object is destroyed by these two releases.
    EXPECT_EQ(t->release(), 0u);
    EXPECT_EQ(rtv->release(), 0u);
    // Still bound: reading it back adds a reference to a live view.
    render_target_view* bound = nullptr;
    ctx->om_get_render_targets(1, &bound, nullptr);
    ASSERT_EQ(bound, rtv);
    // Reaching the texture through the view shows that it outlived the caller's last release.
    EXPECT_EQ(bound->get_resource()->dimension(), resource_dimension::texture2d);
    // This gives back the reference that om_get_render_targets added. The count returns to 0 a
    // second time while the slot still keeps the view alive.
    EXPECT_EQ(bound->release(), 0u);
    ctx->clear_state();  // now everything goes
}

TEST_F(DeviceTest, ImmediateContextSharesTheDeviceCount) {
    EXPECT_EQ(dev->ref_count(), 2u);  // the device and the context handed out with it
    context* again = nullptr;
    dev->get_immediate_context(&again);
    EXPECT_EQ(again, ctx);
    // References to the context are counted on the device: one for dev, one for ctx and one for
    // again make 3. Forgetting to release a fetched context would therefore keep the device alive
    // as well.
    EXPECT_EQ(dev->ref_count(), 3u);
    again->release();
    EXPECT_EQ(dev->ref_count(), 2u);
}

TEST_F(DeviceTest, PrivateDataByGuid) {
    const guid id{0xA84B07F7, 0x3BD0, 0x4C4E, {0x89, 0x90, 0xE9, 0xD5, 0xAF, 0x6E, 0xFB, 0xA2}};
    const guid other{1, 2, 3, {}};
    const uint64_t value = 0x1122334455667788ull;
    // The data is stored under the guid with its size in bytes, and reading it back takes the same
    // guid.
    ASSERT_EQ(ctx->set_private_data(id, 8, &value), ok);
    uint64_t out = 0;
    uint32_t size = 8;
    ASSERT_EQ(ctx->get_private_data(id, &size, &out), ok);
    EXPECT_EQ(out, value);
    // The size goes in as the room available and comes out as the room needed: 4 bytes cannot hold
    // the 8 stored, so the call fails and writes 8 into size.
    size = 4;
    EXPECT_EQ(ctx->get_private_data(id, &size, &out), error_more_data);
    EXPECT_EQ(size, 8u);
    size = 8;
    EXPECT_EQ(ctx->get_private_data(other, &size, &out), error_not_found);
    // Size 0 with a null pointer removes the entry, so the next read reports not found instead of
    // an empty value.
    ASSERT_EQ(ctx->set_private_data(id, 0, nullptr), ok);
    EXPECT_EQ(ctx->get_private_data(id, &size, &out), error_not_found);
}

TEST_F(DeviceTest, EqualStatesAreSharedAndInvalidOnesRefused) {
    rasterizer_desc rd;
    rd.cull_mode = 1;
    rasterizer_state* a = nullptr;
    rasterizer_state* b = nullptr;
    ASSERT_EQ(dev->create_rasterizer_state(&rd, &a), ok);
    ASSERT_EQ(dev->create_rasterizer_state(&rd, &b), ok);
    EXPECT_EQ(a, b);
    // Both calls returned one object, and each added a reference, so a and b need a release each
    // although they are the same pointer.
    EXPECT_EQ(a->ref_count(), 2u);
    // The descriptor is compared by value: changing one field while the first state is still alive
    // gives a different object.
    rd.cull_mode = 3;
    rasterizer_state* c = nullptr;
    ASSERT_EQ(dev->create_rasterizer_state(&rd, &c), ok);
    EXPECT_NE(c, a);
    // The cull mode is still the accepted 3 from above, so the refusal is due to the fill mode
    // alone. The bad pointer stays out of the releases below.
    rd.fill_mode = 1;
    rasterizer_state* bad = nullptr;
    EXPECT_EQ(dev->create_rasterizer_state(&rd, &bad), e_invalidarg);
    a->release();
    b->release();
    c->release();

    // Without independent blending only target 0 counts.
    blend_desc b1, b2;
    b1.render_target[0].blend_enable = true;
    b1.render_target[0].src_blend = 5;
    b1.render_target[0].dest_blend = 6;
    b2 = b1;
    // Target 3 now differs between the two descriptors, yet both must yield one state, so the
    // unused targets have to be left out of the comparison.
    b2.render_target[3].render_target_write_mask = 1;
    blend_state* s1 = nullptr;
    blend_state* s2 = nullptr;
    ASSERT_EQ(dev->create_blend_state(&b1, &s1), ok);
    ASSERT_EQ(dev->create_blend_state(&b2, &s2), ok);
    EXPECT_EQ(s1, s2);
    s1->release();
    s2->release();

    struct SamplerCase {
        uint32_t address, anisotropy, compare;
        result want;
    };
    // Only the first row is valid. Rows two and three change nothing but the address mode, which
    // shows that 0 and 6 lie outside the accepted range. The fourth row goes over the anisotropy
    // limit with 17, and the last has a comparison value of 9.
    const SamplerCase cases[] = {{3, 1, 1, ok}, {0, 1, 1, e_invalidarg}, {6, 1, 1, e_invalidarg},
                                 {1, 17, 1, e_invalidarg}, {1, 16, 9, e_invalidarg}};
    for (const SamplerCase& sc : cases) {
        sampler_desc sd;
        sd.address_u = sc.address;
        sd.max_anisotropy = sc.anisotropy;
        sd.comparison_func = sc.compare;
        sampler_state* s = nullptr;
        EXPECT_EQ(dev->create_sampler_state(&sd, &s), sc.want) << sc.address << " " << sc.anisotropy;
        // A refused description leaves s null, so only the accepted row has something to release.
        if (s) s->release();
    }
}

TEST_F(DeviceTest, FormatSupportMultisampleAndThreadingChecks) {
    uint32_t support = 0;
    ASSERT_EQ(dev->check_format_support(format::r8g8b8a8_unorm, &support), ok);
    EXPECT_TRUE(support & format_support::render_target);
    EXPECT_TRUE(support & format_support::texture2d);
    // The same variable is used again, so the missing render_target bit below also shows that the
    // mask is overwritten and not merged with the previous answer.
    ASSERT_EQ(dev->check_format_support(format::d24_unorm_s8_uint, &support), ok);
    EXPECT_TRUE(support & format_support::depth_stencil);
    EXPECT_FALSE(support & format_support::render_target);
    ASSERT_EQ(dev->check_format_support(format::r16_uint, &support), ok);
    EXPECT_TRUE(support & format_support::ia_index_buffer);

    // One knob drives two answers: the support query fails with e_fail and clears the mask, while
    // creating a texture of that format reports e_invalidarg. Lifting it lets the very same
    // descriptor through.
    control().set_format_unsupported(format::bc3_unorm);
    EXPECT_EQ(dev->check_format_support(format::bc3_unorm, &support), e_fail);
    EXPECT_EQ(support, 0u);
    texture2d_desc td;
    td.width = td.height = 8;
    td.format = format::bc3_unorm;
    td.bind_flags = bind::shader_resource;
    texture2d* t = nullptr;
    EXPECT_EQ(dev->create_texture2d(&td, nullptr, &t), e_invalidarg);
    control().set_format_unsupported(format::bc3_unorm, false);
    ASSERT_EQ(dev->create_texture2d(&td, nullptr, &t), ok);
    t->release();

    uint32_t levels = 0;
    ASSERT_EQ(dev->check_multisample_quality_levels(format::r8g8b8a8_unorm, 4, &levels), ok);
    EXPECT_EQ(levels, 1u);
    // An unsupported sample count is no error. The call still returns ok and says so through zero
    // quality levels, so callers have to look at the value as well as the result.
    ASSERT_EQ(dev->check_multisample_quality_levels(format::r8g8b8a8_unorm, 3, &levels), ok);
    EXPECT_EQ(levels, 0u);

    feature_data_threading th;
    ASSERT_EQ(dev->check_feature_support(feature::threading, &th, sizeof th), ok);
    EXPECT_EQ(th.driver_command_lists, 1);
    // The size must match the structure, so passing 4 in place of sizeof th is refused.
    EXPECT_EQ(dev->check_feature_support(feature::threading, &th, 4), e_invalidarg);
}

TEST_F(DeviceTest, DebugMessageFilterOnlyWithTheDebugLayer) {
    info_queue* q = nullptr;
    // The fixture creates its device without the debug flag, so there is no queue to hand out.
    EXPECT_EQ(dev->query_info_queue(&q), e_nointerface);
    device* dbg = nullptr;
    ASSERT_EQ(create_device(nullptr, driver_type::hardware, create_device_flag::debug, nullptr, 0, &dbg, nullptr,
                            nullptr),
              ok);
    ASSERT_EQ(dbg->query_info_queue(&q), ok);
    const uint32_t deny[] = {351, 359, 354};
    ASSERT_EQ(q->add_storage_deny_ids(deny, 3), ok);
    ASSERT_EQ(q->set_break_on_id(342, true), ok);
    q->release();
    // The filters belong to the device's queue and not to the pointer just released, so a second
    // query sees them again.
    ASSERT_EQ(dbg->query_info_queue(&q), ok);  // the same queue, filters kept
    EXPECT_TRUE(q->is_denied(359));
    // Denying and breaking are separate lists: 342 was set to break and is still let through.
    EXPECT_FALSE(q->is_denied(342));
    EXPECT_TRUE(q->breaks_on(342));
    EXPECT_FALSE(q->add_message(354, "denied"));
    EXPECT_TRUE(q->add_message(7, "kept"));
    // Message 354 was denied and is not stored, message 7 was, which leaves exactly one.
    EXPECT_EQ(q->stored_message_count(), 1u);
    q->release();
    dbg->release();
}

TEST_F(DeviceTest, ResourceDescriptionsAreChecked) {
    struct BufferCase {
        uint32_t size, bind_flags;
        usage u;
        uint32_t cpu, misc, stride;
        result want;
    };
    // Each row gives size, bind flags, usage, CPU access, misc flags, stride and the expected
    // result. Constant buffers come in 16-byte units, so 48 passes and 40 does not, and they share
    // their buffer with no other bind flag. Structured buffers hold whole elements: 96 / 12 is 8,
    // while 100 leaves 4 bytes over. Staging buffers take no bind flags, and dynamic ones are
    // refused here with CPU read access or unordered access.
    const BufferCase cases[] = {
        {64, bind::vertex_buffer, usage::default_, 0, 0, 0, ok},
        {0, bind::vertex_buffer, usage::default_, 0, 0, 0, e_invalidarg},
        {48, bind::constant_buffer, usage::dynamic, cpu_access::write, 0, 0, ok},
        {40, bind::constant_buffer, usage::dynamic, cpu_access::write, 0, 0, e_invalidarg},   // not 16-byte sized
        {48, bind::constant_buffer | bind::vertex_buffer, usage::default_, 0, 0, 0, e_invalidarg},
        {64, bind::vertex_buffer, usage::dynamic, cpu_access::read, 0, 0, e_invalidarg},
        {64, bind::unordered_access, usage::dynamic, cpu_access::write, 0, 0, e_invalidarg},
        {64, 0, usage::staging, cpu_access::read, 0, 0, ok},
        {64, bind::shader_resource, usage::staging, cpu_access::read, 0, 0, e_invalidarg},
        {64, bind::vertex_buffer, usage::immutable, 0, 0, 0, e_invalidarg},  // immutable needs data
        {96, bind::shader_resource, usage::default_, 0, misc::buffer_structured, 12, ok},
        {100, bind::shader_resource, usage::default_, 0, misc::buffer_structured, 12, e_invalidarg},
        {64, bind::unordered_access, usage::default_, 0, misc::draw_indirect_args, 0, ok},
    };
    for (const BufferCase& c : cases) {
        buffer_desc d;
        d.byte_width = c.size;
        d.bind_flags = c.bind_flags;
        d.usage = c.u;
        d.cpu_access_flags = c.cpu;
        d.misc_flags = c.misc;
        d.structure_byte_stride = c.stride;
        buffer* b = nullptr;
        // No row passes initial data, which is what makes the immutable one fail.
        EXPECT_EQ(dev->create_buffer(&d, nullptr, &b), c.want) << c.size << " bind " << c.bind_flags;
        if (b) b->release();
    }

    struct TextureCase {
        uint32_t w, h, mips, slices, samples, bind_flags, misc;
        format f;
        result want;
    };
    // A 16 x 16 texture has the levels 16, 8, 4, 2 and 1, so 0 asks for those five and 6 is one
    // too many. Cubes must be square and have their faces complete: 6 slices pass, 4 do not.
    // Multisampled textures have a single level, and 3 samples are refused, matching the zero
    // quality levels reported for that count. Depth that is also read by shaders needs a typeless
    // format, so d32_float fails with both flags.
    const TextureCase tex[] = {
        {16, 16, 0, 1, 1, bind::shader_resource, 0, format::r8g8b8a8_unorm, ok},  // full chain
        {16, 16, 6, 1, 1, bind::shader_resource, 0, format::r8g8b8a8_unorm, e_invalidarg},
        {16, 16, 1, 6, 1, bind::shader_resource, misc::texture_cube, format::r8g8b8a8_unorm, ok},
        {16, 8, 1, 6, 1, bind::shader_resource, misc::texture_cube, format::r8g8b8a8_unorm, e_invalidarg},
        {16, 16, 1, 4, 1, bind::shader_resource, misc::texture_cube, format::r8g8b8a8_unorm, e_invalidarg},
        {16, 16, 1, 1, 4, bind::render_target, 0, format::r8g8b8a8_unorm, ok},
        {16, 16, 2, 1, 4, bind::render_target, 0, format::r8g8b8a8_unorm, e_invalidarg},
        {16, 16, 1, 1, 3, bind::render_target, 0, format::r8g8b8a8_unorm, e_invalidarg},
        {16, 16, 1, 1, 1, bind::depth_stencil, 0, format::r32g8x24_typeless, ok},
        {16, 16, 1, 1, 1, bind::depth_stencil, 0, format::r8g8b8a8_unorm, e_invalidarg},
        {16, 16, 1, 1, 1, bind::depth_stencil | bind::shader_resource, 0, format::d32_float, e_invalidarg},
        {0, 16, 1, 1, 1, bind::shader_resource, 0, format::r8g8b8a8_unorm, e_invalidarg},
        {16385, 1, 1, 1, 1, bind::shader_resource, 0, format::r8g8b8a8_unorm, e_invalidarg},
        {16, 16, 1, 1, 1, bind::shader_resource, 0, format::unknown, e_invalidarg},
    };
    for (const TextureCase& c : tex) {
        texture2d_desc d;
        d.width = c.w;
        d.height = c.h;
        d.mip_levels = c.mips;
        d.array_size = c.slices;
        d.sample_desc.count = c.samples;
        d.bind_flags = c.bind_flags;
        d.misc_flags = c.misc;
        d.format = c.f;
        texture2d* t = nullptr;
        EXPECT_EQ(dev->create_texture2d(&d, nullptr, &t), c.want) << c.w << "x" << c.h << " mips " << c.mips;
        if (t) {
            texture2d_desc back;
            // The description read back carries the level count that was worked out, 5 in place of
            // the 0 passed in.
            t->get_desc(&back);
            if (c.mips == 0) {
                EXPECT_EQ(back.mip_levels, 5u);
            }
            t->release();
        }
    }
}

TEST_F(DeviceTest, ViewsCheckTheirRangesAndBindFlags) {
    // The trailing arguments are CPU access 0, one mip level, one sample and four slices. The
    // typeless format lets the depth and the shader view below each read the same texels in their
    // own format.
    texture2d* t = MakeTexture(16, 16, format::r24g8_typeless, bind::depth_stencil | bind::shader_resource,
                               usage::default_, 0, 1, 1, 4);
    depth_stencil_view_desc dd;
    dd.format = format::d24_unorm_s8_uint;
    dd.view_dimension = dsv_dimension::texture2darray;
    // Slices 1 to 3 end exactly at the fourth and last slice. A count of 4 from the same start
    // would need a fifth.
    dd.first_array_slice = 1;
    dd.array_size = 3;
    depth_stencil_view* dsv = nullptr;
    ASSERT_EQ(dev->create_depth_stencil_view(t, &dd, &dsv), ok);
    dd.array_size = 4;  // one past the end
    depth_stencil_view* bad = nullptr;
    EXPECT_EQ(dev->create_depth_stencil_view(t, &dd, &bad), e_invalidarg);

    shader_resource_view_desc sd;
    sd.format = format::r24_unorm_x8_typeless;
    sd.view_dimension = srv_dimension::texture2darray;
    sd.array_size = 4;
    shader_resource_view* srv = nullptr;
    ASSERT_EQ(dev->create_shader_resource_view(t, &sd, &srv), ok);
    sd.format = format::r8g8b8a8_unorm;  // another format group
    shader_resource_view* wrong = nullptr;
    EXPECT_EQ(dev->create_shader_resource_view(t, &sd, &wrong), e_invalidarg);
    render_target_view* rtv = nullptr;
    EXPECT_EQ(dev->create_render_target_view(t, nullptr, &rtv), e_invalidarg);  // no render-target bind

    buffer* b = MakeBuffer(64, bind::shader_resource | bind::unordered_access, usage::default_, 0, nullptr,
                           misc::buffer_allow_raw_views);
    unordered_access_view_desc ud;
    ud.format = format::r32_typeless;
    ud.view_dimension = uav_dimension::buffer;
    ud.flags = buffer_uav_flags::raw;
    // A raw view counts 32-bit elements, so 64 bytes hold 16 of them, and 17 would need 68 bytes.
    ud.num_elements = 16;
    unordered_access_view* uav = nullptr;
    ASSERT_EQ(dev->create_unordered_access_view(b, &ud, &uav), ok);
    ud.num_elements = 17;
    unordered_access_view* too_long = nullptr;
    EXPECT_EQ(dev->create_unordered_access_view(b, &ud, &too_long), e_invalidarg);
    uav->release();
    b->release();
    srv->release();
    dsv->release();
    t->release();
}

}  // namespace
