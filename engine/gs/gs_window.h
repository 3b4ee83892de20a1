// The window services the graphics layer needs, over the platform's window system: the hidden device
// window's procedure, the state of a window (style, placement, client size) as the device records it
// before a mode change, client and desktop rectangles. Window handles are platform windows carried as
// 64-bit values.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

namespace vqd {

constexpr uint32_t kWsOverlappedWindow = plat::window::kWsOverlappedWindow;
constexpr uint32_t kWsPopup = plat::window::kWsPopup;
constexpr uint32_t kWsChild = plat::window::kWsChild;
constexpr uint32_t kWsCaption = plat::window::kWsCaption;
constexpr uint32_t kWsSysMenu = plat::window::kWsSysMenu;
constexpr uint32_t kWsThickFrame = plat::window::kWsThickFrame;
constexpr uint32_t kWsMinimizeBox = plat::window::kWsMinimizeBox;
constexpr uint32_t kWsMaximizeBox = plat::window::kWsMaximizeBox;
constexpr uint32_t kWsExNoActivate = 0x08000000;
constexpr uint32_t kColorWindow = 5;  // system colour index of window backgrounds
// The class of the hidden device window.
constexpr const char* kGsDummyWindowClassName = "vqd_dummy_window_class";

// The state of a window: its style, extended style, outer position, client size and visibility.
struct gs_window_record {
    uint32_t style = 0;
    uint32_t ex_style = 0;
    int32_t left = 0, top = 0;  // the whole window, screen coordinates
    int32_t client_width = 0, client_height = 0;
    bool visible = false;
    bool has_menu = false;
};

struct gs_rect {
    int32_t left, top, right, bottom;
};

// The platform window behind a handle, null when the handle names no live window.
plat::window::Window gs_platform_window(uint64_t window);

// The procedure of the hidden device window: paints nothing, refuses no activation, defaults the rest.
intptr_t gs_dummy_window_proc(plat::window::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Registers the device window's class (styles, procedure, background); a class that exists is kept.
void gs_register_device_window_class();

// A hidden top-level window of the device window's class with the given style and client size, at the
// primary desktop's origin; 0 when it cannot be made. Destroyed by its creating thread.
uint64_t gs_window_create(uint32_t style, uint32_t ex_style, int32_t client_width, int32_t client_height);
void gs_window_destroy(uint64_t window);

// Reads a window's state; false for a handle that names no live window.
bool gs_window_read(uint64_t window, gs_window_record* out);
// The same, into a record of the calling thread that the next call overwrites; null for no live window.
const gs_window_record* gs_window_get(uint64_t window);
bool gs_window_client_rect(uint64_t window, gs_rect* out);
// The primary desktop (the desktop window's rectangle).
gs_rect gs_desktop_rect();

}  // namespace vqd
