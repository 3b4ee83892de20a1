// zlib's own answer to "does this zlib stream inflate to exactly `raw` bytes?": one inflate with a full
// window, as the packed formats used it. The oracle that our own inflater is checked against.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>

inline bool ZlibInflatesExactly(uint8_t* out, uint32_t raw, const uint8_t* in, uint32_t length) {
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
