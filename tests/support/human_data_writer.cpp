/*
 * Each writer starts from a shared 32-byte header, with the byte order flag at byte 5 and the
 * record count at 16, and appends fixed-size records. Words follow the order chosen by `big`,
 * while single bytes and raw blocks are copied as they are. Names become 32-byte keys, made in one
 * place for the lists, the info file and the face table.
 */
#include "tests/support/human_data_writer.h"

#include <cstring>

namespace zelk_test {
namespace {
namespace human_data_writer {

// Writes in place without growing the string: 0x1234 becomes 12 34 when big and 34 12 otherwise.
void Put16(std::string& b, size_t at, uint16_t v, bool big) {
    b[at] = char(big ? v >> 8 : v);
    b[at + 1] = char(big ? v : v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (big ? 24 - 8 * i : 8 * i));
}
std::string Header(uint32_t count, bool big) {
    std::string h(32, '\0');
    h[0] = 'H';
    h[5] = big ? 1 : 0;
    Put32(h, 16, count, big);
    return h;
}

}  // namespace human_data_writer
}  // namespace

// The sum runs over the lowercased bytes of the whole name and wraps at 16 bits, so "Ab" and "ab"
// both give 97 + 98 = 195. Only the first 30 characters are kept, and a name that long leaves no
// terminator, but the characters cut off still count in the sum.
std::string human_name_key(const std::string& name, bool big) {
    std::string key(32, '\0');
    uint16_t sum = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        sum = uint16_t(sum + uint8_t(c));
        if (i < 30) key[2 + i] = c;
    }
    human_data_writer::Put16(key, 0, sum, big);
    return key;
}

std::string write_name_key_list(const std::vector<std::string>& names, bool big) {
    std::string b = human_data_writer::Header(uint32_t(names.size()), big);
    for (const std::string& n : names) b += human_name_key(n, big);
    return b;
}

std::string write_human_info(const std::vector<HumanInfoRecord>& records, const std::vector<std::string>& names,
                             bool big) {
    using namespace human_data_writer;
    std::string b = Header(uint32_t(records.size()), big);
    Put32(b, 20, uint32_t(names.size()), big);
    for (const HumanInfoRecord& r : records) {
        // The raw bytes go in first, so that the named fields and the zero at byte 12 replace what
        // they held there.
        std::string rec(reinterpret_cast<const char*>(r.bytes.data()), 32);
        Put16(rec, 0, r.name_index, big);
        Put16(rec, 2, r.value2, big);
        Put16(rec, 4, r.value4, big);
        Put32(rec, 12, 0, big);
        b += rec;
    }
    // The keys follow the records: with two records, key 1 is at 32 + 2 * 32 + 32 = 128.
    for (const std::string& n : names) b += human_name_key(n, big);
    return b;
}

std::string write_human_list(const std::vector<HumanListEntry>& entries, float total, bool big) {
    using namespace human_data_writer;
    std::string b = Header(uint32_t(entries.size()), big);
    uint32_t bits;
    // Copies the float's bit pattern so that Put32 can order its bytes; 1.0f becomes 3F 80 00 00
    // when big.
    std::memcpy(&bits, &total, 4);
    Put32(b, 20, bits, big);
    for (const HumanListEntry& e : entries) {
        std::string rec(8, '\0');
        Put16(rec, 0, e.name_index, big);
        // Weights are written as given; the caller supplies the running sums.
        std::memcpy(&bits, &e.cumulative_weight, 4);
        Put32(rec, 4, bits, big);
        b += rec;
    }
    return b;
}

std::string write_colour_list(const std::vector<ColourListEntry>& entries, bool big) {
    using namespace human_data_writer;
    std::string b = Header(uint32_t(entries.size()), big);
    for (const ColourListEntry& e : entries) {
        std::string rec(8, '\0');
        Put16(rec, 0, e.name_index, big);
        rec[2] = char(e.count);
        rec[3] = char(e.base);
        Put32(rec, 4, 0x01020304u, big);
        b += rec;
    }
    return b;
}

std::string write_face_table(const std::vector<FaceRecord>& records, bool big) {
    using namespace human_data_writer;
    std::string b = Header(uint32_t(records.size()), big);
    for (const FaceRecord& r : records) {
        std::string rec(112, '\0');
        // Each key is exactly 32 bytes, so replacing keeps the record at 112 and the later offsets
        // valid.
        rec.replace(0, 32, human_name_key(r.first, big));
        rec.replace(32, 32, human_name_key(r.second, big));
        for (int i = 0; i < 8; ++i) Put32(rec, 64 + 4 * size_t(i), r.values[size_t(i)], big);
        Put32(rec, 96, 0x7777, big);
        Put32(rec, 100, 0x7777, big);
        std::memcpy(&rec[104], r.tail.data(), 8);
        b += rec;
    }
    return b;
}

}  // namespace zelk_test
