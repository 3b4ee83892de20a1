/*
 * The image is appended front to back as 32-bit words: eight header words, the shapes, then the
 * names. Records are held in machine order and swapped word by word as they are appended. Unless a
 * shape is marked as stored form, its records first pass through rbb_file_record, which rebases
 * their offsets.
 */
#include "tests/support/rbb_writer.h"

#include "tests/support/node_name_table.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace rbb_writer_detail {

void put(std::vector<uint8_t>& out, uint32_t v, bool big) {
    if (big) v = __builtin_bswap32(v);
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

void append_words(std::vector<uint8_t>& out, const DescBytes& record, bool big) {
    // A tail shorter than four bytes is not written.
    for (size_t i = 0; i + 4 <= record.size(); i += 4) {
        uint32_t v;
        std::memcpy(&v, record.data() + i, 4);
        put(out, v, big);
    }
}

}  // namespace rbb_writer_detail
}  // namespace

DescBytes rbb_file_record(DescBytes d) {
    uint32_t kind = 0;
    std::memcpy(&kind, d.data() + 4, 4);
    if (kind != 4 || d.size() < 112) return d;
    for (uint32_t field : {100u, 108u}) {
        uint32_t v;
        std::memcpy(&v, d.data() + field, 4);
        // Adding the field's own position turns a field-relative offset into one from the record
        // start: 12 stored at byte 100 becomes 112. Zero is left alone.
        if (v != 0) v += field;
        std::memcpy(d.data() + field, &v, 4);
    }
    return d;
}

std::vector<uint8_t> rbb_build(const std::vector<RbbShape>& shapes, bool big, int64_t count,
                               const std::vector<std::string>& names) {
    using namespace rbb_writer_detail;
    std::vector<uint8_t> out;
    put(out, 0x52424220u, big);  // tag, not read
    put(out, 0, false);
    // The flag is set as a single byte after an unswapped zero word, so it sits at byte 5 in both
    // byte orders.
    out[5] = big ? 1 : 0;
    put(out, 0x10000u, big);
    put(out, 0, big);
    put(out, count >= 0 ? uint32_t(count) : uint32_t(shapes.size()), big);
    put(out, 0, big);
    put(out, 0, big);
    put(out, 0, big);  // node-name table: none
    for (const RbbShape& s : shapes) {
        if (s.children.empty()) {
            append_words(out, s.stored_form ? s.leaf : rbb_file_record(s.leaf), big);
            continue;
        }
        put(out, 16, big);
        put(out, 0x7FFFFFFFu, big);
        put(out, uint32_t(s.children.size()), big);
        put(out, 0, big);
        for (const DescBytes& c : s.children) append_words(out, s.stored_form ? c : rbb_file_record(c), big);
    }
    // This comes after the records so that the names follow them; 28 is the position of the last
    // header word.
    append_name_table(out, 28, names, big);
    return out;
}

}  // namespace zelk_test
