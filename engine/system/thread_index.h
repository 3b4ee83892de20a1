// Registration of threads in the library context's thread table: every thread that uses the engine gets
// an index 1 to 4,096, cached in its thread block. Header-only so that engine/base (the recursive lock
// words, the engine start) can register threads without linking engine_system.
#pragma once

#include <cstdint>

#include <unistd.h>

#include "engine/base/library_context.h"
#include "engine/system/lock_word.h"
#include "engine/system/thread_block.h"

namespace vqd {

namespace thread_detail {

inline uint64_t system_thread_id() { return static_cast<uint64_t>(::gettid()); }

inline bool bit_set(const library_context& c, uint32_t bit) { return (c.thread_bits[bit >> 6] >> (bit & 63)) & 1; }

// The index registered for a system id, or 0. Called under the thread-table lock.
inline uint32_t find_index(const library_context& c, uint64_t id) {
    for (uint32_t word = 0; word < kThreadTableCapacity / 64; ++word) {
        uint64_t bits = c.thread_bits[word];
        while (bits) {
            const uint32_t bit = word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
            if (c.thread_system_ids[bit] == id) return bit + 1;
            bits &= bits - 1;
        }
    }
    return 0;
}

}  // namespace thread_detail

// Registers the calling thread or adds one to its attach count: 1 when it was already registered,
// 0 when a new index was given, kLibraryContextFail when all 4,096 indices are in use.
inline uint32_t thread_attach() {
    using namespace thread_detail;
    library_context& c = *g_library_context;
    thread_block& block = t_thread_block;
    if (block.thread_index != 0) {
        ++c.thread_attach_counts[block.thread_index - 1];
        return 1;
    }
    const uint64_t id = system_thread_id();
    spin_lock(&c.thread_table_lock.word);
    if (const uint32_t found = find_index(c, id)) {
        block.thread_index = found;
        ++c.thread_attach_counts[found - 1];
        spin_unlock(&c.thread_table_lock.word);
        return 1;
    }
    // Search for a clear bit from just after the last index handed out, going up and wrapping.
    uint32_t bit = c.thread_last_index >= kThreadTableCapacity ? 0 : c.thread_last_index;
    uint32_t tried = 0;
    while (tried < kThreadTableCapacity && bit_set(c, bit)) {
        bit = bit + 1 == kThreadTableCapacity ? 0 : bit + 1;
        ++tried;
    }
    if (tried == kThreadTableCapacity) {
        spin_unlock(&c.thread_table_lock.word);
        return kLibraryContextFail;
    }
    ++c.thread_count;
    c.thread_bits[bit >> 6] |= uint64_t{1} << (bit & 63);
    c.thread_system_ids[bit] = id;
    c.thread_attach_counts[bit] = 1;
    c.thread_last_index = bit + 1;
    block.thread_index = bit + 1;
    spin_unlock(&c.thread_table_lock.word);
    return 0;
}

// Takes one from the attach count and frees the index at zero: 0 when freed, 1 when still attached,
// kLibraryContextFail when the thread has no index.
inline uint32_t thread_detach() {
    library_context& c = *g_library_context;
    thread_block& block = t_thread_block;
    const uint32_t index = block.thread_index;
    if (index == 0) return kLibraryContextFail;
    if (--c.thread_attach_counts[index - 1] > 0) return 1;
    spin_lock(&c.thread_table_lock.word);
    c.thread_bits[(index - 1) >> 6] &= ~(uint64_t{1} << ((index - 1) & 63));
    c.thread_system_ids[index - 1] = 0;
    block.thread_index = 0;
    --c.thread_count;
    spin_unlock(&c.thread_table_lock.word);
    return 0;
}

// The calling thread's index, registering the thread when it is not yet in the table (0 only when every
// index is in use).
inline uint32_t thread_current_index() {
    library_context& c = *g_library_context;
    const uint64_t id = thread_detail::system_thread_id();
    spin_lock(&c.thread_table_lock.word);
    const uint32_t found = thread_detail::find_index(c, id);
    if (found != 0) {
        t_thread_block.thread_index = found;
        spin_unlock(&c.thread_table_lock.word);
        return found;
    }
    spin_unlock(&c.thread_table_lock.word);
    thread_attach();
    return t_thread_block.thread_index;
}

}  // namespace vqd
