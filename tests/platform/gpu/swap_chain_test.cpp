#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/gpu/display.h"
#include "tests/platform/gpu/gpu_test_fixture.h"

namespace {

using namespace plat::gpu;

class SwapChainTest : public zelk_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        ASSERT_EQ(create_factory(&fac), ok);
        desc.buffer_desc.width = 8;
        desc.buffer_desc.height = 4;
        desc.buffer_desc.format = format::b8g8r8a8_unorm;
        desc.buffer_count = 2;
        desc.output_window = 0x77;
        desc.swap_effect = swap_effect::sequential;
        desc.flags = swap_chain_flag::allow_mode_switch;
    }
    void TearDown() override {
        if (sc) sc->release();
        fac->release();
        GpuTest::TearDown();
    }
    factory* fac = nullptr;
    swap_chain* sc = nullptr;
    swap_chain_desc desc;
};

TEST_F(SwapChainTest, PresentCountsFramesAndKeepsThePresentedImage) {
    ASSERT_EQ(fac->create_swap_chain(dev, &desc, &sc), ok);
    texture2d* bb = nullptr;
    ASSERT_EQ(sc->get_buffer(0, &bb), ok);
    texture2d_desc td;
    bb->get_desc(&td);
    EXPECT_EQ(td.width, 8u);
    EXPECT_EQ(td.format, format::b8g8r8a8_unorm);
    render_target_view* rtv = nullptr;
    ASSERT_EQ(dev->create_render_target_view(bb, nullptr, &rtv), ok);

    EXPECT_EQ(sc->presented_image(nullptr, nullptr, nullptr), nullptr);
    const float red[4] = {1, 0, 0, 1};
    ctx->clear_render_target_view(rtv, red);
    const uint64_t frame = dev->frame();
    ASSERT_EQ(sc->present(1, 0), ok);
    const float blue[4] = {0, 0, 1, 1};
    ctx->clear_render_target_view(rtv, blue);  // drawing the next frame leaves the presented one alone
    ASSERT_EQ(sc->present(0, 0), ok);
    EXPECT_EQ(sc->present_count(), 2u);
    EXPECT_EQ(control().presents(), 2u);
    EXPECT_EQ(ctx->counters().presents, 2u);
    EXPECT_EQ(dev->frame(), frame + 2);
    EXPECT_EQ(sc->last_sync_interval(), 0u);

    uint32_t pitch = 0, w = 0, h = 0;
    const uint8_t* img = sc->presented_image(&pitch, &w, &h);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(pitch, 32u);
    // B8G8R8A8 in memory: blue, green, red, alpha.
    EXPECT_EQ(img[0], 0xFF);
    EXPECT_EQ(img[2], 0x00);
    EXPECT_EQ(img[3 * pitch + 7 * 4 + 3], 0xFF);

    EXPECT_EQ(sc->present(5, 0), error_invalid_call);
    EXPECT_EQ(sc->present_count(), 2u);
    rtv->release();
    bb->release();
}

