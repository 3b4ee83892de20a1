// Builds "GSCS" compute-shader blobs in memory: header, name hash, kept value, extra words and a compute
// container as bytecode.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct ComputeBlobSpec {
    uint32_t version = 0x50001;
    uint8_t hash = 1;                 // fills the 16-byte name hash (last byte = hash, the rest 0x5C)
    uint32_t value = 0;               // the word at +0x30
    uint32_t descriptor_low = 0;      // low half of the descriptor word
    std::vector<uint32_t> extra;      // extra words (their count goes into descriptor bits 32-35)
    uint32_t thread_group[3] = {8, 8, 1};
    bool empty_code = false;          // bytecode size 0 at a valid offset
};

std::vector<uint8_t> BuildComputeBlob(const ComputeBlobSpec& spec);

}  // namespace zelk_test
