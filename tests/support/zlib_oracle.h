// zlib's own answer to "does this zlib stream inflate to exactly `raw` bytes?": one inflate with a full
// window, as the packed formats used it. The oracle that the one-call inflater is checked against.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>

// Null when zlib inflates the stream to exactly `raw` bytes into `out`; else why it refused (zlib's
// message, or a short description of a stream that ended early or produced the wrong size).
inline const char* ZlibRefusal(uint8_t* out, uint32_t raw, const uint8_t* in, uint32_t length) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return "no inflate state";
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = length;
    zs.next_out = out;
    zs.avail_out = raw;
    int r;
    do {
        r = inflate(&zs, Z_NO_FLUSH);
    } while (r == Z_OK);
    const char* refusal = nullptr;
    if (r != Z_STREAM_END) refusal = zs.msg != nullptr ? zs.msg : r == Z_NEED_DICT ? "preset dictionary" : "cut short or too large";
    else if (zs.total_out != raw) refusal = "too short";
    inflateEnd(&zs);
    return refusal;
}

inline bool ZlibInflatesExactly(uint8_t* out, uint32_t raw, const uint8_t* in, uint32_t length) {
    return ZlibRefusal(out, raw, in, length) == nullptr;
}

// zlib refuses a code of one codeword whose unused codeword is met, and a length repeat with no length
// before it; the one-call inflater decodes such streams (the spare codeword as the one symbol, the repeat
// as zeros) and still checks their size and Adler-32. These refusals are the only ones it may not share.
inline bool ZlibRefusalIsCodeStrictness(const char* refusal) {
    static const char* const kStrict[] = {"invalid literal/length code", "invalid distance code",
                                          "invalid bit length repeat"};
    if (refusal == nullptr) return false;
    for (const char* s : kStrict)
        if (std::strcmp(refusal, s) == 0) return true;
    return false;
}
