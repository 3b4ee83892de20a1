// TagTable: the view of a table image whose columns carry four-letter tags. The image is a 20-byte header
// (column count, row count, then three reserved words; host order), one 32-bit tag per column, one 32-bit
// type per column (0 a float, 1 a string) and the cells row by row, 32 bits each; a string cell is the
// offset of a zero-terminated text from the image start, or -1 for none.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kTagTableHeaderBytes = 20;
constexpr uint32_t kTagTableFloat = 0;
constexpr uint32_t kTagTableString = 1;

// The 32-bit word of a four-letter tag ("CATE"), as the image stores it.
constexpr uint32_t TagWord(const char (&tag)[5]) {
    return uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 | uint32_t(uint8_t(tag[2])) << 16 |
           uint32_t(uint8_t(tag[3])) << 24;
}

class TagTable {
public:
    // The view over an image of `size` bytes; false (and an empty view) when the header, the tag and type
    // words or the cells run past the end, or a string cell points outside the image or at a text without
    // its end.
    bool MakeView(const void* image, size_t size);
    float ReadFloat(int32_t column, int32_t row) const;
    // The text of a string cell; "" for -1, a float column or a cell outside the table.
    const char* ReadString(int32_t column, int32_t row) const;
    int32_t FindColumn(uint32_t tag) const;
    // The first row whose string in the column equals the text, or -1.
    int32_t FindRow(int32_t column, const char* text) const;

    const uint8_t* image = nullptr;
    uint32_t columnCount = 0;
    uint32_t rowCount = 0;
    const uint32_t* tags = nullptr;
    const uint32_t* types = nullptr;
    const uint32_t* cells = nullptr;

private:
    bool Has(int32_t column, int32_t row) const {
        return column >= 0 && row >= 0 && uint32_t(column) < columnCount && uint32_t(row) < rowCount;
    }
};
