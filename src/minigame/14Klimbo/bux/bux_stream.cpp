/*
 * Moves one cursor through chunked data, either over bytes the caller attached or into a buffer
 * that grows. Chunks are closed innermost first, with the tag they were opened with; the stack
 * holds the parent chunk when reading and the start offset when writing. The failure mark stays
 * set until attach or reset, so a caller can read a whole structure and check once at the end.
 */
#include "src/minigame/14Klimbo/bux/bux_stream.h"

#include <cstring>

namespace bux {

namespace {

uint32_t stream_load_be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

void stream::reset() {
    mode = kModeNone;
    buffer.release();
    source = nullptr;
    end = 0;
    cursor_ = 0;
    current = chunk_header{};
    open_chunks.release();
    failed_ = false;
}

// The bytes are not copied and have to outlive the reading. The whole block acts as an outermost
// chunk with tag 0, empty for null bytes. The mode is left as it is.
void stream::attach(const void* bytes, uint32_t size) {
    source = static_cast<const uint8_t*>(bytes);
    cursor_ = 0;
    end = bytes == nullptr ? 0 : size;
    current = chunk_header{};
    current.size = end;
    open_chunks.clear();
    failed_ = false;
}

void stream::rewind() {
    open_chunks.clear();
    cursor_ = current.size;
}

const uint8_t* stream::take(uint32_t n) {
    const uint8_t* at = nullptr;
    if (mode == kModeRead && fits(n)) at = source + cursor_;
    else if (mode == kModeWrite && cursor_ <= buffer.count() && n <= buffer.count() - cursor_) at = buffer.data() + cursor_;
    else failed_ = true;
    // Stops at the largest value instead of wrapping, so a huge n cannot bring the cursor back
    // into valid data.
    cursor_ = n > UINT32_MAX - cursor_ ? UINT32_MAX : cursor_ + n;
    return at;
}

bool stream::peek_header(chunk_header& h) const {
    // Looking ahead neither moves the cursor nor marks a failure.
    if (mode != kModeRead || !fits(kChunkHeaderBytes)) return false;
    const uint8_t* p = source + cursor_;
    h.tag = stream_load_be32(p);
    h.size = stream_load_be32(p + 4);
    h.reserved0 = stream_load_be32(p + 8);
    h.reserved1 = stream_load_be32(p + 12);
    return true;
}

uint32_t stream::peek_tag() const {
    chunk_header h;
    return peek_header(h) ? h.tag : 0;
}

uint32_t stream::peek_size() const {
    chunk_header h;
    return peek_header(h) ? h.size : 0;
}

bool stream::begin_chunk(uint32_t tag) {
    if (mode == kModeRead) {
        chunk_header h;
        // Another tag is no failure and moves nothing, so a caller can try for an optional chunk.
        if (!peek_header(h) || h.tag != tag) return false;
        const uint32_t start = cursor_;
        // A header whose size is below its own or that runs past its parent cannot be trusted for anything
        // after it: the stream fails and the chunk is not opened.
        if (h.size < kChunkHeaderBytes || h.size > read_limit() - start) {
            cursor_ += kChunkHeaderBytes;
            failed_ = true;
            return false;
        }
        if (!open_chunks.push_back(current)) {
            failed_ = true;
            return false;
        }
        cursor_ += kChunkHeaderBytes;
        current = h;
        // The size in the data includes the header: a chunk at 32 with size 40 ends at 72.
        current.size = start + h.size;
        return true;
    }
    if (mode == kModeWrite) {
        chunk_header entry;
        entry.tag = tag;
        // The start offset is parked in size until end_chunk fills in the header, for which 16
        // bytes are left free here.
        entry.size = cursor_;
        if (!reserve(kChunkHeaderBytes) || !open_chunks.push_back(entry)) {
            failed_ = true;
            return false;
        }
        cursor_ += kChunkHeaderBytes;
        if (cursor_ > end) end = cursor_;
        return true;
    }
    return false;
}

bool stream::end_chunk(uint32_t tag) {
    if (open_chunks.count() == 0) return false;
    if (mode == kModeRead) {
        if (current.tag != tag) return false;
        // Jumps over whatever was left unread, so the next read starts right behind the chunk.
        cursor_ = current.size;
        current = open_chunks[open_chunks.count() - 1];
        open_chunks.resize(open_chunks.count() - 1);
        return true;
    }
    if (mode == kModeWrite) {
        const chunk_header entry = open_chunks[open_chunks.count() - 1];
        open_chunks.resize(open_chunks.count() - 1);
        if (entry.tag != tag) return false;
        // The length is known only now: with a start of 16 and a close at 60 the header gets 44,
        // and the cursor goes back to 60.
        const uint32_t close = cursor_;
        cursor_ = entry.size;
        write_header(chunk_header{tag, close - entry.size, 0, 0});
        cursor_ = close;
        end = close;
        return true;
    }
    return false;
}

bool stream::has_next_chunk() const {
    // The check on end keeps the subtraction from wrapping. More than 16 bytes must remain: with
    // end 100, a cursor at 84 finds no chunk.
    if (cursor_ >= current.size || end < kChunkHeaderBytes || cursor_ >= end - kChunkHeaderBytes) return false;
    return peek_size() > 0;
}

bool stream::skip_chunk() {
    if (mode != kModeRead) return false;
    chunk_header h;
    // A size below 16 has to be refused: with 0 the cursor would stand still and a loop over
    // chunks would not end.
    if (!peek_header(h) || h.size < kChunkHeaderBytes || h.size > read_limit() - cursor_) {
        failed_ = true;
        return false;
    }
    cursor_ += h.size;
    return true;
}

void stream::write_header(const chunk_header& h) {
    if (mode != kModeWrite || !reserve(kChunkHeaderBytes)) return;
    put32(cursor_, h.tag);
    put32(cursor_ + 4, h.size);
    put32(cursor_ + 8, h.reserved0);
    put32(cursor_ + 12, h.reserved1);
    cursor_ += kChunkHeaderBytes;
    // Raises end only when writing past it, so filling in an earlier header cuts nothing off.
    if (cursor_ > end) end = cursor_;
}

uint32_t stream::read_u32() {
    const uint8_t* p = mode == kModeRead ? take(4) : nullptr;
    return p == nullptr ? 0 : stream_load_be32(p);
}

uint16_t stream::read_u16() {
    const uint8_t* p = mode == kModeRead ? take(2) : nullptr;
    return p == nullptr ? 0 : uint16_t((p[0] << 8) | p[1]);
}

float stream::read_f32() {
    const uint32_t w = read_u32();
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

void stream::read_u32_array(uint32_t* out, uint32_t n) {
    // After a failed read the remaining entries become 0, so the array is filled in any case.
    for (uint32_t i = 0; i < n; ++i) out[i] = read_u32();
}

void stream::read_u16_array(uint16_t* out, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] = read_u16();
}

void stream::read_bytes(void* out, uint32_t n) {
    const uint8_t* p = mode == kModeRead ? take(n) : nullptr;
    if (p == nullptr) {
        if (n != 0) std::memset(out, 0, n);
        return;
    }
    std::memcpy(out, p, n);
    // Odd lengths are padded to even, as write_bytes does: 5 bytes take up 6.
    if ((n & 1u) != 0) take(1);
}

bool stream::reserve(uint32_t n) {
    if (n > UINT32_MAX - cursor_) return false;
    const uint32_t need = cursor_ + n;
    if (need <= buffer.count()) return true;
    // Capacity doubles from 1 until it holds the bytes asked for.
    uint64_t room = buffer.capacity() == 0 ? 1 : buffer.capacity();
    while (room < need) room *= 2;
    // When doubling passes 32 bits, the exact need is asked for instead.
    if (room > UINT32_MAX) room = need;
    // This resize is for capacity; the next sets the count to the bytes in use. With count 10,
    // capacity 16 and need 20, room is 32 and the count ends at 20.
    if (room > buffer.capacity() && !buffer.resize(uint32_t(room), 0)) return false;
    return buffer.resize(need > buffer.count() ? need : buffer.count(), 0);
}

void stream::put32(uint32_t at, uint32_t v) {
    // Checks no bounds and moves no cursor; the caller must have reserved the four bytes.
    uint8_t* p = buffer.data() + at;
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void stream::write_u32(uint32_t v) {
    if (mode != kModeWrite || !reserve(4)) {
        failed_ = true;
        return;
    }
    put32(cursor_, v);
    cursor_ += 4;
    end = cursor_;
}

void stream::write_u16(uint16_t v) {
    if (mode != kModeWrite || !reserve(2)) {
        failed_ = true;
        return;
    }
    buffer.data()[cursor_] = uint8_t(v >> 8);
    buffer.data()[cursor_ + 1] = uint8_t(v);
    cursor_ += 2;
    end = cursor_;
}

void stream::write_f32(float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    write_u32(w);
}

void stream::write_u32_array(const uint32_t* v, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) write_u32(v[i]);
}

void stream::write_u16_array(const uint16_t* v, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) write_u16(v[i]);
}

void stream::write_bytes(const void* bytes, uint32_t n) {
    if (bytes == nullptr) return;
    const uint32_t padded = n + (n & 1u);
    // The test padded < n catches the largest odd n, whose padding would wrap to 0.
    if (mode != kModeWrite || padded < n || !reserve(padded)) {
        failed_ = true;
        return;
    }
    std::memcpy(buffer.data() + cursor_, bytes, n);
    if (padded != n) buffer.data()[cursor_ + n] = 0;
    cursor_ += padded;
    end = cursor_;
}

}  // namespace bux
