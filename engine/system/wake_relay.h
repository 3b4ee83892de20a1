// The wake relay: a thread about to wake the sleepers of a semaphore (a system call, and on a virtual
// machine a slow one) hands the call on to a helper that is looking for work of its own anyway, when one
// is, and goes on at once. The render thread helps while it looks for its next kick between busy frames,
// which takes the task threads' wakes off the main thread. One wake waits to be handed on at a time; a
// thread that finds one pending makes its own call.
#pragma once

#include <cstdint>

#include "engine/system/handle.h"

namespace vqd {

// Hands "release `count` of `semaphore`" on to a helper: true when one took it over (it releases soon),
// false when nobody helps now or a wake is pending already (the caller releases it itself).
bool wake_relay_hand_on(engine_handle semaphore, uint32_t count);
// The calling thread helps from now: while it looks for its own work it calls wake_relay_serve.
void wake_relay_open();
// Releases the wake handed on, if one is pending.
void wake_relay_serve();
// The calling thread stops helping, releasing what was handed on meanwhile.
void wake_relay_close();
// Makes sure no wake handed on is still to be released or being released: takes a pending one and releases
// it here, then waits for a helper that is releasing one. A pool calls it before its semaphores go, so that no
// helper releases against a destroyed semaphore.
void wake_relay_drain();
// Wakes handed on so far.
uint64_t wake_relay_handed();

}  // namespace vqd
