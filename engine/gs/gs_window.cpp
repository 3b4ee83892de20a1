/*
 * Wraps the platform's window calls for the graphics layer, with windows carried as 64-bit
 * handles. The functions that take such a handle turn it into a platform window through one check
 * first, so a null, all-ones or dead handle ends in false, null or no action. Creating a window
 * registers its class beforehand, and that class routes messages to the procedure defined here.
 */
#include "engine/gs/gs_window.h"

namespace vqd {

namespace win = plat::window;

void gs_register_device_window_class() {
    win::WindowClass cls;
    cls.style = win::kCsHRedraw | win::kCsVRedraw;
    cls.proc = gs_dummy_window_proc;
    cls.instance = win::process_instance();
    // The platform takes a system colour as its index plus one in place of a brush, here 5 + 1 =
    // 6.
    cls.background = reinterpret_cast<win::Brush>(uintptr_t(kColorWindow + 1));
    cls.class_name = kGsDummyWindowClassName;
    win::register_class(cls);  // a class that exists already is fine
}

win::Window gs_platform_window(uint64_t window) {
    const auto w = reinterpret_cast<win::Window>(window);
    return window != 0 && window != ~0ull && win::is_window(w) ? w : nullptr;
}

intptr_t gs_dummy_window_proc(win::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // A begin and end pair marks the window as painted; without it the system would keep sending
    // paint messages.
    if (message == win::kWmPaint) {
        win::PaintStruct paint;
        win::begin_paint(window, &paint);
        win::end_paint(window, &paint);
        return 0;
    }
    if (message == win::kWmNcActivate && wparam != 0) return 0;
    return win::default_window_proc(window, message, wparam, lparam);
}

uint64_t gs_window_create(uint32_t style, uint32_t ex_style, int32_t client_width, int32_t client_height) {
    gs_register_device_window_class();
    win::Rect r{0, 0, client_width, client_height};
    // Grows the client rectangle by the borders the styles imply. Left and top may turn negative,
    // so the outer size must be taken as right - left and bottom - top.
    win::adjust_window_rect_ex(&r, style, false, ex_style);
    const win::Window w = win::create_window(ex_style, kGsDummyWindowClassName, "", style, 0, 0, r.right - r.left,
                                             r.bottom - r.top, nullptr, nullptr, win::process_instance(), nullptr);
    return reinterpret_cast<uint64_t>(w);
}

void gs_window_destroy(uint64_t window) {
    if (win::Window w = gs_platform_window(window)) win::destroy_window(w);
}

bool gs_window_read(uint64_t window, gs_window_record* out) {
    const win::Window w = gs_platform_window(window);
    win::Rect outer{}, client{};
    // Both rectangles are read before the first write, so a failure leaves the caller's record
    // untouched.
    if (w == nullptr || !win::get_window_rect(w, &outer) || !win::get_client_rect(w, &client)) return false;
    out->style = uint32_t(win::get_window_long(w, win::kGwlStyle));
    out->ex_style = uint32_t(win::get_window_long(w, win::kGwlExStyle));
    out->left = outer.left;
    out->top = outer.top;
    out->client_width = client.right - client.left;
    out->client_height = client.bottom - client.top;
    out->visible = win::is_window_visible(w);
    out->has_menu = win::get_menu(w) != nullptr;
    return true;
}

const gs_window_record* gs_window_get(uint64_t window) {
    thread_local gs_window_record record;
    return gs_window_read(window, &record) ? &record : nullptr;
}

bool gs_window_client_rect(uint64_t window, gs_rect* out) {
    const win::Window w = gs_platform_window(window);
    win::Rect r{};
    if (w == nullptr || !win::get_client_rect(w, &r)) return false;
    *out = {r.left, r.top, r.right, r.bottom};
    return true;
}

gs_rect gs_desktop_rect() {
    win::Rect r{};
    win::get_window_rect(win::get_desktop_window(), &r);
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace vqd