// Each present keeps what the back buffer held then, whether the frame was only cleared or written.
TEST_F(SwapChainTest, ThePresentedImageFollowsClearsAndWrites) {
    ASSERT_EQ(fac->create_swap_chain(dev, &desc, &sc), ok);
    texture2d* bb = nullptr;
    ASSERT_EQ(sc->get_buffer(0, &bb), ok);
    render_target_view* rtv = nullptr;
    ASSERT_EQ(dev->create_render_target_view(bb, nullptr, &rtv), ok);
    std::vector<uint32_t> pattern(8 * 4);
    for (uint32_t i = 0; i < pattern.size(); ++i) pattern[i] = 0x10203000u + i;
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    struct Frame {
        const char* what;
        const float* clear;  // or the pattern when null
        bool looked_at;      // the image is read after this present
    };
    const Frame frames[] = {{"cleared red", red, true},   {"cleared blue", blue, false}, {"written", nullptr, true},
                            {"cleared blue", blue, true}, {"written again", nullptr, true}};
    for (const Frame& f : frames) {
        if (f.clear)
            ctx->clear_render_target_view(rtv, f.clear);
        else
            ctx->update_subresource(bb, 0, nullptr, pattern.data(), 32, 0);
        ASSERT_EQ(sc->present(0, 0), ok);
        if (!f.looked_at) continue;
        uint32_t pitch = 0;
        const uint8_t* img = sc->presented_image(&pitch, nullptr, nullptr);
        ASSERT_NE(img, nullptr);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                uint32_t texel;
                std::memcpy(&texel, img + y * pitch + x * 4, 4);
                const uint32_t want = f.clear == red ? 0xFFFF0000u : f.clear == blue ? 0xFF0000FFu : pattern[y * 8 + x];
                EXPECT_EQ(texel, want) << f.what << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(control().error_count(), 0u);
    rtv->release();
    bb->release();
}

std::vector<uint64_t> g_observed_presents;
void ObservePresent(uint64_t n) { g_observed_presents.push_back(n); }

// The present observer hears every counted present with the running count, failed presents not, and
// nothing after it is taken away or the control side is reset.
TEST_F(SwapChainTest, ThePresentObserverHearsEachPresent) {
    ASSERT_EQ(fac->create_swap_chain(dev, &desc, &sc), ok);
    g_observed_presents.clear();
    control().set_present_observer(ObservePresent);
    ASSERT_EQ(sc->present(0, 0), ok);
    control().fail_presents(true);
    EXPECT_NE(sc->present(0, 0), ok);
    control().fail_presents(false);
    ASSERT_EQ(sc->present(1, 0), ok);
    EXPECT_EQ(g_observed_presents, (std::vector<uint64_t>{1, 2}));
    control().set_present_observer(nullptr);
    ASSERT_EQ(sc->present(0, 0), ok);
    control().set_present_observer(ObservePresent);
    control().reset();
    ASSERT_EQ(sc->present(0, 0), ok);
    EXPECT_EQ(g_observed_presents.size(), 2u);
}

TEST_F(SwapChainTest, ResizeIsRefusedWhileTheBackBufferIsStillReferenced) {
    ASSERT_EQ(fac->create_swap_chain(dev, &desc, &sc), ok);
    texture2d* bb = nullptr;
    ASSERT_EQ(sc->get_buffer(0, &bb), ok);
    render_target_view* rtv = nullptr;
    ASSERT_EQ(dev->create_render_target_view(bb, nullptr, &rtv), ok);
    ctx->om_set_render_targets(1, &rtv, nullptr);

    EXPECT_EQ(sc->resize_buffers(2, 16, 16, format::unknown, 0), error_invalid_call);
    // Released until zero, as callers do; a binding alone does not block the resize.
    while (bb->release() != 0) {
    }
    EXPECT_EQ(sc->resize_buffers(2, 16, 16, format::unknown, 0), error_invalid_call);
    while (rtv->release() != 0) {
    }
    ASSERT_EQ(sc->resize_buffers(2, 16, 12, format::unknown, 0), ok);
    swap_chain_desc now;
    sc->get_desc(&now);
    EXPECT_EQ(now.buffer_desc.width, 16u);
    EXPECT_EQ(now.buffer_desc.height, 12u);
    ASSERT_EQ(sc->get_buffer(0, &bb), ok);
    texture2d_desc td;
    bb->get_desc(&td);
    EXPECT_EQ(td.height, 12u);
    bb->release();
    ctx->clear_state();
}

TEST_F(SwapChainTest, FullScreenStateAndContainingOutput) {
    ASSERT_EQ(fac->create_swap_chain(dev, &desc, &sc), ok);
    bool fs = true;
    output* target = nullptr;
    ASSERT_EQ(sc->get_fullscreen_state(&fs, &target), ok);
    EXPECT_FALSE(fs);
    EXPECT_EQ(target, nullptr);

    ASSERT_EQ(sc->set_fullscreen_state(true, nullptr), ok);
    ASSERT_EQ(sc->get_fullscreen_state(&fs, &target), ok);
    EXPECT_TRUE(fs);
    ASSERT_NE(target, nullptr);
    output* containing = nullptr;
    ASSERT_EQ(sc->get_containing_output(&containing), ok);
    EXPECT_EQ(containing, target);
    output_desc od;
    containing->get_desc(&od);
    EXPECT_TRUE(od.attached_to_desktop);
    containing->release();
    target->release();
    ASSERT_EQ(sc->set_fullscreen_state(false, nullptr), ok);
    sc->get_desc(&desc);
    EXPECT_TRUE(desc.windowed);
}

TEST_F(SwapChainTest, CreationChecksAndFailureKnob) {
    swap_chain_desc bad = desc;
    bad.output_window = 0;
    EXPECT_EQ(fac->create_swap_chain(dev, &bad, &sc), error_invalid_call);
    bad = desc;
    bad.buffer_desc.format = format::r8_unorm;
    EXPECT_EQ(fac->create_swap_chain(dev, &bad, &sc), error_invalid_call);

    control().fail_swap_chain_creation(true, e_outofmemory);
    EXPECT_EQ(fac->create_swap_chain(dev, &desc, &sc), e_outofmemory);
    EXPECT_EQ(sc, nullptr);
    control().fail_swap_chain_creation(false);
    EXPECT_EQ(fac->create_swap_chain(dev, &desc, &sc), ok);
}

TEST_F(SwapChainTest, DeviceAndSwapChainInOneCall) {
    swap_chain* chain = nullptr;
    device* d = nullptr;
    context* c = nullptr;
    feature_level got{};
    const feature_level want[] = {feature_level::level_11_0};
    ASSERT_EQ(create_device_and_swap_chain(nullptr, driver_type::hardware, create_device_flag::bgra_support, want, 1,
                                           &desc, &chain, &d, &got, &c),
              ok);
    EXPECT_EQ(got, feature_level::level_11_0);
    ASSERT_EQ(chain->present(0, 0), ok);
    EXPECT_EQ(d->frame(), 1u);
    chain->release();
    c->release();
    d->release();

    control().fail_device_creation(true);
    EXPECT_EQ(create_device_and_swap_chain(nullptr, driver_type::hardware, 0, want, 1, &desc, &chain, &d, &got, &c),
              e_fail);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(d, nullptr);
}

}  // namespace
