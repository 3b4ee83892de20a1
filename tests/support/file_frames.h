// For tests that count frames of the game's file manager: its requests read on the engine's threads in real
// time, so a frame that a test counts on completes the reading it needs first, however busy the machine is.
// Header-only.
#pragma once

#include <cstdint>

#include "src/file/file_manager.h"

namespace zelk_test {

// The oldest request in use, the one the next frame step starts with, completes now (its completion runs
// here; the step then frees it as finished). False when no request is in use. The requests in use always
// run from the ring's head up to its write index.
inline bool CompleteOldestRequest(CFileManager& files) {
    const int32_t inUse = files.ActiveRequestCount();
    if (inUse == 0) return false;
    const int32_t capacity = files.Capacity();
    const int32_t head = (int32_t(files.WriteIndex()) - inUse % capacity + capacity) % capacity;
    files.WaitRequest(uint16_t(head));
    return true;
}

}  // namespace zelk_test
