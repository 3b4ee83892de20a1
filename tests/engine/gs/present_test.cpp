#include "engine/gs/present.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/gs/device_create.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_window.h"
#include "platform/gpu/control.h"
#include "platform/gpu/display.h"
#include "platform/window/control.h"
#include "platform/window/display.h"
#include "platform/window/window.h"

namespace {

using namespace vqd;
namespace gpu = plat::gpu;

gpu::mode_desc present_mode(uint32_t num, uint32_t den) {
    gpu::mode_desc m;
    m.width = 1920;
    m.height = 1080;
    m.refresh_rate = {num, den};
    return m;
}

// The frame limiter's clock in the tests: time stands still until the limiter waits, and a wait moves it
// straight to the time waited for.
std::atomic<uint64_t> g_test_now{1000000000000u};
uint64_t test_now_ns() { return g_test_now.load(); }
void test_wait_ns(uint64_t until) {
    if (until > g_test_now.load()) g_test_now.store(until);
}
constexpr gs_frame_clock kTestClock{test_now_ns, test_wait_ns};

// A device on one 1920 x 1080 display whose current refresh rate each test chooses.
class Present : public ::testing::Test {
protected:
    void SetUp() override { gs_present_set_frame_clock(&kTestClock); }
    void TearDown() override {
        gs_present_set_frame_clock(nullptr);
        gs_device_shutdown(&device_);
        gs_window_destroy(window_);
        g_gs_applied_settings = nullptr;
        get_display_info().set_slow_frame(0);
        plat::window::control().set_display_flags(0);
        gpu::control().reset();
    }
    void start(uint32_t num, uint32_t den, int32_t fps_mode = 1) {
        gpu::control().reset();
        gpu::display_profile p;
        p.adapters.resize(1);
        p.adapters[0].outputs.resize(1);
        p.adapters[0].outputs[0].modes = {present_mode(num, den)};
        gpu::control().set_profile(p);
        settings_[18] = fps_mode;
        g_gs_applied_settings = settings_;
        get_display_info().current_mode() = {};
        get_display_info().set_slow_frame(0);
        window_ = gs_window_create(kWsOverlappedWindow, 0, 640, 480);
        gs_device_description record{0, kGsDefaultModeWord, 2, 0x20120, window_, 0, 0};
        ASSERT_GE(gs_device_init(&device_, &record), 0);
    }
    uint32_t last_sync() const { return device_.chain->last_sync_interval(); }

