/*
 * Checks what the display side reports by walking from the factory to an adapter, on to its
 * outputs and then to their mode lists. What is found there comes from the profile held by
 * control(), either the default one after a reset or one that a test installs before enumerating.
 * Enumeration ends with error_not_found at the first index past the last entry. The gamma test
 * alone also needs a device and a swap chain, since gamma depends on the full-screen state.
 */
#include "platform/gpu/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gpu/control.h"
#include "tests/platform/gpu/gpu_test_fixture.h"

namespace {

using namespace plat::gpu;

// Works without a device: each test gets a factory only, and must release the adapters and outputs
// it obtains.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        control().reset();
        control().set_break_on_error(false);
        // Counted before the factory exists, so the total matches again only once the factory is
        // released too, which TearDown does before comparing.
        objects = control().live_objects();
        ASSERT_EQ(create_factory(&fac), ok);
    }
    void TearDown() override {
        fac->release();
        EXPECT_EQ(control().live_objects(), objects) << "objects left alive";
        control().reset();
    }
    int64_t objects = 0;
    // Asks twice, as callers do: a null array returns the count, then a second call fills an array
    // of that size. An output without modes gives an empty vector.
    std::vector<mode_desc> Modes(output* o, format f = format::b8g8r8a8_unorm) {
        uint32_t n = 0;
        EXPECT_EQ(o->get_display_mode_list(f, 0, &n, nullptr), ok);
        std::vector<mode_desc> m(n);
        // An empty vector may return a null data pointer, which would turn the second call into
        // another count query.
        if (n) {
            EXPECT_EQ(o->get_display_mode_list(f, 0, &n, m.data()), ok);
        }
        return m;
    }
    factory* fac = nullptr;
};

TEST_F(DisplayTest, DefaultProfileListsOneAttachedFullHdOutputWithSixtyHertzModes) {
    adapter* a = nullptr;
    ASSERT_EQ(fac->enum_adapters(0, &a), ok);
    adapter* none = nullptr;
    EXPECT_EQ(fac->enum_adapters(1, &none), error_not_found);
    EXPECT_EQ(none, nullptr);

    adapter_desc ad;
    ASSERT_EQ(a->get_desc(&ad), ok);
    EXPECT_NE(ad.vendor_id, 0u);
    EXPECT_GT(ad.dedicated_video_memory, 0u);

    output* o = nullptr;
    ASSERT_EQ(a->enum_outputs(0, &o), ok);
    output* o2 = nullptr;
    EXPECT_EQ(a->enum_outputs(1, &o2), error_not_found);
    output_desc od;
    ASSERT_EQ(o->get_desc(&od), ok);
    EXPECT_TRUE(od.attached_to_desktop);
    EXPECT_EQ(od.desktop_coordinates.right - od.desktop_coordinates.left, 1920);
    EXPECT_EQ(od.desktop_coordinates.bottom - od.desktop_coordinates.top, 1080);
    EXPECT_EQ(od.rotation, mode_rotation::identity);

    const std::vector<mode_desc> modes = Modes(o);
    bool full_60 = false, full_5994 = false;
    for (const mode_desc& m : modes) {
        EXPECT_LE(m.width, 1920u);
        EXPECT_LE(m.height, 1080u);
        EXPECT_EQ(m.format, format::b8g8r8a8_unorm);
        if (m.width == 1920 && m.height == 1080) {
            // Rates are compared as exact fractions, since 60000/1001 is about 59.94 Hz and must
            // stay distinct from 60/1.
            full_60 |= m.refresh_rate.numerator == 60 && m.refresh_rate.denominator == 1;
            full_5994 |= m.refresh_rate.numerator == 60000 && m.refresh_rate.denominator == 1001;
        }
    }
    EXPECT_TRUE(full_60);
    EXPECT_TRUE(full_5994);
    o->release();
    a->release();
}

