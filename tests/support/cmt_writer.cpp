/*
 * Lays out the header and a zeroed path table first, then appends each path's keys and extras and
 * fills its table entry with the offset they landed at. The key helpers return bytes in host order
 * and cmt_build alone turns them round, so a key must not be swapped beforehand. The swapping
 * takes a little-endian host for granted.
 */
#include "tests/support/cmt_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace cmt_writer_detail {

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big_endian) {
    if (big_endian) v = __builtin_bswap32(v);
    std::memcpy(&b[at], &v, 4);
}
void putf(std::vector<uint8_t>& b, size_t at, float f, bool big_endian) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, at, v, big_endian);
}
void swap_bytes(uint8_t* p, size_t width) {
    for (size_t k = 0; k < width / 2; ++k) std::swap(p[k], p[width - 1 - k]);
}

cmt_key floats8(const float v[8]) {
    cmt_key k{};
    std::memcpy(k.data(), v, 32);
    return k;
}

}  // namespace cmt_writer_detail
}  // namespace

cmt_key cmt_look_at_key(const float eye[3], float fov, const float target[3], float roll) {
    const float v[8] = {eye[0], eye[1], eye[2], fov, target[0], target[1], target[2], roll};
    return cmt_writer_detail::floats8(v);
}

cmt_key cmt_orbit_key(const float position[3], float fov, float distance, const float r[3]) {
    const float v[8] = {position[0], position[1], position[2], fov, distance, r[0], r[1], r[2]};
    return cmt_writer_detail::floats8(v);
}

cmt_key cmt_packed_orbit_key(const float position[3], float fov, float distance, const int16_t rotation[4]) {
    // The five leading floats fill bytes 0-19; bytes 20-23 stay zero, and the four 16-bit rotation
    // values take the place of the last two zeros.
    const float v[8] = {position[0], position[1], position[2], fov, distance, 0, 0, 0};
    cmt_key k = cmt_writer_detail::floats8(v);
    std::memcpy(k.data() + 24, rotation, 8);
    return k;
}

cmt_key cmt_rotation_key(const float position[3], float fov, const float r[4]) {
    const float v[8] = {position[0], position[1], position[2], fov, r[0], r[1], r[2], r[3]};
    return cmt_writer_detail::floats8(v);
}

std::vector<uint8_t> cmt_build(const cmt_spec& spec, bool big_endian) {
    using namespace cmt_writer_detail;
    const size_t paths = spec.paths.size();
    std::vector<uint8_t> b(32 + 16 * paths, 0);
    std::memcpy(b.data(), "CMTP", 4);
    b[5] = big_endian ? 1 : 0;
    put32(b, 8, spec.version, big_endian);
    put32(b, 12, 0x1234, big_endian);
    put32(b, 16, uint32_t(paths), big_endian);
    for (size_t i = 0; i < paths; ++i) {
        const cmt_path& p = spec.paths[i];
        const size_t e = 32 + 16 * i;
        // With two paths the first one's keys start at 64; if it has one key and no extras, the
        // second's start at 96.
        const size_t at = b.size();
        putf(b, e, p.rate, big_endian);
        // A false count changes the table alone: the keys given are all written, and the next
        // path's offset still comes from the real size.
        put32(b, e + 4, p.key_count >= 0 ? uint32_t(p.key_count) : uint32_t(p.keys.size()), big_endian);
        put32(b, e + 8, uint32_t(at), big_endian);
        put32(b, e + 12, p.flags, big_endian);
        const bool layouts = spec.version >= 0x20000;
        // The 16-bit layout needs version 0x20000 or later and bit 0 as the only layout bit;
        // otherwise a key is swapped as eight words.
        const bool packed = layouts && (p.flags & 7) == 1;
        for (const cmt_key& k : p.keys) {
            const size_t kat = b.size();
            b.insert(b.end(), k.begin(), k.end());
            if (!big_endian) continue;
            // Six words, then four halves: reversing the last eight bytes as words would also
            // exchange neighbouring rotation values.
            for (size_t w = 0; w < (packed ? 24u : 32u); w += 4) swap_bytes(&b[kat + w], 4);
            if (packed)
                for (size_t w = 24; w < 32; w += 2) swap_bytes(&b[kat + w], 2);
        }
        if (p.flags & (1u << 16)) {
            for (const std::array<float, 2>& x : p.extras) {
                const size_t xat = b.size();
                b.resize(xat + 8);
                putf(b, xat, x[0], big_endian);
                putf(b, xat + 4, x[1], big_endian);
            }
        }
    }
    return b;
}

}  // namespace zelk_test
