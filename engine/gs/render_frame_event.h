// The render thread's frame-completion event and the render backend's debug switch. The event is the
// render backend's manual-reset "done" event: signalled while the render thread is idle. The main thread
// waits for it, without time limit, before the render targets or the display mode change. Its handle is
// 0 while the backend is not started, and a wait on it then returns at once.
#pragma once

#include <cstdint>

#include "engine/system/handle.h"

// The render thread's "done" event.
extern vqd::engine_handle RenderFrameDoneEvent;

namespace vqd {

void gs_set_render_thread_enabled(uint32_t flag);

// The developer window command's switch: whether frames run on the render thread.
inline void gs_set_render_switch(bool flag) { gs_set_render_thread_enabled(flag ? 1 : 0); }

}  // namespace vqd
