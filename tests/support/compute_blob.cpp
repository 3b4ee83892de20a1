/*
 * Places the extra words at 0x40 and the bytecode straight after them, with the header pointing at
 * wherever that falls.
 */
#include "tests/support/compute_blob.h"

#include <cstring>

#include "tests/support/gpu_container.h"

namespace zelk_test {

std::vector<uint8_t> BuildComputeBlob(const ComputeBlobSpec& spec) {
    GpuContainerSpec c;
    c.program_type = 5;
    for (int i = 0; i < 3; ++i) c.thread_group[i] = spec.thread_group[i];
    const std::vector<uint8_t> code = spec.empty_code ? std::vector<uint8_t>() : BuildGpuContainer(c);
    // Two extra words put the bytecode at 0x48; with empty code this is also the blob's size.
    const size_t code_at = 0x40 + 4 * spec.extra.size();
    std::vector<uint8_t> b(code_at + code.size(), 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    std::memcpy(b.data(), "GSCS", 4);
    put32(8, spec.version);
    put32(0x10, spec.descriptor_low);
    // Four bits hold the count, so 16 extra words are written but counted as 0.
    put32(0x14, uint32_t(spec.extra.size() & 0xF));
    put32(0x18, uint32_t(code_at));
    put32(0x1C, uint32_t(code.size()));
    std::memset(&b[0x20], 0x5C, 15);
    b[0x2F] = spec.hash;
    put32(0x30, spec.value);
    for (size_t i = 0; i < spec.extra.size(); ++i) put32(0x40 + 4 * i, spec.extra[i]);
    // Without code, code_at is one past the last element and must not be indexed.
    if (!code.empty()) std::memcpy(&b[code_at], code.data(), code.size());
    return b;
}

}  // namespace zelk_test
