// Builds street-encounter tables ("random_encount.bin") for tests: a 48-byte header of six (offset, count)
// pairs, the tables, the group entries, their texts and the reward grids, all big-endian (the format has one
// byte order) with offsets counted from the start of the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct EncounterStageSpec {
    uint32_t groupA = 0, bitA = 0, groupB = 0, bitB = 0, rank = 1, density = 0;
};
struct EncounterAreaSpec {
    uint32_t areaId = 0;
    std::array<uint8_t, 5> weights = {1, 0, 0, 0, 0};
    uint8_t rank = 1;
    std::array<uint8_t, 5> battle = {0, 0, 0, 0, 0};  // file bytes 10-14
};
struct EncounterSizeSpec {
    uint32_t rank = 1;
    uint8_t ordinaryMin = 0, ordinaryMax = 0, coreMin = 0, coreMax = 0;
};
struct EncounterEntrySpec {
    std::string group = "grp";  // texts; an empty one is written as offset 0 (absent)
    std::string list = "lst";
    std::string held;
    uint32_t baseValueA = 0;
    uint8_t boss = 0, core = 0, kindKey = 0, minRank = 0, maxRank = 9, fighterKind = 4;
};
struct EncounterListSpec {
    std::vector<EncounterEntrySpec> a, b;
    bool bBeforeA = false;  // write list B's entries before list A's (they are read by their own offsets)
};
struct EncounterWeightSpec {
    uint32_t key = 0;
    std::array<uint32_t, 5> weights = {1, 0, 0, 0, 0};
    uint32_t total = 1;
};
struct RandomEncountSpec {
    std::vector<EncounterStageSpec> stages;
    std::vector<EncounterAreaSpec> areas;
    std::vector<EncounterSizeSpec> sizes;
    std::vector<EncounterListSpec> lists;
    std::vector<EncounterWeightSpec> weights;
    bool grid = false;  // write one reward-grid entry
    uint32_t gridWidth = 10, gridHeight = 1;
    std::array<std::vector<uint32_t>, 5> grids;  // cells of grids 0-4 (an empty grid is written as offset 0)
};

std::string write_random_encount(const RandomEncountSpec& spec);

// Header words of a written table, for tests that damage one.
uint32_t read_be32(const std::string& bytes, size_t at);
void write_be32(std::string& bytes, size_t at, uint32_t value);

}  // namespace zelk_test
