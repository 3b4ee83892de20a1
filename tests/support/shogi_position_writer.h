// Builds shogi position records for tests: 1,464 bytes with five 260-byte message names, the ten CPU and
// game integers big-endian at 1300-1336, an 81-byte diagram (rank 1 first, each rank from file 9) and 40
// hand counts. `size` cuts or pads the file to make broken ones. Header-only, so the fuzz targets can use it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelk_test {

struct ShogiPositionSpec {
    std::string texts[5] = {"enemy_name", "enemy_rank", "handicap", "takeback", "style"};
    int32_t strategy = 1;
    int32_t depth = 4;
    int32_t time = 601;  // seconds counted from 1
    int32_t thinkLimit = 10;
    int32_t resign = 0;
    int32_t style = 0;
    int32_t randomThreshold = 0;
    int32_t firstMover = 0;
    uint8_t diagram[81] = {};
    uint8_t hands[40] = {};
    int64_t size = -1;  // -1: the whole record

    ShogiPositionSpec();  // the standard starting diagram
    ShogiPositionSpec& Put(int file, int rank, uint8_t code);
    ShogiPositionSpec& Clear();  // an empty board
};

std::vector<uint8_t> WriteShogiPosition(const ShogiPositionSpec& spec);


namespace shogi_position_detail {

inline constexpr uint8_t kStart[81] = {
    34, 35, 36, 37, 40, 37, 36, 35, 34, 0,  39, 0,  0,  0,  0,  0,  38, 0,  33, 33, 33,
    33, 33, 33, 33, 33, 33, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  17, 17, 17, 17, 17, 17, 17, 17, 17,
    0,  22, 0,  0,  0,  0,  0,  23, 0,  18, 19, 20, 21, 24, 21, 20, 19, 18,
};

inline void PutBig(std::vector<uint8_t>& out, size_t offset, int32_t value) {
    const uint32_t v = uint32_t(value);
    out[offset] = uint8_t(v >> 24);
    out[offset + 1] = uint8_t(v >> 16);
    out[offset + 2] = uint8_t(v >> 8);
    out[offset + 3] = uint8_t(v);
}

}  // namespace shogi_position_detail

inline ShogiPositionSpec::ShogiPositionSpec() { std::memcpy(diagram, shogi_position_detail::kStart, sizeof(diagram)); }

inline ShogiPositionSpec& ShogiPositionSpec::Put(int file, int rank, uint8_t code) {
    diagram[(rank - 1) * 9 + (9 - file)] = code;
    return *this;
}

inline ShogiPositionSpec& ShogiPositionSpec::Clear() {
    std::memset(diagram, 0, sizeof(diagram));
    return *this;
}

inline std::vector<uint8_t> WriteShogiPosition(const ShogiPositionSpec& spec) {
    std::vector<uint8_t> out(1464, 0);
    for (int i = 0; i < 5; ++i) {
        const std::string& t = spec.texts[i];
        std::memcpy(out.data() + size_t(i) * 260, t.data(), t.size() < 259 ? t.size() : 259);
    }
    const int32_t ints[10] = {spec.strategy, spec.depth,         spec.time, spec.thinkLimit, spec.resign,
                              spec.style,    spec.randomThreshold, 0,       0,               spec.firstMover};
    for (int i = 0; i < 10; ++i) shogi_position_detail::PutBig(out, 1300 + size_t(i) * 4, ints[i]);
    std::memcpy(out.data() + 1340, spec.diagram, 81);
    std::memcpy(out.data() + 1421, spec.hands, 40);
    if (spec.size >= 0) out.resize(size_t(spec.size), 0);
    return out;
}


}  // namespace zelk_test
