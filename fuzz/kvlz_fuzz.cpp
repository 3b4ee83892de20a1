// Feeds arbitrary bytes to the KVLZ decoders (whole and piece by piece) and round-trips them through
// both encoders. Any read or write outside the buffers, or a round trip that differs, is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/system/kvlz.h"

namespace {

constexpr uint32_t kMaxOutput = 1u << 20;

void decode_whole(const uint8_t* data, uint32_t size, uint32_t unpacked) {
    std::vector<uint8_t> out(unpacked);
    (void)vqd::kvlz_decompress(out.data(), unpacked, data, size);
}

void decode_pieces(const uint8_t* data, uint32_t size, uint32_t unpacked, uint32_t piece) {
    vqd::kvlz_stream st;
    vqd::kvlz_stream_init(&st);
    std::vector<uint8_t> own(vqd::kKvlzChunkBufferSize);
    if (st.chunk_buffer == nullptr) st.chunk_buffer = own.data();
    std::vector<uint8_t> out(unpacked);
    uint32_t first = piece < size ? piece : size;
    int32_t r = vqd::kvlz_stream_begin(&st, out.data(), unpacked, data, first);
    for (uint32_t at = first; r > 0 && at < size; at += piece) {
        const uint32_t n = size - at < piece ? size - at : piece;
        // Each piece in its own allocation, so a read past its end is caught.
        std::vector<uint8_t> copy(data + at, data + at + n);
        r = vqd::kvlz_stream_feed(&st, copy.data(), n);
    }
    vqd::kvlz_stream_release(&st);
}

void round_trip(const uint8_t* data, uint32_t size, uint32_t version) {
    std::vector<uint8_t> packed(size + 64);
    const int32_t total = vqd::kvlz_compress_into(packed.data(), uint32_t(packed.size()), data, size, version);
    if (total < 0) return;
    std::vector<uint8_t> out(size);
    const int32_t r = vqd::kvlz_decompress(out.data(), size, packed.data(), uint32_t(total));
    if (r < 0 || std::memcmp(out.data(), data, size) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    const uint32_t n = uint32_t(size);
    vqd::kvlz_header h;
    if (vqd::kvlz_header_read(data, n, &h) && h.unpacked_size <= kMaxOutput) {
        decode_whole(data, n, h.unpacked_size);
        const uint32_t piece = 17 + (n > 20 ? uint32_t(data[n - 1]) * 257u : 0u);
        decode_pieces(data, n, h.unpacked_size, piece);
        decode_pieces(data, n, h.unpacked_size, 65536);
    }
    if (n >= 18) {
        round_trip(data, n, 1);
        round_trip(data, n, 2);
    }
    return 0;
}
