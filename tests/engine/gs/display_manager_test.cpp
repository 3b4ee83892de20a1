/*
 * Feeds display_info a simulated adapter whose outputs and raw modes the tests write themselves,
 * then checks the lists that enumerate makes of them and the queries that read those lists. For an
 * output, the raw modes become full-screen, windowed, borderless and sized borderless lists. A
 * profile has to be set before enumerate, and enumerate has to succeed before the lists are read.
 * The last two tests exercise the array and the sort by themselves, with no adapter at all.
 */
#include "engine/gs/display_manager.h"
#include "engine/gs/display_containers.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/gs/gs_window.h"
#include "platform/gpu/control.h"

namespace {

namespace gpu = plat::gpu;

gpu::mode_desc mode(uint32_t w, uint32_t h, uint32_t num, uint32_t den) {
    gpu::mode_desc m;
    m.width = w;
    m.height = h;
    m.refresh_rate = {num, den};
    return m;
}

gpu::output_profile output(std::vector<gpu::mode_desc> modes, int32_t w = 1920, int32_t h = 1080,
                           bool attached = true, const char16_t* name = u"\\\\.\\DISPLAY1") {
    gpu::output_profile o;
    o.device_name = name;
    o.desktop = {0, 0, w, h};
    o.attached = attached;
    o.modes = std::move(modes);
    return o;
}

class DisplayInfo : public ::testing::Test {
protected:
    void SetUp() override { gpu::control().reset(); }
    void TearDown() override {
        info.reset();
        gpu::control().reset();
    }
    // Replaces the whole profile with one adapter that has these outputs. The display information
    // does not change until enumerate is called, and an empty list gives an adapter without
    // outputs.
    void use(std::vector<gpu::output_profile> outputs) {
        gpu::display_profile p;
        p.adapters.resize(1);
        p.adapters[0].outputs = std::move(outputs);
        gpu::control().set_profile(p);
    }
    std::vector<Brix::display_mode> fullscreen(uint32_t o = 0) {
        const auto& l = info.adapters[0].outputs[o].fullscreen;
        return {l.elements, l.elements + l.count};
    }
    Brix::display_info info;
};

TEST_F(DisplayInfo, SmallSlowAndDuplicateModesAreDropped) {
    use({output({mode(640, 480, 60, 1), mode(1024, 768, 60000, 1001), mode(1280, 720, 24, 1),
                 mode(1920, 1080, 60, 1), mode(1920, 1080, 120, 2), mode(1920, 1080, 60000, 1000),
                 mode(1920, 1080, 60000, 1001), mode(1280, 720, 60, 1)})});
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    const auto m = fullscreen();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].width, 1024u);  // 59.94 Hz stays
    // The list is sorted by width and then by rate, so 1280 x 720 at 60 Hz, given last, comes
    // second, and 59.94 Hz stands before 60 Hz.
    EXPECT_EQ(m[1].width, 1280u);
    EXPECT_EQ(m[1].refresh_numerator, 60u);  // the 24 Hz mode is gone
    // 60/1, 120/2 and 60000/1000 were neighbours of one rate and merged into the first; 60000/1001 is
    // 0.06 Hz away and stays.
    EXPECT_EQ(m[2].refresh_numerator, 60000u);
    EXPECT_EQ(m[2].refresh_denominator, 1001u);
    EXPECT_EQ(m[3].refresh_numerator, 60u);
    for (const auto& x : m) EXPECT_EQ(x.kind, 0u);
    EXPECT_EQ(info.remote_desktop, 0u);
}

