// Differential target: the one-call inflater must accept every stream zlib accepts, with the same bytes,
// refuse every stream zlib refuses except for zlib's stricter reading of codes, and never write past the
// output it was given. The first byte picks the output size.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/system/inflate_stream.h"
#include "tests/support/zlib_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    const uint32_t raw = uint32_t(data[0]) * 257u + 1u;
    // Each buffer in its own allocation of its exact size, so the sanitizer sees any overrun.
    std::vector<uint8_t> input(data + 1, data + size);
    std::vector<uint8_t> mine(raw), theirs(raw);
    const bool a = vqd::inflate_zlib_exact(mine.data(), raw, input.data(), uint32_t(input.size()));
    const char* refusal = ZlibRefusal(theirs.data(), raw, input.data(), uint32_t(input.size()));
    if (refusal == nullptr && (!a || mine != theirs)) __builtin_trap();
    if (refusal != nullptr && a && !ZlibRefusalIsCodeStrictness(refusal)) __builtin_trap();
    return 0;
}
