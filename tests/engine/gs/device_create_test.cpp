/*
 * Makes the graphics device on a simulated adapter with two 1920 x 1080 outputs side by side and
 * checks the result. The fixture loads that profile, enumerates it into the shared display
 * information and creates a 1280 x 720 window; the tests then call gs_device_init and compare the
 * swap chain, the device's fields, the mode in force and the window. The simulated gpu, the
 * display information and g_gs_applied_settings are global, so the teardown has to put them back.
 */
#include "engine/gs/device_create.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_window.h"
#include "engine/gs/target_bind.h"
#include "platform/gpu/control.h"
#include "platform/gpu/display.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace {

using namespace vqd;
namespace gpu = plat::gpu;

gpu::output_profile device_output(const char16_t* name, int32_t left) {
    gpu::output_profile o;
    o.device_name = name;
    o.desktop = {left, 0, left + 1920, 1080};
    o.modes = gpu::usual_modes(1920, 1080);
    return o;
}

// A device object made on a two-device_output profile with the display's mode in force set to a 1280 x 720 window.
class DeviceCreate : public ::testing::Test {
protected:
    void SetUp() override {
        gpu::control().reset();
        gpu::display_profile p;
        p.adapters.resize(1);
        p.adapters[0].outputs = {device_output(u"\\\\.\\DISPLAY1", 0), device_output(u"\\\\.\\DISPLAY2", 1920)};
        gpu::control().set_profile(p);
        Brix::display_info& info = get_display_info();
        info.reset();
        ASSERT_EQ(info.enumerate(nullptr), 0u);
        // The shell asks for a 1280 x 720 window on the first device_output.
        info.params = {};
        info.params.v[8] = Brix::kWindowed;
        info.params.v[12] = 1280;
        info.params.v[13] = 720;
        // Cleared so that a mode read after gs_device_init, its refresh rate included, was put
        // there by the init and not by an earlier test.
        info.current_mode() = {};
        window_ = gs_window_create(kWsOverlappedWindow, 0, 1280, 720);
        info.window = window_;
        record_ = {0, kGsDefaultModeWord, 3, 0x20120, window_, 1, 0};
    }
    // Also runs after tests that shut the device down themselves or never got one made, so
    // gs_device_shutdown has to accept a device that holds nothing. The device goes before the
    // window it presents to.
    void TearDown() override {
        gs_device_shutdown(&device_);
        gs_window_destroy(window_);
        // Tests point this at an array in their own body, which is gone by the time the next test
        // starts.
        g_gs_applied_settings = nullptr;
        get_display_info().window = 0;
        get_display_info().params = {};
        get_display_info().reset();
        get_display_info().current_mode() = {};
        gpu::control().reset();
    }
    // Asks the chain afresh at each call, so a resize between two calls shows. Needs a
    // gs_device_init that made the chain.
    gpu::swap_chain_desc chain_desc() {
        gpu::swap_chain_desc d;
        device_.chain->get_desc(&d);
        return d;
    }

    cgs_device device_;
    uint64_t window_ = 0;
    gs_device_description record_{};
};

// Without a record and before the graphics start-up made its window, the device takes the foreground
// window.
TEST_F(DeviceCreate, WithoutARecordTheDeviceTakesTheForegroundWindow) {
    ASSERT_EQ(g_gs_context, nullptr);
    ASSERT_TRUE(plat::window::set_foreground_window(gs_platform_window(window_)));
    ASSERT_GE(gs_device_init(&device_, nullptr), 0);
    EXPECT_EQ(device_.window, window_);
    gpu::swap_chain_desc d = chain_desc();
    EXPECT_EQ(d.output_window, window_);
}

