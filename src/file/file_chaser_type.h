// The chaser-type table of the chase events ("data/chase/chaser_type/%s", one file per difficulty): a 32-byte
// header (byte 5 the byte-order flag, non-zero for big-endian; six 32-bit words at 8-31, the one at 16 the
// row count) followed by that many 72-byte rows, one per chaser type. Rows are read through ChaserTypeTable,
// which checks the header and the row count against the buffer and keeps the rows in little-endian order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kChaserTypeRowBytes = 72;
constexpr uint32_t kChaserTypeHeaderBytes = 32;
constexpr uint32_t kChaserTypeOrderFlagAt = 5;
constexpr uint32_t kChaserTypeCountAt = 16;
constexpr const char* kChaserTypePathFormat = "data/chase/chaser_type/%s";

// Flag bits of a row's flag word (byte 68).
constexpr uint32_t kChaserTypeOpen = 1u << 0;
constexpr uint32_t kChaserTypeHeatA = 1u << 3;
constexpr uint32_t kChaserTypeHeatB = 1u << 4;
constexpr uint32_t kChaserTypeGaugeImmune = 1u << 5;
constexpr uint32_t kChaserTypeAvoidHumans = 1u << 6;
constexpr uint32_t kChaserTypeBreath = 1u << 7;
constexpr uint32_t kChaserTypeActAnyGap = 1u << 8;
constexpr uint32_t kChaserTypeRatePairs = 8;
constexpr uint16_t kChaserTypeEmptyRate = 0xFFFF;

// One 72-byte row as stored; the fields are read little-endian through the accessors.
struct ChaserTypeRow {
    uint8_t bytes[kChaserTypeRowBytes] = {};

    uint16_t U16(uint32_t offset) const {
        return offset + 2 <= kChaserTypeRowBytes ? uint16_t(bytes[offset] | bytes[offset + 1] << 8) : 0;
    }
    uint32_t U32(uint32_t offset) const {
        return offset + 4 <= kChaserTypeRowBytes
                   ? uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                         uint32_t(bytes[offset + 3]) << 24
                   : 0;
    }
    uint16_t GetMaxGauge() const { return U16(0); }
    // Gauge use per frame in neutral modes 1, 4, 5 and 7.
    uint16_t GetUseMode1() const { return U16(2); }
    uint16_t GetUseMode4() const { return U16(4); }
    uint16_t GetUseMode5() const { return U16(6); }
    uint16_t GetUseMode7() const { return U16(8); }
    // The gauge loss of a stumble in seconds of gauge: with the motion's stumble channel on, or off.
    uint16_t GetStumbleLoss(bool channelOn) const { return U16(channelOn ? 12 : 10); }
    // Speed table entry n (0-7) of the chase controllers: two u16 values.
    uint16_t GetSpeed(uint32_t n, uint32_t which) const { return n < 8 ? U16(34 + n * 4 + (which & 1) * 2) : 0; }
    uint32_t GetFlags() const { return U32(68); }
    // Health threshold (a percentage) and the base run rates in percent above it and otherwise.
    uint8_t GetHealthThreshold() const { return bytes[18]; }
    uint8_t GetRateHealthy() const { return bytes[19]; }
    uint8_t GetRateHurt() const { return bytes[20]; }
};
static_assert(sizeof(ChaserTypeRow) == kChaserTypeRowBytes);

class ChaserTypeTable {
public:
    // Takes a copy of the rows of a file image; false (and an empty table, reported) when the header is
    // short or the rows it counts do not fit the buffer.
    bool Parse(const uint8_t* data, size_t size);
    uint32_t GetRowCount() const { return uint32_t(m_rows.size()); }
    // The row of a chaser type, or null for a type outside the table (GetRecord is the same lookup).
    const ChaserTypeRow* GetRow(int32_t type) const {
        return type >= 0 && size_t(type) < m_rows.size() ? &m_rows[size_t(type)] : nullptr;
    }
    const ChaserTypeRow* GetRecord(int32_t index) const { return GetRow(index); }
    uint32_t GetRecordCount() const { return GetRowCount(); }
    void Clear() { m_rows.clear(); }

private:
    std::vector<ChaserTypeRow> m_rows;
};
