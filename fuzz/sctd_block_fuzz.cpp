// Feeds "SCTD" collision data blocks to the fix-up: raw bytes behind the magic, and small valid blocks
// (either byte order, a version picked by the input) with 32-bit words overwritten from the input. The
// block lives in an allocation exactly its size, so any read or write past it is caught; a block the
// fix-up accepts must come through a second run with result 0, and unchanged unless it was newer than
// the version the fix-up writes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/collision/sctd_block.h"

namespace {

// A block of `records` 64-byte records, `b` + `d` table records (flags word with bit 6) at the start of
// the data area and two word triples, in either byte order.
std::vector<uint8_t> sctd_template(uint32_t version, uint32_t records, uint32_t b, uint32_t d, bool big) {
    const uint32_t data_at = 64 + 64 * records, data_bytes = 68 * (b + d) + 24;
    std::vector<uint8_t> out(data_at + data_bytes, 0);
    auto put = [&](size_t at, uint32_t v) {
        if (big) v = __builtin_bswap32(v);
        std::memcpy(out.data() + at, &v, 4);
    };
    std::memcpy(out.data(), "SCTD", 4);
    out[5] = big ? 1 : 0;
    put(8, version);
    put(16, records);
    put(20, b);
    put(24, 2);
    put(32, data_at);
    put(40, d);
    for (size_t at = 64; at < data_at; at += 4) put(at, uint32_t(at * 2654435761u));
    for (uint32_t r = 0; r < b + d; ++r)
        for (uint32_t w = 0; w < 8; ++w) put(data_at + 32 * r + 4 * w, w == 7 ? 0x40 : r * 8 + w);
    for (size_t at = data_at + 32 * (b + d); at + 4 <= out.size(); at += 4) put(at, uint32_t(at));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    std::vector<uint8_t> block;
    const uint8_t mode = data[0] % 3;
    if (mode == 0) {
        block.assign(data + 1, data + size);
        if (block.size() >= 4) std::memcpy(block.data(), "SCTD", 4);
    } else {
        static const uint32_t kVersions[] = {3, 0x10001, 0x20001, 0x20002, 0x40002, 0x50000, 0x60000};
        block = sctd_template(kVersions[size > 1 ? data[1] % 7 : 0], size > 2 ? data[2] % 4 : 1,
                              size > 3 ? data[3] % 4 : 1, size > 4 ? data[4] % 4 : 1, mode == 2);
        for (size_t at = 5; at + 6 <= size; at += 6) {
            const uint16_t offset = uint16_t(data[at] | data[at + 1] << 8);
            const size_t where = (offset & ~3u) % block.size();
            if (where + 4 <= block.size()) std::memcpy(block.data() + where, data + at + 2, 4);
        }
    }
    // The version as stored: a block newer than 0x50000 is written back as 0x50000, so a second run
    // takes it for one that still needs bit 11; only older blocks come through a second run unchanged.
    uint32_t version = 0;
    if (block.size() >= 12) {
        std::memcpy(&version, block.data() + 8, 4);
        if (block[5] != 0) version = __builtin_bswap32(version);
    }
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(block.size() == 0 ? 1 : block.size()));
    if (!block.empty()) std::memcpy(copy, block.data(), block.size());
    const int32_t first = ct::sctd_fixup(copy, block.size());
    if (first != ct::kSctdFail && first != 0 && first != 1) std::abort();
    if (first == ct::kSctdFail) {
        if (!block.empty() && std::memcmp(copy, block.data(), block.size()) != 0) std::abort();
    } else {
        const std::vector<uint8_t> once(copy, copy + block.size());
        if (ct::sctd_fixup(copy, block.size()) != 0) std::abort();
        if (version <= 0x50000 && std::memcmp(copy, once.data(), once.size()) != 0) std::abort();
    }
    std::free(copy);
    return 0;
}
