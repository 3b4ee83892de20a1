/*
 * Builds a block in one zero-filled buffer whose size is worked out up front, then writes header,
 * records and data area in file order. Multi-byte fields go through put32 or put16, which swap
 * when big-endian output is asked for, taking the host as little-endian. The tag letters and the
 * order flag in byte 5 are single bytes and are the same distance from the start in both orders.
 */
#include "tests/support/sctd_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace sctd_writer {

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big) {
    if (big) v = __builtin_bswap32(v);
    std::memcpy(b.data() + at, &v, 4);
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v, bool big) {
    if (big) v = static_cast<uint16_t>(v >> 8 | v << 8);
    std::memcpy(b.data() + at, &v, 2);
}

}  // namespace sctd_writer
}  // namespace

uint32_t sctd_table_offset(const sctd_spec& spec) { return 64 + 64 * spec.record_count; }

std::vector<uint8_t> sctd_build(const sctd_spec& s, bool big) {
    using namespace sctd_writer;
    const uint32_t bd = static_cast<uint32_t>(s.first_kind.size() + s.second_kind.size());
    const uint32_t data_at = sctd_table_offset(s);
    // Each table record counts 68 bytes, though its eight words fill 32; the pattern takes the
    // other 36. One record and two triples give 68 + 24 = 92 data bytes.
    const uint32_t data_bytes = 68 * bd + 12 * s.word_triples;
    std::vector<uint8_t> b(data_at + data_bytes, 0);
    std::memcpy(b.data(), "SCTD", 4);
    b[5] = big ? 1 : 0;
    put32(b, 8, s.version, big);
    uint32_t header[12] = {};
    header[0] = s.record_count;
    header[1] = static_cast<uint32_t>(s.first_kind.size());
    header[2] = s.word_triples;
    header[4] = data_at;
    header[6] = static_cast<uint32_t>(s.second_kind.size());
    header[11] = 0xA1B2C3D4;
    for (int i = 0; i < 12; ++i) put32(b, 16 + 4 * i, header[i], big);
    for (uint32_t r = 0; r < s.record_count; ++r) {
        const size_t at = 64 + 64 * size_t(r);
        for (uint32_t w = 0; w < 9; ++w) put32(b, at + 4 * w, 0x01020304u * (r + 1) + w, big);
        // Half words are swapped one by one; swapping them in word pairs would also exchange
        // neighbours.
        for (uint32_t h = 0; h < 14; ++h) put16(b, at + 36 + 2 * h, static_cast<uint16_t>(0x0102 * (r + 1) + h), big);
    }
    size_t at = data_at;
    for (const auto* list : {&s.first_kind, &s.second_kind})
        for (const sctd_table_record& rec : *list)
            for (uint32_t w : rec) {
                put32(b, at, w, big);
                at += 4;
            }
    // Continues from where the table ended, up to the end of the buffer.
    for (uint32_t n = 0; at < b.size(); at += 4, ++n) put32(b, at, 0x10203040u + n, big);
    return b;
}

}  // namespace zelk_test
