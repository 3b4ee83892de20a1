// The few window services the graphics layer needs (the hidden device window, client and desktop
// rectangles, window style and placement) over a small headless window record. Minimal for now: the
// platform's window stand-in will carry these once it exists.
#pragma once

#include <cstdint>

namespace vqd {

constexpr uint32_t kWsOverlappedWindow = 0x00CF0000;
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kWsMinimizeBox = 0x00020000;
constexpr uint32_t kWsMaximizeBox = 0x00010000;
constexpr uint32_t kWsExNoActivate = 0x08000000;

struct gs_window_record {
    uint32_t style = 0;
    uint32_t ex_style = 0;
    int32_t left = 0, top = 0;              // window position
    int32_t client_width = 0, client_height = 0;
    bool visible = false;
    bool has_menu = false;
    uint32_t placements = 0;                // SetWindowPos calls seen
};

struct gs_rect {
    int32_t left, top, right, bottom;
};

// A window of the given style and client size; its handle is the record's address.
uint64_t gs_window_create(uint32_t style, uint32_t ex_style, int32_t client_width, int32_t client_height);
void gs_window_destroy(uint64_t window);
gs_window_record* gs_window_get(uint64_t window);
bool gs_window_client_rect(uint64_t window, gs_rect* out);
// The primary desktop: the first output of the display profile.
gs_rect gs_desktop_rect();
// The frame that a style adds around a client area (left, top, right, bottom thickness).
gs_rect gs_window_frame(uint32_t style, bool has_menu);

}  // namespace vqd
