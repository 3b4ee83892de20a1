#include "src/minigame/02CabaIkusei/cabaiku_makeup.h"

#include <algorithm>
#include <cstring>

#include "engine/base/number_parse.h"
#include "src/file/file_cabaiku.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"

const char* const kCabaikuMakeupRowNames[kCabaikuMakeupRows] = {"EYEBLOW", "EYELASH", "EYELINE", "SHADOW", "CHEEK", "LIP",
                                                               "PUPIL",   "GROSS",   "dmy",     "dmy",    "HAIR"};

void CabaikuMakeupTable::Clear() {
    for (int32_t r = 0; r < kCabaikuMakeupRows; ++r) {
        delete[] m_entries[r];
        m_entries[r] = nullptr;
        m_counts[r] = 0;
    }
}

void CabaikuMakeupTable::Load(const CFileCabaikuDressupValue& table) {
    Clear();
    const uint32_t rows = BinaryTableRowCount(table.table);
    for (int32_t r = 0; r < kCabaikuMakeupRows; ++r) {
        const uint32_t count = table.CountChoices(kCabaikuMakeupRowNames[r]);
        if (count == 0) continue;
        m_entries[r] = new CabaikuMakeupEntry[count]();
        m_counts[r] = count;
        uint32_t j = 0;
        for (uint32_t row = 0; row < rows && j < count; ++row) {
            const char* key = table.GetCell(0, row);
            if (key == nullptr || std::strcmp(key, kCabaikuMakeupRowNames[r]) != 0) continue;
            CabaikuMakeupEntry& e = m_entries[r][j++];
            for (uint32_t k = 0; k < 4; ++k) {
                const char* real = table.GetCell(1 + k, row);
                e.hsva[k] = real != nullptr ? vqd::str_to_float(real) : 0.0f;
                const char* byte = table.GetCell(6 + k, row);
                e.swatch[k] = uint8_t(byte != nullptr ? vqd::str_to_int(byte) : 0);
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
            m_swatches[r][j] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        }
    }
}

const CabaikuMakeupEntry* CabaikuMakeupTable::Entry(int32_t row, int32_t index, uint32_t count) const {
    if (row < 0 || row >= kCabaikuMakeupRows || m_counts[row] == 0 || count == 0) return nullptr;
    const int32_t i = int8_t(index);
    const int32_t last = int32_t(std::min(count, m_counts[row])) - 1;
    return &m_entries[row][i < 0 ? last : std::min(i, last)];
}

uint32_t CabaikuMakeupTable::Swatch(int32_t row, int32_t index) const {
    const int32_t i = int8_t(index);
    if (row < 0 || row >= kCabaikuMakeupRows || i < 0 || i >= kCabaikuSwatches) return 0;
    return m_swatches[row][i];
}

void CabaikuMakeupTable::ApplyTo(CabaikuGirlRecord& record, int32_t row, int32_t index, const char* noneName) const {
    if (!record.IsValid()) return;
    const CabaikuMakeupEntry* e = Entry(row, index, noneName != nullptr ? 1u : Count(row));
    if (e == nullptr) return;
    int16_t encoded[4];
    EncodeCabaikuColour(e->hsva[0], e->hsva[1], e->hsva[2], e->hsva[3], encoded);
    record.SetColour(row, encoded);
}
