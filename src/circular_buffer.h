// The shared ring of matrix memory that per-frame users (after-image blends and the like) take blocks
// from: a plain ring over one block. The common human data makes the process-wide ring at game start
// (HumanCommonInit) and takes it away at teardown; callers treat a missing ring as "no scratch memory".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

class circular_buffer {
public:
    static constexpr size_t kDefaultBytes = 8u * 1024u * 1024u;

    explicit circular_buffer(size_t bytes = kDefaultBytes)
        : m_base(static_cast<uint8_t*>(std::aligned_alloc(16, RoundUp(bytes)))),
          m_size(m_base != nullptr ? RoundUp(bytes) : 0),
          m_owned(true) {}
    // A ring over a 16-byte aligned block the caller owns and frees after the ring has gone; only whole
    // 16-byte steps of it are used.
    circular_buffer(void* block, size_t bytes)
        : m_base(static_cast<uint8_t*>(block)),
          m_size(block != nullptr ? bytes & ~static_cast<size_t>(15u) : 0),
          m_owned(false) {}
    ~circular_buffer() {
        if (m_owned) std::free(m_base);
    }
    circular_buffer(const circular_buffer&) = delete;
    circular_buffer& operator=(const circular_buffer&) = delete;

    // A block of `bytes` starting at the cursor, or at the start of the ring when it would pass the end;
    // the cursor moves behind it. Null for an empty request or one larger than the whole ring.
    void* take(size_t bytes) {
        if (bytes == 0 || bytes > m_size) return nullptr;
        bytes = RoundUp(bytes);
        if (bytes > m_size) return nullptr;
        size_t start = m_cursor;
        if (start + bytes > m_size) start = 0;
        m_cursor = start + bytes;
        return m_base + start;
    }
    size_t size() const { return m_size; }
    size_t cursor() const { return m_cursor; }
    const uint8_t* data() const { return m_base; }

    // The process-wide matrix ring, or null while none exists.
    static circular_buffer*& matrices() {
        static circular_buffer* ring = nullptr;
        return ring;
    }

private:
    static size_t RoundUp(size_t bytes) { return (bytes + 15u) & ~static_cast<size_t>(15u); }
    uint8_t* m_base;
    size_t m_size;
    bool m_owned;
    size_t m_cursor = 0;
};
