/*
 * Turns a colour-correction record held in memory into big-endian words, with a four-word header
 * in front when the version is not zero.
 */
#include "tests/support/ccr_block_writer.h"

#include <cstring>

namespace zelk_test {
namespace {

void PutCcrBig(std::vector<uint8_t>& out, uint32_t w) {
    out.push_back(uint8_t(w >> 24));
    out.push_back(uint8_t(w >> 16));
    out.push_back(uint8_t(w >> 8));
    out.push_back(uint8_t(w));
}

}  // namespace

std::vector<uint8_t> WriteCcrBlock(const CcrBlock& block, uint32_t version) {
    std::vector<uint8_t> out;
    uint32_t bodyBytes = 284;
    if (version != 0) {
        bodyBytes = version == 1 ? 308 : 316;
        for (int i = 0; i < 4; ++i) PutCcrBig(out, i == 2 ? version : block.headerWords[i]);
    }
    uint8_t record[sizeof(ColorCorrectParams)];
    std::memcpy(record, &block.params, sizeof record);
    // Starts at byte 4 since the record's first word is not stored: a 284-byte body is bytes 4 to
    // 287.
    for (uint32_t at = 4; at < 4 + bodyBytes; at += 4) {
        uint32_t w;
        std::memcpy(&w, record + at, 4);
        PutCcrBig(out, w);
    }
    return out;
}

}  // namespace zelk_test
