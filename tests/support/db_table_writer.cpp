/*
 * Lays a table out children first: add_table appends the texts, value arrays, records and array
 * entries, keeps the offset each append returns, and writes the 20-word header last, so the header
 * can name its parts by file offset. An offset of 0 stands for an absent part. Adding a table does
 * not make it the root; set_root has to be given the returned offset.
 */
#include "tests/support/db_table_writer.h"

namespace zelk_test {

DbFileWriter::DbFileWriter() : bytes(20, '\0') { std::memcpy(bytes.data(), "DBTABLE-TESTFILE", 16); }

// Pads with zeros before taking the offset, so a 21-byte file with align 4 returns 24. The align
// must not be 0, since the size is divided by it.
uint32_t DbFileWriter::append(const std::string& data, uint32_t align) {
    while (bytes.size() % align != 0) bytes.push_back('\0');
    const uint32_t at = static_cast<uint32_t>(bytes.size());
    bytes += data;
    return at;
}

uint32_t DbFileWriter::text(const std::string& s) { return append(s + std::string(1, '\0'), 1); }

uint32_t DbFileWriter::words(const std::vector<uint32_t>& w) { return append(db_cells(w)); }

uint32_t DbFileWriter::add_table(const DbTableSpec& spec) {
    auto text_table = [this](const std::vector<std::string>& texts) -> uint32_t {
        if (texts.empty()) return 0;
        std::vector<uint32_t> offsets;
        // An empty text still gets an offset, to a lone terminator; only the one-byte marker
        // yields 0.
        for (const std::string& t : texts) offsets.push_back(t == "\x01" ? 0 : text(t));
        return words(offsets);
    };
    const uint32_t column_count =
        static_cast<uint32_t>(spec.row_major ? spec.fields.size() : spec.columns.size());
    std::vector<uint32_t> h(20, 0);
    h[0] = spec.row_count;
    h[1] = column_count;
    h[2] = static_cast<uint32_t>(spec.strings.size());
    h[3] = spec.row_lookup_default;
    h[4] = text_table(spec.row_names);
    h[5] = spec.presence_bits.empty() ? spec.presence : words(spec.presence_bits);
    // The table id has to stay below 1 << 24, or it would run into the row-major bit.
    h[8] = spec.table_id | (spec.row_major ? 1u << 24 : 0u) | spec.extra_flags;
    h[9] = text_table(spec.strings);
    h[10] = text_table(spec.column_names);
    h[11] = spec.column_lookup_default;
    if (spec.row_major) {
        std::string types;
        std::vector<uint32_t> descriptors;
        for (const DbRowField& f : spec.fields) {
            types.push_back(static_cast<char>(f.type));
            descriptors.insert(descriptors.end(), {f.type, f.offset, f.extra, 0});
        }
        h[6] = types.empty() ? 0 : append(types, 1);
        std::vector<uint32_t> records;
        for (const std::string& r : spec.records) records.push_back(append(r, 8));
        h[7] = records.empty() ? 0 : words(records);
        h[18] = descriptors.empty() ? 0 : words(descriptors);
    } else {
        std::string types;
        std::vector<uint32_t> values;
        for (const DbColumnMajor& c : spec.columns) {
            types.push_back(static_cast<char>(c.code));
            uint32_t at = c.cells.empty() ? 0 : append(c.cells, 8);
            // The cells are appended even when overridden; only the stored offset changes.
            if (c.values_offset >= 0) at = static_cast<uint32_t>(c.values_offset);
            values.push_back(at);
        }
        h[6] = types.empty() ? 0 : append(types, 1);
        h[7] = values.empty() ? 0 : words(values);
    }
    if (!spec.arrays.empty()) {
        std::string fields;
        // One eight-word entry per column: columns without a spec stay zero, and specs past the
        // column count are dropped. The entries are collected apart because the column lists are
        // appended meanwhile and would otherwise split them.
        for (uint32_t i = 0; i < column_count; ++i) {
            std::vector<uint32_t> f(8, 0);
            if (i < spec.arrays.size()) {
                const DbArraySpec& a = spec.arrays[i];
                f[0] = a.columns.empty() ? a.count : static_cast<uint32_t>(a.columns.size());
                f[1] = a.columns.empty() ? 0 : words(a.columns);
            }
            fields += db_cells(f);
        }
        h[19] = append(fields);
    }
    return words(h);
}

void DbFileWriter::set_root(uint32_t header) { set_word(16, header); }

uint32_t DbFileWriter::word(uint32_t at) const {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void DbFileWriter::set_word(uint32_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

void DbFileWriter::set_u64(uint32_t at, uint64_t v) { std::memcpy(bytes.data() + at, &v, 8); }

// Header word 7 lies at byte 28 and holds the offset array; column 2 is read 8 bytes into it.
uint32_t DbFileWriter::values_of(uint32_t header, uint32_t column) const { return word(word(header + 28) + 4 * column); }

uint32_t DbFileWriter::record_of(uint32_t header, uint32_t row) const { return word(word(header + 28) + 4 * row); }

}  // namespace zelk_test
