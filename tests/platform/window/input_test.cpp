/*
 * Feeds simulated keyboard, mouse and device input into the window layer and checks what programs
 * would see of it. Key and mouse events update the key state at once and are queued for the
 * window, so tests pump before reading what it received. Commands, device changes and layout
 * changes reach the window during the call and need no pump. Keyboard hooks share file-level
 * variables, which the hook test sets before it presses a key.
 */
#include "platform/window/input.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/platform/window/window_fixture.h"

namespace pw = plat::window;
using window_test::messages;
using window_test::received;

namespace {

class Input : public window_test::WindowTest {};

// A keyboard hook that keeps Windows+Shift+Left/Right away from the window while it is active.
std::atomic<uint32_t> g_modifiers{0};
// Stands for whether the game window is active; the hook blocks keys only while it is true.
std::atomic<bool> g_window_active{true};
pw::Hook g_hook = nullptr;
// Order in which the hooks ran: 1 for blocking_hook, 2 for older_hook.
std::vector<uint32_t> g_chain;

// Tracks the held modifiers as bits, 0x8 for Windows and 0x4 for Shift. Left Windows then left
// Shift gives 0xC, and an arrow pressed in that state returns 1, which swallows it without asking
// the older hook. Every other event is passed on, so the state of the modifiers stays right for
// the rest of the system.
intptr_t blocking_hook(int code, uintptr_t wparam, intptr_t lparam) {
    g_chain.push_back(1);
    // lparam is read as key data only for this code.
    if (code == pw::kHcAction) {
        const auto* data = reinterpret_cast<const pw::KeyboardHookData*>(lparam);
        const uint32_t vk = data->vk_code;
        if (wparam == pw::kWmKeyDown) {
            if (vk == pw::kVkLWin || vk == pw::kVkRWin) g_modifiers |= 0x8;
            if (vk == pw::kVkLShift || vk == pw::kVkRShift) g_modifiers |= 0x4;
            if ((vk == pw::kVkLeft || vk == pw::kVkRight) && g_window_active && g_modifiers == 0xC) return 1;
        } else if (wparam == pw::kWmKeyUp) {
            if (vk == pw::kVkLWin || vk == pw::kVkRWin) g_modifiers &= ~0x8u;
            if (vk == pw::kVkLShift || vk == pw::kVkRShift) g_modifiers &= ~0x4u;
        }
    }
    return pw::call_next_hook(g_hook, code, wparam, lparam);
}

// Ends the chain with 0, which lets the key through.
intptr_t older_hook(int, uintptr_t, intptr_t) {
    g_chain.push_back(2);
    return 0;
}

TEST_F(Input, KeysReachTheFocusWindowWithTheirStateAndRepeatBits) {
    pw::Window w = make_window();
    pw::control().activate(w);
    window_test::clear_received();
    pw::control().key_down('A');
    EXPECT_EQ(pw::get_async_key_state('A') & 0x8000, 0x8000);
    pw::control().key_down('A');  // repeat
    pw::control().key_up('A');
    EXPECT_EQ(pw::get_async_key_state('A'), 0);
    pump();
    auto got = received();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].message, pw::kWmKeyDown);
    // Bit 30 tells whether the key was already down: clear on the first press and set on the
    // repeat.
    EXPECT_EQ(got[0].lparam & (1 << 30), 0);
    EXPECT_EQ(got[1].message, pw::kWmChar);  // translated
    EXPECT_EQ(got[1].wparam, static_cast<uintptr_t>('a'));
    EXPECT_EQ(got[2].message, pw::kWmKeyDown);
    EXPECT_NE(got[2].lparam & (1 << 30), 0);
    EXPECT_EQ(got[3].message, pw::kWmChar);  // a repeat types again
    EXPECT_EQ(got[4].message, pw::kWmKeyUp);
    // A release has both top bits set, already down and now going up, so the shift leaves 3. The
    // cast to unsigned keeps the sign bit from being spread by the shift.
    EXPECT_EQ(static_cast<uint32_t>(got[4].lparam) >> 30, 3u);
}

