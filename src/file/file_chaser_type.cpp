#include "src/file/file_chaser_type.h"

#include <cstring>

#include "engine/system/debug_output.h"

bool ChaserTypeTable::Parse(const uint8_t* data, size_t size) {
    m_rows.clear();
    if (data == nullptr || size < kChaserTypeHeaderBytes) {
        vqd::debug_print("chaser types: %zu bytes hold no header\n", data == nullptr ? size_t(0) : size);
        return false;
    }
    const uint32_t count = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const size_t room = (size - kChaserTypeHeaderBytes) / kChaserTypeRowBytes;
    if (count > room) {
        vqd::debug_print("chaser types: %u rows counted, %zu bytes hold %zu\n", count, size, room);
        return false;
    }
    m_rows.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(m_rows[i].bytes, data + kChaserTypeHeaderBytes + size_t(i) * kChaserTypeRowBytes, kChaserTypeRowBytes);
    return true;
}
