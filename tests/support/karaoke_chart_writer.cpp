/*
 * Builds a chart in one growing buffer: the head is appended, the section table is reserved as
 * zeros, and each line's data is appended behind it while its section is filled in place. An
 * offset is thus the buffer's size just before the data goes in. Multi-byte numbers are written
 * high byte first, whatever the host's order.
 */
#include "tests/support/karaoke_chart_writer.h"

#include <bit>

namespace zelk_test {

namespace {
void PushBe32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void PushBeF(std::vector<uint8_t>& out, float f) { PushBe32(out, std::bit_cast<uint32_t>(f)); }
}  // namespace

void put_karaoke_be32(std::vector<uint8_t>& file, uint32_t pos, uint32_t v) {
    // A write past the end extends the file, with zeros in any gap, so patching a chart can
    // lengthen it.
    if (pos + 4 > file.size()) file.resize(pos + 4);
    file[pos] = uint8_t(v >> 24);
    file[pos + 1] = uint8_t(v >> 16);
    file[pos + 2] = uint8_t(v >> 8);
    file[pos + 3] = uint8_t(v);
}

std::vector<uint8_t> write_karaoke_chart(const KaraokeChartSpec& spec) {
    std::vector<uint8_t> out = {'K', 'A', 'R', 'A', 0, 0, 0, spec.unitTicks};
    // The override changes this byte alone; one section per line is still written. Only the low 8
    // bits are kept, so 300 lines give 44.
    out[6] = uint8_t(spec.sectionCountOverride >= 0 ? spec.sectionCountOverride : int32_t(spec.lines.size()));
    PushBe32(out, spec.version);
    PushBe32(out, 0);
    for (int32_t w : {spec.gaugeMax, spec.gaugeStart, spec.upperPercent, spec.lowerPercent, spec.change4, spec.change3,
                      spec.change2, spec.change1})
        PushBe32(out, uint32_t(w));
    PushBeF(out, spec.fraction4);
    PushBeF(out, spec.fraction3);
    PushBeF(out, spec.fraction2);
    PushBe32(out, uint32_t(spec.scoreMax));
    PushBe32(out, uint32_t(spec.mashPerSecond));
    PushBeF(out, spec.tapRatio4);
    PushBeF(out, spec.tapRatio3);
    const uint32_t tables = 76 + 40 * uint32_t(spec.lines.size());
    // The table must have its full size before any line data is appended, or the offsets would be
    // wrong. Two lines end it at 76 + 80 = 156.
    out.resize(tables, 0);
    for (size_t i = 0; i < spec.lines.size(); ++i) {
        const KaraokeLineSpec& line = spec.lines[i];
        const uint32_t at = kKaraokeSectionAt(uint32_t(i));
        put_karaoke_be32(out, at, uint32_t(line.page));
        put_karaoke_be32(out, at + 4, uint32_t(line.row));
        // An empty list keeps the zero offset and count of the reserved table.
        if (!line.notes.empty()) {
            put_karaoke_be32(out, at + 8, uint32_t(out.size()));
            put_karaoke_be32(out, at + 12, uint32_t(line.notes.size()));
            for (const KaraokeNoteSpec& n : line.notes) {
                PushBe32(out, uint32_t(n.kind));
                PushBeF(out, n.start);
                PushBeF(out, n.end);
                PushBe32(out, uint32_t(n.button));
                PushBe32(out, uint32_t(n.part));
                PushBe32(out, uint32_t(n.display0));
                PushBe32(out, uint32_t(n.display1));
            }
        }
        if (!line.timings.empty()) {
            put_karaoke_be32(out, at + 16, uint32_t(out.size()));
            put_karaoke_be32(out, at + 20, uint32_t(line.timings.size()));
            for (const KaraokeTimingSpec& t : line.timings) {
                PushBe32(out, t.ticks);
                PushBe32(out, t.startMs);
                PushBe32(out, t.endMs);
            }
        }
        if (!line.picture.empty()) {
            put_karaoke_be32(out, at + 24, uint32_t(out.size()));
            out.insert(out.end(), line.picture.begin(), line.picture.end());
            // Terminator and padding keep the next records on a four-byte boundary: a three-letter
            // name takes 4 bytes, a four-letter one 8.
            out.push_back(0);
            while (out.size() % 4 != 0) out.push_back(0);
        }
        // A value of 0 or more wins over the name, so a test can claim a picture without naming
        // one, or the reverse.
        const int32_t present = line.picturePresent >= 0 ? line.picturePresent : (line.picture.empty() ? 0 : 1);
        put_karaoke_be32(out, at + 28, uint32_t(present));
        put_karaoke_be32(out, at + 32, uint32_t(line.showMs));
        put_karaoke_be32(out, at + 36, uint32_t(line.endMs));
    }
    return out;
}

}  // namespace zelk_test
