// The tools' pad listeners: made in a heap block tagged with the listener's source, attached to input slot 0 at
// a row, and detached and freed again by the tool's destructor.
#pragma once

#include <cstdint>
#include <new>

#include "engine/base/heap.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_listener.h"

inline CSIXAXISListener* NewToolListener(const char* name, uint32_t row) {
    void* block = vqd::heap_alloc_tagged(sizeof(CSIXAXISListener), "src/sixaxis_listener", 19);
    CSIXAXISListener* listener = block != nullptr ? new (block) CSIXAXISListener(name) : nullptr;
    CActInputDeviceManager::AttachListener(0, listener, row);
    return listener;
}

inline void DeleteToolListener(CSIXAXISListener** listener) {
    if (*listener == nullptr) return;
    CActInputDeviceManager::DetachListener(*listener);
    (*listener)->~CSIXAXISListener();
    vqd::heap_free(*listener);
    *listener = nullptr;
}
