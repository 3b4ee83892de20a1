/*
 * Builds script images in a zero-filled buffer that grows at the end. WriteImage reserves an array
 * of fixed-size records, stores its offset in the parent, then fills the records while their
 * children are appended behind, going down from messages to talks, steps and events.
 * write_snitch_table uses the same routine to embed images in its entries. Offsets inside an image
 * count from that image's first byte, while the table's own offsets count from the file start.
 */
#include "tests/support/msg_script_writer.h"

#include <cstring>

namespace zelk_test {
namespace {

// Bit widths of the twenty talk fields. Cut at the indices in kTalkFirst, each group adds up to 8
// bits and so fills one byte; fields 2 to 7, for example, take 1 + 1 + 1 + 3 + 1 + 1.
constexpr uint8_t kTalkWidths[20] = {4, 4, 1, 1, 1, 3, 1, 1, 1, 1, 1, 2, 2, 1, 2, 1, 1, 1, 1, 2};
constexpr int kTalkFirst[5] = {0, 2, 8, 14, 20};

class Out {
public:
    // Returns an offset, not a pointer, because later growth can move the buffer. The zero fill
    // matters: a field or offset that is skipped afterwards reads as 0.
    size_t Reserve(size_t n) {
        Align();
        const size_t at = bytes.size();
        bytes.resize(at + n, '\0');
        return at;
    }
    void Align() {
        while (bytes.size() % 4 != 0) bytes.push_back('\0');
    }
    // The Put methods overwrite bytes that must already be reserved; they do not extend the
    // buffer.
    void Put8(size_t at, uint8_t v) { bytes[at] = char(v); }
    void Put16(size_t at, uint16_t v) {
        bytes[at] = char(v >> 8);
        bytes[at + 1] = char(v);
    }
    void Put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (24 - 8 * i));
    }
    // Texts are not aligned, so the buffer may end at an odd offset until the next Reserve or
    // Align.
    size_t Text(const std::string& s) {
        const size_t at = bytes.size();
        bytes.append(s);
        bytes.push_back('\0');
        return at;
    }
    std::string bytes;
};

// Fields packed from the top bit down.
uint8_t Pack(const uint8_t* values, const uint8_t* widths, int n) {
    uint32_t out = 0;
    int top = 8;
    for (int i = 0; i < n; ++i) {
        top -= widths[i];
        // Values too wide for their field lose their upper bits. Widths 3, 2, 3 with values 1, 2,
        // 5 give 32 + 16 + 5 = 53. The widths must not add up to more than 8, or the shift would
        // go negative.
        out |= (uint32_t(values[i]) & ((1u << widths[i]) - 1u)) << top;
    }
    return uint8_t(out);
}