TEST_F(Input, SidedModifiersReportTheGenericKeyToo) {
    // Pressing the right Shift also marks the generic one, but must leave the left one up.
    pw::control().key_down(pw::kVkRShift);
    EXPECT_NE(pw::get_async_key_state(pw::kVkShift), 0);
    EXPECT_NE(pw::get_async_key_state(pw::kVkRShift), 0);
    EXPECT_EQ(pw::get_async_key_state(pw::kVkLShift), 0);
    pw::control().key_up(pw::kVkRShift);
    EXPECT_EQ(pw::get_async_key_state(pw::kVkShift), 0);
}

TEST_F(Input, TheLowLevelHookSeesKeysFirstAndCanSwallowThem) {
    pw::Window w = make_window();
    pw::control().activate(w);
    g_modifiers = 0;
    g_window_active = true;
    g_chain.clear();
    pw::Hook older = pw::set_hook(pw::kWhKeyboardLl, older_hook, nullptr, 0);
    // blocking_hook hands this handle to call_next_hook(), so it has to be stored before the first
    // key event. Installed second, this hook is also the first to be called.
    g_hook = pw::set_hook(pw::kWhKeyboardLl, blocking_hook, nullptr, 0);
    ASSERT_NE(g_hook, nullptr);
    EXPECT_EQ(pw::set_hook(5, older_hook, nullptr, 0), nullptr);  // only the low-level keyboard hook exists

    pw::control().key_down(pw::kVkLWin);
    pw::control().key_down(pw::kVkLShift);
    EXPECT_EQ(g_chain, (std::vector<uint32_t>{1, 2, 1, 2}));  // newest first, then passed on
    pump();
    // Drops the messages of the two modifiers, so that an empty list afterwards speaks for the
    // arrow key alone.
    window_test::clear_received();
    pw::control().key_down(pw::kVkLeft);
    EXPECT_EQ(pw::get_async_key_state(pw::kVkLeft), 0);  // swallowed: no state, no message
    pump();
    EXPECT_TRUE(received().empty());

    g_window_active = false;  // works normally while the window is not active
    // Both modifiers are still held, so g_modifiers is still 0xC; the inactive window is the only
    // reason the arrow gets through now.
    pw::control().tap_key(pw::kVkLeft);
    pump();
    EXPECT_EQ(messages(), (std::vector<uint32_t>{pw::kWmKeyDown, pw::kWmKeyUp}));

    pw::control().key_up(pw::kVkLShift);
    // Releasing Shift clears 0x4 from 0xC and leaves the Windows bit.
    EXPECT_EQ(g_modifiers.load(), 0x8u);
    EXPECT_TRUE(pw::unhook(g_hook));
    EXPECT_FALSE(pw::unhook(g_hook));
    g_chain.clear();
    // With the newer hook removed only the older one runs, so the chain holds a single 2.
    pw::control().key_up(pw::kVkLWin);
    EXPECT_EQ(g_chain, (std::vector<uint32_t>{2}));
    EXPECT_TRUE(pw::unhook(older));
}

TEST_F(Input, AltMakesSystemKeysAndCtrlAltDoesNot) {
    pw::Window w = make_window();
    pw::control().activate(w);
    window_test::clear_received();
    // The types are read straight from the queue, so no translated characters mix in. Alt alone
    // makes a system key. Once Ctrl joins it, Ctrl and X are plain keys both down and up, and Alt
    // is a system key again when it is released last. F10 counts as a system key even with nothing
    // held.
    pw::control().key_down(pw::kVkMenu);
    pw::control().key_down(pw::kVkControl);
    pw::control().tap_key('X');
    pw::control().key_up(pw::kVkControl);
    pw::control().key_up(pw::kVkMenu);
    pw::control().tap_key(pw::kVkF10);
    std::vector<uint32_t> got;
    pw::Msg msg;
    while (pw::peek_message(&msg, nullptr, 0, 0, pw::kPmRemove)) got.push_back(msg.message);
    EXPECT_EQ(got, (std::vector<uint32_t>{pw::kWmSysKeyDown, pw::kWmKeyDown, pw::kWmKeyDown, pw::kWmKeyUp,
                                          pw::kWmKeyUp, pw::kWmSysKeyUp, pw::kWmSysKeyDown, pw::kWmSysKeyUp}));
}

