// The headless window system: window classes, windows with their rectangles, styles and show state, one
// message queue per thread with posted and sent messages, window procedures, focus, activation and the
// foreground window, the system menu and accelerator tables. Message numbers, styles and flags keep the
// values the program compares against.
//
// Threads: a window belongs to the thread that created it; its procedure only ever runs on that thread.
// A call made on another thread that changes a window (show, place, focus) changes it at once and hands
// the resulting notifications to the owner thread's next message retrieval, ahead of posted messages;
// the caller does not wait. send_message from another thread waits for the owner to run the procedure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::window {

// Opaque handles; never dereferenced, checked against the live set on every call.
struct WindowTag;
struct MenuTag;
struct CursorTag;
struct IconTag;
struct BrushTag;
using Window = WindowTag*;
using Menu = MenuTag*;
using Cursor = CursorTag*;
using Icon = IconTag*;
using Brush = BrushTag*;
using Instance = void*;

struct Point {
    int32_t x = 0, y = 0;
};
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Messages.
constexpr uint32_t kWmNull = 0x0000;
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMove = 0x0003;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmShowWindow = 0x0018;
constexpr uint32_t kWmActivateApp = 0x001C;
constexpr uint32_t kWmNcActivate = 0x0086;
constexpr uint32_t kWmGetMinMaxInfo = 0x0024;
constexpr uint32_t kWmInputLangChange = 0x0051;
constexpr uint32_t kWmInput = 0x00FF;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmSysKeyUp = 0x0105;
constexpr uint32_t kWmSysChar = 0x0106;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmMButtonDown = 0x0207;
constexpr uint32_t kWmMButtonUp = 0x0208;
constexpr uint32_t kWmMouseWheel = 0x020A;
constexpr uint32_t kWmSizing = 0x0214;
constexpr uint32_t kWmDeviceChange = 0x0219;
constexpr uint32_t kWmEnterSizeMove = 0x0231;
constexpr uint32_t kWmExitSizeMove = 0x0232;
constexpr uint32_t kWmUser = 0x0400;

// kWmSize kinds (wparam).
constexpr uintptr_t kSizeRestored = 0;
constexpr uintptr_t kSizeMinimized = 1;
constexpr uintptr_t kSizeMaximized = 2;

// kWmActivate states (low word of wparam).
constexpr uintptr_t kWaInactive = 0;
constexpr uintptr_t kWaActive = 1;
constexpr uintptr_t kWaClickActive = 2;

// System commands (wparam & 0xFFF0 of kWmSysCommand; also the system menu's item ids).
constexpr uint32_t kScSize = 0xF000;
constexpr uint32_t kScMove = 0xF010;
constexpr uint32_t kScMinimize = 0xF020;
constexpr uint32_t kScMaximize = 0xF030;
constexpr uint32_t kScClose = 0xF060;
constexpr uint32_t kScKeyMenu = 0xF100;
constexpr uint32_t kScRestore = 0xF120;
constexpr uint32_t kScScreenSave = 0xF140;

// Window styles.
constexpr uint32_t kWsOverlapped = 0x00000000;
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsMinimize = 0x20000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsMaximize = 0x01000000;
constexpr uint32_t kWsCaption = 0x00C00000;  // border and dialog frame
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsDlgFrame = 0x00400000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kWsMinimizeBox = 0x00020000;
constexpr uint32_t kWsMaximizeBox = 0x00010000;
constexpr uint32_t kWsOverlappedWindow = 0x00CF0000;
// Extended styles.
constexpr uint32_t kWsExTopmost = 0x00000008;
constexpr uint32_t kWsExToolWindow = 0x00000080;
constexpr uint32_t kWsExWindowEdge = 0x00000100;
constexpr uint32_t kWsExClientEdge = 0x00000200;
constexpr uint32_t kWsExAppWindow = 0x00040000;
// Class styles.
constexpr uint32_t kCsVRedraw = 0x0001;
constexpr uint32_t kCsHRedraw = 0x0002;
constexpr uint32_t kCsDblClks = 0x0008;
constexpr uint32_t kCsNoClose = 0x0200;
constexpr uint32_t kCsByteAlignClient = 0x1000;

// Position of a new window: the system chooses.
constexpr int32_t kCwUseDefault = static_cast<int32_t>(0x80000000);

