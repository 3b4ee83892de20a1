/*
 * Builds a collision image front to back: eight header words, the records from byte 32 on, then
 * the name table. One flag picks the record layout for the whole file, and the byte order applies
 * to each word as it is appended.
 */
#include "tests/support/wcs_writer.h"

#include "tests/support/node_name_table.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace wcs_writer_detail {

// The swap gives big-endian output on a little-endian machine.
void put(std::vector<uint8_t>& out, uint32_t v, bool big) {
    if (big) v = __builtin_bswap32(v);
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}
void putf(std::vector<uint8_t>& out, float f, bool big) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put(out, v, big);
}

}  // namespace wcs_writer_detail
}  // namespace

std::vector<uint8_t> wcs_build(const std::vector<WcsRecord>& records, bool variable, bool big, int64_t count,
                               const std::vector<std::string>& names) {
    using namespace wcs_writer_detail;
    std::vector<uint8_t> out;
    put(out, 0x57435320u, big);
    put(out, 0, false);
    // The order flag is a single byte, so it is set directly and sits at byte 5 in both orders.
    out[5] = big ? 1 : 0;
    put(out, variable ? 0x10001u : 0x10000u, big);
    put(out, 0, big);
    put(out, count >= 0 ? uint32_t(count) : uint32_t(records.size()), big);
    put(out, 0, big);
    put(out, 0, big);
    put(out, 0, big);
    for (const WcsRecord& r : records) {
        // Fixed records carry no kind, rotation, size or extra words; those fields are ignored.
        if (!variable) {
            for (float f : r.position) putf(out, f, big);
            putf(out, r.w, big);
            put(out, uint32_t(r.node), big);
            for (int i = 0; i < 3; ++i) put(out, 0, big);
            continue;
        }
        // The size counts its own word: 15 fixed words make 60 bytes, and two extra words give 68.
        const uint32_t size = 60 + 4 * r.extra_words;
        put(out, size, big);
        put(out, r.kind, big);
        put(out, uint32_t(r.node), big);
        put(out, 0, big);
        for (float f : r.position) putf(out, f, big);
        putf(out, r.w, big);
        for (float f : r.rotation) putf(out, f, big);
        for (float f : r.size) putf(out, f, big);
        for (uint32_t i = 0; i < r.extra_words; ++i) put(out, 0, big);
    }
    append_name_table(out, 24, names, big);
    return out;
}

}  // namespace zelk_test