// With a 1920 x 1080 desktop, 2560 x 1440 is left out of the window list. The two lists choose
// opposite rates at 1920 x 1080: a window takes 60 Hz, the lowest, and borderless takes 144 Hz,
// the highest.
TEST_F(DisplayInfo, WindowListsFollowTheDesktop) {
    use({output({mode(1280, 720, 60, 1), mode(1920, 1080, 60, 1), mode(1920, 1080, 144, 1), mode(2560, 1440, 60, 1)})});
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    const Brix::display_output& o = info.adapters[0].outputs[0];
    ASSERT_EQ(o.windowed.count, 2u);
    EXPECT_EQ(o.windowed[1].width, 1920u);
    EXPECT_EQ(o.windowed[1].refresh_numerator, 60u);  // each size keeps its lowest rate
    EXPECT_EQ(o.windowed[1].kind, 1u);
    ASSERT_EQ(o.borderless.count, 1u);
    EXPECT_EQ(o.borderless[0].refresh_numerator, 144u);
    EXPECT_EQ(o.borderless[0].kind, 2u);
    EXPECT_EQ(o.borderless_sized.count, 2u);
    EXPECT_EQ(o.borderless_sized[0].kind, 2u);
}

// No mode fits a 1024 x 768 desktop, so the window list falls back to a single 1280 x 720 entry,
// which is wider than the desktop itself. The zeros in the rates show that neither entry comes
// from a listed mode.
TEST_F(DisplayInfo, DesktopSmallerThanEveryModeOffersOneWindow) {
    use({output({mode(1920, 1080, 60, 1)}, 1024, 768)});
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    const Brix::display_output& o = info.adapters[0].outputs[0];
    ASSERT_EQ(o.windowed.count, 1u);
    EXPECT_EQ(o.windowed[0].width, 1280u);
    EXPECT_EQ(o.windowed[0].height, 720u);
    EXPECT_EQ(o.windowed[0].refresh_denominator, 0u);
    EXPECT_EQ(o.borderless[0].width, 1024u);
    EXPECT_EQ(o.borderless[0].refresh_numerator, 0u);
}

TEST_F(DisplayInfo, RemoteDesktopSynthesisesSixtyHertz) {
    use({output({mode(1920, 1080, 60, 1)})});
    gpu::control().fail_mode_list(true);
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    EXPECT_EQ(info.remote_desktop, 1u);
    const auto m = fullscreen();
    ASSERT_EQ(m.size(), 1u);
    // The listed mode says 60/1, so 60000/1000 shows that this entry was made up and not read from
    // the list.
    EXPECT_EQ(m[0].refresh_numerator, 60000u);
    EXPECT_EQ(m[0].refresh_denominator, 1000u);
    EXPECT_EQ(info.adapters[0].outputs[0].synthesised, 1);
}

TEST_F(DisplayInfo, DetachedFirstOutputRenumbersTheSecond) {
    use({output({mode(1920, 1080, 60, 1)}, 1920, 1080, false, u"\\\\.\\DISPLAY1"),
         output({mode(1920, 1080, 60, 1)}, 1920, 1080, true, u"\\\\.\\DISPLAY2")});
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    ASSERT_EQ(info.adapters[0].outputs.count, 1u);
    const Brix::display_output& o = info.adapters[0].outputs[0];
    // output_index counts only attached outputs, so DISPLAY2 becomes 0, while ordinal keeps its
    // place 1 on the adapter. The modes carry the new number.
    EXPECT_EQ(o.output_index, 0u);
    EXPECT_EQ(o.ordinal, 1u);
    EXPECT_EQ(o.fullscreen[0].output, 0u);
    EXPECT_EQ(o.windowed[0].output, 0u);
    // has_output answers 1 for yes, unlike enumerate and the mode lookups, where 0 means success.
    EXPECT_EQ(info.has_output(0, 0), 1u);
    EXPECT_EQ(info.has_output(0, 1), 0u);
}

TEST_F(DisplayInfo, NoAdapterOrNoOutputFails) {
    gpu::control().set_profile(gpu::display_profile{});
    EXPECT_EQ(info.enumerate(nullptr), 1u);
    use({});
    EXPECT_EQ(info.enumerate(nullptr), 1u);
}