// Writes the image at the end of `o`; offsets are relative to its start.
void WriteImage(Out& o, const MsgImageSpec& spec) {
    const size_t base = o.Reserve(24);
    // Time bits go in the upper half and weather bits in the lower, so the defaults of 15 and 15
    // give 0xFF.
    o.Put8(base + 1, uint8_t(spec.timeMask << 4 | (spec.weatherMask & 15)));
    o.Put8(base + 2, uint8_t(spec.modeMask << 3));
    o.Put16(base + 6, uint16_t(spec.messages.size()));
    // Counts whole records of four words; left-over words are dropped, so 6 words make one record.
    o.Put16(base + 16, uint16_t(spec.table.size() / 4));
    o.Put16(base + 18, uint16_t(spec.names.size()));
    auto rel = [&](size_t at) { return uint32_t(at - base); };
    if (!spec.table.empty()) {
        const size_t t = o.Reserve(spec.table.size() / 4 * 16);
        for (size_t i = 0; i < spec.table.size() / 4 * 4; ++i) o.Put32(t + 4 * i, spec.table[i]);
        o.Put32(base + 12, rel(t));
    }
    size_t names = 0;
    if (!spec.names.empty()) {
        // Only the offset array is placed here; its entries are filled at the end, once the name
        // texts are appended.
        names = o.Reserve(4 * spec.names.size());
        o.Put32(base + 20, rel(names));
    }
    size_t msgs = 0;
    if (!spec.messages.empty()) {
        msgs = o.Reserve(12 * spec.messages.size());
        o.Put32(base + 8, rel(msgs));
    }
    for (size_t m = 0; m < spec.messages.size(); ++m) {
        const MsgEntrySpec& e = spec.messages[m];
        const size_t at = msgs + 12 * m;
        o.Put16(at, e.id);
        o.Put8(at + 2, uint8_t(e.talks.size()));
        const uint8_t v8[3] = {e.kind, e.field1, e.field2};
        const uint8_t w8[3] = {3, 2, 3};
        o.Put8(at + 8, Pack(v8, w8, 3));
        o.Put8(at + 9, uint8_t(e.timeMask << 4 | (e.weatherMask & 15)));
        o.Put8(at + 10, uint8_t(e.modeMask << 3));
        if (e.talks.empty()) continue;
        const size_t talks = o.Reserve(16 * e.talks.size());
        o.Put32(at + 4, rel(talks));
        for (size_t t = 0; t < e.talks.size(); ++t) {
            const MsgTalkSpec& talk = e.talks[t];
            const size_t ta = talks + 16 * t;
            // The count is written even when hasAttrs is false, which leaves a non-zero count
            // beside offset 0.
            o.Put8(ta + 8, uint8_t(talk.attrs.size()));
            o.Put8(ta + 9, uint8_t(talk.steps.size()));
            o.Put8(ta + 10, talk.number10);
            o.Put8(ta + 11, talk.number11);
            for (int b = 0; b < 4; ++b)
                o.Put8(ta + 12 + b, Pack(talk.fields + kTalkFirst[b], kTalkWidths + kTalkFirst[b], kTalkFirst[b + 1] - kTalkFirst[b]));
            if (talk.hasAttrs && !talk.attrs.empty()) {
                const size_t attrs = o.Reserve(12 * talk.attrs.size());
                o.Put32(ta, rel(attrs));
                for (size_t a = 0; a < talk.attrs.size(); ++a) {
                    o.Put32(attrs + 12 * a, uint32_t(talk.attrs[a].code));
                    // Copied byte for byte, with no byte-order change, because the payload is
                    // already in stored form.
                    std::memcpy(&o.bytes[attrs + 12 * a + 4], talk.attrs[a].payload, 8);
                }
            }
            if (talk.steps.empty()) continue;
            const size_t steps = o.Reserve(12 * talk.steps.size());
            o.Put32(ta + 4, rel(steps));
            for (size_t s = 0; s < talk.steps.size(); ++s) {
                const MsgStepSpec& step = talk.steps[s];
                const size_t sa = steps + 12 * s;
                // A length of 0 or more replaces the real one in the record, but the text itself
                // is still stored whole.
                o.Put16(sa, uint16_t(step.textLength >= 0 ? step.textLength : int32_t(step.text.size())));
                o.Put8(sa + 2, uint8_t(step.events.size()));
                if (!step.events.empty()) {
                    const size_t ev = o.Reserve(16 * step.events.size());
                    o.Put32(sa + 8, rel(ev));
                    for (size_t i = 0; i < step.events.size(); ++i) {
                        const MsgEventSpec& x = step.events[i];
                        const size_t xa = ev + 16 * i;
                        o.Put8(xa, x.kind);
                        o.Put8(xa + 1, x.code);
                        // Bit 0x40 tells how +8 is filled: one 32-bit value when set, two 16-bit
                        // values when clear.
                        o.Put8(xa + 2, x.wide ? 0x40 : 0);
                        o.Put8(xa + 3, x.a);
                        o.Put8(xa + 4, x.t);
                        o.Put8(xa + 5, x.f);
                        o.Put16(xa + 6, x.at);
                        if (x.wide) {
                            o.Put32(xa + 8, x.wideValue);
                        } else {
                            o.Put16(xa + 8, x.x);
                            o.Put16(xa + 10, x.y);
                        }
                        o.Put32(xa + 12, x.z);
                    }
                }
                if (!step.noText) o.Put32(sa + 4, rel(o.Text(step.text)));
            }
        }
    }
    for (size_t i = 0; i < spec.names.size(); ++i) o.Put32(names + 4 * i, rel(o.Text(spec.names[i])));
    o.Align();
}

}  // namespace

std::string write_msg_image(const MsgImageSpec& spec) {
    Out o;
    WriteImage(o, spec);
    return o.bytes;
}

// The other fields keep their defaults, so the time, weather and mode masks have all their bits
// set.
MsgImageSpec one_talk_image(const std::vector<MsgStepSpec>& steps) {
    MsgImageSpec spec;
    spec.messages.resize(1);
    spec.messages[0].talks.resize(1);
    spec.messages[0].talks[0].steps = steps;
    return spec;
}

std::string write_snitch_table(const std::vector<std::vector<SnitchEntrySpec>>& rows) {
    Out o;
    o.Reserve(8);
    o.Put32(0, uint32_t(rows.size()));
    // Without rows the file is the 8-byte header alone, with row offset 0.
    if (rows.empty()) return o.bytes;
    const size_t rowAt = o.Reserve(8 * rows.size());
    o.Put32(4, uint32_t(rowAt));
    for (size_t r = 0; r < rows.size(); ++r) {
        o.Put32(rowAt + 8 * r, uint32_t(rows[r].size()));
        if (rows[r].empty()) continue;
        const size_t entries = o.Reserve(16 * rows[r].size());
        o.Put32(rowAt + 8 * r + 4, uint32_t(entries));
        for (size_t e = 0; e < rows[r].size(); ++e) {
            const SnitchEntrySpec& s = rows[r][e];
            const size_t at = entries + 16 * e;
            o.Put32(at, s.number);
            o.Put16(at + 4, s.group);
            o.Put16(at + 6, s.bit);
            o.Put32(at + 8, uint32_t(o.Text(s.text)));
            if (s.hasImage) {
                // Must come before the offset is taken. WriteImage aligns its start, so at size 45
                // the entry would otherwise store 45 while the image began at 48.
                o.Align();
                o.Put32(at + 12, uint32_t(o.bytes.size()));
                WriteImage(o, s.image);
            }
        }
    }
    o.Align();
    return o.bytes;
}

}  // namespace zelk_test
