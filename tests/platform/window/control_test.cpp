/*
 * Drives the window layer through its control object, which stands in for the user, the presenting
 * code and the monitors. The countdown tests report presented frames and count the close messages
 * that arrive in the queue. The sizing tests act out a border drag and compare the messages the
 * window received. The monitor tests install a display profile and then query it through the
 * ordinary window calls.
 */
#include "platform/window/control.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/window/display.h"
#include "tests/platform/window/window_fixture.h"

namespace pw = plat::window;
using window_test::messages;
using window_test::received;

namespace {

class Control : public window_test::WindowTest {};

// Empties the calling thread's queue and counts the close messages in it. Other messages are
// thrown away, so a test that wants to inspect one must peek at it first. A second call returns 0
// unless another close has been posted in between.
int closes_waiting() {
    int n = 0;
    pw::Msg msg;
    while (pw::peek_message(&msg, nullptr, 0, 0, pw::kPmRemove))
        if (msg.message == pw::kWmClose) ++n;
    return n;
}

TEST_F(Control, HeadlessFramesCloseTheFirstWindowAfterTheNthPresent) {
    pw::Window first = make_window();
    make_window();
    pw::control().set_headless_frames(3);
    pw::control().frame_presented();
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 0);
    pw::control().frame_presented();
    pw::Msg msg;
    // The close is looked at without being removed, so that closes_waiting() below still finds it
    // and can prove there is exactly one.
    ASSERT_TRUE(pw::peek_message(&msg, nullptr, 0, 0, pw::kPmNoRemove));
    EXPECT_EQ(msg.window, first);
    EXPECT_EQ(closes_waiting(), 1);
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 0);  // once only
    EXPECT_EQ(pw::control().frames_presented(), 4u);
}

// A countdown set while another thread presents can land behind the count (the count read, a frame
// presented, the countdown set from the old count): the close still goes out, once, at the next report.
TEST_F(Control, ACountdownAlreadyBehindTheCountClosesAtTheNextPresentOnce) {
    make_window();
    // With 0 no countdown runs: the five presents below post no close and only move the count to
    // 5.
    pw::control().set_headless_frames(0);
    for (int i = 0; i < 5; ++i) pw::control().frame_presented();
    // The target 4 is already below the count of 5. Setting it posts nothing by itself; the sixth
    // present sees that the target has been passed and sends the close.
    pw::control().set_headless_frames(4);
    EXPECT_EQ(closes_waiting(), 0);
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 1);
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 0);
    // A new countdown closes again.
    pw::control().set_headless_frames(8);
    // The count stands at 7 (5 + 1 + 1), so this present is the eighth and meets the new target
    // exactly.
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 1);
}

// A countdown reached while no top-level window exists (the window being made again) closes the first one
// that exists at a later present.
TEST_F(Control, ACountdownReachedWithoutAWindowClosesTheNextOne) {
    pw::control().set_headless_frames(2);
    pw::control().frame_presented();
    // The target of 2 is met here with nothing to close. The countdown must stay pending instead
    // of being used up, or the window made next would never get its close.
    pw::control().frame_presented();
    make_window();
    // Making the window does not trigger the overdue close; it takes another present.
    EXPECT_EQ(closes_waiting(), 0);
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 1);
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 0);
}

// Counted from the frames presented when it is set.
TEST_F(Control, CloseAfterPresentsCountsFromTheFramesPresentedNow) {
    make_window();
    pw::control().set_headless_frames(0);
    for (int i = 0; i < 5; ++i) pw::control().frame_presented();
    // Five frames are already counted, so the close is due at the seventh. set_headless_frames(2)
    // would differ: its number is compared with the whole count and would be overdue at once.
    pw::control().close_after_presents(2);
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 0);
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 1);
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 0);
}

TEST_F(Control, HeadlessFramesComeFromTheEnvironment) {
    make_window();
    ::setenv("ZELK_HEADLESS_FRAMES", "2", 1);
    // A negative number takes the countdown from ZELK_HEADLESS_FRAMES, here 2. The variable is
    // read during this call, since it is removed before the first present.
    pw::control().set_headless_frames(-1);
    ::unsetenv("ZELK_HEADLESS_FRAMES");
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 0);
    pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 1);
}

TEST_F(Control, NoCountdownWithoutSetting) {
    make_window();
    ::unsetenv("ZELK_HEADLESS_FRAMES");
    for (int i = 0; i < 100; ++i) pw::control().frame_presented();
    EXPECT_EQ(closes_waiting(), 0);
}

