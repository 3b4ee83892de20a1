/*
 * The record methods append typed records as little-endian bytes and note where their 16- and
 * 32-bit fields lie. Build then places the records behind the header and offset table, and for a
 * big-endian image reverses just the noted fields. Records keep the order of the calls, which is
 * also their order in the offset table. Build changes nothing in the writer, so one writer can
 * give images in both byte orders. The offset and cut options act on the finished image, the cut
 * last.
 */
#include "tests/support/chase_section_writer.h"

#include <cstring>

namespace zelk_test {

// Stores the low byte first whatever the host's order and notes the field for Build. Write a
// position only once: one noted twice would be reversed twice and end up little-endian in a
// big-endian image. The bytes must already exist, as nothing is grown here.
void ChaseSectionWriter::Put32(Record& r, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) r.bytes[at + uint32_t(i)] = uint8_t(v >> (8 * i));
    r.fields.push_back({at, 4});
}
void ChaseSectionWriter::PutF(Record& r, uint32_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put32(r, at, bits);
}
void ChaseSectionWriter::Put16(Record& r, uint32_t at, uint16_t v) {
    r.bytes[at] = uint8_t(v);
    r.bytes[at + 1] = uint8_t(v >> 8);
    r.fields.push_back({at, 2});
}
// Text is not noted as a field, so it reads the same in both byte orders. Longer text is cut to
// the room, and text that fills the room has no zero after it. The record grows only when the room
// passes its end, as for a chaser's name.
void ChaseSectionWriter::PutText(Record& r, uint32_t at, const std::string& text, uint32_t room) {
    if (r.bytes.size() < at + room) r.bytes.resize(at + room, 0);
    std::memcpy(r.bytes.data() + at, text.data(), std::min<size_t>(text.size(), room));
}

// Begins a record with the 32-byte header shared by all types and a zeroed body, so callers may
// skip body fields that stay zero. The returned reference points into the record list and holds
// only until the next record is added.
ChaseSectionWriter::Record& ChaseSectionWriter::Start(uint32_t type, uint32_t id, ChaseVec at, uint32_t bodyBytes,
                                                      int32_t word3) {
    records_.push_back(Record{});
    Record& r = records_.back();
    r.bytes.assign(32 + bodyBytes, 0);
    Put32(r, 0, type);
    Put32(r, 4, id);
    Put32(r, 8, 0);
    Put32(r, 12, uint32_t(word3));
    PutF(r, 16, at.x);
    PutF(r, 20, at.y);
    PutF(r, 24, at.z);
    PutF(r, 28, at.w);
    return r;
}

