/*
 * Holds the make-up colours in memory and writes a chosen one, encoded, into a hostess record.
 * Load replaces the rows from the dress-up table, and PackSwatches then builds the words that
 * Swatch returns. Load leaves those words untouched, so PackSwatches has to follow it.
 */
#include "src/minigame/02CabaIkusei/cabaiku_makeup.h"

#include <algorithm>
#include <cstring>

#include "src/file/file_cabaiku.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"

// The position is the row number used for the arrays and for SetColour. Rows 8 and 9 share a key,
// so both load the same entries.
const char* const kCabaikuMakeupRowNames[kCabaikuMakeupRows] = {"EYEBLOW", "EYELASH", "EYELINE", "SHADOW", "CHEEK", "LIP",
                                                               "PUPIL",   "GROSS",   "dmy",     "dmy",    "HAIR"};

void CabaikuMakeupTable::Clear() {
    for (int32_t r = 0; r < kCabaikuMakeupRows; ++r) {
        delete[] m_entries[r];
        m_entries[r] = nullptr;
        m_counts[r] = 0;
    }
}

namespace {

// A swatch value as the byte the colour word holds: its whole part, kept to its low byte as an integer cell
// is; a value no 32-bit integer holds (or no number) gives 0.
uint8_t SwatchByte(float value) {
    // Written as a negated test so that a NaN, which fails both comparisons, stops before the
    // cast. 300.7 becomes 300 and keeps 44; -1.0 becomes 255.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return uint8_t(static_cast<int32_t>(value));
}

}  // namespace

void CabaikuMakeupTable::Load(const CFileCabaikuDressupValue& table) {
    Clear();
    for (int32_t r = 0; r < kCabaikuMakeupRows; ++r) {
        const char* key = kCabaikuMakeupRowNames[r];
        const uint32_t count = table.CountChoices(key);
        if (count == 0) continue;
        m_entries[r] = new CabaikuMakeupEntry[count]();
        m_counts[r] = count;
        for (uint32_t j = 0; j < count; ++j) {
            CabaikuMakeupEntry& e = m_entries[r][j];
            for (uint32_t k = 0; k < 4; ++k) {
                // Columns 1 to 4 are the colour and 6 to 9 the swatch; column 5 is not read.
                e.hsva[k] = table.GetValue(key, 1 + k, j);
                e.swatch[k] = SwatchByte(table.GetValue(key, 6 + k, j));
            }
        }
    }
}

void CabaikuMakeupTable::PackSwatches() {
    for (int32_t r = 0; r < kCabaikuMakeupRows; ++r) {
        if (std::strcmp(kCabaikuMakeupRowNames[r], "dmy") == 0) continue;
        const uint32_t n = std::min<uint32_t>(m_counts[r], kCabaikuSwatches);
        for (uint32_t j = 0; j < n; ++j) {
            const uint8_t* b = m_entries[r][j].swatch;
            // Byte 0 goes lowest: 0x11, 0x22, 0x33, 0x44 pack to 0x44332211.
            m_swatches[r][j] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        }
    }
}

const CabaikuMakeupEntry* CabaikuMakeupTable::Entry(int32_t row, int32_t index, uint32_t count) const {
    if (row < 0 || row >= kCabaikuMakeupRows || m_counts[row] == 0 || count == 0) return nullptr;
    const int32_t i = int8_t(index);
    const int32_t last = int32_t(std::min(count, m_counts[row])) - 1;
    // With five entries, index 2 gives entry 2 and index 9 gives entry 4. Index 200 is -56 as a
    // signed byte and also gives entry 4.
    return &m_entries[row][i < 0 ? last : std::min(i, last)];
}

uint32_t CabaikuMakeupTable::Swatch(int32_t row, int32_t index) const {
    const int32_t i = int8_t(index);
    if (row < 0 || row >= kCabaikuMakeupRows || i < 0 || i >= kCabaikuSwatches) return 0;
    return m_swatches[row][i];
}

void CabaikuMakeupTable::ApplyTo(CabaikuGirlRecord& record, int32_t row, int32_t index, const char* noneName) const {
    if (!record.IsValid()) return;
    // Any noneName that is not null limits the count to 1, so every index lands on entry 0.
    const CabaikuMakeupEntry* e = Entry(row, index, noneName != nullptr ? 1u : Count(row));
    if (e == nullptr) return;
    int16_t encoded[4];
    EncodeCabaikuColour(e->hsva[0], e->hsva[1], e->hsva[2], e->hsva[3], encoded);
    record.SetColour(row, encoded);
}