TEST_F(Control, DraggingTheBorderIsLimitedByTheMinimumTrackingSize) {
    pw::Window w = make_window();
    pw::Rect r{0, 0, 800, 600};
    // The tracking minimum applies to the whole window, so the 800 by 600 client area is first
    // grown by its frame. Using 800 by 600 directly would allow a client area smaller than that.
    pw::adjust_window_rect_ex(&r, pw::kWsOverlappedWindow, false, 0);
    window_test::g_min_track_x = r.right - r.left;
    window_test::g_min_track_y = r.bottom - r.top;
    window_test::clear_received();
    pw::control().begin_size_move(w);
    pw::control().size_client(w, 1000, 700);
    // Asks for less than the minimum in both directions, so the client area stops at 800 by 600.
    pw::control().size_client(w, 640, 480);
    pw::control().end_size_move(w);
    EXPECT_EQ(messages(), (std::vector<uint32_t>{pw::kWmEnterSizeMove, pw::kWmGetMinMaxInfo, pw::kWmSize,
                                                 pw::kWmGetMinMaxInfo, pw::kWmSize, pw::kWmExitSizeMove}));
    // Entries 2 and 4 are the two size messages. The low word of lparam is the client width and
    // the high word the height, so the first one reads 1000 by 700.
    EXPECT_EQ(received()[2].lparam, (700 << 16) | 1000);
    EXPECT_EQ(received()[4].lparam, (600 << 16) | 800);
    pw::Rect client;
    pw::get_client_rect(w, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
}

TEST_F(Control, UserActionsOnAnotherThreadsWindowRunAtItsNextRetrieval) {
    pw::Window w = make_window();
    window_test::clear_received();
    // The thread is joined before anything is checked, so the three actions have all been
    // requested by then, yet the window has heard nothing.
    std::thread([w] {
        pw::control().begin_size_move(w);
        pw::control().size_client(w, 1024, 768);
        pw::control().end_size_move(w);
    }).join();
    EXPECT_TRUE(received().empty());
    pw::Msg msg;
    // This retrieval runs the waiting actions on the window's own thread. They go straight to the
    // window procedure and leave nothing in the queue, which is why the call still returns false.
    EXPECT_FALSE(pw::peek_message(&msg, nullptr, 0, 0, pw::kPmRemove));
    EXPECT_EQ(messages(), (std::vector<uint32_t>{pw::kWmEnterSizeMove, pw::kWmGetMinMaxInfo, pw::kWmSize,
                                                 pw::kWmExitSizeMove}));
}

TEST_F(Control, MonitorsAndDisplaySettingsComeFromTheGraphicsProfile) {
    plat::gpu::display_profile profile = plat::gpu::default_display_profile();
    plat::gpu::output_profile second = profile.adapters[0].outputs[0];
    second.device_name = u"\\\\.\\DISPLAY2";
    // Placed directly to the right of the 1920 wide primary, so it covers x from 1920 up to 4480.
    second.desktop = {1920, 0, 1920 + 2560, 1440};
    second.monitor = 0x20002;
    second.modes = plat::gpu::usual_modes(2560, 1440);
    profile.adapters[0].outputs.push_back(second);
    plat::gpu::control().set_profile(profile);

    pw::Window w = make_window(pw::kWsOverlappedWindow, 800, 600);
    pw::Monitor primary = pw::monitor_from_window(w, pw::kMonitorDefaultToNearest);
    pw::MonitorInfo info;
    ASSERT_TRUE(pw::get_monitor_info(primary, &info));
    EXPECT_EQ(info.flags, pw::kMonitorInfoPrimary);
    EXPECT_EQ(info.monitor.right, 1920);
    EXPECT_EQ(std::u16string(info.device), u"\\\\.\\DISPLAY1");

    // Moves without resizing. The window now spans x from 2500 to 3300, wholly on the second
    // output.
    pw::set_window_pos(w, nullptr, 2500, 100, 0, 0, pw::kSwpNoSize);
    // With this flag a miss would give null, so the lookup cannot pass by falling back to another
    // monitor.
    pw::Monitor right = pw::monitor_from_window(w, pw::kMonitorDefaultToNull);
    ASSERT_TRUE(pw::get_monitor_info(right, &info));
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.monitor.left, 1920);
    pw::show_window(w, pw::kSwMaximize);  // maximises on the monitor that holds it
    pw::Rect client;
    pw::get_client_rect(w, &client);
    EXPECT_EQ(client.right, 2560);

    // The point lies left of both outputs, so the flag alone decides the answer: null here, the
    // primary below. The point at x = 9000 is past 4480, which makes the right-hand monitor the
    // nearest.
    EXPECT_EQ(pw::monitor_from_point({-5000, 0}, pw::kMonitorDefaultToNull), nullptr);
    EXPECT_EQ(pw::monitor_from_point({-5000, 0}, pw::kMonitorDefaultToPrimary), primary);
    EXPECT_EQ(pw::monitor_from_point({9000, 100}, pw::kMonitorDefaultToNearest), right);

    pw::DisplaySettings ds;
    ASSERT_TRUE(pw::enum_display_settings(u"\\\\.\\DISPLAY2", pw::kEnumCurrentSettings, &ds));
    EXPECT_EQ(ds.width, 2560u);
    EXPECT_EQ(ds.height, 1440u);
    EXPECT_EQ(ds.frequency, 60u);
    ASSERT_TRUE(pw::enum_display_settings(nullptr, 0, &ds));
    // An index past the end of the mode list fails, which is how a caller walking the modes from 0
    // knows when to stop.
    EXPECT_FALSE(pw::enum_display_settings(nullptr, 100000, &ds));
    EXPECT_FALSE(pw::enum_display_settings(u"\\\\.\\DISPLAY9", pw::kEnumCurrentSettings, &ds));
    pw::control().set_display_flags(pw::kDmInterlaced);
    ASSERT_TRUE(pw::enum_display_settings(nullptr, pw::kEnumCurrentSettings, &ds));
    EXPECT_EQ(ds.display_flags, pw::kDmInterlaced);
    // Makes the query that has just succeeded fail, so the cause can only be this switch.
    pw::control().fail_display_settings(true);
    EXPECT_FALSE(pw::enum_display_settings(nullptr, pw::kEnumCurrentSettings, &ds));
}

TEST_F(Control, TheDesktopWindowHasThePrimaryMonitorsRectangle) {
    pw::Rect r;
    ASSERT_TRUE(pw::get_window_rect(pw::get_desktop_window(), &r));
    EXPECT_EQ(r.right, 1920);
    EXPECT_EQ(r.bottom, 1080);
}

}  // namespace
