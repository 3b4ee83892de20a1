// The render thread's frame-completion event and the render backend's debug switch. The main thread waits
// for the event, without time limit, before the render targets or the display mode change.
// Minimal for now: there is no render thread, so the handle stays 0 and a wait on it returns at once.
#pragma once

#include <cstdint>

#include "engine/system/handle.h"

// Signalled by the render thread when it has finished a frame.
inline vqd::engine_handle RenderFrameDoneEvent = vqd::kNullHandle;

namespace vqd {

namespace gs_render_switch_detail {
inline bool render_switch = false;
}  // namespace gs_render_switch_detail

// Stores a switch of the render backend (toggled by a debug window command).
inline void gs_set_render_switch(bool flag) { gs_render_switch_detail::render_switch = flag; }

}  // namespace vqd
