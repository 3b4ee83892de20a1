#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gpu/control.h"
#include "tests/platform/gpu/gpu_test_fixture.h"

namespace {

using namespace plat::gpu;
using StateThreadsTest = zelk_test::GpuTest;

// Many threads create, share and release states (and a few resources and views) on one device at once,
// each also recording into its own deferred context; every thread must see one object per description.
TEST_F(StateThreadsTest, ConcurrentStateCreationSharesAndFreesCorrectly) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 400;
    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            context* def = nullptr;
            if (failed(dev->create_deferred_context(0, &def))) {
                ++failures;
                return;
            }
            for (int i = 0; i < kRounds; ++i) {
                rasterizer_desc rd;
                rd.cull_mode = 1 + static_cast<uint32_t>(i % 3);
                rd.depth_bias = i % 5;
                rasterizer_state* a = nullptr;
                rasterizer_state* b = nullptr;
                if (failed(dev->create_rasterizer_state(&rd, &a)) || failed(dev->create_rasterizer_state(&rd, &b))) {
                    ++failures;
                    continue;
                }
                if (a != b) ++mismatches;
                rasterizer_desc back;
                a->get_desc(&back);
                if (back.cull_mode != rd.cull_mode || back.depth_bias != rd.depth_bias) ++mismatches;
                def->rs_set_state(a);
                a->release();
                b->release();

                sampler_desc sd;
                sd.max_anisotropy = 1 + static_cast<uint32_t>((i + t) % 16);
                sampler_state* s = nullptr;
                if (failed(dev->create_sampler_state(&sd, &s))) ++failures;
                else {
                    def->set_samplers(shader_stage::pixel, 0, 1, &s);
                    s->release();
                }
                blend_desc bd;
                bd.render_target[0].render_target_write_mask = static_cast<uint8_t>(i & 0xF);
                blend_state* bs = nullptr;
                if (failed(dev->create_blend_state(&bd, &bs))) ++failures;
                else bs->release();

                if (i % 50 == 0) {
                    buffer_desc d;
                    d.byte_width = 256;
                    d.bind_flags = bind::shader_resource;
                    d.misc_flags = misc::buffer_structured;
                    d.structure_byte_stride = 16;
                    buffer* buf = nullptr;
                    shader_resource_view* v = nullptr;
                    if (failed(dev->create_buffer(&d, nullptr, &buf)) ||
                        failed(dev->create_shader_resource_view(buf, nullptr, &v))) {
                        ++failures;
                    } else {
                        def->set_shader_resources(shader_stage::vertex, 0, 1, &v);
                        v->release();
                        buf->release();
                    }
                    command_list* list = nullptr;
                    if (failed(def->finish_command_list(false, &list))) ++failures;
                    else list->release();
                }
            }
            def->release();
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(control().error_count(), 0u);
}

}  // namespace