// show_window commands.
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;
constexpr int kSwShowMinimized = 2;
constexpr int kSwMaximize = 3;
constexpr int kSwShowNoActivate = 4;
constexpr int kSwShow = 5;
constexpr int kSwMinimize = 6;
constexpr int kSwShowMinNoActive = 7;
constexpr int kSwShowNa = 8;
constexpr int kSwRestore = 9;
constexpr int kSwShowDefault = 10;

// set_window_pos flags and insert-after values.
constexpr uint32_t kSwpNoSize = 0x0001;
constexpr uint32_t kSwpNoMove = 0x0002;
constexpr uint32_t kSwpNoZOrder = 0x0004;
constexpr uint32_t kSwpNoActivate = 0x0010;
constexpr uint32_t kSwpFrameChanged = 0x0020;
constexpr uint32_t kSwpShowWindow = 0x0040;
constexpr uint32_t kSwpHideWindow = 0x0080;
constexpr uint32_t kSwpAsyncWindowPos = 0x4000;
inline const Window kHwndTop = nullptr;
inline const Window kHwndBottom = reinterpret_cast<Window>(1);
inline const Window kHwndTopmost = reinterpret_cast<Window>(-1);
inline const Window kHwndNoTopmost = reinterpret_cast<Window>(-2);

// get/set_window_long indices.
constexpr int kGwlpWndProc = -4;
constexpr int kGwlStyle = -16;
constexpr int kGwlExStyle = -20;
constexpr int kGwlpUserData = -21;

// peek_message removal.
constexpr uint32_t kPmNoRemove = 0x0000;
constexpr uint32_t kPmRemove = 0x0001;

// Menu item states (enable_menu_item); items are addressed by command.
constexpr uint32_t kMfEnabled = 0x0000;
constexpr uint32_t kMfGrayed = 0x0001;
constexpr uint32_t kMfDisabled = 0x0002;

// Stock objects and system cursors.
constexpr int kBlackBrush = 4;
constexpr uintptr_t kIdcArrow = 32512;