TEST_F(Input, KeysWithoutAFocusWindowOnlyChangeTheState) {
    make_window();
    // The window was made but not activated, so there is no focus window to receive the key.
    pw::control().key_down('Q');
    pw::Msg msg;
    EXPECT_FALSE(pw::peek_message(&msg, nullptr, 0, 0, pw::kPmRemove));
    EXPECT_NE(pw::get_async_key_state('Q'), 0);
}

TEST_F(Input, MouseMessagesCarryClientCoordinatesAndButtons) {
    // The frame takes 8 pixels at the left, right and bottom and 31 at the top, so 816 by 639
    // leaves a client area of 800 by 600.
    pw::Window w = make_window(pw::kWsOverlappedWindow | pw::kWsVisible, 816, 639);
    window_test::clear_received();
    pw::control().move_mouse(100, 100);
    pw::control().mouse_button(0, true);
    EXPECT_NE(pw::get_async_key_state(pw::kVkLButton), 0);
    pw::control().mouse_button(0, false);
    pw::control().mouse_wheel(-120);
    pump();
    auto got = received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, pw::kWmMouseMove);
    // Screen point (100, 100) becomes client point (92, 69), with y in the high word and x in the
    // low word.
    EXPECT_EQ(got[0].lparam, ((100 - 31) << 16) | (100 - 8));
    EXPECT_EQ(got[1].message, pw::kWmLButtonDown);
    EXPECT_EQ(got[1].wparam, 1u);
    EXPECT_EQ(got[2].message, pw::kWmLButtonUp);
    EXPECT_EQ(got[3].message, pw::kWmMouseWheel);
    // The wheel distance sits in the high word as a signed 16-bit number; without the cast -120
    // would read as 65416.
    EXPECT_EQ(static_cast<int16_t>(got[3].wparam >> 16), -120);
    pw::Point p{0, 0};
    EXPECT_TRUE(pw::client_to_screen(w, &p));
    EXPECT_EQ(p.x, 8);
    EXPECT_EQ(p.y, 31);
    EXPECT_TRUE(pw::screen_to_client(w, &p));
    EXPECT_EQ(p.x, 0);
}

TEST_F(Input, TheCursorStaysInsideTheClipRectangle) {
    pw::Rect clip{100, 200, 300, 400};
    ASSERT_TRUE(pw::clip_cursor(&clip));
    // x is pulled back from 5000 to 299, the last column inside, and y is raised from -5 to 200,
    // which is itself inside.
    pw::set_cursor_pos(5000, -5);
    pw::Point p;
    pw::get_cursor_pos(&p);
    EXPECT_EQ(p.x, 299);  // right and bottom edges lie outside
    EXPECT_EQ(p.y, 200);
    pw::Rect got;
    pw::get_clip_cursor(&got);
    EXPECT_EQ(got.right, 300);
    // Null lifts the limit. The clip rectangle then reads as the whole screen, 1920 wide, yet the
    // cursor can still be set to x = 5000.
    ASSERT_TRUE(pw::clip_cursor(nullptr));
    pw::get_clip_cursor(&got);
    EXPECT_EQ(got.right, 1920);
    pw::set_cursor_pos(5000, -5);
    pw::get_cursor_pos(&p);
    EXPECT_EQ(p.x, 5000);
    // The left and top edges belong to the rectangle, the right and bottom ones do not, which
    // matches the clamp to 299 above.
    EXPECT_TRUE(pw::pt_in_rect(clip, {100, 200}));
    EXPECT_FALSE(pw::pt_in_rect(clip, {300, 200}));
}