TEST_F(DeviceCreate, TheBackBufferTakesTheModeInForceAndAtLeastTwoBuffers) {
    record_.buffer_count = 1;
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    const gpu::swap_chain_desc d = chain_desc();
    EXPECT_EQ(d.buffer_count, 2u);
    EXPECT_EQ(d.buffer_desc.width, 1280u);
    EXPECT_EQ(d.buffer_desc.height, 720u);
    EXPECT_EQ(d.buffer_desc.format, gpu::format::b8g8r8a8_unorm);
    // The packed word holds width minus one from bit 0 and height minus one from bit 14, so 1280 x
    // 720 goes in as 1279 and 719 << 14. Leaving out either subtraction puts the size off by one.
    EXPECT_EQ(device_.back_buffer_desc.packed, (1279u | 719u << 14 | 1u << 28));
    EXPECT_EQ(device_.back_buffer_desc.flags, 0x92020u);
    EXPECT_EQ(device_.depth_desc.format, kDepthFormatWord);
    EXPECT_EQ(device_.depth_desc.flags, 0xA4020u);
    EXPECT_NE(device_.depth_view, nullptr);
    EXPECT_EQ(device_.back_buffer_index, 0u);
    EXPECT_EQ(device_.association_flags, 2u);  // the system's Alt+Enter is off
    EXPECT_EQ(device_.fallback_width, 1600u);
    // The global vectors: three fixed entries, quiet NaN elsewhere.
    EXPECT_EQ(device_.global_vectors[2][0], 1.0f);
    uint32_t bits = 0;
    // The bits are compared, not the float: a NaN is unequal to everything, itself included, so
    // EXPECT_EQ on the value would fail even when the entry is right.
    std::memcpy(&bits, &device_.global_vectors[200][3], 4);
    EXPECT_EQ(bits, kQuietNanBits);
    // The bound-target record rides on the immediate context.
    EXPECT_EQ(gs_target_record_of(device_.immediate), &device_.bound);
}

TEST_F(DeviceCreate, TargetBindingOnTheImmediateContextFillsTheDevicesRecordAndNothingElse) {
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    const uint32_t level = device_.feature_level;
    const uint32_t association = device_.association_flags;
    // A level of 0 would hide a stray write of zeros past the record, as the comparison at the end
    // would still hold.
    ASSERT_NE(level, 0u);
    EXPECT_EQ(gs_target_record_of(device_.immediate), &device_.bound);
    // The back buffer and its depth view, the way the device binds them for its first clears.
    gs_set_target(device_.immediate, kGsBackBuffer, kGsBackBuffer, nullptr, 0, 0);
    EXPECT_EQ(device_.bound.count, 1u);
    EXPECT_EQ(device_.bound.colour[0], device_.back_buffer_view);
    EXPECT_EQ(device_.bound.depth, device_.depth_view);
    EXPECT_EQ(device_.bound.width, 1280u);
    EXPECT_EQ(device_.bound.height, 720u);
    // The fields after the record are the device's own: nothing was written past the record.
    EXPECT_EQ(device_.feature_level, level);
    EXPECT_EQ(device_.association_flags, association);
}

// Makes the device three times in one object: with no vendor set, with the vendor set, and with
// the vendor set but its creation failing. An empty application name shows that the plain path
// ran. A shutdown comes before each further init, since the object holds one device at a time.
TEST_F(DeviceCreate, TheVendorPathIsTakenOnlyOnItsGraphicsProcessor) {
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    EXPECT_EQ(gpu::control().extension_app_name(), "");
    gs_device_shutdown(&device_);
    gpu::control().set_extension_vendor(0x1002);
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    EXPECT_EQ(gpu::control().extension_app_name(), "VARNEL3");
    EXPECT_NE(device_.vendor, nullptr);
    gs_device_shutdown(&device_);
    // A failing extension creation falls back to the plain creation.
    gpu::control().fail_extension_device_creation(true);
    EXPECT_GE(gs_device_init(&device_, &record_), 0);
    EXPECT_NE(device_.chain, nullptr);
}

TEST_F(DeviceCreate, AFailedCreationReturnsItsCodeAndMakesNothing) {
    gpu::control().fail_device_creation(true, gpu::e_outofmemory);
    EXPECT_EQ(gs_device_init(&device_, &record_), gpu::e_outofmemory);
    EXPECT_EQ(device_.device, nullptr);
    EXPECT_EQ(device_.chain, nullptr);
    EXPECT_EQ(gs_device_resize_buffers(&device_, 800, 600), 1);
}

