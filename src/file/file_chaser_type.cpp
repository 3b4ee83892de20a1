#include "src/file/file_chaser_type.h"

#include <cstring>
#include <utility>

#include "engine/system/debug_output.h"

namespace {
namespace chaser_type_parse {

uint32_t ReadU32(const uint8_t* p, bool big) {
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3])
               : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Swap16(uint8_t* p) { std::swap(p[0], p[1]); }

void Swap32(uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// A big-endian row turned little-endian: the value at 0, the eight values at 2-17, the sixteen halves of the
// rate pairs at 34-65 and the flag word; the bytes at 18-33 and 66-67 stay as stored.
void SwapRow(uint8_t* row) {
    for (uint32_t at = 0; at < 18; at += 2) Swap16(row + at);
    for (uint32_t at = 34; at < 66; at += 2) Swap16(row + at);
    Swap32(row + 68);
}

}  // namespace chaser_type_parse
}  // namespace

bool ChaserTypeTable::Parse(const uint8_t* data, size_t size) {
    using namespace chaser_type_parse;
    m_rows.clear();
    if (data == nullptr || size < kChaserTypeHeaderBytes) {
        vqd::debug_print("chaser types: %u bytes hold no header\n", uint32_t(data == nullptr ? 0 : size));
        return false;
    }
    const bool big = data[kChaserTypeOrderFlagAt] != 0;
    const uint32_t count = ReadU32(data + kChaserTypeCountAt, big);
    const size_t room = (size - kChaserTypeHeaderBytes) / kChaserTypeRowBytes;
    if (count > room) {
        vqd::debug_print("chaser types: %u rows counted, the image holds %u\n", count, uint32_t(room));
        return false;
    }
    m_rows.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(m_rows[i].bytes, data + kChaserTypeHeaderBytes + size_t(i) * kChaserTypeRowBytes, kChaserTypeRowBytes);
        if (big) SwapRow(m_rows[i].bytes);
    }
    return true;
}
