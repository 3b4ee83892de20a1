/*
 * Exercises the window system through its public calls and checks what reached the recording
 * procedure. Many tests make a window, clear the recorded creation messages, cause an event
 * through a call or through control(), then compare the recorded list or the retrieved messages.
 * Posted messages wait in the queue of the owning thread until retrieved and dispatched, while
 * sent ones go straight to the procedure or, from another thread, are handled inside the owner's
 * next retrieval. Threaded tests therefore keep an owner retrieving whenever a sender waits, and
 * join before reading plain shared variables.
 */
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/window/input.h"
#include "tests/platform/window/window_fixture.h"

namespace pw = plat::window;
using window_test::messages;
using window_test::received;

namespace {

class Window : public window_test::WindowTest {};

// Sizes given at creation are outer sizes. The frame takes 8 + 8 from the width and 31 + 8 from
// the height, so 1920 x 1080 leaves 1904 x 1041.
TEST_F(Window, CreationSendsCreateSizeAndMoveWithTheClientSize) {
    pw::Window w = make_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(messages(), (std::vector<uint32_t>{pw::kWmCreate, pw::kWmSize, pw::kWmMove}));
    pw::Rect client;
    ASSERT_TRUE(pw::get_client_rect(w, &client));
    EXPECT_EQ(client.right, 1920 - 16);
    EXPECT_EQ(client.bottom, 1080 - 39);
    EXPECT_EQ(received()[1].wparam, pw::kSizeRestored);
    // The size message packs the client height into the high 16 bits and the width into the low
    // 16.
    EXPECT_EQ(received()[1].lparam, (1041 << 16) | 1904);
    EXPECT_FALSE(pw::is_window_visible(w));  // no visible style: stays hidden and inactive
    EXPECT_EQ(pw::get_foreground_window(), nullptr);
}

TEST_F(Window, UnknownClassAndDuplicateRegistrationFail) {
    EXPECT_EQ(pw::create_window(0, "NO_SUCH_CLASS", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    pw::WindowClass cls;
    cls.proc = window_test::recording_proc;
    cls.class_name = "test_class";  // names compare without case
    EXPECT_EQ(pw::register_class(cls), 0);
}

// The frame is added outward around the client rectangle 0, 0, 800, 600. In the overlapped case it
// is 8 on each side, with 23 more on top for the caption (-31); a menu adds another 20 (-51). The
// border style adds 1 all round.
TEST_F(Window, AdjustWindowRectGrowsTheClientByTheFrameOfTheStyle) {
    struct Case {
        uint32_t style;
        bool menu;
        uint32_t ex_style;
        pw::Rect want;
    };
    const Case cases[] = {
        {pw::kWsOverlappedWindow, false, 0, {-8, -31, 808, 608}},
        {pw::kWsOverlappedWindow, true, 0, {-8, -51, 808, 608}},
        {pw::kWsPopup, false, pw::kWsExTopmost, {0, 0, 800, 600}},
        {pw::kWsPopup | pw::kWsBorder, false, 0, {-1, -1, 801, 601}},
        {pw::kWsCaption | pw::kWsSysMenu, false, pw::kWsExClientEdge, {-5, -28, 805, 605}},
    };
    for (const Case& c : cases) {
        pw::Rect r{0, 0, 800, 600};
        ASSERT_TRUE(pw::adjust_window_rect_ex(&r, c.style, c.menu, c.ex_style));
        EXPECT_EQ(r.left, c.want.left) << c.style;
        EXPECT_EQ(r.top, c.want.top) << c.style;
        EXPECT_EQ(r.right, c.want.right) << c.style;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.style;
    }
}

TEST_F(Window, PostedMessagesAreDispatchedInOrderToTheProcedure) {
    pw::Window w = make_window();
    window_test::clear_received();
    for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(pw::post_message(w, pw::kWmUser + i, i, -static_cast<intptr_t>(i)));
    pw::Msg msg;
    for (uint32_t i = 0; i < 5; ++i) {
        ASSERT_EQ(pw::get_message(&msg, nullptr, 0, 0), 1);
        EXPECT_EQ(msg.window, w);
        EXPECT_EQ(msg.message, pw::kWmUser + i);
        pw::dispatch_message(&msg);
    }
    auto got = received();
    ASSERT_EQ(got.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i].message, pw::kWmUser + i);
        EXPECT_EQ(got[i].wparam, i);
        EXPECT_EQ(got[i].lparam, -static_cast<intptr_t>(i));
    }
    EXPECT_FALSE(pw::peek_message(&msg, nullptr, 0, 0, pw::kPmRemove));
}

TEST_F(Window, FiltersSelectByWindowAndRangeAndLeaveTheRestQueued) {
    pw::Window a = make_window();
    pw::Window b = make_window();
    pw::post_message(b, pw::kWmUser, 1, 0);
    pw::post_message(nullptr, pw::kWmUser + 1, 2, 0);  // a thread message
    pw::post_message(a, pw::kWmUser + 2, 3, 0);
    pw::post_message(a, pw::kWmKeyDown, 4, 0);
    pw::Msg msg;
    // The key message was posted last, yet the range filter takes it first; the older messages
    // stay queued in their order.
    ASSERT_EQ(pw::get_message(&msg, a, pw::kWmKeyDown, pw::kWmKeyUp), 1);
    EXPECT_EQ(msg.wparam, 4u);
    ASSERT_TRUE(pw::peek_message(&msg, a, 0, 0, pw::kPmNoRemove));
    EXPECT_EQ(msg.wparam, 3u);
    ASSERT_EQ(pw::get_message(&msg, a, 0, 0), 1);
    EXPECT_EQ(msg.wparam, 3u);
    EXPECT_FALSE(pw::peek_message(&msg, a, 0, 0, pw::kPmRemove));  // thread messages need a null filter
    ASSERT_EQ(pw::get_message(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.wparam, 1u);
    ASSERT_EQ(pw::get_message(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.window, nullptr);
    EXPECT_EQ(msg.wparam, 2u);
}

TEST_F(Window, QuitComesAfterThePostedMessagesWithItsExitCode) {
    pw::Window w = make_window();
    pw::post_message(w, pw::kWmUser, 0, 0);
    pw::post_quit_message(7);
    // This one is posted after the quit and still comes out ahead of it: the quit is reported when
    // no posted message is left, not at its place in time.
    pw::post_message(w, pw::kWmUser + 1, 0, 0);
    pw::Msg msg;
    EXPECT_EQ(pw::get_message(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(pw::get_message(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(pw::get_message(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, pw::kWmQuit);
    EXPECT_EQ(msg.wparam, 7u);
    EXPECT_FALSE(pw::peek_message(&msg, nullptr, 0, 0, pw::kPmRemove));  // taken once
}

TEST_F(Window, CloseLeadsToDestroyAndDestroyToQuit) {
    pw::Window w = make_window();
    window_test::clear_received();
    // close() queues a close message; nothing reaches the procedure before the dispatch below,
    // where the default procedure destroys the window and the destroy message is recorded inside
    // that same call.
    pw::control().close(w);
    pw::Msg msg;
    ASSERT_EQ(pw::get_message(&msg, w, 0, 0), 1);
    EXPECT_EQ(msg.message, pw::kWmClose);
    pw::dispatch_message(&msg);
    EXPECT_EQ(messages(), (std::vector<uint32_t>{pw::kWmClose, pw::kWmDestroy}));
    EXPECT_FALSE(pw::is_window(w));
    EXPECT_EQ(pw::get_message(&msg, w, 0, 0), -1);  // a dead filter window is an error
    // The recording procedure posts no quit itself; it follows from the destruction. The retrieval
    // needs a null filter here because the window is gone.
    EXPECT_EQ(pw::get_message(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, pw::kWmQuit);
    EXPECT_FALSE(pw::post_message(w, pw::kWmUser, 0, 0));
}

TEST_F(Window, DestroyDropsTheWindowsQueuedMessagesAndOnlyItsOwnerMayDestroyIt) {
    pw::Window w = make_window();
    pw::Window other = make_window();
    pw::post_message(w, pw::kWmUser, 0, 0);
    pw::post_message(other, pw::kWmUser + 1, 0, 0);
    bool destroyed_elsewhere = true;
    std::thread([&] { destroyed_elsewhere = pw::destroy_window(w); }).join();
    EXPECT_FALSE(destroyed_elsewhere);
    ASSERT_TRUE(pw::destroy_window(w));
    pw::Msg msg;
    ASSERT_TRUE(pw::peek_message(&msg, nullptr, 0, 0, pw::kPmRemove));
    EXPECT_EQ(msg.window, other);
    EXPECT_EQ(msg.message, pw::kWmUser + 1);
}

TEST_F(Window, SystemCloseObeysTheSystemMenuAndAltF4Closes) {
    pw::Window w = make_window();
    pw::Menu menu = pw::get_system_menu(w, false);
    ASSERT_NE(menu, nullptr);
    // The call returns the item's former state, or -1 for an item the menu lacks. Graying close
    // makes the close command below do nothing, so the window survives it.
    EXPECT_EQ(pw::enable_menu_item(menu, pw::kScClose, pw::kMfGrayed), static_cast<int>(pw::kMfEnabled));
    EXPECT_EQ(pw::enable_menu_item(menu, 0x1234, pw::kMfGrayed), -1);
    pw::send_message(w, pw::kWmSysCommand, pw::kScClose, 0);
    EXPECT_TRUE(pw::is_window(w));
    EXPECT_EQ(pw::enable_menu_item(menu, pw::kScClose, pw::kMfEnabled), static_cast<int>(pw::kMfGrayed));
    // Bit 29 of lparam says that Alt is held, which turns F4 into a close. All of it runs inside
    // this send, so the window is gone when it returns.
    pw::send_message(w, pw::kWmSysKeyDown, pw::kVkF4, 1 << 29);
    EXPECT_FALSE(pw::is_window(w));
}

TEST_F(Window, AltEnterBecomesTheKeyMenuCommandWithCharacter13) {
    pw::Window w = make_window();
    pw::control().activate(w);
    window_test::clear_received();
    pw::control().key_down(pw::kVkMenu);
    pw::control().tap_key(pw::kVkReturn);
    pw::control().key_up(pw::kVkMenu);
    pump();
    bool found = false;
    for (const auto& r : received()) {
        if (r.message == pw::kWmSysCommand) {
            EXPECT_EQ(r.wparam & 0xFFF0, pw::kScKeyMenu);
            EXPECT_EQ(r.lparam, 13);
            found = true;
        }
    }
    EXPECT_TRUE(found);
    auto got = messages();
    // Alt and Enter each give one system key-down. The single character comes from
    // translate_message in pump() for Enter, and no plain key-down appears while Alt is held.
    EXPECT_EQ(std::count(got.begin(), got.end(), pw::kWmSysKeyDown), 2);
    EXPECT_EQ(std::count(got.begin(), got.end(), pw::kWmSysChar), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), pw::kWmKeyDown), 0);
}

TEST_F(Window, ShowStatesSizeTheWindowAndReportTheKind) {
    // 816 x 639 outer is 800 x 600 client after the 16 and 39 of the frame, which is the size the
    // restore must bring back.
    pw::Window w = make_window(pw::kWsOverlappedWindow, 816, 639);
    window_test::clear_received();
    pw::show_window(w, pw::kSwMaximize);
    EXPECT_TRUE(pw::is_zoomed(w));
    pw::Rect client;
    pw::get_client_rect(w, &client);
    EXPECT_EQ(client.right, 1920);
    // Maximized, the client spans the full 1920 and loses 23 of the height to the caption, giving
    // 1057; the side frames take nothing from it.
    EXPECT_EQ(client.bottom, 1080 - 23);
    pw::show_window(w, pw::kSwMinimize);
    EXPECT_TRUE(pw::is_iconic(w));
    pw::show_window(w, pw::kSwRestore);
    pw::get_client_rect(w, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    std::vector<uintptr_t> kinds;
    for (const auto& r : received())
        if (r.message == pw::kWmSize) kinds.push_back(r.wparam);
    EXPECT_EQ(kinds, (std::vector<uintptr_t>{pw::kSizeMaximized, pw::kSizeMinimized, pw::kSizeRestored}));
    EXPECT_EQ(pw::get_window_long(w, pw::kGwlStyle) & pw::kWsVisible, pw::kWsVisible);
}

TEST_F(Window, ActivationAndFocusMessagesFollowTheUser) {
    pw::Window w = make_window();
    window_test::clear_received();
    pw::control().activate(w);
    EXPECT_EQ(messages(), (std::vector<uint32_t>{pw::kWmActivateApp, pw::kWmActivate, pw::kWmSetFocus}));
    EXPECT_EQ(pw::get_focus(), w);
    EXPECT_EQ(pw::get_foreground_window(), w);
    window_test::clear_received();
    pw::control().activate_other_program();
    // On loss the window hears first and the program second, the reverse of the gain above, so
    // index 1 is the program message, with wparam 0 for inactive.
    EXPECT_EQ(messages(), (std::vector<uint32_t>{pw::kWmActivate, pw::kWmActivateApp, pw::kWmKillFocus}));
    EXPECT_EQ(received()[1].wparam, 0u);
    EXPECT_EQ(pw::get_focus(), nullptr);
    EXPECT_EQ(pw::get_foreground_window(), nullptr);
    // Taking the foreground back from inside the focus-loss message nests the activation there.
    window_test::clear_received();
    EXPECT_TRUE(pw::set_foreground_window(w));
    EXPECT_EQ(pw::set_active_window(w), w);  // already active: nothing more
    EXPECT_EQ(messages(), (std::vector<uint32_t>{pw::kWmActivateApp, pw::kWmActivate, pw::kWmSetFocus}));
}

TEST_F(Window, FocusIsPerThreadWhileTheForegroundIsShared) {
    pw::Window w = make_window();
    pw::control().activate(w);
    pw::Window seen_focus = w, seen_foreground = nullptr;
    std::thread([&] {
        seen_focus = pw::get_focus();
        seen_foreground = pw::get_foreground_window();
    }).join();
    EXPECT_EQ(seen_focus, nullptr);
    EXPECT_EQ(seen_foreground, w);
}

TEST_F(Window, CallsFromAnotherThreadReachTheOwnerBeforeItsPostedMessages) {
    pw::Window w = make_window();
    // Queued before the other thread acts, yet it is retrieved after the show and activation
    // messages, which the owner handles on entering the retrieval.
    pw::post_message(w, pw::kWmUser, 0, 0);
    std::thread([&] {
        pw::show_window(w, pw::kSwShow);
        EXPECT_TRUE(pw::is_window_visible(w));  // the state changes at once
        pw::set_window_pos(w, pw::kHwndTopmost, 0, 0, 0, 0, pw::kSwpNoMove | pw::kSwpNoSize);
    }).join();
    EXPECT_EQ(pw::get_window_long(w, pw::kGwlExStyle) & pw::kWsExTopmost, pw::kWsExTopmost);
    // Clearing after the join and still finding all four messages below shows that none had run
    // before the owner's retrieval. The posted one is absent since it was not dispatched.
    window_test::clear_received();
    pw::Msg msg;
    ASSERT_EQ(pw::get_message(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, pw::kWmUser);
    EXPECT_EQ(messages(), (std::vector<uint32_t>{pw::kWmShowWindow, pw::kWmActivateApp, pw::kWmActivate,
                                                 pw::kWmSetFocus}));
}

TEST_F(Window, SendMessageFromAnotherThreadWaitsForTheOwner) {
    pw::Window w = make_window();
    // The result starts at -1 so the final 0 must come from the send, which blocks until the owner
    // has run the procedure.
    std::atomic<intptr_t> result{-1};
    std::thread sender([&] { result = pw::send_message(w, pw::kWmUser + 5, 1, 2); });
    // The owner handles the sent message inside its next retrieval.
    pw::Msg msg;
    // The empty test must come first, as back() on an empty vector is undefined. Peeking is used
    // because a blocking retrieval would handle the send and then wait on for a posted message.
    while (window_test::received().empty() || window_test::received().back().message != pw::kWmUser + 5)
        pw::peek_message(&msg, nullptr, 0, 0, pw::kPmRemove);
    sender.join();
    EXPECT_EQ(result.load(), 0);  // what the default procedure answers
}

TEST_F(Window, BlockingGetWakesForAPostAndAtShutdown) {
    // -2 is a value get_message does not return (1, 0 or -1), so it marks a retrieval still
    // pending.
    std::atomic<int> first{-2}, second{-2};
    std::atomic<uint32_t> thread_id{0};
    std::thread waiter([&] {
        thread_id = pw::current_thread_id();
        pw::Msg msg;
        first = pw::get_message(&msg, nullptr, 0, 0);
        second = pw::get_message(&msg, nullptr, 0, 0);
    });
    while (thread_id == 0) std::this_thread::yield();
    while (!pw::post_thread_message(thread_id, pw::kWmUser, 0, 0)) std::this_thread::yield();
    while (first == -2) std::this_thread::yield();
    EXPECT_EQ(first.load(), 1);
    pw::control().shutdown();
    waiter.join();
    EXPECT_EQ(second.load(), 0);
    EXPECT_TRUE(pw::control().is_shut_down());
}

TEST_F(Window, AThreadsWindowsEndWithIt) {
    pw::Window w = nullptr;
    std::thread([&] { w = make_window(); }).join();
    EXPECT_NE(w, nullptr);
    // The owner left without destroying the window; its end does so, and the old handle then
    // answers sends with 0 instead of waiting for a thread that is gone.
    EXPECT_FALSE(pw::is_window(w));
    EXPECT_EQ(pw::send_message(w, pw::kWmUser, 0, 0), 0);
}

// A pump thread owns the window; several threads post, send and change the window meanwhile.
TEST_F(Window, PumpThreadOwnsTheWindowWhileOtherThreadsPost) {
    constexpr int kSenders = 4;
    constexpr int kPerSender = 500;
    std::atomic<pw::Window> window{nullptr};
    std::atomic<bool> pump_done{false};
    std::thread pump_thread([&] {
        pw::Window w = make_window();
        window = w;
        pw::Msg msg;
        // Greater than 0 ends the loop on an error (-1) as well as on the quit (0).
        while (pw::get_message(&msg, nullptr, 0, 0) > 0) {
            pw::translate_message(&msg);
            pw::dispatch_message(&msg);
        }
        pump_done = true;
    });
    while (!window.load()) std::this_thread::yield();
    pw::Window w = window.load();
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        senders.emplace_back([w, t] {
            for (int i = 0; i < kPerSender; ++i) {
                // Each sender has its own message number (kWmUser + 1 to + 4), so its order can be
                // checked alone; between senders no order is promised.
                pw::post_message(w, pw::kWmUser + 1 + t, static_cast<uintptr_t>(i), 0);
                // True for i = 0, 50, ... 450, which is 10 times a sender. The messages sent here
                // use + 100, outside the range of the posted ones.
                if (i % 50 == 0) {
                    pw::show_window(w, i % 100 == 0 ? pw::kSwShow : pw::kSwShowNa);
                    pw::send_message(w, pw::kWmUser + 100, static_cast<uintptr_t>(t), 0);
                    pw::Rect r;
                    pw::get_client_rect(w, &r);
                    pw::set_window_pos(w, nullptr, 0, 0, 800 + i, 600, pw::kSwpNoMove | pw::kSwpAsyncWindowPos);
                }
            }
        });
    }
    // All senders finish before the close is queued, so their messages are ahead of it; closing
    // earlier would destroy the window and drop what was still waiting.
    for (auto& t : senders) t.join();
    pw::control().close(w);
    pump_thread.join();
    EXPECT_TRUE(pump_done.load());
    EXPECT_FALSE(pw::is_window(w));
    std::vector<int> next(kSenders, 0);
    int sends = 0;
    for (const auto& r : received()) {
        if (r.message == pw::kWmUser + 100) ++sends;
        if (r.message < pw::kWmUser + 1 || r.message > pw::kWmUser + kSenders) continue;
        const int t = static_cast<int>(r.message - pw::kWmUser - 1);
        EXPECT_EQ(r.wparam, static_cast<uintptr_t>(next[t])) << "sender " << t;
        // Continues from the value received, so one lost message gives one failure rather than one
        // for each later message.
        next[t] = static_cast<int>(r.wparam) + 1;
    }
    for (int t = 0; t < kSenders; ++t) EXPECT_EQ(next[t], kPerSender);
    EXPECT_EQ(sends, kSenders * kPerSender / 50);
}

TEST_F(Window, MessageBoxesGoToThePlatformBox) {
    plat::os::message_box_control().set_answer(plat::os::kIdNo);
    EXPECT_EQ(pw::message_box_w(nullptr, u"Text \u00e9", u"Caption", plat::os::kMbYesNo), plat::os::kIdNo);
    auto calls = plat::os::message_box_control().calls();
    ASSERT_EQ(calls.size(), 1u);
    // The UTF-16 text arrives as UTF-8: U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(calls[0].text, "Text \xc3\xa9");
    EXPECT_EQ(calls[0].caption, "Caption");
    EXPECT_EQ(pw::control().message_boxes(), 1u);
}

TEST_F(Window, TheDesktopAsParentMakesATopLevelWindow) {
    pw::Window w = pw::create_window(0, "TEST_CLASS", "t", pw::kWsOverlappedWindow, 10, 20, 200, 100,
                                     pw::get_desktop_window(), nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(pw::get_parent(w), nullptr);
    pw::Rect r;
    ASSERT_TRUE(pw::get_window_rect(w, &r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
}

TEST_F(Window, TheMenuOfAWindowIsTheOneItWasCreatedWith) {
    pw::Window plain = make_window();
    const auto menu = reinterpret_cast<pw::Menu>(uintptr_t(0x77));
    pw::Window with_menu = pw::create_window(0, "TEST_CLASS", "m", pw::kWsOverlappedWindow, 0, 0, 300, 200, nullptr,
                                             menu, nullptr, nullptr);
    EXPECT_EQ(pw::get_menu(plain), nullptr);
    EXPECT_EQ(pw::get_menu(with_menu), menu);
    pw::Rect client;
    pw::get_client_rect(with_menu, &client);
    EXPECT_EQ(client.bottom, 200 - 39 - 20);  // the menu bar takes from the client area
    pw::destroy_window(with_menu);
    EXPECT_EQ(pw::get_menu(with_menu), nullptr);
}

TEST_F(Window, APaintCoversTheClientAreaOfALiveWindow) {
    pw::Window w = make_window(pw::kWsPopup, 640, 480);
    pw::PaintStruct paint;
    ASSERT_NE(pw::begin_paint(w, &paint), nullptr);
    // A bare popup has no frame, so client and outer size agree and the paint rectangle is the
    // whole 640 x 480.
    EXPECT_EQ(paint.paint.right, 640);
    EXPECT_EQ(paint.paint.bottom, 480);
    EXPECT_TRUE(pw::end_paint(w, &paint));
    pw::destroy_window(w);
    EXPECT_EQ(pw::begin_paint(w, &paint), nullptr);
    EXPECT_NE(pw::process_instance(), nullptr);
}

}  // namespace
