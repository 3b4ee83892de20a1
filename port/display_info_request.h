// The game's side of display-mode changes: the display size it records, the first-in first-out ring of
// display-mode requests that the game loop drains one code per pass between frames, and the change of the
// display mode itself.
#pragma once

#include <cstdint>
#include <new>

#include "engine/gs/display_manager.h"
#include "port/ring_queue.h"

struct RenderTargetTable;
namespace plat::store {
class Utils;
}

namespace Brix {

// Width, height and their inverses of the mode in force, and its aspect.
struct display_size_values {
    float width, height, inverse_width, inverse_height;
};
extern display_size_values display_size;
extern float display_aspect;
void record_display_size(uint32_t width, uint32_t height);

constexpr uint32_t kRequestResizeTargets = 0;
constexpr uint32_t kRequestApplySettings = 1;

// The request ring (main thread only).
ring_queue<uint32_t, 15>& display_mode_requests();
void queue_display_mode_request(uint32_t code);
// One game-loop pass: pops one code; only the last of a burst acts. The result of request 1, else 0.
int32_t process_display_mode_request();
void clear_display_mode_requests();
// Request 1 carried out at once: the render targets follow the display size and the render scale.
int32_t carry_out_apply_request();

// Waits for the render thread's frame, sets the mode on the device, records the display size and applies
// the graphics settings (queued with defer). The device's result.
int32_t change_display_mode(const display_mode& mode, bool place_at_origin, bool defer);
// Sets the mode on the device and records the back buffer's new size; 0 without a device.
int32_t set_display_mode(const display_mode& mode, bool place_at_origin);
// Whether the mode in force is exclusive full screen or the swap chain says so.
bool is_fullscreen_state();

// The engine object behind a handle when the handle's slot, generation and type match; none otherwise.
void* resolve_engine_handle(uint32_t handle, uint32_t type);
// Waits, without time limit, for the render thread to finish its frame (nothing to wait for without one).
void wait_for_render_frame();

// Pushes the window-quit message for the main window into the window-message ring.
void post_quit_message();
// Installed by the shell at start-up: pushes one record (message, main window, two parameters) into its
// window-message ring under the ring's mutex. Nothing is posted while it is not installed.
extern void (*window_message_poster)(uint32_t message, uint64_t wparam, uint64_t lparam);
constexpr uint32_t kWindowQuitMessage = 18;

// The store's utilities interface through which the port layer asks for the big-picture mode and the
// gamepad text entry; null while the store is not running.
plat::store::Utils* steam_utils_context();

// Passes the flag on to the render backend's switch.
void set_render_switch(int32_t flag);
// The render-target table object.
RenderTargetTable* render_target_table();

}  // namespace Brix
