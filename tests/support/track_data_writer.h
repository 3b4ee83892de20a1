// Writer of the track parameter file "track_data" (big-endian): shared style records, then name entries that
// use a shared record or carry their own inline record. Counts can be made to lie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

// One 48-byte style record.
struct track_style {
    uint8_t colourA[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // alpha, blue, green, red
    uint8_t colourB[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    float spreadFirst = 1.0f, spreadLast = 1.0f;
    uint8_t fadeStep = 25, columnA = 0, mode = 0, byte19 = 0;
    float scrollAlong = 0.0f, scrollAcross = 0.0f;
    uint32_t flags = 0;
    float refraction = 1.0f;
    uint8_t columnB = 0;
    float colourFactor = 1.0f;
};

struct track_name_entry {
    std::string name;  // at most 12 bytes are written
    bool shared = true;
    uint8_t index = 0;   // the shared record (ignored for inline entries)
    track_style style;   // the inline record
};

// The file; the deltas are added to the written name and inline counts (lying headers).
std::vector<uint8_t> track_data_file(const std::vector<track_style>& shared, const std::vector<track_name_entry>& names,
                                     int32_t nameCountDelta = 0, int32_t inlineCountDelta = 0);

// The 16-byte key a caller names a style by: upper case, each 8-byte half in reversed byte order.
std::string track_style_key(const char* name);

}  // namespace zelk_test