TEST_F(DeviceCreate, ARefusedCreationIsTriedAgainWithTheRateScaledThenUnspecified) {
    struct refusal {
        uint32_t refused;  // attempts the device refuses, from the first
        uint32_t scale;    // of the refresh rate the swap chain is made with
    };
    // With a mode of 60/1, no refusal gives a chain at 60/1, one refusal gives 60000/1000, which
    // is the same rate written differently, and two give 0/0, which leaves the rate unspecified.
    const refusal cases[] = {{0, 1}, {1, 1000}, {2, 0}};
    for (const refusal& c : cases) {
        gpu::control().fail_next_device_creations(c.refused, gpu::e_outofmemory);
        ASSERT_GE(gs_device_init(&device_, &record_), 0) << c.refused;
        const Brix::display_mode& mode = get_display_info().current_mode();
        ASSERT_NE(mode.refresh_numerator, 0u);
        const gpu::swap_chain_desc d = chain_desc();
        EXPECT_EQ(d.buffer_desc.refresh_rate.numerator, mode.refresh_numerator * c.scale) << c.refused;
        EXPECT_EQ(d.buffer_desc.refresh_rate.denominator, mode.refresh_denominator * c.scale) << c.refused;
        EXPECT_EQ(gpu::control().take_device_creation_failure(), gpu::ok) << "every refusal was tried through";
        // Shutdown comes before the assignment because it needs the pointers that the assignment
        // wipes; the next case then starts from initial values.
        gs_device_shutdown(&device_);
        device_ = {};
    }
    // Three refusals: the third attempt's code comes back and nothing is made.
    gpu::control().fail_next_device_creations(3, gpu::e_outofmemory);
    // Fewer than three attempts would leave a refusal for the last check to find, and a fourth
    // would succeed, so the two results together pin the number of attempts at three.
    EXPECT_EQ(gs_device_init(&device_, &record_), gpu::e_outofmemory);
    EXPECT_EQ(device_.device, nullptr);
    EXPECT_EQ(device_.chain, nullptr);
    EXPECT_EQ(gpu::control().take_device_creation_failure(), gpu::ok);
}

// The window starts at 1280 x 720, yet leaving full screen gives 1600 x 900: the toggle uses the
// fallback size and does not return to the earlier one.
TEST_F(DeviceCreate, LeavingFullScreenByTogglingGivesTheFallbackSize) {
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    ASSERT_GE(gs_device_set_fullscreen(&device_, true), 0);
    EXPECT_TRUE(gs_device_is_fullscreen(&device_));
    ASSERT_GE(gs_device_toggle_fullscreen(&device_), 0);
    EXPECT_FALSE(gs_device_is_fullscreen(&device_));
    EXPECT_EQ(chain_desc().buffer_desc.width, 1600u);
    EXPECT_EQ(chain_desc().buffer_desc.height, 900u);
    EXPECT_EQ(device_.back_buffer_desc.width, 1600u);
}

TEST_F(DeviceCreate, AltEnterFromExclusiveFullScreenGivesA1600By900Window) {
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    const Brix::display_mode full{1920, 1080, 60, 1, Brix::kFullScreen, 0, 0};
    ASSERT_GE(gs_device_apply_display_mode(&device_, &full, true), 0);
    EXPECT_TRUE(gs_device_is_fullscreen(&device_));
    EXPECT_EQ(get_display_info().current_mode(), full);
    ASSERT_GE(gs_device_toggle_window_mode(&device_, 0), 0);
    const Brix::display_mode& now = get_display_info().current_mode();
    EXPECT_EQ(now.kind, Brix::kWindowed);
    EXPECT_EQ(now.width, 1600u);
    EXPECT_EQ(now.height, 900u);
    EXPECT_EQ(chain_desc().buffer_desc.width, 1600u);
    EXPECT_EQ(get_display_info().mode_update_flag, 0u);
}

