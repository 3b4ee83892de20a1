/*
 * Encodes columns described in host terms into the bytes of a binary table. The small builders set
 * a column's type and fill the one or two lists that type uses; the table writer passes each
 * column to Body, which chooses the encoding by type and returns the bytes with their natural
 * count. Only the list belonging to the type is read, so changing a column's type by hand also
 * changes which data is written.
 */
#include "tests/support/bin_table_writer.h"

#include <cstring>

#include "engine/base/text_encoding.h"

namespace zelk_test {

namespace {
namespace bin_table_out {

void Put32(std::string& out, uint32_t v, bool big) {
    // The cast keeps the low byte of each shift: 0x20070319 becomes 20 07 03 19 in big order and
    // 19 03 07 20 in little.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(big ? v >> (24 - 8 * i) : v >> (8 * i)));
}
void Put16(std::string& out, uint32_t v, bool big) {
    out.push_back(static_cast<char>(big ? v >> 8 : v));
    out.push_back(static_cast<char>(big ? v : v >> 8));
}
void PutText(std::string& out, const std::string& s) {
    out += s;
    out.push_back('\0');
}

// The column's data and natural count.
std::pair<std::string, uint32_t> Body(const BinColumn& c, bool big) {
    std::string d;
    switch (c.type) {
        case 0: case 3: case 8:
            // Plain texts are stored back to back with their terminators, and the natural count is
            // 0, not the number of rows.
            for (const std::string& s : c.texts) PutText(d, s);
            return {d, 0};
        case 1: case 4:
            for (const std::string& s : c.texts) PutText(d, s);
            // The row indexes follow the pool directly, one byte each; the count is the size of
            // the pool, not of the rows.
            for (uint8_t i : c.indexes) d.push_back(static_cast<char>(i));
            return {d, static_cast<uint32_t>(c.texts.size())};
        case 2: case 5:
            for (const auto& [row, s] : c.keyed) {
                // The row number is two bytes with no padding after the text before it, so entries
                // may start at odd offsets.
                Put16(d, row, big);
                PutText(d, s);
            }
            return {d, static_cast<uint32_t>(c.keyed.size())};
        case 6: case 9:
            for (uint32_t w : c.words) Put32(d, w, big);
            return {d, static_cast<uint32_t>(c.words.size())};
        case 7:
            for (const auto& list : c.conditions) {
                for (uint32_t w : list) Put32(d, w, big);
                // Each list closes with an all-ones word, so an empty list is still four bytes
                // long and keeps its row.
                Put32(d, 0xFFFFFFFFu, big);
            }
            return {d, static_cast<uint32_t>(c.conditions.size())};
        default:
            return {c.raw, 0};
    }
}

}  // namespace bin_table_out
}  // namespace

BinColumn bin_text(std::vector<std::string> rows, uint32_t type) {
    BinColumn c;
    c.type = type;
    c.texts = std::move(rows);
    return c;
}

BinColumn bin_pooled(std::vector<std::string> pool, std::vector<uint8_t> indexes, uint32_t type) {
    BinColumn c;
    c.type = type;
    c.texts = std::move(pool);
    c.indexes = std::move(indexes);
    return c;
}

std::vector<BinColumn> bin_text_grid(const std::vector<std::vector<std::string>>& rows, uint32_t columns) {
    std::vector<BinColumn> out(columns);
    for (uint32_t c = 0; c < columns; ++c) {
        out[c].type = 0;
        // A short row gives an empty text instead of being skipped, since the later rows would
        // otherwise move up in that column.
        for (const auto& row : rows) out[c].texts.push_back(c < row.size() ? row[c] : std::string());
    }
    return out;
}

BinColumn bin_keyed(std::vector<std::pair<uint16_t, std::string>> entries, uint32_t type) {
    BinColumn c;
    c.type = type;
    c.keyed = std::move(entries);
    return c;
}

BinColumn bin_ints(std::vector<int32_t> values) {
    BinColumn c;
    c.type = 6;
    for (int32_t v : values) c.words.push_back(static_cast<uint32_t>(v));
    return c;
}

BinColumn bin_pairs(std::vector<std::pair<uint16_t, uint16_t>> values) {
    BinColumn c;
    c.type = 9;
    // The first value takes the upper half: (1, 2) is stored as 0x00010002.
    for (const auto& [hi, lo] : values) c.words.push_back(uint32_t{hi} << 16 | lo);
    return c;
}

BinColumn bin_conditions(std::vector<std::vector<uint32_t>> lists) {
    BinColumn c;
    c.type = 7;
    c.conditions = std::move(lists);
    return c;
}

uint32_t bin_term(uint32_t group, uint32_t bit, bool set) {
    // Group 3, bit 5, set gives 0x80030005. The masks keep a large group out of the top bit; group
    // 0x7FFF with bit 0xFFFF, set, would equal the word that ends a list.
    return (set ? 0x80000000u : 0u) | (group & 0x7FFF) << 16 | (bit & 0xFFFF);
}

std::string write_bin_table(const std::vector<BinColumn>& columns, uint32_t row_count, bool big_endian) {
    using namespace bin_table_out;
    std::string out;
    Put32(out, 0x20070319u, big_endian);
    Put32(out, static_cast<uint32_t>(columns.size()), big_endian);
    Put32(out, row_count, big_endian);
    Put32(out, 0xDEADBEEFu, big_endian);  // not read: the preparation writes it
    // Data is gathered apart because all descriptors come before the first column's bytes.
    std::string data;
    for (const BinColumn& c : columns) {
        const auto [body, natural] = Body(c, big_endian);
        out.append(48, 'd');  // the 48 bytes nobody reads
        Put32(out, c.type, big_endian);
        Put32(out, c.count >= 0 ? static_cast<uint32_t>(c.count) : natural, big_endian);
        // An override changes only the number in the descriptor; the data itself is written whole.
        Put32(out, c.byte_size >= 0 ? static_cast<uint32_t>(c.byte_size) : static_cast<uint32_t>(body.size()), big_endian);
        Put32(out, 0xCAFEF00Du, big_endian);  // not read either
        data += body;
    }
    return out + data;
}

std::string bin_sjis(const char* utf8) {
    // Shift-JIS never takes more bytes than the UTF-8 it comes from.
    std::string out(std::strlen(utf8) + 1, '\0');
    vqd::utf8_to_sjis(out.data(), int(out.size()), utf8);
    // Drops the unused zero bytes, so the cell's length is that of the converted text.
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace zelk_test