TEST_F(DisplayInfo, ClosestAndExactModes) {
    use({output({mode(1280, 720, 60, 1), mode(1360, 768, 60, 1), mode(1920, 1080, 60, 1), mode(1920, 1080, 144, 1)})});
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    Brix::display_mode out{};
    ASSERT_EQ(info.find_closest_mode(0, 0, {0, 0, 0, 0, 0, 0, 0}, &out), 0u);
    EXPECT_EQ(out.width, 1920u);
    EXPECT_EQ(out.refresh_numerator, 144u);  // no rate asked: the highest
    ASSERT_EQ(info.find_closest_mode(0, 0, {1366, 768, 0, 0, 0, 0, 0}, &out), 0u);
    EXPECT_EQ(out.width, 1360u);
    ASSERT_EQ(info.find_closest_mode(0, 0, {1920, 1080, 60, 1, 0, 0, 0}, &out), 0u);
    EXPECT_EQ(out.refresh_numerator, 60u);
    EXPECT_EQ(info.find_exact_mode(0, 0, {1920, 1080, 144, 1, 2, 0, 0}, &out), 0u);  // kind not compared
    EXPECT_EQ(info.find_exact_mode(0, 0, {1920, 1080, 75, 1, 0, 0, 0}, &out), 1u);
    EXPECT_EQ(info.find_closest_mode(0, 3, {1920, 1080, 60, 1, 0, 0, 0}, &out), 1u);
    // Here 0 means yes. A width of 1900 is answered with 1 because the closest mode would be 1920
    // x 1080, not the one passed in.
    EXPECT_EQ(info.is_closest_mode(0, 0, {1920, 1080, 144, 1, 0, 0, 0}), 0u);
    EXPECT_EQ(info.is_closest_mode(0, 0, {1900, 1080, 144, 1, 0, 0, 0}), 1u);

    Brix::display_array<Brix::u32_pair> rates;
    EXPECT_EQ(info.list_refresh_rates(0, 0, 1920, 1080, &rates), 0u);
    ASSERT_EQ(rates.count, 2u);
    EXPECT_EQ(rates[1].first, 144u);
}

TEST_F(DisplayInfo, ResolutionListIsTheSameWhenAskedTwice) {
    use({output({mode(1280, 720, 60, 1), mode(1280, 720, 75, 1), mode(1920, 1080, 60, 1)})});
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    std::vector<Brix::u32_pair> first;
    for (int pass = 0; pass < 2; ++pass) {
        Brix::display_array<Brix::u32_pair> res;
        ASSERT_EQ(info.list_resolutions(0, 0, &res), 0u);
        ASSERT_EQ(res.count, 2u);
        const auto& idx = info.adapters[0].outputs[0].resolution_index;
        std::vector<Brix::u32_pair> now(idx.elements, idx.elements + idx.count);
        // The full-screen list holds two rates of 1280 x 720 and then 1920 x 1080, so the second
        // size starts at mode 2 and is resolution 1, hence {2, 1}. The index has to be rebuilt at
        // each call; appending to it would give four pairs on the second pass.
        EXPECT_EQ(now, (std::vector<Brix::u32_pair>{{0, 0}, {2, 1}}));
        if (pass == 1) {
            EXPECT_EQ(now, first);
        }
        first = now;
    }
    Brix::display_array<Brix::u32_pair> res;
    EXPECT_EQ(info.list_resolutions(0, 5, &res), 1u);
}

struct window_case {
    int32_t kind, x, width, height;
    uint32_t want_kind, want_width, want_height;
    int32_t want_left;
    bool popup;
};

