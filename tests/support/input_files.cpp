/*
 * Builds key-definition text and recording bytes in memory, splitting numbers by shifts so that
 * the result does not depend on the host's byte order.
 */
#include "tests/support/input_files.h"

#include <cstring>

namespace zelk_test {

std::string keydef_text(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string text = "[KEYBOARD_ASSIGN]\r\n";
    for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    return text;
}

std::string recording_bytes(uint8_t snapshot_fill, const std::vector<RecordingRecord>& records) {
    std::string out(kRecordingSnapshotBytes, static_cast<char>(snapshot_fill));
    for (const RecordingRecord& r : records) {
        // Zeroed anew for each record, so bytes 68-79, which nothing below fills, stay 0.
        char record[kRecordingRecordBytes] = {};
        std::memcpy(record, r.input.data(), r.input.size());
        for (int i = 0; i < 4; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &r.position[i], 4);
            // Low byte first: 1.0f (0x3F800000) is stored as 00 00 80 3F.
            for (int b = 0; b < 4; ++b) record[48 + i * 4 + b] = static_cast<char>(bits >> (8 * b));
        }
        const uint32_t angle = static_cast<uint32_t>(r.angle);
        for (int b = 0; b < 4; ++b) record[64 + b] = static_cast<char>(angle >> (8 * b));
        out.append(record, kRecordingRecordBytes);
    }
    return out;
}

}  // namespace zelk_test
