/*
 * Reads a tagged table in place, without copying it. MakeView checks the whole layout and every
 * string offset once, and the readers rely on that, checking only the cell position and the column
 * type. The image must therefore outlive the view and stay unchanged.
 */
#include "src/file/tag_table.h"

#include <cstring>

bool TagTable::MakeView(const void* bytes, size_t size) {
    *this = TagTable{};
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The words are later read through uint32_t pointers, hence the four-byte alignment.
    if (p == nullptr || size < kTagTableHeaderBytes || (reinterpret_cast<uintptr_t>(p) & 3u) != 0) return false;
    uint32_t columns = 0, rows = 0;
    std::memcpy(&columns, p, 4);
    std::memcpy(&rows, p + 4, 4);
    // Counted in 64 bits, which even the largest 32-bit counts cannot overflow. Two columns and
    // three rows need 4 + 6 = 10 words, so at least 60 bytes with the header.
    const uint64_t words = 2ull * columns + uint64_t(columns) * rows;
    if (columns == 0 || words > (size - kTagTableHeaderBytes) / 4) return false;
    const auto* w = reinterpret_cast<const uint32_t*>(p + kTagTableHeaderBytes);
    const uint32_t* cellWords = w + 2 * columns;
    for (uint32_t c = 0; c < columns; ++c) {
        if (w[columns + c] != kTagTableString) continue;
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t at = cellWords[size_t(r) * columns + c];
            if (at == 0xFFFFFFFFu) continue;
            // The text must end inside the image, because ReadString hands out the bare pointer.
            if (at >= size || std::memchr(p + at, 0, size - at) == nullptr) return false;
        }
    }
    image = p;
    columnCount = columns;
    rowCount = rows;
    tags = w;
    types = w + columns;
    cells = cellWords;
    return true;
}

float TagTable::ReadFloat(int32_t column, int32_t row) const {
    if (!Has(column, row) || types[column] != kTagTableFloat) return 0.0f;
    float v;
    std::memcpy(&v, &cells[size_t(row) * columnCount + uint32_t(column)], 4);
    return v;
}

const char* TagTable::ReadString(int32_t column, int32_t row) const {
    if (!Has(column, row) || types[column] != kTagTableString) return "";
    const uint32_t at = cells[size_t(row) * columnCount + uint32_t(column)];
    return at == 0xFFFFFFFFu ? "" : reinterpret_cast<const char*>(image + at);
}

int32_t TagTable::FindColumn(uint32_t tag) const {
    for (uint32_t c = 0; c < columnCount; ++c)
        if (tags[c] == tag) return int32_t(c);
    return -1;
}

int32_t TagTable::FindRow(int32_t column, const char* text) const {
    if (text == nullptr) return -1;
    // An absent cell reads as "", so a search for "" also stops at a row without text.
    for (uint32_t r = 0; r < rowCount; ++r)
        if (std::strcmp(ReadString(column, int32_t(r)), text) == 0) return int32_t(r);
    return -1;
}
