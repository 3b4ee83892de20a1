// The office's in-memory copy of the make-up colour table: per colour row its entries (hue, saturation,
// value, alpha and the four swatch bytes, in table order of the rows keyed with the row's name) and the
// packed swatch words of the first 32 entries of every row but the "dmy" ones.
#pragma once

#include <cstdint>

class CFileCabaikuDressupValue;
class CabaikuGirlRecord;

constexpr int32_t kCabaikuMakeupRows = 11;
constexpr int32_t kCabaikuSwatches = 32;
extern const char* const kCabaikuMakeupRowNames[kCabaikuMakeupRows];

// One entry of a make-up colour row.
struct CabaikuMakeupEntry {
    float hsva[4];
    uint8_t swatch[4];
};

class CabaikuMakeupTable {
public:
    CabaikuMakeupTable() = default;
    ~CabaikuMakeupTable() { Clear(); }
    CabaikuMakeupTable(const CabaikuMakeupTable&) = delete;
    CabaikuMakeupTable& operator=(const CabaikuMakeupTable&) = delete;

    // Reads every row from the loaded table (an empty or failed table gives empty rows).
    void Load(const CFileCabaikuDressupValue& table);
    void PackSwatches();
    void Clear();

    uint32_t Count(int32_t row) const { return row >= 0 && row < kCabaikuMakeupRows ? m_counts[row] : 0; }
    // Entry min(index, count - 1) of the row, the index a signed byte (negative: past the end); null for a row
    // without entries.
    const CabaikuMakeupEntry* Entry(int32_t row, int32_t index, uint32_t count) const;
    // The packed word of swatch `index` (a signed byte; 0 outside 0-31).
    uint32_t Swatch(int32_t row, int32_t index) const;
    // Writes the row's colour entry of the record from the chosen entry, encoded; nothing for an empty row.
    void ApplyTo(CabaikuGirlRecord& record, int32_t row, int32_t index, const char* noneName) const;

private:
    uint32_t m_counts[kCabaikuMakeupRows] = {};
    CabaikuMakeupEntry* m_entries[kCabaikuMakeupRows] = {};
    uint32_t m_swatches[kCabaikuMakeupRows][kCabaikuSwatches] = {};
};