// settings[31] decides where a toggle out of a window leads: 1 gives borderless at the desktop's
// 1920, although the settings name 1280, and 0 gives exclusive full screen with the size and rate
// from entries 2, 3, 5 and 6. Borderless covers the output, but gs_device_is_fullscreen still
// answers false.
TEST_F(DeviceCreate, AltEnterFromAWindowChoosesThePreferredFullScreen) {
    int32_t settings[32] = {};
    settings[4] = Brix::kWindowed;
    settings[9] = 1280;
    settings[10] = 720;
    settings[31] = 1;  // borderless preferred
    g_gs_applied_settings = settings;
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    ASSERT_GE(gs_device_toggle_window_mode(&device_, 0), 0);
    EXPECT_EQ(get_display_info().current_mode().kind, Brix::kBorderless);
    EXPECT_EQ(get_display_info().current_mode().width, 1920u);
    EXPECT_FALSE(gs_device_is_fullscreen(&device_));

    settings[31] = 0;  // exclusive preferred, at the set resolution
    settings[2] = 1280;
    settings[3] = 720;
    settings[5] = 60;
    settings[6] = 1;
    // Written straight into the display information so that the second toggle starts from a window
    // again, not from borderless.
    get_display_info().current_mode() = {1280, 720, 60, 1, Brix::kWindowed, 0, 0};
    ASSERT_GE(gs_device_toggle_window_mode(&device_, 0), 0);
    EXPECT_TRUE(gs_device_is_fullscreen(&device_));
    EXPECT_EQ(get_display_info().current_mode(), (Brix::display_mode{1280, 720, 60, 1, Brix::kFullScreen, 0, 0}));
}

TEST_F(DeviceCreate, AFullScreenRequestWithoutAModeListChangesNothing) {
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    // A copy, not a reference: current_mode returns the stored mode itself, and a reference would
    // be compared with itself at the end.
    const Brix::display_mode before = get_display_info().current_mode();
    const Brix::display_mode full{1920, 1080, 60, 1, Brix::kFullScreen, 0, 9};  // no such device_output
    EXPECT_EQ(gs_device_apply_display_mode(&device_, &full, true), 1);
    EXPECT_EQ(get_display_info().current_mode(), before);
    EXPECT_EQ(get_display_info().mode_update_flag, 0u);
}

TEST_F(DeviceCreate, AWindowRequestPlacesTheWindowAtTheOutputOrigin) {
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    const Brix::display_mode m{1024, 768, 60, 1, Brix::kWindowed, 0, 1};
    ASSERT_GE(gs_device_apply_display_mode(&device_, &m, true), 0);
    const gs_window_record* w = gs_window_get(window_);
    EXPECT_EQ(w->left, 1920);
    EXPECT_EQ(w->client_width, 1024);
    EXPECT_EQ(w->style & kWsOverlappedWindow, kWsOverlappedWindow);
    EXPECT_EQ(chain_desc().buffer_desc.width, 1024u);
    EXPECT_EQ(get_display_info().current_mode(), m);
}

TEST_F(DeviceCreate, ThePlatformWindowIsStyledAndPlacedForEachMode) {
    namespace pw = plat::window;
    pw::control().reset();
    pw::WindowClass cls;
    cls.proc = pw::default_window_proc;
    cls.class_name = "device_test_window";
    ASSERT_NE(pw::register_class(cls), 0);
    pw::Window w = pw::create_window(0, "device_test_window", "t", pw::kWsOverlappedWindow, 0, 0, 800, 600, nullptr,
                                     nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    record_.window = reinterpret_cast<uint64_t>(w);
    ASSERT_GE(gs_device_init(&device_, &record_), 0);

    const Brix::display_mode borderless{1920, 1080, 60, 1, Brix::kBorderless, 0, 1};
    ASSERT_GE(gs_device_apply_display_mode(&device_, &borderless, true), 0);
    // Masking with both styles checks two things at once: the popup bit is on and all bits of the
    // overlapped style are off.
    EXPECT_EQ(uint32_t(pw::get_window_long(w, pw::kGwlStyle)) & (kWsPopup | kWsOverlappedWindow), kWsPopup);
    pw::Rect r{};
    pw::get_window_rect(w, &r);
    EXPECT_EQ(r.left, 1920);
    EXPECT_EQ(r.right - r.left, 1920);
    EXPECT_TRUE(pw::is_window_visible(w));

    const Brix::display_mode window{1280, 720, 60, 1, Brix::kWindowed, 0, 0};
    ASSERT_GE(gs_device_apply_display_mode(&device_, &window, true), 0);
    EXPECT_EQ(uint32_t(pw::get_window_long(w, pw::kGwlStyle)) & kWsOverlappedWindow, kWsOverlappedWindow);
    pw::Rect client{};
    pw::get_client_rect(w, &client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 720);
    EXPECT_EQ(g_gs_window_state.style & kWsPopup, kWsPopup);  // the state before the change was saved
    // Shut down here and not in the teardown, so that the device is gone before the window control
    // is reset.
    gs_device_shutdown(&device_);
    pw::control().reset();
}

TEST_F(DeviceCreate, ExclusiveFullScreenTakesTheEntrysOwnOutputWhenOutputsWereRenumbered) {
    // Only the second output is on the desktop: the display information lists it as output 0.
    gpu::display_profile p;
    p.adapters.resize(1);
    p.adapters[0].outputs = {device_output(u"\\\\.\\DISPLAY1", 0), device_output(u"\\\\.\\DISPLAY2", 1920)};
    p.adapters[0].outputs[0].attached = false;
    gpu::control().set_profile(p);
    Brix::display_info& info = get_display_info();
    info.reset();
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    ASSERT_EQ(info.adapters[0].outputs.count, 1u);
    ASSERT_EQ(info.adapters[0].outputs[0].output_index, 0u);
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    // Output 0 here is the number in the display information. The adapter still counts the
    // detached output first, so the chain has to be given the adapter's output 1; using 0 as the
    // adapter's index would pick the monitor that is off the desktop.
    const Brix::display_mode full{1920, 1080, 60, 1, Brix::kFullScreen, 0, 0};
    ASSERT_GE(gs_device_apply_display_mode(&device_, &full, true), 0);
    bool on = false;
    gpu::output* target = nullptr;
    device_.chain->get_fullscreen_state(&on, &target);
    ASSERT_TRUE(on);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->index(), 1u);  // the attached monitor, not the one off the desktop
    // get_fullscreen_state hands out a reference to the output, which the caller has to give back.
    target->release();
}