TEST_F(DisplayTest, ConfiguredProfileGivesItsAdaptersOutputsAndModes) {
    display_profile p;
    adapter_profile a;
    a.description = u"Second Card";
    a.vendor_id = 0x1002;
    a.adapter_luid = {77, 1};
    output_profile detached;
    detached.device_name = u"\\\\.\\DISPLAY7";
    detached.attached = false;
    output_profile main;
    main.device_name = u"\\\\.\\DISPLAY8";
    // The rectangle is left, top, right, bottom: 3200 - 1920 gives a width of 1280, beginning at x
    // = 1920.
    main.desktop = {1920, 0, 3200, 1024};
    main.rotation = mode_rotation::rotate90;
    main.monitor = 0x4242;
    mode_desc m1;
    m1.width = 1280, m1.height = 1024, m1.refresh_rate = {75, 1};
    mode_desc m2;
    m2.width = 1024, m2.height = 768, m2.refresh_rate = {60000, 1001};
    // The braces copy their elements, so the modes must be in main before main goes into the
    // adapter, and the adapter must be complete before it goes into the profile. Later changes to
    // m1 or main would not show up.
    main.modes = {m1, m2};
    a.outputs = {detached, main};
    p.adapters = {a};
    // The factory was created in SetUp, before this call, and still enumerates the new profile.
    control().set_profile(p);

    adapter* ad = nullptr;
    ASSERT_EQ(fac->enum_adapters(0, &ad), ok);
    adapter_desc desc;
    ad->get_desc(&desc);
    EXPECT_EQ(std::u16string(desc.description), u"Second Card");
    EXPECT_EQ(desc.vendor_id, 0x1002u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(desc.adapter_luid, (luid{77, 1}));

    output* o0 = nullptr;
    output* o1 = nullptr;
    // Outputs keep the order of the profile, and a detached one still takes up an index.
    ASSERT_EQ(ad->enum_outputs(0, &o0), ok);
    ASSERT_EQ(ad->enum_outputs(1, &o1), ok);
    output_desc d0, d1;
    o0->get_desc(&d0);
    o1->get_desc(&d1);
    EXPECT_FALSE(d0.attached_to_desktop);
    EXPECT_TRUE(d1.attached_to_desktop);
    EXPECT_EQ(std::u16string(d1.device_name), u"\\\\.\\DISPLAY8");
    EXPECT_EQ(d1.desktop_coordinates.left, 1920);
    EXPECT_EQ(d1.rotation, mode_rotation::rotate90);
    EXPECT_EQ(d1.monitor, 0x4242u);

    EXPECT_TRUE(Modes(o0).empty());
    const std::vector<mode_desc> modes = Modes(o1);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 1280u);
    EXPECT_EQ(modes[0].refresh_rate.numerator, 75u);
    EXPECT_EQ(modes[1].refresh_rate.denominator, 1001u);
    // Formats other than the display's 32-bit ones list nothing.
    EXPECT_TRUE(Modes(o1, format::r16g16b16a16_unorm).empty());

    // A fill with too small a count fills what fits and says there is more.
    uint32_t n = 1;
    mode_desc one[1];
    // Two modes exist and there is room for one, so the first is written and the result is
    // error_more_data, not ok.
    EXPECT_EQ(o1->get_display_mode_list(format::b8g8r8a8_unorm, 0, &n, one), error_more_data);
    EXPECT_EQ(one[0].width, 1280u);

    adapter* parent = nullptr;
    // The parent comes with a reference of its own, released below. It is matched by its LUID, not
    // by pointer.
    ASSERT_EQ(o1->get_parent(&parent), ok);
    adapter_desc pd;
    parent->get_desc(&pd);
    EXPECT_EQ(pd.adapter_luid, desc.adapter_luid);
    parent->release();
    o0->release();
    o1->release();
    ad->release();
}

TEST_F(DisplayTest, ModeListFailureKnobFailsBothCalls) {
    adapter* a = nullptr;
    output* o = nullptr;
    ASSERT_EQ(fac->enum_adapters(0, &a), ok);
    ASSERT_EQ(a->enum_outputs(0, &o), ok);
    // The output is already open, so the knob acts on existing objects and not just on new ones.
    control().fail_mode_list(true);
    uint32_t n = 0;
    // Failure codes are negative, and the test relies on the sign alone, not on a particular code.
    EXPECT_LT(o->get_display_mode_list(format::b8g8r8a8_unorm, 0, &n, nullptr), 0);
    control().fail_mode_list(false);
    EXPECT_EQ(o->get_display_mode_list(format::b8g8r8a8_unorm, 0, &n, nullptr), ok);
    EXPECT_GT(n, 0u);
    o->release();
    a->release();
}

TEST_F(DisplayTest, GammaIsAcceptedOnlyInFullScreen) {
    device* dev = nullptr;
    context* ctx = nullptr;
    ASSERT_EQ(create_device(nullptr, driver_type::hardware, 0, nullptr, 0, &dev, nullptr, &ctx), ok);
    swap_chain_desc sd;
    sd.buffer_desc.width = 64;
    sd.buffer_desc.height = 32;
    sd.buffer_desc.format = format::b8g8r8a8_unorm;
    sd.output_window = 1;
    swap_chain* sc = nullptr;
    ASSERT_EQ(fac->create_swap_chain(dev, &sd, &sc), ok);

    output* o = nullptr;
    // The output is taken from the swap chain, so it is the one whose full-screen state changes
    // below.
    ASSERT_EQ(sc->get_containing_output(&o), ok);
    gamma_control_capabilities caps;
    ASSERT_EQ(o->get_gamma_control_capabilities(&caps), ok);
    // More than one point is required before the first is compared with 0 and the last with 1.
    ASSERT_GT(caps.num_gamma_control_points, 1u);
    EXPECT_EQ(caps.control_point_positions[0], 0.0f);
    EXPECT_EQ(caps.control_point_positions[caps.num_gamma_control_points - 1], 1.0f);

    auto ramp = std::make_unique<gamma_control>();
    ramp->gamma_curve[5].red = 0.25f;
    // Still windowed, so the ramp is refused. The same ramp is accepted after the switch, which
    // leaves the state as the only difference.
    EXPECT_EQ(o->set_gamma_control(ramp.get()), error_not_currently_available);

    ASSERT_EQ(sc->set_fullscreen_state(true, nullptr), ok);
    EXPECT_EQ(o->set_gamma_control(ramp.get()), ok);
    auto back = std::make_unique<gamma_control>();
    ASSERT_EQ(o->get_gamma_control(back.get()), ok);
    // 0.25 has an exact float representation, so equality is a fair test here.
    EXPECT_EQ(back->gamma_curve[5].red, 0.25f);

    ASSERT_EQ(sc->set_fullscreen_state(false, nullptr), ok);
    // Leaving full screen withdraws the permission at once, even though this ramp was accepted a
    // moment ago.
    EXPECT_EQ(o->set_gamma_control(ramp.get()), error_not_currently_available);
    o->release();
    sc->release();
    ctx->release();
    dev->release();
}

}  // namespace