TEST_F(Input, ShowCountAndCursorShape) {
    // The call returns the count after the change. It starts at 0 and each hide must be undone by
    // its own show, so after two hides and one show it is still -1.
    EXPECT_EQ(pw::show_cursor(false), -1);
    EXPECT_EQ(pw::show_cursor(false), -2);
    EXPECT_EQ(pw::show_cursor(true), -1);
    EXPECT_EQ(pw::control().cursor_show_count(), -1);
    pw::Cursor arrow = pw::load_cursor(nullptr, pw::kIdcArrow);
    // The module handle decides where the id is looked up: 120 works with this one and fails with
    // null, where only system cursors are found.
    pw::Cursor game = pw::load_cursor(reinterpret_cast<pw::Instance>(0x400000), 120);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(game, nullptr);
    EXPECT_NE(arrow, game);
    EXPECT_EQ(pw::load_cursor(nullptr, 120), nullptr);  // no such system cursor
    // Returns the cursor that was set before, null at first and then the one set here.
    EXPECT_EQ(pw::set_cursor(game), nullptr);
    EXPECT_EQ(pw::set_cursor(nullptr), game);
    EXPECT_EQ(pw::get_cursor(), nullptr);
}

TEST_F(Input, AcceleratorsTranslateMatchingKeysIntoCommands) {
    pw::Window w = make_window();
    // Shift with kVkPrior gives command 40265, and Shift with Ctrl and 9 gives 40272.
    const pw::AccelEntry entries[] = {
        {pw::kFVirtKey | pw::kFShift, static_cast<uint16_t>(pw::kVkPrior), 40265},
        {pw::kFVirtKey | pw::kFShift | pw::kFControl, '9', 40272},
    };
    EXPECT_EQ(pw::load_accelerators(nullptr, 40266), nullptr);
    pw::define_accelerator_resource(40266, entries, 2);
    pw::Accel table = pw::load_accelerators(nullptr, 40266);
    ASSERT_NE(table, nullptr);
    pw::Msg msg;
    msg.window = w;
    msg.message = pw::kWmKeyDown;
    msg.wparam = pw::kVkPrior;
    EXPECT_EQ(pw::translate_accelerator(w, table, &msg), 0);  // Shift is not down
    // The message carries only the key itself. Modifiers are taken from the current key state, so
    // pressing Shift here makes the same message match.
    pw::control().key_down(pw::kVkShift);
    window_test::clear_received();
    EXPECT_EQ(pw::translate_accelerator(w, table, &msg), 1);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].message, pw::kWmCommand);
    // The low word is the command id, and the 1 in the high word marks the command as coming from
    // an accelerator.
    EXPECT_EQ(received()[0].wparam, (1u << 16) | 40265u);
    msg.wparam = '9';
    EXPECT_EQ(pw::translate_accelerator(w, table, &msg), 0);  // needs Ctrl as well
    EXPECT_TRUE(pw::destroy_accelerator_table(table));
    EXPECT_EQ(pw::translate_accelerator(w, table, &msg), 0);
}

