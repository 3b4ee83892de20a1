// The per-thread block every engine thread carries: its engine thread index, its job worker number and
// its debug flag word. All three are 0 when a thread starts.
#pragma once

#include <cstdint>

namespace vqd {

struct thread_block {
    uint32_t thread_index;   // 1 to 4,096 once registered in the thread table, else 0
    uint32_t worker_number;  // 0 main thread, 1-6 job workers, 7 and up task threads
    uint32_t debug_flags;
};

// Header-only so that engine/base code reaches it without linking engine_system.
inline thread_local thread_block t_thread_block{};

inline thread_block& current_thread_block() { return t_thread_block; }

}  // namespace vqd
