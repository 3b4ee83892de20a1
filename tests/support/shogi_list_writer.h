// Builds the parlour's opponent and puzzle lists for tests: whole 1,464-byte records one after another, each
// a position record whose five texts are the given bytes (Shift-JIS or UTF-8 as the test writes them).
// `extraBytes` leaves a part record at the end. Header-only, so the fuzz targets can use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/shogi_position_writer.h"

namespace zelk_test {

struct ShogiListEntry {
    std::string name;
    std::string rank;
    std::string handicap = "handicap";
    std::string takeBack = "takeback";
    std::string style = "style";
};

inline std::vector<uint8_t> WriteShogiList(const std::vector<ShogiListEntry>& entries, size_t extraBytes = 0) {
    std::vector<uint8_t> out;
    for (const ShogiListEntry& e : entries) {
        ShogiPositionSpec spec;
        spec.texts[0] = e.name;
        spec.texts[1] = e.rank;
        spec.texts[2] = e.handicap;
        spec.texts[3] = e.takeBack;
        spec.texts[4] = e.style;
        const std::vector<uint8_t> record = WriteShogiPosition(spec);
        out.insert(out.end(), record.begin(), record.end());
    }
    out.resize(out.size() + extraBytes, 0);
    return out;
}

// A list of n entries named "name<i>" with rank "rank<i>".
inline std::vector<uint8_t> WriteNumberedShogiList(int n, size_t extraBytes = 0) {
    std::vector<ShogiListEntry> entries;
    for (int i = 0; i < n; ++i) entries.push_back({"name" + std::to_string(i), "r" + std::to_string(i)});
    return WriteShogiList(entries, extraBytes);
}

}  // namespace zelk_test
