// A cursor over the bytes of a chunked rigid-body file, read or written big-endian, with the stack of the
// chunks it has opened. Reading never goes past the attached bytes nor past the innermost open chunk: a
// read that would is refused, gives zeros and marks the stream failed, so a damaged file is reported as a
// whole instead of being half believed.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_growable.h"

namespace bux {

inline constexpr uint32_t tag_value(const char (&t)[5]) {
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

inline constexpr uint32_t kTagFile = tag_value("BUX0");
inline constexpr uint32_t kTagRevision = tag_value("REV0");
inline constexpr uint32_t kTagBlueprint = tag_value("BLP0");
inline constexpr uint32_t kTagFlags = tag_value("FLG0");
inline constexpr uint32_t kTagAttribute = tag_value("ATR0");
inline constexpr uint32_t kTagName = tag_value("NAM0");
inline constexpr uint32_t kTagTransform = tag_value("TRS0");
inline constexpr uint32_t kTagVertices = tag_value("CVT0");
inline constexpr uint32_t kTagPhysics = tag_value("PHY0");
inline constexpr uint32_t kTagBounds = tag_value("BND0");
inline constexpr uint32_t kTagGrid = tag_value("GRD0");

inline constexpr uint32_t kChunkHeaderBytes = 16;

struct chunk_header {
    uint32_t tag = 0;
    uint32_t size = 0;  // read mode, once open: the absolute end offset of the chunk
    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
};

class stream {
public:
    enum : int32_t { kModeNone = 0, kModeRead = 1, kModeWrite = 2 };

    stream() { reset(); }
    explicit stream(int32_t m) {
        reset();
        mode = m;
    }
    stream(const stream&) = delete;
    stream& operator=(const stream&) = delete;
    ~stream() { reset(); }

    void reset();
    void attach(const void* bytes, uint32_t size);
    void rewind();

    const uint8_t* data() const { return mode == kModeWrite ? buffer.data() : source; }
    uint32_t size() const { return end; }
    uint32_t cursor() const { return cursor_; }
    uint32_t chunk_remaining() const { return current.size > cursor_ ? current.size - cursor_ : 0; }
    // The address at the cursor when n bytes are there to read, else null (and the stream failed); the
    // cursor moves by n either way.
    const uint8_t* take(uint32_t n);
    // A read went past the data or its chunk, or a chunk header was damaged.
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }
    uint32_t depth() const { return open_chunks.count(); }

    bool begin_chunk(uint32_t tag);
    bool end_chunk(uint32_t tag);
    uint32_t peek_tag() const;
    uint32_t peek_size() const;
    bool has_next_chunk() const;
    bool skip_chunk();
    void write_header(const chunk_header& h);

    uint32_t read_u32();
    uint16_t read_u16();
    float read_f32();
    void read_u32_array(uint32_t* out, uint32_t n);
    void read_u16_array(uint16_t* out, uint32_t n);
    void read_bytes(void* out, uint32_t n);

    void write_u32(uint32_t v);
    void write_u16(uint16_t v);
    void write_f32(float v);
    void write_u32_array(const uint32_t* v, uint32_t n);
    void write_u16_array(const uint16_t* v, uint32_t n);
    void write_bytes(const void* bytes, uint32_t n);
    void append_stream(const stream& other) { write_bytes(other.data(), other.size()); }

    int32_t mode = kModeNone;

private:
    // The limit reads stop at: the innermost chunk's end, never past the data.
    uint32_t read_limit() const { return current.size < end ? current.size : end; }
    bool fits(uint32_t n) const { return cursor_ <= read_limit() && n <= read_limit() - cursor_; }
    bool peek_header(chunk_header& h) const;
    // Makes room for n more bytes at the cursor; false (stream failed) when it cannot.
    bool reserve(uint32_t n);
    void put32(uint32_t at, uint32_t v);

    growable<uint8_t> buffer;  // write mode
    const uint8_t* source = nullptr;
    uint32_t end = 0;
    uint32_t cursor_ = 0;
    growable<chunk_header> open_chunks;
    chunk_header current;
    bool failed_ = false;
};

}  // namespace bux
