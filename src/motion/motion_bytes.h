// A bounds-checked reader over one loaded motion table: every read names its offset and fails (false) when
// the bytes it needs do not lie inside the buffer; multi-byte values come out in host order from the file's
// byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Motion {

class TableBytes {
public:
    TableBytes(const void* data, size_t size, bool big) : data_(static_cast<const uint8_t*>(data)), size_(size), big_(big) {}

    size_t size() const { return data_ != nullptr ? size_ : 0; }
    bool big() const { return big_; }
    // True when count bytes from offset lie inside the buffer (no overflow on huge values).
    bool Has(uint64_t offset, uint64_t count) const { return offset <= size() && count <= size() - offset; }

    bool U8(uint64_t offset, uint8_t* out) const {
        if (!Has(offset, 1)) return false;
        *out = data_[offset];
        return true;
    }
    bool U16(uint64_t offset, uint16_t* out) const {
        if (!Has(offset, 2)) return false;
        const uint8_t* p = data_ + offset;
        *out = big_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
        return true;
    }
    bool U32(uint64_t offset, uint32_t* out) const {
        if (!Has(offset, 4)) return false;
        const uint8_t* p = data_ + offset;
        *out = big_ ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                    : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        return true;
    }
    // Raw 16 bits in host order, as stored (for fields the format leaves unswapped).
    bool RawU16(uint64_t offset, uint16_t* out) const {
        if (!Has(offset, 2)) return false;
        std::memcpy(out, data_ + offset, 2);
        return true;
    }
    bool RawU32(uint64_t offset, uint32_t* out) const {
        if (!Has(offset, 4)) return false;
        std::memcpy(out, data_ + offset, 4);
        return true;
    }
    // A zero-terminated string starting at offset whose terminator lies inside the buffer; null otherwise.
    const char* String(uint64_t offset, size_t* length = nullptr) const {
        if (offset >= size()) return nullptr;
        const void* end = std::memchr(data_ + offset, 0, size_ - offset);
        if (end == nullptr) return nullptr;
        if (length != nullptr) *length = size_t(static_cast<const uint8_t*>(end) - (data_ + offset));
        return reinterpret_cast<const char*>(data_ + offset);
    }
    const uint8_t* At(uint64_t offset) const { return data_ + offset; }

private:
    const uint8_t* data_;
    size_t size_;
    bool big_;
};

}  // namespace Motion
