// Builds shogi position records for tests: 1,464 bytes with five 260-byte message names, the ten CPU and
// game integers big-endian at 1300-1336, an 81-byte diagram (rank 1 first, each rank from file 9) and 40
// hand counts. `size` cuts or pads the file to make broken ones.
#pragma once

#include <cstdint>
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

}  // namespace zelk_test
