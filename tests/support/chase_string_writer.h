// Builds chase voice-line table images for tests: the 32-byte header (byte 5 the byte-order flag, the entry
// count at 16), the offset table at 32 and the entries (cue id, zero-terminated caption key) after it, in
// either byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

class ChaseStringWriter {
public:
    ChaseStringWriter& Line(int32_t cueId, const std::string& captionKey) {
        lines_.push_back({cueId, captionKey});
        return *this;
    }
    // The image; countOverride replaces the entry count in the header (to count entries that are not there).
    std::vector<uint8_t> Build(bool bigEndian, int64_t countOverride = -1) const;
    // The byte position of entry n's offset in the table.
    static size_t OffsetAt(size_t n) { return 32 + 4 * n; }
    // Writes a 32-bit value into an image in the byte order it was built in.
    static void Put32(std::vector<uint8_t>& image, size_t at, uint32_t value);

private:
    struct Entry {
        int32_t cueId;
        std::string key;
    };
    std::vector<Entry> lines_;
};

}  // namespace zelk_test
