// The window-message ring: 32-byte records of the window messages that change game state, pushed by the
// window procedure and the handlers and taken one per game-loop pass, all under one mutex.
#pragma once

#include <cstddef>
#include <cstdint>

struct QueuedWindowMessage {
    uint32_t message;
    uint32_t padding;
    uint64_t window;
    uint64_t wparam;
    uint64_t lparam;
};
static_assert(sizeof(QueuedWindowMessage) == 32);

// Pushes one record under the ring's mutex.
void QueueWindowMessage(uint32_t message, uint64_t window, uint64_t wparam, uint64_t lparam);
// Takes the oldest record; false when the ring is empty.
bool PopWindowMessage(QueuedWindowMessage* out);
bool IsWindowMessageRingEmpty();
size_t WindowMessageCount();
// The records the ring holds before it grows again (0 before the first push).
size_t WindowMessageCapacity();
// Empties the ring and frees its storage.
void ClearWindowMessages();
