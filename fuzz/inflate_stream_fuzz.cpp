// Differential target: the one-call inflater must give zlib's verdict on every input, the same bytes when
// both accept, and never write past the output it was given. The first byte picks the output size.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/system/inflate_stream.h"

namespace {

bool zlib_exact(uint8_t* out, uint32_t raw, const uint8_t* in, uint32_t length) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = length;
    zs.next_out = out;
    zs.avail_out = raw;
    int r;
    do {
        r = inflate(&zs, Z_NO_FLUSH);
    } while (r == Z_OK);
    const bool ok = r == Z_STREAM_END && zs.total_out == raw;
    inflateEnd(&zs);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    const uint32_t raw = uint32_t(data[0]) * 257u + 1u;
    // Each buffer in its own allocation of its exact size, so the sanitizer sees any overrun.
    std::vector<uint8_t> input(data + 1, data + size);
    std::vector<uint8_t> mine(raw), theirs(raw);
    const bool a = vqd::inflate_zlib_exact(mine.data(), raw, input.data(), uint32_t(input.size()));
    const bool b = zlib_exact(theirs.data(), raw, input.data(), uint32_t(input.size()));
    if (a != b || (a && mine != theirs)) __builtin_trap();
    return 0;
}
