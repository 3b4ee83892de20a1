// Parses arbitrary bytes as a separated-value table in each encoding and separator, as a file load hands
// them over (two zero bytes after the data) and through the fixed-encoding readers, then reads every
// cell back in all four encodings, searches for cell texts and names the cells: any read or write outside
// a buffer is a finding, and so is a getter that overruns or leaves its output unterminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/csv_document.h"

namespace {

constexpr uint32_t kMaxWalk = 48;

void check(bool ok) {
    if (!ok) std::abort();
}

void read_back(vqd::csv_document* doc, size_t out_size) {
    const uint32_t rows = vqd::csv_row_count(doc);
    const uint32_t columns = vqd::csv_column_count(doc);
    std::vector<char> narrow(out_size + 1, 'x');
    std::vector<char16_t> wide(out_size / 2 + 1, u'x');
    for (uint32_t row = 0; row < rows && row < kMaxWalk; ++row) {
        for (uint32_t column = 0; column < columns && column < kMaxWalk; ++column) {
            vqd::csv_get_latin1(doc, narrow.data(), out_size, column, row);
            check(narrow[out_size] == 'x');
            vqd::csv_get_sjis(doc, narrow.data(), out_size, column, row);
            check(narrow[out_size] == 'x');
            vqd::csv_get_utf8(doc, narrow.data(), out_size, column, row);
            check(narrow[out_size] == 'x');
            const int32_t n = vqd::csv_get_utf16(doc, wide.data(), out_size, column, row);
            check(wide[out_size / 2] == u'x');
            if (out_size >= 2) check(n >= 0 && static_cast<size_t>(n) < out_size / 2 && wide[n] == 0);
            vqd::csv_get_int(doc, column, row);
            vqd::csv_get_float(doc, column, row);

            const char16_t* text = vqd::csv_get_text(doc, column, row);
            check(text != nullptr);
            const vqd::csv_cell* cell = vqd::csv_find_cell(doc, column, row);
            if (cell != nullptr) {
                check(cell->row == row && cell->column == column);
                // A cell's own text is found in its column and row, at or before it.
                const int32_t r = vqd::csv_find_in_column(doc, text, column, 0, 0);
                check(r >= 0 && static_cast<uint32_t>(r) <= row);
                const int32_t c = vqd::csv_find_in_row(doc, text, row, 1, 0);
                check(c >= 0 && static_cast<uint32_t>(c) <= column);
                vqd::csv_cell_get_utf8(cell, narrow.data(), out_size);
                vqd::csv_cell_get_utf16(cell, wide.data(), out_size);
            }
        }
    }
}

void name_cells(uint32_t column, uint32_t row, size_t out_size) {
    std::vector<char> narrow(out_size + 1, 'x');
    std::vector<char16_t> wide(out_size / 2 + 1, u'x');
    vqd::csv_cell_name(narrow.data(), out_size, column, row);
    check(narrow[out_size] == 'x');
    if (out_size != 0) check(std::memchr(narrow.data(), 0, out_size) != nullptr);
    vqd::csv_cell_name_wide(wide.data(), out_size, column, row);
    check(wide[out_size / 2] == u'x');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 16) return 0;
    static const uint32_t kEncodings[] = {0, vqd::kCsvSjis, vqd::kCsvLatin1, vqd::kCsvUtf16, vqd::kCsvUtf8};
    const uint32_t flags = kEncodings[(data[0] >> 1) % 5] | (data[0] & 1 ? vqd::kCsvComma : 0);
    const size_t out_size = data[1] % 64;
    const uint32_t reader = data[0] / 10 % 8;
    data += 2;
    size -= 2;

    // As a file load leaves it: the data, then two zero bytes outside the counted size.
    std::vector<uint8_t> buffer(data, data + size);
    buffer.push_back(0);
    buffer.push_back(0);
    vqd::csv_document* doc = vqd::csv_create(nullptr);
    check(doc != nullptr);
    const uint32_t result = vqd::csv_parse(doc, buffer.data(), size, flags);
    check(result == 0 || result == vqd::kCsvFail);
    read_back(doc, out_size);

    // Changing cells after a parse: overwrite one, remove one, and read again.
    const uint32_t column = size > 0 ? data[0] % 8 : 0;
    const uint32_t row = size > 1 ? data[1] % 8 : 0;
    std::vector<char> narrow(buffer.begin(), buffer.begin() + (size > 32 ? 32 : size));
    narrow.push_back(0);
    vqd::csv_set_sjis(doc, narrow.data(), column, row);
    vqd::csv_set_utf8(doc, narrow.data(), row, column);
    vqd::csv_set_latin1(doc, narrow.data(), column + 1, row);
    std::vector<char> latin1(out_size + 1, 'x');
    vqd::csv_get_latin1(doc, latin1.data(), latin1.size(), column + 1, row);
    vqd::csv_remove_cell(doc, column, row);
    check(vqd::csv_find_cell(doc, column, row) == nullptr);
    read_back(doc, out_size);
    vqd::csv_clear(doc);
    check(vqd::csv_row_count(doc) == 0 && vqd::csv_column_count(doc) == 0);

    // The fixed-encoding readers over the same bytes as zero-terminated text.
    const char* text = reinterpret_cast<const char*>(buffer.data());
    switch (reader) {
        case 0: vqd::csv_parse_tsv_latin1(doc, text); break;
        case 1: vqd::csv_parse_csv_latin1(doc, text); break;
        case 2: vqd::csv_parse_tsv_sjis(doc, text); break;
        case 3: vqd::csv_parse_csv_sjis(doc, text); break;
        case 4: vqd::csv_parse_tsv_utf8(doc, text); break;
        case 5: vqd::csv_parse_csv_utf8(doc, text); break;
        default: {
            std::vector<char16_t> wide(size / 2 + 1, 0);
            std::memcpy(wide.data(), buffer.data(), size / 2 * 2);
            if ((size & 1) == 0) vqd::csv_parse_tsv_utf16(doc, wide.data());
            else vqd::csv_parse_csv_utf16(doc, wide.data());
            break;
        }
    }
    read_back(doc, out_size);
    check(vqd::csv_release(doc) == 0);

    const uint32_t name_column = size >= 4 ? (uint32_t{data[2]} << 8 | data[3]) % 400 : 0;
    const uint32_t name_row = size >= 8 ? uint32_t{data[4]} << 24 | uint32_t{data[5]} << 16 | data[6] << 8 | data[7] : 0;
    name_cells(name_column, name_row, out_size);
    return 0;
}
