/*
 * Builds a caption file from a zeroed header and record area with a string block behind it. The
 * records are filled in place while their texts collect in a separate string; that block is
 * appended before the header is completed, because the stored file size has to include it.
 */
#include "tests/support/caption_record_writer.h"

namespace zelk_test {

namespace {
void PutCaptionU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}
}  // namespace

std::string write_caption_records(const std::vector<BattleCaptionRecord>& records) {
    std::string strings(1, '\0');  // offset 0: the empty string
    // Returns an offset within the string block, not the file. Empty texts share offset 0; "Bo" as
    // the first real text lands at 1 and the next one at 4. Equal texts are stored again each
    // time.
    auto add = [&strings](const std::string& s) -> uint32_t {
        if (s.empty()) return 0;
        const uint32_t at = static_cast<uint32_t>(strings.size());
        strings += s;
        strings += '\0';
        return at;
    };
    const size_t recordsAt = kCaptionRecordHeaderSize;
    const size_t stringsAt = recordsAt + records.size() * kCaptionRecordSize;
    // Sized up front, because PutCaptionU32 writes only into bytes that already exist.
    std::string out(stringsAt, '\0');
    for (size_t i = 0; i < records.size(); ++i) {
        const BattleCaptionRecord& r = records[i];
        const size_t at = recordsAt + i * kCaptionRecordSize;
        PutCaptionU32(out, at, r.id);
        PutCaptionU32(out, at + 4, static_cast<uint32_t>(r.mode));
        PutCaptionU32(out, at + 8, add(r.name));
        PutCaptionU32(out, at + 12, add(r.text));
        PutCaptionU32(out, at + 16, add(r.texture));
    }
    out += strings;
    PutCaptionU32(out, 0, kCaptionRecordMagic);
    out[4] = static_cast<char>(kCaptionRecordVersion);
    out[5] = 0;
    out[6] = static_cast<char>(kCaptionRecordHeaderSize);
    out[7] = 0;
    // Must follow the append above, or the size would leave out the strings.
    PutCaptionU32(out, kCaptionFileSizeOffset, static_cast<uint32_t>(out.size()));
    PutCaptionU32(out, kCaptionCountOffset, static_cast<uint32_t>(records.size()));
    PutCaptionU32(out, kCaptionRecordsOffset, static_cast<uint32_t>(recordsAt));
    PutCaptionU32(out, kCaptionStringsOffset, static_cast<uint32_t>(stringsAt));
    return out;
}

}  // namespace zelk_test