    cgs_device device_;
    uint64_t window_ = 0;
    int32_t settings_[32] = {};
};

TEST_F(Present, SlowDisplaysChooseSyncIntervalAndFrameRate) {
    struct Case {
        uint32_t num, den;
        uint32_t display_flags;
        uint32_t want_sync;
        bool slow_frame;
    };
    const Case cases[] = {
        {24, 1, 0, 0, true},                         // below 29 Hz: no vertical sync
        {30, 1, 0, 1, true},                         // 30 Hz keeps the interval, plays at 30
        {30, 1, plat::window::kDmInterlaced, 1, false},  // interlaced 30 Hz counts as 60
        {60000, 1001, 0, 1, false},
        {60, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        start(c.num, c.den);
        plat::window::control().set_display_flags(c.display_flags);
        get_display_info().set_slow_frame(c.slow_frame ? 0 : 1);
        ASSERT_GE(gs_present(&device_, 1), 0);
        EXPECT_EQ(last_sync(), c.want_sync) << c.num << "/" << c.den;
        EXPECT_EQ(get_display_info().is_slow_frame(), c.slow_frame) << c.num << "/" << c.den;
        gs_device_shutdown(&device_);
        gs_window_destroy(window_);
        window_ = 0;
    }
}

// A refresh rate that cannot be read on either monitor counts as 0 Hz: no vertical sync and 30 frames a second.
TEST_F(Present, AnUnreadableDisplayFrequencyCountsAsZeroHertz) {
    start(60, 1);
    plat::window::control().fail_display_settings(true);
    const int32_t r = gs_present(&device_, 1);
    plat::window::control().fail_display_settings(false);
    ASSERT_GE(r, 0);
    EXPECT_EQ(last_sync(), 0u);
    EXPECT_TRUE(get_display_info().is_slow_frame());
}

TEST_F(Present, EachPresentAdvancesTheBackBufferIndexAndCountsTheFrame) {
    start(60, 1);
    const uint64_t frames = plat::window::control().frames_presented();
    const uint32_t index = device_.back_buffer_index;
    ASSERT_GE(gs_present(&device_, 1), 0);
    EXPECT_EQ(device_.back_buffer_index, (index + 1) % device_.buffer_count);
    ASSERT_GE(gs_present(&device_, 1), 0);
    EXPECT_EQ(device_.back_buffer_index, index);
    EXPECT_EQ(plat::window::control().frames_presented(), frames + 2);
    EXPECT_EQ(device_.frequency_invalid, 0);
    EXPECT_EQ(device_.timestamp_frequency, 1000000000u);
}

// A failed present hands its code back and leaves the back buffer and the frequency poll alone; the
// limiter still holds the frame.
TEST_F(Present, AFailedPresentKeepsTheBackBufferIndex) {
    start(60, 1, 0);
    ASSERT_GE(gs_present(&device_, 1), 0);
    const uint32_t index = device_.back_buffer_index;
    const uint64_t frames = plat::window::control().frames_presented();
    device_.timestamp_frequency = 12345;
    device_.frequency_invalid = 0;
    gpu::control().fail_presents(true, gpu::e_outofmemory);
    const uint64_t t0 = test_now_ns();
    EXPECT_EQ(gs_present(&device_, 1), gpu::e_outofmemory);
    EXPECT_EQ(gs_present(&device_, 1), gpu::e_outofmemory);
    EXPECT_EQ(test_now_ns() - t0, 2u * (1000000000u / 30));  // two frames held at 30 a second
    EXPECT_EQ(device_.back_buffer_index, index);
    EXPECT_EQ(plat::window::control().frames_presented(), frames);
    EXPECT_EQ(device_.timestamp_frequency, 12345u);
    EXPECT_EQ(device_.frequency_invalid, 0);
    gpu::control().fail_presents(false);
    ASSERT_GE(gs_present(&device_, 1), 0);
    EXPECT_EQ(device_.back_buffer_index, (index + 1) % device_.buffer_count);
}

// A windowed game counts with the lower of its own monitor's and the primary monitor's refresh rate.
TEST_F(Present, TheSlowerOfTheWindowsAndThePrimaryMonitorCounts) {
    struct Case {
        uint32_t primary_hz, second_hz;
        bool slow_frame;
    };
    const Case cases[] = {
        {50, 60, true},   // on a 60 Hz monitor beside a 50 Hz primary: 50 Hz, 30 frames a second
        {60, 50, true},   // on the 50 Hz monitor itself
        {60, 60, false},
        {60, 144, false}, // a faster monitor is held to the primary's 60
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.primary_hz << " / " << c.second_hz);
        start(60, 1);
        gpu::display_profile p = gpu::control().profile();
        p.adapters[0].outputs[0].desktop = {0, 0, 1920, 1080};
        p.adapters[0].outputs[0].modes = {present_mode(c.primary_hz, 1)};
        gpu::output_profile second = p.adapters[0].outputs[0];
        second.device_name = u"\\\\.\\DISPLAY2";
        second.monitor = 0x10002;
        second.desktop = {1920, 0, 3840, 1080};
        second.modes = {present_mode(c.second_hz, 1)};
        p.adapters[0].outputs.push_back(second);
        gpu::control().set_profile(p);
        ASSERT_TRUE(plat::window::move_window(gs_platform_window(window_), 2200, 100, 660, 500, false));
        EXPECT_FLOAT_EQ(gs_present_refresh_rate(&device_), float(std::min(c.primary_hz, c.second_hz)));
        get_display_info().set_slow_frame(c.slow_frame ? 0 : 1);
        ASSERT_GE(gs_present(&device_, 1), 0);
        EXPECT_EQ(last_sync(), 1u);
        EXPECT_EQ(get_display_info().is_slow_frame(), c.slow_frame);
        gs_device_shutdown(&device_);
        gs_window_destroy(window_);
        window_ = 0;
    }
}

TEST_F(Present, TheLimiterHoldsThirtyFramesASecond) {
    start(60, 1, 0);
    ASSERT_GE(gs_present(&device_, 1), 0);
    const uint64_t t0 = test_now_ns();
    for (int i = 0; i < 3; ++i) ASSERT_GE(gs_present(&device_, 1), 0);
    EXPECT_EQ(test_now_ns() - t0, 3u * (1000000000u / 30));
    // A frame that took longer than its share is not held further.
    g_test_now.fetch_add(50000000u);
    const uint64_t t1 = test_now_ns();
    ASSERT_GE(gs_present(&device_, 1), 0);
    EXPECT_EQ(test_now_ns(), t1);
}

TEST_F(Present, FpsModeOneIssuesNoTimerQueries) {
    start(60, 1, 1);
    get_display_info().set_slow_frame(1);
    for (int i = 0; i < 4; ++i) ASSERT_GE(gs_present(&device_, 1), 0);
    for (const gs_timer_set& t : device_.timers) EXPECT_EQ(t.open | t.ready, 0);
    EXPECT_FALSE(get_display_info().is_slow_frame());
}

TEST_F(Present, FpsModeTwoFallsBackToThirtyWhenTheGpuIsSlow) {
    start(60, 1, 2);
    int presents = 0;
    while (!get_display_info().is_slow_frame() && presents < 12) {
        std::this_thread::sleep_for(std::chrono::milliseconds(45));  // a frame of 45 ms on the GPU clock
        ASSERT_GE(gs_present(&device_, 1), 0);
        ++presents;
    }
    EXPECT_TRUE(get_display_info().is_slow_frame());
    // Each set is read back three presents after it was opened.
    EXPECT_GE(presents, 3);
}

TEST(FrameRateGovernor, TwentyMillisecondFramesDropToThirtyAtTheFifthReadBack) {
    get_display_info().set_slow_frame(0);
    gs_frame_rate_governor g;
    EXPECT_FLOAT_EQ(g.slack, 0.0333332f);
    int switched_at = 0;
    for (int i = 1; i <= 8 && switched_at == 0; ++i)
        if (gs_frame_rate_governor_step(&g, 0.020f)) switched_at = i;
    EXPECT_EQ(switched_at, 5);
    EXPECT_TRUE(get_display_info().is_slow_frame());
    // At 30 a single 10 ms frame refills the slack past a 60 Hz frame and switches back.
    EXPECT_TRUE(gs_frame_rate_governor_step(&g, 0.010f));
    EXPECT_FALSE(get_display_info().is_slow_frame());
    // The slack never passes a 30 Hz frame nor falls below zero.
    for (int i = 0; i < 10; ++i) gs_frame_rate_governor_step(&g, 0.0f);
    EXPECT_FLOAT_EQ(g.slack, 0.0333332f);
    get_display_info().set_slow_frame(1);
    for (int i = 0; i < 10; ++i) gs_frame_rate_governor_step(&g, 1.0f);
    EXPECT_EQ(g.slack, 0.0f);
    get_display_info().set_slow_frame(0);
}

TEST(FrameRateGovernor, TheFrameReadsTheFlagWhileTheRenderThreadSwitchesIt) {
    get_display_info().set_slow_frame(0);
    std::atomic<bool> done{false};
    std::atomic<int> switches{0};
    std::thread render([&] {
        gs_frame_rate_governor g;
        for (int i = 0; i < 200000; ++i)
            if (gs_frame_rate_governor_step(&g, (i / 8) % 2 == 0 ? 0.040f : 0.0f)) switches.fetch_add(1);
        done.store(true);
    });
    std::vector<std::thread> readers;
    std::atomic<long> seen_slow{0};
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!done.load())
                if (get_display_info().is_slow_frame()) seen_slow.fetch_add(1);
        });
    render.join();
    for (std::thread& r : readers) r.join();
    EXPECT_GT(switches.load(), 1000);
    get_display_info().set_slow_frame(0);
}

}  // namespace