// Kind, position and size are each clamped. A borderless request ignores both x and size: 50 and
// 640 x 480 turn into 0 and 1920 x 1080. A window keeps x = 50, while x = 5000 is pulled back to
// 1920, the desktop's right edge.
TEST_F(DisplayInfo, WindowModeRequestsAreClamped) {
    use({output({mode(1280, 720, 60, 1), mode(1920, 1080, 60, 1)})});
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    const window_case kCases[] = {
        {7, 50, 640, 480, 2, 1920, 1080, 0, true},        // kind 7 is borderless
        {1, 50, 640, 480, 1, 800, 600, 50, false},        // too small a window becomes 800 x 600
        {1, 5000, 4000, 3000, 1, 1920, 1080, 1920, false},  // and never larger than the desktop
        {0, 0, 0, 0, 0, 1920, 1080, 0, true},             // full screen, largest mode
    };
    for (const window_case& k : kCases) {
        const uint64_t window = vqd::gs_window_create(vqd::kWsOverlappedWindow, 0, 10, 10);
        info.window = window;
        info.params = {};
        info.params.v[0] = k.x;
        info.params.v[4] = 3;  // adapter clamped to 0
        info.params.v[8] = k.kind;
        info.params.v[12] = k.width;
        info.params.v[13] = k.height;
        info.mode_applied = 0;
        ASSERT_EQ(info.apply_window_mode(), 0u) << k.kind;
        EXPECT_EQ(info.mode_applied, 1);
        EXPECT_EQ(info.current_mode().kind, k.want_kind) << k.kind;
        EXPECT_EQ(info.current_mode().width, k.want_width) << k.kind;
        EXPECT_EQ(info.current_mode().height, k.want_height) << k.kind;
        const vqd::gs_window_record* w = vqd::gs_window_get(window);
        EXPECT_EQ(w->left, k.want_left) << k.kind;
        EXPECT_EQ((w->style & vqd::kWsPopup) != 0, k.popup) << k.kind;
        EXPECT_EQ(w->style & vqd::kWsCaption, k.popup ? 0u : vqd::kWsCaption);
        EXPECT_EQ(info.selected_adapter, 0u);
        vqd::gs_window_destroy(window);
    }
    // info outlives the loop, so it must not keep the handle of the last window, which has been
    // destroyed.
    info.window = 0;
}

TEST_F(DisplayInfo, AWindowWithAMenuIsSizedSoItsClientAreaIsTheRequest) {
    namespace win = plat::window;
    vqd::gs_register_device_window_class();
    // The menu value only has to be non-null. A menu bar takes height from the client area, so the
    // outer size must allow for it as well as for the frame, or the client height falls short of
    // 768.
    const win::Window w = win::create_window(0, vqd::kGsDummyWindowClassName, "", vqd::kWsOverlappedWindow, 0, 0, 100,
                                             100, nullptr, reinterpret_cast<win::Menu>(uintptr_t(1)), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    const auto handle = reinterpret_cast<uint64_t>(w);
    EXPECT_EQ(Brix::display_info::set_window_client_rect(handle, 30, 40, 1024, 768), 1);
    win::Rect client{}, outer{};
    win::get_client_rect(w, &client);
    win::get_window_rect(w, &outer);
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    EXPECT_EQ(outer.left, 30);  // the window, frame included, starts at the position given
    EXPECT_EQ(outer.top, 40);
    EXPECT_TRUE(win::is_window_visible(w));
    // The handle is kept as a number, so after this call it stands for a window that no longer
    // exists, which the last check needs. set_window_client_rect answers 1 for success and 0 for
    // failure.
    win::destroy_window(w);
    // A handle that is no window is left alone.
    EXPECT_EQ(Brix::display_info::set_window_client_rect(handle, 0, 0, 640, 480), 0);
}

TEST_F(DisplayInfo, FlagsAndListCopies) {
    use({output({mode(1920, 1080, 60, 1)})});
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    info.set_slow_frame(1);
    info.set_skip_frame(0);
    info.set_spare_flag(7);
    EXPECT_TRUE(info.is_slow_frame());
    EXPECT_FALSE(info.is_skip_frame());
    EXPECT_EQ(info.get_spare_flag(), 7);

    Brix::display_array<Brix::adapter_list_entry> list;
    ASSERT_EQ(info.list_adapters(&list), 0u);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list[0].outputs.count, 1u);
    EXPECT_EQ(list[0].adapter.outputs[0].fullscreen[0].width, 1920u);  // deep copies
    Brix::display_adapter copy;
    EXPECT_EQ(info.get_adapter(0, &copy), 0u);
    EXPECT_EQ(info.get_adapter(1, &copy), 1u);
    EXPECT_EQ(info.select_output(0, 0), 0u);
    EXPECT_EQ(info.select_output(0, 2), 1u);

    Brix::display_array<Brix::display_mode> modes;
    // A failed lookup leaves this list empty, so there is nothing stale in it to read.
    EXPECT_EQ(info.get_windowed_modes(0, 9, &modes), 1u);
    EXPECT_EQ(modes.count, 0u);
}

