// Writes karaoke charts ("KARA", big-endian): the 76-byte head with its 15 song words, one 40-byte section
// per line, then each line's notes, timing entries and picture name, reached through offsets from the file
// start. Fields a test wants broken can be overridden after writing through the offsets the writer reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct KaraokeNoteSpec {
    int32_t kind = 0;  // 0 tap, 1 mash, 2 long
    float start = 0.0f;
    float end = 0.0f;
    int32_t button = 0;
    int32_t part = 0;
    int32_t display0 = 0;
    int32_t display1 = 0;
};

struct KaraokeTimingSpec {
    uint32_t ticks = 24;
    uint32_t startMs = 0;
    uint32_t endMs = 1000;
};

struct KaraokeLineSpec {
    int32_t page = 0;
    int32_t row = 0;
    std::vector<KaraokeNoteSpec> notes;
    std::vector<KaraokeTimingSpec> timings;
    std::string picture;          // empty: no name written
    int32_t picturePresent = -1;  // -1: 1 when a name is written, else 0
    int32_t showMs = 0;
    int32_t endMs = 1000;
};

struct KaraokeChartSpec {
    uint8_t unitTicks = 24;
    uint32_t version = 2;
    // Gauge max, start, upper %, lower %, changes for grades 4-1, fractions 4-2 (floats), score max, mash
    // presses a second, tap ratios for grades 4 and 3 (floats).
    int32_t gaugeMax = 100, gaugeStart = 50, upperPercent = 70, lowerPercent = 30;
    int32_t change4 = 3, change3 = 2, change2 = 1, change1 = -5;
    float fraction4 = 1.0f, fraction3 = 0.7f, fraction2 = 0.4f;
    int32_t scoreMax = 1000;
    int32_t mashPerSecond = 10;
    float tapRatio4 = 0.3f, tapRatio3 = 0.6f;
    std::vector<KaraokeLineSpec> lines;
    int32_t sectionCountOverride = -1;  // the count byte written instead of the number of lines
};

// Offsets of one section's fields in a written chart.
constexpr uint32_t kKaraokeSectionAt(uint32_t i) { return 76 + 40 * i; }

std::vector<uint8_t> write_karaoke_chart(const KaraokeChartSpec& spec);
// Overwrites the big-endian word at pos.
void put_karaoke_be32(std::vector<uint8_t>& file, uint32_t pos, uint32_t value);

}  // namespace zelk_test