TEST_F(Input, RawDeviceListAndInfoFollowTheSizeProtocol) {
    pw::control().add_raw_device(pw::kRimTypeMouse, u"\\\\?\\HID#mouse", 0, 0);
    pw::RawDevice pad = pw::control().add_raw_device(pw::kRimTypeHid, u"\\\\?\\HID#VID_045E&PID_02FF&IG_00", 0x45E, 0x2FF);
    uint32_t count = 0;
    // With no list the call only writes the number of devices. A list that is too short fails with
    // -1 but also writes the number needed, so the caller can allocate and try again.
    EXPECT_EQ(pw::get_raw_input_device_list(nullptr, &count), 0);
    ASSERT_EQ(count, 2u);
    pw::RawInputDeviceListEntry list[2];
    uint32_t small = 1;
    EXPECT_EQ(pw::get_raw_input_device_list(list, &small), -1);
    EXPECT_EQ(small, 2u);
    ASSERT_EQ(pw::get_raw_input_device_list(list, &count), 2);
    EXPECT_EQ(list[1].device, pad);
    EXPECT_EQ(list[1].type, pw::kRimTypeHid);

    uint32_t size = 0;
    ASSERT_EQ(pw::get_raw_input_device_info(pad, pw::kRidiDeviceName, nullptr, &size), 0);
    std::u16string name(size, u'\0');
    // A copy is used so that the failing call cannot disturb size, which the next call still
    // needs.
    uint32_t too_small = size - 1;
    EXPECT_EQ(pw::get_raw_input_device_info(pad, pw::kRidiDeviceName, name.data(), &too_small), -1);
    ASSERT_EQ(pw::get_raw_input_device_info(pad, pw::kRidiDeviceName, name.data(), &size), static_cast<int>(size));
    EXPECT_NE(name.find(u"IG_"), std::u16string::npos);
    pw::RawDeviceInfo info;
    // size is reused and must be set again: it held the length of the name and now has to give the
    // size of the structure.
    size = sizeof info;
    ASSERT_EQ(pw::get_raw_input_device_info(pad, pw::kRidiDeviceInfo, &info, &size), static_cast<int>(sizeof info));
    EXPECT_EQ(info.vendor_id, 0x45Eu);
    EXPECT_EQ(info.product_id, 0x2FFu);
    EXPECT_EQ(pw::get_raw_input_device_info(pad, 0x1234, &info, &size), -1);
    pw::control().remove_raw_device(pad);
    // The handle of a removed device stays usable as an argument but finds nothing, as happens
    // when a pad is unplugged between listing and asking.
    EXPECT_EQ(pw::get_raw_input_device_info(pad, pw::kRidiDeviceInfo, &info, &size), -1);

    pw::Window w = make_window();
    pw::RawInputDevice reg{1, 2, 0, w};
    EXPECT_TRUE(pw::register_raw_input_devices(&reg, 1));
    EXPECT_EQ(pw::control().raw_input_registrations().size(), 1u);
}

TEST_F(Input, DeviceChangesReachTheWindowsRegisteredForTheClass) {
    const pw::ClassGuid hid{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
    const pw::ClassGuid other{1, 2, 3, {}};
    pw::Window w = make_window();
    pw::DeviceInterfaceBroadcast filter;
    filter.class_guid = hid;
    pw::DeviceNotify notify = pw::register_device_notification(w, &filter, 0);
    ASSERT_NE(notify, nullptr);
    window_test::clear_received();
    // Returns how many windows were told. The filter matches on the class, so the other class
    // reaches none.
    EXPECT_EQ(pw::control().device_change(true, hid, u"pad"), 1);
    EXPECT_EQ(pw::control().device_change(true, other, u"disk"), 0);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].message, pw::kWmDeviceChange);
    EXPECT_EQ(received()[0].wparam, pw::kDbtDeviceArrival);
    // lparam points at the broadcast, which is read here after both device_change() calls have
    // returned. The structure therefore has to outlive the call that sent it.
    const auto* b = reinterpret_cast<const pw::DeviceInterfaceBroadcast*>(received()[0].lparam);
    EXPECT_EQ(b->device_type, pw::kDbtDevtypDeviceInterface);
    EXPECT_TRUE(b->class_guid == hid);
    EXPECT_EQ(std::u16string(b->name), u"pad");
    EXPECT_TRUE(pw::unregister_device_notification(notify));
    EXPECT_EQ(pw::control().device_change(false, hid, u"pad"), 0);
}

TEST_F(Input, LayoutChangesGoToTheFocusWindow) {
    pw::Window w = make_window();
    EXPECT_EQ(pw::get_keyboard_layout(0), pw::kDefaultKeyboardLayout);
    // Layout changes go to the window with the focus, so without this the window would not be
    // told.
    pw::control().activate(w);
    window_test::clear_received();
    pw::control().change_keyboard_layout(0x04120412);
    EXPECT_EQ(pw::get_keyboard_layout(0), 0x04120412u);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].message, pw::kWmInputLangChange);
    EXPECT_EQ(received()[0].lparam, 0x04120412);
}

}  // namespace