using WindowProc = intptr_t (*)(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// A queued message as get_message hands it out.
struct Msg {
    Window window = nullptr;
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
    uint32_t time = 0;  // milliseconds of the monotonic clock
    Point pt;           // cursor position when posted
};

// kWmGetMinMaxInfo's lparam points at one of these, filled with the system's values first.
struct MinMaxInfo {
    Point reserved;
    Point max_size;
    Point max_position;
    Point min_track_size;
    Point max_track_size;
};

// kWmCreate's lparam points at one of these.
struct CreateStruct {
    void* param = nullptr;  // the creation parameter
    Instance instance = nullptr;
    Window parent = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t style = 0;
    uint32_t ex_style = 0;
};

struct WindowClass {
    uint32_t style = 0;
    WindowProc proc = nullptr;
    int32_t class_extra = 0;
    int32_t window_extra = 0;
    Instance instance = nullptr;
    Icon icon = nullptr;
    Cursor cursor = nullptr;
    Brush background = nullptr;
    const char* menu_name = nullptr;
    const char* class_name = nullptr;
};

// Classes. register_class: the class atom, 0 when the name is taken, empty or the procedure missing.
uint16_t register_class(const WindowClass& cls);
bool unregister_class(std::string_view class_name, Instance instance);

// Windows. width and height are those of the whole window (frame included). Sends kWmCreate to the
// procedure; a result of -1 fails the creation. Null when the class is unknown or creation fails. The
// desktop window as parent makes a top-level window.
Window create_window(uint32_t ex_style, std::string_view class_name, std::string_view title, uint32_t style,
                     int32_t x, int32_t y, int32_t width, int32_t height, Window parent, Menu menu,
                     Instance instance, void* param);
// Only the owner thread may destroy a window: sends kWmDestroy, then the window and its children are gone
// and their queued messages dropped. False from another thread or for a dead handle.
bool destroy_window(Window window);
bool is_window(Window window);
// The menu the window was created with (null when none, or for a dead handle).
Menu get_menu(Window window);
bool is_window_visible(Window window);
bool is_iconic(Window window);
bool is_zoomed(Window window);
Window get_parent(Window window);
std::string get_window_text(Window window);
// The desktop window: its rectangle is the primary monitor's.
Window get_desktop_window();

// Style, extended style, procedure and user data; 0 for a dead handle. set returns the previous value.
intptr_t get_window_long(Window window, int index);
intptr_t set_window_long(Window window, int index, intptr_t value);

bool get_client_rect(Window window, Rect* out);  // (0, 0, client width, client height)
bool get_window_rect(Window window, Rect* out);  // whole window, screen coordinates
bool client_to_screen(Window window, Point* point);
bool screen_to_client(Window window, Point* point);
// Grows a client rectangle to the window rectangle for the style, menu and extended style.
bool adjust_window_rect_ex(Rect* rect, uint32_t style, bool menu, uint32_t ex_style);
bool pt_in_rect(const Rect& rect, Point point);  // left and top inside, right and bottom outside

// Painting: the headless window system draws nothing, so begin_paint hands out a device context that
// only marks the paint as begun and reports the client rectangle; end_paint closes it.
struct DeviceContextTag;
using DeviceContext = DeviceContextTag*;
struct PaintStruct {
    DeviceContext dc = nullptr;
    bool erase = false;
    Rect paint;
};
DeviceContext begin_paint(Window window, PaintStruct* paint);  // null for a dead handle
bool end_paint(Window window, const PaintStruct* paint);

// The running program's own instance value (never null).
Instance process_instance();

// Placement and show state. show_window returns whether the window was visible before.
bool show_window(Window window, int command);
bool show_window_async(Window window, int command);
bool set_window_pos(Window window, Window insert_after, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t flags);
bool move_window(Window window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool update_window(Window window);

// Focus and activation. Focus and the active window belong to a thread: get_focus and get_active_window
// answer for the calling thread's windows only (null otherwise); the foreground window is process-wide.
Window get_focus();
Window set_focus(Window window);  // previous focus; null on failure (another thread's window)
Window get_active_window();
Window set_active_window(Window window);
Window get_foreground_window();
bool set_foreground_window(Window window);

// The message queue of the calling thread.
// Posts to the window's owner thread; a null window posts to the calling thread. False for a dead window.
bool post_message(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);
bool post_thread_message(uint32_t thread_id, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Runs the procedure (on the owner thread) and returns its result; 0 for a dead window, or when the owner
// thread ends or the window is destroyed before the message was handled.
intptr_t send_message(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Marks the calling thread's queue: once no posted or input message is left, get_message reports kWmQuit.
void post_quit_message(int exit_code);
// Waits for a message of the window (and its children; null: any window and thread messages) within
// [first, last] (both 0: all). Sent messages are handled first, then posted messages are handed out, then
// keyboard and mouse input, then quit. 1 with a message, 0 for kWmQuit (out's
// wparam holds the exit code) or when the window system shuts down, -1 when the filter window is dead.
int get_message(Msg* out, Window filter, uint32_t first, uint32_t last);
bool peek_message(Msg* out, Window filter, uint32_t first, uint32_t last, uint32_t remove);
// Key messages of character keys post their character (kWmChar or kWmSysChar). True when one was posted.
bool translate_message(const Msg* msg);
// Calls the procedure of msg->window; 0 when there is none or it belongs to another thread.
intptr_t dispatch_message(const Msg* msg);
// kWmClose destroys the window, kWmDestroy posts quit, kWmSysCommand carries out the command (close only
// while the system menu's close item is enabled), kWmSysChar opens the key menu, Alt+F4 closes.
intptr_t default_window_proc(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// This thread's id as the window system numbers threads (never 0).
uint32_t current_thread_id();

// Resources. Cursors and icons: with a null instance the system's (kIdcArrow only), otherwise the
// program's own resource of that id.
Cursor load_cursor(Instance instance, uintptr_t id);
Icon load_icon(Instance instance, uintptr_t id);
Brush get_stock_object(int id);

// The system menu of a window; revert restores its items. enable_menu_item returns the previous state
// (kMfEnabled or kMfGrayed) or -1 when the menu has no such command.
Menu get_system_menu(Window window, bool revert);
int enable_menu_item(Menu menu, uint32_t command, uint32_t flags);

// Message boxes go to the platform's message box (the text on stderr, the configured answer back).
int message_box(Window owner, std::string_view text, std::string_view caption, uint32_t type);
int message_box_w(Window owner, std::u16string_view text, std::u16string_view caption, uint32_t type);

}  // namespace plat::window
