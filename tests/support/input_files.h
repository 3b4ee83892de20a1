// Writers of the input layer's files for tests: the key definitions ("KEYBOARD_ASSIGN" keys) and input
// recordings (a save-data snapshot followed by 80-byte records).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelk_test {

// An INI text with one "[KEYBOARD_ASSIGN]" section holding the keys in order, CRLF line ends.
std::string keydef_text(const std::vector<std::pair<std::string, std::string>>& keys);

constexpr size_t kRecordingSnapshotBytes = 126112;
constexpr size_t kRecordingRecordBytes = 80;

struct RecordingRecord {
    std::array<uint8_t, 48> input{};
    float position[4] = {};
    int32_t angle = 0;
};

// The snapshot (every byte snapshot_fill) followed by the records, little-endian.
std::string recording_bytes(uint8_t snapshot_fill, const std::vector<RecordingRecord>& records);

}  // namespace zelk_test