// Clearing releases every adapter with its outputs and their lists, and a re-enumeration fills the
// information again; a copied output keeps lists of its own that outlive the released original.
TEST_F(DisplayInfo, ClearReleasesEveryAdapterAndACopiedOutputOutlivesIt) {
    use({output({mode(1920, 1080, 60, 1), mode(1280, 720, 60, 1)}),
         output({mode(1280, 720, 60, 1)}, 1280, 720, true, u"\\\\.\\DISPLAY2")});
    ASSERT_EQ(info.enumerate(nullptr), 0u);
    ASSERT_EQ(info.adapters.count, 1u);
    ASSERT_EQ(info.adapters[0].outputs.count, 2u);
    Brix::display_output kept;
    Brix::output_entry_copy(&kept, &info.adapters[0].outputs[0]);
    const std::vector<Brix::display_mode> before = fullscreen();
    ASSERT_FALSE(before.empty());
    EXPECT_NE(kept.fullscreen.elements, info.adapters[0].outputs[0].fullscreen.elements);
    info.reset();
    EXPECT_EQ(info.adapters.count, 0u);
    EXPECT_EQ(info.adapters.capacity, 0u);
    EXPECT_EQ(info.adapters.elements, nullptr);
    ASSERT_EQ(kept.fullscreen.count, before.size());
    EXPECT_EQ(kept.fullscreen[0], before[0]);
    // kept owns its lists and is released on its own; info.reset() does not reach it.
    Brix::output_entry_release(&kept);
    EXPECT_EQ(kept.fullscreen.elements, nullptr);
    EXPECT_EQ(kept.resolution_index.capacity, 0u);
    EXPECT_EQ(info.reenumerate(), 0u);
    EXPECT_EQ(info.adapters[0].outputs.count, 2u);
}

// A full array grows to one and a half times its capacity, rounded up, and the element type
// decides the first capacity. The ninth pair finds 8 places and gets 16; the third mode finds 2,
// and 2 + 1 = 3 is rounded to 4.
TEST(DisplayArray, GrowsByHalfRoundedPerElementKind) {
    Brix::display_array<Brix::u32_pair> pairs;
    pairs.push_back({1, 2});
    EXPECT_EQ(pairs.capacity, 8u);
    for (uint32_t i = 0; i < 8; ++i) pairs.push_back({i, i});
    EXPECT_EQ(pairs.capacity, 16u);  // 8 + 4 rounded up to 16
    Brix::display_array<Brix::display_mode> modes;
    modes.push_back({});
    EXPECT_EQ(modes.capacity, 2u);
    modes.push_back({});
    modes.push_back({});
    EXPECT_EQ(modes.capacity, 4u);
}

TEST(DisplaySort, ClosenessSortIsStable) {
    std::vector<Brix::display_mode> m = {
        {1920, 1080, 60, 1, 0, 0, 1}, {1280, 720, 60, 1, 0, 0, 2}, {1920, 1080, 60, 1, 0, 0, 3}, {1600, 900, 60, 1, 0, 0, 4}};
    // Measured from 1900 x 1000, 1920 x 1080 is nearest, then 1600 x 900, then 1280 x 720. The
    // last field of each mode serves as a tag: the two equal modes are tagged 1 and 3 and have to
    // stay in that order, which an unstable sort would not ensure.
    Brix::sort_modes_by_closeness(m.data(), uint32_t(m.size()), {1900, 1000, 0, 0, 0, 0, 0}, nullptr);
    EXPECT_EQ(m[0].output, 1u);
    EXPECT_EQ(m[1].output, 3u);
    EXPECT_EQ(m[2].output, 4u);
}

}  // namespace