ChaseSectionWriter& ChaseSectionWriter::PathPoint(uint32_t id, ChaseVec at, uint32_t flags, uint32_t linkedId) {
    Record& r = Start(0, id, at, 16);
    Put32(r, 32, 0);
    Put32(r, 36, flags);
    Put32(r, 40, linkedId);
    Put32(r, 44, 0);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::FreePathPoint(uint32_t id, ChaseVec at, uint32_t flags, uint32_t escape) {
    Record& r = Start(15, id, at, 8);
    Put32(r, 32, flags);
    Put32(r, 36, escape);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::Area(uint32_t id, ChaseVec centre, ChaseVec half, float yawDegrees) {
    Record& r = Start(1, id, centre, 16);
    PutF(r, 32, half.x);
    PutF(r, 36, half.y);
    PutF(r, 40, half.z);
    PutF(r, 44, yawDegrees);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::Shutter(uint32_t id, ChaseVec at, float halfWidth, float yawDegrees) {
    Record& r = Start(2, id, at, 16);
    PutF(r, 32, halfWidth);
    PutF(r, 36, yawDegrees);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::Arm(uint32_t id, ChaseVec at, const std::string& name, uint32_t flags,
                                            ChaseVec rotation) {
    Record& r = Start(3, id, at, 36);
    PutF(r, 32, rotation.x);
    PutF(r, 36, rotation.y);
    PutF(r, 40, rotation.z);
    PutF(r, 44, rotation.w);
    PutText(r, 48, name, 16);
    Put32(r, 64, flags);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::PathDefinition(uint32_t id, uint32_t flags, uint32_t loopId) {
    Record& r = Start(7, id, {}, 8);
    Put32(r, 32, flags);
    Put32(r, 36, loopId);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::Chaser(uint32_t id, ChaseVec at, const std::string& display,
                                               const std::string& model, uint16_t value80, uint8_t byte82,
                                               uint8_t byte83, uint32_t heading, uint32_t controlId,
                                               const std::string& name, int32_t word3) {
    Record& r = Start(8, id, at, 80, word3);
    PutText(r, 32, display, 16);
    PutText(r, 48, model, 32);
    Put16(r, 80, value80);
    r.bytes[82] = byte82;
    r.bytes[83] = byte83;
    Put32(r, 84, heading);
    Put32(r, 88, controlId);
    Put32(r, 92, 0);
    Put32(r, 96, 0);
    Put32(r, 100, 0);
    // The fixed part ends at byte 112 (32 + 80), so this call grows the record. The extra byte of
    // room is the terminating zero: a name of four characters ends the record at 117, which the
    // padding takes to 120.
    PutText(r, 112, name, uint32_t(name.size()) + 1);
    // Pad to a multiple of four so that the next record starts aligned.
    r.bytes.resize((r.bytes.size() + 3) & ~size_t(3), 0);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::VoiceLine(uint32_t id, int32_t lineIndex, uint32_t kind) {
    Record& r = Start(9, id, {}, 8);
    Put32(r, 32, uint32_t(lineIndex));
    Put32(r, 36, kind);
    return *this;
}
// Flag, operator, number, string and name tokens take their ids from one shared counter, so ids
// rise in the order of the calls across all five kinds.
ChaseSectionWriter& ChaseSectionWriter::FlagToken(const std::string& group, uint32_t expected) {
    Record& r = Start(10, tokenIds_++, {}, 76);
    PutText(r, 32, group, 64);
    Put32(r, 96, expected);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::Operator(uint32_t op) {
    Record& r = Start(11, tokenIds_++, {}, 4);
    Put32(r, 32, op);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::Number(int32_t value) {
    Record& r = Start(12, tokenIds_++, {}, 4);
    Put32(r, 32, uint32_t(value));
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::String(const std::string& text) {
    // Room for the text and at least one zero, rounded up to four: three characters take 4 bytes,
    // four take 8. The zeroed body supplies the terminator, so only the characters are copied.
    Record& r = Start(13, tokenIds_++, {}, uint32_t((text.size() + 1 + 3) & ~size_t(3)));
    PutText(r, 32, text, uint32_t(text.size()));
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::Name(const std::string& text) {
    Record& r = Start(14, tokenIds_++, {}, uint32_t((text.size() + 1 + 3) & ~size_t(3)));
    PutText(r, 32, text, uint32_t(text.size()));
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::PathLink(uint32_t id, uint32_t end0, uint32_t end1, uint32_t attributes,
                                                 uint16_t mask0, uint16_t mask1) {
    Record& r = Start(16, id, {}, 16);
    Put32(r, 32, end0);
    Put32(r, 36, end1);
    Put32(r, 40, attributes);
    Put16(r, 44, mask0);
    Put16(r, 46, mask1);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::WalkerSetting(uint32_t id, ChaseVec at, uint32_t seed, uint32_t flags,
                                                      uint32_t entityId) {
    Record& r = Start(4, id, at, 12);
    Put32(r, 32, seed);
    Put32(r, 36, flags);
    Put32(r, 40, entityId);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::Walker(uint32_t id, ChaseVec at, const std::string& name) {
    Record& r = Start(6, id, at, 36);
    PutText(r, 32, name, 32);
    Put32(r, 64, 0);
    return *this;
}
ChaseSectionWriter& ChaseSectionWriter::Bare(uint32_t type, uint32_t id) {
    Start(type, id, {}, 0);
    return *this;
}
// The placeholder still counts as a record: it takes a table entry and raises the header's count,
// but adds no bytes to the image.
ChaseSectionWriter& ChaseSectionWriter::Empty() {
    records_.push_back(Record{});
    records_.back().empty = true;
    return *this;
}

std::vector<uint8_t> ChaseSectionWriter::Build(bool big, const Options& options) const {
    const auto put32 = [big](std::vector<uint8_t>& out, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (big ? 8 * (3 - i) : 8 * i));
    };
    const uint32_t count = uint32_t(records_.size());
    // The table is sized by the real number of records, even when the options claim another count,
    // so a larger claim makes a reader run on into record bytes.
    std::vector<uint8_t> out(96 + size_t(count) * 4, 0);
    out[5] = big ? 1 : 0;
    put32(out, 8, 0x11111111u);
    put32(out, 16, options.count >= 0 ? uint32_t(options.count) : count);
    // At most 63 of the 64 bytes up to the table are used, which keeps the last one zero as
    // terminator.
    std::memcpy(out.data() + 32, link_.data(), std::min<size_t>(link_.size(), 63));
    for (uint32_t i = 0; i < count; ++i) {
        const Record& r = records_[i];
        if (r.empty) continue;
        const uint32_t at = uint32_t(out.size());
        // Offsets count from the start of the image. With two records the table ends at 104, so
        // the first record's entry holds 104.
        put32(out, 96 + size_t(i) * 4, at);
        // Works on a copy, since the stored record must stay little-endian for later builds. A
        // four-byte field swaps bytes 0 with 3 and 1 with 2, a two-byte field its only pair;
        // single bytes and text are left alone.
        std::vector<uint8_t> bytes = r.bytes;
        if (big)
            for (const Field& f : r.fields)
                for (uint32_t k = 0; k < f.size / 2u; ++k) std::swap(bytes[f.at + k], bytes[f.at + f.size - 1 - k]);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // Done after the records are placed, so that these values replace the real offsets. Entries
    // that would lie beyond the image are ignored.
    for (const auto& [entry, value] : options.offsets)
        if (96 + size_t(entry) * 4 + 4 <= out.size()) put32(out, 96 + size_t(entry) * 4, value);
    // The count and offsets still describe the full image after the cut. A length of 0 gives an
    // empty image, and one not below the real size changes nothing.
    if (options.cutTo >= 0 && size_t(options.cutTo) < out.size()) out.resize(size_t(options.cutTo));
    return out;
}

}  // namespace zelk_test