TEST_F(DeviceCreate, GammaIsRefusedInAWindow) {
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    EXPECT_EQ(gs_set_gamma(&device_, 1.0f), kGsAbort);
    ASSERT_GE(gs_device_set_fullscreen(&device_, true), 0);
    EXPECT_GE(gs_set_gamma(&device_, 1.0f), 0);
}

TEST_F(DeviceCreate, ShutdownReleasesEverything) {
    // Counted after the fixture's set-up, so any difference is down to init and shutdown alone.
    // The count also covers objects whose pointers are not checked here, such as the views.
    const int64_t before = gpu::control().live_objects();
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    gs_device_shutdown(&device_);
    EXPECT_EQ(device_.chain, nullptr);
    EXPECT_EQ(device_.device, nullptr);
    EXPECT_EQ(gpu::control().live_objects(), before);
}

// The fixture's parameters ask for a 1280 x 720 window, while the settings ask for borderless on
// output 1; the results follow the settings. They name no size, so the 1920 comes from the output.
TEST_F(DeviceCreate, TheWindowIsPreparedFromTheSettingsBeforeTheDeviceIsMade) {
    int32_t settings[32] = {};
    settings[1] = 1;  // output_id
    settings[4] = Brix::kBorderless;
    g_gs_applied_settings = settings;
    ASSERT_GE(gs_device_init(&device_, &record_), 0);
    Brix::display_info& info = get_display_info();
    EXPECT_EQ(info.selected_output, 1u);
    EXPECT_EQ(info.current_mode().kind, Brix::kBorderless);
    EXPECT_EQ(device_.output_left, 1920);
    EXPECT_EQ(chain_desc().buffer_desc.width, 1920u);
    const gs_window_record* w = gs_window_get(window_);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->style & (kWsPopup | kWsCaption), kWsPopup);
    EXPECT_EQ(w->left, 1920);
    EXPECT_EQ(w->client_width, 1920);
    EXPECT_TRUE(w->visible);
}

// Init answers 1 here, which is not negative, so a caller that only looks for results below zero
// does not see that no device was made. The null pointers and the unchanged object count show it.
TEST_F(DeviceCreate, AWindowThatCannotBePreparedMakesNoDevice) {
    const int64_t before = gpu::control().live_objects();
    get_display_info().adapters[0].outputs.clear();  // no mode list to fetch
    EXPECT_EQ(gs_device_init(&device_, &record_), 1);
    EXPECT_EQ(device_.device, nullptr);
    EXPECT_EQ(device_.chain, nullptr);
    EXPECT_EQ(gpu::control().live_objects(), before);
}

}  // namespace
