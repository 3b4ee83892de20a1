// The record with which a drawing job on a worker thread takes over the render state of the pass being
// recorded: its worker draw context, the pass index, the shadow map's state word and the light state.
// Opened on the recording thread, attached and closed on the worker that draws.
#pragma once

#include <cstdint>

#include "src/light_manager/light_manager.h"

namespace vqd {
struct render_context;
}

struct DrawJobContext {
    vqd::render_context* drawContext = nullptr;
    int32_t pass = -1;
    int32_t shadowState = 0;
    CActLightManager::SavedLightState lightState{};
    uint32_t hasLightState = 0;
    // The running thread's own drawing state, when it was recording itself as it took the job up (the main
    // thread runs jobs while it waits, in the middle of a pass): kept at the attach and given back at the
    // close, so that its recording goes on as if another thread had run the job.
    struct RunnerState;
    RunnerState* runner = nullptr;

    // Recording thread: opens a worker draw context (null when none can be had) and takes the pass index,
    // the shadow state word and the light state. Returns the record.
    static DrawJobContext* Open(DrawJobContext* record);
    // Worker: draws into the context from here on, with the recorded shadow and light state.
    static void Attach(DrawJobContext* record);
    // Worker, when done: the saved light-state mode again, then the context is given back and a recording
    // runner's own state restored.
    static void Close(DrawJobContext* record);
};
